#include "score-model/elements/CMeasureChunkSorterByMeasureAndPosition.h"

#include "score-model/elements/CMeasureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"

void CMeasureChunkSorterByMeasureAndPosition::FindPosition(const CMeasureChunk* chunk, int& bar, int& pos) {
  const CMeasure* measure = chunk != nullptr ? chunk->GetMeasure() : nullptr;
  bar = measure != nullptr && measure->GetSystem() != nullptr ? measure->GetSystem()->GetIndex() : -1;
  pos = chunk != nullptr ? chunk->GetLogicalPos() : -1;
}

bool CMeasureChunkSorterByMeasureAndPosition::operator()(const CMeasureChunk* a, const CMeasureChunk* b) const {
  int barA, posA, barB, posB;
  FindPosition(a, barA, posA);
  FindPosition(b, barB, posB);
  return barA != barB ? barA < barB : posA < posB;
}
