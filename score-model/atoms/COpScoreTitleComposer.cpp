/*
 * Sets title and composer as a pair, so that one undo brings both back. The first constructor
 * reads the old texts from the score and must run before they change.
 */
#include "score-model/atoms/COpScoreTitleComposer.h"

#include "score-model/structure/CScore.h"

COpScoreTitleComposer::COpScoreTitleComposer(CScore* score, const CString& title, const CString& composer)
    : m_strOldTitle(score->GetTitle()), m_strOldComposer(score->GetComposer()), m_strNewTitle(title),
      m_strNewComposer(composer) {
  m_pScore = score;
}

COpScoreTitleComposer::COpScoreTitleComposer(CScore* score, const CString& newTitle, const CString& newComposer,
                                             const CString& oldTitle, const CString& oldComposer)
    : m_strOldTitle(oldTitle), m_strOldComposer(oldComposer), m_strNewTitle(newTitle), m_strNewComposer(newComposer) {
  m_pScore = score;
}

COperation* COpScoreTitleComposer::CreateInverted() {
  // All four texts are passed on, so the inverse does not depend on what the score holds when it
  // is made.
  return new COpScoreTitleComposer(m_pScore, m_strOldTitle, m_strOldComposer, m_strNewTitle, m_strNewComposer);
}

bool COpScoreTitleComposer::Execute() {
  // Both are written even if just one differs from before.
  m_pScore->SetTitleDirect(m_strNewTitle);
  m_pScore->SetComposerDirect(m_strNewComposer);
  return true;
}
