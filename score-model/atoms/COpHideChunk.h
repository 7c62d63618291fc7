// COpHideChunk: hides or shows a measure chunk. Keeps the path down to the chunk (depth 1);
// inverts into itself with the old and new values swapped.
#pragma once

#include "framework/foundation/CString.h"
#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasureChunk;

class COpHideChunk : public CScoreAtomOperation {
 public:
  COpHideChunk(CMeasureChunk* chunk, bool hidden);
  // The inverse's form: a path and both values.
  COpHideChunk(const unsigned int* path, bool newValue, bool oldValue);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  bool m_New;
  bool m_Old;
};
