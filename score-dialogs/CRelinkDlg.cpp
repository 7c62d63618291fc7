/*
 * Lets the user choose which of the part's staves the current line is linked to, and can merge the
 * line with its neighbour. InitData lists the part's non-ossia staves and ticks those found in the
 * line; OnRangePartCheck then keeps m_abTicked and the count m_nTicked in step with the check
 * boxes. Apply requires as many ticks as the line has staves and passes the ticked rows to
 * RelinkStaves in one operation. Each move to another line, page or part first asks
 * PreChangePrevNext and then reloads through InitData. With the merge box ticked, the previous and
 * next line commands merge instead of moving.
 */
#include "score-dialogs/CRelinkDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "editing/CScoreContext.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDataExchange.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"

const int CRelinkDlg::m_anLevels[2] = {128, 8};
const int CRelinkDlg::m_anTabStops[2] = {86, 140};

BEGIN_MESSAGE_MAP(CRelinkDlg, CEMFPrevNextDialog)
  ON_WM_VSCROLL()
  ON_WM_LBUTTONDOWN()
  ON_CONTROL(CBN_SETFOCUS, CRelinkDlg::IDC_SCOPE, OnSetFocusScopeCombo)
  ON_CONTROL(CBN_SELCHANGE, CRelinkDlg::IDC_NAME_COMBO, OnSelChangeStringCombo)
  ON_CONTROL(CBN_EDITCHANGE, CRelinkDlg::IDC_NAME_COMBO, OnEditChangeStringCombo)
  ON_COMMAND(CRelinkDlg::IDC_APPLY, OnApply)
  ON_COMMAND(CEMFPrevNextDialog::IDC_PREV_PART, OnPrevPart)
  ON_COMMAND(CEMFPrevNextDialog::IDC_PREV_PAGE, OnPrevPage)
  ON_COMMAND(CEMFPrevNextDialog::IDC_PREV_SYSTEM, OnPrevSystem)
  ON_COMMAND(CEMFPrevNextDialog::IDC_NEXT_SYSTEM, OnNextSystem)
  ON_COMMAND(CEMFPrevNextDialog::IDC_NEXT_PAGE, OnNextPage)
  ON_COMMAND(CEMFPrevNextDialog::IDC_NEXT_PART, OnNextPart)
  ON_COMMAND_RANGE(CRelinkDlg::IDC_FIRST_CHECK, CRelinkDlg::IDC_LAST_CHECK, OnRangePartCheck)
END_MESSAGE_MAP()

CRelinkDlg::CRelinkDlg(CWnd* parent) : CEMFPrevNextDialog(IDD, parent) {}

// An index outside the table, such as -1 for no selection, falls back to the first level.
int CRelinkDlg::MapScopeLevel(int index) { return index >= 0 && index < 2 ? m_anLevels[index] : m_anLevels[0]; }

void CRelinkDlg::DoDataExchange(CDataExchange* pDX) {
  // The navigation buttons are not bound: their commands reach the
  // handlers all the same.
  CEMFDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MERGE, m_btnMerge);
  DDX_Control(pDX, IDC_EMF_LIST, m_list);
  DDX_Control(pDX, IDC_SCROLL, m_scroll);
  DDX_CBIndex(pDX, IDC_SCOPE, m_nScope);
  for (int k = 0; k < kVisibleRows; ++k) DDX_Check(pDX, IDC_FIRST_CHECK + k, m_anCheck[k]);
}

BOOL CRelinkDlg::OnInitDialog() {
  CEMFPrevNextDialog::OnInitDialog();
  int tabs[2];
  for (int i = 0; i < 2; ++i) tabs[i] = m_anTabStops[i] * kPixelsPerDialogUnit;
  m_list.SetupCustomDrawing();
  m_list.SetTabStops(2, tabs);
  m_list.SetFlags(0x10);
  m_list.SetListSysBkColor(15);
  m_list.SetRightMargin(0);
  for (int id : {int(IDC_NAME_COMBO), int(IDC_NAME_EDIT)})
    if (CWnd* hidden = GetDlgItem(id)) hidden->ShowWindow(SW_HIDE);
  m_nScope = 0;
  // The base class has already run its set-up, so the selection is set on the control directly to
  // match m_nScope.
  if (auto* scope = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SCOPE))) scope->SetCurSel(m_nScope);
  InitData();
  return TRUE;
}

CQVFSystem* CRelinkDlg::Line() const {
  if (m_pContext == nullptr || !m_pContext->Validate()) return nullptr;
  return m_pContext->GetSystem();
}

CString CRelinkDlg::FormatItemString(int row) {
  CPart* part = m_pContext != nullptr ? m_pContext->GetPart() : nullptr;
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  CStaff* staff = grid != nullptr ? grid->GetNoOssiaStaffRef(row) : nullptr;
  if (staff == nullptr) return CString();
  const CString name = staff->GetName(), abbr = staff->GetNameAbbr();
  char text[512];
  std::snprintf(text, sizeof text, "%s\t%s", name.GetString(), abbr.GetString());
  return CString(text);
}

void CRelinkDlg::InitData() {
  CQVFSystem* line = Line();
  CPart* part = m_pContext != nullptr ? m_pContext->GetPart() : nullptr;
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  // Both counts start equal, so an untouched dialog passes the check in Apply.
  m_nLineStaves = m_nTicked = line != nullptr ? line->GetNumQVFNoOssiaStaffs() : 0;
  m_nRows = grid != nullptr ? grid->GetNumOfNoOssiaStaffs() : 0;
  m_list.SetRedraw(FALSE);
  m_list.ResetContent();
  for (int row = 0; row < m_nRows; ++row) m_list.AddString(FormatItemString(row));
  m_list.SetRedraw(TRUE);
  m_list.Invalidate();
  m_abTicked.assign(size_t(m_nRows), 0);
  m_anLinked.clear();
  // The last scroll position puts the final row into the last check box; it is 0 when all rows
  // fit.
  m_scroll.SetScrollRange(0, std::max(0, m_nRows - kVisibleRows));
  for (int i = 0; line != nullptr && i < m_nLineStaves; ++i) {
    // The line may show only some of the part's staves, so each is mapped to its row in the part:
    // a line with staves 0 and 2 of four gives the ticks 1, 0, 1, 0.
    const int row = line->GetNoOssiaStaffOfNum(unsigned(i))->NumberNoOssia();
    if (row >= 0 && row < m_nRows) m_abTicked[size_t(row)] = 1;
  }
  SetTop(0);
}

// The check boxes are a fixed set reused while scrolling: box k stands for row top + k and takes
// its tick from m_abTicked. Boxes past the last row are cleared and hidden.
void CRelinkDlg::SetPartCheck(int top) {
  for (int k = 0; k < kVisibleRows; ++k) {
    const int row = top + k;
    const bool shown = row < m_nRows;
    m_anCheck[k] = shown ? m_abTicked[size_t(row)] : 0;
    if (CWnd* box = GetDlgItem(IDC_FIRST_CHECK + k)) {
      box->ShowWindow(shown ? SW_SHOW : SW_HIDE);
      CheckDlgButton(IDC_FIRST_CHECK + k, UINT(m_anCheck[k]));
    }
  }
}

void CRelinkDlg::SetTop(int top) {
  // Callers may pass a top outside the range, as OnVScroll does with -1 when scrolling up from row
  // 0. List, scroll bar and check boxes are then set from the same value, which keeps each box
  // beside its row.
  top = std::clamp(top, 0, std::max(0, m_nRows - kVisibleRows));
  m_list.SetTopIndex(top);
  m_scroll.SetScrollPos(top);
  SetPartCheck(top);
}

void CRelinkDlg::OnRangePartCheck(UINT id) {
  const int k = int(id) - IDC_FIRST_CHECK;
  // The box number alone does not identify the staff: with the list scrolled to row 3, box 2 is
  // row 5.
  const int row = m_list.GetTopIndex() + k;
  if (k < 0 || k >= kVisibleRows || row < 0 || row >= m_nRows) return;
  const int ticked = IsDlgButtonChecked(int(id)) != 0 ? 1 : 0;
  m_anCheck[k] = ticked;
  // Only a change of the row's tick counts.
  if (m_abTicked[size_t(row)] != ticked) m_nTicked += ticked ? 1 : -1;
  m_abTicked[size_t(row)] = ticked;
  m_list.SetCurSel(row);
  m_bModified = 1;
}

void CRelinkDlg::OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  // Scroll messages from other controls go to the base class. For the dialog's own bar a page step
  // moves one row, just like a line step.
  if (pScrollBar == nullptr || pScrollBar->GetDlgCtrlID() != IDC_SCROLL) {
    CEMFPrevNextDialog::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  int top = m_list.GetTopIndex();
  switch (nSBCode) {
    case SB_LINEUP:
    case SB_PAGEUP: --top; break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: ++top; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top = nPos; break;
    default: return;
  }
  SetTop(top);
}

void CRelinkDlg::OnLButtonDown(UINT nFlags, CPoint point) { CEMFPrevNextDialog::OnLButtonDown(nFlags, point); }

void CRelinkDlg::OnSetFocusScopeCombo() {}
void CRelinkDlg::OnSelChangeStringCombo() {}
void CRelinkDlg::OnEditChangeStringCombo() {}

BOOL CRelinkDlg::Apply() {
  if (!UpdateData(TRUE)) return FALSE;
  // Each staff of the line needs exactly one staff of the part. With 3 ticks for a line of 4
  // staves the message reports 1 too few, and nothing is changed.
  if (m_nTicked != m_nLineStaves) {
    char count[16];
    std::snprintf(count, sizeof count, "%u", unsigned(std::abs(m_nTicked - m_nLineStaves)));
    CString text;
    AfxFormatString1(text, m_nTicked < m_nLineStaves ? IDS_TOO_FEW : IDS_TOO_MANY, count);
    AfxMessageBox(text, MB_OK);
    return FALSE;
  }
  m_bModified = 0;
  m_anLinked.clear();
  // Rows are collected from top to bottom, so the list is in ascending order: ticks 1, 0, 1, 1
  // give 0, 2, 3.
  for (int row = 0; row < m_nRows; ++row)
    if (m_abTicked[size_t(row)]) m_anLinked.push_back(row);
  CQVFSystem* line = Line();
  CScoreOperator* op = m_pContext != nullptr ? m_pContext->GetOperator() : nullptr;
  CPart* part = m_pContext != nullptr ? m_pContext->GetPart() : nullptr;
  if (line == nullptr || op == nullptr || part == nullptr) return FALSE;
  op->BeginOperation(IDS_UNDO_RELINK);
  line->RelinkStaves(m_anLinked.data(), int(m_anLinked.size()), op, MapScopeLevel(m_nScope));
  // This follow-up work on the whole part belongs to the same operation, so a single undo takes it
  // back together with the relinking.
  if (CSystemManager* grid = part->GetSystemManager()) {
    grid->CorrectLongSymbols(op);
    grid->RemoveEmptyOssias(op);
  }
  op->FinishOperation();
  return TRUE;
}

// The layout and the view are refreshed even when Apply refuses, and the dialog stays open.
void CRelinkDlg::OnApply() {
  Apply();
  if (m_pContext == nullptr) return;
  m_pContext->RearrangePages();
  m_pContext->UpdateView();
}

void CRelinkDlg::OnOK() {
  UpdateData(TRUE);
  // A refused Apply keeps the dialog open, so the ticks can be corrected.
  if (!Apply()) return;
  if (m_pContext != nullptr) m_pContext->RearrangePages();
  EndDialog(IDOK);
}

// ---- Moving and merging ----------------------------------------------------------------------

BOOL CRelinkDlg::PreChangePrevNext() { return PreChangePrevNextWithAsk(); }

// Empty because each navigation handler calls InitData itself once the move is done.
void CRelinkDlg::PostChangePrevNext() {}

void CRelinkDlg::OnPrevPart() {
  // A FALSE answer stops the move and leaves the ticks as they are; the other handlers begin the
  // same way.
  if (!PreChangePrevNext()) return;
  CEMFPrevNextDialog::OnPrevPart();
  InitData();
}

void CRelinkDlg::OnPrevPage() {
  if (!PreChangePrevNext()) return;
  CEMFPrevNextDialog::OnPrevPage();
  InitData();
}

void CRelinkDlg::OnNextPage() {
  if (!PreChangePrevNext()) return;
  CEMFPrevNextDialog::OnNextPage();
  InitData();
}

void CRelinkDlg::OnNextPart() {
  if (!PreChangePrevNext()) return;
  CEMFPrevNextDialog::OnNextPart();
  InitData();
}

void CRelinkDlg::OnNextSystem() {
  if (!PreChangePrevNext()) return;
  // Read from the control at the moment of the click. When it is ticked the dialog does not move
  // on: the line takes in its neighbour.
  if (IsDlgButtonChecked(IDC_MERGE) == 0) {
    CEMFPrevNextDialog::OnNextSystem();
    InitData();
    return;
  }
  Merge(true);
}

void CRelinkDlg::OnPrevSystem() {
  if (!PreChangePrevNext()) return;
  if (IsDlgButtonChecked(IDC_MERGE) == 0) {
    CEMFPrevNextDialog::OnPrevSystem();
    InitData();
    return;
  }
  Merge(false);
}

void CRelinkDlg::Merge(bool withNext) {
  CQVFSystem* line = Line();
  CScoreOperator* op = m_pContext != nullptr ? m_pContext->GetOperator() : nullptr;
  if (line == nullptr || op == nullptr) return;
  const bool equal = withNext ? line->CheckIfNumberOfBarlinesIsEqualWithNextSystem()
                              : line->CheckIfNumberOfBarlinesIsEqualWithPrevSystem();
  // Lines with different numbers of barlines are not merged. The test comes before BeginOperation,
  // so no operation is left open by this return.
  if (!equal) return;
  op->BeginOperation(IDS_UNDO_MERGE);
  const bool merged = withNext ? line->MergeWithNextSystem(op) : line->MergeWithPrevSystem(op);
  // A merge that stops half way is taken back whole: a line with some of
  // its bars merged and others not is no state to leave the score in.
  if (merged)
    op->FinishOperation();
  else
    op->CancelOperation();
  // Runs after a cancelled merge as well, since bars may have been changed and taken back.
  // InitData comes last because the line's staves may now differ.
  m_pContext->RearrangePages();
  RefreshEMFView();
  EnablePrevNextBtns(TRUE);
  InitData();
}
