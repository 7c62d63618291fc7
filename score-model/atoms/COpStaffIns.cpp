/*
 * Adds an empty staff to a part under an identifier chosen beforehand, so that undo and redo keep
 * meaning the same staff.
 */
#include "score-model/atoms/COpStaffIns.h"

#include "score-model/atoms/COpStaffDel.h"
#include "score-model/structure/CPart.h"

COpStaffIns::COpStaffIns(CPart* part, int position, unsigned int staffId, int type)
    : m_nPosition(position), m_nStaffID(staffId), m_nType(type) {
  SetPart(part, m_IDs, m_Pointers);
}

COpStaffIns::COpStaffIns(unsigned int partId, int position, unsigned int staffId, int type)
    : m_nPosition(position), m_nStaffID(staffId), m_nType(type) {
  m_IDs[PATH_PART] = partId;
}

COperation* COpStaffIns::CreateInverted() {
  // Here the identifier does enter the path, as the deletion must find the staff.
  auto* inverse = new COpStaffDel(m_IDs[PATH_PART], m_nStaffID, m_nPosition, m_nType);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpStaffIns::Execute() {
  if (!EnsurePointers() || GetPartPtr() == nullptr) return false;
  GetPartPtr()->InsertStaffAtPos(m_nPosition, m_nStaffID, m_nType);
  return true;
}
