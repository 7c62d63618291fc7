// CMCScrollBar: the console's skinned scroll bar. It paints a background
// bitmap and a thumb bitmap, moves the thumb by dragging or by holding the
// mouse on the track (auto-repeat, CMCRepetition), and talks to its parent
// with the standard scroll messages (WM_HSCROLL or WM_VSCROLL with the
// line, thumb-position and thumb-track codes). Range and position live in
// a hidden ordinary scroll bar, the value bar, which the skinned bar takes
// over from a dialog (AttachToScroll, the template then answers to id x 2)
// or makes and owns (Create). CLScroll gives the full tracking position
// beyond the 16 bits a scroll message carries. Main thread only.
#pragma once

#include "framework/drawing/CBitmap.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CWnd.h"
#include "midi-ui/CMCRepetition.h"

class CMCScrollBar : public CWnd, public CMCRepetition {
  DECLARE_MESSAGE_MAP()

 public:
  CMCScrollBar();
  ~CMCScrollBar() override;

  BOOL Create(DWORD style, RECT rect, CWnd* parent, UINT id);
  BOOL AttachToScroll(CScrollBar* bar);
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
  BOOL SetBitmaps(UINT background, UINT thumb, CRect track, UINT more1 = 0, UINT more2 = 0, UINT more3 = 0,
                  UINT more4 = 0);

  int SetScrollPos(int pos, BOOL redraw = TRUE);
  int GetScrollPos() const;
  void GetScrollRange(int* min, int* max) const;
  void SetScrollRange(int min, int max, BOOL redraw = TRUE);
  BOOL EnableScrollBar(UINT arrows = 0);
  int GetScrollLimit();
  BOOL SetScrollInfo(SCROLLINFO* info, BOOL redraw = TRUE);
  BOOL GetScrollInfo(SCROLLINFO* info, UINT mask);
  void ShowScrollBar(BOOL show = TRUE);
  static BOOL Register() { return TRUE; }

  // The thumb's leading edge for the value bar's position, and the
  // position for a leading edge; an empty range centres the thumb and maps
  // every edge to 0.
  int Pos2Coord() const;
  int Coord2Pos(int coord) const;
  void SetCurrThumbFromMouse(CPoint point);
  // The parent hears the code and the position.
  void DoMessage(int code, int pos);
  void RepFunction() override;

  bool IsHorizontal() const { return m_bHorizontal; }
  bool IsDragging() const { return m_bDragging; }
  CScrollBar* GetValueBar() const { return m_pValueBar; }
  const CRect& GetThumbRect() const { return m_rcThumb; }
  const CRect& GetTrackRect() const { return m_rcTrack; }
  int GetLastTrackedPos() const { return m_nLastTracked; }

  void OnDraw(CDC* pDC) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
  void OnEnable(BOOL bEnable) override;

 private:
  // Along the axis: start and end of a rectangle.
  int Lead(const CRect& r) const { return m_bHorizontal ? r.left : r.top; }
  int Far(const CRect& r) const { return m_bHorizontal ? r.right : r.bottom; }
  int ThumbLength() const { return m_bHorizontal ? m_rcRest.Width() : m_rcRest.Height(); }
  void PlaceThumb(int lead);
  void Redraw();
  void SpanAcross(const CRect& rect);

  CScrollBar* m_pValueBar;
  bool m_bOwnsValueBar;
  bool m_bDecrement;
  bool m_bHorizontal;
  CRect m_rcClient;
  CRect m_rcTrack;
  CRect m_rcRest;
  CRect m_rcThumb;
  int m_nDragOffset;
  int m_nLastTracked;
  bool m_bDragging;
  CPoint m_ptPointer;  // where the pointer was last seen while pressed
  CBitmap* m_pBackground;
  CSize m_szBackground;
  CBitmap* m_pThumb;
  CBitmap* m_pMore[4];
};

// The position bar of the console: the full 32-bit tracking position.
class CLScroll : public CMCScrollBar {
 public:
  int GetTrackingPos();
};
