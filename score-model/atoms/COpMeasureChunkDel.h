// COpMeasureChunkDel: takes a measure chunk out of its measure and destroys
// it. Keeps the path down to the chunk (depth 1), its type code, position
// and subtype; inverts into COpMeasureChunkIns with the same identifier. The
// chunk's other properties come back through the atoms recorded before the
// deletion (its pitchEx, its visibility).
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasure;
class CMeasureChunk;

class COpMeasureChunkDel : public CScoreAtomOperation {
 public:
  explicit COpMeasureChunkDel(CMeasureChunk* chunk);
  // The inverse's form: the path down to the chunk and its values.
  COpMeasureChunkDel(const unsigned int* path, unsigned long type, int pos, int subtype);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Removes and destroys the chunk; true.
  static bool DoIt(CMeasureChunk* chunk);

 private:
  unsigned long m_nType;
  int m_nPos;
  int m_nSubType;
};
