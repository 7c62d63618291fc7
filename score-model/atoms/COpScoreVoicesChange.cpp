/*
 * Replaces a score's whole set of instrument templates, keeping the set that was in force at
 * construction for undo.
 */
#include "score-model/atoms/COpScoreVoicesChange.h"

#include "score-model/structure/CScore.h"

COpScoreVoicesChange::COpScoreVoicesChange(CScore* score, const CVoices& value) : m_Old(score->GetVoices()), m_New(value) { m_pScore = score; }

// The new atom reads its own old value from the score at this moment.
COperation* COpScoreVoicesChange::CreateInverted() { return new COpScoreVoicesChange(m_pScore, m_Old); }

bool COpScoreVoicesChange::Execute() {
  m_pScore->SetVoices(&m_New);
  return true;
}
