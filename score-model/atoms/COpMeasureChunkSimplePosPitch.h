// COpMeasureChunkSimplePosPitch: changes the vertical position (pitchEx) of a free symbol. Keeps the path down to the chunk (depth 1);
// inverts into itself with the old and new values swapped.
// Successive steps of one drag join into one atom (join kind 5).
#pragma once

#include "framework/foundation/CString.h"
#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasureSimplePosChunk;

class COpMeasureChunkSimplePosPitch : public CScoreAtomOperation {
 public:
  COpMeasureChunkSimplePosPitch(CMeasureSimplePosChunk* chunk, int pitchEx);
  // The inverse's form: a path and both values.
  COpMeasureChunkSimplePosPitch(const unsigned int* path, int newValue, int oldValue);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Same path and kind, and the newer one starts where this one ends.
  bool IsJoinableWith(COperation* newer) override;
  // Takes the newer one's new value and deletes it.
  bool JoinWith(COperation* newer) override;

 private:
  int m_New;
  int m_Old;
};
