// CStatic: static texts, group boxes seen as texts, and black frames. With
// the notify style bit (0x100) a click reports WM_COMMAND (high word 0) to
// the parent; without it the click goes on to the platform.
#pragma once

#include "framework/windows/CWnd.h"

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
  DECLARE_MESSAGE_MAP()

 public:
  CStatic();
  ~CStatic() override;

  BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  // A black frame (style & 15 = 7) frames the client rectangle.
  void OnDraw(CDC* pDC) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  virtual void DrawItem(DRAWITEMSTRUCT*) {}
};
