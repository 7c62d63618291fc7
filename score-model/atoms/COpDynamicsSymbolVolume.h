// COpDynamicsSymbolVolume: changes the volume of a dynamic mark. Keeps the path down to the chunk (depth 1); inverts into itself
// with the old and new values swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CDynaSymbolChunk;

class COpDynamicsSymbolVolume : public CScoreAtomOperation {
 public:
  COpDynamicsSymbolVolume(CDynaSymbolChunk* chunk, int value);
  // The inverse's form: the path and both values.
  COpDynamicsSymbolVolume(const unsigned int* path, int newValue, int oldValue);

  // False when the path does not lead to a CDynaSymbolChunk.
  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  int m_New;
  int m_Old;
};
