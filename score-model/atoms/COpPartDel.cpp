/*
 * Deletes a part by its index and keeps just that index and the frame's identifiers, not the
 * part's content, so the inverse can rebuild no more than the bare frame.
 */
#include "score-model/atoms/COpPartDel.h"

#include "score-model/structure/CScore.h"

COpPartDel::COpPartDel(int index, unsigned int partId, unsigned int staffId, unsigned int systemId,
                       unsigned int measureId, unsigned int openingBarlineId, unsigned int closingBarlineId)
    : m_Frame{index, partId, staffId, systemId, measureId, openingBarlineId, closingBarlineId} {}

COperation* COpPartDel::CreateInverted() {
  auto* inverse = new COpPartIns(m_Frame);
  // The frame carries no score, so it is handed over separately.
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpPartDel::Execute() {
  if (m_pScore == nullptr || m_pScore->GetPart(m_Frame.index) == nullptr) return false;
  m_pScore->DeletePart(m_Frame.index);
  return true;
}
