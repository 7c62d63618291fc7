/*
 * Gathers chunks of the three duration types, narrows them to one staff, sorts them and finds
 * their vertical extent through the events that hold them.
 */
#include "score-model/elements/CDurationChunkListManager.h"

#include <climits>

#include "score-model/elements/CMeasureChunkSorterByMeasureAndPosition.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CStemSorterByMeasureAndPosition.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

int CDurationChunkListManager::GetFromList(std::list<CChunk*>& chunks) {
  return Gather(chunks, [](unsigned long type) { return CDurationChunk::IsDurationType(type); });
}

// A chunk without an event has no measure, so it is dropped as well.
int CDurationChunkListManager::RemoveIfNotInStaff(CStaff* staff) {
  return KeepIf([staff](CDurationChunk* c) {
    const CMeasure* measure = c->GetParentMeasure();
    return measure != nullptr && measure->GetStaff() == staff;
  });
}

void CDurationChunkListManager::SortChunks() { m_List.sort(CStemSorterByMeasureAndPosition()); }

// The search starts at 0, so an empty list gives 0 and the result is never negative.
int CDurationChunkListManager::GetTopPitchEx() const {
  int top = 0;
  for (CDurationChunk* c : m_List)
    if (const CVerticalEventChunk* event = c->GetVerticalEvent()) top = std::max(top, event->GetUpEnd());
  return top;
}

// INT_MAX comes back when no chunk has an event; rule it out before calculating with the result.
int CDurationChunkListManager::GetBottomPitchEx() const {
  int bottom = INT_MAX;
  for (CDurationChunk* c : m_List)
    if (const CVerticalEventChunk* event = c->GetVerticalEvent()) bottom = std::min(bottom, event->GetDownEnd());
  return bottom;
}
