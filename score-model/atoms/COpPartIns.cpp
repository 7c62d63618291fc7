#include "score-model/atoms/COpPartIns.h"

#include "score-model/atoms/COpPartDel.h"
#include "score-model/structure/CScore.h"

COpPartIns::COpPartIns(int index, unsigned int partId, unsigned int staffId, unsigned int systemId,
                       unsigned int measureId, unsigned int openingBarlineId, unsigned int closingBarlineId)
    : m_Frame{index, partId, staffId, systemId, measureId, openingBarlineId, closingBarlineId} {}

bool COpPartIns::DoIt(CScore* score, const PartFrameIDs& ids) {
  score->InsertPart(ids.index, ids.part, ids.staff, ids.system, ids.measure, ids.openingBarline, ids.closingBarline);
  return true;
}

COperation* COpPartIns::CreateInverted() {
  auto* inverse = new COpPartDel(m_Frame);
  inverse->SetScore(m_pScore);
  return inverse;
}

// An index outside the part list (0 to the part count) names no place for
// the part: the atom fails and changes nothing.
bool COpPartIns::Execute() {
  if (m_pScore == nullptr || m_Frame.index < 0 || m_Frame.index > m_pScore->GetNumOfParts()) return false;
  return DoIt(m_pScore, m_Frame);
}
