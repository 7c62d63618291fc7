/*
 * Sets a staff's bracketing flags; the old flags are read from the staff at construction, so the
 * atom has to be made before they change.
 */
#include "score-model/atoms/COpStaffBracketing.h"

#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"

COpStaffBracketing::COpStaffBracketing(CStaff* staff, unsigned long value) : m_Old(staff->GetBracketing()), m_New(value) {
  SetStaff(staff, m_IDs, m_Pointers);
}

COpStaffBracketing::COpStaffBracketing(unsigned int partId, unsigned int staffId, unsigned long newValue, unsigned long oldValue)
    : m_Old(oldValue), m_New(newValue) {
  // This form has identifiers but no pointers; EnsurePointers has to find the staff when the atom
  // is executed.
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_STAFF] = staffId;
}

bool COpStaffBracketing::DoIt(CStaff* staff, unsigned long value) {
  staff->SetBracketing(static_cast<unsigned int>(value));
  return true;
}

COperation* COpStaffBracketing::CreateInverted() {
  auto* inverse = new COpStaffBracketing(m_IDs[PATH_PART], m_IDs[PATH_STAFF], m_Old, m_New);
  // The inverse was built from bare identifiers, so it is given the score in which to look them
  // up.
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpStaffBracketing::Execute() {
  if (!EnsurePointers() || GetStaffPtr() == nullptr) return false;
  return DoIt(GetStaffPtr(), m_New);
}
