// COpMeasureChunkSetUncommonName: changes the free name of a measure chunk (dynamic marks, expressions, tempo words). Keeps the path down to the chunk (depth 1);
// inverts into itself with the old and new values swapped.
#pragma once

#include "framework/foundation/CString.h"
#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasureChunk;

class COpMeasureChunkSetUncommonName : public CScoreAtomOperation {
 public:
  COpMeasureChunkSetUncommonName(CMeasureChunk* chunk, const CString& name);
  // The inverse's form: a path and both values.
  COpMeasureChunkSetUncommonName(const unsigned int* path, const CString& newValue, const CString& oldValue);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CString m_New;
  CString m_Old;
};
