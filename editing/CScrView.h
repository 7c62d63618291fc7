// CScrView: a scrolling view whose logical extent may pass the 16-bit range
// of the scroll bars. An axis whose scroll range exceeds 32760 is divided by
// a scale factor for its bar (range / 32760 + 1) and multiplied back when
// the bar is read, so positions are always logical units here and bar units
// only at the bar. A strip at the top of the client area scrolls only
// horizontally and one at the left only vertically (the score view draws
// its rulers there). Lines and pages step by the bar's scale, so a step
// always moves the bar; the wheel scrolls one line, or with the control key
// zooms (ZoomIn / ZoomOut, nothing here).
#pragma once

#include "framework/foundation/CSize.h"
#include "framework/windows/CView.h"

class CScrView : public CView {
  DECLARE_DYNCREATE(CScrView)
  DECLARE_MESSAGE_MAP()

 public:
  // The largest range a bar is given before its axis is scaled.
  static const int kBarRangeLimit = 32760;

  CScrView();

  // Stores the total and line sizes, takes the page from the client area
  // less the strips, recomputes the ranges, scales and bar maxima, updates
  // the bars and scrolls back to the position it had.
  void SetScrollSizes(SIZE total, SIZE line);
  // The bars' positions times their scales.
  CPoint GetScrollPosition() const;
  void SetScrollPosition(CPoint logical);

  CSize GetTotalSize() const { return m_totalSize; }
  CSize GetLogicalScrollRange() const { return m_scrollRange; }
  CSize GetPageSize() const { return m_pageSize; }
  CSize GetLineSize() const { return m_lineSize; }
  CSize GetBarMax() const { return m_barMax; }
  int GetScaleX() const { return m_scaleX; }
  int GetScaleY() const { return m_scaleY; }
  int GetTopStrip() const { return m_topStrip; }
  int GetLeftStrip() const { return m_leftStrip; }
  void SetStrips(int top, int left) {
    m_topStrip = top;
    m_leftStrip = left;
  }

  // ---- Virtual operations added here ----
  // Scrolling to a logical position (code 5: thumb track) or by a code.
  virtual void OnHScroll2(UINT nSBCode, int nLogicalPos);
  virtual void OnVScroll2(UINT nSBCode, int nLogicalPos);
  // The bar's position, range and largest position in logical units (bar 0
  // horizontal, 1 vertical).
  virtual int GetScrollPos2(int nBar) const;
  virtual int GetScrollLimit2(int nBar);
  virtual void GetScrollRange2(int nBar, int* pMin, int* pMax) const;
  virtual void ZoomIn() {}
  virtual void ZoomOut() {}

  // ---- Overrides ----
  void OnDraw(CDC*) override {}
  // Low byte: the horizontal request, high byte: the vertical one (0xFF:
  // none); pos is in bar units.
  BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL doScroll = TRUE) override;
  // Moves each axis whose bar exists by the logical amount, within 0 and the
  // bar's limit; the strips scroll along with their axis.
  BOOL OnScrollBy(CSize sizeScroll, BOOL doScroll = TRUE) override;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

  // The scale of an axis whose scroll range is range.
  static int ScaleFor(int range) { return range > kBarRangeLimit ? range / kBarRangeLimit + 1 : 1; }

 protected:
  void UpdateBars();

  CSize m_scrollRange;
  CSize m_totalSize;
  CSize m_pageSize;
  CSize m_lineSize;
  CSize m_barMax;
  CPoint m_lastMouse;
  int m_topStrip;
  int m_leftStrip;
  int m_scaleX;
  int m_scaleY;
};
