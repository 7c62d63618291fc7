// COpStaffBracketing: sets the bracketing flags of a staff.
// Path: part and staff; depth 0. Its inverse swaps old and new.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpStaffBracketing : public CScoreAtomOperation {
 public:
  COpStaffBracketing(CStaff* staff, unsigned long value);
  // The raw form: part, staff, new, old.
  COpStaffBracketing(unsigned int partId, unsigned int staffId, unsigned long newValue, unsigned long oldValue);

  static bool DoIt(CStaff* staff, unsigned long value);
  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  unsigned long m_Old;
  unsigned long m_New;
};
