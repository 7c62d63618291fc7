/*
 * Runs the chord chooser, its library and notice dialogs, and the control that draws a fretboard
 * diagram. A single working chord, m_guch, and an index into the library, m_nCurrent (-1 for no
 * entry), tie it together. An edit of the name looks up a library entry by label, while a move of
 * the slider or index spin loads the entry and refills the name panel. After either, the refresh
 * methods bring the controls into line. Library changes set a flag, and closing the chooser saves
 * the library if that flag is set. Chord symbols reach the chooser through an adapter that a
 * factory creates.
 */
#include "ui/CGuchMainDlg.h"

#include <algorithm>
#include <cstring>

#include "framework/drawing/CDC.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CFileDialog.h"
#include "framework/windows/CPicture.h"
#include "score-drawing/CGuitarChordChunkDrawer.h"
#include "score-drawing/CMarcantoFont.h"
#include "services/IPropertiesOwner.h"
#include "ui/CGuchEditDlg.h"

namespace {

// Document settings of chord symbols.
const UINT kColourProperty = 8193;
const UINT kLongNamesProperty = 8196;
const UINT kFaceProperty = 8197;
const UINT kItalicProperty = 8198;
const UINT kBoldProperty = 8200;
const UINT kSizeProperty = 8201;
const UINT kScaleProperty = 8203;

// The display forms: as the score, name and diagram, diagram, name.
const UINT kDisplayForms[] = {55016, 55002, 55003, 55004};
// The range of the scale edit and its spin. A typed 7 becomes 10 and a typed 900 becomes 500.
const int kMinScale = 10, kMaxScale = 500;
// The chord's own view scale stops here.
const int kMaxViewScale = 100;
const int kSliderPage = 10;
const int kReorderNotice = 500;
// The view-mode bit of the short kind spelling.
const int kShortNamesViewMode = 16;
// The fretboard: bytes 22 to 55 of the record.
const size_t kFretboardOffset = 22;
// Marker text that ForgetLastChord puts in the remembered chord's alteration. OnInitDialog
// compares against it to tell whether a chord has been remembered yet.
const char kNotChosen[] = "undefined";

// Letter code, accidentals.
const int kLetterBits = 0x3F, kSharp = 0x40, kFlat = 0x80;

// The leading empty item lets the user take an alteration away by choosing from the list.
const char* const kAlterations[] = {"",   "(b5)", "(b9)", "(#5)", "(add9)", "(add13)", "-5",    "+5", "#7", "-9",
                                    "+9", "+11",  "#",    "b",    "sus",    "(maj7)",  "-",     "+",  "O"};

// Reads a fixed-size text field of the chord record. The bound matters because a field that fills
// its whole array has no terminating zero to stop at.
CString Field(const char* field, size_t size) { return CString(field, int(strnlen(field, size))); }

}  // namespace

// ---------------------------------------------------------------------------
// The diagram control

CGuchCtrl::CGuchCtrl() : m_pGuch(nullptr), m_bTextSaved(false), m_stringXs(), m_fretYs() {}

// Keeps the pointer without copying the chord, so the chord must outlive its stay in the control.
// The pointer is stored even before the window exists, and null takes the diagram away again.
void CGuchCtrl::SetGuch(CGuitarChordChunk* chord) {
  m_pGuch = chord;
  if (GetSafeHwnd() == nullptr) return;
  // The caption is read once, before the blank below replaces it. Without the flag a second chord
  // would save the blank as the caption.
  if (!m_bTextSaved && chord != nullptr) {
    GetWindowTextA(m_strText);
    m_bTextSaved = true;
  }
  if (m_bTextSaved) SetWindowText(chord != nullptr ? " " : m_strText.GetString());
  Invalidate(TRUE);
}

// Passes m_stringXs and m_fretYs to the drawer, which records there where strings and fret lines
// fell. Mouse positions are later turned into cells from these arrays, so they match the last
// painting.
void CGuchCtrl::OnDraw(CDC* pDC) {
  if (m_pGuch == nullptr || pDC == nullptr) {
    CStatic::OnDraw(pDC);
    return;
  }
  CRect r;
  GetClientRect(&r);
  r.DeflateRect(1, 1);
  pDC->FillSolidRect(&r, ::GetSysColor(COLOR_WINDOW));
  const CPoint oldOrigin = pDC->SetViewportOrg(-r.left, -r.top);
  IPropertiesOwner* properties = m_pGuch->GetDocProperties();
  LOGFONTA font{};
  DWORD colour = 0;
  if (properties != nullptr) {
    CGuitarChordChunk::FillGuchFont(&font, properties->GetPropertyValue_string(kFaceProperty),
                                    properties->GetPropertyValue_bool(kBoldProperty),
                                    properties->GetPropertyValue_bool(kItalicProperty),
                                    properties->GetPropertyValue_int(kSizeProperty), 0);
    colour = properties->GetPropertyValue_dword(kColourProperty);
  } else {
    // A chord with no document is still drawn, with fixed font settings and colour 0.
    CGuitarChordChunk::FillGuchFont(&font, CString(""), false, false, 100, 0);
  }
  // The drawer works on a local copy, so painting cannot alter the chord being shown.
  CGuitarChunkData chord = m_pGuch->GetChord();
  CGuitarChordChunkDrawer drawer(&chord, CString(""), font, colour);
  CMarcantoFont music;
  music.Use(pDC, 12, 12, 100.0);
  // The diagram takes 70 percent of the view scale: 100 gives 70 and 50 gives 35.
  const int size = m_pGuch->GetViewScale() * 70 / 100;
  // The same byte also carries the CGuchLibrary::PRIMARY mark, so the position is taken from the
  // low four bits.
  const int position = m_pGuch->GetChord().m_gridPosition & 15;
  // Dark blue grid, dark red marks.
  const unsigned long grid = 0x800000, marks = 0x80;
  // Positions 0 and 1 are drawn around the middle of the control. From 2 up the horizontal place
  // is fixed at 9 instead of half the width.
  if (position <= 1)
    drawer.DrawMid(pDC, &music, r.right / 2, r.bottom / 2, size, 200.0, m_stringXs, m_fretYs, grid, marks, 0);
  else
    drawer.DrawMidY(pDC, &music, 9, r.bottom / 2, size, 200.0, m_stringXs, m_fretYs, grid, marks, 0);
  // The caller's DC gets its origin back, since the shift was meant for this diagram alone.
  pDC->SetViewportOrg(oldOrigin);
}

BEGIN_MESSAGE_MAP(CGuchCtrl, CStatic)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CWnd* CGuchCtrl::Dialog(CPoint& point) const {
  // Climbs through the parents because the control may sit in a pane inside the dialog. On success
  // the point is rewritten in the dialog's coordinates; with no dialog above, it stays as it was
  // and null is returned.
  CWnd* dialog = GetParent();
  while (dialog != nullptr && dynamic_cast<CDialog*>(dialog) == nullptr) dialog = dialog->GetParent();
  if (dialog == nullptr) return nullptr;
  // Control and dialog have different origins, so the conversion goes through screen coordinates.
  ClientToScreen(&point);
  dialog->ScreenToClient(&point);
  return dialog;
}

// Calls the dialog's handler directly with the converted point, as do the three mouse handlers
// below. The event is dropped when no dialog is found.
void CGuchCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  if (CWnd* dialog = Dialog(point)) dialog->OnLButtonDown(nFlags, point);
}

void CGuchCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
  if (CWnd* dialog = Dialog(point)) dialog->OnLButtonUp(nFlags, point);
}

void CGuchCtrl::OnMouseMove(UINT nFlags, CPoint point) {
  if (CWnd* dialog = Dialog(point)) dialog->OnMouseMove(nFlags, point);
}

void CGuchCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
  if (CWnd* dialog = Dialog(point)) dialog->OnRButtonDown(nFlags, point);
}

// The dialog decides the cursor, so it can depend on the dialog's state. No position comes with
// this message; the point serves just to satisfy Dialog, and its converted value is ignored.
BOOL CGuchCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CPoint unused;
  if (CWnd* dialog = Dialog(unused)) return dialog->OnSetCursor(pWnd, nHitTest, message);
  return CStatic::OnSetCursor(pWnd, nHitTest, message);
}

// Empties the list first, so filling it again does not double the items.
void FillAugCombo(CComboBox* combo) {
  if (combo == nullptr) return;
  combo->ResetContent();
  for (const char* text : kAlterations) combo->AddString(text);
}

// ---------------------------------------------------------------------------
// The name panel of the chooser and the chord editor

bool GuchLongNames(const CGuitarChordChunk& chord) {
  // Without document settings the long spelling is used.
  IPropertiesOwner* properties = chord.GetDocProperties();
  return properties == nullptr || properties->GetPropertyValue_bool(kLongNamesProperty);
}

// Looks controls up by the chooser's ids, so another dialog that uses this panel must give its
// controls the same ids. ReadGuchNamePanel is the way back, and the two must agree on how list
// items map to letter codes.
void FillGuchNamePanel(CWnd* dialog, const CGuitarChordChunk& guch) {
  if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) return;
  const CGuitarChunkData& chord = guch.GetChord();
  auto* root = static_cast<CComboBox*>(dialog->GetDlgItem(CGuchMainDlg::IDC_ROOT));
  auto* bass = static_cast<CComboBox*>(dialog->GetDlgItem(CGuchMainDlg::IDC_BASS));
  // The root list has no item for "none", so the item is the letter code less one. A root of 0x43
  // has letter code 3 and the sharp bit: item 2 is selected and the sharp box ticked. Code 0
  // selects nothing.
  if (root != nullptr) root->SetCurSel((chord.m_root & kLetterBits) != 0 ? (chord.m_root & kLetterBits) - 1 : -1);
  dialog->CheckDlgButton(CGuchMainDlg::IDC_ROOT_SHARP, (chord.m_root & kSharp) ? 1 : 0);
  dialog->CheckDlgButton(CGuchMainDlg::IDC_ROOT_FLAT, (chord.m_root & kFlat) ? 1 : 0);
  // Here item 0 stands for no bass, so the code is the item number itself, without the shift the
  // root needs.
  if (bass != nullptr) bass->SetCurSel(chord.m_bass & kLetterBits);
  dialog->CheckDlgButton(CGuchMainDlg::IDC_BASS_SHARP, (chord.m_bass & kSharp) ? 1 : 0);
  dialog->CheckDlgButton(CGuchMainDlg::IDC_BASS_FLAT, (chord.m_bass & kFlat) ? 1 : 0);
  dialog->SetDlgItemText(CGuchMainDlg::IDC_KIND, CGuitarChordChunk::GetNormTonality(
                                                     Field(chord.m_kind, sizeof chord.m_kind).GetString(),
                                                     GuchLongNames(guch)));
  dialog->SetDlgItemText(CGuchMainDlg::IDC_EXTENSION, Field(chord.m_extension, sizeof chord.m_extension));
  dialog->SetDlgItemText(CGuchMainDlg::IDC_ALTERATION, Field(chord.m_alteration, sizeof chord.m_alteration));
  // A tick means the short-spelling bit is clear, that is, long names. OnRangeAccidental writes a
  // tick to the document in the same sense.
  dialog->CheckDlgButton(CGuchMainDlg::IDC_SHORT_NAMES, (guch.GetViewMode() & kShortNamesViewMode) == 0 ? 1 : 0);
}

// Returns what SetChordData answers, or false when there is no window. OnRangeComboEdit stops on
// false and leaves the library position as it is.
bool ReadGuchNamePanel(CWnd* dialog, CGuitarChordChunk& guch) {
  if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) return false;
  auto* rootCombo = static_cast<CComboBox*>(dialog->GetDlgItem(CGuchMainDlg::IDC_ROOT));
  auto* bassCombo = static_cast<CComboBox*>(dialog->GetDlgItem(CGuchMainDlg::IDC_BASS));
  // No selection is -1 and so gives code 0, no root; item 2 gives code 3.
  int root = rootCombo != nullptr ? (rootCombo->GetCurSel() + 1) & kLetterBits : 0;
  // Accidentals count only with a letter. Otherwise a ticked sharp would turn "no root" into the
  // nonzero value 0x40.
  if (root != 0) {
    if (dialog->IsDlgButtonChecked(CGuchMainDlg::IDC_ROOT_SHARP)) root |= kSharp;
    if (dialog->IsDlgButtonChecked(CGuchMainDlg::IDC_ROOT_FLAT)) root |= kFlat;
  }
  // No selection is held to item 0, which already means no bass.
  int bass = bassCombo != nullptr ? std::max(bassCombo->GetCurSel(), 0) & kLetterBits : 0;
  if (bass != 0) {
    if (dialog->IsDlgButtonChecked(CGuchMainDlg::IDC_BASS_SHARP)) bass |= kSharp;
    if (dialog->IsDlgButtonChecked(CGuchMainDlg::IDC_BASS_FLAT)) bass |= kFlat;
  }
  CString kind, extension, alteration;
  dialog->GetDlgItemText(CGuchMainDlg::IDC_KIND, kind);
  dialog->GetDlgItemText(CGuchMainDlg::IDC_EXTENSION, extension);
  dialog->GetDlgItemText(CGuchMainDlg::IDC_ALTERATION, alteration);
  return guch.SetChordData(root, bass, kind, extension, alteration);
}

// Respells the kinds in the list and keeps the current one selected under its new spelling. A kind
// typed by hand that matches no item is left as typed.
void SpellGuchKinds(CWnd* dialog, bool longNames) {
  if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) return;
  auto* kinds = static_cast<CComboBox*>(dialog->GetDlgItem(CGuchMainDlg::IDC_KIND));
  if (kinds == nullptr) return;
  CString current;
  dialog->GetDlgItemText(CGuchMainDlg::IDC_KIND, current);
  int remembered = -1;
  for (int i = 0; i < kinds->GetCount(); ++i) {
    CString item;
    kinds->GetLBText(i, item);
    // The match must be made before the item is respelled, because the field still holds the old
    // spelling. The first match is kept.
    if (remembered < 0 && item == current) remembered = i;
    const CString spelled = CGuitarChordChunk::GetNormTonality(item.GetString(), longNames);
    if (spelled != item) {
      // The new text goes back to the same index, so the loop counter and the remembered index
      // stay valid.
      kinds->DeleteString(UINT(i));
      kinds->InsertString(i, spelled);
    }
  }
  if (remembered >= 0) {
    kinds->SetCurSel(remembered);
    CString item;
    kinds->GetLBText(remembered, item);
    dialog->SetDlgItemText(CGuchMainDlg::IDC_KIND, item);
  }
}

// ---------------------------------------------------------------------------
// The notice

BEGIN_MESSAGE_MAP(CGuchPopupDlg, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

// The notice's timer goes straight to the dialog: a posted timer message
// would wait for a message pump that a modal loop need not run.
void PopupTimer(HWND hWnd, UINT, UINT_PTR id, DWORD) {
  if (CWnd* wnd = CWnd::FromHandle(hWnd)) wnd->SendMessage(WM_TIMER, WPARAM(id), 0);
}

}  // namespace

// The time is held to 100 to 5000 milliseconds: 500 is kept, 20 becomes 100.
CGuchPopupDlg::CGuchPopupDlg(int milliseconds, CWnd* parent)
    : CDialog(UINT(IDD), parent), m_nMilliseconds(std::clamp(milliseconds, 100, 5000)), m_nTimer(0) {}

BOOL CGuchPopupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_nTimer = SetTimer(kTimer, UINT(m_nMilliseconds), &PopupTimer);
  // With no timer nothing would close the notice by itself, so it ends at once.
  if (m_nTimer == 0) EndDialog(IDCANCEL);
  return TRUE;
}

void CGuchPopupDlg::OnTimer(UINT_PTR id) {
  if (id != m_nTimer || m_nTimer == 0) return;
  // The timer is stopped and its id zeroed before the dialog ends, so a late tick meets the test
  // above and does nothing.
  KillTimer(m_nTimer);
  m_nTimer = 0;
  EndDialog(IDOK);
}

// Blocks until the notice is gone. The result is IDOK when the time ran out and IDCANCEL when the
// timer could not be started.
INT_PTR GuchPopup(int milliseconds) {
  CGuchPopupDlg popup(milliseconds);
  return popup.DoModal();
}

// ---------------------------------------------------------------------------
// The library dialog

BEGIN_MESSAGE_MAP(CGuchAdvancedDlg, CDialog)
  ON_COMMAND(CGuchAdvancedDlg::IDC_EXPORT, OnExport)
  ON_COMMAND(CGuchAdvancedDlg::IDC_IMPORT, OnImport)
  ON_COMMAND(CGuchAdvancedDlg::IDC_RESET, OnReset)
  ON_COMMAND(CGuchAdvancedDlg::IDC_CLEAR, OnClear)
END_MESSAGE_MAP()

CGuchAdvancedDlg::CGuchAdvancedDlg(CGuchLibrary* library, CWnd* parent)
    : CDialog(UINT(IDD), parent), m_pLibrary(library), m_nResult(0) {}

BOOL CGuchAdvancedDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The four placeholders give way to the buttons' pictures.
  const struct {
    int id;
    const char* picture;
  } pictures[] = {{1076, "GuchAExp.png"}, {1077, "GuchAImp.png"}, {1078, "GuchARes.png"}, {1079, "GuchAClr.png"}};
  for (const auto& p : pictures) {
    CWnd* placeholder = GetDlgItem(p.id);
    // A placeholder with no platform view is skipped, and no picture is made for it.
    if (placeholder == nullptr || placeholder->PlatformView() == nullptr) continue;
    CRect bounds;
    placeholder->GetWindowRect(&bounds);
    // GetWindowRect answers in screen coordinates, while the picture is placed inside the dialog.
    ScreenToClient(&bounds);
    placeholder->ShowWindow(SW_HIDE);
    const plat::Rect frame{double(bounds.left), double(bounds.top), double(bounds.Width()), double(bounds.Height())};
    plat::View* view = nullptr;
    CPicture::Create(&view, p.picture, &frame, PlatformWindow());
  }
  return TRUE;
}

// The dialog's result tells the chooser what was done: 1 export, 2 import, 3 reset, 4 clear.
// OnOther leaves its chord and the changed flag alone after 0 or 1.
void CGuchAdvancedDlg::OnOK() { EndDialog(m_nResult); }
void CGuchAdvancedDlg::OnCancel() { EndDialog(m_nResult != 0 ? m_nResult : -1); }

// Returns true only with a non-empty path. When saving, the file dialog asks before an existing
// file is overwritten.
bool CGuchAdvancedDlg::ChooseFile(bool open, CString& path) {
  CString filter;
  filter.LoadString(IDS_FILTER);
  CFileDialog dialog(open ? TRUE : FALSE, ".GCL", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
  dialog.m_ofn.nFilterIndex = 1;
  // Filter indexes start at 1. Choosing another file type counts as cancelling.
  if (dialog.DoModal() != IDOK || dialog.m_ofn.nFilterIndex != 1) return false;
  path = dialog.GetPathName();
  return !path.IsEmpty();
}

// With no library or no file chosen, the dialog stays open. An export leaves the library as it
// was, so it reports 1, and only when no other result is set.
void CGuchAdvancedDlg::OnExport() {
  CString path;
  if (m_pLibrary == nullptr || !ChooseFile(false, path)) return;
  m_pLibrary->Save(path);
  if (m_nResult == 0) m_nResult = 1;
  OnOK();
}

// Result 2 makes the chooser drop its current entry and start again from the first one, since old
// indexes may no longer fit.
void CGuchAdvancedDlg::OnImport() {
  CString path;
  if (m_pLibrary == nullptr || !ChooseFile(true, path)) return;
  m_pLibrary->Load(path);
  m_nResult = 2;
  OnOK();
}

void CGuchAdvancedDlg::OnReset() {
  if (m_pLibrary != nullptr) m_pLibrary->LoadDefaultLibrary();
  m_nResult = 3;
  OnOK();
}

// Leaves the library empty, so the chooser falls back to a default chord with no current entry.
void CGuchAdvancedDlg::OnClear() {
  if (m_pLibrary != nullptr) m_pLibrary->RemoveAll();
  m_nResult = 4;
  OnOK();
}

// ---------------------------------------------------------------------------
// The chooser

CGuitarChordChunk CGuchMainDlg::m_lastguch;

// Puts the remembered chord back to its starting state and marks it, so that the next chooser to
// open takes its chord from the library.
void CGuchMainDlg::ForgetLastChord() {
  m_lastguch = CGuitarChordChunk();
  std::strncpy(m_lastguch.GetChord().m_alteration, kNotChosen, CGuitarChunkData::kAlterationSize - 1);
}

BEGIN_MESSAGE_MAP(CGuchMainDlg, CDialog)
  ON_WM_VSCROLL()
  ON_COMMAND(CGuchMainDlg::IDC_OTHER, OnOther)
  ON_COMMAND(CGuchMainDlg::IDC_EDIT, OnEdit)
  ON_COMMAND(CGuchMainDlg::IDC_DELETE, OnDelete)
  ON_COMMAND(CGuchMainDlg::IDC_ADD, OnAdd)
  ON_COMMAND(CGuchMainDlg::IDC_REORDER, OnReorder)
  ON_COMMAND(CGuchMainDlg::IDC_PRIMARY, OnPrimary)
  ON_CONTROL(EN_CHANGE, CGuchMainDlg::IDC_INDEX, OnSpinEditIdx)
  ON_CONTROL(EN_CHANGE, CGuchMainDlg::IDC_SCALE, OnSpinEditScale)
  ON_CONTROL(CBN_SELCHANGE, CGuchMainDlg::IDC_ROOT, OnRangeCombo)
  ON_CONTROL(CBN_SELCHANGE, CGuchMainDlg::IDC_BASS, OnRangeCombo)
  ON_CONTROL(CBN_SELCHANGE, CGuchMainDlg::IDC_KIND, OnRangeCombo)
  ON_CONTROL(CBN_SELCHANGE, CGuchMainDlg::IDC_EXTENSION, OnRangeCombo)
  ON_CONTROL(CBN_SELCHANGE, CGuchMainDlg::IDC_ALTERATION, OnRangeCombo)
  ON_CONTROL(CBN_SELCHANGE, CGuchMainDlg::IDC_DISPLAY, OnRangeDisplayCombo)
  ON_CONTROL(CBN_EDITCHANGE, CGuchMainDlg::IDC_KIND, OnRangeComboEdit)
  ON_CONTROL(CBN_EDITCHANGE, CGuchMainDlg::IDC_EXTENSION, OnRangeComboEdit)
  ON_CONTROL(CBN_EDITCHANGE, CGuchMainDlg::IDC_ALTERATION, OnRangeComboEdit)
  ON_COMMAND_RANGE(CGuchMainDlg::IDC_ROOT_SHARP, CGuchMainDlg::IDC_SHORT_NAMES, OnRangeAccidental)
END_MESSAGE_MAP()

CGuchMainDlg::CGuchMainDlg(int initialCommand, CWnd* parent)
    : CDialog(UINT(IDD), parent),
      m_nInitialCommand(initialCommand),
      m_nCurrent(-1),
      m_nFlags(kIgnoreIndexEdit | kIgnoreScaleEdit) {}

CGuchMainDlg::~CGuchMainDlg() = default;

// The base OnInitDialog runs this, which is why the chooser can use the slider, spins and diagram
// right after that call.
void CGuchMainDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SLIDER, m_slider);
  DDX_Control(pDX, IDC_INDEX_SPIN, m_spin);
  DDX_Control(pDX, IDC_DIAGRAM, m_guchCtrl);
  DDX_Control(pDX, IDC_SCALE_SPIN, m_scaleSpin);
}

void CGuchMainDlg::CreateEmptyChunk(int viewMode, int scale) {
  m_guch.SetViewMode(~0, viewMode);
  m_guch.SetViewScale(scale);
}

void CGuchMainDlg::Rescale(CGuitarChordChunk* chord, CGuchCtrl* control, int scale) {
  if (chord == nullptr) return;
  // The document's scale may go up to 500, but the chord on screen stops at 100. A scale of 250 is
  // thus stored as 250 and shown at 100.
  chord->SetViewScale(std::min(scale, kMaxViewScale));
  if (control != nullptr) control->SetGuch(chord);
}

bool CGuchMainDlg::LongNames() const { return GuchLongNames(m_guch); }

// Setting the position writes the buddy edit, whose change notice would come back as if the user
// had typed. The flag makes the edit handler ignore it. It is cleared afterwards because unchanged
// text sends no notice, and a flag left set would swallow the next real edit.
void CGuchMainDlg::QuietSpin(CSpinButtonCtrl& spin, unsigned int flag, int pos) {
  // The spin reports the change of its edit at once, and only when the
  // text changes.
  m_nFlags |= flag;
  spin.SetPos(pos);
  m_nFlags &= ~flag;
}

// Null while no entry is current, so that Rescale does not bring up a diagram the library panel
// has hidden.
CGuchCtrl* CGuchMainDlg::DiagramShown() { return m_nCurrent >= 0 ? &m_guchCtrl : nullptr; }

// Zeroes the record from byte 22 to its end and keeps the name parts in front. This relies on the
// order of the record's fields: a name field moved behind that offset would be wiped as well.
void CGuchMainDlg::ClearFretboard() {
  auto* bytes = reinterpret_cast<unsigned char*>(&m_guch.GetChord());
  std::memset(bytes + kFretboardOffset, 0, sizeof(CGuitarChunkData) - kFretboardOffset);
}

// A valid index replaces the whole chord, name included. Any other index, such as the -1 of a
// failed search, clears the fretboard and keeps the name the user entered.
void CGuchMainDlg::TakeEntry(int index) {
  if (index >= 0 && index < int(m_library.GetSize()))
    m_library.GetAt(index, &m_guch.GetChord());
  else
    ClearFretboard();
}

// ---- Panel refreshes

void CGuchMainDlg::ShowChordName() {
  if (GetSafeHwnd() == nullptr) return;
  CString name;
  m_guch.ConstructChordName(name);
  SetDlgItemText(IDC_NAME, name);
}

void CGuchMainDlg::FillDataPanel() {
  if (GetSafeHwnd() == nullptr) return;
  FillGuchNamePanel(this, m_guch);
  ShowChordName();
}

void CGuchMainDlg::ShowSlider() {
  if (GetSafeHwnd() == nullptr) return;
  const int count = int(m_library.GetSize());
  m_slider.EnableWindow(count >= 1);
  // Position -1 stands for no current entry. With 12 chords the slider runs from -1 to 11.
  m_slider.SetRange(-1, count - 1);
  // Brings the index back after the library has shrunk; in an empty library it becomes -1.
  m_nCurrent = std::min(m_nCurrent, count - 1);
  m_slider.SetPos(m_nCurrent);
}

void CGuchMainDlg::ShowSpin() {
  if (GetSafeHwnd() == nullptr) return;
  const int count = int(m_library.GetSize());
  m_spin.EnableWindow(count >= 1);
  // The limits are given in reverse, so the up arrow moves towards lower numbers.
  m_spin.SetRange32(count, 0);
  m_nCurrent = std::min(m_nCurrent, count - 1);
  // The edit counts from 1: index 4 shows as 5, and 0 means no entry.
  QuietSpin(m_spin, kIgnoreIndexEdit, m_nCurrent + 1);
  CString label;
  GetDlgItemText(IDC_INDEX_LABEL, label);
  const int bracket = label.Find('(');
  // The old range is cut off before the new one is added, so repeated calls do not pile up ranges.
  // A label ending in "(1..8)" becomes one ending in "(1..9)".
  if (bracket >= 0) label = label.Left(bracket);
  CString range;
  range.Format("(1..%d)", count);
  SetDlgItemText(IDC_INDEX_LABEL, label + range);
}

void CGuchMainDlg::ShowLibPanel() {
  if (GetSafeHwnd() == nullptr) return;
  m_nCurrent = std::min(m_nCurrent, int(m_library.GetSize()) - 1);
  // The diagram shows the working chord, not the library's entry. With no current entry it gets
  // null and its caption returns.
  m_guchCtrl.SetGuch(m_nCurrent >= 0 ? &m_guch : nullptr);
}

void CGuchMainDlg::ShowFretboardPosition() {
  if (GetSafeHwnd() == nullptr) return;
  // The call gets a copy, so m_nCurrent keeps its value. The text counts from 1: place 1 of 3
  // reads "2/3".
  int place = m_nCurrent;
  const int count = m_library.CountFretboards(place);
  CString text;
  text.Format("%d/%d", place + 1, count);
  SetDlgItemText(IDC_PLACE, text);
  bool primary = false;
  if (count > 0 && m_nCurrent >= 0 && m_nCurrent < int(m_library.GetSize())) {
    // The mark is read from the library entry, because the working chord's own copy may not carry
    // it.
    CGuitarChunkData entry;
    m_library.GetAt(m_nCurrent, &entry);
    primary = (entry.m_gridPosition & CGuchLibrary::PRIMARY) != 0;
  }
  CheckDlgButton(IDC_PRIMARY, primary ? 1 : 0);
  // A chord with a single fretboard has nothing to choose between.
  if (CWnd* box = GetDlgItem(IDC_PRIMARY)) box->EnableWindow(count >= 2);
}

void CGuchMainDlg::GrayOut() {
  if (GetSafeHwnd() == nullptr) return;
  CWnd* edit = GetDlgItem(IDC_EDIT);
  const bool current = m_nCurrent >= 0;
  // The Edit button's present state serves as the record of the last setting. When it already
  // agrees with the current entry, the buttons are left alone.
  if (edit == nullptr || (edit->IsWindowEnabled() != FALSE) == current) return;
  edit->EnableWindow(current);
  if (CWnd* remove = GetDlgItem(IDC_DELETE)) remove->EnableWindow(current);
  if (CWnd* reorder = GetDlgItem(IDC_REORDER)) reorder->EnableWindow(m_library.GetSize() > 1);
}

void CGuchMainDlg::OnSwapLabelForm() {
  if (GetSafeHwnd() == nullptr) return;
  SpellGuchKinds(this, LongNames());
  ShowChordName();
}

// ---- Opening and closing

BOOL CGuchMainDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The constructor set these flags so that edit notices sent while the controls are being created
  // are ignored. From here on the edits count.
  m_nFlags &= ~(kIgnoreIndexEdit | kIgnoreScaleEdit);
  // A library that already has chords is not loaded again.
  if (m_library.GetSize() == 0) m_library.LoadLibraryA();
  const int count = int(m_library.GetSize());

  m_nCurrent = -1;
  // A chord with no root starts at the first entry. One with a root and a grid is looked up by its
  // exact content, and one with a root but no grid has no current entry.
  if ((m_guch.GetChord().m_root & kLetterBits) == 0) {
    if (count > 0) m_nCurrent = 0;
  } else if (m_guch.GetChord().m_gridSize != 0) {
    m_nCurrent = m_library.FindChord(&m_guch.GetChord());
  }
  // The first chooser of a run starts from the library's second chord.
  if (std::strncmp(m_lastguch.GetChord().m_alteration, kNotChosen, CGuitarChunkData::kAlterationSize) == 0) {
    if (count > 1) m_library.GetAt(1, &m_lastguch.GetChord());
    m_guch.GetChord() = m_lastguch.GetChord();
  }

  if (auto* forms = static_cast<CComboBox*>(GetDlgItem(IDC_DISPLAY))) {
    forms->ResetContent();
    for (UINT id : kDisplayForms) {
      CString text;
      text.LoadString(id);
      forms->AddString(text);
    }
    // The item number is the display mode itself, so an out-of-range mode is held to the four
    // forms.
    forms->SetCurSel(std::clamp(m_guch.GetDisplayMode(), 0, 3));
  }
  OnSwapLabelForm();
  FillDataPanel();

  // The spins need their edits before ShowSpin and QuietSpin set positions, since the position is
  // written into the buddy.
  m_spin.SetBuddy(GetDlgItem(IDC_INDEX));
  m_scaleSpin.SetBuddy(GetDlgItem(IDC_SCALE));
  ShowSlider();
  ShowSpin();
  ShowLibPanel();
  ShowFretboardPosition();
  m_slider.SetPageSize(kSliderPage);
  m_scaleSpin.SetRange32(kMinScale, kMaxScale);
  IPropertiesOwner* properties = m_guch.GetDocProperties();
  const int scale = properties != nullptr ? properties->GetPropertyValue_int(kScaleProperty) : kMaxViewScale;
  QuietSpin(m_scaleSpin, kIgnoreScaleEdit, scale);
  CString scaleText;
  scaleText.Format("%d", scale);
  SetDlgItemText(IDC_SCALE, scaleText);
  Rescale(&m_guch, DiagramShown(), scale);

  GrayOut();
  // Posted rather than sent, so the command runs after this method has finished setting up the
  // dialog.
  if (m_nInitialCommand != -1) PostMessage(WM_COMMAND, WPARAM(m_nInitialCommand), 0);
  EnableToolTips(TRUE);

  if (auto* alterations = static_cast<CComboBox*>(GetDlgItem(IDC_ALTERATION))) {
    // Refilling clears the combo, so the chord's alteration has to be selected and written into
    // the field again below.
    FillAugCombo(alterations);
    const CString alteration = Field(m_guch.GetChord().m_alteration, CGuitarChunkData::kAlterationSize);
    int found = -1;
    for (int i = 0; i < alterations->GetCount() && found < 0; ++i) {
      CString item;
      alterations->GetLBText(i, item);
      if (item == alteration) found = i;
    }
    // A chord may carry an alteration outside the standard list; it is added so that it can be
    // selected.
    if (found < 0) found = alterations->AddString(alteration);
    alterations->SetCurSel(found);
    SetDlgItemText(IDC_ALTERATION, alteration);
  }
  return TRUE;
}

// OnOK and OnCancel both call this: library changes are kept however the chooser is closed. With
// the flag clear, no file is written.
void CGuchMainDlg::SaveIfChanged() {
  if ((m_nFlags & kLibraryChanged) == 0) return;
  CString path;
  if (CGuchLibrary::GenerateLibFileName(path) > 0) m_library.Save(path);
  m_nFlags &= ~kLibraryChanged;
}

void CGuchMainDlg::OnOK() {
  SaveIfChanged();
  m_lastguch = m_guch;
  CDialog::OnOK();
}

// Cancelling still remembers the chord for the next chooser. What differs from OK is the result
// the caller sees.
void CGuchMainDlg::OnCancel() {
  SaveIfChanged();
  m_lastguch = m_guch;
  CDialog::OnCancel();
}

// ---- Choosing by name

void CGuchMainDlg::OnRangeCombo() { OnRangeComboEdit(); }

// Every change of the name ends here: it is read into the chord and the first library entry with
// that label becomes current. The written name is refreshed but the panel is not refilled, so the
// field being typed in is not overwritten.
void CGuchMainDlg::OnRangeComboEdit() {
  if (GetSafeHwnd() == nullptr) return;
  if (!ReadGuchNamePanel(this, m_guch)) return;

  m_nCurrent = m_library.FindLabel(&m_guch.GetChord(), 0);
  TakeEntry(m_nCurrent);
  ShowChordName();
  ShowSlider();
  ShowSpin();
  ShowLibPanel();
  ShowFretboardPosition();
  GrayOut();
}

// Sharp and flat exclude each other. Ticking the root's sharp clears its flat, while unticking a
// box leaves the other alone.
void CGuchMainDlg::OnRangeAccidental(UINT id) {
  const struct {
    int box, other;
  } pairs[] = {{IDC_ROOT_SHARP, IDC_ROOT_FLAT},
               {IDC_ROOT_FLAT, IDC_ROOT_SHARP},
               {IDC_BASS_SHARP, IDC_BASS_FLAT},
               {IDC_BASS_FLAT, IDC_BASS_SHARP}};
  for (const auto& p : pairs)
    if (int(id) == p.box && IsDlgButtonChecked(p.box)) CheckDlgButton(p.other, 0);
  if (int(id) == IDC_SHORT_NAMES) {
    const bool checked = IsDlgButtonChecked(IDC_SHORT_NAMES) != 0;
    if (IPropertiesOwner* properties = m_guch.GetDocProperties())
      properties->SetPropertyValue_bool(kLongNamesProperty, checked);
    OnSwapLabelForm();
    // The kind field takes the new spelling.
    SetDlgItemText(IDC_KIND, CGuitarChordChunk::GetNormTonality(
                                 Field(m_guch.GetChord().m_kind, CGuitarChunkData::kKindSize).GetString(), checked));
  }
  // The chord is read again in each case, so new accidentals take part in the library search.
  OnRangeComboEdit();
}

void CGuchMainDlg::OnRangeDisplayCombo() {
  auto* forms = static_cast<CComboBox*>(GetDlgItem(IDC_DISPLAY));
  // The chord is passed back unchanged and only its display form is replaced. The item number is
  // the form's mode; with nothing selected the old one stays.
  if (forms != nullptr && forms->GetCurSel() >= 0)
    m_guch.SetChordDirect(m_guch.GetChord(), forms->GetCurSel());
  OnRangeComboEdit();
}

// ---- Browsing the library

void CGuchMainDlg::OnCurrentIdxChanged() {
  // The common end of browsing by slider, spin or typed number. Callers set m_nCurrent and bring
  // the other control into line first, because neither the slider nor the spin is moved here.
  TakeEntry(m_nCurrent);
  ShowLibPanel();
  ShowFretboardPosition();
  FillDataPanel();
  GrayOut();
}

void CGuchMainDlg::OnVScroll(UINT, int, CScrollBar* pScrollBar) {
  if (pScrollBar == nullptr) return;
  // Slider and spins arrive as a scroll bar pointer although they are other classes, so only the
  // addresses are compared.
  const void* bar = pScrollBar;
  if (bar == static_cast<const void*>(&m_slider)) {
    m_nCurrent = m_slider.GetPos();
    // Set quietly, or the edit's notice would run the same refresh a second time through
    // OnSpinEditIdx.
    QuietSpin(m_spin, kIgnoreIndexEdit, m_nCurrent + 1);
    OnCurrentIdxChanged();
  } else if (bar == static_cast<const void*>(&m_spin)) {
    m_nCurrent = m_spin.GetPos() - 1;
    // Ordinarily the work is left to the edit's change notice, which reaches OnSpinEditIdx.
    // Position 0 of a library with chords is handled here: it is pulled back to 1, the first
    // entry.
    if (m_nCurrent >= 0 || m_library.GetSize() == 0) return;
    m_nCurrent = 0;
    m_slider.SetPos(0);
    QuietSpin(m_spin, kIgnoreIndexEdit, 1);
    OnCurrentIdxChanged();
  } else if (bar == static_cast<const void*>(&m_scaleSpin)) {
    Rescale(&m_guch, DiagramShown(), m_scaleSpin.GetPos());
  }
}

void CGuchMainDlg::OnSpinEditIdx() {
  if (m_nFlags & kIgnoreIndexEdit) {
    m_nFlags &= ~kIgnoreIndexEdit;
    return;
  }
  const int count = int(m_library.GetSize());
  const int typed = int(GetDlgItemInt(IDC_INDEX, nullptr, TRUE)) - 1;
  // In a library of 8, typing 20 gives 19, which is held to 7, and the edit is rewritten as 8. An
  // empty field reads as 0 and ends on the first entry. An empty library gives -1.
  m_nCurrent = count == 0 ? -1 : std::clamp(typed, 0, count - 1);
  // Rewriting the edit may call this method again. That inner run finds a number already in range,
  // so it does not rewrite it once more.
  if (m_nCurrent != typed) SetDlgItemInt(IDC_INDEX, UINT(m_nCurrent + 1), TRUE);
  m_slider.SetPos(m_nCurrent);
  OnCurrentIdxChanged();
}

void CGuchMainDlg::OnSpinEditScale() {
  if (m_nFlags & kIgnoreScaleEdit) {
    m_nFlags &= ~kIgnoreScaleEdit;
    return;
  }
  const int scale = std::clamp(int(GetDlgItemInt(IDC_SCALE, nullptr, TRUE)), kMinScale, kMaxScale);
  if (scale != int(GetDlgItemInt(IDC_SCALE, nullptr, TRUE))) SetDlgItemInt(IDC_SCALE, UINT(scale), TRUE);
  QuietSpin(m_scaleSpin, kIgnoreScaleEdit, scale);
  // The document keeps the full scale; the limit of 100 is applied to the chord alone, in Rescale.
  if (IPropertiesOwner* properties = m_guch.GetDocProperties())
    properties->SetPropertyValue_int(kScaleProperty, scale);
  Rescale(&m_guch, DiagramShown(), scale);
}

// ---- Library changes

void CGuchMainDlg::AfterEditor() {
  m_guchCtrl.Invalidate(TRUE);
  OnSwapLabelForm();
  FillDataPanel();
  ShowSlider();
  ShowSpin();
  ShowLibPanel();
  ShowFretboardPosition();
  GrayOut();
}

// The library entry and the working chord change only on OK. Since the editor's copy was set to
// full scale, the chord's own scale is put back afterwards.
void CGuchMainDlg::OnEdit() {
  INT_PTR result = IDCANCEL;
  if (m_nCurrent >= 0 && m_library.GetSize() > 0) {
    // The editor works on a copy at full size; the chord keeps its own.
    CGuchEditDlg editor(CGuchEditDlg::IDS_EDIT_TITLE, this, 0, nullptr);
    editor.m_guch = m_guch;
    const int scale = m_guch.GetViewScale();
    editor.m_guch.SetViewScale(kMaxViewScale);
    result = editor.DoModal();
    if (result == IDOK) {
      m_library.SetAt(m_nCurrent, &editor.m_guch.GetChord());
      m_guch = editor.m_guch;
      m_guch.SetViewScale(scale);
      MarkChanged();
      AfterEditor();
    } else {
      result = IDCANCEL;
    }
  }
  // When the chooser was opened just to edit, the editor's result is posted as a command, so IDOK
  // or IDCANCEL closes the chooser the same way. This also happens when no entry was current.
  if (m_nInitialCommand == IDC_EDIT) PostMessage(WM_COMMAND, WPARAM(result), 0);
}

void CGuchMainDlg::OnAdd() {
  // Passing the library is what puts the editor in add mode; OnEdit passes null.
  CGuchEditDlg editor(CGuchEditDlg::IDS_ADD_TITLE, this, 0, &m_library);
  editor.m_guch = m_guch;
  const int scale = m_guch.GetViewScale();
  editor.m_guch.SetViewScale(kMaxViewScale);
  // The editor needs something to start from: a chord without a root gets the default chord, and a
  // grid still missing after that gets a default of its own.
  if ((editor.m_guch.GetChord().m_root & kLetterBits) == 0) editor.m_guch.SetDefault();
  if (editor.m_guch.GetChord().m_gridSize == 0) editor.m_guch.MxSetDefault();
  const INT_PTR count = m_library.GetSize();
  editor.DoModal();
  // The editor adds to the library itself: whatever it added is kept even
  // when its last chord is not among them.
  if (m_library.GetSize() != count) MarkChanged();
  // The editor's last chord becomes current only if the library holds it. Otherwise the working
  // chord and its index stay, apart from the limits the refresh applies.
  const int found = m_library.FindChord(&editor.m_guch.GetChord());
  if (found >= 0) {
    m_guch = editor.m_guch;
    m_guch.SetViewScale(scale);
    MarkChanged();
    m_nCurrent = found;
  }
  AfterEditor();
}

void CGuchMainDlg::OnDelete() {
  if (m_nCurrent < 0 || m_nCurrent >= int(m_library.GetSize())) return;
  m_library.RemoveAt(m_nCurrent);
  MarkChanged();
  // Only the name is kept, and the search below looks for another fretboard under it. If there is
  // none, the name stays in the panel and the diagram disappears.
  ClearFretboard();
  m_nCurrent = m_library.FindLabel(&m_guch.GetChord(), 0);
  if (m_nCurrent >= 0) m_library.GetAt(m_nCurrent, &m_guch.GetChord());
  ShowSlider();
  ShowSpin();
  ShowLibPanel();
  ShowFretboardPosition();
  GrayOut();
}

void CGuchMainDlg::OnReorder() {
  if (m_library.GetSize() == 0) return;
  m_library.Sort();
  // Sorting moves entries, so the old index may point at another chord; the current one is found
  // again by its content.
  m_nCurrent = m_library.FindChord(&m_guch.GetChord());
  MarkChanged();
  GuchPopup(kReorderNotice);
  ShowSlider();
  ShowSpin();
  ShowFretboardPosition();
}

void CGuchMainDlg::OnPrimary() {
  if (m_nCurrent < 0 || m_library.GetSize() == 0) return;
  if (IsDlgButtonChecked(IDC_PRIMARY)) {
    m_library.SetPrimaryFretboard(m_nCurrent);
    // The chord's own copy takes the mark too, so that the sorted library
    // finds it.
    m_library.GetAt(m_nCurrent, &m_guch.GetChord());
    OnReorder();
  } else {
    CGuitarChunkData entry;
    if (m_library.GetAt(m_nCurrent, &entry) >= 0) {
      // Clears just the mark. The fret position in the same byte is kept, so an entry at position
      // 3 stays at 3.
      entry.m_gridPosition &= static_cast<unsigned char>(~CGuchLibrary::PRIMARY);
      m_library.SetAt(m_nCurrent, &entry);
    }
  }
  MarkChanged();
}

void CGuchMainDlg::OnOther() {
  CGuchAdvancedDlg advanced(&m_library, this);
  const INT_PTR result = advanced.DoModal();
  if (result == 0 || result == 1) return;
  MarkChanged();
  if (m_library.GetSize() > 0) {
    // The old index means nothing in a replaced library, so browsing starts again at the first
    // entry.
    m_library.GetAt(0, &m_guch.GetChord());
    m_nCurrent = 0;
  } else {
    m_guch.SetDefault();
    m_nCurrent = -1;
  }
  FillDataPanel();
  ShowSlider();
  ShowSpin();
  ShowLibPanel();
  ShowFretboardPosition();
  GrayOut();
}

// ---------------------------------------------------------------------------
// The chord symbols' chooser

namespace {

// Lets chord symbols use the chooser through the IGuchChooser interface. It owns the dialog, so
// the chord can still be read after the dialog has closed.
class CChooserForSymbols : public IGuchChooser {
 public:
  bool CopyChunkDataFrom(CGuitarChordChunk* chunk, IPropertiesOwner* properties) override {
    if (chunk == nullptr) return false;
    // The remembered chord goes in first because this assignment replaces the whole working chord.
    // Done later, it would undo the properties, chord and display form set below.
    m_dialog.m_guch = CGuchMainDlg::m_lastguch;
    m_dialog.m_guch.SetDocProperties(properties);
    m_dialog.m_guch.SetChordDirect(chunk->GetChord(), chunk->GetDisplayMode());
    return true;
  }
  void SetChord(const CGuitarChunkData& chord) override { m_dialog.m_guch.GetChord() = chord; }
  // Reduces the result to 1 for OK and 0 for anything else. GetChord returns the dialog's chord
  // after a cancel too, so callers need this value to know whether to take it.
  int DoModal() override { return m_dialog.DoModal() == IDOK ? 1 : 0; }
  CGuitarChunkData GetChord() const override { return m_dialog.m_guch.GetChord(); }
  int GetDisplayMode() const override { return m_dialog.m_guch.GetDisplayMode(); }
  int GetSelectedIndex() const override { return m_dialog.GetCurrentIndex(); }

 private:
  CGuchMainDlg m_dialog;
};

}  // namespace

// Must run before a chord first asks for a chooser. Each call of the factory makes a new one, and
// nothing here keeps or deletes it, so that falls to whoever receives it.
void InstallGuchChooser() {
  CGuitarChordChunk::SetChooserFactory([]() -> IGuchChooser* { return new CChooserForSymbols; });
}
