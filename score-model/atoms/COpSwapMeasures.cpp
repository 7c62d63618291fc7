/*
 * Trades the measures of two cells of a part's grid. The inherited path names the first cell and
 * m_Second the other. Execute resolves both to pointers, then leaves the exchange to the part's
 * system manager, which takes staves and bar positions.
 */
#include "score-model/atoms/COpSwapMeasures.h"

#include "score-model/structure/CPart.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

COpSwapMeasures::COpSwapMeasures(CStaff* staff1, CSystem* system1, CStaff* staff2, CSystem* system2)
    : m_Second{}, m_SecondPointers{} {
  SetStaff(staff1, m_IDs, m_Pointers);
  SetSystem(system1, m_IDs, m_Pointers, false);
  SetStaff(staff2, m_Second, m_SecondPointers);
  SetSystem(system2, m_Second, m_SecondPointers, false);
}

COpSwapMeasures::COpSwapMeasures(unsigned int partId, unsigned int system1, unsigned int staff1,
                                 unsigned int system2, unsigned int staff2)
    : m_Second{}, m_SecondPointers{} {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_SYSTEM] = system1;
  m_IDs[PATH_STAFF] = staff1;
  // Execute takes the grid from the first path's part alone, so both cells must lie in that one
  // part.
  m_Second[PATH_PART] = partId;
  m_Second[PATH_SYSTEM] = system2;
  m_Second[PATH_STAFF] = staff2;
}

COperation* COpSwapMeasures::CreateInverted() {
  auto* inverse = new COpSwapMeasures(m_IDs[PATH_PART], m_IDs[PATH_SYSTEM], m_IDs[PATH_STAFF],
                                      m_Second[PATH_SYSTEM], m_Second[PATH_STAFF]);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpSwapMeasures::Execute() {
  if (!EnsurePointers() || GetPartPtr() == nullptr || GetSystemPtr() == nullptr || GetStaffPtr() == nullptr)
    return false;
  // The base resolves its own path only, so the second is looked up here, before anything is
  // changed.
  if (!FindPointers(m_pScore, m_Second, m_SecondPointers)) return false;
  auto* system2 = static_cast<CSystem*>(m_SecondPointers[PATH_SYSTEM]);
  auto* staff2 = static_cast<CStaff*>(m_SecondPointers[PATH_STAFF]);
  if (system2 == nullptr || staff2 == nullptr) return false;
  CSystemManager* grid = GetPartPtr()->GetSystemManager();
  // Positions are worked out at execution, since bars inserted or removed after construction may
  // have shifted them.
  grid->SwapMeasures(GetStaffPtr(), grid->FindSystemPosition(GetSystemPtr()), staff2,
                     grid->FindSystemPosition(system2));
  return true;
}

void COpSwapMeasures::MarkChangedBars() {
  CScoreAtomOperation::MarkChangedBars();
  // The base does not know m_Second, so without this call the second bar would go unmarked.
  MarkChangedBar(m_Second);
}
