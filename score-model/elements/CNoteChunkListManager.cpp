/*
 * Fills and filters a list of noteheads by handing predicates to the inherited Gather and KeepIf.
 * Both filters keep the notes for which the predicate is true, and they reach measure and event
 * through the note's stem, so a note without a stem is dropped.
 */
#include "score-model/elements/CNoteChunkListManager.h"

#include <climits>

#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CNoteSorterByMeasurePositionAndPitch.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/structure/CMeasure.h"

int CNoteChunkListManager::GetFromList(std::list<CChunk*>& chunks) {
  return Gather(chunks, [](unsigned long type) { return type == CNoteChunk::kType; });
}

int CNoteChunkListManager::RemoveIfNotInStaff(CStaff* staff) {
  return KeepIf([staff](CNoteChunk* note) {
    const CMeasure* measure = note->GetStem() != nullptr ? note->GetStem()->GetParentMeasure() : nullptr;
    return measure != nullptr && measure->GetStaff() == staff;
  });
}

int CNoteChunkListManager::RemoveIfNotInVe(CVerticalEventChunk* event) {
  return KeepIf([event](CNoteChunk* note) {
    return note->GetStem() != nullptr && note->GetStem()->GetVerticalEvent() == event;
  });
}

void CNoteChunkListManager::SortChunks() { m_List.sort(CNoteSorterByMeasurePositionAndPitch()); }

// On an empty list min stays INT_MAX and max stays 0, so min > max tells the caller that there
// were no notes.
void CNoteChunkListManager::FindMinMaxPitchs(int& min, int& max) const {
  min = INT_MAX;
  max = 0;
  for (const CNoteChunk* note : m_List) {
    min = std::min(min, note->GetPitchEx());
    max = std::max(max, note->GetPitchEx());
  }
}
