// CNewTypeDlg: the dialog (layout 30721) in which the user chooses the kind
// of document that New makes, from the templates that have a new-file name
// (document string 2), listed in list box 100 with the templates as item
// data. Without such a template it ends at once with -1; with exactly one it
// chooses that one and ends with IDOK without being shown; with several the
// first is selected.
#pragma once

#include "framework/windows/CDialog.h"

class CDocTemplate;
class CPtrList;

class CNewTypeDlg : public CDialog {
  DECLARE_DYNAMIC(CNewTypeDlg)

 public:
  enum { IDD = 30721, IDC_LIST = 100 };

  // pList: the templates to offer (not owned).
  explicit CNewTypeDlg(CPtrList* pList);

  // Fills the list; FALSE when the dialog has already ended.
  BOOL OnInitDialog() override;
  // The chosen template is the selected item's (null when none); then the
  // dialog ends with IDOK.
  void OnOK() override;

  CPtrList* m_pList;
  CDocTemplate* m_pSelectedTemplate = nullptr;
};
