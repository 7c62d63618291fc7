/*
 * Sets a bar's multi-measure rest count. The count to return to is read at construction, so the
 * atom must be built before the bar changes.
 */
#include "score-model/atoms/COpSystemSetMultiRest.h"

#include "score-model/structure/CSystem.h"

COpSystemSetMultiRest::COpSystemSetMultiRest(CSystem* system, int count)
    : m_nOld(system->GetMultiRest()), m_nNew(count) {
  SetSystem(system, m_IDs, m_Pointers, true);
}

COpSystemSetMultiRest::COpSystemSetMultiRest(unsigned int partId, unsigned int systemId, int newCount,
                                             int oldCount)
    : m_nOld(oldCount), m_nNew(newCount) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_SYSTEM] = systemId;
}

COperation* COpSystemSetMultiRest::CreateInverted() {
  // The old count takes the new count's place: a change from 1 to 4 inverts to one from 4 to 1.
  auto* inverse = new COpSystemSetMultiRest(m_IDs[PATH_PART], m_IDs[PATH_SYSTEM], m_nOld, m_nNew);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpSystemSetMultiRest::Execute() {
  if (!EnsurePointers() || GetSystemPtr() == nullptr) return false;
  GetSystemPtr()->SetMultiRest(m_nNew);
  return true;
}
