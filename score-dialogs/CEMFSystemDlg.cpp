/*
 * Edits the staves of one part in a list: which are shown, their names, abbreviations and the
 * instruments of four voices. InitData loads the part and the current line into info tables and
 * flag arrays; check boxes and in-place editors change these working copies, and the buttons hand
 * them on through Apply. The list holds the rows of all parts, so m_nFirstRow converts between a
 * list row and a staff index of the edited part. ChangeScope must follow a change of view or
 * target, since it recomputes the shown rows and permissions.
 */
#include "score-dialogs/CEMFSystemDlg.h"

#include <algorithm>
#include <string>

#include "editing/CScoreContext.h"
#include "framework/foundation/AfxState.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDataExchange.h"
#include "layout/CQVFSystem.h"
#include "midi-ui/CInstrumentTemplatesDialog.h"
#include "operations/CScoreOperator.h"
#include "score-base/user-libraries/CMidiInstruments.h"
#include "score-base/user-libraries/CVoices.h"
#include "score-model/atoms/COpScoreVoicesChange.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"
#include "ui/CCheckedMessageBox.h"

namespace {

const UINT kMsgDialogShown = 1026;      // posted to itself once shown
const UINT kPrefShowTip = 539;          // the tip on opening
const UINT kCmdFormatScore = 32947;     // to the main window
const UINT IDS_UNDO_TEMPLATES = 44091;  // the instrument templates replaced
const UINT IDS_TIP_TITLE = 52049, IDS_TIP_TEXT = 52050, IDS_DONT_SHOW = 124;
const int kNameLimit = 127, kAbbrLimit = 15;

// The number of characters of a UTF-8 text, and its first n characters.
int CharCount(const CString& text) {
  int n = 0;
  // UTF-8 continuation bytes have the top bits 10 and are not counted, so the two bytes C3 A9 of
  // an accented e count as one character.
  for (const char* s = text.GetString(); *s != 0; ++s) n += (static_cast<unsigned char>(*s) & 0xC0) != 0x80;
  return n;
}

CString FirstCharacters(const CString& text, int n) {
  const char* s = text.GetString();
  // The loop stops at the first byte of character n + 1, so no multi-byte character is cut. For an
  // a, an accented e and a b with n = 2, it stops at i = 3, behind both bytes of the e. A shorter
  // text is returned whole.
  int i = 0;
  for (int chars = 0; s[i] != 0; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == n) break;
  return CString(std::string(s, size_t(i)).c_str());
}

CString Trimmed(CString text) {
  text.TrimLeft();
  text.TrimRight();
  return text;
}

int NonOssiaCount(CPart* part) {
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  return grid != nullptr ? grid->GetNumOfNoOssiaStaffs() : 0;
}

}  // namespace

int CEMFSystemDlg::stc_ForceVisMaster = 0;
// An entry's place in these tables is its index in the matching combo box, so the combo boxes must
// list their entries in the same order.
const int CEMFSystemDlg::m_anLevels[2] = {kLevelLine, kLevelNone};
const int CEMFSystemDlg::m_anApplyLevels[5] = {kLevelLine, kLevelToEnd, kLevelPart, kLevelNone, kLevelRemove};
// staff, voice, names, instruments, above, below, remove, 1052, 1053, 1054
const int CEMFSystemDlg::m_abAllowTable[2][kAllowCount] = {{1, 1, 0, 1, 0, 0, 0, 1, 0, 1},
                                                             {0, 0, 1, 1, 1, 1, 1, 0, 1, 1}};

// An index outside the table, such as the -1 of a combo box without a selection, falls back to the
// first level.
int CEMFSystemDlg::MapContextLevel(int index) { return index >= 0 && index < 2 ? m_anLevels[index] : m_anLevels[0]; }

int CEMFSystemDlg::MapApplyContextLevel(int index) {
  return index >= 0 && index < 5 ? m_anApplyLevels[index] : m_anApplyLevels[0];
}

// The reverse lookup; a level that the view combo does not offer gives -1.
int CEMFSystemDlg::MapContextIndex(int level) {
  for (int i = 0; i < 2; ++i)
    if (m_anLevels[i] == level) return i;
  return -1;
}

int CEMFSystemDlg::MapApplyContextIndex(int level) {
  for (int i = 0; i < 5; ++i)
    if (m_anApplyLevels[i] == level) return i;
  return -1;
}

BEGIN_MESSAGE_MAP(CEMFSystemDlg, CEMFPrevNextDialog)
  ON_CONTROL(LBN_DBLCLK, CEMFSystemDlg::IDC_LIST, OnDblclkList)
  ON_WM_LBUTTONDOWN()
  ON_COMMAND(CEMFSystemDlg::IDC_INSERT_ABOVE, OnInsertAbove)
  ON_COMMAND(CEMFSystemDlg::IDC_INSERT_BELOW, OnInsertBelow)
  ON_COMMAND(CEMFSystemDlg::IDC_REMOVE, OnRemove)
  ON_WM_VSCROLL()
  ON_COMMAND(CEMFSystemDlg::IDC_OK_NEW, OnOKNew)
  ON_COMMAND(CEMFSystemDlg::IDC_APPLY, OnApply)
  ON_CONTROL(CBN_SELCHANGE, CEMFSystemDlg::IDC_VIEW, OnSelChangeScope)
  ON_CONTROL(CBN_SETFOCUS, CEMFSystemDlg::IDC_VIEW, OnSetFocusScope)
  ON_CONTROL(CBN_SELCHANGE, CEMFSystemDlg::IDC_APPLY_SCOPE, OnSelChangeApplyScope)
  ON_CONTROL(CBN_SETFOCUS, CEMFSystemDlg::IDC_APPLY_SCOPE, OnSetFocusApplyScope)
  ON_WM_DESTROY()
  ON_CONTROL(CBN_SELCHANGE, CEMFSystemDlg::IDC_INSTRUMENT, OnSelChangeVoice)
  ON_COMMAND_RANGE(CEMFSystemDlg::IDC_STAFF_CHECK, CEMFSystemDlg::IDC_STAFF_CHECK + 7, OnRangePartCheck)
  ON_COMMAND_RANGE(CEMFSystemDlg::IDC_VOICE_CHECK, CEMFSystemDlg::IDC_VOICE_CHECK + 3, OnRangeVoiceCheck)
  ON_COMMAND_RANGE(CEMFSystemDlg::IDC_APPLY_STAVES, CEMFSystemDlg::IDC_APPLY_INSTR, OnRangeApplyCheck)
  ON_COMMAND(CEMFSystemDlg::IDC_TEMPLATES, OnInstrumentTemplates)
  ON_COMMAND(CEMFSystemDlg::IDC_FORMAT_SCORE, OnFormatScore)
  ON_COMMAND(CEMFSystemDlg::IDC_ADD_PART, OnAddPart)
  ON_MESSAGE(kMsgDialogShown, OnDialogShown)
  ON_WM_SHOWWINDOW()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CEMFSystemDlg::CEMFSystemDlg(CWnd* parent) : CEMFPrevNextDialog(IDD, parent) {
  // The static request works once: it is taken over here and cleared, so the next dialog opens in
  // the line view again unless it is set anew.
  m_bMasterView = stc_ForceVisMaster;
  stc_ForceVisMaster = 0;
  m_pVisFlags = m_abVisLine;
  m_pVisInfo = &m_infoVis;
  for (auto& keep : m_anKeepVoice)
    for (int& k : keep) k = 1;
}

CEMFSystemDlg::~CEMFSystemDlg() = default;

// ---- Helpers ---------------------------------------------------------------------

CPart* CEMFSystemDlg::CurrentPart() const {
  if (m_pContext == nullptr) return nullptr;
  // Callers get the part only after the controller has been validated.
  m_pContext->Validate();
  return m_pContext->GetPart();
}

unsigned char& CEMFSystemDlg::RowFlags(int row) {
  // Out-of-range rows share this dummy. It is reset on each such access, so a flag written to it
  // cannot show up in a later read.
  static unsigned char none = 0;
  if (!m_pRowFlags || row < 0 || row >= kMaxRows) return none = 0;
  return m_pRowFlags[size_t(row)];
}

unsigned char CEMFSystemDlg::RowFlagsOf(int row) const {
  if (!m_pRowFlags || row < 0 || row >= kMaxRows) return 0;
  return m_pRowFlags[size_t(row)];
}

// Translates an index of m_infoMaster into the staff's position, which indexes the voice arrays.
// Callers must test for -1 before they use it as an index.
int CEMFSystemDlg::StaffPos(int masterIndex) const {
  if (masterIndex < 0 || masterIndex >= m_infoMaster.GetCount()) return -1;
  const CStaff* staff = m_infoMaster.GetStaff(masterIndex);
  const int pos = staff != nullptr ? staff->GetPosition() : -1;
  return pos >= 0 && pos < kMaxStaves ? pos : -1;
}

CString CEMFSystemDlg::FormatRow(int i) const {
  if (i < 0 || i >= m_infoMaster.GetCount()) return CString();
  const int pos = StaffPos(i);
  // The leading tab leaves column 0 empty, so the name is column 1, the abbreviation column 2 and
  // the voices columns 3 to 6. A staff using only its first voice reads tab, name, tab,
  // abbreviation, tab, instrument and three more tabs.
  CString text = "\t" + m_infoMaster.GetPartName(i) + "\t" + m_infoMaster.GetPartAbbr(i);
  for (int v = 0; v < 4; ++v) {
    text += "\t";
    // Voice use depends on the view: anywhere in the part, or just on the current line. Unused
    // voices stay blank but keep their column.
    const int used = pos < 0 ? 0 : (m_bMasterView ? m_anVoicesPart[pos][v] : m_anVoicesLine[pos][v]);
    // The mask keeps the index inside the table of 128 names.
    if (used) text += m_astrInstr[m_infoMaster.GetVoiceInstrIdxMaster(i, v) & 127];
  }
  return text;
}

CString CEMFSystemDlg::FormatItemString(int row) {
  // The base class asks for this text when an edit ends. Its row counts over all parts, so the
  // part's first row is taken off.
  if (RowInPart(row)) return FormatRow(row - m_nFirstRow);
  CString text;
  if (row >= 0 && row < m_list.GetCount()) m_list.GetText(row, text);
  return text;
}

// The scroll bar holds the top row; no member mirrors it.
int CEMFSystemDlg::TopRow() const { return m_scroll.GetSafeHwnd() != nullptr ? m_scroll.GetScrollPos() : 0; }

void CEMFSystemDlg::SetTopRow(int top) {
  // Limits top to 0 up to m_nRows - kVisibleRows. When all rows fit, the inner maximum makes the
  // upper limit 0 and the list cannot scroll.
  top = std::max(0, std::min(top, std::max(0, m_nRows - kVisibleRows)));
  if (m_scroll.GetSafeHwnd() != nullptr) m_scroll.SetScrollPos(top);
  m_list.SetTopIndex(top);
}

bool CEMFSystemDlg::Checked(int id) const { return IsDlgButtonChecked(id) != 0; }

void CEMFSystemDlg::SetChecked(int id, int value) { CheckDlgButton(id, value ? 1 : 0); }

void CEMFSystemDlg::EnableControl(int id, BOOL enable) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}

void CEMFSystemDlg::ReadApplyChecks() {
  m_bApplyStaves = Checked(IDC_APPLY_STAVES);
  m_bApplyNames = Checked(IDC_APPLY_NAMES);
  m_bApplyInstr = Checked(IDC_APPLY_INSTR);
}

// ---- Opening ------------------------------------------------------------------------

void CEMFSystemDlg::DoDataExchange(CDataExchange* pDX) {
  CEMFPrevNextDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_list);
  DDX_Control(pDX, IDC_SCROLL, m_scroll);
  DDX_Text(pDX, IDC_ABBR, m_strAbbr);
  DDV_MaxChars(pDX, m_strAbbr, kAbbrLimit);
  DDX_Check(pDX, IDC_APPLY_STAVES, m_bApplyStaves);
  DDX_Check(pDX, IDC_APPLY_NAMES, m_bApplyNames);
  DDX_Check(pDX, IDC_APPLY_INSTR, m_bApplyInstr);
  DDX_CBIndex(pDX, IDC_VIEW, m_nView);
  DDX_CBIndex(pDX, IDC_APPLY_SCOPE, m_nApplyScope);
  DDX_CBString(pDX, IDC_NAME, m_strName);
  DDV_MaxChars(pDX, m_strName, kNameLimit);
}

BOOL CEMFSystemDlg::OnInitDialog() {
  // Has to come first, because the list and scroll bar used below are bound to their controls
  // during the data exchange.
  CEMFPrevNextDialog::OnInitDialog();
  // The list's columns: their right edges become its tab stops, and the
  // list draws its rows itself.
  int widths[kColumns] = {};
  m_list.GetTabStops(kColumns, widths);
  // Running sums turn widths into edges: 20, 100 and 40 become 20, 120 and 160.
  for (int c = 0, sum = 0; c < kColumns; ++c) m_anTabStops[c] = sum += widths[c];
  m_list.SetTabStops(kColumns, m_anTabStops);
  m_list.SetupCustomDrawing();
  m_list.SetFlags(0x15);
  m_list.SetListSysBkColor(15);
  m_list.SetRightMargin(0);

  CScore* score = m_pContext != nullptr ? m_pContext->GetScore() : nullptr;
  const INSTR_IDENT naming = score != nullptr ? INSTR_IDENT(score->GetVoices().m_instrSet) : INSTR_IDENT(0);
  // The names are looked up once, in the naming set of the score, and then serve both the rows and
  // the instrument combo.
  for (int p = 0; p < 128; ++p) m_astrInstr[p] = CMidiInstruments::GetInstrName(p, naming);
  m_pInstrCombo = static_cast<CComboBox*>(GetDlgItem(IDC_INSTRUMENT));
  for (int id : {int(IDC_INSTRUMENT), int(IDC_NAME), int(IDC_ABBR)})
    if (CWnd* editor = GetDlgItem(id)) editor->ShowWindow(SW_HIDE);

  CPart* part = CurrentPart();
  // Stays 0 when no part of the score matches the controller's.
  m_nPart = 0;
  if (score != nullptr)
    for (int p = 0; p < score->GetNumOfParts(); ++p)
      if (score->GetPart(p) == part) m_nPart = p;
  InitData(true);

  m_nApplyScope = MapApplyContextIndex(kLevelRemove);
  // Index 1 is kLevelNone in m_anLevels, the view of the whole part.
  m_nView = m_bMasterView ? 1 : MapContextIndex(kLevelLine);
  m_pVisInfo = &m_infoVis;
  m_pVisFlags = m_abVisLine;
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_VIEW))) combo->SetCurSel(m_nView);
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_APPLY_SCOPE))) combo->SetCurSel(m_nApplyScope);
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_NAME))) combo->LimitText(kNameLimit);

  // The flags start at zero and must exist before InitPartChecks marks the rows of other parts.
  // InitPartChecks in turn sets the row count at which DisplayAllParts stops.
  m_pRowFlags.reset(new unsigned char[kMaxRows]());
  InitPartChecks();
  DisplayAllParts();
  SetTopRow(m_nFirstRow);
  ChangeScope();

  for (auto& keep : m_anKeepVoice)
    for (int& k : keep) k = 1;
  m_bApplyStaves = m_bApplyNames = m_bApplyInstr = 0;
  SetChecked(IDC_APPLY_STAVES, 0);
  SetChecked(IDC_APPLY_NAMES, 0);
  SetChecked(IDC_APPLY_INSTR, 0);
  EnableEditControls();
  EnableApplyControls();
  return TRUE;
}

void CEMFSystemDlg::OnDestroy() {
  // From here on RowFlags and RowFlagsOf find no array and answer 0.
  m_pRowFlags.reset();
  CEMFPrevNextDialog::OnDestroy();
}

void CEMFSystemDlg::OnShowWindow(BOOL bShow, UINT nStatus) {
  CEMFPrevNextDialog::OnShowWindow(bShow, nStatus);
  // Posted rather than called, so the tip opens from the message loop after this handler has
  // returned.
  if (bShow) PostMessage(kMsgDialogShown, 0, 0);
}

LRESULT CEMFSystemDlg::OnDialogShown(WPARAM, LPARAM) {
  if (!g_Properties->GetPropertyValue_bool(kPrefShowTip)) return 0;
  int check = 0;
  ChxMessageBox(IDS_TIP_TITLE, IDS_TIP_TEXT, IDS_DONT_SHOW, MB_OK | MB_ICONINFORMATION, &check, this);
  // Ticking the box stores false, which makes the test above return early the next time.
  g_Properties->SetPropertyValue_bool(kPrefShowTip, check == 0);
  return 0;
}

// ---- Loading --------------------------------------------------------------------------

void CEMFSystemDlg::InitData(bool reRead) {
  CPart* part = CurrentPart();
  // Without reRead the master table keeps its edits; the line's table, the visibility arrays and
  // the voice use are still rebuilt.
  if (reRead) {
    m_infoMaster.GetFromPart(part);
    // The limit keeps every staff index below m_nStaves inside the fixed visibility arrays.
    m_nStaves = std::min(m_infoMaster.GetCount(), int(kMaxStaves));
  }
  m_infoSystem.GetFromSystem(m_pContext != nullptr ? m_pContext->GetSystem() : nullptr);
  // The visible table starts as a copy of the master table and is then adjusted to the line, so
  // m_infoSystem has to be loaded first.
  m_infoVis = m_infoMaster;
  m_infoVis.GetFromCurrSystem(&m_infoSystem);
  for (int i = 0; i < kMaxStaves; ++i) {
    // A staff counts as visible in the part when it has visible measures, or when the loop below
    // finds it on the current line.
    m_abVisPart[i] = i < m_nStaves && m_infoMaster.HasVisibleMeasures(i) ? 1 : 0;
    m_abVisLine[i] = 0;
  }
  for (int r = 0; r < m_infoSystem.GetCount(); ++r) {
    // Rows of the line are mapped to master indices: a line holding staves 0 and 2 of three gives
    // m_abVisLine the values 1, 0, 1.
    const int master = m_infoSystem.GetMasterIndex(r);
    if (master >= 0 && master < m_nStaves) m_abVisLine[master] = m_abVisPart[master] = 1;
  }
  // Every voice is kept again: the keep flags stand for the score as it is
  // now, as the voice check boxes show it.
  for (auto& keep : m_anKeepVoice)
    for (int& k : keep) k = 1;
  m_bModified = 0;
  m_bStructChanged = 0;
  if (m_pContext != nullptr) {
    m_pContext->GetVoiceUsageInPart(m_anVoicesPart);
    m_pContext->GetVoiceUsageInSystem(m_anVoicesLine);
  }
}

void CEMFSystemDlg::InitPartChecks() {
  if (m_pRowFlags) std::fill(m_pRowFlags.get(), m_pRowFlags.get() + kMaxRows, 0);
  m_nRows = 0;
  m_nFirstRow = 0;
  CScore* score = m_pContext != nullptr ? m_pContext->GetScore() : nullptr;
  for (int p = 0; score != nullptr && p < score->GetNumOfParts(); ++p) {
    // With parts of 3, 4 and 2 staves and m_nPart = 1, the first row is 3 and the row count 9.
    if (p == m_nPart) m_nFirstRow = m_nRows;
    // The edited part counts the staves loaded by InitData, so InitData has to run before this.
    m_nRows += p == m_nPart ? m_nStaves : NonOssiaCount(score->GetPart(p));
  }
  // Keeps every row number inside the flag array.
  m_nRows = std::min(m_nRows, int(kMaxRows));
  for (int row = 0; row < m_nRows; ++row)
    if (!RowInPart(row)) RowFlags(row) = kRowOtherPart;
}

void CEMFSystemDlg::DisplayAllParts() {
  // Drawing is off while the list is refilled, so the half-built list is not painted.
  m_list.SetRedraw(FALSE);
  m_list.ResetContent();
  CScore* score = m_pContext != nullptr ? m_pContext->GetScore() : nullptr;
  for (int p = 0; score != nullptr && p < score->GetNumOfParts(); ++p) {
    if (p == m_nPart) {
      // The second test keeps the list from growing past m_nRows when the row limit was applied.
      for (int i = 0; i < m_nStaves && m_list.GetCount() < m_nRows; ++i) {
        const int row = m_list.AddString(FormatRow(i));
        m_list.EnableItem(unsigned(row), TRUE);
      }
      continue;
    }
    CMasterSystemInfo other;
    other.GetFromPart(score->GetPart(p));
    for (int i = 0; i < other.GetCount() && m_list.GetCount() < m_nRows; ++i) {
      // Rows of other parts show names only; the four trailing tabs leave their voice columns
      // blank. They are disabled because only the current part can be edited.
      const int row = m_list.AddString("\t" + other.GetPartName(i) + "\t" + other.GetPartAbbr(i) + "\t\t\t\t");
      m_list.EnableItem(unsigned(row), FALSE);
    }
  }
  m_list.SetRedraw(TRUE);
  m_list.Invalidate();
  // The range ends at the same value that SetTopRow uses as its upper limit.
  if (m_scroll.GetSafeHwnd() != nullptr) m_scroll.SetScrollRange(0, std::max(0, m_nRows - kVisibleRows));
}

// ---- Views and permissions ----------------------------------------------------------

void CEMFSystemDlg::ChangeScope() {
  // Only the shown flag is cleared and set anew; the flags for locked rows and for other parts
  // stay.
  for (int row = 0; row < m_nRows; ++row) RowFlags(row) &= static_cast<unsigned char>(~kRowShown);
  if (GetViewLevel() == kLevelLine) {
    m_pVisInfo = &m_infoVis;
    m_pVisFlags = m_abVisLine;
    m_bMasterView = 0;
  } else {
    m_pVisInfo = &m_infoMaster;
    m_pVisFlags = m_abVisPart;
    m_bMasterView = 1;
  }
  // Rows of other parts always count as shown; those of the edited part follow the array chosen
  // above.
  for (int row = 0; row < m_nRows; ++row)
    if (!RowInPart(row) || m_pVisFlags[row - m_nFirstRow]) RowFlags(row) |= kRowShown;
  // The position and the selection are read before the rows are rewritten and put back afterwards.
  const int top = TopRow();
  const int sel = m_list.GetCurSel();
  for (int i = 0; i < m_nStaves; ++i) {
    // The texts have to be rebuilt because FormatRow picks the voice use by m_bMasterView, which
    // was just set.
    m_list.SetText(unsigned(m_nFirstRow + i), FormatRow(i));
    m_list.EnableItem(unsigned(m_nFirstRow + i), TRUE);
  }
  SetTopRow(top);
  if (sel >= 0) m_list.SetCurSel(sel);
  // Sets the permissions that EnableApplyControls reads, so the order of these calls matters.
  EnableEditControls();
  EnableApplyControls();
  EnableApplyButtons();
}

void CEMFSystemDlg::EnableEditControls() {
  // ViewRow picks the table row for the current view; the target level then adjusts two of the
  // permissions below.
  const int* allow = m_abAllowTable[ViewRow()];
  const int apply = GetApplyLevel();
  m_bPermStaffChecks = allow[kAllowStaff];
  m_bPermNames = allow[kAllowNames];
  m_bPermInstr = allow[kAllowInstr];
  m_bPermInsertAbove = allow[kAllowAbove];
  m_bPermInsertBelow = allow[kAllowBelow];
  m_bPermRemove = allow[kAllowRemove];
  // In the line view, names can be edited with these three targets whatever the table says.
  if (!m_bMasterView && (apply == kLevelPart || apply == kLevelRemove || apply == kLevelNone)) m_bPermNames = 1;
  if (apply == kLevelNone) m_bPermStaffChecks = 0;
  for (int i = 0; i < m_nStaves; ++i) {
    unsigned char& flags = RowFlags(m_nFirstRow + i);
    // The permission is copied into each row's flags because SetPartCheck looks there when it
    // enables the boxes.
    if (m_bPermStaffChecks)
      flags &= static_cast<unsigned char>(~kRowLocked);
    else
      flags |= kRowLocked;
  }
  SetPartCheck(TopRow());
  EnableMSButtons();
  m_list.EnableTab(1, m_bPermNames);
  m_list.EnableTab(2, m_bPermNames);
  for (unsigned c = 3; c < 7; ++c) m_list.EnableTab(c, m_bPermInstr);
  // Follows SetPartCheck, which has already refreshed the voice boxes; in the part view they end
  // up cleared and disabled.
  if (m_bMasterView) {
    for (int v = 0; v < 4; ++v) {
      SetChecked(IDC_VOICE_CHECK + v, 0);
      EnableControl(IDC_VOICE_CHECK + v, FALSE);
    }
  } else {
    DisplayVoiceChecks();
  }
}

void CEMFSystemDlg::SetPartCheck(int top) {
  for (int k = 0; k < kVisibleRows; ++k) {
    CWnd* box = GetDlgItem(IDC_STAFF_CHECK + k);
    if (box == nullptr) continue;
    // The boxes stand still beside the list, and scrolling changes the row each one stands for:
    // with top = 3, box 2 shows row 5. Boxes past the last row are hidden.
    const int row = top + k;
    if (row >= m_nRows) {
      box->ShowWindow(SW_HIDE);
      continue;
    }
    SetChecked(IDC_STAFF_CHECK + k, RowInPart(row) && m_pVisFlags[row - m_nFirstRow]);
    box->EnableWindow((RowFlagsOf(row) & (kRowOtherPart | kRowLocked)) == 0);
    box->ShowWindow(SW_SHOW);
  }
  EnableApplyButtons();
  EnableMSButtons();
  DisplayVoiceChecks();
}

void CEMFSystemDlg::DisplayVoiceChecks() {
  const int row = m_list.GetCurSel();
  // The voice boxes belong to the selected row. A selection in another part, or a staff without a
  // usable position, gives -1 and disables them.
  const int pos = RowInPart(row) ? StaffPos(row - m_nFirstRow) : -1;
  const bool enable = pos >= 0 && m_abAllowTable[ViewRow()][kAllowVoice] && m_bPermStaffChecks &&
                      GetApplyLevel() != kLevelNone && (RowFlagsOf(row) & kRowShown) != 0;
  for (int v = 0; v < 4; ++v) {
    EnableControl(IDC_VOICE_CHECK + v, enable);
    // A disabled box is shown empty, but its keep flag is left as it is.
    SetChecked(IDC_VOICE_CHECK + v, enable ? m_anKeepVoice[pos][v] : 0);
  }
}

void CEMFSystemDlg::EnableMSButtons() {
  const int row = m_list.GetCurSel();
  if (row < 0 || !RowInPart(row) || IsListEditMode()) {
    EnableControl(IDC_INSERT_ABOVE, FALSE);
    EnableControl(IDC_INSERT_BELOW, FALSE);
    EnableControl(IDC_REMOVE, FALSE);
    return;
  }
  const int i = row - m_nFirstRow;
  // Another staff must stay visible in the part for the removal to be allowed. With visibility 1,
  // 0, 0 the first staff cannot be removed, while the second can.
  bool otherShown = false;
  for (int j = 0; j < m_nStaves; ++j)
    if (j != i && m_abVisPart[j]) otherShown = true;
  EnableControl(IDC_INSERT_ABOVE, m_infoMaster.CanAdd() && m_bPermInsertAbove);
  EnableControl(IDC_INSERT_BELOW, m_infoMaster.CanAdd() && m_bPermInsertBelow);
  EnableControl(IDC_REMOVE, m_infoMaster.CanRemove() && m_bPermRemove && otherShown);
}

void CEMFSystemDlg::EnableApplyControls() {
  const int* allow = m_abAllowTable[ViewRow()];
  const BOOL staves = allow[kAllow1052] && m_bPermStaffChecks;
  EnableControl(IDC_APPLY_STAVES, staves);
  EnableControl(IDC_APPLY_NAMES, m_bPermNames);
  EnableControl(IDC_APPLY_INSTR, allow[kAllow1054]);
  // A choice that is not permitted is cleared along with its box; otherwise a disabled box could
  // still count as pending below.
  if (!staves) m_bApplyStaves = 0;
  if (!m_bPermNames) m_bApplyNames = 0;
  if (!allow[kAllow1054]) m_bApplyInstr = 0;
  SetChecked(IDC_APPLY_STAVES, m_bApplyStaves);
  SetChecked(IDC_APPLY_NAMES, m_bApplyNames);
  SetChecked(IDC_APPLY_INSTR, m_bApplyInstr);
  EnableApplyButtons();
}

void CEMFSystemDlg::EnableApplyButtons() {
  if (IsListEditMode()) {
    EnableControl(IDC_OK_NEW, FALSE);
    EnableControl(IDC_APPLY, FALSE);
    EnableControl(IDOK, TRUE);
    return;
  }
  // Something is pending when a target box is ticked or an edit has been committed.
  const bool pending = m_bApplyStaves || m_bApplyNames || m_bApplyInstr || m_bModified;
  const int apply = GetApplyLevel();
  EnableControl(IDC_APPLY, pending);
  EnableControl(IDOK, pending);
  EnableControl(IDC_OK_NEW, pending && (apply == kLevelPart || apply == kLevelRemove) && !m_bMasterView);
}

void CEMFSystemDlg::OnSelChangeScope() {
  // The open edit is committed first, while m_cell still matches the old view.
  if (IsListEditMode()) CommitListEdit();
  // Brings the combo's new index into m_nView before ChangeScope asks for the level.
  UpdateData(TRUE);
  ChangeScope();
}

void CEMFSystemDlg::OnSelChangeApplyScope() {
  if (IsListEditMode()) CommitListEdit();
  UpdateData(TRUE);
  ChangeScope();
}

void CEMFSystemDlg::OnSetFocusScope() {
  if (IsListEditMode()) CommitListEdit();
}

void CEMFSystemDlg::OnSetFocusApplyScope() {
  if (IsListEditMode()) CommitListEdit();
}

// ---- Check boxes ----------------------------------------------------------------------

void CEMFSystemDlg::OnRangePartCheck(UINT id) {
  if (IsListEditMode()) OnOK();
  // Box 2 with top row 3 stands for row 5.
  const int row = TopRow() + int(id) - IDC_STAFF_CHECK;
  if (row < 0 || row >= m_nRows) return;
  if (Checked(int(id)))
    RowFlags(row) |= kRowShown;
  else
    RowFlags(row) &= static_cast<unsigned char>(~kRowShown);
  const int i = row - m_nFirstRow;
  if (i < 0 || i >= m_nStaves) return;
  const int at = m_infoSystem.InsertStaveFromMaster(i);
  // The toggle follows the stored line visibility. A negative index from InsertStaveFromMaster
  // skips the change to the line's table, but the flags are still set.
  if (m_abVisLine[i] == 0) {
    if (at >= 0) m_infoSystem.ShowStaff(at);
    m_abVisLine[i] = 1;
    m_abVisPart[i] = 1;
  } else {
    if (at >= 0) m_infoSystem.HideStaff(at);
    m_abVisLine[i] = 0;
    // Hiding a staff counts as a structural change; showing one does not. m_abVisPart stays 1 in
    // both cases, since the staff is hidden from the line and not from the part.
    m_bStructChanged = 1;
    m_abVisPart[i] = 1;
  }
  // Selecting the row makes the voice boxes and the insert and remove buttons, refreshed below,
  // refer to it.
  m_list.SetCurSel(row);
  m_list.SetText(unsigned(row), FormatRow(i));
  EnableEditControls();
  EnableApplyButtons();
}

void CEMFSystemDlg::OnRangeVoiceCheck(UINT id) {
  const int v = int(id) - IDC_VOICE_CHECK;
  const int state = Checked(int(id)) ? 1 : 0;
  if (!state) m_bStructChanged = 1;
  const int row = m_list.GetCurSel();
  const int pos = RowInPart(row) ? StaffPos(row - m_nFirstRow) : -1;
  // Stored by staff position, the same index that DisplayVoiceChecks reads.
  if (pos >= 0 && v >= 0 && v < 4) m_anKeepVoice[pos][v] = state;
  // Comes after the state is stored, so the handling of OK already sees the new keep flag.
  if (IsListEditMode()) OnOK();
}

void CEMFSystemDlg::OnRangeApplyCheck(UINT id) {
  const int state = Checked(int(id)) ? 1 : 0;
  switch (int(id)) {
    case IDC_APPLY_STAVES: m_bApplyStaves = state; break;
    case IDC_APPLY_NAMES:
      // Ticking or clearing the names takes the instruments along; the instruments box on its own
      // leaves the names alone.
      SetChecked(IDC_APPLY_INSTR, state);
      m_bApplyNames = m_bApplyInstr = state;
      break;
    case IDC_APPLY_INSTR: m_bApplyInstr = state; break;
    default: break;
  }
  EnableApplyButtons();
  if (IsListEditMode()) OnOK();
}

// ---- In-place editing ------------------------------------------------------------

bool CEMFSystemDlg::IsListEditMode() const {
  for (int id : {int(IDC_NAME), int(IDC_ABBR), int(IDC_INSTRUMENT)}) {
    CWnd* editor = GetDlgItem(id);
    // The edit mode is read from the editors' visibility and not from a flag, so hiding all three
    // ends it.
    if (editor != nullptr && editor->IsWindowVisible()) return true;
  }
  return false;
}

void CEMFSystemDlg::TryToBeginListEdit(int column) {
  UpdateData(TRUE);
  CRect rect;
  POINT cell{column, m_list.GetCurSel()};
  // A negative column asks for the cell under the mouse; otherwise the given column is used. The
  // row is the selected one in both cases.
  const int found = GetListCell(&m_list, &cell, &rect, column < 0 ? TRUE : FALSE);
  m_cell = CPoint(found, m_list.GetCurSel());
  const int row = m_cell.y;
  if (row < 0 || !RowInPart(row)) return;
  // In the line view a staff that is not shown cannot be edited.
  if (!m_bMasterView && (RowFlagsOf(row) & kRowShown) == 0) return;
  EnableMSButtons();
  const int i = row - m_nFirstRow;
  const int pos = StaffPos(i);
  int editor = 0;
  if (m_cell.x == 1 && m_bPermNames) {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_NAME));
    FillPartCombo(combo, m_pContext != nullptr ? m_pContext->GetScore() : nullptr, i, &m_infoMaster);
    m_strName = m_infoMaster.GetPartName(i);
    editor = IDC_NAME;
  } else if (m_cell.x == 2 && m_bPermNames) {
    m_strAbbr = m_infoMaster.GetPartAbbr(i);
    editor = IDC_ABBR;
  } else if (m_cell.x >= 3 && m_cell.x <= 6 && m_bPermInstr && pos >= 0) {
    // Columns 3 to 6 are voices 0 to 3.
    const int v = m_cell.x - 3;
    const int used = m_bMasterView ? m_anVoicesPart[pos][v] : m_anVoicesLine[pos][v];
    // A voice without notes in the current view opens no editor.
    if (used && m_pInstrCombo != nullptr) {
      m_pInstrCombo->ResetContent();
      // The names are added in program order, so the combo index is the program number that
      // CommitListEdit reads back.
      for (const CString& name : m_astrInstr) m_pInstrCombo->AddString(name);
      m_pInstrCombo->SetCurSel(m_infoMaster.GetVoiceInstrIdxMaster(i, v) & 127);
      editor = IDC_INSTRUMENT;
    }
  }
  // Puts m_strName or m_strAbbr into its control before the editor is shown.
  UpdateData(FALSE);
  if (editor != 0) BeginListEdit(&m_list, editor, &rect);
}

void CEMFSystemDlg::FillPartCombo(CComboBox* combo, CScore* score, int row, CMasterSystemInfo* info) {
  if (combo == nullptr || info == nullptr) return;
  combo->ResetContent();
  if (row >= 0 && row < info->GetCount()) combo->SetWindowText(info->GetPartName(row));
  for (int i = 0; i < info->GetCount(); ++i) {
    const CString name = info->GetPartName(i);
    bool seen = false;
    // Each name is compared with the earlier rows without regard to case, so Violin, violin and
    // Cello give two entries, Violin and Cello.
    for (int j = 0; j < i && !seen; ++j) seen = info->GetPartName(j).CompareNoCase(name) == 0;
    if (!seen) combo->AddString(name);
  }
  if (score != nullptr) {
    CVoices& templates = score->GetVoices();
    for (int t = 0; t < templates.GetCount(); ++t) combo->AddString(templates.m_voices[t].name);
  }
}

void CEMFSystemDlg::BeginListEdit(CListBox* list, int editorId, const RECT* cell) {
  // Remembered so that EndListEdit knows which editor to close.
  m_nEditCtrl = editorId;
  CEMFPrevNextDialog::BeginListEdit(list, editorId, cell);
  EnableControl(IDC_APPLY, FALSE);
  EnableControl(IDC_OK_NEW, FALSE);
  EnableControl(IDOK, TRUE);
  EnableControl(IDCANCEL, TRUE);
  // Needs the editor to be visible already: the methods it calls then detect the edit mode and
  // disable the insert, remove and apply buttons.
  SetPartCheck(TopRow());
}

void CEMFSystemDlg::EndListEdit() {
  // Closes the editor without storing its value. CommitListEdit stores it before calling this,
  // while OnCancel calls this alone and so drops the input.
  const int editor = m_nEditCtrl;
  const int row = m_cell.y;
  const int top = TopRow();
  m_nEditCtrl = 0;
  if (editor != 0) CEMFPrevNextDialog::EndListEdit(&m_list, editor, POINT{m_cell.x, row});
  // All three are hidden even when no editor was recorded, because IsListEditMode goes by their
  // visibility.
  for (int id : {int(IDC_NAME), int(IDC_ABBR), int(IDC_INSTRUMENT)})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  // The base class replaced the row by deleting and inserting it, so its enabled state is set
  // again.
  if (row >= 0 && row < m_list.GetCount()) m_list.EnableItem(unsigned(row), RowInPart(row) ? TRUE : FALSE);
  SetTopRow(top);
  if (row >= 0) m_list.SetCurSel(row);
  m_list.EnableWindow(TRUE);
  SetPartCheck(top);
  EnableApplyButtons();
}

bool CEMFSystemDlg::CommitListEdit() {
  // Returns false only when the data exchange rejects the input, which leaves the editor open.
  // Without an open editor there is nothing to store and it returns true.
  const int i = m_cell.y - m_nFirstRow;
  const bool valid = i >= 0 && i < m_nStaves;
  auto visible = [&](int id) {
    CWnd* control = GetDlgItem(id);
    return control != nullptr && control->IsWindowVisible();
  };
  if (visible(IDC_INSTRUMENT)) {
    if (!UpdateData(TRUE)) {
      EnableApplyButtons();
      return false;
    }
    const int v = m_cell.x - 3;
    const int program = m_pInstrCombo != nullptr ? m_pInstrCombo->GetCurSel() : -1;
    // An unchanged or missing choice is not written to the table, though the edit still counts as
    // a modification.
    if (valid && v >= 0 && v < 4 && program >= 0 && program != m_infoMaster.GetVoiceInstrIdxMaster(i, v))
      m_infoMaster.SetVoiceInstrIdxMaster(i, v, program);
    m_bModified = 1;
    // The value must be in m_infoMaster by now, since ending the edit rebuilds the row's text from
    // it.
    EndListEdit();
    m_bApplyInstr = 1;
  } else if (visible(IDC_ABBR)) {
    if (!UpdateData(TRUE)) {
      EnableApplyButtons();
      return false;
    }
    m_strAbbr = Trimmed(m_strAbbr);
    if (valid && m_cell.x == 2) m_infoMaster.SetPartAbbr(i, m_strAbbr);
    m_bModified = 1;
    EndListEdit();
    m_bApplyNames = 1;
  } else if (visible(IDC_NAME)) {
    if (!UpdateData(TRUE)) {
      EnableApplyButtons();
      return false;
    }
    m_strName = Trimmed(m_strName);
    if (valid && m_cell.x == 1) ApplyPartName(i);
    m_bModified = 1;
    EndListEdit();
    m_bApplyNames = 1;
    // A name can bring along the data of another staff or a template, so the instruments are
    // marked for applying too.
    m_bApplyInstr = 1;
  } else {
    return true;
  }
  // Shows the flags set above in the check boxes and clears those that the current view and target
  // do not permit.
  EnableApplyControls();
  EnableMSButtons();
  EnableApplyButtons();
  return true;
}

void CEMFSystemDlg::ApplyPartName(int i) {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_NAME));
  CString name = m_strName;
  if (combo != nullptr) {
    combo->GetWindowTextA(name);
    name = Trimmed(name);
  }
  // A long name is abbreviated to its first 14 characters and a point.
  const CString abbr = CharCount(name) > 15 ? FirstCharacters(name, 14) + "." : name;
  // The name combo lists the part's staff names and then the score's
  // template names: the closest entry is another staff of the part with
  // that name, else the template of that name (compared without regard to
  // case). A name that matches neither is simply the row's new name.
  int other = -1;
  // The first match wins and may be row i itself, in which case there is nothing to copy.
  for (int j = 0; j < m_infoMaster.GetCount() && other < 0; ++j)
    if (m_infoMaster.GetPartName(j).CompareNoCase(name) == 0) other = j;
  CScore* score = m_pContext != nullptr ? m_pContext->GetScore() : nullptr;
  int found = -1;
  if (other < 0 && score != nullptr) {
    CVoices& templates = score->GetVoices();
    for (int t = 0; t < templates.GetCount() && found < 0; ++t)
      if (CString(templates.m_voices[t].name).CompareNoCase(name) == 0) found = t;
  }
  if (other >= 0) {
    if (other != i) m_infoMaster.CopyData(i, other);
  } else if (found >= 0) {
    m_infoMaster.SetDataFromVoices(i, found, &score->GetVoices());
  } else {
    // Only here is the abbreviation used: a name of 20 characters gives 14 and the point, 15 in
    // all, which is kAbbrLimit. A name of 15 characters is taken whole.
    m_infoMaster.SetPartAbbrName(i, abbr, name);
  }
  m_strName = name;
}

// ---- Mouse and scrolling -------------------------------------------------------------

void CEMFSystemDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  CWnd* nameCombo = GetDlgItem(IDC_NAME);
  if (nameCombo != nullptr && nameCombo->IsWindowVisible()) {
    CRect r;
    nameCombo->GetWindowRect(&r);
    ScreenToClient(&r);
    // A click inside the open name combo belongs to that editor and must not end the edit.
    if (r.PtInRect(point)) {
      CEMFPrevNextDialog::OnLButtonDown(nFlags, point);
      return;
    }
  }
  if (IsListEditMode()) OnOK();
  CRect listRect;
  m_list.GetWindowRect(&listRect);
  ScreenToClient(&listRect);
  if (listRect.PtInRect(point)) {
    // Item rectangles are relative to the list, so the point is converted before the test.
    const CPoint inList(point.x - listRect.left, point.y - listRect.top);
    for (int row = m_list.GetTopIndex(); row < m_list.GetCount(); ++row) {
      CRect r;
      if (m_list.GetItemRect(row, &r) == LB_ERR) break;
      if (!r.PtInRect(inList)) continue;
      if (m_list.GetCurSel() != row) {
        m_list.SetRedraw(FALSE);
        m_list.SetCurSel(row);
        m_list.SetRedraw(TRUE);
      }
      // Selecting a row from code sends no selection notice, so the controls that depend on the
      // row are refreshed here.
      DisplayVoiceChecks();
      EnableMSButtons();
      TryToBeginListEdit();
      break;
    }
  }
  CEMFPrevNextDialog::OnLButtonDown(nFlags, point);
}

void CEMFSystemDlg::OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  if (pScrollBar == nullptr || pScrollBar->GetDlgCtrlID() != IDC_SCROLL) {
    CEMFPrevNextDialog::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  int top = TopRow();
  switch (nSBCode) {
    case SB_LINEUP:
    // Paging moves by a single row, the same as the line arrows.
    case SB_PAGEUP: --top; break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: ++top; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top = nPos; break;
    default: return;
  }
  SetTopRow(top);
  // The top row is read back because SetTopRow may have limited it; the check boxes have to match
  // the rows really shown.
  SetPartCheck(TopRow());
}

BOOL CEMFSystemDlg::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // The wheel scrolls the score behind the dialog, not the list.
  if (CWnd* view = GetParent()) return view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags, zDelta),
                                                       MAKELPARAM(pt.x, pt.y)) != 0;
  return FALSE;
}

// ---- Buttons -----------------------------------------------------------------------------

void CEMFSystemDlg::OnAddPart() {
  if (GetViewLevel() == kLevelNone) return;
  // Adds nothing itself and only switches the view. ChangeScope is called directly because setting
  // a combo's selection from code sends no change notice.
  m_nView = MapContextIndex(kLevelNone);
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_VIEW))) combo->SetCurSel(m_nView);
  ChangeScope();
}

void CEMFSystemDlg::OnFormatScore() {
  // Posted, so this handler goes on to OnCancel before the main window handles the command.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, kCmdFormatScore, 0);
  OnCancel();
}

void CEMFSystemDlg::OnInstrumentTemplates() {
  CScore* score = m_pContext != nullptr ? m_pContext->GetScore() : nullptr;
  CScoreOperator* op = m_pContext != nullptr ? m_pContext->GetOperator() : nullptr;
  if (score == nullptr || op == nullptr) return;
  CInstrumentTemplatesDialog dialog(this);
  // The templates dialog works on a copy, so cancelling it leaves the score as it was.
  dialog.m_Voices = score->GetVoices();
  if (dialog.DoModal() != IDOK) return;
  // The change runs between the start and the finish of one operation, labelled with this text.
  op->BeginOperation(IDS_UNDO_TEMPLATES);
  CScoreAtomOperation::ExecuteThrough(op, new COpScoreVoicesChange(score, dialog.m_Voices));
  op->FinishOperation();
}

void CEMFSystemDlg::OnOKNew() {
  UpdateData(TRUE);
  // The choices are read into members before the dialog ends, so that the caller can act on them
  // when it sees IDNEWSCORE. Names are applied whatever their box says.
  ReadApplyChecks();
  m_bApplyNames = 1;
  EndDialog(IDNEWSCORE);
}

void CEMFSystemDlg::OnApply() { Apply(FALSE, nullptr); }

void CEMFSystemDlg::OnOK() {
  int answer = IDOK;
  // A false result keeps the dialog open. Apply may also replace the answer, which decides how the
  // dialog ends.
  if (!Apply(TRUE, &answer)) return;
  if (answer == IDNEWSCORE)
    OnOKNew();
  else
    EndDialog(answer);
}

void CEMFSystemDlg::OnCancel() {
  // With an editor open, the first cancel closes just that editor and drops its input; the next
  // one closes the dialog.
  if (IsListEditMode()) {
    EndListEdit();
    return;
  }
  EndDialog(IDCANCEL);
}

void CEMFSystemDlg::OnInsertAbove() {
  const int row = m_list.GetCurSel();
  if (row < 0) return;
  // Pending changes are applied before the staves are renumbered. The row is selected again
  // afterwards, and the conditions are tested only then, as applying may have changed them.
  Apply(FALSE, nullptr);
  m_list.SetCurSel(row);
  if (!m_infoMaster.CanAdd() || !RowInPart(row)) return;
  InsertStave(row - m_nFirstRow);
}

void CEMFSystemDlg::OnInsertBelow() {
  const int row = m_list.GetCurSel();
  if (row < 0) return;
  Apply(FALSE, nullptr);
  m_list.SetCurSel(row);
  if (!m_infoMaster.CanAdd() || !RowInPart(row)) return;
  // The argument is a staff index in the part: with first row 3 and row 5 selected, inserting
  // above passes 2 and inserting below passes 3.
  InsertStave(row - m_nFirstRow + 1);
}

void CEMFSystemDlg::OnRemove() {
  const int row = m_list.GetCurSel();
  if (row < 0) return;
  Apply(FALSE, nullptr);
  m_list.SetCurSel(row);
  CPart* part = CurrentPart();
  // Tested after Apply, so the checks and the staff lookup use the table as it stands then.
  if (!RowInPart(row) || !m_infoMaster.CanRemove() || part == nullptr) return;
  CStaff* staff = m_infoMaster.GetStaff(row - m_nFirstRow);
  if (staff == nullptr) return;
  staff->Remove(m_pContext->GetOperator());
  // The part is laid out again before the controller looks at its lines,
  // which still hold the removed staff.
  part->RearrangePages();
  m_pContext->Validate();
  RefreshEMFView();
  // The tables and rows still describe the removed staff until everything is read again.
  ReloadAll();
  EnableControl(IDOK, TRUE);
}

// ---- Navigation --------------------------------------------------------------------------

BOOL CEMFSystemDlg::PreChangePrevNext() {
  // An open editor is dealt with before the question, so its value is already among the changes
  // asked about.
  if (IsListEditMode()) OnOK();
  return PreChangePrevNextWithAsk();
}

void CEMFSystemDlg::PostChangePrevNext() {
  CScore* score = m_pContext != nullptr ? m_pContext->GetScore() : nullptr;
  CPart* part = CurrentPart();
  // A step may have led to another part, so its index is looked up again; everything below depends
  // on it.
  for (int p = 0; score != nullptr && p < score->GetNumOfParts(); ++p)
    if (score->GetPart(p) == part) m_nPart = p;
  // Each call relies on the one before: the staff count gives the row layout, the layout limits
  // the filling of the list, and ChangeScope then marks the rows shown. The load also clears
  // m_bModified, which drops changes left unapplied.
  InitData(true);
  InitPartChecks();
  m_list.ResetContent();
  DisplayAllParts();
  SetTopRow(m_nFirstRow);
  ChangeScope();
}

// Reloading in place needs the same sequence as arriving at a new position.
void CEMFSystemDlg::ReloadAll() { PostChangePrevNext(); }
