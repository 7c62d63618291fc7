/*
 * Picks the vertical events out of a chunk list, narrows them to one staff, sorts them and finds
 * the vertical span they cover.
 */
#include "score-model/elements/CVeListManager.h"

#include <climits>

#include "score-model/elements/CMeasureChunkSorterByMeasureAndPosition.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CStemSorterByMeasureAndPosition.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

int CVeListManager::GetFromList(std::list<CChunk*>& chunks) {
  return Gather(chunks, [](unsigned long type) { return type == CVerticalEventChunk::kType; });
}

int CVeListManager::RemoveIfNotInStaff(CStaff* staff) {
  // An event that stands in no measure has no staff to compare and is dropped as well.
  return KeepIf([staff](CVerticalEventChunk* c) {
    const CMeasure* measure = c->GetMeasure();
    return measure != nullptr && measure->GetStaff() == staff;
  });
}

void CVeListManager::SortChunks() { m_List.sort(CMeasureChunkSorterByMeasureAndPosition()); }

int CVeListManager::GetTopPitchEx() const {
  int top = 0;
  for (CVerticalEventChunk* c : m_List)
    if (const CVerticalEventChunk* event = c) top = std::max(top, event->GetUpEnd());
  return top;
}

int CVeListManager::GetBottomPitchEx() const {
  // An empty list returns this start value, so a caller must rule that out before using the result
  // as a position.
  int bottom = INT_MAX;
  for (CVerticalEventChunk* c : m_List)
    if (const CVerticalEventChunk* event = c) bottom = std::min(bottom, event->GetDownEnd());
  return bottom;
}
