// CButton: push buttons, check boxes, radio buttons, radio groups and group
// boxes. The button's state is its control value: a check box's check
// (0, 1, 2), a radio group's chosen button (1-based on the control, 0-based
// through Mac_GetValue/Mac_SetValue). Style & 15 picks the kind when the
// button is made in code; other styles are not made.
#pragma once

#include "framework/windows/CWnd.h"

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
  DECLARE_MESSAGE_MAP()

 public:
  CButton();
  ~CButton() override;

  BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;

  int GetCheck() const;
  void SetCheck(int nCheck);
  int Mac_GetValue() const { return GetCheck() - 1; }
  void Mac_SetValue(int n) { SetCheck(n + 1); }
  UINT GetButtonStyle() const { return UINT(GetStyle() & 255); }
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
  void SetState(BOOL bHighlight);
  // Requests no class of the framework answers: 0.
  UINT GetState() const { return 0; }
  HICON GetIcon() const { return nullptr; }
  HICON SetIcon(HICON) { return nullptr; }
  HBITMAP GetBitmap() const { return nullptr; }
  HBITMAP SetBitmap(HBITMAP) { return nullptr; }
  HCURSOR_ GetCursor() const { return nullptr; }
  HCURSOR_ SetCursor(HCURSOR_) { return nullptr; }
  // Buttons report through their clicks, not an action procedure.
  void SetControlAction() override {}

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  virtual void DrawItem(DRAWITEMSTRUCT*) {}
};
