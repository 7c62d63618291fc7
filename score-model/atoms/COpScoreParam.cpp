/*
 * Writes one parameter of a score and keeps the value it had at construction, which the inverse
 * then sets under the same kind.
 */
#include "score-model/atoms/COpScoreParam.h"

#include "score-model/structure/CScore.h"

COpScoreParam::COpScoreParam(CScore* score, int kind, int value)
    : m_nKind(kind), m_nOld(score->GetScoreParam(kind)), m_nNew(value) {
  m_pScore = score;
}

COperation* COpScoreParam::CreateInverted() { return new COpScoreParam(m_pScore, m_nKind, m_nOld); }

bool COpScoreParam::Execute() {
  m_pScore->SetScoreParamDirect(m_nKind, m_nNew);
  return true;
}
