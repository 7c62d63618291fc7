// CFrameWnd: the message map, command routing through the frame, the menu
// and idle updates through command-UI objects, the zoom box, and the
// control bars the frame keeps.
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CControlBar.h"
#include "framework/windows/CDockBar.h"
#include "framework/windows/CDockState.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CView.h"
#include "framework/windows/CWinApp.h"
#include "framework/foundation/Win32Keyboard.h"
#include "platform/events/Event.h"

// Ties a frame window into the command system: messages reach its handlers through the map below,
// while commands and update queries are offered to the active view, then the frame, then the
// application. Work on menu, title and layout is gathered as bits in m_nIdleFlags and done
// together in the next idle update. The control bars are kept in m_listControlBars, where
// GetControlBar finds them by id for toggling, showing and restoring saved state. The zoom box
// arrives by a platform event handler instead, which turns it into a call of OnSysCommand.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_INITMENU()
  ON_WM_INITMENUPOPUP()
  {WM_MENUSELECT, 0, 0, 0, AfxSig_v_wwl, AFX_PMSG_CAST(void (CFrameWnd::*)(UINT, UINT, HMENU), &ThisClass::OnMenuSelect)},
  ON_MESSAGE(WM_POPMESSAGESTRING, OnPopMessageString)
  ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
  ON_MESSAGE(WM_HELPPROMPTADDR, OnHelpPromptAddr)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  {WM_ENTERIDLE, 0, 0, 0, AfxSig_v_wW, AFX_PMSG_CAST(void (CWnd::*)(UINT, CWnd*), &ThisClass::OnEnterIdle)},
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_SETFOCUS()
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_ACTIVATE()
  {WM_NCACTIVATE, 0, 0, 0, AfxSig_b_W, AFX_PMSG_CAST(BOOL (CFrameWnd::*)(BOOL), &ThisClass::OnNcActivate)},
  {WM_SYSCOMMAND, 0, 0, 0, AfxSig_v_wl27, AFX_PMSG_CAST(void (CFrameWnd::*)(UINT, LPARAM), &ThisClass::OnSysCommand)},
  {WM_QUERYENDSESSION, 0, 0, 0, AfxSig_b_v, AFX_PMSG_CAST(BOOL (CFrameWnd::*)(), &ThisClass::OnQueryEndSession)},
  {WM_ENDSESSION, 0, 0, 0, AfxSig_b_W, AFX_PMSG_CAST(void (CFrameWnd::*)(BOOL), &ThisClass::OnEndSession)},
  ON_WM_SETCURSOR()
  {WM_ENABLE, 0, 0, 0, AfxSig_b_W, AFX_PMSG_CAST(void (CWnd::*)(BOOL), &ThisClass::OnEnable)},
  {WM_QUERYNEWPALETTE, 0, 0, 0, AfxSig_b_v, AFX_PMSG_CAST(BOOL (CFrameWnd::*)(), &ThisClass::OnQueryNewPalette)},
  {WM_PALETTECHANGED, 0, 0, 0, AfxSig_v_W, AFX_PMSG_CAST(void (CFrameWnd::*)(CWnd*), &ThisClass::OnPaletteChanged)},
  ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
  ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
  ON_MESSAGE(WM_ACTIVATETOPLEVEL, OnActivateTopLevel)
  ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_VIEW_REBAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_REBAR, OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_KANA, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_CONTEXT_HELP, OnUpdateContextHelp)
  {WM_NOTIFY, UINT(uint16_t(-530)), 0, 0xFFFF, AfxSigNotify_EX,
   AFX_PMSG_CAST(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::OnToolTipText)},
  {WM_NOTIFY, UINT(uint16_t(-520)), 0, 0xFFFF, AfxSigNotify_EX,
   AFX_PMSG_CAST(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::OnToolTipText)},
  ON_NOTIFY(-841, 0, OnChevronPushed)
  ON_MESSAGE(WM_DDE_INITIATE, OnDDEInitiate)
  ON_MESSAGE(WM_DDE_EXECUTE, OnDDEExecute)
  ON_MESSAGE(WM_DDE_TERMINATE, OnDDETerminate)
END_MESSAGE_MAP()

// ---- Command routing ------------------------------------------------------------

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Stays in force until the function returns, by whichever return, so this frame is the routing
  // frame while each target is asked.
  CPushRoutingFrame push(this);
  // The first target to answer TRUE ends the search, so a view's handler wins over one for the
  // same id in the frame or the application.
  if (CView* view = GetActiveView())
    if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWinApp* app = AfxGetApp())
    if (app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A zero lParam marks a command from a menu or an accelerator. A control passes its window
  // handle there, so its notifications go on to CWnd::OnCommand even in help mode.
  if (lParam == 0) {
    CFrameWnd* top = TopLevelFrame();
    const UINT nID = LOWORD(wParam);
    // The help commands themselves must pass: the ID_DEFAULT_HELP sent below comes back through
    // this function, and without the exception it would be turned into another request for help
    // instead of running.
    if (top && top->m_bHelpMode && nID != ID_CONTEXT_HELP && nID != ID_HELP && nID != ID_DEFAULT_HELP) {
      // In help mode a command asks for its help instead of running.
      if (!SendMessage(WM_COMMANDHELP, 0, LPARAM(HID_BASE_COMMAND + nID))) SendMessage(WM_COMMAND, ID_DEFAULT_HELP, 0);
      // The command counts as handled whether or not help was found for it, so it does not run as
      // well.
      return TRUE;
    }
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
  // The system menu's items are not commands of the frame, so their state is left alone.
  if (bSysMenu || !pMenu) return;
  CCmdUI::UpdateMenu(pMenu, this, m_bAutoMenuEnable);
}

// ---- Idle update ----------------------------------------------------------------

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  // The menu bit is cleared before the menu is updated; the other bits stay set until the end of
  // the pass.
  if (m_nIdleFlags & idleMenu) {
    m_nIdleFlags &= ~idleMenu;
    OnUpdateFrameMenu(m_hMenuAlt);
  }
  if (m_nIdleFlags & idleTitle) OnUpdateFrameTitle(TRUE);
  // idleNotify has no effect alone: it only chooses the argument of a layout that idleLayout asks
  // for. Code that wants a notifying layout must set both bits, as ShowControlBar and SetDockState
  // do.
  if (m_nIdleFlags & idleLayout) {
    RecalcLayout((m_nIdleFlags & idleNotify) != 0);
    // Paints what the new layout uncovered now, without waiting for a later paint message.
    UpdateWindow();
  }
  // The message text is sent only when the tracked id differs from the one last shown, which
  // spares the message line a rewrite on every idle pass.
  if (m_nIDTracking != m_nIDLastMessage) SendMessage(WM_SETMESSAGESTRING, m_nIDTracking, 0);
  // Clears all bits at once, so a flag raised by one of the calls above does not last into the
  // next pass.
  m_nIdleFlags = 0;
  return 0;
}

// ---- Update handlers ------------------------------------------------------------

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  // The menu command and the bar share one id, so the command's id finds the bar. Without such a
  // bar the query is passed on for another handler to answer.
  if (CControlBar* bar = GetControlBar(pCmdUI->m_nID))
    pCmdUI->SetCheck(bar->IsWindowVisible() != FALSE);
  else
    pCmdUI->m_bContinueRouting = TRUE;
}

// Toggles the bar whose control id equals the command id. Returning FALSE for an unknown id lets
// the command go on to other handlers, as ON_COMMAND_EX provides.
BOOL CFrameWnd::OnBarCheck(UINT nID) {
  CControlBar* bar = GetControlBar(nID);
  if (!bar) return FALSE;
  ShowControlBar(bar, !bar->IsWindowVisible(), FALSE);
  return TRUE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
  switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS:
      // The low bit of GetKeyState is the toggle state, the high bit tells whether the key is
      // down. Only the low bit counts here, so the pane stays lit after the key is released.
      pCmdUI->Enable((GetKeyState(0x14) & 1) != 0);
      break;
    case ID_INDICATOR_NUM:
      pCmdUI->Enable((GetKeyState(0x90) & 1) != 0);
      break;
    case ID_INDICATOR_SCRL:
    case ID_INDICATOR_KANA:
      // No key is assigned to these panes: they keep their state.
      break;
    // Ids this handler does not know are left to the next handler on the route.
    default:
      pCmdUI->m_bContinueRouting = TRUE;
      break;
  }
}

// ---- Control bars ----------------------------------------------------------------

void CFrameWnd::AddControlBar(CControlBar* pBar) { m_listControlBars.AddTail(pBar); }

// Takes only the pointer out of the list; the bar itself is neither destroyed nor deleted. A bar
// that is not listed is ignored.
void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
  if (POSITION pos = m_listControlBars.Find(pBar)) m_listControlBars.RemoveAt(pos);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
  // Zero serves as "no id" and must not match a bar that was given none.
  if (nID == 0) return nullptr;
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    // Ids are compared by their low 16 bits, so a control id of -1 is found as 0xFFFF. If two bars
    // share an id, the one added first is returned.
    if ((UINT(bar->GetDlgCtrlID()) & 0xFFFF) == nID) return bar;
  }
  return nullptr;
}

// Docking records just the id of the dock bar; nothing moves here and the rectangle is not used.
// ShowControlBar later reads the id to choose between a vertical and a horizontal layout.
void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT) {
  if (pBar) pBar->m_nDockBarID = nDockBarID;
}

void CFrameWnd::DockControlBar(CControlBar*, CWnd*, LPCRECT) {}
void CFrameWnd::ReDockControlBar(CControlBar*, CWnd*, LPCRECT) {}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD) {
  if (!pBar) return;
  // The size is calculated afresh, so the caller decides only the position.
  CSize size = pBar->CalcFixedLayout(FALSE, FALSE);
  pBar->MoveWindow(point.x, point.y, size.cx, size.cy, TRUE);
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  if (!pBar) return;
  // Bars docked left or right are laid out vertically, all others horizontally, including those
  // with no dock bar id.
  const bool vertical = pBar->m_nDockBarID == AFX_IDW_DOCKBAR_LEFT || pBar->m_nDockBarID == AFX_IDW_DOCKBAR_RIGHT;
  CSize size = pBar->CalcFixedLayout(FALSE, !vertical);
  // The non-client margins: what the bar's inside leaves of a rectangle.
  CRect inside(0, 0, 0, 0);
  // Starting from an empty rectangle, the margins come out as negative extents. With 2 units on
  // either side the width becomes -4, and a content width of 100 gives 100 - (-4) = 104 for the
  // window below.
  pBar->CalcInsideRect(inside, !vertical);
  pBar->SetWindowPos(nullptr, 0, 0, size.cx - inside.Width(), size.cy - inside.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  pBar->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  CFrameWnd* docking = pBar->GetDockingFrame();
  // bDelay postpones the frame's layout, not the bar: ShowWindow above has already shown or hidden
  // it in both cases.
  if (!bDelay) {
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    pBar->DelayShow(bShow);
    // Hiding a floating bar frees no room in the docking frame, so that is the one case without a
    // layout.
    if ((bShow || !pBar->IsFloating()) && docking) docking->RecalcLayout(FALSE);
  } else {
    pBar->DelayShow(bShow);
    // Leaves the layout to the docking frame's next OnIdleUpdateCmdUI, so several bars changed in
    // a row cost one layout.
    if (docking) docking->m_nIdleFlags |= idleLayout | idleNotify;
  }
  // What follows concerns the frame around a floating bar; a docked bar is finished here.
  if (!pBar->IsFloating() || !docking) return;
  // A floating bar's frame shows while it has a visible bar.
  // No dock bar holds a bar: the bar alone counts.
  const int visible = bShow ? 1 : 0;
  if (visible == 1 && bShow) {
    // SW_SHOWNA shows the frame without activating it, so the user's window keeps the focus. With
    // bDelay the show command is only noted in m_nShowDelay.
    if (bDelay)
      docking->m_nShowDelay = SW_SHOWNA;
    else
      docking->ShowWindow(SW_SHOWNA);
  } else if (visible == 0) {
    if (bDelay)
      docking->m_nShowDelay = SW_HIDE;
    else
      docking->ShowWindow(SW_HIDE);
  } else if (!bDelay) {
    docking->RecalcLayout(FALSE);
  }
}

void CFrameWnd::GetDockState(CDockState& state) const {
  // Entries left in the state from earlier use are dropped, so it describes exactly the bars now
  // listed.
  state.Clear();
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    // Each record is allocated here and handed over to the state's array; this function does not
    // free it.
    auto* info = new CControlBarInfo;
    bar->GetBarInfo(info);
    state.m_arrBarInfo.Add(info);
  }
}

// Restores the bars in four passes over the records, and the order matters: records are first
// bound to bars, then widths are copied, then each bar takes its own record, and floating frames
// are shown last, when their dock bars know what they hold.
void CFrameWnd::SetDockState(const CDockState& state) {
  const int count = state.m_arrBarInfo.GetSize();
  for (int i = 0; i < count; ++i) {
    auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    // A record read from a profile knows its bar only by id. One whose bar is not in this frame
    // keeps a null pointer and is skipped by the later passes that need it.
    if (!info->m_pBar) info->m_pBar = GetControlBar(info->m_nBarID);
    if (info->m_pBar) info->m_pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                                                  SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                                                      (info->m_bVisible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
  for (int i = 0; i < count; ++i) {
    auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    if (!info->m_bDockBar) continue;
    for (int j = 0; j < info->m_arrBarID.GetSize(); ++j) {
      // The array holds ids stored as pointers, of which the low 16 bits are the id. Zero entries
      // name no bar.
      const UINT id = UINT(reinterpret_cast<UINT_PTR>(info->m_arrBarID[j]) & 0xFFFF);
      if (id == 0) continue;
      if (CControlBar* bar = GetControlBar(id))
        for (int k = 0; k < count; ++k) {
          // Looks up the docked bar's own record for its width: if a dock bar lists id 7, the
          // record with m_nBarID 7 supplies m_nMRUWidth for bar 7.
          auto* other = static_cast<CControlBarInfo*>(state.m_arrBarInfo[k]);
          if (other->m_nBarID == id) bar->m_nMRUWidth = UINT(other->m_nMRUWidth);
        }
    }
  }
  for (int i = 0; i < count; ++i) {
    auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    if (info->m_pBar) info->m_pBar->SetBarInfo(info, this);
  }
  for (int i = 0; i < count; ++i) {
    auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    // Only floating dock bars have a frame of their own to bring up, and it stays hidden unless at
    // least one visible bar is docked in it.
    if (!info->m_pBar || !info->m_bFloating || !info->m_pBar->IsDockBar()) continue;
    auto* dock = static_cast<CDockBar*>(info->m_pBar);
    if (dock->GetDockedVisibleCount() > 0)
      if (CFrameWnd* floating = dock->GetDockingFrame()) {
        floating->RecalcLayout(TRUE);
        floating->ShowWindow(SW_SHOWNA);
      }
  }
  // The frame's own layout waits for the next idle update, after all bars have their restored
  // state.
  m_nIdleFlags |= idleNotify | idleLayout;
}

void CFrameWnd::SaveBarState(LPCSTR lpszProfileName) const {
  CDockState state;
  GetDockState(state);
  state.SaveState(lpszProfileName);
}

// The bars must have been added to the frame before this call, since saved records are matched
// against m_listControlBars.
void CFrameWnd::LoadBarState(LPCSTR lpszProfileName) {
  CDockState state;
  state.LoadState(lpszProfileName);
  SetDockState(state);
}

// Sorts the bars into two local lists before destroying any, because a bar being destroyed may
// leave m_listControlBars and would upset a walk over it. Dock bars go first, the remaining bars
// after them.
void CFrameWnd::DestroyDockBars() {
  CPtrList dockBars, others;
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    (bar->IsDockBar() ? dockBars : others).AddTail(bar);
  }
  for (POSITION pos = dockBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(dockBars.GetNext(pos));
    // A floating dock bar is destroyed by way of its parent frame, which would otherwise be left
    // on the screen empty.
    if (!bar->IsFloating())
      bar->DestroyWindow();
    else if (CFrameWnd* floating = bar->GetParentFrame() ? static_cast<CFrameWnd*>(bar->GetParentFrame()) : nullptr)
      floating->DestroyWindow();
  }
  for (POSITION pos = others.GetHeadPosition(); pos;) static_cast<CControlBar*>(others.GetNext(pos))->DestroyWindow();
}

// ---- The zoom box -------------------------------------------------------------------

namespace {

// The zoom box of a frame's window: restores a zoomed frame, zooms any
// other (OnSysCommand).
int32_t OnSysCommandProcess(plat::EventHandlerCallRef call, plat::Event* event, void* data) {
  // Must be paired with ReleaseHandlerData, whose value is the handler's result; hence the single
  // return at the end.
  CCmdTarget::PrepareHandlerData(call, event);
  auto* info = static_cast<CCmdTarget::HandlerInfo*>(data);
  CCmdTarget* owner = info ? info->owner : nullptr;
  // The cast below is valid only for a CFrameWnd. For other owners nothing is done and no result
  // is set here.
  if (owner && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    auto* frame = static_cast<CFrameWnd*>(owner);
    CCmdTarget::SetHandlerResult(true);
    frame->OnSysCommand(frame->IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, 0);
  }
  return CCmdTarget::ReleaseHandlerData();
}

}  // namespace

// Run from the frame's constructor's file so that it is linked with it.
bool AfxRegisterFrameHandlers() {
  // The initializer of a local static runs once, so repeated calls register the handler a single
  // time and just return true.
  static const bool registered = [] {
    CCmdTarget::SetHandlerFunction(CCmdTarget::kOnSysCommandProcess, OnSysCommandProcess);
    return true;
  }();
  return registered;
}

// ---- The command fallback route -----------------------------------------------------

LRESULT CFrameWnd::RouteCommandToActiveFrame(const MSG* pMsg) {
  // Without a message, or with a main window that is not a frame, there is no active frame to ask,
  // and 0 reports the command as not handled.
  CWnd* main = AfxGetMainWnd();
  if (!pMsg || !main || !main->IsFrameWnd()) return 0;
  CFrameWnd* active = static_cast<CFrameWnd*>(main)->GetActiveFrame();
  if (!active) return 0;
  // The order is view, document, frame. A nonzero result from the view ends the route, so the
  // document is asked only about what the view left alone.
  if (CView* view = active->GetActiveView())
    if (LRESULT r = AfxCallWndProc(view, view->m_hWnd, pMsg->message, pMsg->wParam, pMsg->lParam)) return r;
  if (CDocument* doc = active->GetActiveDocument())
    if (doc->ProcessCommand(pMsg)) return 1;
  // The main window's own turn comes next on the route.
  if (active == main) return 0;
  return AfxCallWndProc(active, active->m_hWnd, pMsg->message, pMsg->wParam, pMsg->lParam);
}
