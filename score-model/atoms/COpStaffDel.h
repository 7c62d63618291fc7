// COpStaffDel: removes a staff from its part's grid together with whatever
// measures it still has (the editing commands remove the measures through
// their own atoms first). Path: part and staff; depth 0. Its inverse
// re-creates an empty staff with the same identifier, position and type.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpStaffDel : public CScoreAtomOperation {
 public:
  explicit COpStaffDel(CStaff* staff);
  // The raw form: part, staff, position, type.
  COpStaffDel(unsigned int partId, unsigned int staffId, int position, int type);

  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  int m_nPosition;
  int m_nType;
};
