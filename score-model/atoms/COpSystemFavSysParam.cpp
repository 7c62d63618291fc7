/*
 * Sets one layout parameter of a bar. The old value is read from the bar at construction, so the
 * atom has to be built before the parameter changes; execution finds the bar through its path and
 * fails if it is gone.
 */
#include "score-model/atoms/COpSystemFavSysParam.h"

#include "score-model/structure/CSystem.h"

COpSystemFavSysParam::COpSystemFavSysParam(CSystem* system, int kind, int value)
    : m_nKind(kind), m_nOld(system->GetFavouriteSystemParam(kind)), m_nNew(value) {
  SetSystem(system, m_IDs, m_Pointers, true);
}

COpSystemFavSysParam::COpSystemFavSysParam(unsigned int partId, unsigned int systemId, int kind, int newValue,
                                           int oldValue)
    : m_nKind(kind), m_nOld(oldValue), m_nNew(newValue) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_SYSTEM] = systemId;
}

bool COpSystemFavSysParam::DoIt(CSystem* system, int kind, int value) {
  system->SetFavouriteSystemParamDirect(kind, value);
  return true;
}

COperation* COpSystemFavSysParam::CreateInverted() {
  // The old value goes in as the new one: a change from 2 to 5 inverts to one from 5 to 2.
  auto* inverse = new COpSystemFavSysParam(m_IDs[PATH_PART], m_IDs[PATH_SYSTEM], m_nKind, m_nOld, m_nNew);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpSystemFavSysParam::Execute() {
  if (!EnsurePointers() || GetSystemPtr() == nullptr) return false;
  return DoIt(GetSystemPtr(), m_nKind, m_nNew);
}
