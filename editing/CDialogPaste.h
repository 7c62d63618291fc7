// CDialogPaste: asks how whole bars are pasted from the score clipboard:
// inserted as new bars (before or after the bar pasted at), merged into the
// existing bars, or replacing their content; and whether to ask again. It
// edits the clipboard's paste options directly, so the mode chosen stays
// for the next paste. Layout 308. Main thread only.
#pragma once

#include "framework/windows/CDialog.h"

class CClipboard;

class CDialogPaste : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 308 };
  enum : int {
    IDC_SHOW = 2041,
    IDC_BEFORE = 2042,
    IDC_AFTER = 2043,
    IDC_INSERT = 2044,
    IDC_MERGE = 2045,
    IDC_REPLACE = 2099
  };

  explicit CDialogPaste(CClipboard* clipboard, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnInsert();
  void OnMerge();
  void OnReplace();
  void OnBefore();
  void OnAfter();
  void OnShow();

 private:
  // The modes: exactly one of insert, merge and replace is checked.
  void CheckMode(int checked);
  void EnablePlace(bool enable);
  CClipboard* m_pClipboard;
};
