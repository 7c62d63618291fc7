// CButton: creation by style and the button state.
#include "framework/windows/CButton.h"

#include "platform/windows/View.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)

BEGIN_MESSAGE_MAP(CButton, CWnd)
END_MESSAGE_MAP()

CButton::CButton() { m_kind = plat::fourCC("Bton"); }

CButton::~CButton() { DestroyWindow(); }

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

BOOL CButton::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText, UINT) {
  switch (dwStyle & 15) {
    case 0: return MacCreateControlView(parentWindow, bounds, plat::fourCC("Bton"), lpszText);
    case 3: return MacCreateControlView(parentWindow, bounds, plat::fourCC("CBox"), lpszText);
    case 7: return MacCreateControlView(parentWindow, bounds, plat::fourCC("STTC"), lpszText);
    case 9: return MacCreateControlView(parentWindow, bounds, plat::fourCC("RBut"), lpszText);
    case 11: return MacCreateControlView(parentWindow, bounds, plat::fourCC("Bton"), nullptr);
    case 12: return MacCreateControlView(parentWindow, bounds, plat::fourCC("GBut"), nullptr);
    default: return FALSE;
  }
}

int CButton::GetCheck() const {
  plat::View* v = PlatformView();
  return v ? int(v->value()) : 0;
}

void CButton::SetCheck(int nCheck) {
  plat::View* v = PlatformView();
  if (!v) return;
  // A button's range covers every state it is given.
  if (nCheck > v->maximum()) v->setMaximum(nCheck);
  if (nCheck < v->minimum()) v->setMinimum(nCheck);
  v->setValue(nCheck);
  v->setNeedsDisplay();
}

void CButton::SetButtonStyle(UINT nStyle, BOOL) { ModifyStyle(0xFFFFFFFF, nStyle); }

void CButton::SetState(BOOL) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
