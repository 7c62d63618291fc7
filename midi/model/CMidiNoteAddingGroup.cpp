/*
 * Keeps track of the notes a group has generated and deletes them on request. The removal methods
 * only choose notes, by range, by measure or all at once, and hand them in a separate vector to
 * DeleteNotes, which does the deleting. That method takes them off the list first and raises
 * m_bRemoving, so notices arriving through OnRemoveAutomaticNote meanwhile are ignored. The two
 * joined classes get the used measures from their note group side and delete the notes in their
 * own destructors.
 */
#include "midi/model/CMidiNoteAddingGroup.h"

#include <algorithm>

#include "midi/model/CMidiNote.h"
#include "midi/model/MidiModelShared.h"

CMidiNoteAddingGroup::~CMidiNoteAddingGroup() { RemoveAddedNotes(true); }

CMidiNoteAddingGroup::Position CMidiNoteAddingGroup::GetFirstNoteInMeasure(const CMidiMeasure* measure) {
  return std::find_if(m_AddedNotes.begin(), m_AddedNotes.end(),
                      [&](const CMidiNote* n) { return n->GetMeasure() == measure; });
}

CMidiNoteAddingGroup::Position CMidiNoteAddingGroup::GetEndNoteInMeasure(const CMidiMeasure* measure) {
  // The walk relies on the notes of one measure standing next to each other. Without a note there
  // both positions are end(), which makes an empty range.
  Position it = GetFirstNoteInMeasure(measure);
  while (it != m_AddedNotes.end() && (*it)->GetMeasure() == measure) ++it;
  return it;
}

void CMidiNoteAddingGroup::DeleteNotes(const std::vector<CMidiNote*>& notes, bool withTies) {
  std::vector<CMidiNote*> doomed;
  for (CMidiNote* note : notes) {
    if (std::find(doomed.begin(), doomed.end(), note) == doomed.end()) doomed.push_back(note);
    if (!withTies) continue;
    // The chain goes as far as it holds generated notes: a note of the
    // conversion that an ornament tied to its last note stays.
    for (CMidiNote* tied = note->GetNextTiedNote(); tied != nullptr; tied = tied->GetNextTiedNote()) {
      if (tied->GetAutomaticGroup() == nullptr) break;
      // A note already collected had its own chain followed at that time, so the walk can stop.
      // This also ends a circular chain and keeps a note from being deleted twice.
      if (std::find(doomed.begin(), doomed.end(), tied) != doomed.end()) break;
      doomed.push_back(tied);
    }
  }
  for (CMidiNote* note : doomed) m_AddedNotes.remove(note);
  m_bRemoving = true;
  for (CMidiNote* note : doomed) {
    if (note->GetAutomaticGroup() != nullptr) note->SetAutomaticGroup(nullptr);
    if (note->GetMeasure() == nullptr || !note->RemoveSelf()) delete note;
  }
  m_bRemoving = false;
}

CMidiNoteAddingGroup::Position CMidiNoteAddingGroup::RemoveRange(Position first, Position last, bool withTies) {
  std::vector<CMidiNote*> notes(first, last);
  // The position after the range survives unless a tie chain takes it.
  Position next = m_AddedNotes.erase(first, last);
  // The follower is remembered by address, because an iterator to it would dangle if a tie chain
  // took it. The address is only compared afterwards, not dereferenced; when the note is gone the
  // answer is end().
  CMidiNote* after = next == m_AddedNotes.end() ? nullptr : *next;
  DeleteNotes(notes, withTies);
  if (after == nullptr) return m_AddedNotes.end();
  Position found = std::find(m_AddedNotes.begin(), m_AddedNotes.end(), after);
  return found;
}

void CMidiNoteAddingGroup::RemoveNotesFromUnusedMeasures(const std::vector<CMidiMeasure*>& used, bool withTies) {
  // Collected first, because DeleteNotes changes the list being walked.
  std::vector<CMidiNote*> notes;
  for (CMidiNote* note : m_AddedNotes)
    if (std::find(used.begin(), used.end(), note->GetMeasure()) == used.end()) notes.push_back(note);
  DeleteNotes(notes, withTies);
}

void CMidiNoteAddingGroup::RemoveAddedNotes(const CMidiMeasure* measure, bool withTies) {
  std::vector<CMidiNote*> notes;
  for (CMidiNote* note : m_AddedNotes)
    if (note->GetMeasure() == measure) notes.push_back(note);
  DeleteNotes(notes, withTies);
}

void CMidiNoteAddingGroup::RemoveAddedNotes(bool withTies) {
  DeleteNotes(std::vector<CMidiNote*>(m_AddedNotes.begin(), m_AddedNotes.end()), withTies);
}

void CMidiNoteAddingGroup::OnRemoveAutomaticNote(CMidiTrackEvent* event) {
  if (m_bRemoving || event == nullptr || event->GetStatus() != STATUS_NOTE) return;
  if (auto* note = dynamic_cast<CMidiNote*>(event)) m_AddedNotes.remove(note);
}

CMidiNormalNoteAddingGroup::CMidiNormalNoteAddingGroup(MidiGroupType type, unsigned int id)
    : CMidiNoteGroup(type, id) {}

// The notes go while the whole group still stands.
CMidiNormalNoteAddingGroup::~CMidiNormalNoteAddingGroup() { RemoveAddedNotes(true); }

void CMidiNormalNoteAddingGroup::RemoveNotesFromUnusedMeasures(bool withTies) {
  std::vector<CMidiMeasure*> used;
  // These are the measures of the notes the group acts on, not of the generated ones; a generated
  // note without a measure therefore counts as unused and goes too.
  GetUsedMeasures(used);
  CMidiNoteAddingGroup::RemoveNotesFromUnusedMeasures(used, withTies);
}

CMidiArticulationNoteAddingGroup::CMidiArticulationNoteAddingGroup(MidiGroupType type, unsigned int id)
    : CMidiArticulationGroup(type, id) {}

// Runs before either base is torn down, so RemoveAutomaticEvent still reaches this class's
// override; the second base's destructor then finds the list empty.
CMidiArticulationNoteAddingGroup::~CMidiArticulationNoteAddingGroup() { RemoveAddedNotes(true); }

void CMidiArticulationNoteAddingGroup::RemoveNotesFromUnusedMeasures(bool withTies) {
  std::vector<CMidiMeasure*> used;
  GetUsedMeasures(used);
  CMidiNoteAddingGroup::RemoveNotesFromUnusedMeasures(used, withTies);
}
