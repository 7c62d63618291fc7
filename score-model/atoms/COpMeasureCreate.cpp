/*
 * Puts a new measure where a staff and a system cross. Execute resolves both from the path, checks
 * that the place is free and lets DoIt create the measure with the stored identifier, so that undo
 * and redo keep naming the same one.
 */
#include "score-model/atoms/COpMeasureCreate.h"

#include "score-model/atoms/COpMeasureDel.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"

COpMeasureCreate::COpMeasureCreate(CStaff* staff, CSystem* system, unsigned int measureId)
    : m_nMeasureID(measureId) {
  SetStaff(staff, m_IDs, m_Pointers);
  SetSystem(system, m_IDs, m_Pointers, false);
}

COpMeasureCreate::COpMeasureCreate(unsigned int partId, unsigned int systemId, unsigned int staffId,
                                   unsigned int measureId)
    : m_nMeasureID(measureId) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_SYSTEM] = systemId;
  m_IDs[PATH_STAFF] = staffId;
}

// CreateMeasure takes the system first, the reverse of the parameter order here. DoIt does not
// test whether the place is free; Execute does.
bool COpMeasureCreate::DoIt(CStaff* staff, CSystem* system, unsigned int measureId) {
  (new CMeasure(measureId))->CreateMeasure(system, staff);
  return true;
}

COperation* COpMeasureCreate::CreateInverted() {
  auto* inverse = new COpMeasureDel(m_IDs[PATH_PART], m_IDs[PATH_SYSTEM], m_IDs[PATH_STAFF], m_nMeasureID);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpMeasureCreate::Execute() {
  if (!EnsurePointers() || GetStaffPtr() == nullptr || GetSystemPtr() == nullptr) return false;
  // The staff's index selects the place within the system.
  if (GetSystemPtr()->GetMeasureRef(GetStaffPtr()->GetIndex()) != nullptr) return false;
  return DoIt(GetStaffPtr(), GetSystemPtr(), m_nMeasureID);
}
