/*
 * Replaces a staff's drum set, holding complete old and new copies so that later edits to the
 * caller's set do not affect undo or redo.
 */
#include "score-model/atoms/COpStaffDrumSet.h"

#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"

COpStaffDrumSet::COpStaffDrumSet(CStaff* staff, const CDrumSet& value) : m_Old(staff->GetDrumSet()), m_New(value) {
  SetStaff(staff, m_IDs, m_Pointers);
}

COpStaffDrumSet::COpStaffDrumSet(unsigned int partId, unsigned int staffId, const CDrumSet& newValue, const CDrumSet& oldValue)
    : m_Old(oldValue), m_New(newValue) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_STAFF] = staffId;
}

bool COpStaffDrumSet::DoIt(CStaff* staff, const CDrumSet& value) {
  // GetDrumSet gives access to the staff's own set, so this assignment overwrites it in place.
  staff->GetDrumSet() = value;
  return true;
}

COperation* COpStaffDrumSet::CreateInverted() {
  // Old goes in as the new value and new as the old one, matching the raw form's order.
  auto* inverse = new COpStaffDrumSet(m_IDs[PATH_PART], m_IDs[PATH_STAFF], m_Old, m_New);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpStaffDrumSet::Execute() {
  if (!EnsurePointers() || GetStaffPtr() == nullptr) return false;
  return DoIt(GetStaffPtr(), m_New);
}
