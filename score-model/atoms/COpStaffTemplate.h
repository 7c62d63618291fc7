// COpStaffTemplate: sets the instrument template index of a staff; an index
// outside the score's templates is ignored.
// Path: part and staff; depth 0. Its inverse swaps old and new.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpStaffTemplate : public CScoreAtomOperation {
 public:
  COpStaffTemplate(CStaff* staff, int value);
  // The raw form: part, staff, new, old.
  COpStaffTemplate(unsigned int partId, unsigned int staffId, int newValue, int oldValue);

  static bool DoIt(CStaff* staff, int value);
  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  int m_Old;
  int m_New;
};
