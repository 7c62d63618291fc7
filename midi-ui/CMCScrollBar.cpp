/*
 * Keeps a thumb rectangle in step with the range and position of a hidden value bar, and turns
 * mouse input into scroll messages for the parent. Create or AttachToScroll must come first,
 * because SetBitmaps uses the orientation and cross extent they set; SetBitmaps then supplies the
 * track and the thumb length that Pos2Coord and Coord2Pos scale by. A press on the thumb starts a
 * drag handled here, while a press on the track runs through CMCRepetition, whose ticks come back
 * to RepFunction.
 */
#include "midi-ui/CMCScrollBar.h"

#include <algorithm>

#include "framework/drawing/CDC.h"
#include "midi-ui/CMCButton.h"
#include "midi-ui/CMCResManager.h"

BEGIN_MESSAGE_MAP(CMCScrollBar, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_ACTIVATE()
  {WM_ENABLE, 0, 0, 0, AfxSig_b_W, AFX_PMSG_CAST(void (CWnd::*)(BOOL), &ThisClass::OnEnable)},
  ON_WM_SIZE()
END_MESSAGE_MAP()

CMCScrollBar::CMCScrollBar()
    : m_pValueBar(nullptr),
      m_bOwnsValueBar(false),
      m_bDecrement(false),
      m_bHorizontal(true),
      m_nDragOffset(0),
      m_nLastTracked(0),
      m_bDragging(false),
      m_pBackground(nullptr),
      m_pThumb(nullptr),
      m_pMore{} {
  // The repetition works on this control's own window, so its timer and capture arrive at the
  // handlers below.
  m_pWnd = this;
}

CMCScrollBar::~CMCScrollBar() {
  // An attached bar belongs to the dialog; one made by Create is destroyed and deleted here.
  if (m_bOwnsValueBar && m_pValueBar != nullptr) {
    if (m_pValueBar->GetSafeHwnd() != nullptr) m_pValueBar->DestroyWindow();
    delete m_pValueBar;
  }
  m_pValueBar = nullptr;
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL CMCScrollBar::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR, UINT) {
  return MacCreateControlView(parentWindow, bounds, plat::fourCC("MCSB"), nullptr);
}

// Changes the extent across the axis and leaves the thumb's ends along the axis to SetBitmaps and
// PlaceThumb.
void CMCScrollBar::SpanAcross(const CRect& rect) {
  m_rcClient = CRect(0, 0, rect.Width(), rect.Height());
  if (m_bHorizontal) {
    m_rcThumb.top = 0;
    m_rcThumb.bottom = rect.Height();
  } else {
    m_rcThumb.left = 0;
    m_rcThumb.right = rect.Width();
  }
}

BOOL CMCScrollBar::Create(DWORD style, RECT rect, CWnd* parent, UINT id) {
  if (!CWnd::Create(nullptr, "", (style & WS_VISIBLE) | WS_CHILD, rect, parent, id)) return FALSE;
  if (m_bOwnsValueBar) delete m_pValueBar;
  m_pValueBar = new CScrollBar;
  m_bOwnsValueBar = true;
  if (!m_pValueBar->Create(style & ~DWORD(WS_VISIBLE), rect, parent, id * 2)) return FALSE;
  m_pValueBar->ShowWindow(SW_HIDE);
  // A value bar of its own has no page: every position of the range is one
  // the thumb can take.
  SCROLLINFO page = {};
  page.cbSize = sizeof page;
  page.fMask = SIF_PAGE;
  m_pValueBar->SetScrollInfo(&page, FALSE);
  m_bHorizontal = (style & SBS_VERT) == 0;
  SpanAcross(CRect(rect));
  return TRUE;
}

BOOL CMCScrollBar::AttachToScroll(CScrollBar* bar) {
  if (bar == nullptr || bar->GetSafeHwnd() == nullptr || bar->GetParent() == nullptr) return FALSE;
  CWnd* parent = bar->GetParent();
  const int id = bar->GetDlgCtrlID();
  CRect rect;
  bar->GetWindowRect(&rect);
  parent->ScreenToClient(&rect);
  // The plain bar gives up its id before the skinned window takes it, so the parent finds the
  // skinned one under the old id.
  bar->SetDlgCtrlID(id * 2);
  if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, UINT(id))) return FALSE;
  bar->ShowWindow(SW_HIDE);
  m_pValueBar = bar;
  m_bOwnsValueBar = false;
  m_bHorizontal = (bar->GetStyle() & SBS_VERT) == 0;
  SpanAcross(rect);
  return TRUE;
}

BOOL CMCScrollBar::SetBitmaps(UINT background, UINT thumb, CRect track, UINT more1, UINT more2, UINT more3,
                              UINT more4) {
  BOOL all = TRUE;
  m_pBackground = theResManager.GetBitmap(background, &m_szBackground);
  CSize thumbSize;
  m_pThumb = theResManager.GetBitmap(thumb, &thumbSize);
  if (m_pBackground == nullptr || m_pThumb == nullptr) all = FALSE;
  const UINT more[4] = {more1, more2, more3, more4};
  for (int i = 0; i < 4; ++i) {
    m_pMore[i] = more[i] != 0 ? theResManager.GetBitmap(more[i], nullptr) : nullptr;
    // An id of 0 means that no bitmap was asked for and does not count as a failure.
    if (more[i] != 0 && m_pMore[i] == nullptr) all = FALSE;
  }
  // m_rcRest records the thumb at the start of the track; its extent along the axis is what
  // ThumbLength returns from then on.
  m_rcTrack = track;
  const int length = m_bHorizontal ? thumbSize.cx : thumbSize.cy;
  if (m_bHorizontal) {
    m_rcRest = CRect(track.left, m_rcThumb.top, track.left + length, m_rcThumb.bottom);
    m_rcThumb.left = track.left;
    m_rcThumb.right = track.left + length;
  } else {
    m_rcRest = CRect(m_rcThumb.left, track.top, m_rcThumb.right, track.top + length);
    m_rcThumb.top = track.top;
    m_rcThumb.bottom = track.top + length;
  }
  return all;
}

void CMCScrollBar::PlaceThumb(int lead) {
  if (m_bHorizontal) {
    m_rcThumb.left = lead;
    m_rcThumb.right = lead + ThumbLength();
  } else {
    m_rcThumb.top = lead;
    m_rcThumb.bottom = lead + ThumbLength();
  }
}

void CMCScrollBar::Redraw() {
  if (GetSafeHwnd() != nullptr) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

int CMCScrollBar::Pos2Coord() const {
  int min = 0, max = 0;
  GetScrollRange(&min, &max);
  const int pos = GetScrollPos();
  const int lo = Lead(m_rcTrack);
  // span is the last leading edge that still fits. With a track from 3 to 103 and a thumb 20 long,
  // lo is 3 and span 83, so position 50 of 0..100 gives 3 + 50 * 80 / 100 = 43.
  const int span = Far(m_rcTrack) - ThumbLength();
  int coord;
  if (max > min)
    coord = lo + int(double(pos - min) * double(span - lo) / double(max - min) + 0.5);
  else
    coord = (span - lo) / 2;
  // A thumb longer than the track puts span below lo; std::max keeps the bounds in the order
  // std::clamp requires.
  return std::clamp(coord, lo, std::max(lo, span));
}

int CMCScrollBar::Coord2Pos(int coord) const {
  int min = 0, max = 0;
  GetScrollRange(&min, &max);
  const int lo = Lead(m_rcTrack);
  const int room = Far(m_rcTrack) - ThumbLength() - lo;
  int pos = 0;
  // The inverse of Pos2Coord: with the same track, edge 43 gives 40 * 100 / 80 = 50. Testing room
  // avoids a division by zero when the thumb fills the track.
  if (max > min && room > 0) pos = min + int(double(coord - lo) * double(max - min) / double(room) + 0.5);
  // With max <= min both bounds equal min, so min is the result for every edge.
  if (max <= min) return std::clamp(0, min, std::max(min, max));
  return std::clamp(pos, min, max);
}

void CMCScrollBar::SetCurrThumbFromMouse(CPoint point) {
  // Taking off the grab offset keeps the pressed spot of the thumb under the pointer: grabbed 5
  // pixels in, a pointer at 60 puts the edge at 55.
  const int at = (m_bHorizontal ? point.x : point.y) - m_nDragOffset;
  int lead = std::max(at, Lead(m_rcTrack));
  if (lead + ThumbLength() > Far(m_rcTrack)) lead = Far(m_rcTrack) - ThumbLength();
  PlaceThumb(lead);
}

int CMCScrollBar::SetScrollPos(int pos, BOOL redraw) {
  if (m_pValueBar == nullptr) return 0;
  // The value bar is set first because Pos2Coord reads the position back from it.
  const int previous = m_pValueBar->SetScrollPos(pos, FALSE);
  PlaceThumb(Pos2Coord());
  if (redraw) Redraw();
  return previous;
}

int CMCScrollBar::GetScrollPos() const { return m_pValueBar == nullptr ? 0 : m_pValueBar->GetScrollPos(); }

void CMCScrollBar::GetScrollRange(int* min, int* max) const {
  if (m_pValueBar != nullptr) {
    m_pValueBar->GetScrollRange(min, max);
    return;
  }
  if (min != nullptr) *min = 0;
  if (max != nullptr) *max = 0;
}

void CMCScrollBar::SetScrollRange(int min, int max, BOOL redraw) {
  // The thumb is not moved here; it takes its place in the new range at the next SetScrollPos.
  if (m_pValueBar != nullptr) m_pValueBar->SetScrollRange(min, max, redraw);
}

BOOL CMCScrollBar::EnableScrollBar(UINT arrows) {
  return m_pValueBar == nullptr ? FALSE : m_pValueBar->EnableScrollBar(arrows);
}

int CMCScrollBar::GetScrollLimit() { return m_pValueBar == nullptr ? 0 : m_pValueBar->GetScrollLimit(); }

BOOL CMCScrollBar::SetScrollInfo(SCROLLINFO* info, BOOL redraw) {
  return m_pValueBar == nullptr ? FALSE : m_pValueBar->SetScrollInfo(info, redraw);
}

BOOL CMCScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) {
  if (m_pValueBar == nullptr || info == nullptr || !m_pValueBar->GetScrollInfo(info, mask)) return FALSE;
  // The hidden bar is not the one being dragged, so the tracking position comes from the value
  // OnMouseMove recorded.
  if (mask & SIF_TRACKPOS) info->nTrackPos = m_nLastTracked;
  return TRUE;
}

void CMCScrollBar::ShowScrollBar(BOOL show) { ShowWindow(show ? SW_SHOW : SW_HIDE); }

void CMCScrollBar::DoMessage(int code, int pos) {
  CWnd* parent = GetParent();
  if (parent == nullptr) return;
  // The position keeps its low 16 bits here: 70000 arrives as 4464. A parent with larger ranges
  // has to ask GetScrollInfo.
  parent->SendMessage(m_bHorizontal ? WM_HSCROLL : WM_VSCROLL, WPARAM((UINT(pos) << 16) | (UINT(code) & 0xFFFF)),
                      reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CMCScrollBar::RepFunction() {
  const CPoint p = m_ptPointer;
  // Once the thumb's leading edge has reached the pointer, a decrement sends nothing more, though
  // the timer keeps running.
  if (m_bDecrement) {
    if ((m_bHorizontal ? p.x : p.y) < Lead(m_rcThumb)) DoMessage(SB_LINEUP, 0);
  } else if (m_bHorizontal ? p.x > m_rcThumb.left : p.y > m_rcThumb.bottom) {
    DoMessage(SB_LINEDOWN, 0);
  }
}

void CMCScrollBar::OnLButtonDown(UINT nFlags, CPoint point) {
  m_ptPointer = point;
  if (m_rcThumb.PtInRect(point)) {
    int min = 0;
    GetScrollRange(&min, nullptr);
    m_bDragging = true;
    // min - 1 lies outside what Coord2Pos can return, so the first move of a drag sends a
    // thumb-track message.
    m_nLastTracked = min - 1;
    m_nDragOffset = (m_bHorizontal ? point.x : point.y) - Lead(m_rcThumb);
    SetCapture();
    return;
  }
  CMCRepetition::OnLButtonDown(nFlags, point);
  // StartRepetition does not call RepFunction, so the direction can be set after it. The first
  // step is sent from here at once, and the timer adds the later ones.
  m_bDecrement = (m_bHorizontal ? point.x : point.y) < Lead(m_rcThumb);
  DoMessage(m_bDecrement ? SB_LINEUP : SB_LINEDOWN, 0);
}

void CMCScrollBar::OnMouseMove(UINT nFlags, CPoint point) {
  m_ptPointer = point;
  CMCRepetition::OnMouseMove(nFlags, point);
  if (!(nFlags & MK_LBUTTON) || !m_bDragging) return;
  const CRect before = m_rcThumb;
  SetCurrThumbFromMouse(point);
  const int pos = Coord2Pos(Lead(m_rcThumb));
  if (m_rcThumb != before) Redraw();
  if (pos != m_nLastTracked) {
    // The parent hears the new position before the value bar takes it: during the message
    // GetScrollPos still gives the old one and GetLastTrackedPos the new one.
    m_nLastTracked = pos;
    DoMessage(SB_THUMBTRACK, pos);
    if (m_pValueBar != nullptr) m_pValueBar->SetScrollPos(pos, TRUE);
  }
}

void CMCScrollBar::OnLButtonUp(UINT nFlags, CPoint point) {
  m_ptPointer = point;
  CMCRepetition::OnLButtonUp(nFlags, point);
  if (!m_bDragging) return;
  m_bDragging = false;
  ReleaseCapture();
  SetCurrThumbFromMouse(point);
  DoMessage(SB_THUMBPOSITION, Coord2Pos(Lead(m_rcThumb)));
}

void CMCScrollBar::OnTimer(UINT_PTR nIDEvent) {
  CMCRepetition::OnTimer(UINT(nIDEvent));
  CWnd::OnTimer(nIDEvent);
}

void CMCScrollBar::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CWnd::OnActivate(nState, pWndOther, bMinimized);
  CMCRepetition::OnActivate(nState, pWndOther, bMinimized);
}

void CMCScrollBar::OnEnable(BOOL bEnable) {
  CMCRepetition::OnEnable(bEnable);
  CWnd::OnEnable(bEnable);
}

void CMCScrollBar::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // The margins must be taken before SpanAcross overwrites m_rcClient. A track ending at 97 in a
  // client 100 wide keeps its margin of 3, so a new width of 150 moves the end to 147.
  const int rightMargin = m_rcClient.right - m_rcTrack.right;
  const int bottomMargin = m_rcClient.bottom - m_rcTrack.bottom;
  if (!m_rcTrack.IsRectNull()) {
    m_rcTrack.right = cx - rightMargin;
    m_rcTrack.bottom = cy - bottomMargin;
  }
  SpanAcross(CRect(0, 0, cx, cy));
}

void CMCScrollBar::OnDraw(CDC* pDC) {
  if (pDC == nullptr) return;
  CMCButton::DrawBitmap(pDC, m_pBackground, m_rcClient, m_szBackground);
  CMCButton::DrawBitmap(pDC, m_pThumb, m_rcThumb, CSize());
}

int CLScroll::GetTrackingPos() {
  // Zeroed first, so that without a value bar, when GetScrollInfo fails, the result is 0.
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  GetScrollInfo(&info, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS);
  return info.nTrackPos;
}
