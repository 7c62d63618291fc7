/*
 * Runs the transpose dialog, paints its staff thumbnail and carries its choices to and from the
 * hidden properties. One scroll bar serves both clef and key: its lower limit, 1 or -7, tells the
 * getters and OnVScroll which of the two it holds. A change of type saves the clef or key and the
 * staff of the type being left, loads those of the new one, and lets GrayOut decide which controls
 * are usable. CThumbKey reads type, clef and key from its parent dialog. In CTypePageStore,
 * StoreFromProfile reads the properties and RestoreToProfile writes them.
 */
#include "ui/CTransposeDlg.h"

#include <algorithm>
#include <cstring>

#include "editing/CScoreContext.h"
#include "editor-selection/CSelection.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDataExchange.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"

// Both point to the dialog constructed last and are null again once that dialog is destroyed;
// neither owns it.
CTransposeDlg* gl_pRangeTab = nullptr;
CTransposeDlg* gl_pTypeTab = nullptr;

namespace {

const UINT kPrefFlags = 784, kPrefType = 785, kPrefDirection = 786, kPrefInterval = 787, kPrefOctaves = 788,
           kPrefEnharmonic = 789;
// Bits of the single value stored under kPrefFlags, so each needs its own power of two.
const int kFlagOption = 1, kFlagStems = 2, kFlagChords = 4, kFlagDiagrams = 8, kFlagRests = 16;

// Clef glyphs of clef types 0 to 9 and their vertical offsets; the octave
// mark of types 6 to 9 and its offsets.
const char szClefChar[] = "RRSTTTRRSS";
const int acOffs[10] = {-8, -8, -28, -8, -18, -28, -8, -8, -28, -28};
const int x8Offs[4] = {2, 22, 2, 18};
const int y8Offs[4] = {-30, 28, -14, 23};
const char kOctaveMark = 0x11;
// Where the first accidental of a key signature stands, by clef type.
const int axBase[10] = {32, 32, 38, 36, 36, 36, 32, 32, 38, 38};
const char kSharpGlyph = 'U', kFlatGlyph = 'W';

// Keeps a clef type usable as an index into the ten-entry tables; anything outside 0 to 9 is
// treated as type 1.
int ClefIndex(int clef) { return clef >= 0 && clef <= 9 ? clef : 1; }

// The part the dialog works on: the context's, else the score's first.
CPart* PartOf(CScoreContext* context) {
  if (context == nullptr) return nullptr;
  if (CPart* part = context->GetPart()) return part;
  CScore* score = context->GetScore();
  return score != nullptr && score->GetNumOfParts() > 0 ? score->GetPart(0) : nullptr;
}

CSystemManager* GridOf(CScoreContext* context) {
  CPart* part = PartOf(context);
  return part != nullptr ? part->GetSystemManager() : nullptr;
}

// The result is signed: flats, kind 32, count downwards and sharps upwards, so three flats give
// -3. A missing measure or key signature reads as 0.
int KeyOf(const CMeasure* measure) {
  const CKeySignatureChunk* key = measure != nullptr ? measure->GetKeySignature() : nullptr;
  if (key == nullptr) return 0;
  return key->GetKind() == 32 ? -key->GetCount() : key->GetCount();
}

}  // namespace

// Indexed by key + 7, with keys from -7 to 7: key 0 is entry 7, C here and A in the minor table,
// and key -3 is entry 4, Eb and C.
const char* const CTransposeDlg::alpszKeyMajor[15] = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                                      "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
const char* const CTransposeDlg::alpszKeyMinor[15] = {"Ab", "Eb", "Bb", "F",  "C",  "G",  "D", "A",
                                                      "E",  "B",  "F#", "C#", "G#", "D#", "A#"};

// ---------------------------------------------------------------------------
// Drawing of the thumbnail

void DrawStaff(CDC& dc, CRect& r) {
  dc.FillSolidRect(&r, ::GetSysColor(COLOR_WINDOW));
  r.left += 2;
  r.right -= 2;
  // The five lines span 40 units around the middle: for a rectangle from 0 to 100 they lie at 30,
  // 40, 50, 60 and 70. The caller's rectangle is changed too, its left and top becoming the origin
  // for DrawClef and DrawKey.
  const int top = (r.top + r.bottom) / 2 - 20;
  for (int line = 0; line < 5; ++line) {
    dc.MoveTo(r.left, top + 10 * line);
    dc.LineTo(r.right, top + 10 * line);
  }
  r.top = top;
}

void DrawClef(CDC& dc, POINT at, int clef, int active) {
  const COLORREF old = dc.SetTextColor(::GetSysColor(active ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  const int c = ClefIndex(clef);
  dc.TextOut(at.x + 2, at.y - 23 + acOffs[c], &szClefChar[c], 1);
  // The mark's offset is added to that of its clef. Type 6 gets it at at.y - 23 - 8 - 30, which is
  // at.y - 61, and type 7 at at.y - 3, further down.
  if (c >= 6) dc.TextOut(at.x + x8Offs[c - 6], at.y - 23 + acOffs[c] + y8Offs[c - 6], &kOctaveMark, 1);
  dc.SetTextColor(old);
}

void DrawKey(CDC& dc, POINT at, int clef, int key, int active) {
  if (key == 0) return;
  const COLORREF old = dc.SetTextColor(::GetSysColor(active ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  // Clef type 0 reads as the G clef, as the key-signature table does.
  const int c = clef >= 1 && clef <= 9 ? clef : 1;
  const bool flats = key < 0;
  const int* positions = CClefChunk::GetKeyPitches(c, flats);
  const int count = std::min(7, flats ? -key : key);
  int x = at.x + axBase[ClefIndex(clef)];
  for (int i = 0; i < count; ++i) {
    // One step in position is 5 units, half the distance between staff lines, and a higher
    // position gives a smaller y, which is further up.
    const int y = (32776 - positions[i]) * 5 + at.y - 63;
    dc.TextOut(x, y, flats ? &kFlatGlyph : &kSharpGlyph, 1);
    x += flats ? 10 : 12;
  }
  dc.SetTextColor(old);
}

void CThumbKey::OnDraw(CDC* pDC) {
  if (pDC == nullptr) return;
  // Without a transpose dialog as parent the type falls back to interval, which paints an empty
  // face.
  auto* dialog = dynamic_cast<CTransposeDlg*>(GetParent());
  CRect r;
  GetClientRect(&r);
  CFont font;
  if (!font.CreateFont(62, 0, 0, 0, 400, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Marcanto11")) return;
  CFont* oldFont = pDC->SelectObject(&font);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  const int type = dialog != nullptr ? dialog->m_nType : TRANSPOSE_INTERVAL;
  const int clef = dialog != nullptr ? dialog->m_nClef : 1;
  const int key = dialog != nullptr ? dialog->m_nKey : 0;
  if (type == TRANSPOSE_CLEF || type == TRANSPOSE_KEY) {
    DrawStaff(*pDC, r);
    // Taken after DrawStaff, which moved r.left and r.top to the start of the top line.
    const POINT at{r.left, r.top};
    DrawClef(*pDC, at, clef, type == TRANSPOSE_CLEF);
    DrawKey(*pDC, at, clef, key, type == TRANSPOSE_KEY);
  } else {
    pDC->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
  }
  pDC->SetBkMode(oldMode);
  // A font should not be deleted while it is selected, so the old one goes back first.
  pDC->SelectObject(oldFont);
  font.DeleteObject();
}

// ---------------------------------------------------------------------------
// The dialog

BEGIN_MESSAGE_MAP(CTransposeDlg, CDialog)
  ON_NOTIFY(TCN_SELCHANGE, CTransposeDlg::IDC_TAB, OnTcnSelchangeTab)
  ON_COMMAND_RANGE(CTransposeDlg::IDC_RANGE_WHOLE, CTransposeDlg::IDC_RANGE_BARS, OnChangeRange)
  ON_CONTROL(CBN_SELCHANGE, CTransposeDlg::IDC_STAFF, OnSelChangeStave)
  ON_WM_VSCROLL()
  ON_COMMAND(CTransposeDlg::IDC_IN_DIRECTION, OnTraDir)
  ON_COMMAND_RANGE(CTransposeDlg::IDC_DIRECTION_NEAREST, CTransposeDlg::IDC_DIRECTION_DOWN, OnChangeTraDir)
  ON_COMMAND(CTransposeDlg::IDC_CHORD_SYMBOLS, OnTraSymbol)
  ON_COMMAND_RANGE(CTransposeDlg::IDC_TYPE_CLEF, CTransposeDlg::IDC_TYPE_INTERVAL, OnChangeType)
END_MESSAGE_MAP()

CTransposeDlg::CTransposeDlg(CScoreContext* context, CSelection* selection, int hasSelection, CWnd* parent)
    : CDialog(UINT(IDD), parent),
      m_nRangeMode(0),
      m_nFirstBar(1),
      m_nLastBar(1),
      m_nStaffIndex(0),
      m_nVoiceIndex(0),
      m_nScoreLastBar(1),
      m_nScoreFirstBar(1),
      m_pContext(context),
      m_pSelection(hasSelection != 0 ? selection : nullptr),
      m_nInterval(0),
      m_bOption(0),
      m_nOctaves(0),
      m_bAdjustStems(1),
      m_bChordSymbols(1),
      m_bRests(0),
      m_bAttachDiagrams(0),
      m_nEnharmonicMode(1),
      m_nInitialClef(1),
      m_nInitialKey(0),
      m_nType(TRANSPOSE_KEY),
      m_nDirection(TRANSPOSE_UP),
      m_nKey(0),
      m_nClef(1),
      m_nKeyTypeKey(0),
      m_nKeyTypeStaff(0),
      m_nClefTypeClef(1),
      m_nClefTypeStaff(0) {
  // Without a part or system manager both limits of the score's bars stay at 1.
  if (CSystemManager* grid = GridOf(context)) {
    m_nScoreFirstBar = grid->GetFirstMeasureNumber();
    m_nScoreLastBar = grid->GetLastMeasureNumber();
  }
  if (m_pSelection != nullptr) {
    m_nRangeMode = 1;
    m_nFirstBar = m_pSelection->FindFirstSelectedMeasureNumber();
    m_nLastBar = m_pSelection->FindLastSelectedMeasureNumber();
  } else {
    m_nFirstBar = m_nScoreFirstBar;
    m_nLastBar = m_nScoreLastBar;
  }
  gl_pRangeTab = this;
  gl_pTypeTab = this;
}

CTransposeDlg::~CTransposeDlg() {
  // A later dialog may have taken over the pointers, and they are left alone then.
  if (gl_pRangeTab == this) gl_pRangeTab = nullptr;
  if (gl_pTypeTab == this) gl_pTypeTab = nullptr;
}

void CTransposeDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TAB, m_tab);
  DDX_Control(pDX, IDC_FIRST_BAR_SPIN, m_firstBarSpin);
  DDX_Control(pDX, IDC_LAST_BAR_SPIN, m_lastBarSpin);
  DDX_Control(pDX, IDC_INTERVAL_SPIN, m_intervalSpin);
  DDX_Control(pDX, IDC_OCTAVES_SPIN, m_octavesSpin);
  DDX_Control(pDX, IDC_SCROLL, m_scroll);
  DDX_Control(pDX, IDC_THUMB, m_thumb);
  // The range buttons are transferred by hand: a button's id less IDC_RANGE_WHOLE is the mode, 0
  // for the whole, 1 for the selection and 2 for bars, so the ids must stay consecutive.
  if (pDX->m_bSaveAndValidate) {
    for (int id = IDC_RANGE_WHOLE; id <= IDC_RANGE_BARS; ++id)
      if (IsDlgButtonChecked(id)) m_nRangeMode = id - IDC_RANGE_WHOLE;
  } else {
    for (int id = IDC_RANGE_WHOLE; id <= IDC_RANGE_BARS; ++id)
      CheckDlgButton(id, id - IDC_RANGE_WHOLE == m_nRangeMode ? 1 : 0);
  }
  DDX_Text(pDX, IDC_FIRST_BAR, m_nFirstBar);
  DDV_MinMaxInt(pDX, m_nFirstBar, m_nScoreFirstBar, m_nScoreLastBar);
  DDX_Text(pDX, IDC_LAST_BAR, m_nLastBar);
  // The first bar has just been read and is the lower limit here: with bars 1 to 40 and a first
  // bar of 10, the last must be 10 to 40.
  DDV_MinMaxInt(pDX, m_nLastBar, m_nFirstBar, m_nScoreLastBar);
  DDX_CBIndex(pDX, IDC_STAFF, m_nStaffIndex);
  DDX_CBIndex(pDX, IDC_VOICE, m_nVoiceIndex);
  DDX_Text(pDX, IDC_INTERVAL, m_nInterval);
  DDX_Text(pDX, IDC_OCTAVES, m_nOctaves);
  DDX_Check(pDX, IDC_OPTION, m_bOption);
  DDX_Check(pDX, IDC_ADJUST_STEMS, m_bAdjustStems);
  DDX_Check(pDX, IDC_CHORD_SYMBOLS, m_bChordSymbols);
  DDX_Check(pDX, IDC_ATTACH_DIAGRAMS, m_bAttachDiagrams);
  DDX_Check(pDX, IDC_RESTS, m_bRests);
  DDX_CBIndex(pDX, IDC_ENHARMONIC, m_nEnharmonicMode);
}

BOOL CTransposeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  struct Spin {
    CSpinButtonCtrl& spin;
    int buddy;
  } spins[] = {{m_firstBarSpin, IDC_FIRST_BAR},
               {m_lastBarSpin, IDC_LAST_BAR},
               {m_intervalSpin, IDC_INTERVAL},
               {m_octavesSpin, IDC_OCTAVES}};
  for (Spin& s : spins)
    if (s.spin.GetSafeHwnd() != nullptr) s.spin.SetBuddy(GetDlgItem(s.buddy));
  if (m_firstBarSpin.GetSafeHwnd() != nullptr) m_firstBarSpin.SetRange(m_nScoreFirstBar, m_nScoreLastBar);
  if (m_lastBarSpin.GetSafeHwnd() != nullptr) m_lastBarSpin.SetRange(m_nScoreFirstBar, m_nScoreLastBar);
  if (auto* staves = static_cast<CComboBox*>(GetDlgItem(IDC_STAFF))) {
    // SetStaveToActive expects staff s at combo position s + 1, so the staves are appended in grid
    // order behind an entry 0 that is not a single staff.
    if (CSystemManager* grid = GridOf(m_pContext))
      for (int s = 0; s < grid->GetNumOfStaffs(); ++s)
        if (CStaff* staff = grid->GetStaffRef(s)) staves->AddString(staff->GetName());
    staves->SetCurSel(m_nStaffIndex);
  }
  // Values set before the window existed reach the controls here. The scroll range must be set
  // before SetKeyName, because GetKey looks at that range.
  SetTransposeDirection(EnumTransposeDirection(m_nDirection));
  SetTransposeType(EnumTransposeType(m_nType));
  SetScroll(EnumTransposeType(m_nType));
  if (m_intervalSpin.GetSafeHwnd() != nullptr) m_intervalSpin.SetRange(-12, 12);
  if (m_octavesSpin.GetSafeHwnd() != nullptr) m_octavesSpin.SetRange(-2, 2);
  SetKeyName();
  GrayOut();
  m_nKeyTypeStaff = 0;
  m_nKeyTypeKey = m_nKey;
  m_nClefTypeClef = m_nClef;
  // SetStaveToActive also overwrites m_nStaffIndex, which is why the next line sets that member
  // again.
  m_nClefTypeStaff = SetStaveToActive();
  m_nStaffIndex = m_nType == TRANSPOSE_CLEF ? SetStaveToActive() : 0;
  OnTcnSelchangeTab();
  // With the type unchanged this saves and reloads its values, then copies the members to the
  // controls and repaints the thumbnail.
  OnChangeType(IDC_TYPE);
  return TRUE;
}

void CTransposeDlg::Enable(int id, bool enable) {
  if (CWnd* item = GetDlgItem(id)) item->EnableWindow(enable ? TRUE : FALSE);
}

EnumTransposeType CTransposeDlg::GetTransposeType() {
  if (IsOpen())
    if (auto* group = static_cast<CButton*>(GetDlgItem(IDC_TYPE))) {
      // The group's check value is the type plus one; a value outside 1 to 3 leaves the stored
      // type as it was.
      const int chosen = group->GetCheck();
      if (chosen >= 1 && chosen <= 3) m_nType = chosen - 1;
    }
  return EnumTransposeType(m_nType);
}

void CTransposeDlg::SetTransposeType(EnumTransposeType type) {
  m_nType = type;
  if (IsOpen())
    if (auto* group = static_cast<CButton*>(GetDlgItem(IDC_TYPE))) group->SetCheck(int(type) + 1);
}

EnumTransposeDirection CTransposeDlg::GetTransposeDirection() {
  if (IsOpen()) {
    // The check box outranks the group: unticked means no direction, whatever the group holds.
    if (!IsDlgButtonChecked(IDC_IN_DIRECTION)) {
      m_nDirection = TRANSPOSE_NONE;
    } else {
      auto* group = static_cast<CButton*>(GetDlgItem(IDC_DIRECTION));
      const int chosen = group != nullptr ? group->GetCheck() : 0;
      if (chosen == 2)
        m_nDirection = TRANSPOSE_UP;
      else if (chosen == 3)
        m_nDirection = TRANSPOSE_DOWN;
      else {
        m_nDirection = TRANSPOSE_NEAREST;
        if (chosen != 1 && group != nullptr) group->SetCheck(1);
      }
    }
  }
  return EnumTransposeDirection(m_nDirection);
}

void CTransposeDlg::SetTransposeDirection(EnumTransposeDirection direction) {
  m_nDirection = direction;
  if (!IsOpen()) return;
  // For TRANSPOSE_NONE just the box is cleared; the group keeps its button, and ticking the box
  // again brings that direction back.
  CheckDlgButton(IDC_IN_DIRECTION, direction != TRANSPOSE_NONE ? 1 : 0);
  auto* group = static_cast<CButton*>(GetDlgItem(IDC_DIRECTION));
  if (group == nullptr) return;
  if (direction == TRANSPOSE_NEAREST) group->SetCheck(1);
  if (direction == TRANSPOSE_UP) group->SetCheck(2);
  if (direction == TRANSPOSE_DOWN) group->SetCheck(3);
}

int CTransposeDlg::GetKey() {
  if (IsOpen() && m_scroll.GetSafeHwnd() != nullptr) {
    int low = 0, high = 0;
    m_scroll.GetScrollRange(&low, &high);
    // The bar stores the negated key, so moving it up raises the key: position -3 is key 3. When
    // the bar holds another range, the member alone is the answer.
    if (low == -7) m_nKey = -m_scroll.GetScrollPos();
  }
  return m_nKey;
}

void CTransposeDlg::SetKey(int key) {
  m_nKey = key;
  if (IsOpen() && m_scroll.GetSafeHwnd() != nullptr) {
    int low = 0, high = 0;
    m_scroll.GetScrollRange(&low, &high);
    if (low == -7) m_scroll.SetScrollPos(-key);
  }
}

int CTransposeDlg::GetClef() {
  if (IsOpen() && m_scroll.GetSafeHwnd() != nullptr) {
    int low = 0, high = 0;
    m_scroll.GetScrollRange(&low, &high);
    // Lower limit 1 marks the clef range; with another range the position is not a clef and
    // m_nClef stands.
    if (low == 1) m_nClef = m_scroll.GetScrollPos();
  }
  return m_nClef;
}

void CTransposeDlg::SetClef(int clef) {
  m_nClef = clef;
  if (IsOpen() && m_scroll.GetSafeHwnd() != nullptr) {
    int low = 0, high = 0;
    m_scroll.GetScrollRange(&low, &high);
    if (low == 1) m_scroll.SetScrollPos(clef);
  }
}

void CTransposeDlg::SetScroll(EnumTransposeType type) {
  if (!IsOpen() || m_scroll.GetSafeHwnd() == nullptr) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // With a page of 1 the scroll bar can reach nMax itself; a larger page would keep it short of
  // the end.
  info.nPage = 1;
  if (type == TRANSPOSE_CLEF) {
    info.nMin = 1;
    info.nMax = 9;
    info.nPos = m_nClef;
  } else if (type == TRANSPOSE_KEY) {
    info.nMin = -7;
    info.nMax = 7;
    info.nPos = -m_nKey;
  } else {
    return;
  }
  m_scroll.SetScrollInfo(&info);
}

void CTransposeDlg::SetKeyName() {
  if (!IsOpen()) return;
  // The clamp keeps key + 7 within the 15 names; key 2 picks entry 9, D major and B minor.
  const int key = std::clamp(GetKey(), -7, 7);
  CString major, minor;
  major.LoadString(IDS_MAJOR);
  minor.LoadString(IDS_MINOR);
  CString majorText = CString(alpszKeyMajor[key + 7]) + major.Left(15);
  CString minorText = CString(alpszKeyMinor[key + 7]) + minor.Left(15);
  SetDlgItemText(IDC_MAJOR, majorText);
  SetDlgItemText(IDC_MINOR, minorText);
}

void CTransposeDlg::ResetKeyAndClef(CMeasure* measure) {
  // These defaults remain if no measure is found below. A selection decides alone, through its
  // first selected measure; otherwise the measure passed in is used, and failing that the first
  // shown measure, searched staff by staff.
  SetKey(0);
  SetClef(1);
  CMeasure* looked = nullptr;
  if (m_pSelection != nullptr) {
    looked = m_pSelection->FindFirstSelectedMeasureOnStaff(-1);
  } else {
    looked = measure;
    if (looked == nullptr)
      if (CSystemManager* grid = GridOf(m_pContext))
        for (int s = 0; s < grid->GetNumOfStaffs() && looked == nullptr; ++s)
          if (CStaff* staff = grid->GetStaffRef(s))
            for (int b = 0; b < staff->GetNumOfMeasures(); ++b) {
              CMeasure* candidate = staff->GetMeasure(b);
              if (candidate != nullptr && candidate->IsShown()) {
                looked = candidate;
                break;
              }
            }
  }
  if (looked != nullptr) {
    SetKey(KeyOf(looked));
    int position = 0;
    // A clef can change within a measure, so the lookup uses the position of the first chunk in
    // the selection that belongs to it; without a selection the clef at position 0 counts.
    if (m_pSelection != nullptr)
      for (CChunk* chunk : m_pSelection->GetChunks())
        if (auto* c = dynamic_cast<CMeasureChunk*>(chunk); c != nullptr && c->GetMeasure() == looked) {
          position = c->GetLogicalPos();
          break;
        }
    const CClefChunk* clef = looked->GetClefForPos(position);
    SetClef(clef != nullptr ? clef->GetClefType() : 1);
  }
  // OnChangeType shows these for the part the chosen type does not alter, such as the key while
  // changing the clef.
  m_nInitialClef = GetClef();
  m_nInitialKey = GetKey();
}

int CTransposeDlg::SetStaveToActive() {
  // Staff numbers here count from 1. Without a context or staff the first is used, and a negative
  // staff index keeps the present value.
  if (m_pContext == nullptr || m_pContext->GetStaff() == nullptr) {
    m_nStaffIndex = 1;
  } else if (m_pContext->GetStaffIndex() >= 0) {
    m_nStaffIndex = m_pContext->GetStaffIndex() + 1;
  }
  return m_nStaffIndex;
}

void CTransposeDlg::GrayOut() {
  if (!IsOpen()) return;
  const int type = m_nType;
  for (int id : {int(IDC_FIRST_BAR), int(IDC_LAST_BAR), int(IDC_FIRST_BAR_SPIN), int(IDC_LAST_BAR_SPIN)})
    Enable(id, m_nRangeMode == 2);
  // A voice can be chosen for one staff and an interval. Otherwise both the member and the combo
  // go back to entry 0, or a disabled control would keep passing on an old voice.
  const bool voices = m_nStaffIndex != 0 && type == TRANSPOSE_INTERVAL;
  if (!voices) {
    m_nVoiceIndex = 0;
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_VOICE))) combo->SetCurSel(0);
  }
  Enable(IDC_VOICE, voices);
  Enable(IDC_RANGE_SELECTION, m_pSelection != nullptr);
  Enable(IDC_STAFF, m_nRangeMode != 1);
  for (int id : {int(IDC_MAJOR), int(IDC_MINOR), int(IDC_SCROLL)}) Enable(id, type != TRANSPOSE_INTERVAL);
  for (int id : {int(IDC_OCTAVES), int(IDC_OCTAVES_SPIN)}) Enable(id, type == TRANSPOSE_CLEF);
  Enable(IDC_IN_DIRECTION, type == TRANSPOSE_KEY);
  const bool directed = type == TRANSPOSE_KEY && IsDlgButtonChecked(IDC_IN_DIRECTION);
  for (int id : {int(IDC_DIRECTION), int(IDC_DIRECTION_NEAREST), int(IDC_DIRECTION_UP), int(IDC_DIRECTION_DOWN)})
    Enable(id, directed);
  for (int id : {int(IDC_INTERVAL), int(IDC_INTERVAL_SPIN), int(IDC_OPTION)}) Enable(id, type == TRANSPOSE_INTERVAL);
  Enable(IDC_ATTACH_DIAGRAMS, IsDlgButtonChecked(IDC_CHORD_SYMBOLS) != 0);
}

void CTransposeDlg::OnTcnSelchangeTab(NMHDR*, LRESULT*) {
  // A missing tab control or no current tab, -1, counts as the first page, so the type pane is
  // shown.
  const bool first = m_tab.GetSafeHwnd() == nullptr || m_tab.GetCurSel() <= 0;
  if (CWnd* pane = GetDlgItem(IDC_PANE_TYPE)) pane->ShowWindow(first ? SW_SHOW : SW_HIDE);
  if (CWnd* pane = GetDlgItem(IDC_PANE_RANGE)) pane->ShowWindow(first ? SW_HIDE : SW_SHOW);
}

void CTransposeDlg::OnChangeRange(UINT id) {
  // The buttons are made exclusive before UpdateData, which takes the mode from the last ticked
  // one. DoDataExchange reads them ahead of the bar fields, so the mode is stored even if a bar
  // number is refused.
  for (int button = IDC_RANGE_WHOLE; button <= IDC_RANGE_BARS; ++button)
    CheckDlgButton(button, UINT(button) == id ? 1 : 0);
  UpdateData(TRUE);
  GrayOut();
}

void CTransposeDlg::OnSelChangeStave() {
  UpdateData(TRUE);
  GrayOut();
}

void CTransposeDlg::OnTraDir() {
  GetTransposeDirection();
  GrayOut();
}

void CTransposeDlg::OnChangeTraDir(UINT) {
  GetTransposeDirection();
  GrayOut();
}

void CTransposeDlg::OnTraSymbol() { Enable(IDC_ATTACH_DIAGRAMS, IsDlgButtonChecked(IDC_CHORD_SYMBOLS) != 0); }

void CTransposeDlg::OnChangeType(UINT) {
  const int before = m_nType;
  int chosen = before;
  if (auto* group = static_cast<CButton*>(GetDlgItem(IDC_TYPE)))
    if (group->GetCheck() >= 1 && group->GetCheck() <= 3) chosen = group->GetCheck() - 1;
  // Must run while the bar still has the old type's range, as GetClef and GetKey read its position
  // through that range.
  if (before == TRANSPOSE_CLEF) {
    m_nClefTypeClef = GetClef();
    m_nClefTypeStaff = m_nStaffIndex;
  } else if (before == TRANSPOSE_KEY) {
    m_nKeyTypeKey = GetKey();
    m_nKeyTypeStaff = m_nStaffIndex;
  }
  m_nType = chosen;
  // The clef and key types each get their own staff back, so choosing staff 3 for clefs, visiting
  // the key type and returning gives 3 again. The interval type starts at 0.
  m_nStaffIndex = chosen == TRANSPOSE_KEY ? m_nKeyTypeStaff : chosen == TRANSPOSE_CLEF ? m_nClefTypeStaff : 0;
  if (chosen == TRANSPOSE_CLEF) {
    // The members are set directly and before SetScroll, which takes the bar's position from them.
    m_nKey = m_nInitialKey;
    m_nClef = m_nClefTypeClef;
    SetScroll(TRANSPOSE_CLEF);
  } else if (chosen == TRANSPOSE_KEY) {
    m_nClef = m_nInitialClef;
    m_nKey = m_nKeyTypeKey;
    SetScroll(TRANSPOSE_KEY);
  }
  GetTransposeType();
  SetKeyName();
  RedrawThumb();
  // This call settles the voice before UpdateData copies it to the combo; the one after it works
  // from the check boxes as they were just loaded.
  GrayOut();
  if (IsOpen()) {
    UpdateData(FALSE);
    GrayOut();
  }
}

void CTransposeDlg::RedrawThumb() {
  if (m_thumb.GetSafeHwnd() != nullptr) m_thumb.Invalidate(TRUE);
}

void CTransposeDlg::OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  // Other controls such as the spin buttons can send this message too and are left to the base
  // class.
  if (pScrollBar == nullptr || pScrollBar->GetDlgCtrlID() != IDC_SCROLL) {
    CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  int low = 0, high = 0;
  m_scroll.GetScrollRange(&low, &high);
  // The midpoint is rounded down for a negative sum too. Paging moves between low, midpoint and
  // high: in the clef range 1 to 9, paging up from 8 gives 5 and then 1.
  const int mid = low + high >= 0 ? (low + high) / 2 : -((-(low + high) + 1) / 2);
  int position = m_scroll.GetScrollPos();
  switch (nSBCode) {
    case SB_LINEUP: position -= 1; break;
    case SB_LINEDOWN: position += 1; break;
    case SB_PAGEUP: position = position > mid ? mid : low; break;
    case SB_PAGEDOWN: position = position < mid ? mid : high; break;
    case SB_THUMBTRACK: position = nPos; break;
    // The end of a scroll changes nothing, as tracking has already stored the position.
    default: return;
  }
  position = std::clamp(position, low, high);
  // The position goes to the bar before SetKeyName, since GetKey reads it from there.
  m_scroll.SetScrollPos(position);
  if (low == -7)
    m_nKey = -position;
  else if (low == 1)
    m_nClef = position;
  SetKeyName();
  RedrawThumb();
}

// ---------------------------------------------------------------------------
// The remembered choices

CTypePageStore::CTypePageStore()
    : m_nType(1),
      m_nDirection(2),
      m_nInterval(0),
      m_bOption(0),
      m_nOctaves(0),
      m_bAdjustStems(0),
      m_bChordSymbols(1),
      m_bAttachDiagrams(0),
      m_bRests(0),
      m_nEnharmonicMode(1) {}

void CTypePageStore::StoreFromProfile() {
  if (g_Properties.GetOwner() == nullptr) return;
  const int flags = g_Properties->GetHiddenPropertyValue_int(kPrefFlags);
  m_bOption = (flags & kFlagOption) != 0;
  m_bAdjustStems = (flags & kFlagStems) != 0;
  m_bChordSymbols = (flags & kFlagChords) != 0;
  m_bAttachDiagrams = (flags & kFlagDiagrams) != 0;
  m_bRests = (flags & kFlagRests) != 0;
  m_nType = g_Properties->GetHiddenPropertyValue_int(kPrefType);
  m_nDirection = g_Properties->GetHiddenPropertyValue_int(kPrefDirection);
  m_nInterval = g_Properties->GetHiddenPropertyValue_int(kPrefInterval);
  m_nOctaves = g_Properties->GetHiddenPropertyValue_int(kPrefOctaves);
  const int enharmonic = g_Properties->GetHiddenPropertyValue_int(kPrefEnharmonic);
  // Values above 1 are brought down to 1; 0 and negative ones pass unchanged.
  m_nEnharmonicMode = enharmonic >= 1 ? 1 : enharmonic;
}

void CTypePageStore::Restore(CTransposeDlg& dialog) {
  // If the dialog has no window yet, these setters change members alone and OnInitDialog moves
  // them to the controls; the plain members need a data exchange to show.
  dialog.SetTransposeType(EnumTransposeType(m_nType));
  dialog.SetTransposeDirection(EnumTransposeDirection(m_nDirection));
  dialog.m_nInterval = m_nInterval;
  dialog.m_bOption = m_bOption;
  dialog.m_nOctaves = m_nOctaves;
  dialog.m_bAdjustStems = m_bAdjustStems;
  dialog.m_bChordSymbols = m_bChordSymbols;
  dialog.m_bAttachDiagrams = m_bAttachDiagrams;
  dialog.m_bRests = m_bRests;
  dialog.m_nEnharmonicMode = m_nEnharmonicMode;
}

void CTypePageStore::Store(CTransposeDlg& dialog) {
  m_nType = dialog.GetTransposeType();
  m_nDirection = dialog.GetTransposeDirection();
  m_nInterval = dialog.m_nInterval;
  m_bOption = dialog.m_bOption;
  m_nOctaves = dialog.m_nOctaves;
  m_bAdjustStems = dialog.m_bAdjustStems;
  m_bChordSymbols = dialog.m_bChordSymbols;
  m_bAttachDiagrams = dialog.m_bAttachDiagrams;
  m_bRests = dialog.m_bRests;
  m_nEnharmonicMode = dialog.m_nEnharmonicMode;
}

void CTypePageStore::RestoreToProfile() {
  if (g_Properties.GetOwner() == nullptr) return;
  // Packs the five switches into one number, the reverse of StoreFromProfile: option and chord
  // symbols alone give 1 + 4 = 5.
  int flags = 0;
  if (m_bOption) flags |= kFlagOption;
  if (m_bAdjustStems) flags |= kFlagStems;
  if (m_bChordSymbols) flags |= kFlagChords;
  if (m_bAttachDiagrams) flags |= kFlagDiagrams;
  if (m_bRests) flags |= kFlagRests;
  g_Properties->SetHiddenPropertyValue_int(kPrefFlags, flags);
  g_Properties->SetHiddenPropertyValue_int(kPrefType, m_nType);
  g_Properties->SetHiddenPropertyValue_int(kPrefDirection, m_nDirection);
  g_Properties->SetHiddenPropertyValue_int(kPrefInterval, m_nInterval);
  g_Properties->SetHiddenPropertyValue_int(kPrefOctaves, m_nOctaves);
  g_Properties->SetHiddenPropertyValue_int(kPrefEnharmonic, m_nEnharmonicMode);
}
