/*
 * Offers the templates that yield a non-empty new-file name and records the choice in
 * m_pSelectedTemplate, which OnOK fills from the selected item's data.
 */
#include "framework/windows/CNewTypeDlg.h"

#include "framework/foundation/CPtrList.h"
#include "framework/windows/CDocTemplate.h"
#include "framework/windows/CListBox.h"

IMPLEMENT_DYNAMIC(CNewTypeDlg, CDialog)

CNewTypeDlg::CNewTypeDlg(CPtrList* pList) : CDialog(UINT(IDD)), m_pList(pList) {}

BOOL CNewTypeDlg::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return FALSE;
  auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
  if (!list) {
    EndDialog(-1);
    return FALSE;
  }
  int count = 0;
  if (m_pList != nullptr) {
    for (POSITION pos = m_pList->GetHeadPosition(); pos != nullptr;) {
      auto* pTemplate = static_cast<CDocTemplate*>(m_pList->GetNext(pos));
      CString name;
      // Templates skipped here are not counted, so a list of nothing but nameless templates ends
      // the dialog just as an empty or null list does.
      if (!pTemplate->GetDocString(name, CDocTemplate::fileNewName) || name.IsEmpty()) continue;
      const int index = list->AddString(name);
      if (index < 0) {
        EndDialog(-1);
        return FALSE;
      }
      // Stored at the index AddString returned, so OnOK finds the right template wherever the list
      // put the name.
      list->SetItemDataPtr(index, pTemplate);
      ++count;
    }
  }
  if (count == 0) {
    EndDialog(-1);
    return FALSE;
  }
  // Must come before OnOK below, which reads the current selection.
  list->SetCurSel(0);
  if (count == 1) {
    OnOK();
    return FALSE;
  }
  return TRUE;
}

void CNewTypeDlg::OnOK() {
  auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
  const int selected = list ? list->GetCurSel() : -1;
  m_pSelectedTemplate = selected >= 0 ? static_cast<CDocTemplate*>(list->GetItemDataPtr(selected)) : nullptr;
  CDialog::OnOK();
}
