// COpStaffIns: inserts an empty staff with a given identifier and type at a
// position of a part's grid (one empty measure slot per bar). Path: the
// part; depth 0. Its inverse is COpStaffDel of that staff.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpStaffIns : public CScoreAtomOperation {
 public:
  COpStaffIns(CPart* part, int position, unsigned int staffId, int type);
  // The raw form: part, position, staff identifier, type.
  COpStaffIns(unsigned int partId, int position, unsigned int staffId, int type);

  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  int m_nPosition;
  unsigned int m_nStaffID;
  int m_nType;
};
