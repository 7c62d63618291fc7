/*
 * Overwrites the score's text styles with a set held in the atom; the set found at construction is
 * kept for the inverse.
 */
#include "score-model/atoms/COpScoreTextStylesChange.h"

#include "score-model/structure/CScore.h"

COpScoreTextStylesChange::COpScoreTextStylesChange(CScore* score, const CETextStyleMgr& value) : m_Old(score->GetTextStyles()), m_New(value) { m_pScore = score; }

COperation* COpScoreTextStylesChange::CreateInverted() { return new COpScoreTextStylesChange(m_pScore, m_Old); }

bool COpScoreTextStylesChange::Execute() {
  m_pScore->GetTextStyles() = m_New;
  return true;
}
