/*
 * Assigns a staff's template index, with the previous index taken from the staff at construction
 * for undo.
 */
#include "score-model/atoms/COpStaffTemplate.h"

#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"

COpStaffTemplate::COpStaffTemplate(CStaff* staff, int value) : m_Old(staff->GetTemplateIndex()), m_New(value) {
  SetStaff(staff, m_IDs, m_Pointers);
}

COpStaffTemplate::COpStaffTemplate(unsigned int partId, unsigned int staffId, int newValue, int oldValue)
    : m_Old(oldValue), m_New(newValue) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_STAFF] = staffId;
}

bool COpStaffTemplate::DoIt(CStaff* staff, int value) {
  // The result is true whatever index is given; success here says that the staff was found, not
  // that the index was accepted.
  staff->SetTemplateIndexDirect(value);
  return true;
}

COperation* COpStaffTemplate::CreateInverted() {
  // Swapping the two indexes makes the inverse of the inverse equal to this atom again.
  auto* inverse = new COpStaffTemplate(m_IDs[PATH_PART], m_IDs[PATH_STAFF], m_Old, m_New);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpStaffTemplate::Execute() {
  if (!EnsurePointers() || GetStaffPtr() == nullptr) return false;
  return DoIt(GetStaffPtr(), m_New);
}
