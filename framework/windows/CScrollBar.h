// CScrollBar: a scroll-bar control (kind 'Scrl'), vertical with SBS_VERT.
// Its position and range are the control's value and range; the page size
// is kept by the object. A position change the user makes (the thumb
// tracked, or SetScrollInfo with SIF_POS) is reported to the notify window
// (the parent, fixed at the first notification) as WM_VSCROLL or
// WM_HSCROLL with (position << 16) | SB_THUMBTRACK; while an arrow, a page
// area or the thumb is tracked, the notify window's OnVScroll / OnHScroll
// is called with SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN or
// SB_THUMBTRACK and the position. Changes made with SetScrollPos and
// SetScrollRange are not reported. Main thread only.
#pragma once

#include "framework/windows/CWnd.h"

enum : DWORD { SBS_HORZ = 0, SBS_VERT = 1 };
enum : UINT {
  SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5,
  SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8
};

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
  DECLARE_MESSAGE_MAP()

 public:
  CScrollBar();
  ~CScrollBar() override;

  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The bar is 15 pixels thick and at least 30 long; range 0 ... 1000,
  // page size 100.
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;

  int GetScrollPos() const;
  // Sets the position without reporting it; TRUE.
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
  void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const;
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = 0x17);
  int GetScrollLimit();
  // The Win32 functions for the control's own bar, which do nothing here.
  void ShowScrollBar(BOOL bShow = TRUE);
  BOOL EnableScrollBar(UINT nArrowFlags = 0);
  void SetControlAction() override;

  // Bars shorter than 60 pixels are drawn here with nothing to scroll.
  void OnDraw(CDC* pDC) override;
  void OnControlValueFieldChanged() override;
  void OnUp();
  void OnDown();
  void OnPageUp();
  void OnPageDown();
  void OnIndicator();

 private:
  bool IsVertical() const;
  CWnd* NotifyWindow();
  void Track(UINT nCode);

  int m_nPageSize;
  CWnd* m_pNotifyWnd;
};
