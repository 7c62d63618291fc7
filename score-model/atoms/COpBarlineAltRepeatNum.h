// COpBarlineAltRepeatNum: sets the volta numbers that start at a barline
// (bit k: ending k + 1), then renumbers the part's bars. Path: part and
// barline; depth 0.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpBarlineAltRepeatNum : public CScoreAtomOperation {
 public:
  COpBarlineAltRepeatNum(CBarlineChunk* barline, unsigned long numbers);
  // The raw form: part, barline, new, old.
  COpBarlineAltRepeatNum(unsigned int partId, unsigned int barlineId, unsigned long newNumbers,
                         unsigned long oldNumbers);

  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  unsigned long m_nOld;
  unsigned long m_nNew;
};
