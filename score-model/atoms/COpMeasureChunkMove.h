// COpMeasureChunkMove: moves a measure chunk to another logical position in its measure and re-sorts the measure. Keeps the path down to the chunk (depth 1);
// inverts into itself with the old and new values swapped.
// Successive steps of one drag join into one atom (join kind 1).
#pragma once

#include "framework/foundation/CString.h"
#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasureChunk;

class COpMeasureChunkMove : public CScoreAtomOperation {
 public:
  COpMeasureChunkMove(CMeasureChunk* chunk, int pos);
  // The inverse's form: a path and both values.
  COpMeasureChunkMove(const unsigned int* path, int newValue, int oldValue);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Same path and kind, and the newer one starts where this one ends.
  bool IsJoinableWith(COperation* newer) override;
  // Takes the newer one's new value and deletes it.
  bool JoinWith(COperation* newer) override;
  // The change without an atom: the position, then the measure's order,
  // the clef and signatures at its vertical events and its time positions.
  static bool DoIt(CMeasureChunk* chunk, int pos);

 private:
  int m_New;
  int m_Old;
};
