// CArpeggioPropDlg: an arpeggio's spread on a slider of five positions
// (1156: spread 0, 32, 64, 96, 128 in 128ths of the chord's sounding
// length), with checks that apply it to every arpeggio (1158) and keep it
// as the default (1178); Default (1164) shows the stored default and Reset
// defaults (1165) stores the factory spread 32 at once. Layout 340.
#pragma once

#include "framework/windows/CDialog.h"

class CArpeggioPropDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 340 };
  enum : int { IDC_SLIDER = 1156, IDC_APPLY_TO_ALL = 1158, IDC_SET_DEFAULT = 1178, IDC_DEFAULT = 1164,
               IDC_RESET_DEFAULTS = 1165 };

  explicit CArpeggioPropDlg(CWnd* pParent = nullptr);

  // The slider position of a spread (any other spread shows position 2)
  // and the spread of the position (above 3: 128).
  void SetValue(int spread);
  int GetValue() const;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  virtual void OnDefault();
  virtual void OnResetDefaults();

  int m_nPos = 0;
  BOOL m_bApplyToAll = FALSE;
  BOOL m_bSetDefault = FALSE;
};
