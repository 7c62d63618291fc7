// CTimeSignaturePropertiesDlg: the signature typed into combo 2036 as
// "n/d", "C" (common time) or "C|" (cut time), and check 1158 (the
// signature's change shown, inverted from its flag). OK reads the text: an
// unreadable text keeps the signature as it was. Layout 339.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"

class CTimeSignaturePropertiesDlg : public CDialog {
 public:
  enum : UINT { IDD = 339 };
  enum : int { IDC_TEXT = 2036, IDC_CHECK = 1158 };

  explicit CTimeSignaturePropertiesDlg(CWnd* pParent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // The text of a signature, and the signature a text gives; false (the
  // numbers unchanged) for a text that is none.
  static CString TextOf(int numerator, int denominator);
  static bool Parse(const CString& text, int& numerator, int& denominator);

  int m_nNumerator = 0;
  int m_nDenominator = 0;
  CString m_strText;
  BOOL m_bCheck = FALSE;
};
