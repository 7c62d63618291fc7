// CFrameWnd: the steps in which a frame asks its document. The document
// class answers them once it is built; until then a frame's document agrees
// to every close, has no title and keeps no frame counts.
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CView.h"

BOOL CFrameWnd::DocumentAgreesToClose(CDocument*) { return TRUE; }

void CFrameWnd::CloseFrameOfDocument(CDocument*) { DestroyWindow(); }

CString CFrameWnd::DocumentTitleOf(CDocument*) { return CString(); }

void CFrameWnd::UpdateFrameCountsOf(CDocument*) {}

void CFrameWnd::OpenAnotherFrame(CDocument*, CFrameWnd*) {}

void CFrameWnd::TakeTemplateHandles(CCreateContext*, HMENU*, HACCEL*) {}

HACCEL CFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

LRESULT CFrameWnd::RouteCommandToActiveFrame(const MSG* pMsg) {
  CWnd* main = AfxGetMainWnd();
  if (!pMsg || !main || !main->IsFrameWnd()) return 0;
  CFrameWnd* active = static_cast<CFrameWnd*>(main)->GetActiveFrame();
  if (!active) return 0;
  if (CView* view = active->GetActiveView())
    if (LRESULT r = AfxCallWndProc(view, view->m_hWnd, pMsg->message, pMsg->wParam, pMsg->lParam)) return r;
  // The main window's own turn comes next on the route.
  if (active == main) return 0;
  return AfxCallWndProc(active, active->m_hWnd, pMsg->message, pMsg->wParam, pMsg->lParam);
}
