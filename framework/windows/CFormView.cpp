// CFormView: creation from a layout, focus keeping and navigation.
#include "framework/windows/CFormView.h"

#include "framework/foundation/AfxState.h"
#include "framework/foundation/WinGdi.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/Win32Windows.h"

// Builds a scroll view from a dialog layout and steers its focus and keyboard input. Create parks
// the creation context in m_pCreateContext for OnCreate to pass on, then builds the layout, sizes
// the scroll range and places the window. Activation changes record the focused control in
// m_hWndFocus, and messages go to the enclosing frames before the form's own navigation.
IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
  ON_WM_SETFOCUS()
  ON_WM_CREATE()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_pCreateContext(nullptr), m_hWndFocus(nullptr) {}

CFormView::CFormView(LPCSTR lpszTemplateName)
    : m_lpszTemplateName(lpszTemplateName), m_pCreateContext(nullptr), m_hWndFocus(nullptr) {}

CFormView::~CFormView() = default;

BOOL CFormView::Create(LPCSTR, LPCSTR, DWORD dwRequestedStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       void* pContext) {
  m_pCreateContext = static_cast<CCreateContext*>(pContext);
  AfxEndDeferRegisterClass(0x10);
  AfxEndDeferRegisterClass(0x7C000);
  const DWORD requested = dwRequestedStyle ? dwRequestedStyle : (WS_CHILD | WS_VISIBLE | WS_BORDER);
  CREATESTRUCT cs = {};
  cs.style = LONG(requested);
  if (!PreCreateWindow(cs)) return FALSE;
  if (!CreateDlg(m_lpszTemplateName, pParentWnd)) return FALSE;
  m_pCreateContext = nullptr;
  // Of the style PreCreateWindow leaves in cs, only the border, caption and client edge reach the
  // window built from the layout.
  ModifyStyle(WS_BORDER | WS_CAPTION, DWORD(cs.style) & (WS_BORDER | WS_CAPTION));
  ModifyStyleEx(WS_EX_CLIENTEDGE, cs.dwExStyle & WS_EX_CLIENTEDGE);
  SetDlgCtrlID(int(nID));
  CRect window;
  GetWindowRect(&window);
  // The range is taken before SetWindowPos resizes the window: a 400 by 300 layout placed in a 200
  // by 150 pane still scrolls over 400 by 300.
  SetScrollSizes(MM_TEXT, window.Size(), sizeDefault, sizeDefault);
  if (!ExecuteDlgInit(m_lpszTemplateName)) return FALSE;
  SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (requested & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
  return TRUE;
}

int CFormView::OnCreate(LPCREATESTRUCT lpcs) {
  if (lpcs) lpcs->lpCreateParams = m_pCreateContext;
  return CView::OnCreate(lpcs);
}

BOOL CFormView::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR, UINT) {
  if (!parentWindow) return FALSE;
  return MacCreateControlView(parentWindow, bounds, plat::fourCC("plac"), nullptr);
}

void CFormView::OnInitialUpdate() {
  UpdateData(FALSE);
  CView::OnInitialUpdate();
}

BOOL CFormView::SaveFocusControl() {
  CWnd* focus = GetFocus();
  if (focus && IsChild(focus)) {
    m_hWndFocus = focus->m_hWnd;
    return TRUE;
  }
  return FALSE;
}

void CFormView::OnActivateFrame(UINT nState, CFrameWnd*) {
  if (nState == WA_INACTIVE) SaveFocusControl();
}

void CFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  // The base handler runs only when the focus is outside the form's controls.
  if (!SaveFocusControl()) CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  if (CWnd* top = GetTopLevelFrame(); top && static_cast<CFrameWnd*>(top)->m_bHelpMode) return FALSE;
  // Walks outwards from the nearest frame; the first one to take the message ends its handling.
  for (CWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame())
    if (frame->PreTranslateMessage(pMsg)) return TRUE;
  // Without a child window there is nothing to navigate.
  if (!GetWindow(GW_CHILD)) return FALSE;
  return PreTranslateInput(pMsg);
}
