// COpGuitarChordChunkDel: takes a chord symbol out of its measure and
// destroys it. Keeps the path down to it (depth 1) and its position;
// inverts into COpGuitarChordChunkIns with the same identifier. Its chord,
// display mode and pitchEx come back through the atoms that Remove records
// before it.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CGuitarChordChunk;

class COpGuitarChordChunkDel : public CScoreAtomOperation {
 public:
  explicit COpGuitarChordChunkDel(CGuitarChordChunk* chord);
  // The inverse's form: the path down to the chord symbol and its position.
  COpGuitarChordChunkDel(const unsigned int* path, int pos);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  int m_nPos;
};
