/*
 * Stand-alone helpers that act on window objects or raw handles: they raise a pop-up, announce
 * activation to a top-level window, edit a style word, close a combo list and send a
 * selection-changed event. They keep no state of their own. AfxCancelModes relies on
 * _AfxIsComboBoxControl to recognise a combo box.
 */
#include "framework/windows/AfxWindowHelpers.h"

#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Messages.h"
#include "framework/windows/Win32Windows.h"
#include "platform/events/EventTarget.h"
#include "platform/windows/View.h"

BOOL _AfxHandleSetCursor(CWnd* pWnd, UINT nHitTest, UINT nMsg) {
  if (!pWnd || nHitTest != UINT(HTERROR)) return FALSE;
  if (nMsg != WM_LBUTTONDOWN && nMsg != WM_RBUTTONDOWN && nMsg != WM_MBUTTONDOWN) return FALSE;
  CWnd* top = pWnd->GetTopLevelParent();
  CWnd* popup = top ? top->GetLastActivePopup() : nullptr;
  if (!popup || popup == CWnd::GetForegroundWindow() || !popup->IsWindowEnabled()) return FALSE;
  popup->SetForegroundWindow();
  return TRUE;
}

void _AfxHandleActivate(CWnd* pWnd, WPARAM nState, CWnd* pWndOther) {
  if (!pWnd || (pWnd->GetStyle() & WS_CHILD)) return;
  CWnd* top = pWnd->GetTopLevelParent();
  CWnd* otherTop = pWndOther ? pWndOther->GetTopLevelParent() : nullptr;
  // Activation that stays under one top-level parent is not announced. With pWndOther null,
  // otherTop stays null and the message does go out.
  if (!top || top == otherTop) return;
  HWND pair[2] = {pWnd->m_hWnd, pWndOther ? pWndOther->m_hWnd : nullptr};
  // The pair is a local array, so its address holds only during this call; a receiver must copy
  // the handles to keep them.
  top->SendMessage(WM_ACTIVATETOPLEVEL, nState, reinterpret_cast<LPARAM>(pair));
}

BOOL _AfxModifyStyle(HWND hWnd, int nStyleOffset, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD old = DWORD(GetWindowLong(hWnd, nStyleOffset));
  // Removal comes first, so a bit named in both masks ends up set: old 5, remove 1, add 3 gives (5
  // & ~1) | 3 = 7.
  DWORD now = (old & ~dwRemove) | dwAdd;
  if (now == old) return FALSE;
  SetWindowLongA(hWnd, nStyleOffset, LONG(now));
  if (nFlags) SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, nFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void AfxCancelModes(HWND hWndRcvr) {
  HWND focus = GetFocus();
  if (!focus || focus == hWndRcvr) return;
  // The focus may sit on a part inside the combo box, so its parent is tried before giving up.
  if (!_AfxIsComboBoxControl(focus, 0)) {
    HWND parent = GetParent(focus);
    if (!parent || parent == hWndRcvr || !_AfxIsComboBoxControl(parent, 0)) return;
    focus = parent;
  }
  if ((GetWindowLong(hWndRcvr, GWL_STYLE) & LONG(WS_CHILD)) && !GetParent(hWndRcvr)) return;
  SendMessage(focus, CB_SHOWDROPDOWN, FALSE, 0);
}

BOOL _AfxIsComboBoxControl(HWND hWnd, UINT) {
  plat::View* v = plat::View::fromHandle(PlatHandle(hWnd));
  return v && v->kind() == plat::fourCC("popb");
}

BOOL _AfxCompareClassName(HWND, LPCSTR lpszClassName) { return lpszClassName && !*lpszClassName; }

void AfxSendSelChangedEvent(HWND hView, double time, int64_t index) {
  plat::View* view = plat::View::fromHandle(PlatHandle(hView));
  if (!view) return;
  plat::Event* changed = plat::Event::create(plat::fourCC("Cntl"), plat::fourCC("SelC"), time);
  plat::Handle h = view->handle();
  changed->set(plat::kEventParamDirectObject, plat::typeViewRef, h);
  changed->set(plat::kEventParamComboBoxListSelectedItemIndex, plat::typeCFIndex, index);
  // The extra reference keeps the target alive through the send, even if a handler destroys the
  // view.
  plat::EventTarget* target = view->target()->retain();
  plat::sendEventToEventTarget(changed, target);
  target->release();
  changed->release();
}
