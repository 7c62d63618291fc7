/*
 * Compares two noteheads by bar, then position, then pitchEx. Bar and position come from
 * CStemSorterByMeasureAndPosition, so notes and stems follow the same order, and notes of one stem
 * are separated by pitch alone.
 */
#include "score-model/elements/CNoteSorterByMeasurePositionAndPitch.h"

#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CStemSorterByMeasureAndPosition.h"

void CNoteSorterByMeasurePositionAndPitch::FindPosition(const CStemChunk* stem, int& bar, int& pos) {
  CStemSorterByMeasureAndPosition::FindPosition(stem, bar, pos);
}

bool CNoteSorterByMeasurePositionAndPitch::operator()(const CNoteChunk* a, const CNoteChunk* b) const {
  int barA, posA, barB, posB;
  FindPosition(a->GetStem(), barA, posA);
  FindPosition(b->GetStem(), barB, posB);
  if (barA != barB) return barA < barB;
  if (posA != posB) return posA < posB;
  return a->GetPitchEx() < b->GetPitchEx();
}
