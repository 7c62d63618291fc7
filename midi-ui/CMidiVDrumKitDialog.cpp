/*
 * Edits which key plays which drum, in a list that mirrors the key map of the shared CVDrumKit.
 * Changes are made in the list's item data and then copied into the kit by GetSettingsFromList.
 * Input runs through two states: StartGetKey waits for a key until StopGetKey, StartGetInstr waits
 * for a drum until StopGetInstr, and m_bAdding chains them for a new row. CheckDisableControls
 * derives from these flags what is shown and enabled, so it has to run after they change.
 * PreTranslateMessage takes the key messages first, and OnKeyDown gives them to the waiting prompt
 * or to the kit.
 */
#include "midi-ui/CMidiVDrumKitDialog.h"

#include <algorithm>
#include <cstring>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/windows/CCmdTarget.h"
#include "framework/windows/CDataExchange.h"
#include "playback/state/CVDrumKit.h"
#include "score-base/user-libraries/CMidiInstruments.h"

namespace {

const UINT kKeyEscape = 27, kKeySpace = 32, kKeyShift = 0x10, kKeyControl = 0x11;
const WORD kKeyA = 65;
const int kMaxKeyName = 64;

struct KeyName {
  UINT vk;
  const char* name;
};
// A name has to fit the 16 bytes of the buffer in GetKeyNameText, which is filled without a length
// check; "backspace" takes 10 with its zero.
const KeyName kKeyNames[] = {
    {8, "backspace"}, {9, "tab"},   {13, "enter"}, {33, "pg up"},  {34, "pg down"}, {35, "end"},
    {36, "home"},     {37, "left"}, {38, "up"},    {39, "right"}, {40, "down"},    {46, "delete"},
};

}  // namespace

int GetKeyNameText(UINT vk, LPSTR buffer, int length) {
  if (buffer == nullptr || length <= 0) return 0;
  char name[16] = "???";
  bool named = false;
  for (const KeyName& key : kKeyNames)
    if (key.vk == vk) {
      std::strcpy(name, key.name);
      named = true;
    }
  // Codes 96 to 105 also lie in the printable range below, so this test must come first: 100 gives
  // "num 4". The named flag does the same for table entries, or 46 would become "." instead of
  // "delete".
  if (!named && vk >= 96 && vk <= 105) {
    std::strcpy(name, "num 0");
    name[4] = char('0' + (vk - 96));
  } else if (!named && vk >= 33 && vk < 127) {
    // Codes 127 and 128 are no printable characters: they keep "???".
    name[0] = char(vk);
    name[1] = '\0';
  }
  // A short buffer gets a cut name that still ends in a zero; the zero is not counted in the
  // result.
  const int copied = int(std::min(std::strlen(name), size_t(length - 1)));
  std::memcpy(buffer, name, size_t(copied));
  buffer[copied] = '\0';
  return copied;
}

CString VDKGetKeyName(WORD key) {
  char buffer[kMaxKeyName + 1] = {};
  // The mask drops bits 14 and 15, which hold the modifiers: 0x4041 leaves 0x41, the A key, and
  // the Shift name is added after it.
  GetKeyNameText(key & 0x3FFFu, buffer, kMaxKeyName + 1);
  CString name(buffer);
  if ((key & CVDrumKit::kShiftBit) != 0) name += " + " + CVDKListBox::m_strShift;
  if ((key & CVDrumKit::kControlBit) != 0) name += " + " + CVDKListBox::m_strControl;
  return name;
}

CString LoadCstr(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// ---- CVDKListBox ----

CString CVDKListBox::m_strShift;
CString CVDKListBox::m_strControl;

BEGIN_MESSAGE_MAP(CVDKListBox, CListBox)
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CVDKListBox::CVDKListBox() {
  // The names are static and loaded by the first list box made; until then VDKGetKeyName has only
  // empty modifier names to add.
  if (m_strShift.IsEmpty()) m_strShift = LoadCstr(IDS_SHIFT);
  if (m_strControl.IsEmpty()) m_strControl = LoadCstr(IDS_CONTROL);
}

CString CVDKListBox::MakeStringForItem(WORD key, BYTE drum) {
  return CMidiInstruments::GetDrumName(drum, DRUM_GM) + "\t" + VDKGetKeyName(key);
}

void CVDKListBox::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // Stored before the base call, because that makes the list box send LBN_DBLCLK, and OnDblclkList
  // reads the point while handling it.
  m_lastDoubleClick = point;
  CListBox::OnLButtonDblClk(nFlags, point);
}

int CVDKListBox::AddItem(WORD key, BYTE drum) {
  const int count = GetCount();
  int row = count;
  // Stops at the first row with a smaller drum, so equal drums stay ahead of the new row: adding
  // 42 to 50, 42, 42, 36 inserts at row 3.
  for (int i = 0; i < count; ++i)
    if (BYTE(GetItemData(i) >> 16) < drum) {
      row = i;
      break;
    }
  row = InsertString(row, MakeStringForItem(key, drum));
  if (row < 0) return -1;
  // Drum 38 (0x26) with key 65 (0x41) is stored as 0x260041. The other methods read this value,
  // not the row's text.
  SetItemData(row, DWORD_PTR(DWORD(drum) << 16 | key));
  return row;
}

int CVDKListBox::ModifyItem(int row, WORD key, BYTE drum) {
  WORD oldKey = kNoKey;
  BYTE oldDrum = kNoDrum;
  if (!GetItem(row, oldKey, oldDrum)) return -1;
  if (key == kNoKey) key = oldKey;
  if (drum == kNoDrum) drum = oldDrum;
  // Replacing means deleting and inserting again, so the row loses its selection and callers have
  // to select it anew. If the insertion fails, the old row is already gone.
  DeleteString(UINT(row));
  if (drum != oldDrum) return AddItem(key, drum);
  // With the drum unchanged the row goes back to its own index; AddItem would move it behind the
  // other rows of that drum.
  if (InsertString(row, MakeStringForItem(key, drum)) < 0) return -1;
  SetItemData(row, DWORD_PTR(DWORD(drum) << 16 | key));
  return row;
}

// A false result leaves key and drum untouched, and callers use it to find the end of the list.
bool CVDKListBox::GetItem(int row, WORD& key, BYTE& drum) const {
  if (row < 0 || row >= GetCount()) return false;
  const DWORD data = DWORD(GetItemData(row));
  key = WORD(data & 0xFFFF);
  drum = BYTE(data >> 16);
  return true;
}

// ---- The kit's mapping and the list ----

void CVDrumKit::FillListFromSettings(CVDKListBox* list) {
  if (list == nullptr) return;
  list->ResetContent();
  // The map yields its pairs in no useful order; AddItem sorts them by drum as they come.
  POSITION pos = m_keyMap.GetStartPosition();
  while (pos != nullptr) {
    WORD key = 0;
    BYTE note = 0;
    m_keyMap.GetNextAssoc(pos, key, note);
    list->AddItem(key, note);
  }
}

void CVDrumKit::GetSettingsFromList(CVDKListBox* list) {
  if (list == nullptr) return;
  m_keyMap.RemoveAll();
  WORD key = 0;
  BYTE drum = 0;
  // The map holds one drum for a key. While two rows share a key the lower one in the list wins,
  // since its SetAt comes last.
  for (int row = 0; list->GetItem(row, key, drum); ++row)
    if (key != CVDKListBox::kNoKey && drum < kNotes) m_keyMap.SetAt(key, drum);
}

// ---- CMidiVDrumKitDialog ----

BEGIN_MESSAGE_MAP(CMidiVDrumKitDialog, CDialog)
  ON_COMMAND(CMidiVDrumKitDialog::IDC_DEFAULT, OnDefault)
  ON_COMMAND(CMidiVDrumKitDialog::IDC_CHANGE_KEY, OnChangeKey)
  ON_COMMAND(CMidiVDrumKitDialog::IDC_CHANGE_DRUM, OnChangeDrum)
  ON_COMMAND(CMidiVDrumKitDialog::IDC_ADD, OnAdd)
  ON_COMMAND(CMidiVDrumKitDialog::IDC_DELETE, OnDelete)
  ON_CONTROL(LBN_SELCHANGE, CMidiVDrumKitDialog::IDC_LIST, OnSelchangeList)
  ON_CONTROL(LBN_DBLCLK, CMidiVDrumKitDialog::IDC_LIST, OnDblclkList)
  ON_CONTROL(CBN_SELCHANGE, CMidiVDrumKitDialog::IDC_DRUMS, OnSelchangeDrums)
END_MESSAGE_MAP()

CMidiVDrumKitDialog::CMidiVDrumKitDialog(CWnd* parent) : CDialog(UINT(IDD), parent), m_pKit(CVDrumKit::GetInstance()) {}

// Stops the shared kit that OnInitDialog started, whichever way the dialog was closed.
CMidiVDrumKitDialog::~CMidiVDrumKitDialog() { m_pKit->Stop(); }

void CMidiVDrumKitDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COLUMN, m_column);
  DDX_Control(pDX, IDC_DRUMS, m_drums);
  DDX_Control(pDX, IDC_KEY_PROMPT, m_keyPrompt);
  DDX_Control(pDX, IDOK, m_ok);
  DDX_Control(pDX, IDC_LIST, m_list);
  DDX_Control(pDX, IDC_DELETE, m_delete);
  DDX_Control(pDX, IDC_ADD, m_add);
  DDX_Control(pDX, IDC_CHANGE_DRUM, m_changeDrum);
  DDX_Control(pDX, IDC_CHANGE_KEY, m_changeKey);
  DDX_Control(pDX, IDC_DEFAULT, m_default);
}

BOOL CMidiVDrumKitDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // CheckDisableControls works with these positions: 0 must stay the prompt, 8 the drum chooser,
  // and 3, 5 and 6 the buttons that need a selected row. The base call above has to bind the
  // members to their windows first.
  CWnd* controls[kControls] = {&m_keyPrompt, &m_ok,         &m_list,    &m_delete, &m_add,
                               &m_changeDrum, &m_changeKey, &m_default, &m_drums};
  std::copy(controls, controls + kControls, m_controls);
  m_savedMap.clear();
  POSITION pos = m_pKit->m_keyMap.GetStartPosition();
  while (pos != nullptr) {
    WORD key = 0;
    BYTE note = 0;
    m_pKit->m_keyMap.GetNextAssoc(pos, key, note);
    m_savedMap.emplace_back(key, note);
  }
  m_pKit->FillListFromSettings(&m_list);
  m_pKit->Start(CVDrumKit::kAudition);
  m_drums.ResetContent();
  // Added in note order, so that an entry's index is its note number. StartGetInstr and
  // OnSelchangeDrums rely on this, and a sorting combo box would break it.
  for (int drum = 0; drum < int(CVDrumKit::kNotes); ++drum) m_drums.AddString(CMidiInstruments::GetDrumName(drum, DRUM_GM));
  CheckDisableControls();
  return TRUE;
}

CRect CMidiVDrumKitDialog::ListRect() {
  CRect rect;
  m_list.GetWindowRect(&rect);
  ScreenToClient(&rect);
  return rect;
}

void CMidiVDrumKitDialog::CheckDisableControls() {
  bool enabled[kControls] = {true, true, true, true, true, true, true, true, true};
  // When nothing is awaited, the prompt and the chooser are hidden and the row buttons depend on
  // the selection. While a key or a drum is awaited, entries 1 to 7 are disabled, OK and the list
  // among them, so the selected row can't change under the prompt. Cancel is not in the table and
  // keeps its state.
  if (!m_bAwaitingKey && !m_bChoosingDrum) {
    enabled[0] = enabled[8] = false;
    if (m_list.GetCurSel() < 0) enabled[3] = enabled[5] = enabled[6] = false;
  } else {
    for (int i = 1; i <= 7; ++i) enabled[i] = false;
    if (m_bAwaitingKey) enabled[8] = false;
    if (m_bChoosingDrum) enabled[0] = false;
  }
  for (int i = 0; i < kControls; ++i)
    if (m_controls[i] != nullptr) m_controls[i]->EnableWindow(enabled[i]);
  if (m_controls[0] != nullptr) m_controls[0]->ShowWindow(enabled[0] ? SW_SHOW : SW_HIDE);
  if (m_controls[8] != nullptr) m_controls[8]->ShowWindow(enabled[8] ? SW_SHOW : SW_HIDE);
  // The control that had the focus may just have been disabled, so the dialog takes it.
  // StartGetInstr therefore focuses the chooser only after this call.
  SetFocus();
}

void CMidiVDrumKitDialog::OnDefault() {
  // Replaces the kit's map at once, but m_savedMap is left alone, so Cancel still brings back the
  // mapping from before.
  m_pKit->MakeDefSettings();
  m_pKit->FillListFromSettings(&m_list);
  CheckDisableControls();
}

void CMidiVDrumKitDialog::OnAdd() {
  // A placeholder pair, the A key on drum 0. As no drum is lower, the row lands at the end of the
  // list. It goes into the kit below, before the user has picked a key.
  const int row = m_list.AddItem(kKeyA, 0);
  if (row < 0) return;
  m_list.SetCurSel(row);
  StartGetKey();
  // Makes StopGetKey go on to the drum chooser instead of finishing.
  m_bAdding = true;
  m_pKit->GetSettingsFromList(&m_list);
}

void CMidiVDrumKitDialog::OnDelete() {
  const int row = m_list.GetCurSel();
  if (row < 0) return;
  m_list.DeleteString(UINT(row));
  const int count = m_list.GetCount();
  // The row that moved up is selected, or the new last one: deleting row 4 of 5 leaves 4 rows and
  // selects row 3. This comes before CheckDisableControls, which looks at the selection.
  if (count > 0) m_list.SetCurSel(row < count ? row : count - 1);
  CheckDisableControls();
  m_pKit->GetSettingsFromList(&m_list);
}

void CMidiVDrumKitDialog::OnDblclkList() { DoubleClickAt(m_list.m_lastDoubleClick); }

void CMidiVDrumKitDialog::DoubleClickAt(CPoint point) {
  BOOL outside = TRUE;
  const UINT row = m_list.ItemFromPoint(point, outside);
  if (outside || int(row) >= m_list.GetCount()) return;
  m_list.SetCurSel(int(row));
  CRect column;
  m_column.GetWindowRect(&column);
  // The point and the column label belong to different windows, so both are compared in screen
  // coordinates. Left of the label's edge is the drum column, the rest is the key column.
  POINT screen = {point.x, point.y};
  m_list.ClientToScreen(&screen);
  if (screen.x < column.left)
    StartGetInstr();
  else
    StartGetKey();
}

void CMidiVDrumKitDialog::StartGetKey() {
  const int row = m_list.GetCurSel();
  if (row < 0 || row >= m_list.GetCount()) return;
  CRect item, prompt;
  m_list.GetItemRect(row, &item);
  const CRect list = ListRect();
  m_keyPrompt.GetWindowRect(&prompt);
  ScreenToClient(&prompt);
  // Item rectangles count from the list's own top, so list.top is added. With list.bottom at 200,
  // a row from 174 to 190 and a prompt 20 high, the 10 left below are too few and the prompt goes
  // to 174 - 20 = 154.
  const int rowTop = list.top + item.top, rowBottom = list.top + item.bottom;
  // Below the row, or above it when the list has no room below.
  const int top = list.bottom - rowBottom > prompt.Height() ? rowBottom : rowTop - prompt.Height();
  m_keyPrompt.MoveWindow(list.left + 2, top, prompt.Width(), prompt.Height());
  m_bAwaitingKey = true;
  CheckDisableControls();
  SetFocus();
}

void CMidiVDrumKitDialog::StopGetKey(WORD key) {
  m_bAwaitingKey = false;
  const int row = m_list.GetCurSel();
  if (row < 0 || row >= m_list.GetCount()) {
    m_bAdding = false;
    CheckDisableControls();
    return;
  }
  // kNoKey means the wait was cancelled, and the row keeps its key.
  if (key < CVDKListBox::kNoKey) {
    m_list.ModifyItem(row, key, CVDKListBox::kNoDrum);
    m_pKit->GetSettingsFromList(&m_list);
  }
  // ModifyItem dropped the selection; as the drum is unchanged, the row still has its old index.
  // StartGetInstr reads the selection, so it must be restored first.
  m_list.SetCurSel(row);
  if (m_bAdding)
    StartGetInstr();
  else
    CheckDisableControls();
}

void CMidiVDrumKitDialog::StartGetInstr() {
  const int row = m_list.GetCurSel();
  WORD key = 0;
  BYTE drum = 0;
  if (!m_list.GetItem(row, key, drum)) return;
  m_drums.SetCurSel(drum);
  CRect item, chooser;
  m_list.GetItemRect(row, &item);
  const CRect list = ListRect();
  m_drums.GetWindowRect(&chooser);
  ScreenToClient(&chooser);
  m_drums.MoveWindow(list.left + 2, list.top + item.top - 2, chooser.Width(), chooser.Height());
  m_bChoosingDrum = true;
  CheckDisableControls();
  m_drums.SetFocus();
}

void CMidiVDrumKitDialog::StopGetInstr(BYTE drum) {
  int row = m_list.GetCurSel();
  if (row >= 0 && row < m_list.GetCount() && drum < CVDKListBox::kNoDrum) {
    // A new drum can move the row to another place, so the returned index is the one to select
    // from here on.
    row = m_list.ModifyItem(row, CVDKListBox::kNoKey, drum);
    m_list.SetCurSel(row);
    m_pKit->GetSettingsFromList(&m_list);
  }
  m_bChoosingDrum = false;
  m_bAdding = false;
  CheckDisableControls();
  m_list.SetCurSel(row);
}

void CMidiVDrumKitDialog::OnSelchangeDrums() {
  if (!m_bChoosingDrum) return;
  const int chosen = m_drums.GetCurSel();
  // Without a usable choice kNoDrum is passed, which closes the chooser and changes nothing.
  StopGetInstr(chosen >= 0 && chosen < int(CVDrumKit::kNotes) ? BYTE(chosen) : BYTE(CVDKListBox::kNoDrum));
}

void CMidiVDrumKitDialog::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Shift and Control don't end the wait, since they only modify the key that follows. Escape
  // gives up, and Space is ignored with the prompt left open, so it can't be assigned.
  if (m_bAwaitingKey && nChar != kKeyShift && nChar != kKeyControl) {
    if (nChar == kKeyEscape)
      StopGetKey(CVDKListBox::kNoKey);
    else if (nChar != kKeySpace)
      StopGetKey(VDKGetKeyFromVK(nChar));
  } else if (nChar == kKeyEscape) {
    // OnCancel closes an open chooser first and the dialog only when nothing is awaited. The
    // return skips the base call, as the dialog may have ended.
    OnCancel();
    return;
  } else {
    m_pKit->OnKeyDown(nChar, nRepCnt, nFlags);
  }
  CDialog::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CMidiVDrumKitDialog::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (!m_bAwaitingKey && nChar != kKeyEscape) m_pKit->OnKeyUp(nChar, nRepCnt, nFlags);
  CDialog::OnKeyUp(nChar, nRepCnt, nFlags);
}

// Key messages are taken here before the dialog's keyboard handling sees them, so Tab, Enter and
// the arrows can be assigned or played and don't move the focus or press a button. The low word of
// lParam is the repeat count, the high word the flags.
BOOL CMidiVDrumKitDialog::PreTranslateMessage(MSG* pMsg) {
  if (pMsg != nullptr && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP)) {
    const UINT key = UINT(pMsg->wParam);
    const UINT repeat = UINT(pMsg->lParam & 0xFFFF), flags = UINT((pMsg->lParam >> 16) & 0xFFFF);
    if (pMsg->message == WM_KEYDOWN)
      OnKeyDown(key, repeat, flags);
    else
      OnKeyUp(key, repeat, flags);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

bool CMidiVDrumKitDialog::CheckDuplicates() {
  const int count = m_list.GetCount();
  std::vector<WORD> keys(size_t(count), CVDKListBox::kNoKey);
  std::vector<BYTE> drums(size_t(count), CVDKListBox::kNoDrum);
  for (int row = 0; row < count; ++row) m_list.GetItem(row, keys[size_t(row)], drums[size_t(row)]);
  CString duplicateKeys, duplicateDrums;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == CVDKListBox::kNoKey && drums[i] == CVDKListBox::kNoDrum) continue;
    bool keyListed = false, drumListed = false;
    // Each later match is blanked, so it isn't reported again from its own row: for keys A, B, A,
    // A the first row lists A once and clears rows 2 and 3. Keys and drums are blanked separately,
    // because a row may repeat only one of them.
    for (size_t j = i + 1; j < keys.size(); ++j) {
      if (keys[i] != CVDKListBox::kNoKey && keys[j] == keys[i]) {
        if (!keyListed) duplicateKeys += "   " + VDKGetKeyName(keys[i]);
        keyListed = true;
        keys[j] = CVDKListBox::kNoKey;
      }
      if (drums[i] != CVDKListBox::kNoDrum && drums[j] == drums[i]) {
        if (!drumListed) duplicateDrums += "\n   " + CMidiInstruments::GetDrumName(drums[i], DRUM_GM);
        drumListed = true;
        drums[j] = CVDKListBox::kNoDrum;
      }
    }
  }
  CString message;
  // Repeated drums are reported only when no key repeats, so the user may meet the two messages
  // one after the other.
  if (!duplicateKeys.IsEmpty())
    message.Format(UINT(IDS_DUPLICATE_KEYS), duplicateKeys.GetString());
  else if (!duplicateDrums.IsEmpty())
    message.Format(UINT(IDS_DUPLICATE_DRUMS), duplicateDrums.GetString());
  else
    return true;
  AfxMessageBox(message, MB_ICONSTOP);
  return false;
}

void CMidiVDrumKitDialog::OnOK() {
  if (!CheckDuplicates()) return;
  m_pKit->GetSettingsFromList(&m_list);
  m_pKit->SaveSettings();
  EndDialog(IDOK);
}

void CMidiVDrumKitDialog::OnCancel() {
  // Cancel first ends a pending wait. During an Add, ending the key wait opens the chooser, so it
  // takes three cancels to close the dialog: prompt, chooser, dialog.
  if (m_bAwaitingKey) {
    StopGetKey(CVDKListBox::kNoKey);
    return;
  }
  if (m_bChoosingDrum) {
    StopGetInstr(CVDKListBox::kNoDrum);
    return;
  }
  // The keys played the changes while the dialog was open; closing without
  // saving gives the kit its mapping back.
  m_pKit->m_keyMap.RemoveAll();
  for (const auto& entry : m_savedMap) m_pKit->m_keyMap.SetAt(entry.first, entry.second);
  EndDialog(IDCANCEL);
}
