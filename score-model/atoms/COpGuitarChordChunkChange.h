// COpGuitarChordChunkChange: changes a chord symbol's chord record and
// display mode. Keeps the path down to the chord symbol (depth 1); inverts
// into itself with the old and new values swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"

class CGuitarChordChunk;

class COpGuitarChordChunkChange : public CScoreAtomOperation {
 public:
  COpGuitarChordChunkChange(CGuitarChordChunk* chord, const CGuitarChunkData& data, int displayMode);
  // The inverse's form: the path, the new and the old values.
  COpGuitarChordChunkChange(const unsigned int* path, const CGuitarChunkData& newData,
                            const CGuitarChunkData& oldData, int newMode, int oldMode);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CGuitarChunkData m_New;
  CGuitarChunkData m_Old;
  int m_nNewMode;
  int m_nOldMode;
};
