/*
 * Edits, checks and draws the grouping of staves, kept as one flag word per staff in an object
 * shared with the caller. A word holds three kinds of group, each with a member, a first and a
 * last bit: barlines in the low three bits, braces from 0x10, grand staves from 0x100. Most
 * buttons go through ModifyBrackets, which writes the marks, optionally repairs them and then
 * brings the barlines into line. Edits reach the shared object at once. OK checks again without
 * repairing and closes only when the groups are consistent or the user cancels.
 */
#include "ui/CBracketDlg.h"

#include <algorithm>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/foundation/WinGdi.h"
#include "framework/windows/CDataExchange.h"
#include "score-model/structure/CBracketingInfo.h"

namespace {

const UINT IDS_BRACKETS_INCONSISTENT = 118;
// Size of the selection buffer, and so the most selected staves one button press can change.
const int kMaxBracketStaves = 100;

// The reference leads into the info object itself, so assigning through it changes the stored
// flags.
unsigned long& BracketWord(CBracketingInfo* info, int row) { return info->GetEntry(row).m_nFlags; }

// One kind's walk of the verification: `open` is whether a group of that
// kind runs into this row.
void VerifyKind(CBracketingInfo* info, int i, unsigned long member, bool& open, int fix, int& result) {
  // The first and last bits follow the member bit: for the brace, 0x10 is followed by 0x20 and
  // 0x40.
  const unsigned long first = member << 1, last = member << 2;
  unsigned long& word = BracketWord(info, i);
  const unsigned long bits = word & (member | first | last);
  if (bits == (member | first)) {
    // A new start while a group is still running means the row above lacks its end mark.
    if (open) {
      result = i;
      if (fix && i > 0) BracketWord(info, i - 1) |= last;
    }
    open = true;
  } else if (bits == (member | last)) {
    if (open) {
      open = false;
    } else {
      result = i;
      if (fix) {
        word |= first;
        open = true;
      }
    }
  } else if (bits == member) {
    // A plain member needs a group running into it from above; without one, repair turns it into a
    // first row.
    if (!open) {
      result = i;
      if (fix) {
        word |= first;
        open = true;
      }
    }
  } else if (open) {
    // This row is outside any group, or a complete group of its own, so a running group must have
    // ended on the row above. Without fix the flag stays set, which does not matter because the
    // caller stops at the first finding.
    result = i;
    if (fix && i > 0) {
      BracketWord(info, i - 1) |= last;
      open = false;
    }
  }
}

// The three marks of a row: member 1, first 2, last 4.
class CBracketDrawer {
 public:
  CBracketDrawer() = default;
  // The caller shifts the wanted kind down to the low bits and the mask drops the rest: 0x370
  // shifted by 4 is 0x37, which leaves 7.
  CBracketDrawer(CDC* dc, const CRect& row, const CRect& mark, COLORREF fill, unsigned long bits)
      : m_pDC(dc), m_Row(row), m_Mark(mark), m_Fill(fill), m_nBits(bits & 7) {}

  void DoDrawing() {
    if (m_pDC == nullptr) return;
    const CRect& m = m_Mark;
    const CRect& r = m_Row;
    // A side where the group goes on reaches the edge of the row, and a side where it ends stops
    // at the inset mark, so neighbouring rows join into one outline. Values without the member bit
    // draw nothing.
    switch (m_nBits) {
      case 1:
        m_pDC->FillSolidRect(m.left, r.top, m.Width(), r.Height(), m_Fill);
        Line(m.left, r.top, m.left, r.bottom);
        Line(m.right, r.top, m.right, r.bottom);
        break;
      case 3:
        m_pDC->FillSolidRect(m.left, m.top, m.Width(), r.bottom - m.top, m_Fill);
        Line(m.right, r.bottom, m.right, m.top);
        Line(m.right, m.top, m.left, m.top);
        Line(m.left, m.top, m.left, r.bottom);
        break;
      case 5:
        m_pDC->FillSolidRect(m.left, r.top, m.Width(), m.bottom - r.top, m_Fill);
        Line(m.left, r.top, m.left, m.bottom);
        Line(m.left, m.bottom, m.right, m.bottom);
        // LineTo leaves out its end point, so the upward line aims one pixel beyond the top of the
        // row.
        Line(m.right, m.bottom, m.right, r.top - 1);
        break;
      case 7:
        m_pDC->FillSolidRect(&m, m_Fill);
        Line(m.left, m.top, m.right, m.top);
        Line(m.right, m.top, m.right, m.bottom);
        Line(m.right, m.bottom, m.left, m.bottom);
        Line(m.left, m.bottom, m.left, m.top);
        break;
      default:
        break;
    }
  }

 private:
  void Line(int x1, int y1, int x2, int y2) {
    m_pDC->MoveTo(x1, y1);
    m_pDC->LineTo(x2, y2);
  }

  CDC* m_pDC = nullptr;
  CRect m_Row;
  CRect m_Mark;
  COLORREF m_Fill = 0;
  unsigned long m_nBits = 0;
};

}  // namespace

// Returns -1 when nothing was wrong or there is no info. Otherwise it is the first inconsistent
// row when only checking, and the last row that raised a finding when repairing.
int Bracket_VerifyBrackets(CBracketingInfo* info, int fix) {
  if (info == nullptr) return -1;
  int result = -1;
  bool brace = false, grand = false;
  for (int i = 0; i < info->GetCount(); ++i) {
    const int before = result;
    // The brace is walked first, so that the tests below see any first mark it has just added to
    // this row.
    VerifyKind(info, i, BRACKET_BRACE_MEMBER, brace, fix, result);
    // A brace boundary inside a grand staff splits the grand staff there.
    unsigned long& word = BracketWord(info, i);
    // For example 0x130, a brace starting in mid grand staff, becomes 0x330; the grand-staff walk
    // below then ends the running group on the row above.
    if ((word & 0x20) && (word & 0x100) && !(word & 0x200)) {
      result = i;
      if (fix) word |= 0x200;
    }
    // Likewise 0x150 becomes 0x550, and a following row that is still a member is made the first
    // of a new grand staff.
    if ((word & 0x40) && (word & 0x100) && !(word & 0x400)) {
      result = i;
      if (fix) word |= 0x400;
    }
    VerifyKind(info, i, BRACKET_GRAND_MEMBER, grand, fix, result);
    if (!fix && result != before) return result;
  }
  return result;
}

BEGIN_MESSAGE_MAP(CBracketDlg, CDialog)
  ON_COMMAND(CBracketDlg::IDC_GRAND_STAFF, OnGrandStaff)
  ON_COMMAND(CBracketDlg::IDC_BRACE, OnBrace)
  ON_COMMAND(CBracketDlg::IDC_BARLINE, OnBarline)
  ON_COMMAND(CBracketDlg::IDC_CLEAR, OnClear)
  ON_COMMAND(CBracketDlg::IDC_AUTO_VERIFY, OnAutoVerify)
  ON_COMMAND(CBracketDlg::IDC_BREAK_BY_BRACKET, OnBreakBarlineByBracket)
  ON_COMMAND(CBracketDlg::IDC_BREAK_BY_STAFF, OnBreakBarlineByStaff)
  ON_CONTROL(LBN_SELCHANGE, CBracketDlg::IDC_LIST, OnSelChangeList)
  ON_COMMAND(CBracketDlg::IDC_CLEAR_BARLINE, OnClearBarline)
  ON_COMMAND(CBracketDlg::IDC_CLEAR_BRACE, OnClearBrace)
  ON_COMMAND(CBracketDlg::IDC_CLEAR_GRAND_STAFF, OnClearGrndStaff)
END_MESSAGE_MAP()

CBracketDlg::CBracketDlg(CBracketingInfo* info, CWnd* parent) : CDialog(UINT(IDD), parent), m_pInfo(info) {}

void CBracketDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_list);
}

BOOL CBracketDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The rows are drawn by the dialog: marks, number and staff name.
  if (m_list.GetSafeHwnd() != nullptr) m_list.SetupCustomDrawing();
  if (m_list.GetSafeHwnd() != nullptr && m_pInfo != nullptr)
    for (int i = 0; i < m_pInfo->GetCount(); ++i) {
      const int item = m_list.AddString(m_pInfo->GetPartName(i));
      // OnDrawItem finds the staff through this number. ModifyBrackets takes list positions as
      // staff rows directly, so the items must keep the order of the info's entries.
      m_list.SetItemData(item, DWORD_PTR(i));
    }
  CheckDlgButton(IDC_AUTO_VERIFY, 1);
  GrayOut();
  return TRUE;
}

bool CBracketDlg::Ticked(int id) const { return IsDlgButtonChecked(id) != 0; }

// While a break rule is ticked, BreakBarlines decides the barline marks, so both barline buttons
// are disabled. Clearing barlines works on all staves and therefore needs no selection.
void CBracketDlg::GrayOut() {
  const bool selected = m_list.GetSafeHwnd() != nullptr && m_list.GetSelCount() > 0;
  const bool breaking = Ticked(IDC_BREAK_BY_BRACKET) || Ticked(IDC_BREAK_BY_STAFF);
  for (int id : {IDC_BRACE, IDC_GRAND_STAFF, IDC_CLEAR_BRACE, IDC_CLEAR_GRAND_STAFF, IDC_CLEAR})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(selected);
  if (CWnd* button = GetDlgItem(IDC_BARLINE)) button->EnableWindow(selected && !breaking);
  if (CWnd* button = GetDlgItem(IDC_CLEAR_BARLINE)) button->EnableWindow(!breaking);
}

// The kind is the member bit of the group to set or clear; 0 clears braces and grand staves
// together. Calls without a window skip the repair and the redrawing.
void CBracketDlg::ModifyBrackets(unsigned long kind, bool selectedOnly, bool set) {
  if (m_pInfo == nullptr) return;
  std::vector<int> rows;
  if (selectedOnly) {
    int chosen[kMaxBracketStaves];
    const int n = m_list.GetSafeHwnd() != nullptr ? m_list.GetSelItems(kMaxBracketStaves, chosen) : 0;
    // A list box reports failure as a negative count, which is treated as an empty selection.
    rows.assign(chosen, chosen + std::max(0, n));
    // The lowest row gets the first mark and the highest the last mark, so the order matters.
    std::sort(rows.begin(), rows.end());
  } else {
    for (int i = 0; i < m_pInfo->GetCount(); ++i) rows.push_back(i);
  }
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int r) { return r < 0 || r >= m_pInfo->GetCount(); }), rows.end());
  if (rows.empty()) return;
  if (kind == 0) {
    // The mask covers the brace and grand-staff bits; the barline bits stay.
    for (int r : rows) BracketWord(m_pInfo, r) &= ~0x770ul;
  } else {
    const unsigned long member = kind, first = kind << 1, last = kind << 2;
    for (size_t k = 0; k < rows.size(); ++k) {
      unsigned long& word = BracketWord(m_pInfo, rows[k]);
      if (!set) {
        word &= ~(member | first | last);
      } else if (rows.size() == 1) {
        // A single staff is a whole group, both its first and its last row.
        word |= member | first | last;
      } else if (k == 0) {
        // Three rows made a brace get 0x30, 0x10 and 0x50. Taking away the opposite end marks
        // keeps the edges of an earlier group from surviving inside the new one.
        word = (word | member | first) & ~last;
      } else if (k + 1 == rows.size()) {
        word = (word | member | last) & ~first;
      } else {
        word = (word | member) & ~(first | last);
      }
    }
  }
  if (GetSafeHwnd() == nullptr) return;
  // This also settles a selection with gaps: rows 1 and 3 marked around an unbraced row 2 end up
  // as two braces of one row each.
  if (selectedOnly && Ticked(IDC_AUTO_VERIFY)) Bracket_VerifyBrackets(m_pInfo, 1);
  const bool byBracket = Ticked(IDC_BREAK_BY_BRACKET), byStaff = Ticked(IDC_BREAK_BY_STAFF);
  if (!byBracket && !byStaff) {
    // Without a break rule only a barline edit touches the barlines. With one, moved brace or
    // grand-staff edges can shift the breaks, so they are worked out anew.
    if (kind == kBarline) VerifyBarlines();
  } else {
    BreakBarlines();
  }
  m_list.Invalidate(TRUE);
}

// Completes the barline groups from top to bottom. An unmarked row joins the group above unless
// that group has ended. For example, marks 0, 3, 1 become 7, 3, 5: the first staff stands alone
// and the other two share a barline.
void CBracketDlg::VerifyBarlines() {
  if (m_pInfo == nullptr) return;
  const int n = m_pInfo->GetCount();
  for (int i = 0; i < n; ++i) {
    unsigned long& word = BracketWord(m_pInfo, i);
    const unsigned long b = word & 7;
    // The row above has already been completed by this loop, so its marks can be relied on to
    // decide whether a group continues.
    const unsigned long before = i > 0 ? BracketWord(m_pInfo, i - 1) : 0;
    if (b == 0 || b == 1 || b == 5) {
      word |= 1;
      if (i == 0 || !(before & 1) || (before & 4)) word |= 2;
    } else if ((b == 3 || b == 7) && i > 0 && (before & 1)) {
      BracketWord(m_pInfo, i - 1) |= 4;
    }
  }
  // No row follows to close the last group, so it is closed here.
  if (n > 0 && (BracketWord(m_pInfo, n - 1) & 1)) BracketWord(m_pInfo, n - 1) |= 4;
}

// Rebuilds the barline marks from the ticked rule. By staff, each row becomes its own group; by
// bracket, words 0x30, 0x50, 0, 0 get the marks 3, 5, 3, 5, so the braced pair and the two loose
// staves each share a barline.
void CBracketDlg::BreakBarlines() {
  if (m_pInfo == nullptr) return;
  const int n = m_pInfo->GetCount();
  const bool byBracket = Ticked(IDC_BREAK_BY_BRACKET), byStaff = Ticked(IDC_BREAK_BY_STAFF);
  if (byStaff && !byBracket) {
    for (int i = 0; i < n; ++i) BracketWord(m_pInfo, i) |= 7;
    return;
  }
  if (!byBracket) return;
  // No key can be -1, so the first row starts a group in any case.
  long running = -1;
  for (int i = 0; i < n; ++i) {
    unsigned long& word = BracketWord(m_pInfo, i);
    const long key = long(word & 0x110);
    // The key tells whether the row is in a brace and in a grand staff. Two adjacent braces have
    // the same key, so a first mark of either kind also starts a new barline group.
    if (key != running || (word & 0x220) != 0) {
      word = (word & ~7ul) | 3;
      running = key;
      // The row above has had its low bits rewritten without an end mark, so the end is added only
      // once a break is found.
      if (i > 0) BracketWord(m_pInfo, i - 1) |= 4;
    } else {
      word = (word & ~7ul) | 1;
    }
  }
  if (n > 0) BracketWord(m_pInfo, n - 1) |= 4;
}

void CBracketDlg::OnGrandStaff() { ModifyBrackets(kGrandStaff, true, true); }
void CBracketDlg::OnBrace() { ModifyBrackets(kBrace, true, true); }
void CBracketDlg::OnBarline() { ModifyBrackets(kBarline, true, true); }
void CBracketDlg::OnClear() { ModifyBrackets(0, true, true); }
void CBracketDlg::OnClearBrace() { ModifyBrackets(kBrace, true, false); }
void CBracketDlg::OnClearGrndStaff() { ModifyBrackets(kGrandStaff, true, false); }

// Works on all staves whatever is selected, and leaves braces and grand staves alone.
void CBracketDlg::OnClearBarline() {
  if (m_pInfo == nullptr) return;
  for (int i = 0; i < m_pInfo->GetCount(); ++i) BracketWord(m_pInfo, i) &= ~7ul;
  m_list.Invalidate(TRUE);
}

// Ticking the box repairs the existing groups at once; unticking it changes no marks.
void CBracketDlg::OnAutoVerify() {
  if (!Ticked(IDC_AUTO_VERIFY)) return;
  Bracket_VerifyBrackets(m_pInfo, 1);
  m_list.Invalidate(TRUE);
}

// The two break rules exclude each other, so ticking one unticks the other before the marks are
// rebuilt. Unticking keeps the marks and only gives the barline buttons back.
void CBracketDlg::OnBreakBarlineByBracket() {
  if (Ticked(IDC_BREAK_BY_BRACKET)) {
    CheckDlgButton(IDC_BREAK_BY_STAFF, 0);
    BreakBarlines();
    m_list.Invalidate(TRUE);
  }
  GrayOut();
}

void CBracketDlg::OnBreakBarlineByStaff() {
  if (Ticked(IDC_BREAK_BY_STAFF)) {
    CheckDlgButton(IDC_BREAK_BY_BRACKET, 0);
    BreakBarlines();
    m_list.Invalidate(TRUE);
  }
  GrayOut();
}

void CBracketDlg::OnSelChangeList() { GrayOut(); }

// Returns 1 when the groups are consistent, otherwise the user's answer, IDRETRY or IDCANCEL,
// neither of which is 1.
int CBracketDlg::VerifyBrackets(int fix) {
  const int row = Bracket_VerifyBrackets(m_pInfo, fix);
  if (row < 0) return 1;
  if (m_list.GetSafeHwnd() != nullptr) {
    // Index -1 addresses all items of a multiple-selection list, so only the offending row ends up
    // selected.
    m_list.SetSel(-1, FALSE);
    m_list.SetSel(row, TRUE);
  }
  CString number, text;
  number.Format("%d", row + 1);
  AfxFormatString2(text, IDS_BRACKETS_INCONSISTENT, number, m_pInfo->GetPartName(row));
  return AfxMessageBox(text, MB_ICONSTOP | MB_RETRYCANCEL);
}

// Retry matches neither branch, so the dialog stays open with the offending row selected for
// correction.
void CBracketDlg::OnOK() {
  const int result = VerifyBrackets(0);
  if (result == 1) {
    UpdateData(TRUE);
    EndDialog(IDOK);
  } else if (result == IDCANCEL) {
    EndDialog(IDCANCEL);
  }
}

void CBracketDlg::OnMeasureItem(int, MEASUREITEMSTRUCT* item) {
  if (item == nullptr) return;
  CRect client;
  if (m_list.GetSafeHwnd() != nullptr) m_list.GetClientRect(&client);
  item->itemHeight = kRowHeight;
  item->itemWidth = UINT(client.Width());
}

void CBracketDlg::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* item) {
  if (nIDCtl != IDC_LIST || item == nullptr || m_pInfo == nullptr) return;
  // The item data is the staff index stored in OnInitDialog, not a position on the screen.
  const int row = int(item->itemData);
  if (row < 0 || row >= m_pInfo->GetCount()) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  if (dc == nullptr) return;
  const CRect r(item->rcItem);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const COLORREF highlight = COLORREF(GetSysColor(13));
  dc->FillSolidRect(&r, selected ? highlight : dc->GetBkColor());
  if (selected) dc->SetTextColor(COLORREF(GetSysColor(14)));
  dc->SetBkMode(TRANSPARENT);
  CFont font;
  font.CreateFont(r.Height() / 2, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Geneva");
  CFont* old = dc->SelectObject(&font);
  const unsigned long word = BracketWord(m_pInfo, row);
  // The grand-staff box lies inside the brace box and is drawn after it, so both show on one row.
  // The barline is a strip three pixels wide to the right of them.
  CRect brace(r);
  brace.DeflateRect(8, 2);
  brace.right -= 6;
  CRect grand(r);
  grand.DeflateRect(12, 5);
  grand.right -= 6;
  CRect barline(r);
  barline.DeflateRect(6, 2);
  barline.left = barline.right - 3;
  // The shifts bring each kind's three bits to the bottom of the word. COLORREF keeps red in the
  // low byte, so 0x00FFFF is yellow. On a selected row the fill equals the background and only the
  // outlines stand out.
  CBracketDrawer(dc, r, brace, selected ? highlight : COLORREF(0x00FFFF), word >> 4).DoDrawing();
  CBracketDrawer(dc, r, grand, selected ? highlight : COLORREF(0x00FF00), word >> 8).DoDrawing();
  CBracketDrawer(dc, r, barline, selected ? highlight : COLORREF(0xFFFFFF), word).DoDrawing();
  CString number;
  number.Format("%d", row + 1);
  // Right alignment makes numbers of one or two digits end at the same place; the old alignment
  // must return before the name is drawn.
  const UINT align = dc->SetTextAlign(TA_RIGHT);
  dc->TextOut(r.left + 32, r.top + 5, number);
  dc->SetTextAlign(align);
  dc->TextOut(r.left + 40, r.top + 5, m_pInfo->GetPartName(row));
  // The local font must leave the device context before its destructor deletes it.
  dc->SelectObject(old);
}
