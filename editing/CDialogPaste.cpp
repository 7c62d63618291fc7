/*
 * Shows the clipboard's paste options and writes each click straight back into them. The three
 * modes are stored in two flags, with merge meaning that neither insert nor replace is set. As
 * nothing is held back until OK, Cancel stops the paste but keeps the options already clicked.
 */
#include "editing/CDialogPaste.h"

#include "editing/CClipboard.h"

BEGIN_MESSAGE_MAP(CDialogPaste, CDialog)
  ON_COMMAND(CDialogPaste::IDC_INSERT, OnInsert)
  ON_COMMAND(CDialogPaste::IDC_MERGE, OnMerge)
  ON_COMMAND(CDialogPaste::IDC_REPLACE, OnReplace)
  ON_COMMAND(CDialogPaste::IDC_BEFORE, OnBefore)
  ON_COMMAND(CDialogPaste::IDC_AFTER, OnAfter)
  ON_COMMAND(CDialogPaste::IDC_SHOW, OnShow)
END_MESSAGE_MAP()

CDialogPaste::CDialogPaste(CClipboard* clipboard, CWnd* parent)
    : CDialog(UINT(IDD), parent), m_pClipboard(clipboard) {}

BOOL CDialogPaste::OnInitDialog() {
  CDialog::OnInitDialog();
  const bool* flag = m_pClipboard->m_data.flags;
  // Insert is tested first, so it wins if both flags are set.
  if (flag[ClipboardData::kInsert])
    CheckMode(IDC_INSERT);
  else
    CheckMode(flag[ClipboardData::kReplace] ? IDC_REPLACE : IDC_MERGE);
  EnablePlace(flag[ClipboardData::kInsert]);
  CheckDlgButton(IDC_BEFORE, flag[ClipboardData::kBefore] ? 1 : 0);
  CheckDlgButton(IDC_AFTER, flag[ClipboardData::kBefore] ? 0 : 1);
  CheckDlgButton(IDC_SHOW, 1);
  return TRUE;
}

void CDialogPaste::CheckMode(int checked) {
  for (int id : {IDC_INSERT, IDC_MERGE, IDC_REPLACE}) CheckDlgButton(id, id == checked ? 1 : 0);
}

// The before and after choice counts only for an insert. Disabling it leaves its flag alone, so
// the choice returns with the insert mode.
void CDialogPaste::EnablePlace(bool enable) {
  for (int id : {IDC_BEFORE, IDC_AFTER}) {
    if (CWnd* item = GetDlgItem(id)) item->EnableWindow(enable ? TRUE : FALSE);
  }
}

void CDialogPaste::OnInsert() {
  CheckMode(IDC_INSERT);
  m_pClipboard->m_data.flags[ClipboardData::kInsert] = true;
  m_pClipboard->m_data.flags[ClipboardData::kReplace] = false;
  EnablePlace(true);
}

void CDialogPaste::OnMerge() {
  CheckMode(IDC_MERGE);
  m_pClipboard->m_data.flags[ClipboardData::kInsert] = false;
  m_pClipboard->m_data.flags[ClipboardData::kReplace] = false;
  EnablePlace(false);
}

void CDialogPaste::OnReplace() {
  CheckMode(IDC_REPLACE);
  m_pClipboard->m_data.flags[ClipboardData::kInsert] = false;
  m_pClipboard->m_data.flags[ClipboardData::kReplace] = true;
  EnablePlace(false);
}

// One flag stands for both buttons, so both marks are set here to keep them opposite.
void CDialogPaste::OnBefore() {
  CheckDlgButton(IDC_BEFORE, 1);
  CheckDlgButton(IDC_AFTER, 0);
  m_pClipboard->m_data.flags[ClipboardData::kBefore] = true;
}

void CDialogPaste::OnAfter() {
  CheckDlgButton(IDC_BEFORE, 0);
  CheckDlgButton(IDC_AFTER, 1);
  m_pClipboard->m_data.flags[ClipboardData::kBefore] = false;
}

// Clearing the box makes later whole-bar pastes run without the dialog, in the stored mode.
void CDialogPaste::OnShow() { m_pClipboard->SetShowDialog(IsDlgButtonChecked(IDC_SHOW) != 0); }
