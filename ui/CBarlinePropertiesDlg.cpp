/*
 * Carries a barline's settings between fields and controls and disables the groups the caller
 * withholds. The enable flags are read once, when the dialog opens, so they must be set before
 * that.
 */
#include "ui/CBarlinePropertiesDlg.h"

#include "framework/windows/CDataExchange.h"

CBarlinePropertiesDlg::CBarlinePropertiesDlg(CWnd* pParent) : CDialog(UINT(IDD), pParent) {}

void CBarlinePropertiesDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_CBIndex(pDX, IDC_LOCK, m_nLockIndex);
  DDX_CBIndex(pDX, IDC_PARAM2, m_nParam2Index);
  DDX_Check(pDX, IDC_HIDDEN, m_bHidden);
  DDX_Check(pDX, IDC_SPLIT, m_bSplit);
  DDX_CBIndex(pDX, IDC_TIMES, m_nTimesIndex);
}

BOOL CBarlinePropertiesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // An id the layout lacks is skipped. Labels and the note follow the flag of their combo box.
  const auto enable = [this](int id, BOOL on) {
    if (CWnd* item = GetDlgItem(id)) item->EnableWindow(on ? TRUE : FALSE);
  };
  enable(IDC_SPLIT, m_bEnableSplit);
  enable(IDC_TIMES, m_bEnableTimes);
  enable(IDC_TIMES_TEXT, m_bEnableTimes);
  enable(IDC_LOCK, m_bEnableLock);
  enable(IDC_LOCK_TEXT, m_bEnableLock);
  enable(IDC_LOCK_NOTE, m_bEnableLock);
  return TRUE;
}
