// CEMFFrame: the splitter as the client, arrangement and view-mode commands.
#include "app/CEMFFrame.h"

#include "midi-ui/CMidiConsole.h"
#include "midi-ui/CMidiPlayRangeDialog.h"
#include "operations/IScoreDocument.h"

#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CSliderCtrl.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CView.h"
#include "framework/windows/CWinApp.h"
#include "framework/foundation/AfxState.h"
#include "framework/windows/Win32Windows.h"
#include "services/CGProperties.h"
#include "ui/CCheckedMessageBox.h"

IMPLEMENT_DYNCREATE(CEMFFrame, CChildFrame)

void CEMFFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CChildFrame::OnActivate(nState, pWndOther, bMinimized);
  // Losing activation changes nothing, so the console and the play-range window stay with this
  // score while the user works in them.
  if (nState == WA_INACTIVE) return;
  CView* view = GetActiveView();
  if (view == nullptr) return;
  // Null for a document that holds no score; the console is told so, while the play-range window
  // is then left alone.
  auto* document = dynamic_cast<IScoreDocument*>(view->GetDocument());
  CMidiConsole::FollowActiveDocument(document);
  // An open play-range window shows the range of the score now active; a
  // score without a MIDI model closes it.
  CMidiPlayRangeDialog* range = CMidiPlayRangeDialog::GetInstance();
  CMidi* midi = document != nullptr ? document->GetMidi() : nullptr;
  // Updated only when the model differs, so coming back to the same score does not reload the open
  // window.
  if (range != nullptr && document != nullptr && range->GetMidi() != midi) range->UpdateMidi(midi);
}

BEGIN_MESSAGE_MAP(CEMFFrame, CChildFrame)
  ON_COMMAND(CEMFFrame::ID_SPLIT_HORIZONTAL, OnSplitHorizontal)
  ON_COMMAND(CEMFFrame::ID_SPLIT_VERTICAL, OnSplitVertical)
  ON_COMMAND(CEMFFrame::ID_SPLIT_OVERLAY, OnSplitOverlay)
  ON_COMMAND(CEMFFrame::ID_CLOSE_OVERLAY, OnCloseOverlay)
  ON_COMMAND(CEMFFrame::ID_VIEW_TIFF_AND_QVF, OnViewTiffAndQvf)
  ON_COMMAND(CEMFFrame::ID_VIEW_TIFF_ONLY, OnViewTiffOnly)
  ON_COMMAND(CEMFFrame::ID_VIEW_QVF_ONLY, OnViewQvfOnly)
  ON_COMMAND(CEMFFrame::ID_OPACITY_SLIDER, OnOpacitySlider)
  ON_UPDATE_COMMAND_UI(CEMFFrame::ID_OPACITY_SLIDER, OnUpdateOpacitySlider)
  ON_UPDATE_COMMAND_UI(CEMFFrame::ID_SPLIT_HORIZONTAL, OnUpdateSplitHorizontal)
  ON_UPDATE_COMMAND_UI(CEMFFrame::ID_SPLIT_VERTICAL, OnUpdateSplitVertical)
  ON_UPDATE_COMMAND_UI(CEMFFrame::ID_SPLIT_OVERLAY, OnUpdateSplitOverlay)
  ON_UPDATE_COMMAND_UI(CEMFFrame::ID_VIEW_TIFF_AND_QVF, OnUpdateViewTiffAndQvf)
  ON_UPDATE_COMMAND_UI(CEMFFrame::ID_VIEW_TIFF_ONLY, OnUpdateViewTiffOnly)
  ON_UPDATE_COMMAND_UI(CEMFFrame::ID_VIEW_QVF_ONLY, OnUpdateViewQvfOnly)
END_MESSAGE_MAP()

BOOL CEMFFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // Child, visible, both scroll bars, dynamic splitting.
  return m_wndSplitter.Create(this, 2, 1, CSize(10, 10), pContext, 0x50300001, AFX_IDW_PANE_FIRST);
}

void CEMFFrame::MDIDestroy() {
  // The splitter has no window if the client was never created, hence the test.
  if (m_wndSplitter.GetSafeHwnd() != nullptr) m_wndSplitter.MacDestroy();
  CChildFrame::MDIDestroy();
}

void CEMFFrame::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  if (bMakeVisible) {
    for (int i = 0; i < m_wndSplitter.GetCount(); ++i)
      if (auto* view = dynamic_cast<CView*>(m_wndSplitter.GetPane(i))) {
        // Sent, not posted, so that each view has finished its initial update before the frame is
        // shown.
        view->SendMessage(WM_INITIALUPDATE, 0, 0);
        SetActiveView(view, FALSE);
      }
    int nCmdShow = -1;
    CWinApp* app = AfxGetApp();
    // Only a frame that is itself the main window takes the application's start-up show state. It
    // is used once and set back to -1, so that later frames open in the default way.
    if (app != nullptr && AfxGetMainWnd() == this) {
      nCmdShow = app->m_nCmdShow;
      app->m_nCmdShow = -1;
    }
    ActivateFrame(nCmdShow);
  }
  // The counts come before the title, which takes its window number from them. Both are done for a
  // frame that stays hidden, too.
  if (pDoc != nullptr) pDoc->UpdateFrameCounts();
  OnUpdateFrameTitle(TRUE);
}

namespace {

// Hidden setting: ask before leaving the overlay; setting: the answer.
const UINT IDP_ASK_LEAVING_OVERLAY = 1809;
const UINT IDP_LEAVING_OVERLAY_ANSWER = 73;
// The question's caption, text, check-box label and buttons.
const UINT IDS_LEAVE_OVERLAY_CAPTION = 22507, IDS_LEAVE_OVERLAY_TEXT = 22504, IDS_DONT_ASK_AGAIN = 63051,
           IDS_LEAVE_OVERLAY_FIRST = 22505, IDS_LEAVE_OVERLAY_SECOND = 22506;

// Null when there is no main window or it is of another class; the callers test for it.
CMainFrame* MainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

}  // namespace

void CEMFFrame::OnSplitHorizontal() {
  // In the overlay the split position is a share of the blend and not a pane size, so
  // ShowNormalizet2Views runs before the panes are put in rows.
  if (m_wndSplitter.GetMode() == CEMFSplitter::kOverlay) m_wndSplitter.ShowNormalizet2Views();
  if (CMainFrame* main = MainFrame()) main->HideOpacityToolbox();
  m_wndSplitter.MakeHorizontal();
}

void CEMFFrame::OnSplitVertical() {
  if (m_wndSplitter.GetMode() == CEMFSplitter::kOverlay) m_wndSplitter.ShowNormalizet2Views();
  // The opacity tool box belongs to the overlay and goes with it, whichever arrangement follows.
  if (CMainFrame* main = MainFrame()) main->HideOpacityToolbox();
  m_wndSplitter.MakeVertical();
}

void CEMFFrame::OnSplitOverlay() {
  // Comes before the mode test, so that choosing the overlay again brings the tool box back
  // without rebuilding the arrangement or changing the tool.
  if (CMainFrame* main = MainFrame()) main->ShowOpacityToolbox();
  if (m_wndSplitter.GetMode() == CEMFSplitter::kOverlay) return;
  m_wndSplitter.MakeOverlay();
  // The user drags the page at once.
  PostMessage(WM_COMMAND, ID_HAND_MODE, 0);
}

void CEMFFrame::OnCloseOverlay() {
  // Either answer leads on to the split in rows; here it is only stored. The check box turns off
  // the hidden setting, and from then on the command goes straight to the split.
  if (g_Properties->GetHiddenPropertyValue_bool(IDP_ASK_LEAVING_OVERLAY)) {
    int dontAsk = 0;
    const INT_PTR answer =
        ChxMessageBoxExt(IDS_LEAVE_OVERLAY_CAPTION, IDS_LEAVE_OVERLAY_TEXT, IDS_DONT_ASK_AGAIN, IDS_LEAVE_OVERLAY_FIRST,
                         IDS_LEAVE_OVERLAY_SECOND, 0, 0, &dontAsk, 0);
    g_Properties->SetPropertyValue_bool(IDP_LEAVING_OVERLAY_ANSWER, answer == IDYES);
    if (dontAsk != 0) g_Properties->SetHiddenPropertyValue_bool(IDP_ASK_LEAVING_OVERLAY, false);
  }
  OnSplitHorizontal();
}

void CEMFFrame::OnOpacitySlider() {
  CMainFrame* main = MainFrame();
  CSliderCtrl* slider = main != nullptr ? main->GetOpacitySlider() : nullptr;
  if (slider == nullptr) return;
  int lo = 0, hi = 0;
  slider->GetRange(lo, hi);
  // An empty range would make the division below one by zero.
  if (hi <= lo) return;
  // The slider gives the score's share, the splitter takes that of pane 0. On a range of 0 to 100,
  // position 75 gives f = 0.75: the ratio becomes 0.25 in rows or overlay, where pane 0 is the
  // image, and 0.75 in columns, where it is the score.
  const float f = float(slider->GetPos() - lo) / float(hi - lo);
  m_wndSplitter.SetSplitPos(m_wndSplitter.GetMode() == CEMFSplitter::kVertical ? f : 1.0f - f);
}

void CEMFFrame::OnUpdateOpacitySlider(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  // Only the tool box's own update moves the thumb: the frame also asks
  // this handler whether the command is enabled before it runs it, and the
  // thumb must not snap back then.
  auto* slider = dynamic_cast<CSliderCtrl*>(pCmdUI->m_pOther);
  if (slider == nullptr) return;
  int lo = 0, hi = 0;
  slider->GetRange(lo, hi);
  const float r = m_wndSplitter.GetSplitPos();
  // The reverse of OnOpacitySlider: outside columns a ratio of 0.25 gives 0.75. The position is
  // cut to a whole number, so on a range of 0 to 10 the thumb stands at 7.
  const float f = m_wndSplitter.GetMode() == CEMFSplitter::kVertical ? r : 1.0f - r;
  slider->SetPos(lo + int(f * float(hi - lo)));
}

void CEMFFrame::OnUpdateSplitHorizontal(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  // The mark is read from the splitter at each update and not kept here, so it stays right however
  // the arrangement was changed.
  pCmdUI->SetCheck(m_wndSplitter.GetMode() == CEMFSplitter::kHorizontal);
}

void CEMFFrame::OnUpdateSplitVertical(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_wndSplitter.GetMode() == CEMFSplitter::kVertical);
}

void CEMFFrame::OnUpdateSplitOverlay(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_wndSplitter.GetMode() == CEMFSplitter::kOverlay);
}

// The view commands set no check mark themselves; CheckedViewMode works it out from the splitter,
// so a moved split position changes the mark as well.
void CEMFFrame::OnViewTiffAndQvf() { m_wndSplitter.ShowNormalizet2Views(); }
void CEMFFrame::OnViewTiffOnly() { m_wndSplitter.ShowTiffOnly(); }
void CEMFFrame::OnViewQvfOnly() { m_wndSplitter.CloseTopView(); }

UINT CEMFFrame::CheckedViewMode() {
  // With a single pane there is no image beside the score, and the split position says nothing
  // about shares.
  if (m_wndSplitter.GetCount() < 2) return ID_VIEW_QVF_ONLY;
  const int mode = m_wndSplitter.GetMode();
  if (mode == CEMFSplitter::kOverlay) {
    const float r = m_wndSplitter.GetSplitPos();
    // The ratio is the image's share here: 0.9 counts as image only and 0.1 as score only. The
    // limits 0.2 and 0.8 themselves still count as both.
    return r > 0.8f ? ID_VIEW_TIFF_ONLY : r < 0.2f ? ID_VIEW_QVF_ONLY : ID_VIEW_TIFF_AND_QVF;
  }
  // The share of pane 0 (the image in rows, the score in columns) by the
  // split ratio of the splitter's area.
  const float r = m_wndSplitter.GetSplitPos();
  // In columns the ratio is the score's share and is turned round: 0.9 leaves the image 0.1, so
  // the score-only command is checked.
  const float imageShare = mode == CEMFSplitter::kVertical ? 1.0f - r : r;
  if (imageShare > 0.8f) return ID_VIEW_TIFF_ONLY;
  if (imageShare < 0.2f) return ID_VIEW_QVF_ONLY;
  return ID_VIEW_TIFF_AND_QVF;
}

void CEMFFrame::OnUpdateViewTiffAndQvf(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  // CheckedViewMode returns a single command, so exactly one of the three view commands carries
  // the mark.
  pCmdUI->SetCheck(CheckedViewMode() == ID_VIEW_TIFF_AND_QVF);
}

void CEMFFrame::OnUpdateViewTiffOnly(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(CheckedViewMode() == ID_VIEW_TIFF_ONLY);
}

void CEMFFrame::OnUpdateViewQvfOnly(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(CheckedViewMode() == ID_VIEW_QVF_ONLY);
}
