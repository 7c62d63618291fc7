/*
 * Moves the score view's position from six buttons while the dialog stays open. Each button
 * handler passes a controller method to DoStep, which runs the same sequence for all of them: the
 * veto hook, the step, the redraw, the reload hook and the new button states. Subclasses take part
 * through the virtual hooks and mark unapplied edits in m_bModified, which
 * PreChangePrevNextWithAsk reads before it lets a step go on.
 */
#include "score-dialogs/CEMFPrevNextDialog.h"

#include "editing/CScoreContext.h"
#include "framework/windows/CDataExchange.h"
#include "services/CGProperties.h"
#include "ui/CCheckedMessageBox.h"

namespace {

// The question before leaving changes behind, its check box ("do not ask
// again") and the three buttons: apply, drop, cancel the step.
const unsigned IDS_PENDING_CHANGES = 112;
const unsigned IDS_DO_NOT_ASK = 30;
const unsigned IDS_APPLY = 24634;
const unsigned IDS_DROP = 52022;
const unsigned IDS_DIALOG_CANCEL = 24603;

}  // namespace

BEGIN_MESSAGE_MAP(CEMFPrevNextDialog, CEMFDialog)
  ON_COMMAND(CEMFPrevNextDialog::IDC_PREV_PART, OnPrevPart)
  ON_COMMAND(CEMFPrevNextDialog::IDC_PREV_PAGE, OnPrevPage)
  ON_COMMAND(CEMFPrevNextDialog::IDC_PREV_SYSTEM, OnPrevSystem)
  ON_COMMAND(CEMFPrevNextDialog::IDC_NEXT_SYSTEM, OnNextSystem)
  ON_COMMAND(CEMFPrevNextDialog::IDC_NEXT_PAGE, OnNextPage)
  ON_COMMAND(CEMFPrevNextDialog::IDC_NEXT_PART, OnNextPart)
END_MESSAGE_MAP()

CEMFPrevNextDialog::CEMFPrevNextDialog(UINT templateId, CWnd* parent) : CEMFDialog(templateId, parent) {}

BOOL CEMFPrevNextDialog::OnInitDialog() {
  CEMFDialog::OnInitDialog();
  // The button states depend on m_pContext, so it has to be set before the dialog runs; without it
  // all six buttons stay disabled.
  EnablePrevNextBtns(TRUE);
  return TRUE;
}

void CEMFPrevNextDialog::DoDataExchange(CDataExchange* pDX) {
  CEMFDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PREV_PART, m_btnPrevPart);
  DDX_Control(pDX, IDC_PREV_PAGE, m_btnPrevPage);
  DDX_Control(pDX, IDC_PREV_SYSTEM, m_btnPrevSystem);
  DDX_Control(pDX, IDC_NEXT_SYSTEM, m_btnNextSystem);
  DDX_Control(pDX, IDC_NEXT_PAGE, m_btnNextPage);
  DDX_Control(pDX, IDC_NEXT_PART, m_btnNextPart);
}

void CEMFPrevNextDialog::EnablePrevNextBtns(BOOL enable) {
  CScoreContext* c = m_pContext;
  // Tested first in every entry below, so the controller is not called when it is null or when all
  // buttons are to be disabled.
  const bool on = enable && c != nullptr;
  const struct {
    int id;
    bool can;
  } buttons[] = {{IDC_PREV_PART, on && c->HasPrevPart()},     {IDC_NEXT_PART, on && c->HasNextPart()},
                 {IDC_PREV_PAGE, on && c->HasPrevPage()},     {IDC_NEXT_PAGE, on && c->HasNextPage()},
                 {IDC_PREV_SYSTEM, on && c->HasPrevSystem()}, {IDC_NEXT_SYSTEM, on && c->HasNextSystem()}};
  for (const auto& b : buttons)
    if (CWnd* button = GetDlgItem(b.id)) button->EnableWindow(b.can ? TRUE : FALSE);
}

void CEMFPrevNextDialog::RefreshEMFView() {
  if (m_pContext != nullptr) m_pContext->InvalidateView();
}

void CEMFPrevNextDialog::DoStep(Step step) {
  // The hook runs while the controller still stands at the old position, so pending changes are
  // applied where they were made.
  if (!PreChangePrevNext()) return;
  if (m_pContext != nullptr) {
    (m_pContext->*step)();
    m_pContext->InvalidateView();
    PostChangePrevNext();
  }
  // Comes last because the step changes which neighbours can be reached: arriving at the last page
  // has to disable the next-page button.
  EnablePrevNextBtns(TRUE);
}

void CEMFPrevNextDialog::OnPrevPart() { DoStep(&CScoreContext::ChangeToPrevPart); }
void CEMFPrevNextDialog::OnPrevPage() { DoStep(&CScoreContext::ChangeToPrevPage); }
void CEMFPrevNextDialog::OnPrevSystem() { DoStep(&CScoreContext::ChangeToPrevSystem); }
void CEMFPrevNextDialog::OnNextSystem() { DoStep(&CScoreContext::ChangeToNextSystem); }
void CEMFPrevNextDialog::OnNextPage() { DoStep(&CScoreContext::ChangeToNextPage); }
void CEMFPrevNextDialog::OnNextPart() { DoStep(&CScoreContext::ChangeToNextPart); }

// A subclass that collects changes overrides this and forwards to PreChangePrevNextWithAsk, as
// CEMFSystemDlg does.
BOOL CEMFPrevNextDialog::PreChangePrevNext() { return TRUE; }

BOOL CEMFPrevNextDialog::PreChangePrevNextWithAsk() {
  // Without pending changes neither the preference nor the question matters.
  if (m_bModified == 0) return TRUE;
  const int answer = g_Properties->GetPropertyValue_int(IDP_PENDING_CHANGES);
  if (answer == kApply) {
    OnApply();
    return TRUE;
  }
  // Dropping needs nothing here: the subclass's reload after the step
  // shows the model as it is.
  if (answer != kAsk) return TRUE;
  int checked = 0;
  const INT_PTR result = ChxMessageBoxExt(CCheckedMessageBox::kAppTitleId, IDS_PENDING_CHANGES, IDS_DO_NOT_ASK,
                                          IDS_APPLY, IDS_DROP, IDS_DIALOG_CANCEL, 0, &checked, 0);
  switch (result) {
    case IDYES:
      // OnApply is virtual, so this runs the subclass's version before the step leaves the
      // position.
      OnApply();
      // The answer is stored only when the box is ticked. From then on the test above the question
      // settles the matter without asking. Cancelling is not remembered.
      if (checked) g_Properties->SetPropertyValue_int(IDP_PENDING_CHANGES, kApply);
      return TRUE;
    case IDNO:
      m_bModified = 0;
      if (checked) g_Properties->SetPropertyValue_int(IDP_PENDING_CHANGES, kDrop);
      return TRUE;
    case IDCANCEL:
      return FALSE;
    default:
      return TRUE;
  }
}

void CEMFPrevNextDialog::PostChangePrevNext() {}

void CEMFPrevNextDialog::OnApply() {}
