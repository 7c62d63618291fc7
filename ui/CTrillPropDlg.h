// CTrillPropDlg: a trill's speed (slider 1156, 1 to 32, shown in 1185) with
// the number of notes it plays on a whole, half, quarter, eighth and
// sixteenth note (2101 to 2105), and checks that keep it as the default
// (1178) and apply it to every trill (1182); Default (1164) loads the
// stored default and Reset defaults (1165) stores the factory speed 8 at
// once. Layout 277.
#pragma once

#include "framework/windows/CDialog.h"

class CTrillPropDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 277 };
  enum : int { IDC_SLIDER = 1156, IDC_SPEED = 1185, IDC_SET_DEFAULT = 1178, IDC_APPLY_TO_ALL = 1182,
               IDC_FIRST_EXAMPLE = 2101, IDC_DEFAULT = 1164, IDC_RESET_DEFAULTS = 1165 };
  static constexpr int kExamples = 5;

  explicit CTrillPropDlg(CWnd* pParent = nullptr);

  // Notes a trill of the speed plays on a whole, half, quarter, eighth and
  // sixteenth note.
  static void Examples(int speed, int counts[kExamples]);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  virtual void OnDefault();
  virtual void OnResetDefaults();

  int m_nSpeed = 4;
  int m_nSpeedShown = 0;
  BOOL m_bSetDefault = FALSE;
  BOOL m_bApplyToAll = FALSE;

 private:
  void ShowExamples();
};
