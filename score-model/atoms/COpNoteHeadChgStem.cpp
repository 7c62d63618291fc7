/*
 * Moves a notehead between two chunks, each named by its own path of identifiers. Execute resolves
 * the note and the destination, records the note's place in the chord it leaves, and lets DoIt
 * move it. That place is what the inverse needs, so CreateInverted has to follow Execute if the
 * note is to return to its old position.
 */
#include "score-model/atoms/COpNoteHeadChgStem.h"

#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

COpNoteHeadChgStem::COpNoteHeadChgStem(CNoteBaseChunk* note, CDurationChunk* destination)
    : m_DestIDs{}, m_DestPointers{} {
  SetNotePath(note);
  CVerticalEventChunk* event = destination != nullptr ? destination->GetVerticalEvent() : nullptr;
  SetMeasure(event != nullptr ? event->GetMeasure() : nullptr, m_DestIDs, m_DestPointers);
  // A missing destination or event leaves 0 as the identifier.
  m_DestIDs[PATH_CHUNK] = event != nullptr ? event->GetID() : 0;
  m_DestIDs[PATH_SUBCHUNK] = destination != nullptr ? destination->GetID() : 0;
}

COpNoteHeadChgStem::COpNoteHeadChgStem(const COpNoteHeadChgStem& inverseOf, bool) : m_DestIDs{}, m_DestPointers{} {
  CopyTargetOf(inverseOf);
  // The note now lies under the destination: the paths exchange places.
  for (int level = 0; level < PATH_SUBSUBCHUNK; ++level) {
    // Levels above the note are exchanged; the note's own identifier stays, since both directions
    // move the same note.
    m_DestIDs[level] = inverseOf.m_IDs[level];
    m_IDs[level] = inverseOf.m_DestIDs[level];
  }
  m_nToIndex = inverseOf.m_nFromIndex;
}

namespace {

// Counts from 0, so the third note of a chord gives 2; a note without a parent, or not in its
// parent's list, gives -1.
int PlaceOf(CNoteBaseChunk* note) {
  CDurationChunk* chord = note->GetParent();
  int index = 0;
  for (CNoteBaseChunk* n = chord != nullptr ? chord->GetFirstNote() : nullptr; n != nullptr; n = chord->GetNextNote(n), ++index)
    if (n == note) return index;
  return -1;
}

}  // namespace

bool COpNoteHeadChgStem::Execute() {
  CNoteBaseChunk* note = ResolveNote();
  if (note == nullptr) return false;
  const int depth = m_nDepth;
  // The destination path ends at the sub-chunk, one level above the note, so the search runs at
  // depth 2. The atom's own depth is put back before the result is tested, so a failed search does
  // not leave it changed.
  m_nDepth = 2;
  const bool found = FindPointers(GetScore(), m_DestIDs, m_DestPointers);
  m_nDepth = depth;
  if (!found) return false;
  // A void pointer cannot be the source of a dynamic_cast, hence the step through CScoreObject. An
  // object of another type becomes null, which DoIt refuses.
  auto* destination = dynamic_cast<CDurationChunk*>(static_cast<CScoreObject*>(m_DestPointers[PATH_SUBCHUNK]));
  // The place must be read before DoIt, which takes the note out of this chord.
  m_nFromIndex = PlaceOf(note);
  if (!DoIt(note, destination)) return false;
  if (auto* chord = dynamic_cast<CTabulatureStemChunk*>(destination); chord != nullptr && m_nToIndex >= 0)
    chord->PlaceNote(note, m_nToIndex);
  return true;
}

COperation* COpNoteHeadChgStem::CreateInverted() { return new COpNoteHeadChgStem(*this, true); }

bool COpNoteHeadChgStem::DoIt(CNoteBaseChunk* note, CDurationChunk* destination) {
  if (note == nullptr || destination == nullptr) return false;
  // The note leaves its old chord and drops its parent before it is inserted, so that it is not
  // listed in two chords.
  if (CDurationChunk* present = note->GetParent()) present->RemoveNote(note);
  note->SetParent(nullptr);
  note->InsertSelf(destination);
  return true;
}

void COpNoteHeadChgStem::MarkChangedBars() {
  CScoreAtomOperation::MarkChangedBars();
  MarkChangedBar(m_DestIDs);
}
