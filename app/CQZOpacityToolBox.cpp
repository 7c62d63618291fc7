// CQZOpacityToolBox: the overlay's floating slider.
#include "app/CQZOpacityToolBox.h"

#include "app/CMainFrame.h"
#include "framework/windows/CView.h"

#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CMDIChildWnd.h"
#include "framework/windows/CMDIFrameWnd.h"
#include "framework/windows/Win32Windows.h"

namespace {
// The box's size and the slider within it.
const int kBoxWidth = 180, kBoxHeight = 36, kMargin = 8;
// The title of the tool box.
const UINT IDS_OPACITY_TITLE = 22508;
// The slider's own identifier: not the command's, so that the frame's
// update of its controls never sets the thumb back while it moves.
const UINT kSliderControlId = 100;
}  // namespace

BEGIN_MESSAGE_MAP(CQZOpacityToolBox, CFrameWnd)
END_MESSAGE_MAP()

CQZOpacityToolBox::CQZOpacityToolBox() : m_pMainWnd(nullptr) { m_bFloatingWindow = true; }

BOOL CQZOpacityToolBox::CreateToolBox(CWnd* pMainWnd) {
  m_pMainWnd = pMainWnd;
  CString title;
  title.LoadString(IDS_OPACITY_TITLE);
  if (!Create(nullptr, title, WS_POPUP | WS_CAPTION, CRect(100, 100, 100 + kBoxWidth, 100 + kBoxHeight), pMainWnd))
    return FALSE;
  if (!m_slider.Create(WS_CHILD | WS_VISIBLE, CRect(kMargin, kMargin, kBoxWidth - kMargin, kBoxHeight - kMargin), this,
                       kSliderControlId))
    return FALSE;
  m_slider.SetRange(0, kSliderMax, TRUE);
  return TRUE;
}

CWnd* CQZOpacityToolBox::ActiveDocumentWindow() const {
  auto* main = dynamic_cast<CMainFrame*>(m_pMainWnd);
  if (main == nullptr) return nullptr;
  if (CWnd* active = main->MDIGetActive()) return active;
  // Without a window system's activation: the window of the score view
  // that was active last.
  CView* view = main->GetLastFocusedScoreView();
  return view != nullptr ? view->GetParentFrame() : nullptr;
}

void CQZOpacityToolBox::ShowToolBox() {
  if (GetSafeHwnd() == nullptr) return;
  if (CWnd* window = ActiveDocumentWindow()) {
    // The active score window places the thumb.
    CCmdUI state;
    state.m_nID = ID_OPACITY_SLIDER;
    state.m_pOther = &m_slider;
    state.DoUpdate(window, FALSE);
  }
  ShowWindow(SW_SHOWNOACTIVATE);
}

void CQZOpacityToolBox::HideToolBox() {
  if (GetSafeHwnd() != nullptr) ShowWindow(SW_HIDE);
}

void CQZOpacityToolBox::OnHScroll(UINT, int, CScrollBar*) {
  if (CWnd* window = ActiveDocumentWindow()) window->SendMessage(WM_COMMAND, ID_OPACITY_SLIDER, 0);
}
