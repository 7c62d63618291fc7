// COpStemIns: puts a new voice chunk (a stem) with a given identifier into
// a vertical event's voice slot. The path names the event (depth 1) and the
// new chunk's identifier at the sub-chunk level. The voice the event gives
// the chunk is kept, so that the inverse and a redo use it; as the inverse
// of a deletion it also gives the chunk back the voice the user had set for
// it (its permanent voice). Inverts into COpStemDel.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"
#include "score-model/elements/CScoreUnits.h"

class COpStemIns : public CVoiceChunkAtom {
 public:
  COpStemIns(CVerticalEventChunk* event, int voice, unsigned long type, QVF_DURATION duration, unsigned int id);
  // The inverse's form: another atom's path and values.
  COpStemIns(const CVoiceChunkAtom& target, int voice, unsigned long type, QVF_DURATION duration,
             int permanentVoice = -1);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Makes the chunk of the type code and enters it into the slot; voice
  // receives the slot it got. False, nothing changed, for a type code that
  // names no voice chunk kind here or a slot the event refuses.
  static bool DoIt(CVerticalEventChunk* event, int& voice, unsigned long type, QVF_DURATION duration,
                   unsigned int id, int permanentVoice = -1);

 private:
  int m_nVoice;
  int m_nPermanentVoice;
  unsigned long m_nType;
  QVF_DURATION m_nDuration;
};
