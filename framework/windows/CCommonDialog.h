// CCommonDialog: the base of the framework's standard choosers (file, font,
// colour, print). A dialog without a layout of its own (identifier 0)
// whose OK exchanges the members and leaves the ending to the chooser.
#pragma once

#include "framework/windows/CDialog.h"

struct HELPINFO;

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
