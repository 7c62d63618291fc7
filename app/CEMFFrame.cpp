// CEMFFrame: the splitter as the client, arrangement and view-mode commands.
#include "app/CEMFFrame.h"

#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CView.h"
#include "framework/windows/CWinApp.h"
#include "framework/foundation/AfxState.h"
#include "framework/windows/Win32Windows.h"

IMPLEMENT_DYNCREATE(CEMFFrame, CChildFrame)

BEGIN_MESSAGE_MAP(CEMFFrame, CChildFrame)
  ON_COMMAND(CEMFFrame::ID_SPLIT_HORIZONTAL, OnSplitHorizontal)
  ON_COMMAND(CEMFFrame::ID_SPLIT_VERTICAL, OnSplitVertical)
  ON_COMMAND(CEMFFrame::ID_SPLIT_OVERLAY, OnSplitOverlay)
  ON_COMMAND(CEMFFrame::ID_CLOSE_OVERLAY, OnCloseOverlay)
  ON_COMMAND(CEMFFrame::ID_VIEW_TIFF_AND_QVF, OnViewTiffAndQvf)
  ON_COMMAND(CEMFFrame::ID_VIEW_TIFF_ONLY, OnViewTiffOnly)
  ON_COMMAND(CEMFFrame::ID_VIEW_QVF_ONLY, OnViewQvfOnly)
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
  if (m_wndSplitter.GetSafeHwnd() != nullptr) m_wndSplitter.MacDestroy();
  CChildFrame::MDIDestroy();
}

void CEMFFrame::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  if (bMakeVisible) {
    for (int i = 0; i < m_wndSplitter.GetCount(); ++i)
      if (auto* view = dynamic_cast<CView*>(m_wndSplitter.GetPane(i))) {
        view->SendMessage(WM_INITIALUPDATE, 0, 0);
        SetActiveView(view, FALSE);
      }
    int nCmdShow = -1;
    CWinApp* app = AfxGetApp();
    if (app != nullptr && AfxGetMainWnd() == this) {
      nCmdShow = app->m_nCmdShow;
      app->m_nCmdShow = -1;
    }
    ActivateFrame(nCmdShow);
  }
  if (pDoc != nullptr) pDoc->UpdateFrameCounts();
  OnUpdateFrameTitle(TRUE);
}

void CEMFFrame::OnSplitHorizontal() {
  if (m_wndSplitter.GetMode() == CEMFSplitter::kOverlay) m_wndSplitter.ShowNormalizet2Views();
  m_wndSplitter.MakeHorizontal();
}

void CEMFFrame::OnSplitVertical() {
  if (m_wndSplitter.GetMode() == CEMFSplitter::kOverlay) m_wndSplitter.ShowNormalizet2Views();
  m_wndSplitter.MakeVertical();
}

void CEMFFrame::OnSplitOverlay() {
  if (m_wndSplitter.GetMode() == CEMFSplitter::kOverlay) return;
  m_wndSplitter.MakeOverlay();
  // The user drags the page at once.
  PostMessage(WM_COMMAND, ID_HAND_MODE, 0);
}

void CEMFFrame::OnCloseOverlay() { OnSplitHorizontal(); }

void CEMFFrame::OnUpdateSplitHorizontal(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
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

void CEMFFrame::OnViewTiffAndQvf() { m_wndSplitter.ShowNormalizet2Views(); }
void CEMFFrame::OnViewTiffOnly() { m_wndSplitter.ShowTiffOnly(); }
void CEMFFrame::OnViewQvfOnly() { m_wndSplitter.CloseTopView(); }

UINT CEMFFrame::CheckedViewMode() {
  if (m_wndSplitter.GetCount() < 2) return ID_VIEW_QVF_ONLY;
  const int mode = m_wndSplitter.GetMode();
  if (mode == CEMFSplitter::kOverlay) {
    const float r = m_wndSplitter.GetSplitPos();
    return r > 0.8f ? ID_VIEW_TIFF_ONLY : r < 0.2f ? ID_VIEW_QVF_ONLY : ID_VIEW_TIFF_AND_QVF;
  }
  // The share of pane 0 (the image in rows, the score in columns) by the
  // split ratio of the splitter's area.
  const float r = m_wndSplitter.GetSplitPos();
  const float imageShare = mode == CEMFSplitter::kVertical ? 1.0f - r : r;
  if (imageShare > 0.8f) return ID_VIEW_TIFF_ONLY;
  if (imageShare < 0.2f) return ID_VIEW_QVF_ONLY;
  return ID_VIEW_TIFF_AND_QVF;
}

void CEMFFrame::OnUpdateViewTiffAndQvf(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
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
