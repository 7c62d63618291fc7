/*
 * Keeps a group's notes and measures in step with what those record about the group. InsertNote
 * and RemoveNote ask the note first and touch the list only when it answers false. Registration
 * goes through the measure's AddGroup and RemoveGroup, with AddMeasureAssociation and
 * RemoveMeasureAssociation as the group's half. Which measures are in use is worked out from the
 * notes each time, and ApplyGroup settles which of several ornaments on one note takes effect.
 */
#include "midi/model/CMidiNoteGroup.h"

#include <algorithm>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/MidiComparers.h"
#include "score-model/elements/CNoteBaseChunk.h"

CMidiNoteGroup::CMidiNoteGroup(MidiGroupType type, unsigned int id) : CMidiObject(id), m_nType(type) {}

CMidiNoteGroup::~CMidiNoteGroup() {
  RemoveAllNotes();
  RemoveAllAssociations();
}

int CMidiNoteGroup::GetMetaType(MidiGroupType type) {
  if (type < 3) return 0;
  if (type < 8) return 1;
  if (type < 11) return 2;
  if (type == 11) return 3;
  // Kinds 12 to 19 end here, so MIDI_GROUP_STYLE counts as an ornament while swing (20) and random
  // (21) fall through to 5.
  if (type < 20) return 4;
  return 5;
}

CScoreSyncObject* CMidiNoteGroup::DetachCorrespondingScoreObject() {
  CScoreSyncObject* score = GetCorrespondingScoreObject();
  SetCorrespondingScoreObject(nullptr);
  return score;
}

void CMidiNoteGroup::GetUsedMeasures(std::vector<CMidiMeasure*>& measures) const {
  measures.clear();
  CMidiMeasure* previous = nullptr;
  for (CMidiNote* note : m_Notes) {
    CMidiMeasure* measure = note->GetMeasure();
    // Only neighbours are compared, so a measure appears once only while the notes are in time
    // order; notes in measures A, B, A would list A twice.
    if (measure == nullptr || measure == previous) continue;
    measures.push_back(measure);
    previous = measure;
  }
}

void CMidiNoteGroup::Reassociate() {
  RemoveUnusedAssociations();
  std::vector<CMidiMeasure*> used;
  GetUsedMeasures(used);
  for (CMidiMeasure* measure : used) measure->AddGroup(this);
}

bool CMidiNoteGroup::InsertNote(CMidiNote* note) {
  if (note->InsertToGroup(this)) return true;
  CMidiMeasure* measure = note->GetMeasure();
  if (measure == nullptr || std::find(m_Notes.begin(), m_Notes.end(), note) != m_Notes.end()) return false;
  // Asked before the note enters the list; afterwards the answer would be true for every note and
  // the measure would not be told.
  bool hadNotesThere = HasNotesOnMeasure(measure);
  m_Notes.push_back(note);
  m_Notes.sort(MidiTrackEventComparerSamePart);
  if (!hadNotesThere) measure->AddGroup(this);
  return false;
}

bool CMidiNoteGroup::RemoveNote(CMidiNote* note) {
  if (note->RemoveFromGroup(this)) return true;
  auto it = std::find(m_Notes.begin(), m_Notes.end(), note);
  if (it == m_Notes.end()) return false;
  m_Notes.erase(it);
  CMidiMeasure* measure = note->GetMeasure();
  // A note that has lost its measure cannot say which one to leave, so all registrations are
  // checked against the remaining notes. Otherwise only its own measure is checked, after the
  // erase so that the note itself no longer counts.
  if (measure == nullptr)
    RemoveUnusedAssociations();
  else if (!HasNotesOnMeasure(measure))
    measure->RemoveGroup(this);
  return false;
}

void CMidiNoteGroup::InsertScoreNote(CNoteBaseChunk* note) {
  if (note == nullptr) return;
  if (auto* twin = dynamic_cast<CMidiNote*>(note->GetCorrespondingMidiObject())) InsertNote(twin);
}

void CMidiNoteGroup::RemoveAllNotes() {
  while (!m_Notes.empty()) {
    CMidiNote* first = m_Notes.front();
    RemoveNote(first);
    // A note that did not list the group leaves the list here.
    if (!m_Notes.empty() && m_Notes.front() == first) m_Notes.pop_front();
  }
}

void CMidiNoteGroup::MarkAllForRecalculation() {
  CMidiMeasure* previous = nullptr;
  for (CMidiNote* note : m_Notes) {
    CMidiMeasure* measure = note->GetMeasure();
    if (measure != nullptr && measure != previous) measure->MarkForRecalculation(false);
    previous = measure;
  }
}

void CMidiNoteGroup::MarkMeasureForRecalculation(CMidiMeasure* measure) {
  if (measure != nullptr) measure->MarkForRecalculation(false);
}

long CMidiNoteGroup::GetAbsStartTime() const { return m_Notes.empty() ? 0 : m_Notes.front()->GetAbsTime(); }

bool CMidiNoteGroup::HasNotesOnMeasure(const CMidiMeasure* measure) const {
  return std::any_of(m_Notes.begin(), m_Notes.end(), [&](const CMidiNote* n) { return n->GetMeasure() == measure; });
}

bool CMidiNoteGroup::AddMeasureAssociation(CMidiMeasure* measure) {
  if (std::find(m_Measures.begin(), m_Measures.end(), measure) != m_Measures.end()) return false;
  // Listed before the measure is told: if AddGroup calls back here, the measure is found and the
  // exchange ends. RemoveMeasureAssociation erases first for the same reason.
  m_Measures.push_back(measure);
  std::stable_sort(m_Measures.begin(), m_Measures.end(), MidiMeasureComparer);
  measure->AddGroup(this);
  return true;
}

bool CMidiNoteGroup::RemoveMeasureAssociation(CMidiMeasure* measure) {
  auto it = std::find(m_Measures.begin(), m_Measures.end(), measure);
  if (it == m_Measures.end()) return false;
  m_Measures.erase(it);
  measure->RemoveGroup(this);
  return true;
}

// The loop ends only because RemoveGroup comes back through RemoveMeasureAssociation and erases
// the front entry.
void CMidiNoteGroup::RemoveAllAssociations() {
  while (!m_Measures.empty()) m_Measures.front()->RemoveGroup(this);
}

void CMidiNoteGroup::RemoveUnusedAssociations() {
  std::vector<CMidiMeasure*> used;
  GetUsedMeasures(used);
  // A copy, since RemoveGroup shrinks m_Measures during the loop.
  std::vector<CMidiMeasure*> registered = m_Measures;
  for (CMidiMeasure* measure : registered)
    if (std::find(used.begin(), used.end(), measure) == used.end()) measure->RemoveGroup(this);
}

bool CMidiNoteGroup::ApplyGroup(const std::list<CMidiNoteGroup*>& groupsOfNote, CMidiNoteGroup* group) {
  if (group->GetMetaType() != 4) return true;
  // Whatever joined before the group decides. With trill then turn, the turn meets the trill and
  // is refused; with trill then glissando, the glissando passes the trill, reaches itself and
  // applies. An earlier group of family 5 refuses even a glissando, and so does a list that lacks
  // the group.
  for (CMidiNoteGroup* joined : groupsOfNote) {
    if (joined == group) return true;
    if (joined->GetMetaType() == 5) return false;
    if (joined->GetMetaType() == 4 && group->GetGroupType() != MIDI_GROUP_GLISSANDO) return false;
  }
  return false;
}
