/*
 * Carries one update request from a menu or control to whatever handles the command, and keeps
 * track of who routes commands. UpdateMenu walks a menu with a single record, and DoUpdate sends
 * that record through the target's OnCmdMsg, where a handler calls Enable, SetCheck or SetText on
 * it. Those calls change the item at once. The routing guards work on the thread state apart from
 * this and must be undone in the reverse order of their creation.
 */
#include "framework/windows/CCmdUI.h"

#include "framework/windows/CCmdTarget.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Windows.h"
#include "framework/foundation/AfxState.h"

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pOther(nullptr), m_bEnableChanged(FALSE),
      m_bContinueRouting(FALSE), m_nIndexMax(0), m_pParentMenu(nullptr) {}

// A record with a menu updates the item at m_nIndex (an item that opens a
// submenu is left alone); without one it updates the control m_pOther.
void CCmdUI::Enable(BOOL bOn) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther) {
    m_pOther->EnableWindow(bOn);
  }
  // Tells DoUpdate that a handler has decided the state, whichever way, so that it does not decide
  // again.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu) {
    if (!m_pSubMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    return;
  }
  if (!m_pOther) return;
  if (m_pOther->SendMessage(WM_GETDLGCODE, 0, 0) & 0x2000) m_pOther->SendMessage(0x00F1, WPARAM(nCheck), 0);
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCSTR lpszText) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    // ModifyMenu replaces the item's flags, so the old state is read and passed back. The type
    // bits are dropped because the item now shows text.
    state &= ~UINT(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR);
    m_pMenu->ModifyMenu(m_nIndex, state | MF_BYPOSITION, m_nID, lpszText);
  } else if (m_pOther) {
    AfxSetWindowText(m_pOther->m_hWnd, lpszText);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;
  m_bEnableChanged = FALSE;
  BOOL result = pTarget->OnCmdMsg(m_nID, int(CN_UPDATE_COMMAND_UI), this, nullptr);
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    // With a non-null info, OnCmdMsg looks for a command handler without running it, so this only
    // learns whether one exists.
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    BOOL handled = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(handled);
  }
  return result;
}

void CCmdUI::UpdateMenu(CMenu* pMenu, CCmdTarget* pTarget, BOOL bAutoMenuEnable) {
  if (!pMenu || !pTarget) return;
  CCmdUI state;
  state.m_pMenu = pMenu;
  state.m_pOther = nullptr;
  state.m_nIndexMax = pMenu->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = pMenu->GetMenuItemID(int(state.m_nIndex));
    if (state.m_nID == 0) continue;  // a separator or a submenu title without command
    if (state.m_nID == UINT(-1)) {
      // A submenu: GetSubMenu gives none, so submenus are not updated here.
      state.m_pSubMenu = pMenu->GetSubMenu(int(state.m_nIndex));
      if (!state.m_pSubMenu) continue;
      state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
      if (state.m_nID == 0 || state.m_nID >= UINT(-1)) continue;
      state.DoUpdate(pTarget, FALSE);
    } else {
      // The record is reused for each item: a submenu left from an earlier one would make Enable
      // and SetText return early.
      state.m_pSubMenu = nullptr;
      state.DoUpdate(pTarget, bAutoMenuEnable && state.m_nID < 0xF000);
    }
    // An update that removed items: step back by the number removed, then
    // past the items that still carry this command.
    UINT count = pMenu->GetMenuItemCount();
    if (count < state.m_nIndexMax) {
      // With five items and index 2, a handler that removes its own item leaves four: the index
      // becomes 1 and the loop's increment gives 2, the item that followed. Removing the item at 0
      // wraps the unsigned index, and the increment brings it back to 0.
      state.m_nIndex -= (state.m_nIndexMax - count);
      while (state.m_nIndex < count && pMenu->GetMenuItemID(int(state.m_nIndex)) == state.m_nID) state.m_nIndex++;
    }
    state.m_nIndexMax = count;
  }
}

CPushRoutingFrame::CPushRoutingFrame(CFrameWnd* pNewFrame) : m_popped(false) {
  _AFX_THREAD_STATE* s = AfxGetThreadState();
  pOldRoutingFrame = s->m_pRoutingFrame;
  pOldPushRoutingFrame = s->m_pPushRoutingFrame;
  s->m_pRoutingFrame = pNewFrame;
  s->m_pPushRoutingFrame = this;
}

void CPushRoutingFrame::Pop() {
  // After an early Pop the destructor calls again; a second restore could overwrite a frame that a
  // later guard has installed.
  if (m_popped) return;
  m_popped = true;
  _AFX_THREAD_STATE* s = AfxGetThreadState();
  s->m_pRoutingFrame = pOldRoutingFrame;
  s->m_pPushRoutingFrame = pOldPushRoutingFrame;
}

CPushRoutingView::CPushRoutingView(CView* pNewView) : m_popped(false) {
  _AFX_THREAD_STATE* s = AfxGetThreadState();
  pOldRoutingView = s->m_pRoutingView;
  pOldPushRoutingView = s->m_pPushRoutingView;
  s->m_pRoutingView = pNewView;
  s->m_pPushRoutingView = this;
}

void CPushRoutingView::Pop() {
  if (m_popped) return;
  m_popped = true;
  _AFX_THREAD_STATE* s = AfxGetThreadState();
  s->m_pRoutingView = pOldRoutingView;
  s->m_pPushRoutingView = pOldPushRoutingView;
}
