// COpMeasureChunkChangeMeasure: moves a measure chunk into another measure,
// keeping its position. Keeps the path down to the chunk (depth 1) and a
// second path down to the destination measure, resolved at every execution;
// inverts into itself with the two measures exchanged.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasure;
class CMeasureChunk;

class COpMeasureChunkChangeMeasure : public CScoreAtomOperation {
 public:
  COpMeasureChunkChangeMeasure(CMeasureChunk* chunk, CMeasure* destination);
  // The inverse's form: the chunk's path (its measure the present one) and
  // the destination's.
  COpMeasureChunkChangeMeasure(const unsigned int* path, const unsigned int* destination);

  // False when the chunk or the destination is not found.
  bool Execute() override;
  COperation* CreateInverted() override;
  // Both places: the one left and the one reached.
  void MarkChangedBars() override;

 private:
  unsigned int m_DestIDs[PATH_LEVELS];
  void* m_DestPointers[PATH_LEVELS];
};
