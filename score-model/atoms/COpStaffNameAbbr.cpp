/*
 * Sets a staff's name and abbreviation together, so one undo step restores both.
 */
#include "score-model/atoms/COpStaffNameAbbr.h"

#include "score-model/structure/CStaff.h"

COpStaffNameAbbr::COpStaffNameAbbr(CStaff* staff, const CString& name, const CString& abbreviation)
    : m_strOldName(staff->GetOwnStaffName()), m_strOldAbbr(staff->GetOwnNameAbbr()), m_strNewName(name),
      m_strNewAbbr(abbreviation) {
  SetStaff(staff, m_IDs, m_Pointers);
}

COpStaffNameAbbr::COpStaffNameAbbr(unsigned int partId, unsigned int staffId, const CString& newName,
                                   const CString& newAbbr, const CString& oldName, const CString& oldAbbr)
    : m_strOldName(oldName), m_strOldAbbr(oldAbbr), m_strNewName(newName), m_strNewAbbr(newAbbr) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_STAFF] = staffId;
}

bool COpStaffNameAbbr::DoIt(CStaff* staff, const CString& name, const CString& abbreviation) {
  // Both strings are written even if just one differs; a caller changing one passes the other's
  // present own value.
  staff->SetName(name);
  staff->SetNameAbbr(abbreviation);
  return true;
}

COperation* COpStaffNameAbbr::CreateInverted() {
  // The old pair goes first, in the place of the new values, so executing the inverse writes it
  // back.
  auto* inverse =
      new COpStaffNameAbbr(m_IDs[PATH_PART], m_IDs[PATH_STAFF], m_strOldName, m_strOldAbbr, m_strNewName, m_strNewAbbr);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpStaffNameAbbr::Execute() {
  if (!EnsurePointers() || GetStaffPtr() == nullptr) return false;
  return DoIt(GetStaffPtr(), m_strNewName, m_strNewAbbr);
}
