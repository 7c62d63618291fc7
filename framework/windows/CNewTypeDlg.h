// CNewTypeDlg: the dialog (30721) in which the user chooses the kind of
// document that New makes, from the templates that have a new-file name
// (document string 2). Without such a template it ends at once with -1;
// with exactly one it chooses that one and ends with IDOK without being
// shown. The list is the platform's list choice (title and prompt from the
// string table), item data being the templates.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

class CDocTemplate;
class CPtrList;

class CNewTypeDlg {
 public:
  enum { IDD = 30721, IDC_LIST = 100 };

  // pList: the templates to offer (not owned).
  explicit CNewTypeDlg(CPtrList* pList) : m_pList(pList) {}

  // IDOK with m_pSelectedTemplate set, IDCANCEL, or -1 when there is
  // nothing to choose.
  INT_PTR DoModal();
  // Fills the list; FALSE when the dialog has already ended (EndDialog).
  BOOL OnInitDialog();
  // The chosen template is the selected item's (null when none).
  void OnOK();
  void EndDialog(int nResult);

  CPtrList* m_pList;
  CDocTemplate* m_pSelectedTemplate = nullptr;

 private:
  struct Item {
    CString name;
    CDocTemplate* pTemplate;
  };
  std::vector<Item> m_items;
  int m_nSelected = -1;
  bool m_bEnded = false;
  int m_nResult = 0;
};
