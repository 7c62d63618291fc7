// CAltEndRepDlg: the numbers of an alternate ending that a barline opens:
// eight check boxes (1040 to 1047) for the endings 1 to 8, shown from and
// saved into the bits 0 to 7 of m_dwEndings; higher bits stay as they are.
// Layout 215. The caller fills m_dwEndings, runs the dialog and reads it
// after OK.
#pragma once

#include "framework/windows/CDialog.h"

class CAltEndRepDlg : public CDialog {
 public:
  enum : UINT { IDD = 215 };
  enum : int { IDC_FIRST_ENDING = 1040, kEndings = 8 };

  explicit CAltEndRepDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;

  DWORD m_dwEndings = 0;
};
