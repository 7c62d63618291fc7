// COpStemParamChg: changes one parameter of a voice chunk (dots, draw
// priority, duration, fermata, fermata value, or one of a stem's own).
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"
#include "score-model/elements/CDurationChunk.h"

class COpStemParamChg : public CVoiceChunkAtom {
 public:
  // Takes the chunk's present value as the old one.
  COpStemParamChg(CDurationChunk* chunk, StemParamType type, int value);

  bool Execute() override;
  COperation* CreateInverted() override;
  // The same change without an atom.
  static bool DoIt(CDurationChunk* chunk, StemParamType type, int value);

 private:
  COpStemParamChg(const COpStemParamChg& inverseOf, bool);

  StemParamType m_nType;
  int m_nNew;
  int m_nOld;
};
