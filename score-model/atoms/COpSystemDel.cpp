/*
 * Takes a bar out of its part's grid together with one barline. The barline's identifier and the
 * bar's index are recorded at construction, while the bar still exists, because the inverse needs
 * both to put it back.
 */
#include "score-model/atoms/COpSystemDel.h"

#include "score-model/atoms/COpSystemIns.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

COpSystemDel::COpSystemDel(CSystem* system, bool joinToPrevious)
    : m_nBarlineID(0), m_nPosition(system->GetIndex()), m_bJoinToPrevious(joinToPrevious) {
  SetSystem(system, m_IDs, m_Pointers, true);
  // The flag picks the side. When there is no barline there, the recorded identifier stays 0.
  CBarlineChunk* leaving = system->GetBarline(joinToPrevious);
  if (leaving != nullptr) m_nBarlineID = leaving->GetID();
}

COpSystemDel::COpSystemDel(unsigned int partId, unsigned int systemId, unsigned int barlineId, int position,
                           bool joinToPrevious)
    : m_nBarlineID(barlineId), m_nPosition(position), m_bJoinToPrevious(joinToPrevious) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_SYSTEM] = systemId;
}

bool COpSystemDel::DoIt(CSystem* system, bool joinToPrevious) {
  system->GetSystemManager()->RemoveSystemAndMeasures(system, joinToPrevious, nullptr);
  return true;
}

COperation* COpSystemDel::CreateInverted() {
  // The flag is passed on unchanged, so the insertion brings the barline back on the side it left.
  auto* inverse = new COpSystemIns(m_IDs[PATH_PART], m_IDs[PATH_SYSTEM], m_nBarlineID, m_nPosition,
                                   m_bJoinToPrevious);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpSystemDel::Execute() {
  if (!EnsurePointers() || GetSystemPtr() == nullptr) return false;
  return DoIt(GetSystemPtr(), m_bJoinToPrevious);
}
