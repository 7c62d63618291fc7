// CScrollBar: a scroll-bar control (kind 'Scrl'). Here only what frames
// use: creating the bar as a child of a window object. The control classes
// complete it with its range, page and scroll messages.
#pragma once

#include "framework/windows/CWnd.h"

enum : DWORD { SBS_HORZ = 0, SBS_VERT = 1 };

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)

 public:
  CScrollBar();
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
};
