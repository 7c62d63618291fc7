/*
 * Spreads a bit mask over a row of check boxes and gathers it again, one bit per box.
 */
#include "ui/CAltEndRepDlg.h"

#include "framework/windows/CDataExchange.h"

CAltEndRepDlg::CAltEndRepDlg(CWnd* parent) : CDialog(UINT(IDD), parent) {}

void CAltEndRepDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  for (int i = 0; i < kEndings; ++i) {
    int checked = (m_dwEndings >> i) & 1u;
    DDX_Check(pDX, IDC_FIRST_ENDING + i, checked);
    // Ticking box i = 2 sets only the bit of value 4.
    if (pDX->m_bSaveAndValidate) m_dwEndings = (m_dwEndings & ~(DWORD(1) << i)) | (DWORD(checked != 0) << i);
  }
}
