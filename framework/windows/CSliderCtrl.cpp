// CSliderCtrl: creation, position, range and thumb tracking.
#include "framework/windows/CSliderCtrl.h"

#include "platform/windows/View.h"

// Wraps a platform slider control view whose value, minimum and maximum are the single store of
// the slider's state. Each getter and setter goes straight to that view, so before creation the
// getters give 0 and the setters do nothing. Movement arrives as command 11028; OnIndicator reads
// the value the control already has and hands it to the parent's scroll handlers.
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BEGIN_MESSAGE_MAP(CSliderCtrl, CWnd)
  ON_COMMAND(11028, OnIndicator)
END_MESSAGE_MAP()

CSliderCtrl::CSliderCtrl() { m_kind = plat::fourCC("Slid"); }

CSliderCtrl::~CSliderCtrl() { DestroyWindow(); }

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("msctls_trackbar32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSliderCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return Create(dwStyle, rect, pParentWnd, nID) && ModifyStyleEx(0, dwExStyle, 0);
}

BOOL CSliderCtrl::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR, UINT) {
  if (!MacCreateControlView(parentWindow, bounds, plat::fourCC("Slid"), nullptr)) return FALSE;
  plat::View* v = PlatformView();
  v->setMaximum(100);
  v->setValue(50);
  v->makeControl(plat::fourCC("Slid"));
  return TRUE;
}

int CSliderCtrl::GetPos() const {
  plat::View* v = PlatformView();
  return v ? int(v->value()) : 0;
}

void CSliderCtrl::SetPos(int nPos) {
  if (plat::View* v = PlatformView()) v->setValue(nPos);
}

int CSliderCtrl::GetRangeMin() const {
  plat::View* v = PlatformView();
  return v ? int(v->minimum()) : 0;
}

int CSliderCtrl::GetRangeMax() const {
  plat::View* v = PlatformView();
  return v ? int(v->maximum()) : 0;
}

void CSliderCtrl::GetRange(int& nMin, int& nMax) const {
  nMin = GetRangeMin();
  nMax = GetRangeMax();
}

void CSliderCtrl::SetRangeMin(int nMin, BOOL) {
  if (plat::View* v = PlatformView()) v->setMinimum(nMin);
}

void CSliderCtrl::SetRangeMax(int nMax, BOOL) {
  if (plat::View* v = PlatformView()) v->setMaximum(nMax);
}

// Sets both ends or neither: without a window the old range stays.
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL) {
  if (!m_hWnd) return;
  SetRangeMin(nMin);
  SetRangeMax(nMax);
}

void CSliderCtrl::OnIndicator() {
  CWnd* parent = GetParent();
  plat::View* v = PlatformView();
  if (!parent || !v) return;
  plat::Rect r = v->frame();
  // The direction is taken from the current frame at every report, so 20 by 100 calls OnVScroll,
  // and a square slider counts as horizontal. The pointer passed along is this slider itself, so a
  // handler must cast it back before use.
  if (r.size.height > r.size.width)
    parent->OnVScroll(0, GetPos(), reinterpret_cast<CScrollBar*>(this));
  else
    parent->OnHScroll(0, GetPos(), reinterpret_cast<CScrollBar*>(this));
}
