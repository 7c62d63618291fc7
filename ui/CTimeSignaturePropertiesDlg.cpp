/*
 * Converts a time signature between two numbers and the text the user types, with denominator 0
 * standing for the C and C| forms. The text is built before the base class fills the controls and
 * is parsed again on OK.
 */
#include "ui/CTimeSignaturePropertiesDlg.h"

#include <cstdlib>
#include <cstring>

#include "framework/windows/CDataExchange.h"

CTimeSignaturePropertiesDlg::CTimeSignaturePropertiesDlg(CWnd* pParent) : CDialog(UINT(IDD), pParent) {}

void CTimeSignaturePropertiesDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_CHECK, m_bCheck);
  DDX_CBString(pDX, IDC_TEXT, m_strText);
}

CString CTimeSignaturePropertiesDlg::TextOf(int numerator, int denominator) {
  if (denominator == 0) return numerator == 2 ? CString("C|") : CString("C");
  CString text;
  text.Format("%i/%i", numerator, denominator);
  return text;
}

bool CTimeSignaturePropertiesDlg::Parse(const CString& typed, int& numerator, int& denominator) {
  CString text = typed;
  text.TrimLeft();
  text.TrimRight();
  if (text == "c" || text == "C") {
    numerator = 4;
    denominator = 0;
    return true;
  }
  if (text == "c|" || text == "C|") {
    numerator = 2;
    denominator = 0;
    return true;
  }
  const char* s = text.GetString();
  const int n = std::atoi(s);
  const char* slash = std::strchr(s, '/');
  const int p = slash != nullptr ? int(slash - s) : -1;
  // A lone number serves as both parts, so "4" means 4/4 while "3" fails because 3 is no accepted
  // denominator. A negative numerator as in "-3/4" is read as 3.
  const int d = slash != nullptr ? std::atoi(slash + 1) : n;
  bool known = false;
  for (int each : {1, 2, 4, 8, 16, 32, 64, 128}) known = known || d == each;
  if (!known || n == 0 || p == 0) return false;
  numerator = std::abs(n);
  denominator = d;
  return true;
}

BOOL CTimeSignaturePropertiesDlg::OnInitDialog() {
  m_strText = TextOf(m_nNumerator, m_nDenominator);
  return CDialog::OnInitDialog();
}

void CTimeSignaturePropertiesDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // An unreadable text leaves the signature as it was.
  Parse(m_strText, m_nNumerator, m_nDenominator);
  // UpdateData has already run, so the dialog is closed directly rather than through
  // CDialog::OnOK, which would run it again.
  EndDialog(IDOK);
}
