// CScrollView: scroll sizes, positions, the bars, scrolling and the wheel.
#include "framework/windows/CScrollView.h"

#include <climits>

#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/Win32Windows.h"

IMPLEMENT_DYNAMIC(CScrollView, CView)

namespace {
// The framework's fixed scroll-bar thickness.
constexpr int kScrollBarSize = 15;
// The parent's answer to "what is my client rectangle" (0: none).
constexpr UINT kRecalcParent = 0x0368;
// Bit of the wheel flags that makes DoMouseWheel scroll sideways.
constexpr UINT kWheelHorizontal = 0x8000;
}  // namespace

// A zero page or line extent asks SetScrollSizes to derive one from the total.
const CSize CScrollView::sizeDefault(0, 0);

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_MESSAGE(WM_MBUTTONDOWN, OnMButtonDownMessage)
END_MESSAGE_MAP()

CScrollView::CScrollView()
    : m_pAnchorWindow(nullptr),
      m_nMapMode(0),
      m_totalLog(0, 0),
      m_totalDev(0, 0),
      m_pageDev(0, 0),
      m_lineDev(0, 0),
      m_bCenter(FALSE),
      m_bInsideUpdate(FALSE) {}

CScrollView::~CScrollView() {
  // The view owns the anchor window. When the anchor ends itself in OnTimer it first clears this
  // pointer, so it is not deleted twice.
  delete m_pAnchorWindow;
  m_pAnchorWindow = nullptr;
}

// ---- Sizes --------------------------------------------------------------------

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const CSize& sizePage, const CSize& sizeLine) {
  const int oldMode = m_nMapMode;
  m_nMapMode = nMapMode;
  // The logical size keeps its sign, while the device sizes below get positive heights, since the
  // bars count upwards from 0.
  m_totalLog = sizeTotal;
  m_totalDev = sizeTotal;
  m_pageDev = sizePage;
  m_lineDev = sizeLine;
  if (m_totalDev.cy < 0) m_totalDev.cy = -m_totalDev.cy;
  if (m_pageDev.cy < 0) m_pageDev.cy = -m_pageDev.cy;
  if (m_lineDev.cy < 0) m_lineDev.cy = -m_lineDev.cy;
  // Page comes before line because a missing line is a tenth of the page. A total of 1000 x -2000
  // with no page or line gives pages of 100 x 200 and lines of 10 x 20.
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx == 0) m_lineDev.cx = m_pageDev.cx / 10;
  if (m_lineDev.cy == 0) m_lineDev.cy = m_pageDev.cy / 10;
  // Before the window exists the sizes are just stored; OnSize applies them to the bars later.
  if (m_hView) {
    UpdateBars();
    if (oldMode != m_nMapMode) Invalidate(TRUE);
  }
}

void CScrollView::SetScaleToFitSize(SIZE sizeTotal) {
  m_nMapMode = MM_SCALETOFIT;
  m_totalLog = sizeTotal;
  // The bars are reset and switched off before the client area is measured, so that the scaled
  // size can use the room they took.
  if (m_hWnd && (GetStyle() & (WS_HSCROLL | WS_VSCROLL))) {
    SetScrollPos(SB_HORZ, 0);
    SetScrollPos(SB_VERT, 0);
    EnableScrollBarCtrl(SB_BOTH, FALSE);
  }
  CRect client;
  GetClientRect(&client);
  // With the total equal to the client size, GetScrollBarState finds nothing to scroll and
  // UpdateBars leaves both bars off.
  m_totalDev = client.Size();
  if (m_hWnd) {
    UpdateBars();
    Invalidate(TRUE);
  }
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

// ---- Positions ----------------------------------------------------------------

CPoint CScrollView::GetDeviceScrollPosition() const { return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)); }

CPoint CScrollView::GetScrollPosition() const {
  if (m_nMapMode == MM_SCALETOFIT) return CPoint(0, 0);
  CPoint pt = GetDeviceScrollPosition();
  // Centred content smaller than the client has a negative position: 300 wide in a client of 400
  // gives -50, the opposite of the origin of 50 that OnPrepareDC sets.
  if (m_bCenter) {
    CRect client;
    GetClientRect(&client);
    if (m_totalDev.cx < client.Width()) pt.x = -((client.Width() - m_totalDev.cx) / 2);
    if (m_totalDev.cy < client.Height()) pt.y = -((client.Height() - m_totalDev.cy) / 2);
  }
  return pt;
}

void CScrollView::ScrollToPosition(POINT pt) {
  const int xMax = GetScrollLimit(SB_HORZ);
  const int yMax = GetScrollLimit(SB_VERT);
  if (pt.x < 0)
    pt.x = 0;
  else if (pt.x > xMax)
    pt.x = xMax;
  if (pt.y < 0)
    pt.y = 0;
  else if (pt.y > yMax)
    pt.y = yMax;
  ScrollToDevicePosition(pt);
}

// Does not limit the position itself; ScrollToPosition and UpdateBars do so before calling. The
// contents move against the scroll direction: going from 100 to 130 shifts them by -30.
void CScrollView::ScrollToDevicePosition(POINT ptDev) {
  const int xOrig = GetScrollPos(SB_HORZ);
  SetScrollPos(SB_HORZ, ptDev.x);
  const int yOrig = GetScrollPos(SB_VERT);
  SetScrollPos(SB_VERT, ptDev.y);
  ScrollWindow(xOrig - ptDev.x, yOrig - ptDev.y);
}

void CScrollView::CenterOnPoint(CPoint ptCenter) {
  CRect client;
  GetClientRect(&client);
  // Puts the point in the middle: x 500 in a client 400 wide asks for position 300. An axis
  // without its scroll style goes to 0, and the others are held between 0 and the limit.
  int x = ptCenter.x - client.Width() / 2;
  int y = ptCenter.y - client.Height() / 2;
  const DWORD style = GetStyle();
  if (!(style & WS_HSCROLL) || x < 0)
    x = 0;
  else if (x > GetScrollLimit(SB_HORZ))
    x = GetScrollLimit(SB_HORZ);
  if (!(style & WS_VSCROLL) || y < 0)
    y = 0;
  else if (y > GetScrollLimit(SB_VERT))
    y = GetScrollLimit(SB_VERT);
  SetScrollPos(SB_HORZ, x);
  SetScrollPos(SB_VERT, y);
}

void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush) {
  if (!pDC) return;
  CRect client;
  GetClientRect(&client);
  CRect right = client;
  right.left = m_totalDev.cx;
  if (!right.IsRectEmpty()) pDC->FillRect(&right, pBrush);
  CRect below = client;
  below.top = m_totalDev.cy;
  // The strip on the right already covers the full height, so this one ends at the content's width
  // and the corner is not filled twice.
  below.right = m_totalDev.cx;
  if (!below.IsRectEmpty()) pDC->FillRect(&below, pBrush);
}

void CScrollView::ResizeParentToFit(BOOL bShrinkOnly) {
  CWnd* frame = GetParentFrame();
  if (!frame) return;
  // Window and client rectangles are taken as equal (CalcWindowRect does
  // nothing here).
  CRect client;
  GetClientRect(&client);
  CSize size = m_totalDev;
  if (bShrinkOnly) {
    if (size.cx > client.Width()) size.cx = client.Width();
    if (size.cy > client.Height()) size.cy = client.Height();
  }
  CRect frameRect;
  frame->GetClientRect(&frameRect);
  // The frame changes by the difference between content and view, which keeps room for its other
  // parts. With content 500 wide, a view of 400 and a frame of 420, the frame becomes 520; with
  // bShrinkOnly it stays at 420.
  const CSize grow(size.cx - client.Width(), size.cy - client.Height());
  frame->SetWindowPos(nullptr, 0, 0, frameRect.Width() + grow.cx, frameRect.Height() + grow.cy,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CScrollView::CheckScrollBars(BOOL& bHasHorzBar, BOOL& bHasVertBar) const {
  const DWORD style = GetStyle();
  CScrollBar* horz = GetScrollBarCtrl(SB_HORZ);
  CScrollBar* vert = GetScrollBarCtrl(SB_VERT);
  bHasHorzBar = (horz && horz->IsWindowEnabled()) || (style & WS_HSCROLL);
  bHasVertBar = (vert && vert->IsWindowEnabled()) || (style & WS_VSCROLL);
}

// ---- Drawing preparation -------------------------------------------------------

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  if (!pDC) return;
  if (m_nMapMode != MM_SCALETOFIT) {
    pDC->SetMapMode(m_nMapMode);
  } else {
    // The mode must be set before the extents, which GDI ignores in the fixed modes. The whole
    // logical size is then stretched over the client area: 1000 units across 500 pixels draw at
    // half size.
    pDC->SetMapMode(8 /* MM_ANISOTROPIC */);
    pDC->SetWindowExt(m_totalLog);
    pDC->SetViewportExt(m_totalDev);
  }
  CPoint origin(0, 0);
  // A printed page starts at origin 0, whatever the view's scroll position. On screen a position
  // of (0, 200) gives the origin (0, -200), which moves the content up.
  if (!pDC->IsPrinting()) {
    origin = -GetDeviceScrollPosition();
    if (m_bCenter) {
      CRect client;
      GetClientRect(&client);
      if (m_totalDev.cx < client.Width()) origin.x = (client.Width() - m_totalDev.cx) / 2;
      if (m_totalDev.cy < client.Height()) origin.y = (client.Height() - m_totalDev.cy) / 2;
    }
  }
  pDC->SetViewportOrg(origin);
  CView::OnPrepareDC(pDC, pInfo);
}

// ---- Bars -------------------------------------------------------------------------

void CScrollView::UpdateBars() {
  // Changing the bars can resize the view, and OnSize calls back here. The flag stops that
  // recursion, and Guard clears it on each way out, including the early return below.
  if (m_bInsideUpdate) return;
  m_bInsideUpdate = TRUE;
  struct Guard {
    BOOL& flag;
    ~Guard() { flag = FALSE; }
  } guard{m_bInsideUpdate};

  CRect rectClient;
  bool calcClient = true;
  // A nonzero answer means that the parent has supplied the client rectangle. The bars are then
  // treated as lying outside it, so GetScrollBarState does not enlarge the ranges for them.
  if (CWnd* parent = GetParent())
    if (parent->SendMessage(kRecalcParent, 0, reinterpret_cast<LPARAM>(&rectClient)) != 0) calcClient = false;

  CSize sizeClient, sizeSb;
  if (calcClient) {
    // There is no room for bars beside any content, so they are switched off and the ranges stay
    // as they are. A client area that is still empty leaves the bars alone too.
    if (!GetTrueClientSize(sizeClient, sizeSb)) {
      CRect client;
      GetClientRect(&client);
      if (client.right > 0 && client.bottom > 0) EnableScrollBarCtrl(SB_BOTH, FALSE);
      return;
    }
  } else {
    GetScrollBarSizes(sizeSb);
    sizeClient = rectClient.Size();
  }

  CSize needSb, sizeRange;
  CPoint ptMove;
  GetScrollBarState(sizeClient, needSb, sizeRange, ptMove, calcClient);
  if (needSb.cx) sizeClient.cy -= sizeSb.cy;
  if (needSb.cy) sizeClient.cx -= sizeSb.cx;

  // The structure below carries page and range but no position, so the position, already limited
  // to the new range, is set here.
  ScrollToDevicePosition(ptMove);

  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_PAGE | SIF_RANGE;
  info.nMin = 0;
  EnableScrollBarCtrl(SB_HORZ, needSb.cx != 0);
  if (needSb.cx) {
    // With a page of the client's size, a maximum of total - 1 makes the last position total -
    // client: 1000 in 400 gives 999 - 399 = 600. The fallback has no page, so it passes that
    // difference itself as the range.
    info.nMax = m_totalDev.cx - 1;
    info.nPage = UINT(sizeClient.cx);
    if (!SetScrollInfo(SB_HORZ, &info, TRUE)) SetScrollRange(SB_HORZ, 0, sizeRange.cx, TRUE);
  }
  EnableScrollBarCtrl(SB_VERT, needSb.cy != 0);
  if (needSb.cy) {
    info.nMax = m_totalDev.cy - 1;
    info.nPage = UINT(sizeClient.cy);
    if (!SetScrollInfo(SB_VERT, &info, TRUE)) SetScrollRange(SB_VERT, 0, sizeRange.cy, TRUE);
  }
}

void CScrollView::GetScrollBarSizes(CSize& sizeSb) {
  // Note the crossing: cx is the width taken by the vertical bar, cy the height taken by the
  // horizontal one. A bar that is a separate control takes nothing from this view, hence 0.
  sizeSb.cx = GetScrollBarCtrl(SB_VERT) == nullptr ? kScrollBarSize : 0;
  sizeSb.cy = GetScrollBarCtrl(SB_HORZ) == nullptr ? kScrollBarSize : 0;
}

BOOL CScrollView::GetTrueClientSize(CSize& size, CSize& sizeSb) {
  CRect client;
  GetClientRect(&client);
  size = client.Size();
  GetScrollBarSizes(sizeSb);
  const DWORD style = GetStyle();
  // Adds back the room of bars now showing, so that the decision starts from a view without bars:
  // a client 385 wide beside a vertical bar counts as 400.
  if (style & WS_VSCROLL) size.cx += sizeSb.cx;
  if (style & WS_HSCROLL) size.cy += sizeSb.cy;
  return size.cx > sizeSb.cx && size.cy > sizeSb.cy;
}

void CScrollView::GetScrollBarState(CSize sizeClient, CSize& needSb, CSize& sizeRange, CPoint& ptMove,
                                    BOOL bInsideClient) {
  CSize sizeSb;
  GetScrollBarSizes(sizeSb);
  // One bar can make the other necessary. Take a total of 395 x 500 in a client of 400 x 300: the
  // ranges are -5 and 200, so a vertical bar is needed. Its 15 pixels raise the horizontal range
  // to 10, which calls for the horizontal bar as well, and that raises the vertical range to 215.
  sizeRange = m_totalDev - sizeClient;
  ptMove = GetDeviceScrollPosition();
  bool needH = sizeRange.cx > 0;
  if (!needH)
    ptMove.x = 0;
  else if (bInsideClient)
    sizeRange.cy += sizeSb.cy;
  bool needV = sizeRange.cy > 0;
  if (!needV)
    ptMove.y = 0;
  else if (bInsideClient)
    sizeRange.cx += sizeSb.cx;
  if (needV && !needH && sizeRange.cx > 0) {
    needH = true;
    sizeRange.cy += sizeSb.cy;
  }
  // Limits the position last, when both ranges are final, so a view that has grown does not stay
  // scrolled past its end.
  if (sizeRange.cx > 0 && ptMove.x >= sizeRange.cx) ptMove.x = sizeRange.cx;
  if (sizeRange.cy > 0 && ptMove.y >= sizeRange.cy) ptMove.y = sizeRange.cy;
  needSb.cx = needH ? 1 : 0;
  needSb.cy = needV ? 1 : 0;
}

// ---- Handlers ----------------------------------------------------------------------

void CScrollView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  if (m_nMapMode == MM_SCALETOFIT)
    SetScaleToFitSize(m_totalLog);
  else
    UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  // The bar itself gets the first chance to handle the message. After that a bar that is not this
  // view's own is ignored; null matches when the view has no separate control.
  if (pScrollBar && pScrollBar->SendChildNotifyLastMsg()) return;
  if (pScrollBar != GetScrollBarCtrl(SB_HORZ)) return;
  // The low byte carries the horizontal code and the high byte the vertical one. 0xFF fills the
  // unused byte because 0 is a real code, SB_LINEUP, while 0xFF falls to the default case in
  // OnScroll and leaves that axis in place.
  OnScroll(MAKEWORD(nSBCode & 0xFF, 0xFF), UINT(nPos), TRUE);
}

void CScrollView::OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  if (pScrollBar && pScrollBar->SendChildNotifyLastMsg()) return;
  if (pScrollBar != GetScrollBarCtrl(SB_VERT)) return;
  OnScroll(MAKEWORD(0xFF, nSBCode & 0xFF), UINT(nPos), TRUE);
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
  // One axis: its new position, and whether its bar is set.
  auto step = [&](UINT code, int old, int line, int page, int& pos) -> bool {
    switch (code) {
      case SB_LINEUP: pos = old - line; return true;
      case SB_LINEDOWN: pos = old + line; return true;
      case SB_PAGEUP: pos = old - page; return true;
      case SB_PAGEDOWN: pos = old + page; return true;
      // The bar already stands where the user dragged it, so only the new position is reported and
      // the bar is not set again.
      case SB_THUMBTRACK: pos = int(nPos); return false;
      case SB_TOP: pos = 0; return true;
      // Larger than any real position; CScrollBar::SetScrollPos cuts it down to its limit.
      case SB_BOTTOM: pos = INT_MAX; return true;
      default: pos = old; return false;
    }
  };
  const int xOrig = GetScrollPos(SB_HORZ);
  const int yOrig = GetScrollPos(SB_VERT);
  // These hold the requested positions, not the ones the bars accepted. The subtraction below is
  // done in unsigned because INT_MAX minus a negative position would overflow an int.
  int x = xOrig, y = yOrig;
  if (step(LOBYTE(nScrollCode), xOrig, m_lineDev.cx, m_pageDev.cx, x)) SetScrollPos(SB_HORZ, x, TRUE);
  if (step(HIBYTE(nScrollCode), yOrig, m_lineDev.cy, m_pageDev.cy, y)) SetScrollPos(SB_VERT, y, TRUE);
  // The differences are not clamped: scrolling only redraws.
  const BOOL result = OnScrollBy(CSize(int(unsigned(x) - unsigned(xOrig)), int(unsigned(y) - unsigned(yOrig))),
                                 bDoScroll);
  if (result && bDoScroll) UpdateWindow();
  return result;
}

BOOL CScrollView::OnScrollBy(CSize, BOOL bDoScroll) {
  // The distance is not needed for a full redraw: OnPrepareDC reads the bars' positions again when
  // the view paints.
  if (bDoScroll) InvalidateRect(nullptr, TRUE);
  return TRUE;
}

BOOL CScrollView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // Returning FALSE leaves the message unhandled, both with Shift or Control held and when the
  // view sits in a splitter.
  if (nFlags & (MK_SHIFT | MK_CONTROL)) return FALSE;
  if (GetParentSplitter(this, TRUE)) return FALSE;
  return DoMouseWheel(nFlags, zDelta, pt);
}

BOOL CScrollView::DoMouseWheel(UINT nFlags, short zDelta, CPoint) {
  // The sign alone picks the direction; the size of zDelta has no effect.
  const UINT code = zDelta > 0 ? SB_LINEUP : SB_LINEDOWN;
  if (nFlags & kWheelHorizontal) {
    const int saved = m_lineDev.cx;
    // OnScroll reads the step from this field, so it is doubled for one call and then put back: a
    // line of 10 moves 20 per wheel message.
    m_lineDev.cx *= 2;
    OnHScroll(code, 0, GetScrollBarCtrl(SB_HORZ));
    m_lineDev.cx = saved;
  } else {
    const int saved = m_lineDev.cy;
    m_lineDev.cy *= 2;
    OnVScroll(code, 0, GetScrollBarCtrl(SB_VERT));
    m_lineDev.cy = saved;
  }
  return TRUE;
}

CSize CScrollView::GetWheelScrollDistance(CSize sizeDistance, BOOL bHorz, BOOL bVert) {
  // A tenth of the distance, with the fraction dropped: 50 pixels give 5, and fewer than 10 give
  // 0. An axis that is not asked for stays at 0.
  return CSize(bHorz ? sizeDistance.cx / 10 : 0, bVert ? sizeDistance.cy / 10 : 0);
}

BOOL CScrollView::HandleMButtonDown(UINT, LPARAM) { return FALSE; }

LRESULT CScrollView::OnMButtonDownMessage(WPARAM wParam, LPARAM lParam) {
  return HandleMButtonDown(UINT(wParam), lParam);
}

// ---- The anchor window ---------------------------------------------------------------

_AFX_MOUSEANCHORWND::_AFX_MOUSEANCHORWND(CPoint& ptAnchor)
    : m_ptAnchor(ptAnchor), m_nAnchorID(0), m_bQuitTracking(FALSE), m_hcurSave(nullptr), m_pOwner(nullptr) {}

void _AFX_MOUSEANCHORWND::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != 10 || !m_pOwner) return;
  CPoint pt;
  ::GetCursorPos(&pt);
  CRect rect;
  GetWindowRect(&rect);
  // The anchor's id fixes the axes: 31010 is vertical, 31009 horizontal and 31011 both.
  const bool vert = m_nAnchorID == 31010 || m_nAnchorID == 31011;
  const bool horz = m_nAnchorID == 31009 || m_nAnchorID == 31011;
  UINT cursor = 0;
  if (vert && pt.y < rect.top) cursor = 30999;
  if (vert && pt.y > rect.bottom) cursor = 31005;
  // With a vertical cursor already chosen, left and right are its neighbours: above and to the
  // left gives 30998, below and to the right 31006. Without one, the plain sideways cursors are
  // used.
  if (horz && pt.x < rect.left) cursor = cursor ? cursor - 1 : 31001;
  if (horz && pt.x > rect.right) cursor = cursor ? cursor + 1 : 31003;
  if (m_bQuitTracking) {
    KillTimer(10);
    ReleaseCapture();
    ::SetCursor(nullptr);
    // The owner is copied to a local because the members cannot be used once the object is
    // deleted. The object deletes itself only if the owner still points to it, and must return
    // straight after.
    CScrollView* owner = m_pOwner;
    DestroyWindow();
    if (owner->m_pAnchorWindow == this) {
      owner->m_pAnchorWindow = nullptr;
      delete this;
    }
    return;
  }
  // The pointer is within the anchor, or off it along an axis that does not scroll, so nothing
  // moves.
  if (cursor == 0) {
    ::SetCursor(m_hcurSave);
    return;
  }
  ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCE(cursor)));
  // Measured from the nearest edge of the anchor, not its centre: with the right edge at 432, a
  // pointer at 482 gives 50.
  CSize distance(0, 0);
  if (pt.x < rect.left) distance.cx = pt.x - rect.left;
  if (pt.x > rect.right) distance.cx = pt.x - rect.right;
  if (pt.y < rect.top) distance.cy = pt.y - rect.top;
  if (pt.y > rect.bottom) distance.cy = pt.y - rect.bottom;
  distance = m_pOwner->GetWheelScrollDistance(distance, horz, vert);
  // The anchor is hidden while the view scrolls and repaints, then shown again on top, its corner
  // 16 pixels left of and above the anchor point, without taking activation.
  ShowWindow(SW_HIDE);
  m_pOwner->OnScrollBy(distance, TRUE);
  m_pOwner->UpdateWindow();
  SetWindowPos(&wndTop, m_ptAnchor.x - 16, m_ptAnchor.y - 16, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}
