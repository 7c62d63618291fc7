// COpSimpleMeasureChunkDel: takes a simple measure symbol out of its measure
// and destroys it. Keeps the path down to the symbol (depth 1), its type
// code, kind (subtype) and position; inverts into COpSimpleMeasureChunkIns
// with the same identifier.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CSimpleMeasureChunk;

class COpSimpleMeasureChunkDel : public CScoreAtomOperation {
 public:
  explicit COpSimpleMeasureChunkDel(CSimpleMeasureChunk* chunk);
  // The inverse's form: the path down to the symbol and its values.
  COpSimpleMeasureChunkDel(const unsigned int* path, unsigned long type, int kind, int pos);

  // False when the path does not lead to a simple symbol.
  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  unsigned long m_nType;
  int m_nKind;
  int m_nPos;
  int m_nPlace = -1;  // see CMeasure::GetPlaceAmongEquals; -1 before the first execution
};
