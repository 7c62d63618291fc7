// COpStaffDrumSet: sets the drum set of a staff, copied whole.
// Path: part and staff; depth 0. Its inverse swaps old and new.
#pragma once

#include "score-model/structure/CDrumSet.h"
#include "score-model/atoms/CScoreAtomOperation.h"

class COpStaffDrumSet : public CScoreAtomOperation {
 public:
  COpStaffDrumSet(CStaff* staff, const CDrumSet& value);
  // The raw form: part, staff, new, old.
  COpStaffDrumSet(unsigned int partId, unsigned int staffId, const CDrumSet& newValue, const CDrumSet& oldValue);

  static bool DoIt(CStaff* staff, const CDrumSet& value);
  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  CDrumSet m_Old;
  CDrumSet m_New;
};
