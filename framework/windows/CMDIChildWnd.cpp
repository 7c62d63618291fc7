// CMDIChildWnd: document frames, each a top-level document window of its
// own under the main frame.
#include "framework/windows/CMDIChildWnd.h"

#include <cstring>

#include "framework/windows/AfxWindowHelpers.h"
#include "framework/windows/CMDIFrameWnd.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CView.h"
#include "framework/windows/Win32Windows.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/Window.h"

// Builds, activates, titles and ends document frames that are top-level windows of their own.
// LoadFrame collects the template's handles and the title, then Create makes the platform window
// and calls OnCreate, which digs the creation context out of the record Create prepared. Later
// activation, size and title changes are passed on to the main frame, which is looked up anew for
// each use. Creation and destruction can both end the object, so the order of their last steps
// matters.
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
  {WM_MOUSEACTIVATE, 0, 0, 0, AfxSig_i_WWW_2,
   AFX_PMSG_CAST(int (CMDIChildWnd::*)(CWnd*, UINT, UINT), &ThisClass::OnMouseActivate)},
  {WM_NCACTIVATE, 0, 0, 0, AfxSig_b_W, AFX_PMSG_CAST(BOOL (CMDIChildWnd::*)(BOOL), &ThisClass::OnNcActivate)},
  {WM_MDIACTIVATE, 0, 0, 0, AfxSig_v_bWW,
   AFX_PMSG_CAST(void (CMDIChildWnd::*)(BOOL, CWnd*, CWnd*), &ThisClass::OnMDIActivate)},
  ON_WM_SIZE()
  {WM_WINDOWPOSCHANGING, 0, 0, 0, AfxSig_v_l, AFX_PMSG_CAST(void (CMDIChildWnd::*)(WINDOWPOS*), &ThisClass::OnWindowPosChanging)},
  {WM_NCCREATE, 0, 0, 0, AfxSig_b_L, AFX_PMSG_CAST(BOOL (CMDIChildWnd::*)(LPCREATESTRUCT), &ThisClass::OnNcCreate)},
  ON_WM_CREATE()
  ON_WM_DESTROY()
  {WM_NOTIFY, UINT(uint16_t(-530)), 0, 0xFFFF, AfxSigNotify_EX,
   AFX_PMSG_CAST(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::OnToolTipText)},
  {WM_NOTIFY, UINT(uint16_t(-520)), 0, 0xFFFF, AfxSigNotify_EX,
   AFX_PMSG_CAST(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::OnToolTipText)},
END_MESSAGE_MAP()

namespace {
// The longest title a document frame shows.
constexpr int kMaxTitle = 515;
}  // namespace

CMDIChildWnd::CMDIChildWnd() : m_hMenuShared(nullptr), m_bPseudoInactive(FALSE) {}

// Null when there is no main window or it is not an MDI frame, so callers test the result before
// using it.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const { return DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd()); }

// ---- Creation --------------------------------------------------------------------

BOOL CMDIChildWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext) {
  CMDIFrameWnd* parent = pParentWnd ? pParentWnd : GetMDIFrame();
  if (!parent) return FALSE;
  parent->RecalcLayout(TRUE);

  CREATESTRUCT cs = AfxMakeCreateStruct(lpszClassName, lpszWindowName, dwStyle, 0, rect, parent->m_hWnd,
                                        nullptr, pContext);
  // A refusal comes before any window exists, so no window destruction will end the object;
  // PostNcDestroy is called directly instead.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }

  // The window "DocumentWindow" of the layout "main"; it moves to the
  // requested place once the frame is made.
  auto nib = plat::DialogNib::open("main");
  plat::Window* window = nib ? nib->createWindow("DocumentWindow") : nullptr;
  if (!window) return FALSE;
  // Both handles name the window itself and the view handle stays null: this frame stands for a
  // whole window, not for a view inside one. The calls below work on m_hWnd, so it has to be set
  // first.
  m_hWnd = m_hWindow = HandleOf(window->handle());
  m_hView = nullptr;
  m_bOwnsHandle = true;
  RememberPtrToProperty();
  // Recorded before OnCreate because later code reads its decisions from the style, such as
  // FWS_ADDTOTITLE in OnUpdateFrameTitle.
  SetWindowLongA(m_hWnd, GWL_STYLE, cs.style);
  m_pParent = parent;

  MDICREATESTRUCT mdics;
  mdics.szClass = cs.lpszClass;
  mdics.szTitle = cs.lpszName;
  mdics.hOwner = nullptr;
  mdics.x = cs.x;
  mdics.y = cs.y;
  mdics.cx = cs.cx;
  mdics.cy = cs.cy;
  // Only the record's copy loses the two bits: 0x10CF0000 becomes 0x00CF0000 here, while cs.style
  // keeps its value.
  mdics.style = DWORD(cs.style) & 0xEEFFFFFFu;  // without WS_MAXIMIZE and WS_VISIBLE
  mdics.lParam = reinterpret_cast<LPARAM>(pContext);
  // The record is a local variable, so this pointer is good only during the OnCreate call below;
  // nothing may keep it.
  cs.lpCreateParams = &mdics;
  m_strTitle = lpszWindowName;
  if (lpszWindowName) AfxSetWindowText(m_hWnd, lpszWindowName);
  if (OnCreate(&cs) != 0) {
    // A document frame whose view could not be made is never shown: its
    // window goes and the object ends (PostNcDestroy).
    DestroyFrameWindow();
    return FALSE;
  }
  MoveWindow(cs.x, cs.y, cs.cx, cs.cy, TRUE);
  return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  dwDefaultStyle |= WS_CHILD;
  // Done before Create so that the menu and accelerator handles are already in place when OnCreate
  // runs.
  TakeTemplateHandles(pContext, &m_hMenuShared, &m_hAccelTable);
  CString text;
  if (text.LoadString(nIDResource)) {
    // Only the first line of the resource string is the title: "Report\nRep" gives "Report".
    // Without such a string m_strTitle keeps what it had.
    int newline = text.Find('\n');
    m_strTitle = newline >= 0 ? text.Left(newline) : text;
  }
  // A separate copy, because Create assigns m_strTitle from the pointer it is given and should not
  // read from the string it is writing.
  CString title = m_strTitle;
  return Create(GetIconWndClass(dwDefaultStyle, nIDResource), title, dwDefaultStyle, rectDefault,
                DYNAMIC_DOWNCAST(CMDIFrameWnd, pParentWnd), pContext);
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) { return CFrameWnd::PreCreateWindow(cs); }

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs) {
  // The creation parameters must be an MDICREATESTRUCT or null, never a bare creation context;
  // null leads to a null context.
  auto* mdics = static_cast<MDICREATESTRUCT*>(lpcs ? lpcs->lpCreateParams : nullptr);
  return OnCreateHelper(lpcs, mdics ? reinterpret_cast<CCreateContext*>(mdics->lParam) : nullptr);
}

void CMDIChildWnd::SetHandles(HMENU hMenu, HACCEL hAccel) {
  m_hMenuShared = hMenu;
  m_hAccelTable = hAccel;
}

// ---- Activation --------------------------------------------------------------------

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
  SetMenuBarFromNib(int(m_nIDHelp));
  CMDIFrameWnd* main = GetMDIFrame();
  BOOL maximized = FALSE;
  CMDIChildWnd* active = main ? main->MDIGetActive(&maximized) : nullptr;
  if (nCmdShow == -1) {
    // With no explicit command, a frame opened over another maximized document window is maximized
    // too; otherwise its own style decides, and -1 is passed on if neither bit is set.
    if ((active && active != this && maximized) || (GetStyle() & WS_MAXIMIZE))
      nCmdShow = SW_MAXIMIZE;
    else if (GetStyle() & WS_MINIMIZE)
      nCmdShow = SW_SHOWMINIMIZED;
  }
  // Both states are sampled before the base call, since showing or hiding the window can change
  // them.
  const bool wasVisible = IsWindowVisible() != FALSE;
  const bool wasActive = active == this;
  CFrameWnd::ActivateFrame(nCmdShow);
  const bool visible = IsWindowVisible() != FALSE;
  if (visible == wasVisible) return;
  if (!visible && wasActive) {
    // No other document window takes over (MDINext does nothing), so this
    // one stays the active child: it is deactivated until shown again.
    if (main) main->MDINext();
    OnMDIActivate(FALSE, nullptr, this);
    // Set after OnMDIActivate, which clears the flag; the other way round the next showing would
    // not reactivate the frame.
    m_bPseudoInactive = TRUE;
  } else if (visible && m_bPseudoInactive) {
    OnMDIActivate(TRUE, this, nullptr);
  }
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*) {
  m_bPseudoInactive = FALSE;
  CView* view = GetActiveView();
  // The view is deactivated before the title and menu change, and activated only after the title
  // is updated.
  if (!bActivate && view) view->OnActivateView(FALSE, view, view);
  OnUpdateFrameTitle(pActivateWnd != nullptr || bActivate);
  CWnd* main = AfxGetMainWnd();
  // The view becomes active only while the main frame is the active window.
  if (bActivate && view && main && CWnd::GetActiveWindow() == main) view->OnActivateView(TRUE, view, view);
  OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
  if (main) main->DrawMenuBar();
}

// DefWindowProc is this class's own override, which returns 0, so the answer is FALSE unless a
// derived class changes it.
BOOL CMDIChildWnd::OnNcActivate(BOOL bActive) { return BOOL(DefWindowProc(WM_NCACTIVATE, WPARAM(bActive), 0)); }

int CMDIChildWnd::OnMouseActivate(CWnd*, UINT, UINT) { return 0; }

void CMDIChildWnd::OnUpdateFrameMenu(BOOL, CWnd*, HMENU) {}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  // The main frame's title is refreshed even if this frame lacks FWS_ADDTOTITLE and leaves its own
  // title alone.
  if (CMDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(bAddToTitle);
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CDocument* doc = GetActiveDocument();
  CString title = (bAddToTitle && doc) ? DocumentTitleOf(doc) : m_strTitle;
  if (title.GetLength() > kMaxTitle) title = title.Left(kMaxTitle);
  if (m_nWindow > 0) {
    CString n;
    n.Format(":%d", m_nWindow);
    // The number is added whole or not at all: a title of 513 characters takes ":2" and reaches
    // 515, one of 514 stays without it.
    if (title.GetLength() + n.GetLength() <= kMaxTitle) title += n;
  }
  AfxSetWindowText(m_hWnd, title);
}

// ---- Destruction ---------------------------------------------------------------------

void CMDIChildWnd::MDIDestroy() { DestroyFrameWindow(); }

BOOL CMDIChildWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // No member may be touched after this call, which is why the main window is fetched through the
  // global function below and not through GetMDIFrame.
  MDIDestroy();  // ends this object
  if (CMDIFrameWnd* main = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd()))
    if (main->m_hWnd) {
      main->OnUpdateFrameTitle(TRUE);
      main->OnMDIChildDestroyed();
    }
  return TRUE;
}

// ---- Messages --------------------------------------------------------------------------

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == 0x00A1 /* non-client left button */)
    AfxCancelModes(pMsg->hwnd);
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // Accelerators concern keyboard messages only, which lie in 0x0100 to 0x0108.
  if (pMsg->message < 0x0100 || pMsg->message > 0x0108) return FALSE;
  HACCEL accel = GetDefaultAccelerator();
  CWnd* main = AfxGetMainWnd();
  // The command goes to the main frame's window, not this one; the main frame's OnCommand then
  // offers it to the active document frame first.
  return accel && main && TranslateAcceleratorA(main->m_hWnd, accel, pMsg);
}

void CMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  // The main title depends on whether the document window is maximized, so a size change can alter
  // it.
  if (CMDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(TRUE);
}

CWnd* CMDIChildWnd::GetMessageBar() {
  CMDIFrameWnd* main = GetMDIFrame();
  // Document frames have no message bar of their own here; they share the main frame's.
  return main ? main->GetMessageBar() : nullptr;
}

void CMDIChildWnd::OnDestroy() { CFrameWnd::OnDestroy(); }
