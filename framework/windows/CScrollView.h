// CScrollView: a view over content larger than itself. It keeps the
// content's total size, the page and line steps and a mapping mode (or
// scale-to-fit), drives the scroll bars that serve it (the frame's or the
// splitter's scroll-bar controls) and scrolls by the arrows, the page areas,
// the thumb and the mouse wheel.
//
// Sizes and positions are pixels. Scrolling moves no pixels: every change
// of position invalidates the whole view, and the derived view's OnDraw
// draws from the new position (GetScrollPosition); OnPrepareDC sets the
// device context's viewport origin for code that draws through it.
//
// Also here: _AFX_MOUSEANCHORWND, the anchor window of middle-button
// auto-scrolling, which no part of the system creates (HandleMButtonDown
// answers FALSE and the anchor's Create answers FALSE).
#pragma once

#include "framework/foundation/CSize.h"
#include "framework/windows/CView.h"

class CBrush;
class CScrollView;

enum : int { MM_SCALETOFIT = -1 };

class _AFX_MOUSEANCHORWND : public CWnd {
 public:
  explicit _AFX_MOUSEANCHORWND(CPoint& ptAnchor);

  BOOL Create(CScrollView*) { return FALSE; }
  void SetBitmap(UINT) {}
  void OnPaint() override {}
  BOOL PreTranslateMessage(MSG*) override { return FALSE; }
  // One tick of auto-scrolling (timer 10): the cursor shows the direction,
  // the owner scrolls by the distance beyond the anchor window.
  void OnTimer(UINT_PTR nIDEvent) override;

  CPoint m_ptAnchor;
  UINT m_nAnchorID;  // 31009 horizontal, 31010 vertical, 31011 both
  BOOL m_bQuitTracking;
  HCURSOR m_hcurSave;
  CScrollView* m_pOwner;
  CRect m_rectDrag;
};

class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
  DECLARE_MESSAGE_MAP()

 public:
  CScrollView();
  ~CScrollView() override;

  static const CSize sizeDefault;

  // ---- Sizes ----
  // Stores the mode and the sizes as pixels (negative heights made
  // positive); a page of 0 is a tenth of the total, a line of 0 a tenth of
  // the page. With a view: the bars follow, and a changed mode redraws.
  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const CSize& sizePage = sizeDefault,
                      const CSize& sizeLine = sizeDefault);
  // The content follows the client size; no scroll bars.
  void SetScaleToFitSize(SIZE sizeTotal);
  void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
  CSize GetTotalSize() const { return m_totalLog; }

  // ---- Positions ----
  CPoint GetDeviceScrollPosition() const;
  // (0, 0) in scale-to-fit; with centring, an axis whose content is smaller
  // than the view gives -(client - total) / 2.
  CPoint GetScrollPosition() const;
  // Each coordinate clamped to 0 ... the bar's limit.
  void ScrollToPosition(POINT pt);
  void ScrollToDevicePosition(POINT ptDev);
  // Puts pt in the middle of the view as far as the bars allow.
  void CenterOnPoint(CPoint ptCenter);
  // Fills the client area right of and below the content.
  void FillOutsideRect(CDC* pDC, CBrush* pBrush);
  // Resizes the parent frame so that the view's client area is the total
  // size; with bShrinkOnly a dimension already smaller stays.
  void ResizeParentToFit(BOOL bShrinkOnly = TRUE);
  // Whether each bar is there: an enabled control, or the style bit.
  void CheckScrollBars(BOOL& bHasHorzBar, BOOL& bHasVertBar) const;

  // ---- Overrides and handlers ----
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  void CalcWindowRect(LPRECT, UINT = 0) override {}
  void OnSize(UINT nType, int cx, int cy) override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
  // Low byte: the horizontal code, high byte: the vertical code (0xFF: no
  // scrolling on that axis).
  BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE) override;
  // Invalidates the whole view when bDoScroll; TRUE.
  BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
  BOOL DoMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  virtual CSize GetWheelScrollDistance(CSize sizeDistance, BOOL bHorz, BOOL bVert);
  virtual BOOL HandleMButtonDown(UINT nFlags, LPARAM lParam);
  LRESULT OnMButtonDownMessage(WPARAM wParam, LPARAM lParam);

  // ---- Bars ----
  void UpdateBars();
  BOOL GetTrueClientSize(CSize& size, CSize& sizeSb);
  void GetScrollBarSizes(CSize& sizeSb);
  void GetScrollBarState(CSize sizeClient, CSize& needSb, CSize& sizeRange, CPoint& ptMove, BOOL bInsideClient);

  // ---- Fields ----
  _AFX_MOUSEANCHORWND* m_pAnchorWindow;
  int m_nMapMode;
  CSize m_totalLog;
  CSize m_totalDev;
  CSize m_pageDev;
  CSize m_lineDev;
  BOOL m_bCenter;
  BOOL m_bInsideUpdate;
};
