// CTabCtrl: the selection and its notification.
#include "framework/windows/CTabCtrl.h"

#include "framework/foundation/AfxMsgMap.h"
#include "platform/windows/View.h"

// Maps the platform control's one-based value to the zero-based tab index of Win32, and turns a
// change of that value into a WM_NOTIFY message for the parent.
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BEGIN_MESSAGE_MAP(CTabCtrl, CWnd)
  ON_WM_DESTROY()
  ON_MAC_EVENT(WM_MAC_VALUEFIELDCHANGED)
END_MESSAGE_MAP()

CTabCtrl::CTabCtrl() { m_kind = plat::fourCC("Tabs"); }

CTabCtrl::~CTabCtrl() { DestroyWindow(); }

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // Tab controls come from layouts only: the inherited CreateMacView fails.
  return CWnd::Create("SysTabControl32", nullptr, dwStyle, rect, pParentWnd, nID);
}

// Value 3 is tab 2; value 0, like a missing view, gives -1.
int CTabCtrl::GetCurSel() const {
  plat::View* v = PlatformView();
  return v ? int(v->value()) - 1 : -1;
}

// Returns the former selection. The item is not checked against the tabs, and -1 stores 0.
int CTabCtrl::SetCurSel(int nItem) {
  plat::View* v = PlatformView();
  if (!v) return -1;
  int previous = int(v->value()) - 1;
  v->setValue(nItem + 1);
  return previous;
}

void CTabCtrl::OnControlValueFieldChanged() {
  SetHandlerResult(false);
  if (!m_pParent) return;
  // The record can live on the stack because SendMessage returns only after the parent has handled
  // it.
  NMHDR nm{m_hWnd, UINT_PTR(GetDlgCtrlID()), UINT(TCN_SELCHANGE)};
  m_pParent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
