// COpChangeTempo: changes the tempo (quarters a minute) of a tempo word. Keeps the path down to the chunk (depth 1); inverts into itself
// with the old and new values swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CTempoSymbolChunk;

class COpChangeTempo : public CScoreAtomOperation {
 public:
  COpChangeTempo(CTempoSymbolChunk* chunk, int value);
  // The inverse's form: the path and both values.
  COpChangeTempo(const unsigned int* path, int newValue, int oldValue);

  // False when the path does not lead to a CTempoSymbolChunk.
  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  int m_New;
  int m_Old;
};
