/*
 * Collects two counts by exchanging them with edit fields that have spin arrows attached.
 */
#include "ui/CAddEmptyPagesDlg.h"

#include "framework/windows/CDataExchange.h"

CAddEmptyPagesDlg::CAddEmptyPagesDlg(CWnd* parent) : CDialog(UINT(IDD), parent) {}

void CAddEmptyPagesDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LINES_SPIN, m_linesSpin);
  DDX_Control(pDX, IDC_BARS_SPIN, m_barsSpin);
  DDX_Text(pDX, IDC_LINES, m_nLines);
  DDX_Text(pDX, IDC_BARS, m_nBarsPerLine);
}

BOOL CAddEmptyPagesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The base call's data exchange binds the spin controls, so their ranges and buddies can only be
  // set after it.
  if (m_linesSpin.GetSafeHwnd() != nullptr) {
    m_linesSpin.SetRange(1, 100);
    m_linesSpin.SetBuddy(GetDlgItem(IDC_LINES));
  }
  if (m_barsSpin.GetSafeHwnd() != nullptr) {
    m_barsSpin.SetRange(1, 10);
    m_barsSpin.SetBuddy(GetDlgItem(IDC_BARS));
  }
  return TRUE;
}
