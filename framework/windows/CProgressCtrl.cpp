// CProgressCtrl: creation, position and range.
#include "framework/windows/CProgressCtrl.h"

#include "platform/windows/View.h"

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

CProgressCtrl::CProgressCtrl() { m_kind = plat::fourCC("PrBr"); }

// Destroys the window while the object is still a CProgressCtrl; in the base destructor, virtual
// calls would no longer reach this class.
CProgressCtrl::~CProgressCtrl() { DestroyWindow(); }

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("msctls_progress", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CProgressCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The extended style is applied only after Create succeeds; a failed Create skips it.
  return Create(dwStyle, rect, pParentWnd, nID) && ModifyStyleEx(0, dwExStyle, 0);
}

BOOL CProgressCtrl::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR, UINT) {
  if (!MacCreateControlView(parentWindow, bounds, plat::fourCC("PrBr"), nullptr)) return FALSE;
  // The upper limit is 100 until SetRange32 replaces it.
  PlatformView()->setMaximum(100);
  PlatformView()->makeControl(plat::fourCC("PrBr"));
  return TRUE;
}

// Answers TRUE, not the previous position, and does so even without a view, when the value is
// dropped.
BOOL CProgressCtrl::SetPos(int nPos) {
  if (plat::View* v = PlatformView()) v->setValue(nPos);
  return TRUE;
}

int CProgressCtrl::GetPos() const {
  plat::View* v = PlatformView();
  return v ? int(v->value()) : 0;
}

// Limits set before the view exists are not remembered, so call this after creation. SetRange ends
// here too.
void CProgressCtrl::SetRange32(int nLower, int nUpper) {
  if (plat::View* v = PlatformView()) {
    v->setMinimum(nLower);
    v->setMaximum(nUpper);
  }
}
