/*
 * Reaches each chunk's bar and position through its vertical event, so the voices of one event
 * compare as equal and a stable sort keeps their order.
 */
#include "score-model/elements/CStemSorterByMeasureAndPosition.h"

#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CMeasureChunkSorterByMeasureAndPosition.h"
#include "score-model/elements/CVerticalEventChunk.h"

void CStemSorterByMeasureAndPosition::FindPosition(const CDurationChunk* chunk, int& bar, int& pos) {
  const CVerticalEventChunk* event = chunk != nullptr ? chunk->GetVerticalEvent() : nullptr;
  if (event == nullptr) {
    bar = -1;
    pos = -1;
    return;
  }
  CMeasureChunkSorterByMeasureAndPosition::FindPosition(event, bar, pos);
}

bool CStemSorterByMeasureAndPosition::operator()(const CDurationChunk* a, const CDurationChunk* b) const {
  int barA, posA, barB, posB;
  FindPosition(a, barA, posA);
  FindPosition(b, barB, posB);
  // The position counts only within the same bar: (1, 96) comes before (2, 0).
  return barA != barB ? barA < barB : posA < posB;
}
