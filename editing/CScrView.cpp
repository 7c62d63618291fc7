// CScrView: scaled scroll bars, line and page steps, the strips, the wheel.
#include "editing/CScrView.h"

#include <algorithm>
#include <climits>

#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/Win32Windows.h"

IMPLEMENT_DYNCREATE(CScrView, CView)

namespace {
// Bit of the wheel flags that OnMouseWheel reads as a horizontal turn.
constexpr UINT kWheelHorizontal = 0x8000;
}  // namespace

BEGIN_MESSAGE_MAP(CScrView, CView)
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_SIZE()
  ON_WM_MOUSEWHEEL()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CScrView::CScrView()
    : m_scrollRange(0, 0),
      m_totalSize(0, 0),
      m_pageSize(0, 0),
      m_lineSize(0, 0),
      m_barMax(0, 0),
      m_lastMouse(0, 0),
      m_topStrip(0),
      m_leftStrip(0),
      m_scaleX(1),
      m_scaleY(1) {}

// Everything the bars need is derived here in a fixed order: page, range, scale, bar maximum. With
// a total of 100000 and a page of 1000 the range is 99000, the scale 99000 / 32760 + 1 = 4 and the
// bar maximum 24750.
void CScrView::SetScrollSizes(SIZE total, SIZE line) {
  CRect client;
  GetClientRect(&client);
  // Read before the scales change: the bars still hold positions in the old units, and multiplying
  // them by a new scale would give another place.
  const CPoint at = GetScrollPosition();
  m_totalSize = total;
  m_lineSize = line;
  m_pageSize = CSize(client.Width() - m_leftStrip, client.Height() - m_topStrip);
  m_scrollRange = CSize(std::max(0, int(total.cx) - m_pageSize.cx), std::max(0, int(total.cy) - m_pageSize.cy));
  m_scaleX = ScaleFor(m_scrollRange.cx);
  m_scaleY = ScaleFor(m_scrollRange.cy);
  m_barMax = CSize(m_scrollRange.cx / m_scaleX, m_scrollRange.cy / m_scaleY);
  if (m_hWnd != nullptr || m_hView != nullptr) UpdateBars();
  // Restoring through the scroll path also limits the old position to the new range, for instance
  // when the content has shrunk.
  OnHScroll2(SB_THUMBTRACK, at.x);
  OnVScroll2(SB_THUMBTRACK, at.y);
}

void CScrView::UpdateBars() {
  struct Axis {
    int bar, barMax, total, page, scale;
  } axes[] = {{SB_HORZ, int(m_barMax.cx), int(m_totalSize.cx), int(m_pageSize.cx), m_scaleX},
              {SB_VERT, int(m_barMax.cy), int(m_totalSize.cy), int(m_pageSize.cy), m_scaleY}};
  for (const Axis& a : axes) {
    if (a.barMax > 0) {
      EnableScrollBarCtrl(a.bar, TRUE);
      SCROLLINFO info = {};
      info.cbSize = sizeof(info);
      info.fMask = SIF_PAGE | SIF_RANGE;
      info.nMin = 0;
      info.nMax = a.total / a.scale;
      info.nPage = UINT(std::max(0, a.page / a.scale));
      // Should the call with a page fail, the bar gets a plain range instead. Without a page its
      // end is the largest position itself, hence barMax and not the total.
      if (!SetScrollInfo(a.bar, &info, TRUE)) SetScrollRange(a.bar, 0, a.barMax, TRUE);
    } else {
      // The content fits on this axis. The position goes to 0 before the bar is disabled, so that
      // GetScrollPosition doesn't keep reporting an old offset.
      SetScrollPos(a.bar, 0, FALSE);
      EnableScrollBarCtrl(a.bar, FALSE);
    }
  }
}

CPoint CScrView::GetScrollPosition() const {
  return CPoint(GetScrollPos(SB_HORZ) * m_scaleX, GetScrollPos(SB_VERT) * m_scaleY);
}

// Positions are rounded down to a whole bar unit: at scale 4 a request for 1003 becomes bar
// position 250 and reads back as 1000.
void CScrView::SetScrollPosition(CPoint logical) {
  OnHScroll2(SB_THUMBTRACK, logical.x);
  OnVScroll2(SB_THUMBTRACK, logical.y);
}

// ---- Bars in logical units --------------------------------------------------------

void CScrView::OnHScroll2(UINT nSBCode, int nLogicalPos) {
  // The 0xFF in the other byte matches no scroll code, so the other axis keeps its place. The
  // division is unsigned, so the position must not be negative.
  OnScroll(MAKEWORD(nSBCode & 0xFF, 0xFF), unsigned(nLogicalPos) / unsigned(m_scaleX), TRUE);
}

void CScrView::OnVScroll2(UINT nSBCode, int nLogicalPos) {
  OnScroll(MAKEWORD(0xFF, nSBCode & 0xFF), unsigned(nLogicalPos) / unsigned(m_scaleY), TRUE);
}

int CScrView::GetScrollPos2(int nBar) const {
  return GetScrollPos(nBar) * (nBar == SB_HORZ ? m_scaleX : m_scaleY);
}

void CScrView::GetScrollRange2(int nBar, int* pMin, int* pMax) const {
  int lo = 0, hi = 0;
  GetScrollRange(nBar, &lo, &hi);
  const int scale = nBar == SB_HORZ ? m_scaleX : m_scaleY;
  if (pMin) *pMin = lo * scale;
  if (pMax) *pMax = hi * scale;
}

int CScrView::GetScrollLimit2(int nBar) {
  int lo = 0, hi = 0;
  GetScrollRange2(nBar, &lo, &hi);
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  if (!GetScrollInfo(nBar, &info, SIF_PAGE)) return hi;
  // The bar's page is in bar units; the maximum is logical.
  const int scale = nBar == SB_HORZ ? m_scaleX : m_scaleY;
  // The last position is where the page touches the end. With a total of 100000, a page of 1000
  // and scale 4 the bar holds 25000 and 250, which gives 100000 + 1 - 1000 = 99001.
  return std::max(0, hi + 1 - int(info.nPage) * scale);
}

// ---- Scrolling -----------------------------------------------------------------------

BOOL CScrView::OnScroll(UINT nScrollCode, UINT nPos, BOOL doScroll) {
  auto target = [&](UINT code, int current, int line, int page, int scale) -> int {
    switch (code) {
      // A line step is a multiple of the scale and so moves the bar by whole units: a line of 10
      // at scale 4 is 40 logical units and 10 on the bar.
      case SB_LINEUP: return current - line * scale;
      case SB_LINEDOWN: return current + line * scale;
      case SB_PAGEUP: return current - page * scale;
      case SB_PAGEDOWN: return current + page * scale;
      case SB_THUMBTRACK: return int(nPos) * scale;
      case SB_TOP: return 0;
      // Stands for the far end; OnScrollBy cuts it down to the real limit.
      case SB_BOTTOM: return INT_MAX;
      default: return current;
    }
  };
  const CPoint at = GetScrollPosition();
  const long long x = target(LOBYTE(nScrollCode), at.x, m_lineSize.cx, m_pageSize.cx, m_scaleX);
  const long long y = target(HIBYTE(nScrollCode), at.y, m_lineSize.cy, m_pageSize.cy, m_scaleY);
  auto delta = [](long long to, int from) {
    return int(std::clamp<long long>(to - from, INT_MIN, INT_MAX));
  };
  return OnScrollBy(CSize(delta(x, at.x), delta(y, at.y)), doScroll);
}

// An axis counts as present if it has a bar control or the window style for one; otherwise its
// position stays. With doScroll false nothing moves and the result is still TRUE.
BOOL CScrView::OnScrollBy(CSize sizeScroll, BOOL doScroll) {
  const DWORD style = GetStyle();
  CScrollBar* horz = GetScrollBarCtrl(SB_HORZ);
  CScrollBar* vert = GetScrollBarCtrl(SB_VERT);
  const bool hasHorz = horz != nullptr || (style & WS_HSCROLL);
  const bool hasVert = vert != nullptr || (style & WS_VSCROLL);
  const CPoint at = GetScrollPosition();
  auto moved = [this](int current, int delta, int bar, int scale) {
    // Widened before multiplying, since the limit is in bar units and its logical value may be
    // large.
    const long long limit = static_cast<long long>(GetScrollLimit(bar)) * scale;
    return int(std::clamp<long long>(static_cast<long long>(current) + delta, 0, std::max(0LL, limit)));
  };
  const int x = hasHorz ? moved(at.x, sizeScroll.cx, SB_HORZ, m_scaleX) : at.x;
  const int y = hasVert ? moved(at.y, sizeScroll.cy, SB_VERT, m_scaleY) : at.y;
  if (!doScroll) return TRUE;
  CRect client;
  GetClientRect(&client);
  CRect body(m_leftStrip, m_topStrip, client.right, client.bottom);
  // Content moves against the position: going from 100 to 140 shifts the pixels by -40. The
  // rectangle leaves out both strips, which are shifted separately below, each along one axis. The
  // corner where they meet belongs to none of the three rectangles and stays put.
  ScrollWindow(at.x - x, at.y - y, &body, &body);
  if (x != at.x) {
    SetScrollPos(SB_HORZ, x / m_scaleX, TRUE);
    if (m_topStrip > 0) {
      CRect strip(m_leftStrip, 0, client.right, m_topStrip);
      ScrollWindow(at.x - x, 0, &strip, &strip);
    }
  }
  if (y != at.y) {
    SetScrollPos(SB_VERT, y / m_scaleY, TRUE);
    if (m_leftStrip >= 1) {
      CRect strip(0, m_topStrip, m_leftStrip, client.bottom);
      ScrollWindow(0, at.y - y, &strip, &strip);
    }
  }
  return TRUE;
}

// The position from the bar is already in bar units, so it goes to OnScroll undivided, unlike in
// OnHScroll2.
void CScrView::OnHScroll(UINT nSBCode, int nPos, CScrollBar*) {
  OnScroll(MAKEWORD(nSBCode & 0xFF, 0xFF), UINT(nPos), TRUE);
}

void CScrView::OnVScroll(UINT nSBCode, int nPos, CScrollBar*) {
  OnScroll(MAKEWORD(0xFF, nSBCode & 0xFF), UINT(nPos), TRUE);
}

// Puts the drawing origin behind the strips and, on screen, back by the scroll position: a left
// strip of 20 at position 300 gives -280. Printing ignores the scroll position.
void CScrView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  if (pDC == nullptr) return;
  CPoint origin(m_leftStrip, m_topStrip);
  if (!pDC->IsPrinting()) origin -= GetScrollPosition();
  pDC->SetViewportOrg(origin);
  CView::OnPrepareDC(pDC, pInfo);
}

// The stored sizes are passed in again because the page, and with it the range and scales, depends
// on the client area.
void CScrView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  SetScrollSizes(m_totalSize, m_lineSize);
}

void CScrView::OnMouseMove(UINT nFlags, CPoint point) {
  m_lastMouse = point;
  CView::OnMouseMove(nFlags, point);
}

// One message is one step, whatever the size of zDelta; zero counts as down. With the control key
// a vertical turn zooms and a horizontal one does neither.
BOOL CScrView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  const bool horizontal = (nFlags & kWheelHorizontal) != 0;
  if (!(nFlags & MK_CONTROL)) {
    if (horizontal)
      OnHScroll2(zDelta <= 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    else
      OnVScroll2(zDelta <= 0 ? SB_LINEDOWN : SB_LINEUP, 0);
  } else if (!horizontal) {
    if (zDelta <= 0)
      ZoomOut();
    else
      ZoomIn();
  }
  // Cursor feedback follows the moved content.
  PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(m_lastMouse.x, m_lastMouse.y));
  return CView::OnMouseWheel(nFlags, zDelta, pt);
}
