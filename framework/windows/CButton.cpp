// CButton: creation by style and the button state.
#include "framework/windows/CButton.h"

#include "platform/windows/View.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)

BEGIN_MESSAGE_MAP(CButton, CWnd)
END_MESSAGE_MAP()

CButton::CButton() { m_kind = plat::fourCC("Bton"); }

// Destroying the window here, while the object is still a CButton, lets virtual calls made on the
// way reach this class's overrides; in the base destructor they no longer would.
CButton::~CButton() { DestroyWindow(); }

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

BOOL CButton::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText, UINT) {
  // The kind tag, the control shown, and whether the caption is its title.
  struct Kind {
    // The tag goes to the view when it is created and the shown kind to makeControl; they differ
    // only for the group box.
    plat::FourCC tag;
    plat::FourCC shown;
    bool titled;
  };
  Kind kind;
  // Only the low four bits choose the kind: 0x50000009 & 15 is 9, a radio button. A kind not
  // listed fails before any view is made.
  switch (dwStyle & 15) {
    case 0: kind = {plat::fourCC("Bton"), plat::fourCC("Bton"), true}; break;
    case 3: kind = {plat::fourCC("CBox"), plat::fourCC("CBox"), true}; break;
    case 7: kind = {plat::fourCC("STTC"), plat::fourCC("GBox"), true}; break;  // a group box
    case 9: kind = {plat::fourCC("RBut"), plat::fourCC("RBut"), true}; break;
    case 11: kind = {plat::fourCC("Bton"), plat::fourCC("Bton"), false}; break;  // owner-drawn
    case 12: kind = {plat::fourCC("GBut"), plat::fourCC("GBut"), false}; break;
    default: return FALSE;
  }
  if (!MacCreateControlView(parentWindow, bounds, kind.tag, kind.titled ? lpszText : nullptr))
    return FALSE;
  PlatformView()->makeControl(kind.shown);
  return TRUE;
}

int CButton::GetCheck() const {
  plat::View* v = PlatformView();
  // Without a view the check reads 0, which Mac_GetValue turns into -1.
  return v ? int(v->value()) : 0;
}

// Widens the control's range before storing the value: with a maximum of 1, SetCheck(2) first
// raises the maximum to 2. The range is never narrowed again here.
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
  // The draw request arrives with its DRAWITEMSTRUCT address in lParam and goes to the virtual
  // DrawItem, so a derived class only overrides that. pResult is left untouched.
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
