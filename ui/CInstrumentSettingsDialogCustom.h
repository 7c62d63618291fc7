// CInstrumentSettingsDialogCustom: the editor of the two custom name sets
// (instrument names and drum names), one tab each. The list shows the 128
// names of the current tab; a name is edited in place (button, Return,
// a click or double click on a row), Up and Down move the editing to the
// row above or below; Clear empties a name, Clear all the whole tab, Take
// names copies another set's names. OK writes both sets back (with an edit
// open it stores the edit and stays); Cancel drops an open edit, or closes.
// Main thread only.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CListBox.h"

class CInstrumentSettingsDialogCustom : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 255 };
  enum : int {
    IDC_TABS = 1148,
    IDC_LIST = 1120,
    IDC_NAME = 1152,
    IDC_SOURCE = 1136,
    IDC_EDIT = 1024,
    IDC_CLEAR = 1025,
    IDC_CLEAR_ALL = 1026,
    IDC_TAKE = 1027,
  };
  enum { kNames = 128, kSets = 6 };

  CInstrumentSettingsDialogCustom(CWnd* parent = nullptr);

  CString m_Names[2][kNames];  // [tab][number]: instrument names, drum names
  CString m_SetNames[2][kSets];
  int m_nTab;
  bool m_bEditing;
  int m_nSource;

  CListBox m_List;
  CComboBox m_SourceCombo;

  void OnEdit();
  void OnClear();
  void OnClearAll();
  void OnTakeNames();
  void OnDblclkListBox();
  void OnSelchangeTab(NMHDR* pNMHDR, LRESULT* pResult);
  // Return on the list begins an edit; Up and Down move an open edit.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Ends the open edit, storing the edited name or dropping it.
  void EndEdit(bool store);
  void OnOK() override;
  void OnCancel() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

 private:
  void ShowNames();
  void RebuildRow(int row);
  void UpdateControls();
  CString RowText(int row) const;
};
