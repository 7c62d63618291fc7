// The controller's part commands: a new part inserted through the
// new-score dialog's part mode.
#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "score-base/new-score/CScoreSetup.h"
#include "score-base/new-score/CSystemSetup.h"
#include "score-base/page-templates/CPageInfoManager.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"

// Nothing is inserted if the dialog is cancelled, but the steps after it run either way: clearing
// the layout stamp before Validate and then showing the current system.
void CScoreContext::InsertPart(int index) {
  Validate();
  CPageInfo page;
  CScoreSetup setup;
  CSystemSetup system;
  CPageInfoManager templates;
  if (m_pView != nullptr && m_pScore != nullptr && m_pOperator != nullptr &&
      m_pView->RunNewPartDialog(m_pScore, page, setup, system, templates)) {
    if (CPart* part = m_pScore->InsertPart(index, m_pOperator, page, setup, system, templates)) {
      // A negative page number, for a page that is not found, falls back to page 0.
      const int first = m_pScore->GetPageNum(part->GetFirstPage());
      SetCurrentPosition(first < 0 ? 0 : first, 0, 0);
    }
  }
  m_nLayoutStamp = 0;
  Validate();
  ShowCurrentSystem(0, nullptr);
}

void CScoreContext::InsertPartAbove() {
  Validate();
  // Inserting at the current part's own index places the new part before it: from part 2, above
  // uses 2 and below uses 3.
  InsertPart(m_pPart != nullptr ? m_pPart->GetPartIndex() : 0);
}

void CScoreContext::InsertPartBelow() {
  Validate();
  InsertPart(m_pPart != nullptr ? m_pPart->GetPartIndex() + 1 : 0);
}
