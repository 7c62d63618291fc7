/*
 * Sets the drum patterns together with the part that plays them. Parts are kept by identifier and
 * looked up when needed, so the atom holds no pointer to a part that may be deleted and created
 * again in between.
 */
#include "score-model/atoms/COpScoreDrumTrack.h"

#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"

namespace {

// Stands for no part, so such an atom skips the lookup.
const unsigned int kNoPart = 0xFFFFFFFF;

unsigned int PartID(const CPart* part) { return part != nullptr ? part->GetID() : kNoPart; }

}  // namespace

COpScoreDrumTrack::COpScoreDrumTrack(CScore* score, const CDrumPatternList& list, CPart* part)
    : m_Old(score->GetDrumPatternList()), m_New(list), m_nOldPart(PartID(score->GetDrumPart())),
      m_nNewPart(PartID(part)) {
  m_pScore = score;
}

COperation* COpScoreDrumTrack::CreateInverted() {
  CPart* oldPart = m_nOldPart != kNoPart ? m_pScore->FindPartByID(m_nOldPart) : nullptr;
  return new COpScoreDrumTrack(m_pScore, m_Old, oldPart);
}

bool COpScoreDrumTrack::Execute() {
  CPart* part = m_nNewPart != kNoPart ? m_pScore->FindPartByID(m_nNewPart) : nullptr;
  m_pScore->SetDrumPatternList(&m_New, part);
  return true;
}
