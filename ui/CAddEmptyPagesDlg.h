// The add-empty-pages dialog (dialog 345): how many empty lines of music to
// append to the current part (edit 1185, 1 to 100 by its arrows) and how
// many bars each line gets (edit 1162, 1 to 10 by its arrows).
#pragma once

#include "framework/windows/CDialog.h"
#include "framework/windows/CSpinButtonCtrl.h"

class CDataExchange;

class CAddEmptyPagesDlg : public CDialog {
 public:
  enum : UINT { IDD = 345 };
  enum : int { IDC_LINES = 1185, IDC_BARS = 1162, IDC_LINES_SPIN = 1168, IDC_BARS_SPIN = 1170 };

  explicit CAddEmptyPagesDlg(CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  int m_nLines = 3;        // lines to add
  int m_nBarsPerLine = 3;  // bars in each line
  CSpinButtonCtrl m_linesSpin;
  CSpinButtonCtrl m_barsSpin;
};
