#include "score-model/atoms/COpMeasureCreate.h"

#include "score-model/atoms/COpMeasureDel.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"

COpMeasureCreate::COpMeasureCreate(CStaff* staff, CSystem* system, unsigned int id) : m_nID(id) {
  SetStaff(staff, m_IDs, m_Pointers);
  SetSystem(system, m_IDs, m_Pointers, false);
  // The crossing is found again at the first execution.
  m_bPointersValid = false;
}

COpMeasureCreate::COpMeasureCreate(const unsigned int* path, unsigned int id) : m_nID(id) {
  CopyPath(path);
  m_IDs[PATH_MEASURE] = 0;
  for (int level = PATH_CHUNK; level < PATH_LEVELS; ++level) m_IDs[level] = 0;
}

bool COpMeasureCreate::Execute() {
  if (!EnsurePointers() || GetStaffPtr() == nullptr || GetSystemPtr() == nullptr) return false;
  CStaff* staff = GetStaffPtr();
  CSystem* system = GetSystemPtr();
  if (system->GetMeasureRef(staff->GetIndex()) != nullptr) return false;
  return DoIt(staff, system, m_nID);
}

COperation* COpMeasureCreate::CreateInverted() {
  unsigned int path[PATH_LEVELS];
  for (int level = 0; level < PATH_LEVELS; ++level) path[level] = m_IDs[level];
  path[PATH_MEASURE] = m_nID;
  auto* inverse = new COpMeasureDel(path);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpMeasureCreate::DoIt(CStaff* staff, CSystem* system, unsigned int id) {
  (new CMeasure(id))->CreateMeasure(system, staff);
  return true;
}
