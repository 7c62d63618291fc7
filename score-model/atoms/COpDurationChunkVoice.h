// COpDurationChunkVoice: moves a voice chunk to another voice slot of its
// event; the chunk that held the slot takes the chunk's old one.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

class COpDurationChunkVoice : public CVoiceChunkAtom {
 public:
  COpDurationChunkVoice(CDurationChunk* chunk, int voice);

  bool Execute() override;
  COperation* CreateInverted() override;
  // The same change without an atom; false without chunk or event.
  static bool DoIt(CDurationChunk* chunk, int voice);

 private:
  COpDurationChunkVoice(const COpDurationChunkVoice& inverseOf, bool);

  int m_nNew;
  int m_nOld;
};
