// COpBarlineParam: sets one property of a barline (BarlineParamType: style,
// hidden, break, repeat count). Path: part and barline; depth 0.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpBarlineParam : public CScoreAtomOperation {
 public:
  COpBarlineParam(CBarlineChunk* barline, int selector, int value);
  // The raw form: part, barline, selector, new, old.
  COpBarlineParam(unsigned int partId, unsigned int barlineId, int selector, int newValue, int oldValue);

  static bool DoIt(CBarlineChunk* barline, int selector, int value);
  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  int m_nSelector;
  int m_nOld;
  int m_nNew;
};
