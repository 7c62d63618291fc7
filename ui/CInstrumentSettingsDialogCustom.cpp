/*
 * Edits working copies of the custom instrument and drum names: OnInitDialog reads both sets from
 * CMidiInstruments, the handlers change m_Names alone, and OnOK writes the copies back. m_nTab
 * picks the array that the list, the source combo and the handlers use, and a list row equals the
 * name's index in it. An edit lays the name field over the selected row; while m_bEditing is set
 * the list is disabled, so its selection still names the row when EndEdit stores the text.
 * ShowNames refills the whole list, RebuildRow replaces one line, and both expect m_Names to be up
 * to date first.
 */
#include "ui/CInstrumentSettingsDialogCustom.h"

#include "framework/windows/CDataExchange.h"
#include "framework/windows/CTabCtrl.h"
#include "score-base/user-libraries/CMidiInstruments.h"

namespace {
const UINT IDS_INSTRUMENT_NAMES_TAB = 57359;
const UINT IDS_DRUM_NAMES_TAB = 57375;
// Win32 virtual keys the editor answers.
const WPARAM kKeyReturn = 0x0D;
const WPARAM kKeyUp = 0x26;
const WPARAM kKeyDown = 0x28;
}  // namespace

BEGIN_MESSAGE_MAP(CInstrumentSettingsDialogCustom, CDialog)
  ON_COMMAND(CInstrumentSettingsDialogCustom::IDC_EDIT, OnEdit)
  ON_COMMAND(CInstrumentSettingsDialogCustom::IDC_CLEAR, OnClear)
  ON_COMMAND(CInstrumentSettingsDialogCustom::IDC_CLEAR_ALL, OnClearAll)
  ON_COMMAND(CInstrumentSettingsDialogCustom::IDC_TAKE, OnTakeNames)
  ON_CONTROL(LBN_DBLCLK, CInstrumentSettingsDialogCustom::IDC_LIST, OnDblclkListBox)
  ON_NOTIFY(TCN_SELCHANGE, CInstrumentSettingsDialogCustom::IDC_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

CInstrumentSettingsDialogCustom::CInstrumentSettingsDialogCustom(CWnd* parent)
    : CDialog(IDD, parent), m_nTab(0), m_bEditing(false), m_nSource(-1) {}

void CInstrumentSettingsDialogCustom::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_List);
  DDX_Control(pDX, IDC_SOURCE, m_SourceCombo);
}

BOOL CInstrumentSettingsDialogCustom::OnInitDialog() {
  CDialog::OnInitDialog();
  // Both sets are loaded at once, so a tab switch only redraws and keeps unsaved changes on the
  // other tab.
  for (int n = 0; n < kNames; ++n) {
    m_Names[0][n] = CMidiInstruments::GetInstrName(n, INSTR_CUSTOM);
    m_Names[1][n] = CMidiInstruments::GetDrumName(n, DRUM_CUSTOM);
  }
  for (int set = 0; set < kSets; ++set) {
    m_SetNames[0][set] = CMidiInstruments::GetInstrSetName(INSTR_IDENT(set));
    // The drum sets are addressed from 6 on: row 0 of the drum tab is DRUM_IDENT(6), row 5 is
    // DRUM_IDENT(11). OnTakeNames must use the same offset.
    m_SetNames[1][set] = CMidiInstruments::GetDrumSetName(DRUM_IDENT(set + 6));
  }
  m_nTab = 0;
  m_bEditing = false;
  if (CWnd* name = GetDlgItem(IDC_NAME)) name->ShowWindow(SW_HIDE);
  ShowNames();
  // The tab labels come from the string table.
  CString instruments, drums;
  instruments.LoadString(IDS_INSTRUMENT_NAMES_TAB);
  drums.LoadString(IDS_DRUM_NAMES_TAB);
  SetDlgItemText(IDC_TABS, instruments + "|" + drums);
  if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(IDC_TABS))) tabs->SetCurSel(0);
  UpdateControls();
  return TRUE;
}

CString CInstrumentSettingsDialogCustom::RowText(int row) const {
  CString text;
  // Rows count from 0 but are shown from 1: row 0 reads "1", a tab, then the name.
  text.Format("%d\t%s", row + 1, m_Names[m_nTab][row].GetString());
  return text;
}

void CInstrumentSettingsDialogCustom::ShowNames() {
  // Selection and scroll position are read first, because ResetContent loses them.
  const int selection = m_List.GetCurSel();
  const int top = m_List.GetTopIndex();
  m_List.ResetContent();
  for (int n = 0; n < kNames; ++n) m_List.AddString(RowText(n));
  m_List.SetTopIndex(top);
  m_List.SetCurSel(selection);
  int source = m_SourceCombo.GetCurSel();
  m_SourceCombo.ResetContent();
  for (int set = 0; set < kSets; ++set) m_SourceCombo.AddString(m_SetNames[m_nTab][set]);
  // With no earlier choice (-1) the first set is selected, so Take names has a source from the
  // start.
  m_SourceCombo.SetCurSel(source < 0 ? 0 : source);
}

// A list box cannot change a line's text, so the line is deleted and inserted anew. That drops the
// selection, which EndEdit and PreTranslateMessage rely on, so it is set again; the scroll
// position comes last because selecting may scroll.
void CInstrumentSettingsDialogCustom::RebuildRow(int row) {
  const int top = m_List.GetTopIndex();
  m_List.DeleteString(UINT(row));
  m_List.InsertString(row, RowText(row));
  m_List.SetCurSel(row);
  m_List.SetTopIndex(top);
}

// Edit and Clear need a selected row, the others only that no edit is open. Locking the tabs
// during an edit keeps m_nTab on the array the edited name belongs to.
void CInstrumentSettingsDialogCustom::UpdateControls() {
  const bool selected = m_List.GetCurSel() >= 0;
  const int free[] = {IDC_CLEAR_ALL, IDC_TABS, IDC_TAKE, IDC_SOURCE};
  if (CWnd* edit = GetDlgItem(IDC_EDIT)) edit->EnableWindow(selected && !m_bEditing);
  if (CWnd* clear = GetDlgItem(IDC_CLEAR)) clear->EnableWindow(selected && !m_bEditing);
  for (int id : free)
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(!m_bEditing);
}

void CInstrumentSettingsDialogCustom::OnSelchangeTab(NMHDR*, LRESULT* pResult) {
  if (pResult != nullptr) *pResult = 0;
  auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(IDC_TABS));
  if (tabs == nullptr || tabs->GetCurSel() < 0) return;
  m_nTab = tabs->GetCurSel() > 0 ? 1 : 0;
  ShowNames();
}

void CInstrumentSettingsDialogCustom::OnEdit() {
  const int row = m_List.GetCurSel();
  CWnd* name = GetDlgItem(IDC_NAME);
  if (row < 0 || name == nullptr) return;
  // The name field lies over the row, centred on it.
  CRect item;
  m_List.GetItemRect(row, &item);
  CRect list;
  m_List.GetWindowRect(&list);
  ScreenToClient(&list);
  CRect field;
  name->GetWindowRect(&field);
  ScreenToClient(&field);
  // GetItemRect counts from the list, so the list's own top is added to get dialog coordinates.
  // With list.top 50, item.top 32, a row 16 high and a field 20 high, top is 50 + 32 - 2 = 80.
  const int top = list.top + item.top + (item.Height() - field.Height()) / 2;
  name->MoveWindow(field.left, top, field.Width(), field.Height());
  m_List.EnableWindow(FALSE);
  name->SetWindowText(m_Names[m_nTab][row]);
  name->ShowWindow(SW_SHOW);
  name->SetFocus();
  m_bEditing = true;
  UpdateControls();
}

// Does nothing without an open edit, so OnDblclkListBox can call it unconditionally.
void CInstrumentSettingsDialogCustom::EndEdit(bool store) {
  if (!m_bEditing) return;
  m_bEditing = false;
  UpdateControls();
  const int row = m_List.GetCurSel();
  CWnd* name = GetDlgItem(IDC_NAME);
  if (store && row >= 0 && name != nullptr) {
    GetDlgItemText(IDC_NAME, m_Names[m_nTab][row]);
    RebuildRow(row);
  }
  if (name != nullptr) name->ShowWindow(SW_HIDE);
  // Enabled before SetFocus, since a disabled window cannot take the keyboard focus.
  m_List.EnableWindow(TRUE);
  m_List.SetFocus();
  UpdateControls();
}

void CInstrumentSettingsDialogCustom::OnDblclkListBox() {
  EndEdit(true);
  OnEdit();
}

void CInstrumentSettingsDialogCustom::OnClear() {
  const int row = m_List.GetCurSel();
  if (row < 0) return;
  m_Names[m_nTab][row].Empty();
  RebuildRow(row);
}

void CInstrumentSettingsDialogCustom::OnClearAll() {
  for (CString& name : m_Names[m_nTab]) name.Empty();
  ShowNames();
}

void CInstrumentSettingsDialogCustom::OnTakeNames() {
  const int entry = m_SourceCombo.GetCurSel();
  // Also covers an empty selection (-1), which would otherwise select a set that does not exist.
  if (entry < 0 || entry >= kSets) return;
  for (int n = 0; n < kNames; ++n)
    m_Names[m_nTab][n] = m_nTab == 0 ? CMidiInstruments::GetInstrName(n, INSTR_IDENT(entry))
                                     : CMidiInstruments::GetDrumName(n, DRUM_IDENT(entry + 6));
  ShowNames();
}

// Sees keys before the dialog's own handling, which would take Return as OK. Returning TRUE ends
// the key's processing.
BOOL CInstrumentSettingsDialogCustom::PreTranslateMessage(MSG* pMsg) {
  if (pMsg != nullptr && pMsg->message == WM_KEYDOWN) {
    const HWND list = m_List.GetSafeHwnd();
    CWnd* name = GetDlgItem(IDC_NAME);
    const int row = m_List.GetCurSel();
    if (!m_bEditing && pMsg->hwnd == list && pMsg->wParam == kKeyReturn) {
      OnEdit();
      return TRUE;
    }
    if (m_bEditing && name != nullptr && pMsg->hwnd == name->GetSafeHwnd()) {
      // Up on row 0 gives -1 and Down on row 127 gives 128; both fail the range test, so the edit
      // stays open and the key is handled normally.
      const int next = pMsg->wParam == kKeyUp ? row - 1 : pMsg->wParam == kKeyDown ? row + 1 : -1;
      if ((pMsg->wParam == kKeyUp || pMsg->wParam == kKeyDown) && next >= 0 && next < kNames) {
        EndEdit(true);
        // Selected only after EndEdit, which stores the text into the row still selected.
        m_List.SetCurSel(next);
        OnEdit();
        return TRUE;
      }
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CInstrumentSettingsDialogCustom::OnOK() {
  if (m_bEditing) {
    EndEdit(true);
    return;
  }
  // Writes both sets, including the tab not shown.
  for (int n = 0; n < kNames; ++n) {
    CMidiInstruments::SetCustomInstrName(n, m_Names[0][n]);
    CMidiInstruments::SetCustomDrumName(n, m_Names[1][n]);
  }
  EndDialog(IDOK);
}

void CInstrumentSettingsDialogCustom::OnCancel() {
  if (m_bEditing) {
    EndEdit(false);
    return;
  }
  // Nothing has reached CMidiInstruments yet, so closing is enough to discard the changes.
  EndDialog(IDCANCEL);
}
