/*
 * Edits a tuplet's ratio and display options by moving them between members and controls; the
 * caller fills the members before and reads them after.
 */
#include "ui/CTupletPropertiesDlg.h"

#include "framework/windows/CDataExchange.h"

CTupletPropertiesDlg::CTupletPropertiesDlg(CWnd* pParent) : CDialog(UINT(IDD), pParent) {}

void CTupletPropertiesDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ACTUAL_SPIN, m_actualSpin);
  DDX_Control(pDX, IDC_NORMAL_SPIN, m_normalSpin);
  DDX_Text(pDX, IDC_ACTUAL, m_nActual);
  DDX_Text(pDX, IDC_NORMAL, m_nNormal);
  DDX_Check(pDX, IDC_NUMBER_ONLY, m_bNumberOnly);
  DDX_CBIndex(pDX, IDC_TEXT_SCOPE, m_nTextScope);
  DDX_Check(pDX, IDC_HIDDEN, m_bHidden);
  DDX_CBIndex(pDX, IDC_HIDDEN_SCOPE, m_nHiddenScope);
}

BOOL CTupletPropertiesDlg::OnInitDialog() {
  // The base call comes first: its data exchange attaches the two spin members, which have no
  // window until then.
  CDialog::OnInitDialog();
  const struct {
    CSpinButtonCtrl* spin;
    int buddy;
  } spins[] = {{&m_actualSpin, IDC_ACTUAL}, {&m_normalSpin, IDC_NORMAL}};
  for (const auto& s : spins)
    if (s.spin->GetSafeHwnd() != nullptr) {
      s.spin->SetRange(1, 100);
      s.spin->SetBuddy(GetDlgItem(s.buddy));
    }
  return TRUE;
}

// For 3 and 2 this gives "3:2", or "3" with numberOnly.
CString CTupletPropertiesDlg::DisplayText(int actual, int normal, bool numberOnly) {
  CString text;
  if (numberOnly)
    text.Format("%i", actual);
  else
    text.Format("%i:%i", actual, normal);
  return text;
}
