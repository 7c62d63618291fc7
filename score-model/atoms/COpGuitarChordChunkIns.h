// COpGuitarChordChunkIns: creates an empty chord symbol with a given
// identifier and puts it into a measure at a logical position (a following
// COpGuitarChordChunkChange fills it). Keeps the path down to the measure
// and the new identifier at the chunk level with depth 0; inverts into
// COpGuitarChordChunkDel.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasure;

class COpGuitarChordChunkIns : public CScoreAtomOperation {
 public:
  COpGuitarChordChunkIns(CMeasure* measure, unsigned int id, int pos);
  // The inverse's form: the path with the identifier at the chunk level.
  COpGuitarChordChunkIns(const unsigned int* path, int pos);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  int m_nPos;
};
