/*
 * Fills a table of drum patterns from two folders and lets the user arrange them into a sequence
 * of entries. Each edit changes m_List first; RebuildSelectionListCtrl() then lists it anew and,
 * through OnLbnSelchangeSelectedlist(), sets the selected entry and refreshes fields and buttons.
 * A list box row is thus the index of an entry, and that order must be kept. Entries count bars
 * from 0 while the fields count from 1. m_bInitialized tells the user's edits from the program's
 * own writes into the fields, so it must be off whenever code fills them.
 */
#include "midi-ui/CSelectAutoDrumPtrn.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CFileFind.h"
#include "framework/windows/CDataExchange.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "services/PathUtils.h"

namespace {

const UINT IDS_DRUM_PATTERN_DAMAGED = 61472;
const int kSequenceTab = 70;
const int kLastStartBar = 999;

// A cell's text, at most 259 characters.
CString Cell(const CListCtrl& list, int row, int column) {
  char text[260];
  list.GetItemText(row, column, text, sizeof text);
  return CString(text);
}

std::string Upper(const CString& text) {
  std::string s = text.GetString();
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int RowOfData(CListCtrl* list, LPARAM data) {
  for (int i = 0; i < list->GetItemCount(); ++i)
    if (static_cast<LPARAM>(list->GetItemData(i)) == data) return i;
  return -1;
}

}  // namespace

// Finds both rows by their item data and reads the cells from the control itself, so the rows must
// still be in it. A row that is not found counts as an empty text.
int DrumListCompareProc(LPARAM first, LPARAM second, LPARAM sortInfo) {
  const auto* sort = reinterpret_cast<const DrumListSort*>(sortInfo);
  if (sort == nullptr || sort->list == nullptr) return 0;
  const int one = RowOfData(sort->list, first);
  const int two = RowOfData(sort->list, second);
  const std::string a = one < 0 ? std::string() : Upper(Cell(*sort->list, one, sort->column));
  const std::string b = two < 0 ? std::string() : Upper(Cell(*sort->list, two, sort->column));
  // Columns 0 and 1 are the name and style texts; 2 and 3 hold counts. As text, "12" would come
  // before "4"; as numbers, 4 comes before 12.
  if (sort->column < 2) return std::strcmp(a.c_str(), b.c_str());
  const int x = std::atoi(a.c_str()), y = std::atoi(b.c_str());
  return x < y ? -1 : (x > y ? 1 : 0);
}

bool CSelectAutoDrumPtrn::CompareDrumNames(const DrumName& a, const DrumName& b) {
  if (a.beats != b.beats) return a.beats > b.beats;
  return std::strcmp(a.name.GetString(), b.name.GetString()) > 0;
}

BEGIN_MESSAGE_MAP(CSelectAutoDrumPtrn, CDialog)
  ON_COMMAND(CSelectAutoDrumPtrn::IDC_REMOVE, OnRemove)
  ON_COMMAND(CSelectAutoDrumPtrn::IDC_NO_DRUM_TRACK, OnNodrumtrack)
  ON_COMMAND(CSelectAutoDrumPtrn::IDC_ADD, OnBnClickedAdd)
  ON_NOTIFY(UDN_DELTAPOS, CSelectAutoDrumPtrn::IDC_BEGIN_SPIN, OnDeltaposBeginspin)
  ON_CONTROL(LBN_SETFOCUS, CSelectAutoDrumPtrn::IDC_SEQUENCE, OnLbnSetfocusSelectedlist)
  ON_COMMAND(CSelectAutoDrumPtrn::IDC_ADD_SILENCE, OnBnClickedAddsilent)
  ON_CONTROL(EN_CHANGE, CSelectAutoDrumPtrn::IDC_BEGIN, OnEnChangeCurrBegin)
  ON_CONTROL(EN_CHANGE, CSelectAutoDrumPtrn::IDC_END, OnEnChangeCurrEnd)
  ON_COMMAND(CSelectAutoDrumPtrn::IDC_MOVE_UP, OnBnClickedSwapPrev)
  ON_COMMAND(CSelectAutoDrumPtrn::IDC_MOVE_DOWN, OnBnClickedSwapNext)
  ON_CONTROL(CBN_SELCHANGE, CSelectAutoDrumPtrn::IDC_PART, OnCbnSelchangePartcombo)
  ON_CONTROL(LBN_SELCHANGE, CSelectAutoDrumPtrn::IDC_SEQUENCE, OnLbnSelchangeSelectedlist)
  ON_COMMAND(CSelectAutoDrumPtrn::IDC_EDIT_PATTERN, OnModifyDrumTrack)
  ON_COMMAND(CSelectAutoDrumPtrn::IDC_NEW_PATTERN, OnNewPattern)
END_MESSAGE_MAP()

CSelectAutoDrumPtrn::CSelectAutoDrumPtrn(CScore* score, CWnd* parent)
    : CDialog(IDD, parent),
      m_bInitialized(false),
      m_pDrumPart(nullptr),
      m_nStart(1),
      m_nBegin(1),
      m_nEnd(1),
      m_pScore(score) {
  if (score != nullptr) {
    m_pDrumPart = score->GetDrumPart();
    if (m_pDrumPart == nullptr && score->GetNumOfParts() > 0) m_pDrumPart = score->GetPart(0);
  }
}

void CSelectAutoDrumPtrn::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PATTERNS, m_Patterns);
  DDX_Control(pDX, IDC_BEGIN_SPIN, m_BeginSpin);
  DDX_Control(pDX, IDC_END_SPIN, m_EndSpin);
  DDX_Control(pDX, IDC_SEQUENCE, m_Sequence);
  DDX_Text(pDX, IDC_START, m_nStart);
  DDX_Control(pDX, IDC_START_SPIN, m_StartSpin);
  DDX_Text(pDX, IDC_BEGIN, m_nBegin);
  DDX_Text(pDX, IDC_END, m_nEnd);
  DDX_Control(pDX, IDC_BEGIN, m_BeginEdit);
  DDX_Control(pDX, IDC_END, m_EndEdit);
  DDX_Control(pDX, IDC_PART, m_PartCombo);
  DDX_Control(pDX, IDC_PART_LABEL, m_PartLabel);
}

BOOL CSelectAutoDrumPtrn::OnInitDialog() {
  // The base class comes first: its data exchange attaches the control members used from here on.
  CDialog::OnInitDialog();
  m_StartSpin.SetBuddy(GetDlgItem(IDC_START));
  m_BeginSpin.SetBuddy(GetDlgItem(IDC_BEGIN));
  m_EndSpin.SetBuddy(GetDlgItem(IDC_END));

  m_Names.clear();
  // The user's folder is read first. The stable sort keeps that order among entries equal in beats
  // and name, and PutListIntoControl() lists the first of a name.
  FillListFromDir(GetDefaultUserDir(""));
  FillListFromDir(GetDefaultDir(""));
  PutListIntoControl();

  int tab = kSequenceTab;
  m_Sequence.SetTabStops(1, &tab);
  m_StartSpin.SetRange32(1, kLastStartBar);
  m_StartSpin.SetPos(1);

  m_List.CorrectEnds(true);
  // m_bInitialized is still false here, so filling the fields sets off no edit. With no row
  // selected before, the first entry becomes the selected one.
  RebuildSelectionListCtrl(0);

  m_PartCombo.ResetContent();
  const int parts = m_pScore != nullptr ? m_pScore->GetNumOfParts() : 0;
  // Every part gets one line, even a nameless one, so a combo index is also a part index. The
  // third part reads "3: Drums", or "3" without a name.
  for (int i = 0; i < parts; ++i) {
    CPart* part = m_pScore->GetPart(i);
    CString text;
    if (part == nullptr || part->GetName().IsEmpty())
      text.Format("%u", static_cast<unsigned>(i + 1));
    else
      text.Format("%u: %s", static_cast<unsigned>(i + 1), part->GetName().GetString());
    m_PartCombo.AddString(text);
    if (part == m_pDrumPart) m_PartCombo.SetCurSel(i);
  }
  if (parts <= 1) {
    m_PartCombo.ShowWindow(SW_HIDE);
    m_PartLabel.ShowWindow(SW_HIDE);
  }
  m_bInitialized = true;
  return TRUE;
}

void CSelectAutoDrumPtrn::FillListFromDir(const CString& folder) {
  CString style = folder;
  if (style.Right(1) != "/") style += "/";
  style += "Style";
  CFileFind find;
  if (!find.FindFile(style + "/*.qzd")) return;
  // FindNextFile() makes a file current and tells whether another follows, so the body must also
  // run when it returns FALSE, for the last file.
  for (BOOL more = TRUE; more;) {
    more = find.FindNextFile();
    if (find.IsDirectory() || find.IsDots()) continue;
    CDrumData pattern;
    pattern.SetNameFromFile(find.GetFileName());
    // A file whose header cannot be read is no pattern to offer.
    if (!CDrumData::IsPlainName(pattern.GetName()) || !pattern.Load(false)) continue;
    m_Names.push_back({pattern.GetName(), pattern.GetBeats(), pattern.GetBars(), pattern.GetStyle()});
  }
}

void CSelectAutoDrumPtrn::PutListIntoControl() {
  std::stable_sort(m_Names.begin(), m_Names.end(), CompareDrumNames);
  m_Patterns.DeleteAllItems();
  int number = 0;
  for (const DrumName& entry : m_Names) {
    bool listed = false;
    for (int i = 0; i < m_Patterns.GetItemCount() && !listed; ++i)
      listed = Cell(m_Patterns, i, 0) == entry.name;
    if (listed) continue;
    const int row = m_Patterns.InsertItem(m_Patterns.GetItemCount(), entry.name);
    if (row < 0) continue;
    // A running number gives each row its own item data, by which DrumListCompareProc() finds it
    // again; a skipped duplicate uses up no number.
    m_Patterns.SetItemData(row, static_cast<DWORD_PTR>(number++));
    CString text;
    m_Patterns.SetItemText(row, 1, GetDTStyleName(entry.style));
    text.Format("%i", entry.beats);
    m_Patterns.SetItemText(row, 2, text);
    text.Format("%i", entry.bars);
    m_Patterns.SetItemText(row, 3, text);
  }
}

void CSelectAutoDrumPtrn::SortPatterns(int column) {
  struct Row {
    CString texts[4];
    DWORD_PTR data;
  };
  std::vector<Row> rows;
  for (int i = 0; i < m_Patterns.GetItemCount(); ++i) {
    Row row;
    for (int c = 0; c < 4; ++c) row.texts[c] = Cell(m_Patterns, i, c);
    row.data = m_Patterns.GetItemData(i);
    rows.push_back(row);
  }
  DrumListSort sort{&m_Patterns, column};
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    return DrumListCompareProc(static_cast<LPARAM>(a.data), static_cast<LPARAM>(b.data),
                               reinterpret_cast<LPARAM>(&sort)) < 0;
  });
  // The table may be emptied only after the sort: the comparison reads its cells, and with no rows
  // left all would compare equal.
  m_Patterns.DeleteAllItems();
  for (const Row& row : rows) {
    const int i = m_Patterns.InsertItem(m_Patterns.GetItemCount(), row.texts[0]);
    for (int c = 1; c < 4; ++c) m_Patterns.SetItemText(i, c, row.texts[c]);
    // The item data goes back with its row, or a later sort could not find it.
    m_Patterns.SetItemData(i, row.data);
  }
}

void CSelectAutoDrumPtrn::OnColumnclickDrumtracklist(NMHDR* pNMHDR, LRESULT* pResult) {
  struct ColumnClick {
    NMHDR hdr;
    int iItem;
    int iSubItem;
  };
  const auto* click = reinterpret_cast<const ColumnClick*>(pNMHDR);
  if (click != nullptr && click->iItem == -1) {
    SortPatterns(click->iSubItem);
    if (pResult != nullptr) *pResult = 0;
    return;
  }
  if (pResult != nullptr) *pResult = 1;
}

void CSelectAutoDrumPtrn::RebuildSelectionListCtrl(int shift) {
  int remembered = m_Sequence.GetCurSel();
  if (remembered < 0) remembered = 0;
  m_Sequence.ResetContent();
  for (const CDrumData& entry : m_List.GetEntries()) m_Sequence.AddString(entry.ToString());
  const int count = m_Sequence.GetCount();
  // Row 1 of three with shift 1 gives row 2. Row 2 remembered with only two rows left gives the
  // last, row 1. An empty list gives -1, which the clamp lets through as no selection.
  const int select = remembered < count ? remembered + shift : count - 1 + shift;
  m_Sequence.SetCurSel(std::clamp(select, -1, count - 1));
  // SetCurSel() sends no selection message, so the handler is called directly.
  OnLbnSelchangeSelectedlist();
}

void CSelectAutoDrumPtrn::UpdateControllsFromSel() {
  CDrumData* entry = m_List.GetSelected();
  // The old value is restored at the end rather than true, since OnInitDialog() also gets here
  // before edits may count.
  const bool initialized = m_bInitialized;
  // Writing the fields reports their changes: they are no edits of the user.
  m_bInitialized = false;
  if (entry == nullptr || entry->IsSilent()) {
    m_BeginSpin.EnableWindow(FALSE);
    m_BeginEdit.ShowWindow(SW_HIDE);
    m_EndSpin.EnableWindow(FALSE);
    m_EndEdit.ShowWindow(SW_HIDE);
  } else {
    m_BeginSpin.EnableWindow(TRUE);
    m_BeginEdit.ShowWindow(SW_SHOW);
    // The limits are bars from 0; the spins and fields show one more, so begin bar 4 appears as 5.
    const int lowest = static_cast<int>(m_List.GetMinBeginMeasureForSelected());
    const int highest = static_cast<int>(m_List.GetMaxEndMeasureForSelected());
    m_BeginSpin.SetRange32(lowest + 1, highest + 1);
    // An entry that runs to the end has no last bar to edit, so m_nEnd keeps its former value.
    if (entry->GetEndBar() == CDrumData::kToEnd) {
      m_EndSpin.EnableWindow(FALSE);
      m_EndEdit.ShowWindow(SW_HIDE);
    } else {
      m_EndSpin.EnableWindow(TRUE);
      m_EndEdit.ShowWindow(SW_SHOW);
      m_EndSpin.SetRange32(static_cast<int>(entry->GetBeginBar()) + 1, highest + 1);
      m_nEnd = static_cast<int>(entry->GetEndBar()) + 1;
    }
    m_nBegin = static_cast<int>(entry->GetBeginBar()) + 1;
  }
  if (CWnd* up = GetDlgItem(IDC_MOVE_UP)) up->EnableWindow(entry != nullptr && !m_List.IsSelectedFirst());
  if (CWnd* down = GetDlgItem(IDC_MOVE_DOWN)) down->EnableWindow(entry != nullptr && !m_List.IsSelectedLast());
  UpdateData(FALSE);
  m_bInitialized = initialized;
}

CString CSelectAutoDrumPtrn::SelectedPatternName() const {
  const int row = m_Patterns.GetNextItem(-1, LVNI_SELECTED);
  return row < 0 ? CString() : Cell(m_Patterns, row, 0);
}

unsigned long CSelectAutoDrumPtrn::StartBar() {
  UpdateData(TRUE);
  // A 0 would make the callers' start - 1 wrap round to a huge unsigned number.
  if (m_nStart == 0) m_nStart = 1;
  return m_nStart;
}

void CSelectAutoDrumPtrn::OnBnClickedAdd() {
  // The start field is read before the rebuild, which writes m_nStart back into it and would
  // replace a newly typed number.
  const unsigned long start = StartBar();
  const CString name = SelectedPatternName();
  // Field value 5 means bar 4. An empty name must not reach Add(), as that is how a silence is
  // entered.
  if (!name.IsEmpty()) m_List.Add(name, start - 1);
  RebuildSelectionListCtrl(0);
}

void CSelectAutoDrumPtrn::OnBnClickedAddsilent() {
  const unsigned long start = StartBar();
  m_List.Add(CString(), start - 1);
  RebuildSelectionListCtrl(0);
}

void CSelectAutoDrumPtrn::OnRemove() {
  m_List.RemoveSelected();
  RebuildSelectionListCtrl(0);
}

void CSelectAutoDrumPtrn::OnNodrumtrack() {
  m_List.RemoveAll();
  RebuildSelectionListCtrl(0);
}

void CSelectAutoDrumPtrn::OnBnClickedSwapPrev() {
  if (m_List.IsSelectedFirst()) return;
  m_List.SwapSelectedWithPrev();
  // The shift lets the selection follow the entry to its new row.
  RebuildSelectionListCtrl(-1);
}

void CSelectAutoDrumPtrn::OnBnClickedSwapNext() {
  if (m_List.IsSelectedLast()) return;
  m_List.SwapSelectedWithNext();
  RebuildSelectionListCtrl(1);
}

void CSelectAutoDrumPtrn::OnDeltaposBeginspin(NMHDR*, LRESULT* pResult) {
  // A result of 0 lets the spin take its step.
  if (pResult != nullptr) *pResult = 0;
}

void CSelectAutoDrumPtrn::OnLbnSelchangeSelectedlist() {
  m_List.SetSelected(m_Sequence.GetCurSel());
  UpdateControllsFromSel();
}

void CSelectAutoDrumPtrn::OnLbnSetfocusSelectedlist() { m_List.SetSelected(m_Sequence.GetCurSel()); }

void CSelectAutoDrumPtrn::OnEnChangeCurrBegin() {
  if (!m_bInitialized) return;
  // Off while the fields are read, so a change reported meanwhile does not enter here again. It
  // was true on entry, so true is the right value to put back.
  m_bInitialized = false;
  const BOOL read = UpdateData(TRUE);
  m_bInitialized = true;
  CDrumData* entry = m_List.GetSelected();
  if (!read || entry == nullptr || entry->IsSilent() || m_nBegin < 1) return;
  const auto b = static_cast<unsigned int>(m_nBegin - 1);
  entry->SetBeginBar(b);
  // An end before the new begin is drawn along: begin 6 with end 3 becomes 6 to 6.
  if (static_cast<int>(entry->GetEndBar()) < static_cast<int>(b)) entry->SetEndBar(b);
  // Keeps the next entry off the same begin bar: if this one moves to 8 and the next begins there,
  // the next goes to 9.
  if (!m_List.IsSelectedLast())
    if (CDrumData* next = m_List.GetNextToSelected(); next != nullptr && next->GetBeginBar() == b)
      next->SetBeginBar(b + 1);
  m_List.CorrectEnds(true);
  RebuildSelectionListCtrl(0);
  // The rebuild kept a row number, which may now belong to another entry, so the edited one is
  // found by its begin bar. b is used because the rebuild overwrites m_nBegin.
  SelectAtBegin(b);
  UpdateControllsFromSel();
}

void CSelectAutoDrumPtrn::SelectAtBegin(unsigned int bar) {
  int index = 0;
  for (const CDrumData& entry : m_List.GetEntries()) {
    if (entry.GetBeginBar() == bar) {
      m_Sequence.SetCurSel(index);
      m_List.SetSelected(index);
      return;
    }
    ++index;
  }
}

void CSelectAutoDrumPtrn::OnEnChangeCurrEnd() {
  if (!m_bInitialized) return;
  m_bInitialized = false;
  const BOOL read = UpdateData(TRUE);
  m_bInitialized = true;
  CDrumData* entry = m_List.GetSelected();
  if (!read || entry == nullptr || entry->IsSilent() || entry->GetEndBar() == CDrumData::kToEnd || m_nEnd < 1)
    return;
  // The former end decides below whether the entry grew. Lengthening it from 7 to 9 moves the next
  // entry's begin to 10; shortening it leaves the next one alone.
  const unsigned int oldEnd = entry->GetEndBar();
  const auto end = static_cast<unsigned int>(m_nEnd - 1);
  entry->SetEndBar(end);
  if (end > oldEnd && !m_List.IsSelectedLast())
    if (CDrumData* next = m_List.GetNextToSelected()) next->SetBeginBar(end + 1);
  m_List.CorrectEnds(true);
  RebuildSelectionListCtrl(0);
  UpdateControllsFromSel();
}

void CSelectAutoDrumPtrn::OnCbnSelchangePartcombo() {
  const int chosen = m_PartCombo.GetCurSel();
  if (m_pScore != nullptr && chosen >= 0 && chosen < m_pScore->GetNumOfParts()) m_pDrumPart = m_pScore->GetPart(chosen);
  if (m_pDrumPart == nullptr && m_pScore != nullptr && m_pScore->GetNumOfParts() > 0)
    m_pDrumPart = m_pScore->GetPart(0);
}

void CSelectAutoDrumPtrn::OnModifyDrumTrack() {
  const CString name = SelectedPatternName();
  if (name.IsEmpty()) return;
  // Starts from a blank pattern so that nothing of an earlier failed load remains; the name must
  // be set before Load().
  m_Pattern = CDrumData();
  m_Pattern.SetName(name);
  // A damaged pattern file is reported, not handed on half read.
  if (!m_Pattern.Load(true)) {
    AfxMessageBox(IDS_DRUM_PATTERN_DAMAGED, MB_ICONSTOP);
    return;
  }
  EndDialog(kEditPattern);
}

void CSelectAutoDrumPtrn::OnNewPattern() { EndDialog(kNewPattern); }

void CSelectAutoDrumPtrn::OnOK() {
  // With a field that cannot be read, the dialog stays open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CSelectAutoDrumPtrn::OnCancel() { EndDialog(IDCANCEL); }
