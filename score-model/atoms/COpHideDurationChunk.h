// COpHideDurationChunk: hides or shows a voice chunk.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

// Keeps the wanted and the former hidden state, from which CreateInverted builds the opposite atom
// for the same chunk.
class COpHideDurationChunk : public CVoiceChunkAtom {
 public:
  COpHideDurationChunk(CDurationChunk* chunk, bool hidden);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  COpHideDurationChunk(const COpHideDurationChunk& inverseOf, bool);

  bool m_bNew;
  bool m_bOld;
};
