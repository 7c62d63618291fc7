#include "framework/windows/CNewTypeDlg.h"

#include <string>

#include "framework/foundation/CPtrList.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CDocTemplate.h"
#include "platform/windows/ListChooser.h"

namespace {
// The dialog's texts in the string table.
const UINT kIdTitle = 30721;
const UINT kIdPrompt = 30722;
}  // namespace

void CNewTypeDlg::EndDialog(int nResult) {
  m_bEnded = true;
  m_nResult = nResult;
}

BOOL CNewTypeDlg::OnInitDialog() {
  m_items.clear();
  if (m_pList != nullptr) {
    for (POSITION pos = m_pList->GetHeadPosition(); pos != nullptr;) {
      CDocTemplate* pTemplate = static_cast<CDocTemplate*>(m_pList->GetNext(pos));
      CString name;
      if (pTemplate->GetDocString(name, CDocTemplate::fileNewName) && !name.IsEmpty())
        m_items.push_back(Item{name, pTemplate});
    }
  }
  if (m_items.empty()) {
    EndDialog(-1);
    return FALSE;
  }
  m_nSelected = 0;
  if (m_items.size() == 1) {
    OnOK();
    return FALSE;
  }
  return TRUE;
}

void CNewTypeDlg::OnOK() {
  m_pSelectedTemplate =
      m_nSelected >= 0 && m_nSelected < static_cast<int>(m_items.size()) ? m_items[m_nSelected].pTemplate : nullptr;
  EndDialog(IDOK);
}

INT_PTR CNewTypeDlg::DoModal() {
  m_bEnded = false;
  m_nResult = 0;
  m_pSelectedTemplate = nullptr;
  OnInitDialog();
  if (m_bEnded) return m_nResult;
  plat::ListChoiceRequest request;
  CString text;
  text.LoadString(kIdTitle);
  request.title = std::string(text);
  text.LoadString(kIdPrompt);
  request.prompt = std::string(text);
  for (const Item& item : m_items) request.items.emplace_back(item.name);
  request.selected = m_nSelected;
  const int chosen = plat::ChooseFromList(request);
  if (chosen < 0) return IDCANCEL;
  m_nSelected = chosen;
  OnOK();
  return m_nResult;
}
