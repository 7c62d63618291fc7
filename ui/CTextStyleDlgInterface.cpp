/*
 * Lets the user edit a copy of the score's text styles, so that cancelling needs no undo, and then
 * turns the deletions, the new table and the choice for the selected texts into a single
 * operation.
 */
#include "ui/CTextStyleDlgInterface.h"

#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpScoreTextStylesChange.h"
#include "score-model/structure/CScore.h"
#include "ui/CTextStylesDlg.h"

namespace {
const UINT IDS_UNDO_TEXT_STYLES = 44128;
const UINT IDS_SAMPLE_TEXT = 45000;
}  // namespace

CTextStyleDlgInterface::CTextStyleDlgInterface(CScore* pScore, CScoreOperator* pOperator)
    : m_pScore(pScore), m_pOperator(pOperator) {}

int CTextStyleDlgInterface::ProcessTextStyleDlg(int nStyle, bool bLocked) {
  if (m_pScore == nullptr || m_pOperator == nullptr) return -1;
  CETextStyleMgr styles(m_pScore->GetTextStyles());
  CString sample;
  sample.LoadString(IDS_SAMPLE_TEXT);
  CTextStylesDlg dialog(&styles, sample, nullptr);
  dialog.m_nCurrent = nStyle;
  dialog.m_bLocked = bLocked ? TRUE : FALSE;
  if (dialog.DoModal() != IDOK) return -1;
  const int chosen = dialog.GetChosenStyle();
  m_pOperator->BeginOperation(IDS_UNDO_TEXT_STYLES);
  for (int i = 0; i < dialog.m_deleted.GetSize(); ++i) m_pScore->RemoveTextStyle(m_pOperator, dialog.m_deleted[i]);
  CScoreAtomOperation::ExecuteThrough(m_pOperator, new COpScoreTextStylesChange(m_pScore, styles));
  // A style added in the dialog has an index past the old table's end, so the choice can be
  // applied only once the new table is in the score.
  m_pScore->SetTextStyleToSelectedTexts(m_pOperator, chosen);
  m_pOperator->FinishOperation();
  return chosen;
}
