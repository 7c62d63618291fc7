// COpStemDel: takes a voice chunk out of its vertical event and destroys it.
// Keeps its voice, the voice the user set for it for good (its permanent
// voice), its type code and duration, so that the inverse (COpStemIns)
// re-creates the bare chunk under the same identifier in the same voice.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"
#include "score-model/elements/CScoreUnits.h"

class COpStemDel : public CVoiceChunkAtom {
 public:
  explicit COpStemDel(CDurationChunk* chunk);
  // The inverse's form.
  COpStemDel(const CVoiceChunkAtom& target, int voice, unsigned long type, QVF_DURATION duration,
             int permanentVoice = -1);

  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CDurationChunk* chunk);

 private:
  int m_nVoice;
  int m_nPermanentVoice;
  unsigned long m_nType;
  QVF_DURATION m_nDuration;
};
