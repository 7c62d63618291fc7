// COpDurationChunkPermanentVoice: sets or clears (-1) the voice the user
// fixed for a voice chunk.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

class COpDurationChunkPermanentVoice : public CVoiceChunkAtom {
 public:
  COpDurationChunkPermanentVoice(CDurationChunk* chunk, int voice);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  COpDurationChunkPermanentVoice(const COpDurationChunkPermanentVoice& inverseOf, bool);

  int m_nNew;
  int m_nOld;
};
