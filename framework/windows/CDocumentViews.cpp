// CDocument: the members that reach its views and their frames.
#include "framework/windows/CDocument.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CView.h"

namespace {
// Keeps the document's view list and the numbers of the frames around the views in step. AddView
// and RemoveView both end in OnChangedViewList, which closes an auto-deleting document once the
// list is empty and otherwise renumbers the frames. The number, a frame's m_nWindow, is written by
// UpdateFrameCounts and read by CanCloseFrame. Closing can delete the document, so a caller must
// not count on it after RemoveView or OnCloseDocument.
CFrameWnd* FrameOf(const CView* pView) { return static_cast<CFrameWnd*>(pView->GetParentFrame()); }
}  // namespace

void CDocument::AddView(CView* pView) {
  m_viewList.AddTail(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
  if (POSITION pos = m_viewList.Find(pView)) m_viewList.RemoveAt(pos);
  pView->m_pDocument = nullptr;
  OnChangedViewList();
}

CView* CDocument::GetNextView(POSITION& rPosition) const {
  if (rPosition == nullptr) return nullptr;
  return static_cast<CView*>(m_viewList.GetNext(rPosition));
}

void CDocument::DisconnectViews() {
  while (!m_viewList.IsEmpty()) static_cast<CView*>(m_viewList.RemoveHead())->m_pDocument = nullptr;
}

void CDocument::OnChangedViewList() {
  if (m_viewList.IsEmpty() && m_bAutoDelete) {
    OnCloseDocument();
    // The document may be deleted by now, so no member may be touched here.
    return;
  }
  UpdateFrameCounts();
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) {
    CView* pView = GetNextView(pos);
    if (pView != pSender) pView->OnUpdate(pSender, lHint, pHint);
  }
}

void CDocument::SendInitialUpdate() {
  for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) GetNextView(pos)->OnInitialUpdate();
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) {
  for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) {
    CFrameWnd* pFrame = FrameOf(GetNextView(pos));
    if (pFrame != nullptr && pFrame->m_nWindow > 0) return TRUE;  // other frames stay open
  }
  return SaveModified();
}

void CDocument::OnCloseDocument() {
  const BOOL bAutoDelete = m_bAutoDelete;
  // Auto-delete is off during the loop; otherwise removing the last view would come back here
  // through OnChangedViewList and delete the document while the loop still runs.
  m_bAutoDelete = FALSE;
  while (!m_viewList.IsEmpty()) {
    CView* pView = static_cast<CView*>(m_viewList.GetHead());
    CFrameWnd* pFrame = FrameOf(pView);
    if (pFrame == nullptr) {
      // A view without a frame cannot be closed through one: it just leaves.
      RemoveView(pView);
      continue;
    }
    PreCloseFrame(pFrame);
    pFrame->DestroyWindow();
    // A frame that kept the view (it refused to go) must not hold the loop.
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView) RemoveView(pView);
  }
  m_bAutoDelete = bAutoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

// Works in three passes: frames of visible views are marked -1, numbered in list order, then
// retitled. The mark makes a frame with two views count once: views in frames A, A, B give A 1 and
// B 2.
void CDocument::UpdateFrameCounts() {
  int nFrames = 0;
  for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) {
    CView* pView = GetNextView(pos);
    if (pView->IsWindowVisible())
      if (CFrameWnd* pFrame = FrameOf(pView)) pFrame->m_nWindow = -1;
  }
  for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) {
    CView* pView = GetNextView(pos);
    if (!pView->IsWindowVisible()) continue;
    CFrameWnd* pFrame = FrameOf(pView);
    if (pFrame != nullptr && pFrame->m_nWindow == -1) pFrame->m_nWindow = ++nFrames;
  }
  int n = 1;
  for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) {
    CView* pView = GetNextView(pos);
    if (!pView->IsWindowVisible()) continue;
    CFrameWnd* pFrame = FrameOf(pView);
    if (pFrame != nullptr && pFrame->m_nWindow == n) {
      // A lone frame goes back to 0, which CanCloseFrame reads as no other frame being open.
      if (nFrames == 1) pFrame->m_nWindow = 0;
      pFrame->OnUpdateFrameTitle(TRUE);
      ++n;
    }
  }
}
