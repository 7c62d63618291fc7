/*
 * Ties a group of played notes to the score stem that carries the articulation.
 * SetCorrespondingScoreStem is the central step: it registers the group with the stem and the
 * stem's MIDI measure, then rebuilds the note list from the stem's notes. Measure and start time
 * are derived from the stem on request, so they follow it without being stored here.
 */
#include "midi/model/CMidiArticulationGroup.h"

#include <algorithm>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {

// Null when the stem is null, has no parent measure, or that measure has no MIDI counterpart.
CMidiMeasure* StemMidiMeasure(const CDurationChunk* stem) {
  CMeasure* measure = stem == nullptr ? nullptr : stem->GetParentMeasure();
  return measure == nullptr ? nullptr : dynamic_cast<CMidiMeasure*>(measure->GetCorrespondingMidiObject());
}

CMidiNote* MidiNoteOf(CNoteBaseChunk* note) { return dynamic_cast<CMidiNote*>(note->GetCorrespondingMidiObject()); }

}  // namespace

CMidiArticulationGroup::CMidiArticulationGroup(MidiGroupType type, unsigned int id)
    : CMidiNoteGroup(type, id), m_pStem(nullptr) {}

// Detaches the group from stem and measure, so neither keeps a pointer to a destroyed group.
CMidiArticulationGroup::~CMidiArticulationGroup() { SetCorrespondingScoreStem(nullptr); }

void CMidiArticulationGroup::SetCorrespondingScoreStem(CDurationChunk* stem) {
  if (stem != m_pStem) {
    CDurationChunk* old = m_pStem;
    // Cleared before the old stem and measure are told, so calls coming back into this group
    // during the removal already see it without a stem.
    m_pStem = nullptr;
    if (old != nullptr) {
      old->RemoveArticulationGroup(this);
      if (CMidiMeasure* measure = StemMidiMeasure(old)) measure->RemoveGroup(this);
    }
    m_pStem = stem;
    if (stem != nullptr) {
      stem->AddArticulationGroup(this);
      if (CMidiMeasure* measure = StemMidiMeasure(stem)) measure->AddGroup(this);
    }
  }
  // Runs even when the stem is unchanged, so setting the same stem again refreshes the notes after
  // the chord has changed.
  RemoveAllNotes();
  if (m_pStem == nullptr) return;
  for (CNoteBaseChunk* note = m_pStem->GetFirstNote(); note != nullptr; note = m_pStem->GetNextNote(note))
    if (CMidiNote* twin = MidiNoteOf(note)) InsertNote(twin);
}

// The note is asked first. Only if it declines is it put into the list here, at most once, and the
// result is then false even though the note is now listed.
bool CMidiArticulationGroup::InsertNote(CMidiNote* note) {
  if (note->InsertToGroup(this)) return true;
  if (std::find(GetNotes().begin(), GetNotes().end(), note) == GetNotes().end()) Notes().push_back(note);
  return false;
}

bool CMidiArticulationGroup::RemoveNote(CMidiNote* note) {
  if (note->RemoveFromGroup(this)) return true;
  auto it = std::find(Notes().begin(), Notes().end(), note);
  if (it == Notes().end()) return false;
  Notes().erase(it);
  // An empty group stays registered while it has a stem; without one, nothing holds it and it
  // leaves the note's measure.
  if (GetNotes().empty() && m_pStem == nullptr) {
    if (note->GetMeasure() != nullptr)
      note->GetMeasure()->RemoveGroup(this);
    else
      RemoveUnusedAssociations();
  }
  return false;
}

// Registers the group again through its first note's measure, and only while it has both a stem
// and notes.
void CMidiArticulationGroup::Reassociate() {
  RemoveUnusedAssociations();
  if (m_pStem != nullptr && !GetNotes().empty() && GetNotes().front()->GetMeasure() != nullptr)
    GetNotes().front()->GetMeasure()->AddGroup(this);
}

// Yields at most one measure, the stem's own, and none once the group has no notes.
void CMidiArticulationGroup::GetUsedMeasures(std::vector<CMidiMeasure*>& measures) const {
  measures.clear();
  if (m_pStem == nullptr || GetNotes().empty()) return;
  if (CMidiMeasure* measure = StemMidiMeasure(m_pStem)) measures.push_back(measure);
}

// Takes the first stem note that has a MIDI twin. A result of 0 can also mean that there is no
// stem or no twin.
long CMidiArticulationGroup::GetAbsStartTime() const {
  if (m_pStem == nullptr) return 0;
  for (CNoteBaseChunk* note = m_pStem->GetFirstNote(); note != nullptr; note = m_pStem->GetNextNote(note))
    if (CMidiNote* twin = MidiNoteOf(note)) return twin->GetAbsTime();
  return 0;
}
