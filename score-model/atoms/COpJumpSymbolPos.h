// COpJumpSymbolPos: moves a jump symbol (its vertical position and its
// horizontal offset from the barline, in the order of CJumpChunk::SetPos).
// Path: part, barline, jump; depth 0. The moves of one drag join (kind 6)
// when both coordinates chain.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

const unsigned int JOIN_POINT = 6;

class COpJumpSymbolPos : public CScoreAtomOperation {
 public:
  COpJumpSymbolPos(CJumpChunk* jump, int y, int xOffset);
  // The raw form: part, barline, jump, new y, new offset, old y, old offset.
  COpJumpSymbolPos(unsigned int partId, unsigned int barlineId, unsigned int jumpId, int newY, int newOffset,
                   int oldY, int oldOffset);

  COperation* CreateInverted() override;
  bool Execute() override;
  bool IsJoinableWith(COperation* newer) override;
  bool JoinWith(COperation* newer) override;

 private:
  int m_nOldY;
  int m_nOldOffset;
  int m_nNewY;
  int m_nNewOffset;
};
