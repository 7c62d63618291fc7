// COpPartParam: sets one header value of a part (part_param). Path: the
// part; depth 0.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpPartParam : public CScoreAtomOperation {
 public:
  COpPartParam(CPart* part, int kind, int value);
  COpPartParam(unsigned int partId, int kind, int newValue, int oldValue);

  static bool DoIt(CPart* part, int kind, int value);
  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  int m_nKind;
  int m_nOld;
  int m_nNew;
};
