// CFrameWnd: creation, activation, closing, layout, titles, message strings
// and help. Command routing, the idle update and control bars are in
// CFrameWndCommands.cpp; cascade and tile in CFrameWndArrange.cpp.
#include "framework/windows/CFrameWnd.h"

#include <cstring>

#include "framework/windows/CMenu.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CStatusBarMac.h"
#include "framework/windows/CView.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/Win32Messages.h"
#include "framework/windows/Win32Windows.h"
#include "platform/events/EventLoop.h"
#include "platform/windows/Window.h"

// Carries a frame window from creation to deletion. Create makes the platform window and runs
// OnCreate, which builds the client view and lays out the bars; DestroyFrameWindow takes these
// down in turn and ends the object. m_pCreatedView is the view that fills the client area, while
// m_pViewActive is the one that gets focus, scrolling and activation, and the two may differ.
// Status text travels as WM_SETMESSAGESTRING, and comparing m_nIDTracking with m_nIDLastMessage
// tells whether the text shown is out of date.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

bool AfxRegisterFrameHandlers();

CFrameWnd* CFrameWnd::sm_pFirstFrameWnd = nullptr;
// 640 by 480, with its top left corner at (100, 80).
const CRect CFrameWnd::rectDefault(100, 80, 740, 560);

namespace {
const char kFrameClassName[] = "AfxFrameOrView70s";
// What a menu item is tracked as while it is selected.
UINT TrackedIDForMenuItem(UINT nItemID, UINT nFlags) {
  if (nItemID == 0 || (nFlags & (0x10 | 0x800))) return 0;
  // Sixteen neighbouring IDs share one tracked ID: SC_MAXIMIZE, 0xF030, gives 0xEF00 + 0x30 / 16 =
  // 0xEF03. The highest result of this range is 0xEF1E, so 0xEF1F stays free for the IDs from
  // 0xFF00 up.
  if (nItemID >= 0xF000 && nItemID < 0xF1F0) return 0xEF00 + (nItemID - 0xF000) / 16;
  if (nItemID >= 0xFF00) return 0xEF1F;
  return nItemID;
}
}  // namespace

CFrameWnd::CFrameWnd()
    : m_pCreatedView(nullptr),
      m_pVertScrollBar(nullptr),
      m_pHorzScrollBar(nullptr),
      m_pStatusBarMac(nullptr),
      m_bAutoMenuEnable(TRUE),
      m_nWindow(-1),
      m_hAccelTable(nullptr),
      m_dwPromptContext(0),
      m_bHelpMode(FALSE),
      m_pNextFrameWnd(nullptr),
      m_rectBorder(0, 0, 0, 0),
      m_nShowDelay(-1),
      m_nIDHelp(0),
      m_nIDTracking(0),
      m_nIDLastMessage(0),
      m_pViewActive(nullptr),
      m_lpfnCloseProc(nullptr),
      m_hMenuAlt(nullptr),
      m_bInRecalcLayout(FALSE),
      m_nIdleFlags(0) {
  AfxRegisterFrameHandlers();
  AddFrameWnd(this);
}

CFrameWnd::~CFrameWnd() {
  RemoveFrameWnd(this);
  if (AfxGetModuleState()->m_pMainWnd == this) AfxGetModuleState()->m_pMainWnd = nullptr;
}

// ---- The list of all frames ------------------------------------------------

void CFrameWnd::AddFrameWnd(CFrameWnd* pFrameWnd) {
  if (!pFrameWnd) return;
  // Frames are appended, so the list runs in order of construction. The frame must not be linked
  // already, because clearing its link would cut off the frames behind it.
  pFrameWnd->m_pNextFrameWnd = nullptr;
  if (!sm_pFirstFrameWnd) {
    sm_pFirstFrameWnd = pFrameWnd;
    return;
  }
  CFrameWnd* last = sm_pFirstFrameWnd;
  while (last->m_pNextFrameWnd) last = last->m_pNextFrameWnd;
  last->m_pNextFrameWnd = pFrameWnd;
}

void CFrameWnd::RemoveFrameWnd(CFrameWnd* pFrameWnd) {
  // Walking the links rather than the frames lets the first frame be unlinked like any other. A
  // frame that is not in the list changes nothing.
  for (CFrameWnd** link = &sm_pFirstFrameWnd; *link; link = &(*link)->m_pNextFrameWnd)
    if (*link == pFrameWnd) {
      *link = pFrameWnd->m_pNextFrameWnd;
      pFrameWnd->m_pNextFrameWnd = nullptr;
      return;
    }
}

// ---- Creation and views ----------------------------------------------------

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = kFrameClassName;
  if (cs.style & LONG(FWS_ADDTOTITLE)) cs.style |= LONG(FWS_PREFIXTITLE);
  cs.dwExStyle |= WS_EX_CLIENTEDGE;
  return TRUE;
}

LPCSTR CFrameWnd::GetIconWndClass(DWORD dwDefaultStyle, UINT) {
  CREATESTRUCT cs;
  std::memset(&cs, 0, sizeof cs);
  cs.style = LONG(dwDefaultStyle);
  PreCreateWindow(cs);
  return nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  // Kept even when the string below fails to load: OnActivate picks the menu bar by it and
  // OnCommandHelp builds the help context from it.
  m_nIDHelp = nIDResource;
  CString text;
  if (text.LoadString(nIDResource)) {
    // The title is the first line of the resource string: "Editor\nText" gives "Editor". Without a
    // newline the whole string is used.
    int newline = text.Find('\n');
    m_strTitle = newline >= 0 ? text.Left(newline) : text;
  }
  LPCSTR lpszClass = GetIconWndClass(dwDefaultStyle, nIDResource);
  return Create(lpszClass, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd,
                reinterpret_cast<LPCSTR>(uintptr_t(nIDResource)), 0, pContext);
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  const uint32_t attributes = plat::Window::kCloseBox | plat::Window::kZoomBox | plat::Window::kCollapseBox |
                              plat::Window::kResizable;
  plat::Window* window = plat::Window::create(
      m_bFloatingWindow ? plat::Window::kFloatingWindow : plat::Window::kDocumentWindow,
      m_bFloatingWindow ? uint32_t(plat::Window::kCloseBox) : attributes,
      plat::makeRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
  // Nothing has been bound yet, so the object survives this failure. The FALSE at the end is
  // different: DestroyFrameWindow has ended the object by then, and the caller must not use it.
  if (!window) return FALSE;
  // The handle, styles and parent have to be in place before OnCreate, which makes the view as a
  // child of this frame and reads the style during layout.
  m_hWnd = m_hWindow = HandleOf(window->handle());
  m_hView = nullptr;
  m_bOwnsHandle = true;
  RememberPtrToProperty();
  SetWindowLongA(m_hWnd, GWL_STYLE, LONG(dwStyle));
  SetWindowLongA(m_hWnd, GWL_EXSTYLE, LONG(dwExStyle));
  m_pParent = pParentWnd;
  m_strTitle = lpszWindowName;
  if (lpszWindowName) AfxSetWindowText(m_hWnd, lpszWindowName);

  HWND hwndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
  HMENU hMenu = reinterpret_cast<HMENU>(const_cast<char*>(lpszMenuName));
  CREATESTRUCT cs =
      AfxMakeCreateStruct(lpszClassName, lpszWindowName, dwStyle, dwExStyle, rect, hwndParent, hMenu, pContext);
  if (OnCreate(&cs) == 0) return TRUE;
  // A frame whose client could not be made is never shown: its window goes
  // and the object ends (PostNcDestroy); the caller learns of the failure.
  DestroyFrameWindow();
  return FALSE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  return OnCreateHelper(lpcs, static_cast<CCreateContext*>(lpcs ? lpcs->lpCreateParams : nullptr));
}

int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // The client comes before RecalcLayout, which needs it to place the bars. A failure here makes
  // Create take the frame down.
  if (!OnCreateClient(lpcs, pContext)) return -1;
  // Posted rather than sent, so the idle text is set after creation has finished.
  PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
  RecalcLayout(TRUE);
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // A context without a view class counts as success; the frame then starts with no view of its
  // own.
  if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  if (!pContext || !pContext->m_pNewViewClass) return nullptr;
  CObject* object = pContext->m_pNewViewClass->CreateObject();
  if (!object) return nullptr;
  CView* view = DYNAMIC_DOWNCAST(CView, object);
  if (!view) {
    // The new object belongs to this method until it proves to be a view, so one of another class
    // is deleted here.
    delete object;
    return nullptr;
  }
  m_pCreatedView = view;
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID, pContext)) {
    // Cleared before the delete, because the failed OnCreate leads to DestroyFrameWindow, which
    // would otherwise reach into the deleted view.
    m_pCreatedView = nullptr;
    delete view;
    return nullptr;
  }
  // The view draws the client edge, so the frame gives up its own and the edge is not doubled.
  if (view->GetExStyle() & WS_EX_CLIENTEDGE) ModifyStyleEx(WS_EX_CLIENTEDGE, 0, 0x20 /* frame changed */);
  return view;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  // A view that is already active is kept; the created view is a fallback and is made active
  // without being notified.
  if (!GetActiveView() && m_pCreatedView) SetActiveView(m_pCreatedView, FALSE);
  if (bMakeVisible) {
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    int nCmdShow = -1;
    CWinApp* app = AfxGetApp();
    if (app && AfxGetMainWnd() == this) {
      nCmdShow = app->m_nCmdShow;
      // The application's show command is used up by the first call for the main frame. Later
      // calls pass -1 and leave the choice to ActivateFrame.
      app->m_nCmdShow = -1;
    }
    ActivateFrame(nCmdShow);
  }
  if (pDoc) UpdateFrameCountsOf(pDoc);
  OnUpdateFrameTitle(TRUE);
  if (m_pCreatedView) m_pCreatedView->OnInitialUpdate();
}

CScrollBar* CFrameWnd::MacCreateScroll(DWORD dwStyle) {
  CScrollBar** slot = nullptr;
  DWORD barStyle = 0;
  UINT nID = 0;
  // With both styles set the horizontal bar wins, so a caller wanting two bars has to call twice.
  if (dwStyle & WS_HSCROLL) {
    slot = &m_pHorzScrollBar;
    barStyle = SBS_HORZ;
    nID = 1;
  } else if (dwStyle & WS_VSCROLL) {
    slot = &m_pVertScrollBar;
    barStyle = SBS_VERT;
    nID = 2;
  } else {
    return nullptr;
  }
  auto* bar = new CScrollBar;
  if (!bar->Create(WS_CHILD | WS_VISIBLE | barStyle, CRect(0, 0, 30, 30), this, nID)) {
    delete bar;
    return nullptr;
  }
  // The old bar goes only after the new one exists, so a failed creation leaves the present bar in
  // place.
  delete *slot;
  *slot = bar;
  return bar;
}

CStatusBarMac* CFrameWnd::MacCreateStatusBar(UINT nID) {
  // An existing bar is returned whatever nID was asked for.
  if (m_pStatusBarMac) return m_pStatusBarMac;
  auto* bar = new CStatusBarMac;
  if (!bar->Create(this, int(nID))) {
    delete bar;
    return nullptr;
  }
  m_pStatusBarMac = bar;
  return bar;
}

CWnd* CFrameWnd::StatusBarWindow() const { return m_pStatusBarMac; }

CWnd* CFrameWnd::PaneWindow() const {
  auto it = m_children.find(int(AFX_IDW_PANE_FIRST));
  // An entry whose window is missing counts as no pane, since RecalcLayout moves whatever it gets
  // from here.
  return it != m_children.end() && it->second && it->second->m_hWnd ? it->second : nullptr;
}
CWnd* CFrameWnd::ScrollBarWindow(CScrollBar* pBar) { return pBar; }

// ---- Active view and document ---------------------------------------------

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* old = m_pViewActive;
  if (pViewNew == old) return;
  // Cleared before the old view is told, so that a view set by its handler can be recognised below
  // and kept.
  m_pViewActive = nullptr;
  if (old) old->OnActivateView(FALSE, pViewNew, old);
  // The old view may have made another view active meanwhile.
  if (m_pViewActive) return;
  m_pViewActive = pViewNew;
  // bNotify silences the new view alone; the old view has been told in either case.
  if (pViewNew && bNotify) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

CFrameWnd* CFrameWnd::GetActiveFrame() { return this; }

// ---- Activation -------------------------------------------------------------

CFrameWnd* CFrameWnd::TopLevelFrame() {
  if (GetStyle() & WS_CHILD) return this;
  return static_cast<CFrameWnd*>(GetTopLevelFrame());
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CWnd::OnActivate(nState, pWndOther, bMinimized);
  if (nState == WA_ACTIVE || nState == WA_CLICKACTIVE) SetMenuBarFromNib(int(m_nIDHelp));

  CFrameWnd* top = TopLevelFrame();
  // The window that gains the activation: this frame, or the other window when this frame loses
  // it.
  CWnd* becoming = nState != WA_INACTIVE ? this : pWndOther;
  bool staysActive = false;
  if (top && becoming) {
    // The top frame keeps its active look when it gains the activation itself, or when a window
    // under it does and answers FS_SYNCACTIVE.
    staysActive = becoming == top ||
                  (becoming->GetTopLevelFrame() == top &&
                   (becoming->SendMessage(WM_FLOATSTATUS, FS_SYNCACTIVE, 0) & FS_SYNCACTIVE) != 0);
  }
  if (top) {
    // The flag must be settled before NotifyFloatingWindows sends WM_NCACTIVATE, because
    // OnNcActivate reads it.
    if (staysActive)
      top->m_nFlags |= WF_STAYACTIVE;
    else
      top->m_nFlags &= ~WF_STAYACTIVE;
  }
  NotifyFloatingWindows(staysActive ? FS_ACTIVATE : FS_DEACTIVATE);

  CView* view = GetActiveView();
  // The active frame is asked as well because GetActiveFrame is virtual and a derived frame may
  // name another one.
  if (!view)
    if (CFrameWnd* active = GetActiveFrame()) view = active->GetActiveView();
  if (!view) return;
  // A minimised frame does not activate its view, but the view still hears of the change through
  // OnActivateFrame.
  if (nState != WA_INACTIVE && !bMinimized) view->OnActivateView(TRUE, view, view);
  view->OnActivateFrame(nState, this);
}

void CFrameWnd::NotifyFloatingWindows(DWORD dwFlags) {
  CFrameWnd* parent = TopLevelFrame();
  if (!parent || !(dwFlags & (FS_ACTIVATE | FS_DEACTIVATE))) return;
  // FS_DEACTIVATE wins when both flags are given. A frame that is its own top level sends FALSE
  // even for FS_ACTIVATE, and OnNcActivate turns that back to TRUE while WF_STAYACTIVE is set.
  if (!(dwFlags & FS_DEACTIVATE) && parent->IsWindowEnabled() && parent != this) {
    m_nFlags |= WF_KEEPMINIACTIVE;
    parent->SendMessage(WM_NCACTIVATE, TRUE, 0);
    m_nFlags &= ~WF_KEEPMINIACTIVE;
  } else {
    parent->SendMessage(WM_NCACTIVATE, FALSE, 0);
  }
}

BOOL CFrameWnd::OnNcActivate(BOOL bActive) {
  if (m_nFlags & WF_STAYACTIVE) bActive = TRUE;
  // Tested last, so a disabled frame looks inactive even with WF_STAYACTIVE set.
  if (!IsWindowEnabled()) bActive = FALSE;
  return BOOL(DefWindowProc(WM_NCACTIVATE, WPARAM(bActive), 0));
}

LRESULT CFrameWnd::OnActivateTopLevel(WPARAM, LPARAM) { return 0; }

namespace {
bool BringsToFront(int nCmdShow) {
  return nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINNOACTIVE &&
         nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE;
}
}  // namespace

void CFrameWnd::ActivateFrame(int nCmdShow) {
  // -1 means "as fits the state": a hidden frame is shown and an iconic one restored. For a frame
  // in plain view it stays -1, so the frame is raised and ShowWindow is skipped.
  if (nCmdShow == -1) {
    if (!IsWindowVisible())
      nCmdShow = SW_SHOWNORMAL;
    else if (IsIconic())
      nCmdShow = SW_RESTORE;
  }
  const bool toFront = BringsToFront(nCmdShow);
  if (toFront) BringWindowToTop();
  if (nCmdShow != -1) {
    ShowWindow(nCmdShow);
    if (toFront) BringWindowToTop();
  }
}

void CFrameWnd::BringToTop(int nCmdShow) {
  if (BringsToFront(nCmdShow)) BringWindowToTop();
}

// ---- Closing and ending ------------------------------------------------------

void CFrameWnd::OnClose() {
  // The procedure's answer is dropped, so it cannot stop the closing.
  if (m_lpfnCloseProc) (void)m_lpfnCloseProc(this);
  CDocument* doc = GetActiveDocument();
  if (doc && !DocumentAgreesToClose(doc)) return;
  CWinApp* app = AfxGetApp();
  // Worked out before anything is closed: CloseFrameOfDocument may end this object, so the last
  // step relies on this local and on no member.
  const bool mainWindow = app && AfxGetMainWnd() == this;
  if (mainWindow) {
    if (!doc && !app->SaveAllModified()) return;
    app->HideApplication();
    app->CloseAllDocuments(FALSE);
  }
  CloseFrameOfDocument(doc);
  // The main window holds the menu bar here: without it the application
  // could not be reached, so closing it ends the event loop, as closing it
  // through the window manager would.
  if (mainWindow) plat::EventLoop::quitApplicationEventLoop();
}

BOOL CFrameWnd::OnQueryEndSession() {
  CWinApp* app = AfxGetApp();
  if (app && AfxGetMainWnd() == this) return app->SaveAllModified();
  return TRUE;
}

void CFrameWnd::OnEndSession(BOOL bEnding) {
  if (!bEnding) return;
  CWinApp* app = AfxGetApp();
  if (app && AfxGetMainWnd() == this) {
    // Documents are closed while the application is still running, before ExitInstance.
    app->CloseAllDocuments(TRUE);
    app->ExitInstance();
  }
}

void CFrameWnd::OnDestroy() { CWnd::OnDestroy(); }

// Frames must therefore be allocated with new, and nothing may touch one after its OnNcDestroy.
void CFrameWnd::PostNcDestroy() { delete this; }

BOOL CFrameWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  DestroyFrameWindow();
  // The object is gone by now; no member may be read here.
  return TRUE;
}

void CFrameWnd::DestroyFrameWindow() {
  // The client view first: it leaves the frame's active view and its
  // document; then the frame is told, its platform window goes, and the
  // object ends (PostNcDestroy).
  if (CView* view = m_pCreatedView) {
    // Cleared first, so that a layout run during the teardown does not find the dying view.
    m_pCreatedView = nullptr;
    if (view->m_hWnd) {
      view->OnDestroy();
      // The qualified call skips overrides of DestroyWindow; the two destroy handlers are called
      // by hand around it.
      view->CWnd::DestroyWindow();
      view->OnNcDestroy();
    }
  }
  m_pViewActive = nullptr;
  delete m_pStatusBarMac;
  delete m_pVertScrollBar;
  delete m_pHorzScrollBar;
  // Nulled before OnDestroy, so handlers that run from here on find no bars to move.
  m_pStatusBarMac = nullptr;
  m_pVertScrollBar = m_pHorzScrollBar = nullptr;
  OnDestroy();
  CWnd::DestroyWindow();
  if (AfxGetModuleState()->m_pMainWnd == this) AfxGetModuleState()->m_pMainWnd = nullptr;
  // Document frames outlive their main frame's window only as orphans.
  for (CFrameWnd* f = sm_pFirstFrameWnd; f; f = f->m_pNextFrameWnd)
    if (f->m_pParent == this) f->m_pParent = nullptr;
  // Must stay last, because it ends the object.
  OnNcDestroy();
}

// ---- Layout ------------------------------------------------------------------

void CFrameWnd::RecalcLayout(BOOL bNotify) {
  // Sizing the frame further down can come back here through OnSize; the flag stops that second
  // round.
  if (m_bInRecalcLayout) return;
  // The client: the frame's view, or the window that took the first pane's
  // place (a splitter holding the views), laid out again on every change
  // of the frame's size.
  CWnd* client = m_pCreatedView;
  if (!client) client = PaneWindow();
  if (client) {
    CRect area;
    GetClientRect(&area);
    // bottom and right shrink as bars take their strips. With all three bars in a 640 by 480 area,
    // the status bar lies at y 460, 625 wide; the vertical bar at x 625, 445 high; the horizontal
    // bar at y 445, 625 wide. The client gets 625 by 445, and a 15 by 15 corner stays free.
    LONG bottom = area.bottom, right = area.right;
    if (CWnd* status = StatusBarWindow()) {
      status->MoveWindow(0, bottom - 20, right - 15, 20, TRUE);
      bottom -= 20;
    }
    if (CWnd* vert = ScrollBarWindow(m_pVertScrollBar)) {
      vert->MoveWindow(right - 15, area.top, 15, bottom - area.top - 15, TRUE);
      right -= 15;
    }
    if (CWnd* horz = ScrollBarWindow(m_pHorzScrollBar)) {
      horz->MoveWindow(0, bottom - 15, right, 15, TRUE);
      bottom -= 15;
    }
    client->MoveWindow(area.left, area.top, right, bottom, TRUE);
  }
  // This layout meets any request left by DelayRecalcLayout, so the pending flags are dropped.
  m_nIdleFlags &= ~(idleLayout | idleNotify);
  m_bInRecalcLayout = TRUE;
  if (GetStyle() & FWS_SNAPTOBARS) {
    // A snapping frame takes its size from its bars: the first pass measures them in an oversized
    // rectangle, the second places them, and the frame is then sized to the result, borders
    // included.
    CRect rect(0, 0, 32767, 32767);
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, 1 /* query */, &rect, &rect, FALSE);
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, 2 /* extra */, &m_rectBorder, &rect, TRUE);
    CalcWindowRect(&rect);
    SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, 2 /* extra */, &m_rectBorder, nullptr, TRUE);
  }
  m_bInRecalcLayout = FALSE;
  (void)bNotify;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (nType != 1 /* minimised */) RecalcLayout(TRUE);
}

// Sets flags and moves nothing, so several requests before the next layout cost a single one.
void CFrameWnd::DelayRecalcLayout(BOOL bNotify) { m_nIdleFlags |= idleLayout | (bNotify ? UINT(idleNotify) : 0u); }

void CFrameWnd::DelayUpdateFrameMenu(HMENU hMenuAlt) {
  m_hMenuAlt = hMenuAlt;
  m_nIdleFlags |= idleMenu;
}

BOOL CFrameWnd::NegotiateBorderSpace(UINT, LPRECT) { return FALSE; }

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
  // The active view paints the area itself; reporting it as erased avoids flicker.
  if (m_pViewActive) return TRUE;
  return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::OnSetFocus(CWnd*) {
  if (m_pViewActive) m_pViewActive->SetFocus();
}

void CFrameWnd::OnHScroll(UINT, int, CScrollBar*) {
  // The view gets the raw parameters of the message being handled, not the decoded arguments.
  // Without a current message the scroll is dropped.
  const MSG* msg = GetCurrentMessage();
  if (m_pViewActive && msg) m_pViewActive->SendMessage(WM_HSCROLL, msg->wParam, msg->lParam);
}

void CFrameWnd::OnVScroll(UINT, int, CScrollBar*) {
  const MSG* msg = GetCurrentMessage();
  if (m_pViewActive && msg) m_pViewActive->SendMessage(WM_VSCROLL, msg->wParam, msg->lParam);
}

void CFrameWnd::OnSysCommand(UINT nID, LPARAM) {
  if (nID == SC_MAXIMIZE)
    ShowWindow(SW_MAXIMIZE);
  else if (nID == SC_RESTORE)
    ShowWindow(SW_RESTORE);
}

// ---- Titles --------------------------------------------------------------------

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  // A frame without this style keeps its window title untouched.
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CDocument* doc = bAddToTitle ? GetActiveDocument() : nullptr;
  if (doc) {
    CString name = DocumentTitleOf(doc);
    UpdateFrameTitleForDocument(name);
  } else {
    UpdateFrameTitleForDocument(nullptr);
  }
}

void CFrameWnd::OnUpdateFrameMenu(HMENU) {}

void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR lpszDocName) {
  CString title;
  if (!lpszDocName) {
    title = m_strTitle;
  } else {
    CString doc = lpszDocName;
    // Window 2 of "Notes" in a frame titled "Editor" reads "Notes:2 - Editor" with FWS_PREFIXTITLE
    // and "Editor - Notes:2" without. The initial -1 adds no number.
    if (m_nWindow > 0) {
      CString n;
      n.Format(":%d", m_nWindow);
      doc += n;
    }
    if (GetStyle() & FWS_PREFIXTITLE)
      title = doc + " - " + m_strTitle;
    else
      title = m_strTitle + " - " + doc;
  }
  AfxSetWindowText(m_hWnd, title);
}

// ---- Status-bar message strings ------------------------------------------------

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(int(AFX_IDW_STATUS_BAR), TRUE); }

// Gives no text of its own; a derived frame overrides this to supply strings for IDs.
void CFrameWnd::GetMessageString(UINT, CString& rMessage) const { rMessage.Empty(); }

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  m_nFlags &= ~WF_NOPOPMSG;
  const UINT nID = UINT(wParam);
  const UINT previous = m_nIDLastMessage;
  if (CWnd* bar = GetMessageBar()) {
    CString text;
    // Literal text takes precedence over the ID; with neither, the bar is emptied.
    if (lParam) {
      text = reinterpret_cast<LPCSTR>(lParam);
    } else if (nID) {
      // The ID is swapped for the lookup alone; nID is what gets recorded below.
      UINT id = (nID == AFX_IDS_SCCLOSE && m_lpfnCloseProc) ? UINT(AFX_IDS_MDICHILD) : nID;
      GetMessageString(id, text);
    }
    bar->SetWindowText(text);
    // The bar may sit in another frame, whose record has to match the text its bar now shows.
    if (CWnd* owner = bar->GetParentFrame()) {
      CFrameWnd* barFrame = static_cast<CFrameWnd*>(owner);
      barFrame->m_nIDTracking = nID;
      barFrame->m_nIDLastMessage = nID;
    }
  }
  m_nIDTracking = nID;
  m_nIDLastMessage = nID;
  return LRESULT(previous);
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam) {
  // Set while a menu item is selected, so that a pop request does not wipe the item's text.
  if (m_nFlags & WF_NOPOPMSG) return 0;
  return SendMessage(WM_SETMESSAGESTRING, wParam, lParam);
}

void CFrameWnd::SetMessageText(LPCSTR lpszText) {
  SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID, 0); }

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU) {
  CFrameWnd* top = TopLevelFrame();
  if (nFlags == 0xFFFF) {
    m_nFlags &= ~WF_NOPOPMSG;
    // The end of menu tracking brings back the standing message, which differs in help mode.
    m_nIDTracking = (top && top->m_bHelpMode) ? AFX_IDS_HELPMODEMESSAGE : AFX_IDS_IDLEMESSAGE;
    SendMessage(WM_SETMESSAGESTRING, m_nIDTracking, 0);
    if (CWnd* bar = GetMessageBar()) bar->UpdateWindow();
    return;
  }
  m_nIDTracking = TrackedIDForMenuItem(nItemID, nFlags);
  if (top) top->m_nFlags |= WF_NOPOPMSG;
  // The text is not set here: the kick is posted when the tracked ID differs from the last one
  // shown, and OnEnterIdle does the setting.
  if (m_nIDTracking != m_nIDLastMessage && GetParent()) PostMessage(WM_KICKIDLE, 0, 0);
}

void CFrameWnd::OnEnterIdle(UINT nWhy, CWnd*) {
  if (nWhy != 2 /* a menu */ || m_nIDTracking == m_nIDLastMessage) return;
  // Sending the text makes both IDs equal, so further idle calls for the same item return early.
  SetMessageText(m_nIDTracking);
}

BOOL CFrameWnd::IsTracking() const {
  return m_nIDTracking != 0 && m_nIDTracking != AFX_IDS_HELPMODEMESSAGE && m_nIDTracking != AFX_IDS_IDLEMESSAGE;
}

// ---- Help ----------------------------------------------------------------------

LRESULT CFrameWnd::OnCommandHelp(WPARAM, LPARAM lParam) {
  // An explicit context is used as given. Otherwise a tracked ID_HELP, 0xE146, gives 0x1E146, and
  // with nothing tracked a frame resource of 128 gives 0x20080.
  if (lParam == 0) lParam = IsTracking() ? LPARAM(HID_BASE_COMMAND + m_nIDTracking) : LPARAM(HID_BASE_RESOURCE + m_nIDHelp);
  if (lParam == 0) return FALSE;
  if (CWinApp* app = AfxGetApp()) app->WinHelpInternal(DWORD_PTR(lParam), HELP_CONTEXT);
  return TRUE;
}

LRESULT CFrameWnd::OnHelpHitTest(WPARAM, LPARAM) { return m_nIDHelp ? LRESULT(HID_BASE_RESOURCE + m_nIDHelp) : 0; }

// Returns the address of the field, not its value, so the receiver can change the prompt context;
// the address is good for as long as the frame lives.
LRESULT CFrameWnd::OnHelpPromptAddr(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(&m_dwPromptContext); }

void CFrameWnd::OnContextHelp() {}
void CFrameWnd::ExitHelpMode() {}
void CFrameWnd::OnUpdateContextHelp(CCmdUI*) {}

// ---- Members with little to do here ---------------------------------------------

LRESULT CFrameWnd::OnDDETerminate(WPARAM wParam, LPARAM) {
  ::PostMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
  return 0;
}

BOOL CFrameWnd::OnQueryNewPalette() { return FALSE; }

BOOL CFrameWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// Takes no message, so a form that asks its parent frames goes on to its own navigation.
BOOL CFrameWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CFrameWnd::OnInitMenu(CMenu* pMenu) { CWnd::OnInitMenu(pMenu); }
