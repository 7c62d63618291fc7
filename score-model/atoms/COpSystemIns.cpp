/*
 * Puts an empty bar into a part's grid under identifiers fixed in the atom. Running it again
 * therefore recreates the bar and barline under the same identifiers, and other atoms that name
 * the bar by identifier can still find it.
 */
#include "score-model/atoms/COpSystemIns.h"

#include "score-model/atoms/COpSystemDel.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CSystemManager.h"

COpSystemIns::COpSystemIns(CPart* part, unsigned int systemId, unsigned int barlineId, int position, bool before)
    : m_nSystemID(systemId), m_nBarlineID(barlineId), m_nPosition(position), m_bBefore(before) {
  SetPart(part, m_IDs, m_Pointers);
}

COpSystemIns::COpSystemIns(unsigned int partId, unsigned int systemId, unsigned int barlineId, int position,
                           bool before)
    : m_nSystemID(systemId), m_nBarlineID(barlineId), m_nPosition(position), m_bBefore(before) {
  m_IDs[PATH_PART] = partId;
}

bool COpSystemIns::DoIt(CPart* part, unsigned int systemId, unsigned int barlineId, int position, bool before) {
  CSystemManager* grid = part->GetSystemManager();
  // The sign has to be tested before the cast below, where -1 would become a huge unsigned
  // position.
  if (grid == nullptr || grid->GetNumOfSystems() == 0 || position < 0) return false;
  grid->InsertNewSystem(systemId, barlineId, static_cast<unsigned long>(position), before);
  return true;
}

COperation* COpSystemIns::CreateInverted() {
  // A bar inserted with the flag set is also removed with it set, which takes away the barline
  // that came with it.
  auto* inverse = new COpSystemDel(m_IDs[PATH_PART], m_nSystemID, m_nBarlineID, m_nPosition, m_bBefore);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpSystemIns::Execute() {
  if (!EnsurePointers() || GetPartPtr() == nullptr) return false;
  return DoIt(GetPartPtr(), m_nSystemID, m_nBarlineID, m_nPosition, m_bBefore);
}
