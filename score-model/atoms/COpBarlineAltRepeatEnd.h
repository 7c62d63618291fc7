// COpBarlineAltRepeatEnd: sets whether a volta ends at a barline, then
// renumbers the part's bars. Path: part and barline; depth 0.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpBarlineAltRepeatEnd : public CScoreAtomOperation {
 public:
  COpBarlineAltRepeatEnd(CBarlineChunk* barline, bool end);
  // The raw form: part, barline, new, old.
  COpBarlineAltRepeatEnd(unsigned int partId, unsigned int barlineId, bool newEnd, bool oldEnd);

  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  bool m_bOld;
  bool m_bNew;
};
