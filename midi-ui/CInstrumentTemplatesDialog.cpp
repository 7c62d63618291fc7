/*
 * Edits a table of voice templates through an owner-drawn list, a strip of colour swatches and
 * four editors that are moved over a cell when needed. List rows have no text: DrawVoiceItem reads
 * m_Voices, while the row's item data holds the colour that the swatches show. TryToBeginListEdit
 * opens an editor, OnOK stores its value and EndListEdit puts the list back. An editor's
 * visibility is the sign that an edit is open, so OnOK and OnCancel first end the edit and close
 * the dialog only when none is open. Colours go from the list to m_Voices on the closing OK.
 */
#include "midi-ui/CInstrumentTemplatesDialog.h"

#include <cstdio>

#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CScrollBar.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "score-base/user-libraries/CMidiInstruments.h"
#include "services/CQZColorDlg.h"

namespace {

// The right edges of the name, abbreviation and instrument columns in the
// list's client coordinates; the transposition column runs to the row end.
const int kTabStops[] = {160, 240, 350, 0};
// In column order, parallel to kTabStops; DrawVoiceItem uses one index for both.
const int kHeaders[] = {CInstrumentTemplatesDialog::IDC_HEAD_NAME, CInstrumentTemplatesDialog::IDC_HEAD_ABBR,
                        CInstrumentTemplatesDialog::IDC_HEAD_INSTRUMENT,
                        CInstrumentTemplatesDialog::IDC_HEAD_TRANSPOSITION};

CRect WindowRectIn(const CWnd* control, const CWnd* in) {
  CRect r;
  control->GetWindowRect(&r);
  in->ScreenToClient(&r);
  return r;
}

// The first n characters of a UTF-8 text.
CString FirstCharacters(const CString& text, int n) {
  const char* s = text.GetString();
  int i = 0;
  for (int chars = 0; s[i] != 0; ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. For "Flöte" and 3 the
    // loop stops at the t and keeps 4 bytes, since the ö takes two.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == n) break;
  }
  return CString(std::string(s, size_t(i)).c_str());
}

}  // namespace

// ---- The list and the swatches ----------------------------------------------

BEGIN_MESSAGE_MAP(CVoiceColorsListBox, CListBox)
  ON_WM_LBUTTONDOWN()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

void CVoiceColorsListBox::OnLButtonDown(UINT nFlags, CPoint point) {
  // The list handles the click first. The parent then gets it as a posted message, in its own
  // client coordinates, and its OnLButtonDown decides which cell to edit.
  CListBox::OnLButtonDown(nFlags, point);
  CWnd* parent = GetParent();
  if (parent == nullptr) return;
  ClientToScreen(&point);
  parent->ScreenToClient(&point);
  parent->PostMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CVoiceColorsListBox::OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  // The swatches are painted from the list's top index, so they have to be repainted when it
  // scrolls.
  if (nSBCode != SB_ENDSCROLL)
    if (CWnd* parent = GetParent())
      if (CWnd* swatches = parent->GetDlgItem(CInstrumentTemplatesDialog::IDC_SWATCHES))
        swatches->Invalidate(FALSE);
  CListBox::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CVoiceColorsStatic::OnDraw(CDC* pDC) {
  if (pDC == nullptr) return;
  CDC& dc = *pDC;
  CRect client;
  GetClientRect(&client);
  CWnd* parent = GetParent();
  auto* list = parent != nullptr ? dynamic_cast<CListBox*>(parent->GetDlgItem(CInstrumentTemplatesDialog::IDC_LIST))
                                 : nullptr;
  if (list != nullptr) {
    // Row rectangles in the list, moved into this control's coordinates.
    const CRect listRect = WindowRectIn(list, this);
    // Starts at the first visible row and stops at the first one that would reach below the strip,
    // so a partly visible row gets no swatch.
    for (int row = list->GetTopIndex(); row < list->GetCount(); ++row) {
      CRect r;
      if (list->GetItemRect(row, &r) == LB_ERR) break;
      r.OffsetRect(0, listRect.top);
      if (r.bottom > client.bottom) break;
      // With adjoining rows this leaves 2 pixels between swatches: rows 0..16 and 16..32 are
      // filled from 3 to 17 and from 19 to 33.
      dc.FillSolidRect(CRect(4, r.top + 3, client.Width() - 4, r.bottom + 1), COLORREF(list->GetItemData(row)));
    }
  }
  // A sunken frame: shadow above and left, light below and right.
  dc.Draw3dRect(&client, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

// ---- The dialog ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInstrumentTemplatesDialog, CDialog)
  ON_COMMAND(CInstrumentTemplatesDialog::IDC_ADD, OnAdd)
  ON_COMMAND(CInstrumentTemplatesDialog::IDC_DEFAULT, OnDefault)
  ON_COMMAND(CInstrumentTemplatesDialog::IDC_RESET_DEFAULT, OnResetDefault)
  ON_CONTROL(LBN_DBLCLK, CInstrumentTemplatesDialog::IDC_LIST, OnDblclkList)
  ON_WM_LBUTTONDOWN()
  ON_COMMAND(CInstrumentTemplatesDialog::IDC_INSTRUMENT_SETTINGS, OnInstrSetBtn)
  ON_CONTROL(CBN_SELCHANGE, CInstrumentTemplatesDialog::IDC_INSTRUMENT_SET, OnInstrumentSet)
  ON_CONTROL(CBN_SELCHANGE, CInstrumentTemplatesDialog::IDC_DRUM_SET, OnDrumSet)
  ON_CONTROL(LBN_SELCHANGE, CInstrumentTemplatesDialog::IDC_LIST, OnSelChangeList)
  ON_WM_LBUTTONDBLCLK()
  ON_CONTROL(CBN_SELCHANGE, 1139, OnVoiceNameSelChange)
END_MESSAGE_MAP()

CInstrumentTemplatesDialog::CInstrumentTemplatesDialog(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CInstrumentTemplatesDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_List.SubclassDlgItem(IDC_LIST, this);
  m_Swatches.SubclassDlgItem(IDC_SWATCHES, this);
  m_List.SetupCustomDrawing();
  // Hidden at the start because a visible editor counts as an open edit, and PreChangePrevNext
  // would then call OnOK during the setup.
  for (int id : {IDC_TEXT_EDIT, IDC_INSTRUMENT_EDIT, IDC_DRUM_EDIT, IDC_TRANSPOSITION_EDIT})
    if (CWnd* editor = GetDlgItem(id)) editor->ShowWindow(SW_HIDE);
  if (auto* sets = static_cast<CComboBox*>(GetDlgItem(IDC_INSTRUMENT_SET))) sets->SetCurSel(m_Voices.m_instrSet);
  // m_drumSet is stored with the offset DRUM_NUMBERS, the combo counts from 0; OnDrumSet adds the
  // offset again.
  if (auto* sets = static_cast<CComboBox*>(GetDlgItem(IDC_DRUM_SET))) sets->SetCurSel(m_Voices.m_drumSet - DRUM_NUMBERS);
  UpdateAddButton();
  // These two handlers also do the first filling of the list and of the name combos. They read the
  // set combos, so those must be selected before.
  OnInstrumentSet();
  OnDrumSet();
  // After the handlers, because FillList sets a selection of its own.
  m_List.SetCurSel(m_nInitialSel);
  // Posted rather than called, so the new row's editor opens only after this function has
  // returned.
  if (m_bAddOnOpen) PostMessage(WM_COMMAND, IDC_ADD, 0);
  return TRUE;
}

bool CInstrumentTemplatesDialog::IsListEditMode() const {
  for (int id : {IDC_TEXT_EDIT, IDC_INSTRUMENT_EDIT, IDC_DRUM_EDIT, IDC_TRANSPOSITION_EDIT}) {
    CWnd* editor = GetDlgItem(id);
    if (editor != nullptr && editor->IsWindowVisible()) return true;
  }
  return false;
}

CWnd* CInstrumentTemplatesDialog::EditorOf(int column, int row) const {
  // A row out of range counts as not percussion.
  const bool drums = row >= 0 && row < m_Voices.GetCount() && m_Voices.m_voices[row].percussion != 0;
  switch (column) {
    case 0:
    case 1: return GetDlgItem(IDC_TEXT_EDIT);
    case 2: return GetDlgItem(drums ? IDC_DRUM_EDIT : IDC_INSTRUMENT_EDIT);
    case 3: return drums ? nullptr : GetDlgItem(IDC_TRANSPOSITION_EDIT);
    default: return nullptr;
  }
}

void CInstrumentTemplatesDialog::UpdateAddButton() {
  if (CWnd* add = GetDlgItem(IDC_ADD)) add->EnableWindow(m_Voices.GetCount() < CVoices::kMaxVoices);
}

void CInstrumentTemplatesDialog::RepaintSwatches() {
  if (CWnd* swatches = GetDlgItem(IDC_SWATCHES)) swatches->Invalidate(FALSE);
}

void CInstrumentTemplatesDialog::FillList(bool keepTop) {
  // Selection and top row are read before ResetContent discards them.
  const int sel = m_List.GetCurSel();
  const int top = m_List.GetTopIndex();
  m_List.SetRedraw(FALSE);
  m_List.ResetContent();
  for (int i = 0; i < m_Voices.GetCount(); ++i) {
    const int row = m_List.AddString("");
    m_List.SetItemData(row, m_Voices.m_voices[i].colour);
  }
  // A selected row that no longer exists falls back to row 0: with row 9 selected and 6 voices
  // left, the first row is chosen. No selection (-1) stays none.
  m_List.SetCurSel(sel < m_Voices.GetCount() ? sel : 0);
  if (keepTop) m_List.SetTopIndex(top);
  m_List.SetRedraw(TRUE);
  m_List.Invalidate();
}

void CInstrumentTemplatesDialog::FillNameCombo(int id, bool drums) {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
  if (combo == nullptr) return;
  combo->ResetContent();
  // Entries are added in number order, so that a combo index can be stored directly as the voice's
  // instrument number.
  for (int n = 0; n < 128; ++n)
    combo->AddString(drums ? CMidiInstruments::GetDrumName(n, DRUM_IDENT(m_Voices.m_drumSet))
                           : CMidiInstruments::GetInstrName(n, INSTR_IDENT(m_Voices.m_instrSet)));
}

void CInstrumentTemplatesDialog::OnInstrumentSet() {
  // An open edit is stored first, while its row and the combo it reads from are still unchanged.
  PreChangePrevNext();
  auto* sets = static_cast<CComboBox*>(GetDlgItem(IDC_INSTRUMENT_SET));
  if (sets != nullptr && sets->GetCurSel() >= 0) m_Voices.m_instrSet = static_cast<unsigned short>(sets->GetCurSel());
  FillList(true);
  FillNameCombo(IDC_INSTRUMENT_EDIT, false);
}

void CInstrumentTemplatesDialog::OnDrumSet() {
  PreChangePrevNext();
  auto* sets = static_cast<CComboBox*>(GetDlgItem(IDC_DRUM_SET));
  if (sets != nullptr && sets->GetCurSel() >= 0)
    m_Voices.m_drumSet = static_cast<unsigned short>(sets->GetCurSel() + DRUM_NUMBERS);
  FillList(false);
  FillNameCombo(IDC_DRUM_EDIT, true);
}

void CInstrumentTemplatesDialog::OnSelChangeList() { RepaintSwatches(); }

bool CInstrumentTemplatesDialog::PreChangePrevNext() {
  // With an editor open, OnOK only stores the value and hides the editor; the check keeps this
  // call from closing the dialog. The result is true in either case.
  if (IsListEditMode()) OnOK();
  return true;
}

void CInstrumentTemplatesDialog::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* dis) {
  if (nIDCtl != IDC_LIST || dis == nullptr) {
    CDialog::OnDrawItem(nIDCtl, dis);
    return;
  }
  DrawVoiceItem(CDC::FromHandle(dis->hDC), dis);
}

void CInstrumentTemplatesDialog::DrawVoiceItem(CDC* dc, const DRAWITEMSTRUCT* dis) {
  const int row = int(dis->itemID);
  if (dc == nullptr || row < 0 || row >= m_Voices.GetCount()) return;
  const VOICE_TEMPLATE& voice = m_Voices.m_voices[row];
  const CRect item(dis->rcItem);
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  const COLORREF back = selected ? GetSysColor(COLOR_HIGHLIGHT) : dc->GetBkColor();
  COLORREF text = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0);
  // Percussion voices are red even in a selected row, as this comes after the selection's text
  // colour.
  if (voice.percussion) text = RGB(255, 0, 0);
  dc->FillSolidRect(&item, back);
  const COLORREF oldText = dc->SetTextColor(text);
  const COLORREF oldBack = dc->SetBkColor(back);
  // Columns start at the headers' left edges, relative to the list.
  const CRect listRect = WindowRectIn(&m_List, this);
  int left[5];
  for (int c = 0; c < 4; ++c) {
    CWnd* head = GetDlgItem(kHeaders[c]);
    left[c] = item.left + (head != nullptr ? WindowRectIn(head, this).left - listRect.left : kTabStops[c]);
  }
  // The fifth edge closes the last column, so that each cell can end at the start of the next.
  left[4] = item.left + listRect.Width();
  char transposition[16];
  std::snprintf(transposition, sizeof transposition, "%d", int(voice.transposition));
  const CString texts[4] = {CString(voice.name), CString(voice.abbr),
                            voice.percussion ? m_Voices.GetDrumName(row) : m_Voices.GetInstrumentName(row),
                            voice.percussion ? CString("") : CString(transposition)};
  for (int c = 0; c < 4; ++c) {
    const CRect cell(left[c] + 2, item.top, left[c + 1] - 2, item.bottom);
    // Clipped to the cell, so a long name cannot run into the next column.
    dc->ExtTextOut(cell.left, item.top + 2, ETO_CLIPPED, &cell, texts[c], nullptr);
  }
  // The colours are restored because the DC belongs to the caller, and the next row takes its
  // background from GetBkColor.
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
  if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(&item);
}

int CInstrumentTemplatesDialog::ColumnAt(int x) {
  // Only the first three stops are compared; the closing 0 stands for the row's end. For example,
  // x = 200 is past 160 but below 240 and gives column 1.
  for (int c = 0; c < 3; ++c)
    if (x < kTabStops[c]) return c;
  return 3;
}

int CInstrumentTemplatesDialog::GetColorClickIdx(CPoint point) const {
  CWnd* swatches = GetDlgItem(IDC_SWATCHES);
  if (swatches == nullptr) return -1;
  const CRect r = WindowRectIn(swatches, this);
  const int height = m_List.GetItemHeight(0);
  if (!r.PtInRect(point) || height <= 0) return -1;
  // With top row 5, rows 16 high and a point 40 below the strip's top, this gives 5 + 40 / 16 = 7.
  // A height of 0 was refused above, before the division.
  const int row = m_List.GetTopIndex() + (point.y - r.top) / height;
  return row < m_List.GetCount() ? row : -1;
}

// Opens the editor for a cell of the selected row. It returns false and changes nothing when no
// row is selected or the cell has no editor.
bool CInstrumentTemplatesDialog::TryToBeginListEdit(int column) {
  const int row = m_List.GetCurSel();
  if (row < 0 || row >= m_Voices.GetCount()) return false;
  CWnd* editor = EditorOf(column, row);
  if (editor == nullptr) return false;  // a percussion template has no transposition
  const VOICE_TEMPLATE& voice = m_Voices.m_voices[row];
  if (column == 0) SetDlgItemText(IDC_TEXT_EDIT, voice.name);
  if (column == 1) SetDlgItemText(IDC_TEXT_EDIT, voice.abbr);
  if (column == 2) static_cast<CComboBox*>(editor)->SetCurSel(voice.instrument);
  // The combo runs downward from +24 at index 0: a transposition of -2 selects index 26, and OnOK
  // turns 26 back into -2.
  if (column == 3) static_cast<CComboBox*>(editor)->SetCurSel(24 - voice.transposition);
  m_nEditColumn = column;
  // The row is remembered here because the list's selection is cleared below; OnOK and EndListEdit
  // rely on this member.
  m_nEditRow = row;
  // No voice can be added during an edit; EndListEdit restores the button through UpdateAddButton.
  if (CWnd* add = GetDlgItem(IDC_ADD)) add->EnableWindow(FALSE);
  // Over the cell, in the row's vertical extent; a cell at the list's left
  // edge starts at 20.
  CRect rowRect;
  m_List.GetItemRect(row, &rowRect);
  // Column 2 runs from 240 to 350; column 3 has the stop 0 and therefore runs to the row's right
  // edge.
  CRect cell(column == 0 ? 0 : kTabStops[column - 1], rowRect.top, kTabStops[column] ? kTabStops[column] : rowRect.right,
             rowRect.bottom);
  if (cell.left == 0) cell.left = 20;
  const CRect listRect = WindowRectIn(&m_List, this);
  cell.OffsetRect(listRect.left, listRect.top);
  CRect own = WindowRectIn(editor, this);
  // Takes the cell's width but keeps the editor's own height.
  editor->MoveWindow(cell.left, cell.top, cell.Width(), own.Height());
  editor->ShowWindow(SW_SHOW);
  if (column < 2) static_cast<CEdit*>(editor)->SetSel(0, -1);
  editor->SetFocus();
  // The list stays disabled until EndListEdit enables it again, so each way out of an edit has to
  // pass through there.
  m_List.EnableWindow(FALSE);
  m_List.SetCurSel(-1);
  return true;
}

// Puts the list back after an edit without storing anything, so OnOK calls it after storing the
// value and OnCancel calls it to drop the value.
void CInstrumentTemplatesDialog::EndListEdit() {
  const int top = m_List.GetTopIndex();
  const int row = m_nEditRow;
  if (row >= 0 && row < m_List.GetCount()) {
    // Deleting the row loses its item data, and with it a colour that may not be in m_Voices yet;
    // it is saved here and given to the new row.
    const DWORD_PTR colour = m_List.GetItemData(row);
    m_List.DeleteString(UINT(row));
    m_List.InsertString(row, "");
    m_List.SetItemData(row, colour);
  }
  for (int id : {IDC_TEXT_EDIT, IDC_INSTRUMENT_EDIT, IDC_DRUM_EDIT, IDC_TRANSPOSITION_EDIT})
    if (CWnd* editor = GetDlgItem(id)) editor->ShowWindow(SW_HIDE);
  // The top row is set again because replacing the row may have scrolled the list.
  m_List.SetTopIndex(top);
  m_List.SetCurSel(row);
  m_List.EnableWindow(TRUE);
  UpdateAddButton();
  RepaintSwatches();
  m_nEditRow = -1;
}

void CInstrumentTemplatesDialog::OnOK() {
  // The first of two roles: with an editor open, OK stores that one cell and the dialog stays
  // open.
  if (IsListEditMode()) {
    const int row = m_nEditRow;
    if (row >= 0 && row < m_Voices.GetCount()) {
      VOICE_TEMPLATE& voice = m_Voices.m_voices[row];
      CString text;
      switch (m_nEditColumn) {
        case 0:
          GetDlgItemText(IDC_TEXT_EDIT, text);
          m_Voices.SetName(row, text);  // cut to 25 bytes at a character boundary
          break;
        case 1:
          GetDlgItemText(IDC_TEXT_EDIT, text);
          m_Voices.SetAbbr(row, text);
          break;
        case 2: {
          auto* combo = static_cast<CComboBox*>(GetDlgItem(voice.percussion ? IDC_DRUM_EDIT : IDC_INSTRUMENT_EDIT));
          // Without a selection the combo returns a negative index, and the old instrument is
          // kept.
          if (combo->GetCurSel() >= 0) voice.instrument = short(combo->GetCurSel());
          break;
        }
        case 3: {
          auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_TRANSPOSITION_EDIT));
          if (combo->GetCurSel() >= 0) voice.transposition = short(24 - combo->GetCurSel());
          break;
        }
        default: break;
      }
    }
    EndListEdit();
    return;
  }
  // Colours chosen by double-click are so far only in the list. They are copied before
  // SaveDefault, so the saved defaults include them.
  for (int i = 0; i < m_Voices.GetCount() && i < m_List.GetCount(); ++i)
    m_Voices.m_voices[i].colour = static_cast<unsigned int>(m_List.GetItemData(i));
  auto* save = static_cast<CButton*>(GetDlgItem(IDC_SAVE_DEFAULT));
  if (save != nullptr && save->GetCheck() == 1) SaveDefault(&m_Voices);
  EndDialog(IDOK);
}

void CInstrumentTemplatesDialog::OnCancel() {
  // During an edit, Cancel discards just the editor's value; changes stored earlier remain in
  // m_Voices.
  if (IsListEditMode()) {
    EndListEdit();
    return;
  }
  EndDialog(IDCANCEL);
}

void CInstrumentTemplatesDialog::OnLButtonDown(UINT nFlags, CPoint point) {
  // A click elsewhere finishes the open edit and stores its value before the click is evaluated.
  PreChangePrevNext();
  const CRect listRect = WindowRectIn(&m_List, this);
  if (listRect.PtInRect(point)) {
    CPoint inList(point.x - listRect.left, point.y - listRect.top);
    for (int row = m_List.GetTopIndex(); row < m_List.GetCount(); ++row) {
      CRect r;
      if (m_List.GetItemRect(row, &r) == LB_ERR) break;
      if (!r.PtInRect(inList)) continue;
      m_List.SetRedraw(FALSE);
      // TryToBeginListEdit works on the selected row, so the clicked row has to be selected first.
      m_List.SetCurSel(row);
      m_List.SetRedraw(TRUE);
      TryToBeginListEdit(ColumnAt(inList.x));
      return;
    }
  }
  const int swatch = GetColorClickIdx(point);
  // A click on a swatch only selects the row; changing the colour takes a double-click.
  if (swatch >= 0) {
    m_List.SetFocus();
    m_List.SetCurSel(swatch);
    RepaintSwatches();
    return;
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CInstrumentTemplatesDialog::OnLButtonDblClk(UINT nFlags, CPoint point) {
  const int row = GetColorClickIdx(point);
  if (row < 0) {
    CDialog::OnLButtonDblClk(nFlags, point);
    return;
  }
  CQZColorDlg dialog(COLORREF(m_List.GetItemData(row)), 0, this);
  if (dialog.DoModal() != IDOK) return;
  // The new colour goes into the list's item data, which the swatches read; the closing OK hands
  // it on to m_Voices.
  m_List.SetItemData(row, dialog.GetColor());
  RepaintSwatches();
}

void CInstrumentTemplatesDialog::OnAdd() {
  if (m_Voices.GetCount() >= CVoices::kMaxVoices) return;
  const int i = m_Voices.AddVoice();
  if (i < 0) return;
  m_Voices.m_voices[i].colour = 0;
  m_Voices.m_voices[i].percussion = 0;
  // The abbreviation starts as the first three characters of the name AddVoice gave, counted in
  // characters so that none is cut in half.
  m_Voices.SetAbbr(i, FirstCharacters(CString(m_Voices.m_voices[i].name), 3));
  const int row = m_List.AddString("");
  m_List.SetItemData(row, 0);
  m_List.SetCurSel(row);
  RepaintSwatches();
  // The new row was just selected, so this opens its name cell for typing.
  TryToBeginListEdit(0);
}

void CInstrumentTemplatesDialog::RefillAfterLoad() {
  FillList(false);
  // FillList keeps "no selection" as it is; a filled list gets its first row selected here
  // instead.
  if (m_List.GetCurSel() < 0 && m_List.GetCount() > 0) m_List.SetCurSel(0);
  UpdateAddButton();
  RepaintSwatches();
}

void CInstrumentTemplatesDialog::OnDefault() {
  PreChangePrevNext();
  // If the defaults cannot be loaded, the template takes their place and is saved as the new
  // defaults at once.
  if (!LoadDefault(&m_Voices)) {
    m_Voices.LoadTemplate();
    SaveDefault(&m_Voices);
  }
  RefillAfterLoad();
}

void CInstrumentTemplatesDialog::OnResetDefault() {
  PreChangePrevNext();
  m_Voices.LoadTemplate();
  // Written immediately, so cancelling the dialog afterwards does not bring the former defaults
  // back.
  SaveDefault(&m_Voices);
  RefillAfterLoad();
}

void CInstrumentTemplatesDialog::OnInstrSetBtn() {
  if (CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstance()) manager->OnInstrumentSettings();
  // Rebuilds the list and the instrument names, in case the settings changed them.
  OnInstrumentSet();
}

bool CInstrumentTemplatesDialog::LoadDefault(CVoices* voices) { return voices != nullptr && voices->LoadDefault(); }

void CInstrumentTemplatesDialog::SaveDefault(CVoices* voices) {
  if (voices != nullptr) voices->SaveToFile(CVoices::GetDefaultFilePath());
}
