// CScrollBar: creation, position, range, page and the bar's notifications.
#include "framework/windows/CScrollBar.h"

#include <algorithm>

#include "framework/drawing/CDC.h"
#include "framework/windows/Win32Windows.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BEGIN_MESSAGE_MAP(CScrollBar, CWnd)
  ON_COMMAND(11028, OnIndicator)
  ON_COMMAND(11024, OnUp)
  ON_COMMAND(11025, OnDown)
  ON_COMMAND(11026, OnPageUp)
  ON_COMMAND(11027, OnPageDown)
  ON_MAC_EVENT(WM_MAC_VALUEFIELDCHANGED)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CScrollBar::CScrollBar() : m_nPageSize(0), m_pNotifyWnd(nullptr) { m_kind = plat::fourCC("Scrl"); }

// Destroys the window while the object is still a CScrollBar; once the base destructor runs,
// virtual calls no longer reach this class's overrides.
CScrollBar::~CScrollBar() { DestroyWindow(); }

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID)) return FALSE;
  SetControlAction();
  return TRUE;
}

// The thickness is forced and the length only raised to its minimum: a vertical bar from top 10 to
// bottom 20 ends at 40, while one that is already longer keeps its length.
BOOL CScrollBar::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR, UINT) {
  if (!parentWindow) return FALSE;
  CRect r = bounds;
  if (dwStyle & SBS_VERT) {
    r.bottom = std::max(r.bottom, r.top + 30);
    r.right = r.left + 15;
  } else {
    r.bottom = r.top + 15;
    r.right = std::max(r.right, r.left + 30);
  }
  if (!MacCreateControlView(parentWindow, r, plat::fourCC("Scrl"), nullptr)) return FALSE;
  plat::View* v = PlatformView();
  plat::ScrollBar* bar = plat::ScrollBar::attachTo(v);
  v->setMinimum(0);
  v->setMaximum(1000);
  v->setValue(0);
  bar->setViewSize(100);
  // Kept equal to the bar's view size, because GetScrollLimit computes from this field. With the
  // initial range the last position is 1000 - 99 = 901.
  m_nPageSize = 100;
  return TRUE;
}

void CScrollBar::SetControlAction() { CWnd::SetControlAction(); }

bool CScrollBar::IsVertical() const { return (GetStyle() & SBS_VERT) != 0; }

int CScrollBar::GetScrollPos() const {
  plat::View* v = PlatformView();
  return v ? int(v->value()) : 0;
}

int CScrollBar::SetScrollPos(int nPos, BOOL) {
  if (plat::View* v = PlatformView()) {
    // Kept within the positions a page leaves.
    if (nPos > GetScrollLimit()) nPos = GetScrollLimit();
    // setValue can lead to OnControlValueFieldChanged, which returns at once while this flag is
    // set. The flag must therefore enclose the call, or the notify window would hear of the
    // program's own change.
    m_bSettingValue = true;
    v->setValue(nPos);
    v->setNeedsDisplay();
    m_bSettingValue = false;
  }
  return TRUE;
}

void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const {
  plat::View* v = PlatformView();
  if (lpMinPos) *lpMinPos = v ? int(v->minimum()) : 0;
  if (lpMaxPos) *lpMaxPos = v ? int(v->maximum()) : 0;
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL) {
  plat::View* v = PlatformView();
  if (!v) return;
  m_bSettingValue = true;
  v->setMinimum(nMinPos);
  v->setMaximum(nMaxPos);
  v->setNeedsDisplay();
  m_bSettingValue = false;
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL) {
  plat::View* v = PlatformView();
  if (!lpScrollInfo) return TRUE;
  // The page size is stored even when there is no view. Page and range are applied before the
  // position, so the new position meets the new range.
  if (lpScrollInfo->fMask & SIF_PAGE) {
    m_nPageSize = int(lpScrollInfo->nPage);
    if (plat::ScrollBar* bar = plat::ScrollBar::of(v)) bar->setViewSize(m_nPageSize);
  }
  if (v && (lpScrollInfo->fMask & SIF_RANGE)) {
    v->setMinimum(lpScrollInfo->nMin);
    v->setMaximum(lpScrollInfo->nMax);
  }
  // Not marked as set by the program: the notify window hears the change.
  if (v && (lpScrollInfo->fMask & SIF_POS)) v->setValue(lpScrollInfo->nPos);
  if (v) v->setNeedsDisplay();
  return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) {
  if (!lpScrollInfo) return TRUE;
  plat::View* v = PlatformView();
  // The caller's mask is overwritten with nMask, and fields that were not asked for are left as
  // they were.
  lpScrollInfo->fMask = nMask;
  if (nMask & SIF_PAGE) lpScrollInfo->nPage = UINT(m_nPageSize);
  if (nMask & SIF_POS) lpScrollInfo->nPos = GetScrollPos();
  if (nMask & SIF_RANGE) {
    lpScrollInfo->nMin = v ? int(v->minimum()) : 0;
    lpScrollInfo->nMax = v ? int(v->maximum()) : 0;
  }
  if (nMask & SIF_TRACKPOS) lpScrollInfo->nTrackPos = GetScrollPos();
  return TRUE;
}

int CScrollBar::GetScrollLimit() {
  int nMin = 0, nMax = 0;
  GetScrollRange(&nMin, &nMax);
  // The thumb covers a page: the last position shows the range's end.
  if (m_nPageSize > 1) nMax -= m_nPageSize - 1;
  // A page larger than the range would put the limit below the minimum: for 0 to 50 with a page of
  // 100, 50 - 99 is -49, so the result is 0.
  return nMax < nMin ? nMin : nMax;
}

void CScrollBar::ShowScrollBar(BOOL bShow) { ::ShowScrollBar(m_hWnd, SB_CTL, bShow); }

BOOL CScrollBar::EnableScrollBar(UINT nArrowFlags) { return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags); }

void CScrollBar::OnDraw(CDC* pDC) {
  plat::View* v = PlatformView();
  plat::ScrollBar* bar = plat::ScrollBar::of(v);
  if (!v || !bar || !pDC || v->kind() == plat::fourCC("larr")) {
    SetHandlerResult(false);
    return;
  }
  plat::Rect f = v->frame();
  double length = IsVertical() ? f.size.height : f.size.width;
  // The long side decides. From 60 pixels up the draw is reported as not handled, as it is above
  // when the view, bar or DC is missing.
  if (length >= 60) {
    SetHandlerResult(false);
    return;
  }
  if (plat::GraphicsContext* gc = AfxContextFromHdc(pDC->GetSafeHdc())) bar->drawNothingToScroll(gc);
}

CWnd* CScrollBar::NotifyWindow() {
  // The parent is remembered once found, so a later change of parent does not redirect
  // notifications. While there is no parent the field stays null and the next call looks again.
  if (!m_pNotifyWnd) m_pNotifyWnd = m_pParent;
  return m_pNotifyWnd;
}

void CScrollBar::OnControlValueFieldChanged() {
  if (m_bSettingValue) return;
  CWnd* notify = NotifyWindow();
  if (!notify) return;
  // The position travels in the high word: at position 300 the parameter is 0x012C0005, 0x012C
  // being 300 and 5 being SB_THUMBTRACK.
  notify->SendMessage(IsVertical() ? WM_VSCROLL : WM_HSCROLL, WPARAM((UINT(GetScrollPos()) << 16) | SB_THUMBTRACK),
                      reinterpret_cast<LPARAM>(m_hWnd));
}

// Calls the handler directly instead of sending a message, and passes this bar so that the
// receiver can tell which one it was; CScrollView compares it with its own bar. For line and page
// codes the position is the current one, and moving the bar is left to the receiver.
void CScrollBar::Track(UINT nCode) {
  CWnd* notify = NotifyWindow();
  if (!notify) return;
  if (IsVertical())
    notify->OnVScroll(nCode, GetScrollPos(), this);
  else
    notify->OnHScroll(nCode, GetScrollPos(), this);
}

void CScrollBar::OnUp() { Track(SB_LINEUP); }
void CScrollBar::OnDown() { Track(SB_LINEDOWN); }
void CScrollBar::OnPageUp() { Track(SB_PAGEUP); }
void CScrollBar::OnPageDown() { Track(SB_PAGEDOWN); }
void CScrollBar::OnIndicator() { Track(SB_THUMBTRACK); }
