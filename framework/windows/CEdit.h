// CEdit: a text field (control kind 'Edit'). Text set by other code through
// the field's data (data exchange) is reported to the parent as EN_CHANGE,
// like typing; text set with SetWindowText is not. Losing the keyboard
// focus reports EN_KILLFOCUS; Return in a single-line field ends the
// editing. Notifications go to the parent as WM_COMMAND (control ID, code)
// with the field's handle. Main thread only.
#pragma once

#include "framework/windows/CWnd.h"

enum : DWORD { ES_LEFT = 0, ES_CENTER = 1, ES_RIGHT = 2, ES_MULTILINE = 4, ES_AUTOHSCROLL = 0x80 };
enum : UINT { EN_SETFOCUS = 0x100, EN_KILLFOCUS = 0x200, EN_CHANGE = 0x300, EN_UPDATE = 0x400 };

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
  DECLARE_MESSAGE_MAP()

 public:
  CEdit();
  ~CEdit() override;

  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
  // Selects start ... end (in characters): start -1 selects nothing, start 0
  // with end -1 everything. The platform status; 0 without a control.
  int32_t SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  // The same with start in the low and end in the high 16 bits.
  int32_t SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
  // Edit fields get no control action procedure.
  void SetControlAction() override {}

  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnKillFocus(CWnd* pNewWnd) override;
  void OnControlSetData() override;
  void OnTextFieldDidChange() override;
  void OnTextFieldAccepted() override;

 private:
  void NotifyParent(UINT nCode);
};
