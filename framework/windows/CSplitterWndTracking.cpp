// CSplitterWnd: hit codes of the split boxes, bars and intersections, the
// hit rectangles with their tracking limits, the start of a tracking
// operation and the mouse, keyboard and cursor members. No platform event
// reaches them (the SplitView drags the visible bar); they run when called.
#include <algorithm>

#include "framework/foundation/Win32Keyboard.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CSplitterWnd.h"
#include "framework/windows/CView.h"

namespace {

// Turns points into hit codes and hit codes into tracker rectangles, then moves those rectangles
// with the mouse or steps the cursor by keyboard. StartTracking takes a code from HitTest or
// DoKeyboardSplit and has GetHitRect fill the tracker; GetHitRect also narrows m_rectLimit and
// sets m_ptTrackOffset, which OnMouseMove reads later. Codes come in blocks of 15: row bars from
// 101 to 115, column bars from 201 to 215, and intersections from 301 to 525, that is 301 + 15 *
// 15 - 1. The "v" codes stand for bars between rows, which move vertically.
bool IsIntersection(int ht) { return ht >= CSplitterWnd::splitterIntersection1 && ht <= 525; }
bool IsRowBar(int ht) { return ht >= CSplitterWnd::vSplitterBar1 && ht <= 115; }
bool IsColumnBar(int ht) { return ht >= CSplitterWnd::hSplitterBar1 && ht <= 215; }

}  // namespace

CRect CSplitterWnd::InsetClient() const {
  CRect rect;
  GetClientRect(&rect);
  rect.InflateRect(-m_cxBorder, -m_cyBorder);
  return rect;
}

void CSplitterWnd::GetInsideRect(CRect& rect) const { rect = InsetClient(); }

int CSplitterWnd::HitTest(CPoint pt) const {
  const CRect client = InsetClient();
  CRect inside;
  GetInsideRect(inside);
  if (m_bHasVScroll && m_nRows < m_nMaxRows &&
      CRect(inside.right, client.top, client.right, client.top + m_cySplitter - 1).PtInRect(pt))
    return vSplitterBox;
  if (m_bHasHScroll && m_nCols < m_nMaxCols &&
      CRect(client.left, inside.bottom, client.left + m_cxSplitter - 1, client.bottom).PtInRect(pt))
    return hSplitterBox;
  int colBar = -1, rowBar = -1;
  CRect rect = client;
  // Walks the gaps between columns, one fewer than the columns. With sizes 100 and 50 and a gap of
  // 6, the bars cover 100 to 105 and 156 to 161, counted from the client's left edge.
  for (int col = 0; col < m_nCols - 1; ++col) {
    rect.left += m_pColInfo[col].nCurSize;
    rect.right = rect.left + m_cxSplitterGap;
    if (rect.PtInRect(pt)) {
      colBar = col;
      break;
    }
    rect.left = rect.right;
  }
  rect = client;
  for (int row = 0; row < m_nRows - 1; ++row) {
    rect.top += m_pRowInfo[row].nCurSize;
    rect.bottom = rect.top + m_cySplitterGap;
    if (rect.PtInRect(pt)) {
      rowBar = row;
      break;
    }
    rect.top = rect.bottom;
  }
  if (colBar < 0 && rowBar < 0) return noHit;
  if (colBar < 0) return vSplitterBar1 + rowBar;
  if (rowBar < 0) return hSplitterBar1 + colBar;
  // Row bar 1 with column bar 2 gives 301 + 15 + 2 = 318; the / 15 and % 15 in StartTracking and
  // OnLButtonDblClk undo this.
  return splitterIntersection1 + 15 * rowBar + colBar;
}

// Changes state besides filling rect: it resets m_ptTrackOffset and shrinks the current
// m_rectLimit, so the limit must be set afresh before each tracking operation. A code outside the
// present rows and columns yields the whole inset client rectangle.
void CSplitterWnd::GetHitRect(int ht, CRect& rect) {
  const CRect client = InsetClient();
  int x = client.left, y = client.top, cx = client.Width(), cy = client.Height();
  const int rowThickness = m_cySplitter - 2 * m_cyBorder + 1;
  const int colThickness = m_cxSplitter - 2 * m_cxBorder + 1;
  m_ptTrackOffset = CPoint(0, 0);
  if (ht == vSplitterBox) {
    cy = rowThickness;
    // Half the thickness, negated, so that the pointer sits in the middle of the tracker: a
    // thickness of 4 gives an offset of -2.
    m_ptTrackOffset.y = -(cy / 2);
    m_rectLimit.bottom -= cy;
  } else if (ht == hSplitterBox) {
    cx = colThickness;
    m_ptTrackOffset.x = -(cx / 2);
    m_rectLimit.right -= cx;
  } else if (IsRowBar(ht) && ht - vSplitterBar1 < m_nRows) {
    const int rowBar = ht - vSplitterBar1;
    cy = rowThickness;
    m_ptTrackOffset.y = -(cy / 2);
    for (int row = 0; row < rowBar; ++row) y += m_pRowInfo[row].nCurSize + m_cySplitterGap;
    // Taken before the bar's own row is added, so the bar can go up as far as the top of the row
    // above it, but no further.
    m_rectLimit.top = y;
    y += m_pRowInfo[rowBar].nCurSize + m_cyBorderShare + 1;
    // The limit holds the tracker's top edge, not the pointer, so the thickness comes off the
    // bottom to keep the whole bar inside.
    m_rectLimit.bottom -= cy;
  } else if (IsColumnBar(ht) && ht - hSplitterBar1 < m_nCols) {
    const int colBar = ht - hSplitterBar1;
    cx = colThickness;
    m_ptTrackOffset.x = -(cx / 2);
    for (int col = 0; col < colBar; ++col) x += m_pColInfo[col].nCurSize + m_cxSplitterGap;
    m_rectLimit.left = x;
    x += m_pColInfo[colBar].nCurSize + m_cxBorderShare + 1;
    m_rectLimit.right -= cx;
  }
  rect = CRect(x, y, x + cx, y + cy);
}

void CSplitterWnd::StartTracking(int ht) {
  if (ht == noHit) return;
  // Must come before GetHitRect, which only trims this rectangle.
  GetInsideRect(m_rectLimit);
  if (IsIntersection(ht)) {
    const int rowBar = (ht - splitterIntersection1) / 15, colBar = (ht - splitterIntersection1) % 15;
    GetHitRect(rowBar + vSplitterBar1, m_rectTracker);
    // The second GetHitRect call zeroes the offset, so the vertical part is kept here and put back
    // afterwards; both axes then have their own offset.
    const int offsetY = m_ptTrackOffset.y;
    m_bTracking2 = TRUE;
    GetHitRect(colBar + hSplitterBar1, m_rectTracker2);
    m_ptTrackOffset.y = offsetY;
  } else if (ht == bothSplitterBox) {
    GetHitRect(vSplitterBox, m_rectTracker);
    const int offsetY = m_ptTrackOffset.y;
    m_bTracking2 = TRUE;
    GetHitRect(hSplitterBox, m_rectTracker2);
    m_ptTrackOffset.y = offsetY;
    // Puts both trackers in the middle of the area. With an inside height of 200 and a thickness
    // of 4, the limit is 196 high, so the tracker moves down 98 and covers 98 to 102.
    m_rectTracker.OffsetRect(0, m_rectLimit.Height() / 2);
    m_rectTracker2.OffsetRect(m_rectLimit.Width() / 2, 0);
  } else {
    GetHitRect(ht, m_rectTracker);
  }
  if (CView* view = DYNAMIC_DOWNCAST(CView, GetActivePane()))
    view->OnActivateFrame(0, static_cast<CFrameWnd*>(GetParentFrame()));
  SetCapture();
  SetFocus();
  // Pending painting is finished before the trackers are shown, since a later repaint would draw
  // over them. OnInvertTracker is empty in this class; an override does the drawing.
  RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
  m_bTracking = TRUE;
  OnInvertTracker(m_rectTracker);
  if (m_bTracking2) OnInvertTracker(m_rectTracker2);
  m_htTrack = ht;
  SetSplitCursor(ht);
}

void CSplitterWnd::OnMouseMove(UINT, CPoint pt) {
  if (GetCapture() != this) StopTracking(FALSE);
  if (!m_bTracking) {
    SetSplitCursor(HitTest(pt));
    return;
  }
  pt.Offset(m_ptTrackOffset);
  // std::clamp is undefined when its low bound exceeds its high one. An area thinner than the bar
  // can leave right below left, and std::max then pins the tracker to the left or top edge.
  pt.x = std::clamp(pt.x, m_rectLimit.left, std::max(m_rectLimit.left, m_rectLimit.right));
  pt.y = std::clamp(pt.y, m_rectLimit.top, std::max(m_rectLimit.top, m_rectLimit.bottom));
  auto moveVertically = [this](CRect& tracker, int y) {
    if (tracker.top == y) return;
    // The call is made once at the old place and once at the new: for an override that inverts
    // pixels, the first erases and the second draws. An unmoved tracker is skipped to avoid
    // flicker.
    OnInvertTracker(tracker);
    tracker.OffsetRect(0, y - tracker.top);
    OnInvertTracker(tracker);
  };
  auto moveHorizontally = [this](CRect& tracker, int x) {
    if (tracker.left == x) return;
    OnInvertTracker(tracker);
    tracker.OffsetRect(x - tracker.left, 0);
    OnInvertTracker(tracker);
  };
  if (IsRowBar(m_htTrack) || m_htTrack == vSplitterBox) {
    moveVertically(m_rectTracker, pt.y);
  } else if (IsColumnBar(m_htTrack) || m_htTrack == hSplitterBox) {
    moveHorizontally(m_rectTracker, pt.x);
  } else if (IsIntersection(m_htTrack) || m_htTrack == bothSplitterBox) {
    moveVertically(m_rectTracker, pt.y);
    moveHorizontally(m_rectTracker2, pt.x);
  }
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint pt) {
  if (m_bTracking) return;
  StartTracking(HitTest(pt));
  // The SplitView's own handling of the click runs as well.
  SetHandlerResult(false);
}

void CSplitterWnd::OnLButtonDblClk(UINT, CPoint pt) {
  const int ht = HitTest(pt);
  StopTracking(FALSE);
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT)) return;
  int activeRow = -1, activeCol = -1;
  GetActivePane(&activeRow, &activeCol);
  if (ht == vSplitterBox) {
    SplitRow(m_pRowInfo[0].nCurSize / 2);
  } else if (ht == hSplitterBox) {
    SplitColumn(m_pColInfo[0].nCurSize / 2);
  } else if (IsRowBar(ht)) {
    const int row = ht - vSplitterBar1;
    // The active pane survives. Code 102 is the bar between rows 1 and 2: if row 1 is active, row
    // 2 goes, otherwise row 1 goes.
    DeleteRow(activeRow == row ? row + 1 : row);
  } else if (IsColumnBar(ht)) {
    const int col = ht - hSplitterBar1;
    DeleteColumn(activeCol == col ? col + 1 : col);
  } else if (IsIntersection(ht)) {
    int row = (ht - splitterIntersection1) / 15, col = (ht - splitterIntersection1) % 15;
    if (activeRow == row) ++row;
    if (activeCol == col) ++col;
    DeleteRow(row);
    DeleteColumn(col);
  }
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) {
  StopTracking(TRUE);
  SetHandlerResult(false);
}

void CSplitterWnd::OnCancelMode() { StopTracking(FALSE); }

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // Hit code 1 is the client area. Returning TRUE here keeps the default handling from replacing
  // the cursor chosen through SetSplitCursor.
  if (nHitTest == 1 && pWnd == this && !m_bTracking) return TRUE;
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::OnKeyDown(UINT nChar, UINT, UINT) {
  // Key 17 is Control: holding it gives steps of one pixel instead of 16. Below, 13 is Enter, 27
  // is Escape and 37 to 40 are the left, up, right and down arrows.
  const int step = GetKeyState(17) < 0 ? 1 : 16;
  if (nChar == 13) {
    StopTracking(TRUE);
    return;
  }
  if (nChar == 27) {
    StopTracking(FALSE);
    return;
  }
  if (nChar < 37 || nChar > 40) {
    Default();
    return;
  }
  CPoint pt;
  GetCursorPos(&pt);
  int dx = nChar == 37 ? -step : nChar == 39 ? step : 0;
  int dy = nChar == 38 ? -step : nChar == 40 ? step : 0;
  // A bar or box moves along one axis only, so the other arrows have no effect; an intersection
  // keeps both.
  if (IsRowBar(m_htTrack) || m_htTrack == vSplitterBox) dx = 0;
  if (IsColumnBar(m_htTrack) || m_htTrack == hSplitterBox) dy = 0;
  // m_rectLimit is in client coordinates, the cursor in screen coordinates. Only the cursor moves
  // here; the tracker rectangles change in OnMouseMove.
  ScreenToClient(&pt);
  pt.Offset(dx, dy);
  pt.x = std::clamp(pt.x, m_rectLimit.left, std::max(m_rectLimit.left, m_rectLimit.right));
  pt.y = std::clamp(pt.y, m_rectLimit.top, std::max(m_rectLimit.top, m_rectLimit.bottom));
  ClientToScreen(&pt);
  SetCursorPos(pt.x, pt.y);
}

BOOL CSplitterWnd::DoKeyboardSplit() {
  int ht;
  // Existing bars come before boxes that would make new ones. Two rows in one column give
  // vSplitterBar1; with nothing split and nothing left to split, the answer is FALSE.
  if (m_nRows > 1 && m_nCols > 1)
    ht = splitterIntersection1;
  else if (m_nRows > 1)
    ht = vSplitterBar1;
  else if (m_nCols > 1)
    ht = hSplitterBar1;
  else if (m_nMaxRows > 1 && m_nMaxCols > 1)
    ht = bothSplitterBox;
  else if (m_nMaxRows > 1)
    ht = vSplitterBox;
  else if (m_nMaxCols > 1)
    ht = hSplitterBox;
  else
    return FALSE;
  StartTracking(ht);
  CPoint pt(m_rectTracker.Width() / 2, m_rectTracker.Height() / 2);
  if (m_ptTrackOffset.y != 0) pt.y = m_rectTracker.top;
  if (m_ptTrackOffset.x != 0) pt.x = m_bTracking2 ? m_rectTracker2.left : m_rectTracker.left;
  // Takes the offset away because OnMouseMove adds it again. With the tracker's top at 98 and an
  // offset of -2, the cursor goes to 100 and the tracker stays at 98 instead of jumping.
  pt.Offset(-m_ptTrackOffset.x, -m_ptTrackOffset.y);
  ClientToScreen(&pt);
  SetCursorPos(pt.x, pt.y);
  return TRUE;
}

void CSplitterWnd::TrackRowSize(int y, int row) {
  if (row < 0 || row >= m_nRows) return;
  CPoint pt(0, y);
  ClientToScreen(&pt);
  // Going through the screen to the pane's own coordinates turns y into the height the row would
  // get: y = 100 over a pane that starts at 60 gives 40.
  if (CWnd* pane = GetPane(row, 0)) pane->ScreenToClient(&pt);
  m_pRowInfo[row].nIdealSize = pt.y;
  if (pt.y < m_pRowInfo[row].nMinSize) {
    m_pRowInfo[row].nIdealSize = 0;
    if (GetStyle() & SPLS_DYNAMIC_SPLIT) DeleteRow(row);
  } else if (row + 1 < m_nRows &&
             m_pRowInfo[row].nCurSize + m_pRowInfo[row + 1].nCurSize < pt.y + m_pRowInfo[row + 1].nMinSize) {
    if (GetStyle() & SPLS_DYNAMIC_SPLIT) DeleteRow(row + 1);
  }
}

// Works as TrackRowSize does, with widths measured from the left edge of the pane in row 0.
void CSplitterWnd::TrackColumnSize(int x, int col) {
  if (col < 0 || col >= m_nCols) return;
  CPoint pt(x, 0);
  ClientToScreen(&pt);
  if (CWnd* pane = GetPane(0, col)) pane->ScreenToClient(&pt);
  m_pColInfo[col].nIdealSize = pt.x;
  if (pt.x < m_pColInfo[col].nMinSize) {
    m_pColInfo[col].nIdealSize = 0;
    if (GetStyle() & SPLS_DYNAMIC_SPLIT) DeleteColumn(col);
  } else if (col + 1 < m_nCols &&
             m_pColInfo[col].nCurSize + m_pColInfo[col + 1].nCurSize < pt.x + m_pColInfo[col + 1].nMinSize) {
    if (GetStyle() & SPLS_DYNAMIC_SPLIT) DeleteColumn(col + 1);
  }
}
