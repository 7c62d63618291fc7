/*
 * Puts the folder from GetManualDirectory in place of the "#" in the dialog's text and in the
 * warning, and opens the download page on OK.
 */
#include "ui/CDownloadManualDlg.h"

#include "framework/foundation/AfxMessageBox.h"
#include "services/PathUtils.h"

namespace {
const UINT kIdDownloadAddress = 1188;
const UINT kIdNoManual = 1312;
}  // namespace

CString CDownloadManualDlg::WithFolder(CString text, const CString& folder) {
  // The text was passed by value, so the caller's string stays as it is.
  text.Replace("#", folder);
  return text;
}

BOOL CDownloadManualDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_strManualDir = GetManualDirectory();
  CString text;
  GetDlgItemText(IDC_WHERE, text);
  // The text comes from the layout, so a translated layout can place the folder where it likes.
  SetDlgItemText(IDC_WHERE, WithFolder(text, m_strManualDir));
  UpdateData(FALSE);
  return TRUE;
}

void CDownloadManualDlg::OnOK() {
  ShowWWWAddress(kIdDownloadAddress);
  CDialog::OnOK();
}

void CDownloadManualDlg::ShowWarning() {
  CString text;
  text.LoadString(kIdNoManual);
  AfxMessageBox(WithFolder(text, GetManualDirectory()), MB_ICONINFORMATION);
}
