#include "framework/windows/CComboBox.h"

CComboBox::CComboBox() : m_nCurSel(CB_ERR) {}

CComboBox::~CComboBox() {}

int CComboBox::AddString(LPCSTR lpszString) {
  m_entries.push_back(Entry{CString(lpszString), 0});
  return static_cast<int>(m_entries.size()) - 1;
}

void CComboBox::ResetContent() {
  m_entries.clear();
  m_nCurSel = CB_ERR;
}

int CComboBox::GetCount() const { return static_cast<int>(m_entries.size()); }

int CComboBox::GetCurSel() const { return m_nCurSel; }

int CComboBox::SetCurSel(int nSelect) {
  if (nSelect < -1 || nSelect >= GetCount()) return CB_ERR;
  m_nCurSel = nSelect;
  return nSelect < 0 ? CB_ERR : nSelect;
}

int CComboBox::GetLBText(int nIndex, CString& rString) const {
  if (nIndex < 0 || nIndex >= GetCount()) {
    rString.Empty();
    return CB_ERR;
  }
  rString = m_entries[nIndex].text;
  return rString.GetLength();
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_entries[nIndex].data : static_cast<DWORD_PTR>(CB_ERR);
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
  if (nIndex < 0 || nIndex >= GetCount()) return CB_ERR;
  m_entries[nIndex].data = dwItemData;
  return 0;
}
