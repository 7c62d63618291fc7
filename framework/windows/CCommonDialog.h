// CCommonDialog: the base of the framework's standard choosers (file, font,
// colour, print). A dialog without a layout of its own (identifier 0)
// whose OK exchanges the members and leaves the ending to the chooser.
// WM_HELP reaches OnHelpInfo, which answers FALSE (no help of its own).
#pragma once

#include "framework/windows/CDialog.h"

// The record WM_HELP carries (its lParam): what help was asked for.
struct HELPINFO {
  UINT cbSize;
  int iContextType;  // 1: a control, 2: a menu item
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
typedef HELPINFO* LPHELPINFO;

class CCommonDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  explicit CCommonDialog(CWnd* pParentWnd);

  // UpdateData(TRUE), then the default handling; the dialog stays.
  void OnOK() override;
  void OnCancel() override;
  virtual BOOL OnHelpInfo(HELPINFO*) { return FALSE; }
  void OnPaint() override;
};
