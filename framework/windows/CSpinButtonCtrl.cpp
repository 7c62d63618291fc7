// CSpinButtonCtrl: position, range, buddy and the arrow steps.
#include "framework/windows/CSpinButtonCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/windows/CCmdTarget.h"
#include "platform/events/Event.h"
#include "platform/events/EventTarget.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

// Steps a number up or down within a range held by the platform control, and keeps that number in
// step with the text of an optional buddy window. An arrow command enters Step, which reads the
// position through GetPos, moves it, stores it through SetPos and then notifies. With a buddy the
// text is the authority, and the control's value is brought into line on each read.
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BEGIN_MESSAGE_MAP(CSpinButtonCtrl, CWnd)
  ON_COMMAND(11024, OnUp)
  ON_COMMAND(11025, OnDown)
END_MESSAGE_MAP()

CSpinButtonCtrl::CSpinButtonCtrl() { m_kind = plat::fourCC("Spin"); }

CSpinButtonCtrl::~CSpinButtonCtrl() {
  DestroyWindow();
  m_pBuddy = nullptr;
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("msctls_updown32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSpinButtonCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return Create(dwStyle, rect, pParentWnd, nID) && ModifyStyleEx(0, dwExStyle, 0);
}

BOOL CSpinButtonCtrl::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR, UINT) {
  if (!MacCreateControlView(parentWindow, bounds, plat::fourCC("Spin"), nullptr)) return FALSE;
  PlatformView()->setMaximum(100);
  PlatformView()->makeControl(plat::fourCC("Spin"));
  return TRUE;
}

// Swaps the pointer without reading or writing any text; value and text meet again at the next
// GetPos or SetPos.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
  CWnd* previous = m_pBuddy;
  m_pBuddy = pWndBuddy;
  return previous;
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
  plat::View* v = PlatformView();
  lower = v ? int(v->minimum()) : 0;
  upper = v ? int(v->maximum()) : 0;
}

// Packs the upper end into the high word and the lower into the low word: 0 to 100 gives
// 0x00640000. Ends beyond 16 bits are cut, so use the two-argument form for them.
DWORD CSpinButtonCtrl::GetRange() const {
  int lower = 0, upper = 0;
  GetRange(lower, upper);
  return DWORD(upper & 0xFFFF) << 16 | DWORD(lower & 0xFFFF);
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) {
  plat::View* v = PlatformView();
  if (!v) return;
  // The platform keeps minimum <= maximum; a reversed range is stored as
  // given by setting both before the value is clamped.
  v->setMaximum(nUpper);
  v->setMinimum(nLower);
}

int CSpinButtonCtrl::GetPos() {
  plat::View* v = PlatformView();
  if (!m_pBuddy) return v ? int(v->value()) : 0;
  CString text;
  m_pBuddy->GetWindowTextA(text);
  // Text that doesn't start with a number reads as 0. The result isn't limited to the range here;
  // Step does that.
  int n = std::atoi(text);
  if (v) v->setValue(n);
  return n;
}

int CSpinButtonCtrl::SetPos(int nPos) {
  plat::View* v = PlatformView();
  int previous = v ? int(v->value()) : 0;
  if (!m_pBuddy) {
    if (v) v->setValue(nPos);
    return previous;
  }
  char formatted[16];
  std::snprintf(formatted, sizeof formatted, "%d", nPos);
  CString old;
  m_pBuddy->GetWindowTextA(old);
  // Both value and text must match to skip the work: text such as "007" at position 7 is still
  // rewritten as "7" and reported.
  if (nPos == previous && std::strcmp(old, formatted) == 0) return previous;
  if (v) v->setValue(nPos);
  m_pBuddy->SetWindowText(formatted);
  if (std::strcmp(old, formatted) != 0)
    if (CWnd* parent = m_pBuddy->GetParent())
      parent->SendMessage(WM_COMMAND, WPARAM(0x300u << 16 | (UINT(m_pBuddy->GetDlgCtrlID()) & 0xFFFF)),
                          reinterpret_cast<LPARAM>(m_hWnd));
  return previous;
}

void CSpinButtonCtrl::OnUp() { Step(+1); }
void CSpinButtonCtrl::OnDown() { Step(-1); }

void CSpinButtonCtrl::Step(int delta) {
  if (!m_pParent) return;
  int pos = GetPos();
  int lower = 0, upper = 0;
  GetRange(lower, upper);
  // std::clamp needs its bounds in order, so a reversed range is sorted first. The step is turned
  // round as well: with lower 100 and upper 0, up takes 50 to 49. Clamping before the step brings
  // a typed 250 in a range of 0 to 100 back to 100, so down gives 99.
  const int lo = std::min(lower, upper), hi = std::max(lower, upper);
  pos = std::clamp(pos, lo, hi);
  const int towards = (upper >= lower) ? delta : -delta;
  pos = std::clamp(pos + towards, lo, hi);
  SetPos(pos);
  if (m_pBuddy) {
    // The buddy's command, as a platform command event to its window.
    plat::Event* e = plat::Event::create(plat::kEventClassCommand, plat::kEventCommandProcess, plat::currentEventTime());
    plat::HICommand command{};
    command.commandID = uint32_t(m_pBuddy->GetDlgCtrlID());
    e->set(plat::kEventParamDirectObject, plat::typeHICommand, command);
    plat::EventTarget* target = nullptr;
    if (plat::View* bv = m_pBuddy->PlatformView())
      target = bv->window()->target();
    else if (plat::Window* bw = m_pBuddy->PlatformWindow())
      target = bw->target();
    if (target) plat::sendEventToEventTarget(e, target);
    e->release();
    return;
  }
  // Sent after the move, so iPos is the new position and the answer changes nothing. iDelta is the
  // arrow's own direction, even in a reversed range.
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
  nm.hdr.code = UINT(UDN_DELTAPOS);
  plat::View* v = PlatformView();
  nm.iPos = v ? int(v->value()) : pos;
  nm.iDelta = delta;
  m_pParent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}
