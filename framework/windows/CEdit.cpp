// CEdit: creation, selection and the field's events.
#include "framework/windows/CEdit.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/Win32Windows.h"
#include "platform/events/EventTarget.h"
#include "platform/text/TextEncoding.h"
#include "platform/windows/TextField.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

// Wraps a platform text field as a window that reports to its parent. CreateMacView builds the
// field from the style bits, and SetSel passes selections to it as data. The field's events arrive
// through the message map, and the handlers for change and focus loss turn them into WM_COMMAND
// messages in NotifyParent. A change made by other code takes a detour: OnControlSetData sends a
// change event, which comes back as OnTextFieldDidChange.
IMPLEMENT_DYNAMIC(CEdit, CWnd)

BEGIN_MESSAGE_MAP(CEdit, CWnd)
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_KILLFOCUS()
  ON_MAC_EVENT(WM_MAC_CONTROLSETDATA)
  ON_MAC_EVENT(WM_MAC_TEXTDIDCHANGE)
  ON_MAC_EVENT(WM_MAC_TEXTACCEPTED)
END_MESSAGE_MAP()

CEdit::CEdit() { m_kind = plat::fourCC("Edit"); }

// Destroying the window here, while the object is still a CEdit, lets virtual calls made on the
// way reach this class's overrides.
CEdit::~CEdit() { DestroyWindow(); }

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CEdit::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText, UINT) {
  std::string text;
  if (lpszText && !plat::ToUtf8WithFallback(lpszText, std::strlen(lpszText), text)) return FALSE;
  if (!MacCreateControlView(parentWindow, bounds, plat::fourCC("Edit"), text.c_str())) return FALSE;
  plat::TextField* field = plat::TextField::attachTo(PlatformView(), false);
  switch (dwStyle & 15) {
    case ES_CENTER: field->setJustification(plat::TextField::kCenter); break;
    case ES_RIGHT: field->setJustification(plat::TextField::kRight); break;
    default: field->setJustification(plat::TextField::kLeft); break;
  }
  uint8_t single = (dwStyle & ES_MULTILINE) ? 0 : 1;
  return plat::setViewData(PlatformView(), plat::fourCC("sglc"), 1, &single) == 0;
}

int32_t CEdit::SetSel(int nStartChar, int nEndChar, BOOL) {
  plat::View* v = PlatformView();
  if (!v) return 0;
  int32_t sel[2];
  if (nStartChar == -1) {
    sel[0] = sel[1] = 0;
  } else if (nStartChar == 0 && nEndChar == -1) {
    sel[0] = 0;
    sel[1] = INT32_MAX;  // the field ends it at its text's end
  } else {
    sel[0] = int32_t(nStartChar);
    sel[1] = int32_t(nEndChar);
  }
  return plat::setViewData(v, plat::fourCC("sele"), sizeof sel, sel);
}

// The halves are sign-extended so that 0xFFFF becomes -1: 0xFFFF0000 gives start 0 and end -1,
// which selects everything.
int32_t CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
  return SetSel(int(int16_t(LOWORD(dwSelection))), int(int16_t(HIWORD(dwSelection))), bNoScroll);
}

void CEdit::NotifyParent(UINT nCode) {
  if (!m_pParent) return;
  // The code goes in the high 16 bits and the control ID in the low ones: EN_CHANGE (0x300) from
  // control 100 gives 0x03000064.
  m_pParent->SendMessage(WM_COMMAND, WPARAM((nCode << 16) | (UINT(GetDlgCtrlID()) & 0xFFFF)),
                         reinterpret_cast<LPARAM>(m_hWnd));
}

// The I-beam shows over a visible field; the cursor itself is set by the
// cursor facility, which this platform layer does not have yet.
BOOL CEdit::OnSetCursor(CWnd*, UINT nHitTest, UINT) {
  if (nHitTest != UINT(HTCLIENT)) return FALSE;
  return TRUE;
}

void CEdit::OnLButtonDown(UINT, CPoint) {
  plat::View* v = PlatformView();
  plat::Window* w = PlatformWindow();
  if (w && v && v->isEnabled()) {
    plat::Window::setUserFocusWindow(w);
    w->setKeyboardFocus(v, -1);
  }
  SetHandlerResult(false);
}

void CEdit::OnKillFocus(CWnd*) {
  SetHandlerResult(false);
  NotifyParent(EN_KILLFOCUS);
}

void CEdit::OnControlSetData() {
  SetHandlerResult(false);
  // The next handler runs first, so that the parent is told of the change after the data has been
  // passed on.
  CallNextEventHandler();
  if (m_bSettingValue) return;
  plat::View* v = PlatformView();
  if (!v) return;
  plat::Event* e = plat::Event::create(plat::kEventClassTextField, plat::kEventTextDidChange, GetLastEventTime());
  // The target is retained across the send, since a handler may let go of the view that holds it.
  plat::EventTarget* target = v->target()->retain();
  plat::sendEventToEventTarget(e, target);
  target->release();
  e->release();
}

void CEdit::OnTextFieldDidChange() {
  SetHandlerResult(false);
  NotifyParent(EN_CHANGE);
}

void CEdit::OnTextFieldAccepted() {
  // Return sends the parent no code of its own; it just takes the keyboard focus from the window's
  // views.
  if (plat::Window* w = PlatformWindow()) w->setKeyboardFocus(nullptr, 0);
}
