// CTupletPropertiesDlg: a tuplet's ratio (actual notes in 1185 with spin
// 1168, in the time of normal notes in 1162 with spin 1170, each 1 to 100),
// whether only the actual number is shown (1158) and to which tuplets the
// text goes (combo 2036: 0 this one, 1 every tuplet of the ratio), and
// whether the tuplet is hidden (1182) with its scope (combo 2037: 0 this
// one, 1 this one and the following ones). Layout 353.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSpinButtonCtrl.h"

class CTupletPropertiesDlg : public CDialog {
 public:
  enum : UINT { IDD = 353 };
  enum : int { IDC_ACTUAL = 1185, IDC_ACTUAL_SPIN = 1168, IDC_NORMAL = 1162, IDC_NORMAL_SPIN = 1170,
               IDC_NUMBER_ONLY = 1158, IDC_TEXT_SCOPE = 2036, IDC_HIDDEN = 1182, IDC_HIDDEN_SCOPE = 2037 };

  explicit CTupletPropertiesDlg(CWnd* pParent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  // The text a tuplet shows: the actual number alone, or "actual:normal".
  static CString DisplayText(int actual, int normal, bool numberOnly);

  int m_nActual = 0;
  int m_nNormal = 0;
  BOOL m_bNumberOnly = FALSE;
  int m_nTextScope = 0;
  BOOL m_bHidden = FALSE;
  int m_nHiddenScope = 0;
  CSpinButtonCtrl m_actualSpin, m_normalSpin;
};
