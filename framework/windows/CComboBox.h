// CComboBox: the drop-down list control.
//
// Only what the instrument name lists need is declared so far: adding
// entries with their item data, the selection and reading entries back. The
// entries are kept by the object until the control is shown on the screen by
// the controls of the window framework, which complete this class.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"
#include "framework/windows/CWnd.h"

#ifndef CB_ERR
#define CB_ERR (-1)
#endif

class CComboBox : public CWnd {
 public:
  CComboBox();
  ~CComboBox() override;

  // Appends an entry; its index.
  int AddString(LPCSTR lpszString);
  // Removes every entry; nothing is selected.
  void ResetContent();
  int GetCount() const;
  // The selected entry, or CB_ERR when none.
  int GetCurSel() const;
  // Selects entry nSelect (-1: none); CB_ERR for an index out of range.
  int SetCurSel(int nSelect);
  // The text of entry nIndex (empty and CB_ERR out of range); its length.
  int GetLBText(int nIndex, CString& rString) const;
  DWORD_PTR GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);

 private:
  struct Entry {
    CString text;
    DWORD_PTR data;
  };
  std::vector<Entry> m_entries;
  int m_nCurSel;
};
