// CFormatScoreDlg (dialog 346): re-formats the current part in one step.
// Each group has a check box and only checked groups are applied: bars per
// line, re-spacing every bar, the first line's indent, the staff and line
// distances, and a scale for the whole score. The caller fills the values
// (distances in the display unit) and the optimal scale, and applies what
// the user chose.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"

class CFormatScoreDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum {
    IDD = 346,
    IDC_BARS_PER_LINE = 1185,
    IDC_SET_BARS_PER_LINE = 1158,
    IDC_RESPACE = 1182,
    IDC_SET_INDENT = 2008,
    IDC_SET_DISTANCES = 2009,
    IDC_SET_SCALE = 2010,
    IDC_INDENT = 1162,
    IDC_TOP_DISTANCE = 1163,
    IDC_BOTTOM_DISTANCE = 1164,
    IDC_SYSTEM_DISTANCE = 1165,
    IDC_SCALE = 1186,
    IDC_OPTIMAL = 2012,
    IDC_PAGE_SETUP = 2191,
    IDC_BARS_SPIN = 1168,
    IDC_SCALE_SPIN = 1169,
    ID_PAGE_SETUP_COMMAND = 32818
  };

  explicit CFormatScoreDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The controls of each checked group enabled, the others not.
  void EnableItems();
  virtual void OnChecksChanged();
  // The scale field gets the optimal scale.
  virtual void OnScaleOptimal();
  // Page setup instead: posted to the main window; the dialog ends with 2.
  virtual void OnOpenPageSetup();

  int m_nBarsPerLine = 0;
  int m_bSetBarsPerLine = 0;
  int m_bRespace = 0;
  int m_bSetIndent = 0;
  int m_bSetDistances = 0;
  int m_bSetScale = 0;
  CString m_strUnit = "mm";
  double m_dSystemDistance = 0.0;
  double m_dBottomDistance = 0.0;
  double m_dTopDistance = 0.0;
  double m_dIndent = 0.0;
  int m_nScale = 100;
  int m_nOptimalScale = 100;
};
