// COpScoreTitleComposer: sets the score's title and composer. It holds its
// score directly and uses no path; its inverse swaps old and new.
#pragma once

#include "framework/foundation/CString.h"
#include "score-model/atoms/CScoreAtomOperation.h"

class COpScoreTitleComposer : public CScoreAtomOperation {
 public:
  COpScoreTitleComposer(CScore* score, const CString& title, const CString& composer);
  // The raw form: score, new title and composer, old ones.
  COpScoreTitleComposer(CScore* score, const CString& newTitle, const CString& newComposer,
                        const CString& oldTitle, const CString& oldComposer);

  COperation* CreateInverted() override;
  bool Execute() override;
  void SetDocument(IScoreDocument*) override {}
  void SetScore(CScore*) override {}

 private:
  CString m_strOldTitle;
  CString m_strOldComposer;
  CString m_strNewTitle;
  CString m_strNewComposer;
};
