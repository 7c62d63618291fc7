/*
 * Narrows the general chunk list to stems: it picks them by chunk type, keeps those of one staff,
 * orders them in time and measures how far their events reach.
 */
#include "score-model/elements/CStemListManager.h"

#include <climits>

#include "score-model/elements/CMeasureChunkSorterByMeasureAndPosition.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CStemSorterByMeasureAndPosition.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

int CStemListManager::GetFromList(std::list<CChunk*>& chunks) {
  return Gather(chunks, [](unsigned long type) { return type == CDurationChunk::kStemType; });
}

int CStemListManager::RemoveIfNotInStaff(CStaff* staff) {
  // The test names what stays; a stem without a measure goes, even when staff is null.
  return KeepIf([staff](CStemChunk* c) {
    const CMeasure* measure = c->GetParentMeasure();
    return measure != nullptr && measure->GetStaff() == staff;
  });
}

void CStemListManager::SortChunks() { m_List.sort(CStemSorterByMeasureAndPosition()); }

int CStemListManager::GetTopPitchEx() const {
  int top = 0;
  // Stems without an event are passed over, and a reach below 0 reads as 0.
  for (CStemChunk* c : m_List)
    if (const CVerticalEventChunk* event = c->GetVerticalEvent()) top = std::max(top, event->GetUpEnd());
  return top;
}

int CStemListManager::GetBottomPitchEx() const {
  int bottom = INT_MAX;
  for (CStemChunk* c : m_List)
    if (const CVerticalEventChunk* event = c->GetVerticalEvent()) bottom = std::min(bottom, event->GetDownEnd());
  return bottom;
}
