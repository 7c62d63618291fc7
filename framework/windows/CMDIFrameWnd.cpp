// CMDIFrameWnd: the main frame over separate document windows.
#include "framework/windows/CMDIFrameWnd.h"

#include "framework/foundation/AfxMessageBox.h"
#include "framework/windows/AfxWindowHelpers.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CMDIChildWnd.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CView.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/Win32Windows.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"

// Runs the main frame, which holds no document windows inside it but works with whichever one is
// in front. MDIGetActive asks the platform for the front window on each call, and no active child
// is stored. Commands, keys and help requests are offered to that document frame first and handled
// here only if it declines. The main title is likewise worked out from the active document frame,
// and menu bar redraws are put off until idle time.
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
  ON_WM_SIZE()
  ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
  ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
  ON_WM_DESTROY()
  ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
  {WM_MENUCHAR, 0, 0, 0, AfxSig_l_www, AFX_PMSG_CAST(LRESULT (CWnd::*)(UINT, UINT, CMenu*), &ThisClass::OnMenuChar)},
END_MESSAGE_MAP()

namespace {
const char kMDIFrameClassName[] = "AfxMDIFrame70s";
}

CMDIFrameWnd::CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // A class name chosen by the caller or a derived class is kept.
  if (!cs.lpszClass) cs.lpszClass = kMDIFrameClassName;
  return TRUE;
}

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
  if (!SetMenuBarFromNib(int(nIDResource))) return FALSE;
  // The menu bar lives in the main frame's window, above its content: every
  // document frame's menus show there, switched as the frames activate.
  plat::Menu::setMenuBarWindow(PlatformWindow());
  return TRUE;
}

// Documents are separate windows, so no client window is made; TRUE reports success to the caller.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) { return TRUE; }
BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu*) { return TRUE; }
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU) { return nullptr; }

// ---- The active document window ----------------------------------------------------

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
  // Set first so that the paths returning null also leave a defined value.
  if (pbMaximized) *pbMaximized = FALSE;
  plat::Window* front = plat::Window::activeNonFloatingWindow();
  if (!front) return nullptr;
  CWnd* wnd = CWnd::FromHandle(HandleOf(front->handle()));
  // The handle's object counts only if it is in the frame list. A front window that is no frame,
  // or is the main frame itself, gives null.
  for (CFrameWnd* f = sm_pFirstFrameWnd; f && wnd; f = f->m_pNextFrameWnd) {
    if (f != wnd) continue;
    if (!f->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) return nullptr;
    if (pbMaximized) *pbMaximized = f->IsZoomed();
    return static_cast<CMDIChildWnd*>(f);
  }
  return nullptr;
}

bool CMDIFrameWnd::HasMDIChild(const CWnd* except) const {
  // Unlike MDIGetActive this also finds hidden frames and those behind others. Frames without a
  // window are passed over, and a caller can leave out one frame, for instance one that is going
  // away.
  for (CFrameWnd* f = sm_pFirstFrameWnd; f; f = f->m_pNextFrameWnd)
    if (f != except && f->m_hWnd && f->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) return true;
  return false;
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  // Falls back to the main frame, so the result is never null.
  if (CMDIChildWnd* child = MDIGetActive()) return child;
  return this;
}

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd) {
  if (pWnd) pWnd->ShowWindow(SW_MAXIMIZE);
}

void CMDIFrameWnd::MDIRestore(CWnd* pWnd) {
  if (pWnd) pWnd->ShowWindow(SW_SHOWNORMAL);
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The null second argument tells the default procedure that there is no MDI client window.
  return DefFrameProcA(m_hWnd, nullptr, message, wParam, lParam);
}

// ---- Menus, titles, layout -----------------------------------------------------------

void CMDIFrameWnd::DelayUpdateFrameMenu(HMENU hMenuAlt) {
  OnUpdateFrameMenu(hMenuAlt);
  // Only marks the bar for redrawing; OnIdleUpdateCmdUI draws it once and clears the mark, however
  // many changes came before.
  m_nIdleFlags |= idleMenu;
}

LRESULT CMDIFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam) {
  if (m_nIdleFlags & idleMenu) {
    DrawMenuBar();
    m_nIdleFlags &= ~idleMenu;
  }
  return CFrameWnd::OnIdleUpdateCmdUI(wParam, lParam);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  BOOL maximized = FALSE;
  CMDIChildWnd* child = MDIGetActive(&maximized);
  // A maximized document frame is treated like none at all, so the main title then names no
  // document.
  const bool childShown = child && !(child->GetStyle() & WS_MAXIMIZE);
  if (bAddToTitle && childShown) {
    CDocument* doc = GetActiveDocument();
    // The main frame's own active document comes first, then the child's. If neither exists, the
    // child's stored title is tried, and an empty one leads to the call with null.
    if (!doc) doc = child->GetActiveDocument();
    if (doc) {
      UpdateFrameTitleForDocument(DocumentTitleOf(doc));
      return;
    }
  }
  if (childShown) {
    CString title = child->GetTitle();
    if (!title.IsEmpty()) {
      UpdateFrameTitleForDocument(title);
      return;
    }
  }
  UpdateFrameTitleForDocument(nullptr);
}

void CMDIFrameWnd::OnSize(UINT nType, int, int) {
  if (nType != 1 /* minimised */) RecalcLayout(TRUE);
}

LRESULT CMDIFrameWnd::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
  // While a close procedure is installed, '-' is answered here with 0 and does not reach the base
  // class.
  if (nChar == '-' && m_lpfnCloseProc) return 0;
  return CFrameWnd::OnMenuChar(nChar, nFlags, pMenu);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == 0x00A1 /* non-client left button */)
    AfxCancelModes(pMsg->hwnd);
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  CMDIChildWnd* child = MDIGetActive();
  // The document frame goes before the main frame's table, so its accelerators win when both
  // define the same key.
  if (child && child->PreTranslateMessage(pMsg)) return TRUE;
  if (pMsg->message < 0x0100 || pMsg->message > 0x0108) return FALSE;
  if (m_hAccelTable && TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg)) return TRUE;
  // MDI system keys are tried last, and only for key-down messages while the main frame has no
  // active view.
  if (!GetActiveView() && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) &&
      TranslateMDISysAccel(m_hWnd, pMsg))
    return TRUE;
  return FALSE;
}

LRESULT CMDIFrameWnd::OnCommandHelp(WPARAM wParam, LPARAM lParam) {
  // A request without a context, made while a menu item is tracked, becomes help on that item.
  if (lParam == 0 && IsTracking()) lParam = LPARAM(HID_BASE_COMMAND + m_nIDTracking);
  if (CMDIChildWnd* child = MDIGetActive())
    if (child->SendMessage(WM_COMMANDHELP, wParam, lParam)) return TRUE;
  if (CFrameWnd::OnCommandHelp(wParam, lParam)) return TRUE;
  // Reached when neither the document frame nor the base class answered. A known context counts as
  // handled even without an application object; a zero context is left to the caller.
  if (lParam != 0) {
    if (CWinApp* app = AfxGetApp()) app->WinHelpInternal(DWORD_PTR(lParam), HELP_CONTEXT);
    return TRUE;
  }
  return FALSE;
}

void CMDIFrameWnd::OnDestroy() { CFrameWnd::OnDestroy(); }

// ---- Command routing ---------------------------------------------------------------------

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CMDIChildWnd* child = MDIGetActive()) {
    // The main frame is on the routing stack only for the child's turn; the object leaves scope
    // before the base class is asked.
    CPushRoutingFrame push(this);
    if (child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  }
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CMDIChildWnd* child = MDIGetActive())
    if (AfxCallWndProc(child, child->m_hWnd, WM_COMMAND, wParam, lParam)) return TRUE;
  if (CFrameWnd::OnCommand(wParam, lParam)) return TRUE;
  // A zero lParam rules out control notifications. Identifiers from 0xF000 up go to the default
  // frame procedure and count as handled, whatever it returns: 0xF000 is consumed, 0xEFFF is
  // reported as unhandled.
  if (lParam == 0 && LOWORD(wParam) >= 0xF000) {
    DefWindowProc(WM_COMMAND, wParam, 0);
    return TRUE;
  }
  return FALSE;
}

// With no document window in front, all the window commands mapped here are disabled.
void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID) {
  switch (nID) {
    case ID_WINDOW_CASCADE:
      CascadeFrames();
      return TRUE;
    case ID_WINDOW_TILE_HORZ:
    case ID_WINDOW_TILE_VERT:
      // Both tile commands give the same arrangement, as TileFrames takes no direction.
      TileFrames();
      return TRUE;
    default:
      // FALSE lets routing go on to other handlers; ID_WINDOW_ARRANGE ends up here.
      return FALSE;
  }
}

void CMDIFrameWnd::OnWindowNew() {
  CMDIChildWnd* child = MDIGetActive();
  CDocument* doc = child ? child->GetActiveDocument() : nullptr;
  // Covers both a missing document frame and one without a document, so OpenAnotherFrame gets two
  // valid pointers.
  if (!doc) {
    AfxMessageBox(AFX_IDP_COMMAND_FAILURE);
    return;
  }
  OpenAnotherFrame(doc, child);
}
