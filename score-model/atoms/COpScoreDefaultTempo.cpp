/*
 * Sets the three values of the default tempo together on a score given at construction. An inverse
 * made after Execute captures the tempo set here, so its own inverse brings that tempo back.
 */
#include "score-model/atoms/COpScoreDefaultTempo.h"

#include "score-model/structure/CScore.h"

COpScoreDefaultTempo::COpScoreDefaultTempo(CScore* score, QVF_DURATION note, int dots, int value)
    : m_nNewNote(note), m_nNewDots(dots), m_nNewValue(value) {
  m_pScore = score;
  score->GetDefaultTempo(m_nOldNote, m_nOldDots, m_nOldValue);
}

COperation* COpScoreDefaultTempo::CreateInverted() {
  return new COpScoreDefaultTempo(m_pScore, m_nOldNote, m_nOldDots, m_nOldValue);
}

bool COpScoreDefaultTempo::Execute() {
  m_pScore->SetDefaultTempoDirect(m_nNewNote, m_nNewDots, m_nNewValue);
  return true;
}
