// CDownloadManualDlg: the dialog that tells the user where the manual goes
// (the folder holding the application folder) and, on OK, opens the
// manual's download page (string 1188) in the browser. Its static text 2132
// names the folder wherever the layout's text holds "#". ShowWarning tells
// the same folder when no manual is installed. Layout 362.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"

class CDownloadManualDlg : public CDialog {
 public:
  enum : UINT { IDD = 362 };
  enum : int { IDC_WHERE = 2132 };

  explicit CDownloadManualDlg(CWnd* parent = nullptr) : CDialog(UINT(IDD), parent) {}

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The message that no manual is installed and where it goes (string 1312,
  // "#" replaced by the folder), with the information icon.
  static void ShowWarning();
  // text with every "#" replaced by folder.
  static CString WithFolder(CString text, const CString& folder);

  // The folder the manual goes in (filled when the dialog opens).
  CString m_strManualDir;
};
