// COpSystemFavSysParam: sets one layout parameter of a bar (system_param).
// Path: part and system; depth 0.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpSystemFavSysParam : public CScoreAtomOperation {
 public:
  COpSystemFavSysParam(CSystem* system, int kind, int value);
  // The raw form: part, system, kind, new, old.
  COpSystemFavSysParam(unsigned int partId, unsigned int systemId, int kind, int newValue, int oldValue);

  static bool DoIt(CSystem* system, int kind, int value);
  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  int m_nKind;
  int m_nOld;
  int m_nNew;
};
