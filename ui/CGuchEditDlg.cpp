/*
 * Edits one chord symbol, its name on the first tab and its fretboard on the second, either to
 * change a chord's fingering or to add chords to a library. The handlers work on m_guch through
 * the static pointer m_pGuch, which is set when the dialog opens. Fretboard edits end in
 * ChordChanged, which redraws the diagram and posts WM_GUCH_CHANGED; name edits post the same
 * message. Its handler decides in add mode whether the OK button is enabled. A barre is a drag
 * across three mouse handlers, with m_nTieBeg as its state: -1 when idle, otherwise the first
 * string.
 */
#include "ui/CGuchEditDlg.h"

#include <algorithm>
#include <iterator>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CPicture.h"
#include "framework/windows/Win32Windows.h"
#include "ui/CGuchClipboard.h"

namespace {

// The grid-size list: strings in the high half, fret lines in the low.
const unsigned char kGridSizes[] = {0x64, 0x65, 0x66, 0x67, 0x45, 0x46, 0x47, 0x55,
                                    0x56, 0x57, 0x75, 0x76, 0x77, 0x85, 0x86, 0x87};
// The position list (the first fret of the diagram).
const int kPositions[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};

// Marks of a string cell: played (a dot, or an open string at the nut) and
// muted.
const int kPlayed = 16, kMuted = 32;
// The view-mode bit of the short kind spelling.
const int kShortSpellingViewMode = 16;
const int kAddedNotice = 500;

// The tool buttons' pictures: up, down, focused, disabled.
const unsigned int kToolPictures[CGuchEditDlg::kTools][4] = {
    {1024, 1025, 0, 0}, {1028, 1029, 0, 0}, {1032, 1033, 0, 0},
    {1036, 1037, 0, 0}, {1040, 1041, 0, 0}, {1044, 1045, 0, 1046}};

// The identifier travels in the pointer argument, as MAKEINTRESOURCE does it. The tools' button
// identifiers are passed here as cursor identifiers too.
HCURSOR Cursor(UINT id) { return ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(UINT_PTR(id))); }

}  // namespace

IMPLEMENT_DYNAMIC(CGuchEditDlg, CDialog)

CGuitarChordChunk* CGuchEditDlg::m_pGuch = nullptr;
// Being static, the tool outlives the dialog, and OnInitDialog selects it again at the next
// opening.
UINT CGuchEditDlg::m_idMode = CGuchEditDlg::IDC_DOT;
HCURSOR CGuchEditDlg::m_hCursor = nullptr;

BEGIN_MESSAGE_MAP(CGuchEditDlg, CDialog)
  ON_NOTIFY(TCN_SELCHANGE, CGuchEditDlg::IDC_TAB, OnTcnSelchangeTab)
  ON_COMMAND_RANGE(CGuchEditDlg::IDC_DOT, CGuchEditDlg::IDC_BARRE, OnRangeButton)
  ON_CONTROL(CBN_SELCHANGE, CGuchEditDlg::IDC_GRID, OnChangeSize)
  ON_CONTROL(CBN_SELCHANGE, CGuchEditDlg::IDC_POSITION, OnChangeFret)
  ON_COMMAND(CGuchEditDlg::IDC_CLEAR, OnClear)
  ON_COMMAND(CGuchEditDlg::IDC_COPY, OnCopy)
  ON_COMMAND(CGuchEditDlg::IDC_PASTE, OnPaste)
  ON_COMMAND(IDOK, OnOK)
  ON_MESSAGE(CGuchEditDlg::WM_GUCH_CHANGED, OnGuchMsg)
  ON_CONTROL(CBN_SELCHANGE, CGuchMainDlg::IDC_ROOT, OnRangeCombo)
  ON_CONTROL(CBN_SELCHANGE, CGuchMainDlg::IDC_BASS, OnRangeCombo)
  ON_CONTROL(CBN_SELCHANGE, CGuchMainDlg::IDC_KIND, OnRangeCombo)
  ON_CONTROL(CBN_SELCHANGE, CGuchMainDlg::IDC_EXTENSION, OnRangeCombo)
  ON_CONTROL(CBN_SELCHANGE, CGuchMainDlg::IDC_ALTERATION, OnRangeCombo)
  ON_CONTROL(CBN_EDITCHANGE, CGuchMainDlg::IDC_KIND, OnRangeComboEdit)
  ON_CONTROL(CBN_EDITCHANGE, CGuchMainDlg::IDC_EXTENSION, OnRangeComboEdit)
  ON_CONTROL(CBN_EDITCHANGE, CGuchMainDlg::IDC_ALTERATION, OnRangeComboEdit)
  ON_COMMAND_RANGE(CGuchMainDlg::IDC_ROOT_SHARP, CGuchMainDlg::IDC_SHORT_NAMES, OnRangeAccidental)
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CGuchEditDlg::CGuchEditDlg(UINT titleId, CWnd* parent, UINT, CGuchLibrary* library)
    : CDialog(UINT(IDD), parent), m_nTitleId(titleId), m_nTieBeg(-1), m_pLibrary(nullptr) {
  Init(library);
}

CGuchEditDlg::~CGuchEditDlg() {
  // The pointer is shared by all instances, so it is cleared only while it still points at this
  // dialog's own chord; another dialog may have taken it over.
  if (m_pGuch == &m_guch) m_pGuch = nullptr;
}

void CGuchEditDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TAB, m_tab);
  DDX_Control(pDX, IDC_DIAGRAM, m_guchCtrl);
}

// ---- The lists of grid size and position

unsigned char CGuchEditDlg::GetSize() const {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_GRID));
  const int item = combo != nullptr ? combo->GetCurSel() : -1;
  // With no selection or no combo box the first size stands in, so the result is always one from
  // the table.
  return kGridSizes[item >= 0 && item < int(std::size(kGridSizes)) ? item : 0];
}

void CGuchEditDlg::SetSize(unsigned char size) {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_GRID));
  if (combo == nullptr) return;
  const auto* found = std::find(std::begin(kGridSizes), std::end(kGridSizes), size);
  // A size outside the table, such as 0, leaves the list without a selection; the chord itself is
  // not changed.
  combo->SetCurSel(found != std::end(kGridSizes) ? int(found - std::begin(kGridSizes)) : -1);
}

int CGuchEditDlg::GetFret() const {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_POSITION));
  const int item = combo != nullptr ? combo->GetCurSel() : -1;
  // The list skips 11: items 0 to 9 mean 1 to 10, and item 10 means 12. No selection counts as 1.
  if (item > 9) return 12;
  return kPositions[std::max(item, 0)];
}

void CGuchEditDlg::SetFret(int position) {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_POSITION));
  if (combo == nullptr) return;
  const auto* found = std::find(std::begin(kPositions), std::end(kPositions), position);
  combo->SetCurSel(found != std::end(kPositions) ? int(found - std::begin(kPositions)) : -1);
}

void CGuchEditDlg::ShowChordName() {
  // Without a window there is no name field to fill.
  if (GetSafeHwnd() == nullptr) return;
  CString name;
  m_guch.ConstructChordName(name);
  SetDlgItemText(IDC_NAME, name);
}

// ---- Opening

BOOL CGuchEditDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString title;
  title.LoadString(m_nTitleId);
  SetWindowText(title);

  // Must precede the message sent below, because OnGuchMsg does nothing while the pointer is null.
  m_pGuch = &m_guch;
  ModifyStyle(0, WS_THICKFRAME);
  if (AddMode()) {
    CString text;
    text.LoadString(IDS_ADD_BUTTON);
    SetDlgItemText(IDOK, text);
    text.LoadString(IDS_CLOSE_BUTTON);
    SetDlgItemText(IDCANCEL, text);
    // Sent, not posted as elsewhere, so that the Add button has its proper state before the dialog
    // goes on opening.
    SendMessage(WM_GUCH_CHANGED, 0, 0);
  }

  m_guchCtrl.SetGuch(m_pGuch);
  OnRangeButton(m_idMode);

  // The low four bits hold the position, the high four hold flags that the list must not see.
  SetFret(m_pGuch->GetChord().m_gridPosition & 15);
  SetSize(m_pGuch->GetChord().m_gridSize);
  // The platform's buttons show their titles: the mapped pictures load
  // where the system offers colour mapping.
  for (int i = 0; i < kTools; ++i) m_buttons[i].AutoLoadMapped(UINT(IDC_DOT + i), kToolPictures[i], this);
  if (CWnd* paste = GetDlgItem(IDC_PASTE)) paste->EnableWindow(theGuchClipboard.HasMatrix());
  ShowChordName();
  EnableToolTips(TRUE);

  FillAugCombo(static_cast<CComboBox*>(GetDlgItem(CGuchMainDlg::IDC_ALTERATION)));
  FillGuchNamePanel(this, m_guch);
  SpellGuchKinds(this, GuchLongNames(m_guch));

  // The mouse's picture: which button places and which clears.
  if (CWnd* placeholder = GetDlgItem(IDC_MOUSE_PICTURE); placeholder != nullptr && placeholder->PlatformView()) {
    CRect bounds;
    // The placeholder only marks the place: its screen rectangle, turned into dialog coordinates,
    // becomes the picture's frame, and the control itself is hidden.
    placeholder->GetWindowRect(&bounds);
    ScreenToClient(&bounds);
    placeholder->ShowWindow(SW_HIDE);
    const plat::Rect frame{double(bounds.left), double(bounds.top), double(bounds.Width()), double(bounds.Height())};
    plat::View* view = nullptr;
    CPicture::Create(&view, "MOUSE.PNG", &frame, PlatformWindow());
  }

  // Editing changes the fingering only: the name stays as the library has
  // it.
  if (AddMode()) {
    m_tab.SetCurSel(0);
  } else {
    if (CWnd* pane = GetDlgItem(IDC_NAME_PANE)) pane->EnableWindow(FALSE);
    m_tab.SetCurSel(1);
  }
  // Selecting a tab from code sends no change notification, so the panes are switched by a direct
  // call.
  OnTcnSelchangeTab();
  return TRUE;
}

void CGuchEditDlg::OnTcnSelchangeTab(NMHDR*, LRESULT*) {
  // A missing tab control or no selection, -1, counts as the first tab, so exactly one of the two
  // panes is asked to show.
  const bool first = m_tab.GetSafeHwnd() == nullptr || m_tab.GetCurSel() <= 0;
  if (CWnd* pane = GetDlgItem(IDC_NAME_PANE)) pane->ShowWindow(first ? SW_SHOW : SW_HIDE);
  if (CWnd* pane = GetDlgItem(IDC_FRETBOARD_PANE)) pane->ShowWindow(first ? SW_HIDE : SW_SHOW);
}

// ---- Name parts

void CGuchEditDlg::OnRangeCombo() { OnRangeComboEdit(); }

void CGuchEditDlg::OnRangeComboEdit() {
  // When the panel reader returns false, neither the shown name nor the OK button is updated.
  if (m_pGuch == nullptr || !ReadGuchNamePanel(this, *m_pGuch)) return;
  ShowChordName();
  // Posting lets this handler finish before the library is searched. The diagram needs no redraw,
  // as only name parts were read.
  PostMessage(WM_GUCH_CHANGED, 0, 0);
}

void CGuchEditDlg::OnRangeAccidental(UINT id) {
  const struct {
    int box, other;
  } pairs[] = {{CGuchMainDlg::IDC_ROOT_SHARP, CGuchMainDlg::IDC_ROOT_FLAT},
               {CGuchMainDlg::IDC_ROOT_FLAT, CGuchMainDlg::IDC_ROOT_SHARP},
               {CGuchMainDlg::IDC_BASS_SHARP, CGuchMainDlg::IDC_BASS_FLAT},
               {CGuchMainDlg::IDC_BASS_FLAT, CGuchMainDlg::IDC_BASS_SHARP}};
  // Ticking a sharp clears the flat beside it and the reverse; unticking one leaves the other
  // alone. So clicks cannot leave both ticked.
  for (const auto& p : pairs)
    if (int(id) == p.box && IsDlgButtonChecked(p.box)) CheckDlgButton(p.other, 0);
  if (int(id) == CGuchMainDlg::IDC_SHORT_NAMES && m_pGuch != nullptr) {
    // A ticked box means the full spelling, whatever its identifier suggests: it passes 0 for the
    // short-spelling bit, and an unticked one passes 16.
    const bool full = IsDlgButtonChecked(CGuchMainDlg::IDC_SHORT_NAMES) != 0;
    m_pGuch->SetViewMode(kShortSpellingViewMode, full ? 0 : kShortSpellingViewMode);
    SpellGuchKinds(this, GuchLongNames(*m_pGuch));
  }
  // Runs for every box of the range, and after the kinds were respelled, so that the panel is read
  // in its final state.
  OnRangeComboEdit();
}

// ---- Tools and the mouse

void CGuchEditDlg::OnRangeButton(UINT id) {
  // The tools act as a radio set, which needs consecutive identifiers. Besides clicks,
  // OnInitDialog and OnLButtonDown call this directly to switch tools.
  for (UINT tool = IDC_DOT; tool <= IDC_BARRE; ++tool) CheckDlgButton(int(tool), tool == id ? 1 : 0);
  if (id >= IDC_DOT && id <= IDC_BARRE) m_idMode = id;
  m_hCursor = Cursor(m_idMode);
}

BOOL CGuchEditDlg::OnSetCursor(CWnd*, UINT nHitTest, UINT) {
  CPoint mouse;
  CRect diagram;
  ::GetCursorPos(&mouse);
  // Both the mouse and the window rectangle are in screen coordinates. Without a diagram window
  // the rectangle stays empty, and the arrow is shown.
  if (m_guchCtrl.GetSafeHwnd() != nullptr) m_guchCtrl.GetWindowRect(&diagram);
  if (nHitTest == HTCLIENT && diagram.PtInRect(mouse) && m_hCursor != nullptr)
    ::SetCursor(m_hCursor);
  else
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  // TRUE ends the handling of the message, so that default processing does not replace the cursor
  // just set.
  return TRUE;
}

CPoint CGuchEditDlg::GetCellPosition(CPoint point, const int* stringXs, int stringCount, const int* fretYs,
                                     int fretLineCount) {
  // The nearest string wins, with the border halfway between two. For strings at 10, 20 and 30, x
  // = 14 gives column 0 and x = 15 gives column 1.
  int column = 0;
  while (column < stringCount - 1 && point.x >= (stringXs[column] + stringXs[column + 1]) / 2) ++column;
  // Row 0 lies above the first line, and row n begins at line n - 1. For lines at 20, 40 and 60, y
  // = 10 gives row 0, y = 20 gives row 1 and y = 50 gives row 2, which is also the row of anything
  // lower.
  int row = 0;
  while (row < fretLineCount - 1 && fretYs[row] <= point.y) ++row;
  // The inner max keeps the upper bound from falling below 0 when a count is 0; the cell is then
  // 0, 0.
  return CPoint(std::clamp(column, 0, std::max(stringCount - 1, 0)), std::clamp(row, 0, std::max(fretLineCount - 1, 0)));
}

bool CGuchEditDlg::InDiagram(CPoint point, CPoint& local) const {
  if (m_guchCtrl.GetSafeHwnd() == nullptr) return false;
  CPoint screen = point;
  // The mouse handlers receive dialog coordinates; the way through the screen turns them into the
  // diagram's own, which CellAt expects.
  ClientToScreen(&screen);
  CRect client;
  m_guchCtrl.GetClientRect(&client);
  local = screen;
  m_guchCtrl.ScreenToClient(&local);
  return client.PtInRect(local) != FALSE;
}

bool CGuchEditDlg::CellAt(CPoint local, CPoint& cell) const {
  if (m_pGuch == nullptr) return false;
  // The cap of 16 on the strings matches the sixteen string cells of a chord record, so a column
  // can index m_strings directly.
  const int strings = std::min(m_pGuch->GetStringCount(), 16), lines = std::min(m_pGuch->GetFretCount(), 16);
  // A chord without a grid has no cells, and the click or drag then does nothing to it.
  if (strings < 1 || lines < 1) return false;
  cell = GetCellPosition(local, m_guchCtrl.m_stringXs, strings, m_guchCtrl.m_fretYs, lines);
  return true;
}

// The redraw concerns the diagram, the message the OK button. Code that changes the fretboard
// calls this after its last change.
void CGuchEditDlg::ChordChanged() {
  m_guchCtrl.Invalidate(TRUE);
  PostMessage(WM_GUCH_CHANGED, 0, 0);
}

void CGuchEditDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  CPoint local, cell;
  if (m_idMode >= IDC_DOT && m_idMode <= IDC_BARRE && InDiagram(point, local) && CellAt(local, cell)) {
    // Mute marks sit above the nut only: a click lower down places a dot.
    if (cell.y != 0 && m_idMode == IDC_MUTE) OnRangeButton(IDC_DOT);
    // The mode is read afresh because the line above may just have switched it from mute to dot.
    // That switch lasts: the dot stays the chosen tool for later clicks.
    if (m_idMode == IDC_BARRE) {
      // With the mouse captured, the button's release reaches OnLButtonUp even outside the dialog,
      // so the drag is always brought to its end there.
      SetCapture();
      m_nTieBeg = cell.x;
      m_pGuch->MxSetTieBeg(cell.x, cell.y);
      ::SetCursor(Cursor(IDC_BARRE_DRAG_CURSOR));
    } else {
      m_pGuch->MxSetShape(cell.x, cell.y, m_idMode == IDC_DOT ? kPlayed : kMuted);
      m_nTieBeg = -1;
    }
    ChordChanged();
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CGuchEditDlg::OnMouseMove(UINT nFlags, CPoint point) {
  CPoint local, cell;
  if (m_nTieBeg >= 0 && InDiagram(point, local) && CellAt(local, cell)) {
    // A barre runs from its first string to the right. Moving left of that string changes nothing,
    // so the last end set is kept.
    if (m_nTieBeg <= cell.x) {
      // The first string's cell is compared before and after, so the diagram is redrawn only when
      // the barre's end really moves and not at each mouse message.
      const unsigned short before = m_pGuch->GetChord().m_strings[m_nTieBeg];
      m_pGuch->MxSetTieEnd(m_nTieBeg, cell.x);
      if (m_pGuch->GetChord().m_strings[m_nTieBeg] != before) m_guchCtrl.Invalidate(TRUE);
    }
    return;
  }
  CDialog::OnMouseMove(nFlags, point);
}

void CGuchEditDlg::OnLButtonUp(UINT nFlags, CPoint point) {
  // A release that ends no barre goes to the base class; dots and mutes were already finished when
  // the button went down.
  if (m_nTieBeg < 0) {
    CDialog::OnLButtonUp(nFlags, point);
    return;
  }
  ReleaseCapture();
  m_nTieBeg = -1;
  m_hCursor = Cursor(IDC_BARRE);
  // A barre released on or left of its first string has no end.
  m_pGuch->MxClearNotEndedTies();
  ChordChanged();
}

void CGuchEditDlg::OnRButtonDown(UINT nFlags, CPoint point) {
  CPoint local, cell;
  if (InDiagram(point, local) && CellAt(local, cell)) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    // Only the column counts here: a click in any row clears the whole string.
    m_pGuch->MxClearString(cell.x);
    ChordChanged();
    return;
  }
  CDialog::OnRButtonDown(nFlags, point);
}

// ---- Grid, position and the clipboard

void CGuchEditDlg::OnChangeSize() {
  if (m_pGuch == nullptr) return;
  m_pGuch->GetChord().m_gridSize = GetSize();
  ChordChanged();
}

void CGuchEditDlg::OnChangeFret() {
  if (m_pGuch == nullptr) return;
  unsigned char& position = m_pGuch->GetChord().m_gridPosition;
  // Only the low four bits are replaced. With 0x35 stored and 7 chosen the result is 0x37; the
  // largest position, 12, still fits.
  position = static_cast<unsigned char>((position & 0xF0) | (GetFret() & 15));
  ChordChanged();
}

void CGuchEditDlg::OnClear() {
  if (m_pGuch == nullptr) return;
  CGuchClipboard::ClearMatrix(m_pGuch);
  ChordChanged();
  // Clearing keeps size and position, so this only brings both lists back in step with the chord.
  SetSize(m_pGuch->GetChord().m_gridSize);
  SetFret(m_pGuch->GetChord().m_gridPosition & 15);
}

void CGuchEditDlg::OnCopy() {
  if (m_pGuch == nullptr) return;
  theGuchClipboard.CopyMatrix(m_pGuch);
  if (theGuchClipboard.HasMatrix())
    if (CWnd* paste = GetDlgItem(IDC_PASTE)) paste->EnableWindow(TRUE);
}

void CGuchEditDlg::OnPaste() {
  if (m_pGuch == nullptr) return;
  theGuchClipboard.PasteMatrix(m_pGuch);
  // Setting a selection from code sends no CBN_SELCHANGE, so the lists follow the pasted fretboard
  // without running OnChangeSize or OnChangeFret.
  SetSize(m_pGuch->GetChord().m_gridSize);
  SetFret(m_pGuch->GetChord().m_gridPosition & 15);
  ChordChanged();
}

// ---- The chord changed; OK

LRESULT CGuchEditDlg::OnGuchMsg(WPARAM, LPARAM) {
  if (AddMode() && m_pGuch != nullptr)
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(m_pLibrary->FindChord(&m_pGuch->GetChord()) == -1);
  return 0;
}

void CGuchEditDlg::OnOK() {
  if (!AddMode()) {
    CDialog::OnOK();
    return;
  }
  CString name;
  m_guch.ConstructChordName(name);
  // A chord without a name is not added, and the dialog stays open.
  if (name.IsEmpty()) return;
  // An entry with the same name does not forbid adding; the user is asked first, and any answer
  // but Yes leaves the library as it was.
  if (m_pLibrary->FindLabel(&m_guch.GetChord(), 0) >= 0) {
    CString question;
    AfxFormatString1(question, IDS_NAME_EXISTS, name);
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  m_pLibrary->Add(&m_guch.GetChord());
  // CDialog::OnOK is not called on this path, so the dialog stays open for further chords. The
  // posted check then looks the chord up again, now that it has been added.
  PostMessage(WM_GUCH_CHANGED, 0, 0);
  GuchPopup(kAddedNotice);
}
