/*
 * Takes a staff out through its part's system manager, having noted what an empty replacement
 * needs.
 */
#include "score-model/atoms/COpStaffDel.h"

#include "score-model/atoms/COpStaffIns.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CSystemManager.h"

// Position and type are read while the staff is still in the grid. Execute does not refresh them,
// so the inverse uses the values from construction.
COpStaffDel::COpStaffDel(CStaff* staff) : m_nPosition(staff->GetIndex()), m_nType(staff->GetStaffType()) {
  SetStaff(staff, m_IDs, m_Pointers);
}

COpStaffDel::COpStaffDel(unsigned int partId, unsigned int staffId, int position, int type)
    : m_nPosition(position), m_nType(type) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_STAFF] = staffId;
}

COperation* COpStaffDel::CreateInverted() {
  auto* inverse = new COpStaffIns(m_IDs[PATH_PART], m_nPosition, m_IDs[PATH_STAFF], m_nType);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpStaffDel::Execute() {
  // Both pointers are needed: the part supplies the manager and the staff is its argument.
  if (!EnsurePointers() || GetPartPtr() == nullptr || GetStaffPtr() == nullptr) return false;
  GetPartPtr()->GetSystemManager()->RemoveEmptyStaff(GetStaffPtr());
  return true;
}
