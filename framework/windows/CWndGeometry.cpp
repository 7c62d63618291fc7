// CWnd: geometry, hit testing, device contexts, redrawing, scroll bars and
// timers.
#include <cmath>

#include "framework/drawing/CDC.h"
#include "framework/windows/CWnd.h"

#include "framework/windows/CScrollBar.h"
#include "framework/windows/CWndTimer.h"
#include "framework/windows/Win32Messages.h"
#include "framework/windows/Win32Windows.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
// Fractions are dropped toward zero, not rounded: 10.9 gives 10, and -10.9 gives -10 where a floor
// would give -11.
LONG trunc32(double v) { return LONG(std::trunc(v)); }
// Each edge is truncated on its own, so the width can differ from the truncated real width. Edges
// 0.5 and 10.4 become 0 and 10, a width of 10 for a real width of 9.9.
CRect toCRect(const plat::Rect& r) {
  return CRect(trunc32(r.minX()), trunc32(r.minY()), trunc32(r.maxX()), trunc32(r.maxY()));
}
}  // namespace

// A view is hidden while its frame changes and shown again afterwards, so it ends up visible
// whatever its state was before. A window gets new structure bounds, that is the frame including
// the title bar. The repaint argument is ignored in both cases.
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL) {
  if (plat::View* v = PlatformView()) {
    v->setVisible(false);
    v->setFrame(plat::makeRect(x, y, nWidth, nHeight));
    v->setVisible(true);
  } else if (plat::Window* w = PlatformWindow()) {
    w->setBounds(plat::Window::kStructureRegion, plat::makeRect(x, y, nWidth, nHeight));
  }
}

void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) {
  // Edges become origin plus size: (10, 20, 110, 70) moves to 10, 20 with size 100 by 50. A null
  // rectangle changes nothing.
  if (r) MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  if (plat::View* v = PlatformView()) {
    // Starting from the current frame lets SWP_NOMOVE or SWP_NOSIZE keep its half of the geometry
    // while the other half is replaced.
    plat::Rect f = v->frame();
    if (!(nFlags & SWP_NOMOVE)) f.origin = plat::Point{double(x), double(y)};
    if (!(nFlags & SWP_NOSIZE)) f.size = plat::Size{double(cx), double(cy)};
    v->setFrame(f);
    if (nFlags & SWP_SHOWWINDOW) v->setVisible(true);
    // Tested after SWP_SHOWWINDOW, so the view ends up hidden if both flags are given. The window
    // branch below uses the same order.
    if (nFlags & SWP_HIDEWINDOW) v->setVisible(false);
    return TRUE;
  }
  plat::Window* w = PlatformWindow();
  // With neither a view nor a window there is nothing to place, yet the call still reports
  // success.
  if (!w) return TRUE;
  plat::Rect s;
  w->getBounds(plat::Window::kStructureRegion, &s);
  if (!(nFlags & SWP_NOMOVE)) s.origin = plat::Point{double(x), double(y)};
  if (!(nFlags & SWP_NOSIZE)) s.size = plat::Size{double(cx), double(cy)};
  // Bounds are written only if at least one half may change. A call that just shows, hides or
  // raises the window leaves them alone.
  if (!(nFlags & SWP_NOMOVE) || !(nFlags & SWP_NOSIZE)) w->setBounds(plat::Window::kStructureRegion, s);
  if (nFlags & SWP_SHOWWINDOW) w->show();
  if (nFlags & SWP_HIDEWINDOW) w->hide();
  // Only the address of wndTop raises the window; any other pWndInsertAfter has no effect on the
  // order. Views return earlier, so the argument is not looked at for them.
  if (!(nFlags & SWP_NOZORDER) && pWndInsertAfter == &wndTop) w->select();
  return TRUE;
}

// Gives screen coordinates. A window reports its structure bounds; a view adds up the origins of
// its superviews, the content view and the window. If the handle is invalid or the view is in no
// window, the rectangle stays as the caller passed it.
void CWnd::GetWindowRect(LPRECT lpRect) const {
  if (!lpRect || !IsWindow(m_hWnd)) return;
  if (plat::Window* w = plat::Window::fromHandle(PlatHandle(m_hWnd))) {
    plat::Rect s;
    if (w->getBounds(plat::Window::kStructureRegion, &s) == plat::kNoErr) *lpRect = toCRect(s);
    return;
  }
  plat::View* v = PlatformView();
  if (!v || !v->window()) return;
  double x = v->frame().origin.x, y = v->frame().origin.y;
  // The walk stops before the content view, whose origin is added once after the loop; including
  // it here would count it twice.
  for (plat::View* s = v->superview(); s && s != v->window()->contentView(); s = s->superview()) {
    // A superview placed at -1000 or beyond on either axis is left out of the sum on both axes.
    // With origins 20 and -5000 in the chain, only the 20 counts.
    if (s->frame().origin.x <= -1000 || s->frame().origin.y <= -1000) continue;
    x += s->frame().origin.x;
    y += s->frame().origin.y;
  }
  plat::Point content = v->window()->contentView()->frame().origin;
  plat::Rect structure;
  v->window()->getBounds(plat::Window::kStructureRegion, &structure);
  x += content.x + structure.origin.x;
  y += content.y + structure.origin.y;
  *lpRect = CRect(trunc32(x), trunc32(y), trunc32(x + v->frame().size.width), trunc32(y + v->frame().size.height));
}

// The result starts at 0, 0, so right and bottom are the width and height. A view uses its frame
// size and a window its content region, without title bar or borders.
void CWnd::GetClientRect(LPRECT lpRect) const {
  if (!lpRect) return;
  if (plat::View* v = PlatformView()) {
    *lpRect = CRect(0, 0, trunc32(v->frame().size.width), trunc32(v->frame().size.height));
  } else if (plat::Window* w = PlatformWindow()) {
    plat::Rect c;
    if (w->getBounds(plat::Window::kContentRegion, &c) == plat::kNoErr)
      *lpRect = CRect(0, 0, trunc32(c.size.width), trunc32(c.size.height));
  }
}

void CWnd::ClientToScreen(LPPOINT p) const {
  if (!p) return;
  if (plat::View* v = PlatformView()) {
    // The null target asks for window coordinates, which is why the structure origin is added
    // next. The sum is truncated once, at the end: 30.6 in a window at 100.6 gives 131, not 130.
    plat::Point q = plat::View::convertPoint(plat::Point{double(p->x), double(p->y)}, v, nullptr);
    plat::Rect s;
    v->window()->getBounds(plat::Window::kStructureRegion, &s);
    p->x = trunc32(q.x + s.origin.x);
    p->y = trunc32(q.y + s.origin.y);
  } else if (plat::Window* w = PlatformWindow()) {
    plat::Rect c;
    w->getBounds(plat::Window::kContentRegion, &c);
    // A window's client area begins at the origin of its content region, so a plain offset is
    // enough and no view conversion is needed.
    p->x += trunc32(c.origin.x);
    p->y += trunc32(c.origin.y);
  }
}

void CWnd::ClientToScreen(LPRECT r) const {
  if (!r) return;
  // RECT holds left, top, right and bottom in a row, so each pair can be read as a POINT. The cast
  // also selects the point overload. Both corners get the same conversion.
  ClientToScreen(reinterpret_cast<LPPOINT>(&r->left));
  ClientToScreen(reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::ScreenToClient(LPPOINT p) const {
  if (!p) return;
  if (plat::View* v = PlatformView()) {
    plat::Rect s;
    v->window()->getBounds(plat::Window::kStructureRegion, &s);
    // The reverse of ClientToScreen: the window's structure origin has to come off before the
    // conversion, because the null source stands for window coordinates, not screen coordinates.
    plat::Point q = plat::View::convertPoint(plat::Point{p->x - s.origin.x, p->y - s.origin.y}, nullptr, v);
    p->x = trunc32(q.x);
    p->y = trunc32(q.y);
  } else if (plat::Window* w = PlatformWindow()) {
    plat::Rect c;
    w->getBounds(plat::Window::kContentRegion, &c);
    p->x -= trunc32(c.origin.x);
    p->y -= trunc32(c.origin.y);
  }
}

void CWnd::ScreenToClient(LPRECT r) const {
  if (!r) return;
  ScreenToClient(reinterpret_cast<LPPOINT>(&r->left));
  ScreenToClient(reinterpret_cast<LPPOINT>(&r->right));
}

// Only the left and top edges are moved in; right and bottom stay as reported. A desktop of (0, 0,
// 1440, 900) gives (117, 92, 1440, 900).
CRect CWnd::GetMaximizeRect() const {
  RECT desk = {0, 0, 0, 0};
  SystemParametersInfoA(48, 0, &desk, 0);
  return CRect(desk.left + 117, desk.top + 92, desk.right, desk.bottom);
}

// The point is in screen coordinates. A view can only answer HTCLIENT or HTNOWHERE, while a window
// is checked region by region.
LRESULT CWnd::OnNcHitTest(CPoint point) {
  if (PlatformView()) {
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // PtInRect leaves out the right and bottom edges, unlike the window test below, which counts
    // all four edges as inside.
    return client.PtInRect(point) ? HTCLIENT : HTNOWHERE;
  }
  plat::Window* w = PlatformWindow();
  if (!w) return HTERROR;
  // The first region containing the point wins, so the order matters: the small boxes must precede
  // the larger regions they can overlap. With the title bar first, a click on the zoom box would
  // report HTCAPTION.
  static const struct {
    plat::Window::Region region;
    int hit;
  } kRegions[] = {{plat::Window::kGrowRegion, HTGROWBOX},
                  {plat::Window::kContentRegion, HTCLIENT},
                  {plat::Window::kZoomBoxRegion, HTMAXBUTTON},
                  {plat::Window::kCollapseBoxRegion, HTMINBUTTON},
                  {plat::Window::kTitleBarRegion, HTCAPTION}};
  for (const auto& r : kRegions) {
    plat::Rect b;
    int32_t err = w->getBounds(r.region, &b);
    // A region code that the window rejects as invalid is skipped and the search goes on; any
    // other error ends it with HTERROR.
    if (err == plat::kWindowRegionCodeInvalidErr) continue;
    if (err != plat::kNoErr) return HTERROR;
    CRect q = toCRect(b);
    if (point.x >= q.left && point.x <= q.right && point.y >= q.top && point.y <= q.bottom) return r.hit;
  }
  return HTNOWHERE;
}

// ---- Device contexts --------------------------------------------------------

HDC CWnd::MacGetHDC() {
  // Draws into the view itself or, for a window, into its content view. The context comes with a
  // reference that the caller has to release, as GetDC does once its CDC holds the context.
  plat::View* target = PlatformView();
  if (!target)
    if (plat::Window* w = PlatformWindow()) target = w->contentView();
  return target ? AfxHdcFromContext(target->createDirectContext()) : nullptr;
}

// One CDC is shared by nested calls, and each successful GetDC needs its own ReleaseDC. m_nDCRefs
// counts only the extra users: the first call leaves it at 0, a second makes it 1.
CDC* CWnd::GetDC() {
  if (m_pCachedDC) {
    ++m_nDCRefs;
    return m_pCachedDC;
  }
  HDC hdc = MacGetHDC();
  if (!hdc) return nullptr;
  m_pCachedDC = new CDC(this, hdc);
  AfxContextFromHdc(hdc)->release();  // the device context holds it now
  m_nDCRefs = 0;
  return m_pCachedDC;
}

BOOL CWnd::ReleaseDC(CDC* pDC) {
  // Only the cached CDC is accepted, so a CDC the caller made itself is refused and not deleted.
  if (!pDC || pDC != m_pCachedDC) return FALSE;
  // After two GetDC calls the first release takes the count from 1 to 0 and keeps the CDC; the
  // second finds 0 and deletes it.
  if (m_nDCRefs > 0) {
    --m_nDCRefs;
    return TRUE;
  }
  // The device context drops the last reference: the drawing ends.
  m_pCachedDC = nullptr;
  delete pDC;
  return TRUE;
}

// ---- Redrawing --------------------------------------------------------------

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL) {
  plat::View* target = PlatformView();
  if (!target)
    if (plat::Window* w = PlatformWindow()) target = w->contentView();
  if (!target) return;
  // A null rectangle marks the whole target. Otherwise the edges are turned into a size, so left
  // 10 and right 30 give a width of 20.
  if (lpRect)
    target->setNeedsDisplayInRect(plat::makeRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                                                 lpRect->bottom - lpRect->top));
  else
    target->setNeedsDisplay();
}

void CWnd::Invalidate(BOOL bErase) {
  if (!IsWindow(m_hWnd)) return;
  if (plat::Window* w = plat::Window::fromHandle(PlatHandle(m_hWnd))) {
    // A window draws what is pending at once; the new request follows the
    // erase flag, so Invalidate(FALSE) leaves nothing pending.
    w->update();
    // Only the low byte of the flag counts, so 0x100 is treated like FALSE.
    if (bErase & 0xFF) w->contentView()->setNeedsDisplay();
    return;
  }
  InvalidateRect(nullptr, bErase);
}

// Nothing is drawn inside this call; the window's content view is marked for display as a whole.
void CWnd::UpdateWindow() {
  if (plat::Window* w = PlatformWindow()) w->contentView()->setNeedsDisplay();
}

// The steps run in a fixed order: invalidate, validate, then draw. RDW_INVALIDATE with
// RDW_UPDATENOW therefore marks the area and renders it in the same call. A non-null prgnUpdate
// skips both marking steps and leaves only RDW_UPDATENOW in effect.
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void* prgnUpdate, UINT flags) {
  plat::View* target = PlatformView();
  if (!target)
    if (plat::Window* w = PlatformWindow()) target = w->contentView();
  if (!target) return FALSE;
  if (!prgnUpdate && (flags & RDW_INVALIDATE)) InvalidateRect(lpRectUpdate, FALSE);
  if (!prgnUpdate && (flags & RDW_VALIDATE)) {
    // What was asked to be redrawn is not drawn after all.
    if (lpRectUpdate)
      target->clearNeedsDisplayInRect(plat::makeRect(lpRectUpdate->left, lpRectUpdate->top,
                                                     lpRectUpdate->right - lpRectUpdate->left,
                                                     lpRectUpdate->bottom - lpRectUpdate->top));
    else
      target->clearNeedsDisplay();
  }
  if (flags & RDW_UPDATENOW) target->render();
  return TRUE;
}

// No pixels are moved. The whole view is marked for display, so distances and rectangles play no
// part.
void CWnd::ScrollWindow(int, int, LPCRECT, LPCRECT) {
  if (plat::View* v = PlatformView()) v->setNeedsDisplay();
}

int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                         LPRECT lpRectUpdate, UINT flags) {
  // A missing region is passed on as a null handle, since converting through a null CRgn pointer
  // is not allowed. The leading :: below is needed to reach the Win32 function instead of this
  // method.
  HRGN update = prgnUpdate ? static_cast<HRGN>(*prgnUpdate) : nullptr;
  return ::ScrollWindowEx(m_hWnd, dx, dy, lpRectScroll, lpRectClip, update, lpRectUpdate, flags);
}

void CWnd::SetRedraw(BOOL bRedraw) { ::SendMessage(m_hWnd, WM_SETREDRAW, WPARAM(bRedraw), 0); }

// ---- Scroll bars ------------------------------------------------------------
// Each call asks GetScrollBarCtrl first: a bar that is a control (a frame's
// or splitter's scroll bar serving a view) takes the call itself; without
// one the call goes to the Win32 functions for the window's own handle.

CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

// Without a scroll bar control no position is kept: this returns 1, and GetScrollPos returns 0.
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
  if (CScrollBar* bar = GetScrollBarCtrl(nBar)) return bar->SetScrollPos(nPos, bRedraw);
  return 1;
}

int CWnd::GetScrollPos(int nBar) const {
  if (CScrollBar* bar = GetScrollBarCtrl(nBar)) return bar->GetScrollPos();
  return 0;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  if (CScrollBar* bar = GetScrollBarCtrl(nBar)) bar->SetScrollRange(nMinPos, nMaxPos, bRedraw);
}

void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
  if (CScrollBar* bar = GetScrollBarCtrl(nBar)) {
    bar->GetScrollRange(lpMinPos, lpMaxPos);
    return;
  }
  ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
  if (CScrollBar* bar = GetScrollBarCtrl(nBar)) return bar->SetScrollInfo(lpScrollInfo, bRedraw);
  return FALSE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
  if (CScrollBar* bar = GetScrollBarCtrl(nBar)) return bar->GetScrollInfo(lpScrollInfo, nMask);
  return FALSE;
}

int CWnd::GetScrollLimit(int nBar) {
  if (CScrollBar* bar = GetScrollBarCtrl(nBar)) return bar->GetScrollLimit();
  // The zeros are the answer if GetScrollRange writes nothing.
  int nMin = 0, nMax = 0;
  GetScrollRange(nBar, &nMin, &nMax);
  return nMax;
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, int(nBar), bShow); }

BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags) { return ::EnableScrollBar(m_hWnd, UINT(nSBFlags), nArrowFlags); }

void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable) {
  // GetScrollBarCtrl is asked for one bar at a time, so SB_BOTH is split into two calls. A bar
  // that is a control is enabled or disabled; otherwise the window's own bar is shown or hidden.
  if (nBar == SB_BOTH) {
    EnableScrollBarCtrl(SB_HORZ, bEnable);
    EnableScrollBarCtrl(SB_VERT, bEnable);
    return;
  }
  if (CScrollBar* bar = GetScrollBarCtrl(nBar)) {
    bar->EnableWindow(bEnable);
    return;
  }
  ::ShowScrollBar(m_hWnd, nBar, bEnable);
}

void CWnd::RepositionBars(UINT, UINT, UINT, UINT nFlag, LPRECT lpRectParam, LPCRECT lpRectClient, BOOL bStretch) {
  // Only a flag of 1, with or without bit 0x8000, is answered: 1 and 0x8001 pass, 0 and 2 return
  // with the rectangle untouched. No bar is moved in any case.
  if ((nFlag & ~0x8000u) != 1 || !lpRectParam) return;
  if (!bStretch) {
    *lpRectParam = CRect(0, 0, 0, 0);
  } else if (lpRectClient) {
    *lpRectParam = *lpRectClient;
  } else {
    GetClientRect(lpRectParam);
  }
}

// Each id has at most one timer, owned by the map. An existing one is deleted before the new one
// is started, so if starting fails the old timer is gone too and the result is 0.
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
  if (m_pTimers) {
    auto it = m_pTimers->find(nIDEvent);
    if (it != m_pTimers->end()) {
      delete it->second;
      m_pTimers->erase(it);
      // An emptied map is freed and the pointer cleared, so the check further down creates a new
      // one instead of using freed memory.
      if (m_pTimers->empty()) {
        delete m_pTimers;
        m_pTimers = nullptr;
      }
    }
  }
  CWndTimer* timer = new CWndTimer(this, nIDEvent);
  // The timer enters the map only after it has started, so a failed one is never found by
  // KillTimer.
  if (!timer->SetTimer(nElapse, lpfnTimer)) {
    delete timer;
    return 0;
  }
  if (!m_pTimers) m_pTimers = new std::map<UINT_PTR, CWndTimer*>;
  (*m_pTimers)[nIDEvent] = timer;
  return nIDEvent;
}

// Returns FALSE for an id that is not running. The map is kept even when its last entry goes; both
// methods cope with an empty one.
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  if (!m_pTimers) return FALSE;
  auto it = m_pTimers->find(nIDEvent);
  if (it == m_pTimers->end()) return FALSE;
  delete it->second;
  m_pTimers->erase(it);
  return TRUE;
}
