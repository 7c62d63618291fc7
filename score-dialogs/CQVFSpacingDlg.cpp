/*
 * Edits the vertical distances of the current line while an operation stays open on the score.
 * PostChangePrevNext opens that operation and loads the line's values; typing and the spin arrows
 * end in Apply, which cancels it, opens it anew and writes all values again. PreChangePrevNext and
 * a closing OnOK finish it, and OnCancel cancels it. m_nSel says which staff m_dTop, m_dBottom and
 * m_dLine belong to, with -1 for none. m_bReady and m_bLoading hold back the change handlers while
 * the code itself fills the edit fields, since each filled field reports a change just as typing
 * does.
 */
#include "score-dialogs/CQVFSpacingDlg.h"

#include <cmath>
#include <cstdio>

#include "editing/CScoreContext.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CEdit.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"

namespace {

// Layout units per inch, and per millimetre as the dialog counts them.
const double kUnitsPerInch = 9144;
// Exact, because 9144 / 25.4 = 360.
const double kUnitsPerMillimetre = 360;

// The five values: edit, spin, spin scale, spin range and text format.
struct ValueControl {
  // A spin holds whole numbers only: its position is the shown value times scale, and lower and
  // upper are positions, not shown values. Scale 100 with 1 to 1000 therefore allows 0.01 to
  // 10.00.
  int edit, spin, scale, lower, upper;
  const char* format;
};
// The order matters. Entries 0 to 2 are list columns 3 to 5, entries 3 and 4 belong to the whole
// line, and both m_spins and the array in SetupSpins use the same indexes.
const ValueControl kValues[5] = {
    {CQVFSpacingDlg::IDC_TOP, CQVFSpacingDlg::IDC_SPIN_TOP, 10, 1, 1000, "%.1lf"},
    {CQVFSpacingDlg::IDC_BOTTOM, CQVFSpacingDlg::IDC_SPIN_BOTTOM, 10, 1, 1000, "%.1lf"},
    {CQVFSpacingDlg::IDC_LINE, CQVFSpacingDlg::IDC_SPIN_LINE, 100, 1, 1000, "%.02f"},
    {CQVFSpacingDlg::IDC_SYSTEM, CQVFSpacingDlg::IDC_SPIN_SYSTEM, 10, 1, 100, "%.1lf"},
    {CQVFSpacingDlg::IDC_TOP_MODIFIER, CQVFSpacingDlg::IDC_SPIN_TOP_MODIFIER, 1, -3200, 3200, "%.0lf"},
};

int SpinIndex(UINT id) {
  for (int i = 0; i < 5; ++i)
    if (UINT(kValues[i].spin) == id) return i;
  return -1;
}

}  // namespace

const int CQVFSpacingDlg::m_anTabStops[6] = {15, 66, 94, 143, 200, 255};

BEGIN_MESSAGE_MAP(CQVFSpacingDlg, CEMFPrevNextDialog)
  ON_WM_LBUTTONDOWN()
  ON_CONTROL(EN_CHANGE, CQVFSpacingDlg::IDC_TOP, OnChangeDist)
  ON_CONTROL(EN_CHANGE, CQVFSpacingDlg::IDC_BOTTOM, OnChangeDist)
  ON_CONTROL(EN_CHANGE, CQVFSpacingDlg::IDC_LINE, OnChangeDist)
  ON_CONTROL(EN_CHANGE, CQVFSpacingDlg::IDC_SYSTEM, OnChangeSysSpacing)
  ON_CONTROL(EN_CHANGE, CQVFSpacingDlg::IDC_TOP_MODIFIER, OnChangeSysSpacing)
  ON_COMMAND(CQVFSpacingDlg::IDC_COPY_TO, OnCopyTo)
  ON_NOTIFY(UDN_DELTAPOS, CQVFSpacingDlg::IDC_SPIN_TOP, OnSpinDeltaPos)
  ON_NOTIFY(UDN_DELTAPOS, CQVFSpacingDlg::IDC_SPIN_BOTTOM, OnSpinDeltaPos)
  ON_NOTIFY(UDN_DELTAPOS, CQVFSpacingDlg::IDC_SPIN_LINE, OnSpinDeltaPos)
  ON_NOTIFY(UDN_DELTAPOS, CQVFSpacingDlg::IDC_SPIN_SYSTEM, OnSpinDeltaPos)
  ON_NOTIFY(UDN_DELTAPOS, CQVFSpacingDlg::IDC_SPIN_TOP_MODIFIER, OnSpinDeltaPos)
END_MESSAGE_MAP()

CQVFSpacingDlg::CQVFSpacingDlg(CWnd* parent) : CEMFPrevNextDialog(IDD, parent) {}

// ---- Units ---------------------------------------------------------------------------------

double CQVFSpacingDlg::ToDisplay(int v) {
  // 914 units give 2.54 in millimetres and 0.9996 in tenths of an inch.
  if (g_Properties->GetPropertyValue_int(IDP_UNITS) == 1) return v / kUnitsPerMillimetre;
  return v * 10 / kUnitsPerInch;
}

int CQVFSpacingDlg::ToLayout(double d) {
  // Together with Rounded the way back is not exact: in millimetres 914 is shown as 2.5 and
  // returns as 900, while in tenths of an inch it is shown as 1.0 and returns as 914.
  if (g_Properties->GetPropertyValue_int(IDP_UNITS) == 1) return int(d * kUnitsPerMillimetre);
  return int(d * kUnitsPerInch / 10);
}

double CQVFSpacingDlg::Rounded(double display, int scale) { return std::trunc(display * scale + 0.5) / scale; }

// ---- Set-up --------------------------------------------------------------------------------

void CQVFSpacingDlg::DoDataExchange(CDataExchange* pDX) {
  CEMFPrevNextDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EMF_LIST, m_list);
  for (int i = 0; i < 5; ++i) DDX_Control(pDX, kValues[i].spin, m_spins[i]);
  DDX_Text(pDX, IDC_TOP_MODIFIER, m_dTopModifier);
  DDX_Text(pDX, IDC_TOP, m_dTop);
  DDX_Text(pDX, IDC_BOTTOM, m_dBottom);
  DDX_Text(pDX, IDC_LINE, m_dLine);
  DDX_Text(pDX, IDC_SYSTEM, m_dSystem);
  DDX_CBIndex(pDX, IDC_COPY_SCOPE, m_nCopyScope);
}

BOOL CQVFSpacingDlg::OnInitDialog() {
  m_bLoading = true;
  CEMFPrevNextDialog::OnInitDialog();
  int tabs[6];
  for (int i = 0; i < 6; ++i) tabs[i] = m_anTabStops[i] * kPixelsPerDialogUnit;
  m_list.SetupCustomDrawing();
  m_list.SetTabStops(6, tabs);
  m_list.SetFlags(0x15);
  m_list.SetListSysBkColor(15);
  m_list.SetRightMargin(0);
  // These controls stay hidden until a cell is clicked. IsListEditMode takes their visibility as
  // its only state, so a visible one would count as an open edit.
  for (int id : {IDC_TOP, IDC_BOTTOM, IDC_LINE, IDC_SPIN_TOP, IDC_SPIN_BOTTOM, IDC_SPIN_LINE})
    if (CWnd* editor = GetDlgItem(id)) editor->ShowWindow(SW_HIDE);
  DisplaySystem();
  for (int i = 0; i < 5; ++i) m_spins[i].SetRange32(kValues[i].lower, kValues[i].upper);
  // Set before PostChangePrevNext, which opens the operation on it. m_bReady follows last, so no
  // change reported during set-up reaches Apply.
  m_pOperator = m_pContext != nullptr ? m_pContext->GetOperator() : nullptr;
  m_bLoading = false;
  PostChangePrevNext();
  m_bReady = true;
  return TRUE;
}

// ---- The line --------------------------------------------------------------------------------

CQVFSystem* CQVFSpacingDlg::Line() const {
  if (m_pContext == nullptr || !m_pContext->Validate()) return nullptr;
  return m_pContext->GetSystem();
}

// The line is recognised by its first CSystem, which is noted before the layout and compared after
// it. If the line moves from the end of page 0 to the top of page 1, the search sets position 1,
// 0. If it is not found, the context stays where it is.
void CQVFSpacingDlg::LayOutKeepingLine() {
  if (m_pContext == nullptr) return;
  CQVFSystem* line = Line();
  const CSystem* first = line != nullptr ? line->GetFirstSystem() : nullptr;
  m_pContext->RearrangePages();
  // Larger distances may push the line onto another page: the dialog stays
  // on the line it works on, wherever it went.
  CScore* score = m_pContext->GetScore();
  if (first != nullptr && score != nullptr && (Line() == nullptr || Line()->GetFirstSystem() != first)) {
    for (int p = 0; p < score->GetNumOfPages(); ++p) {
      auto* page = static_cast<CQVFPage*>(score->GetPage(p));
      for (int l = 0; page != nullptr && l < page->GetNumOfSystems(); ++l)
        if (page->GetSystem(l)->GetFirstSystem() == first) {
          m_pContext->SetCurrentPosition(p, l, 0);
          m_pContext->Validate();
          return;
        }
    }
  }
}

// The tabs divide the text into the six columns set by m_anTabStops, and text beyond 511
// characters is cut. A row without a staff gives an empty string.
CString CQVFSpacingDlg::FormatItemString(int row) {
  CQVFSystem* line = Line();
  CQVFStaff* staff = line != nullptr ? line->GetStaffOfNum(row) : nullptr;
  if (staff == nullptr || staff->GetStaff() == nullptr) return CString();
  const CString name = staff->GetStaff()->GetName(), abbr = staff->GetStaff()->GetNameAbbr();
  char text[512];
  std::snprintf(text, sizeof text, "%i.\t%s\t%s\t%.1lf\t%.1lf\t%.2lf", staff->Number() + 1, name.GetString(),
                abbr.GetString(), ToDisplay(staff->GetTopDistance()), ToDisplay(staff->GetBottomDistance()),
                ToDisplay(staff->GetLineDistance()));
  return CString(text);
}

void CQVFSpacingDlg::DisplaySystem() {
  // Refilling resets the scroll position, so the top row is noted here and restored below, unless
  // the new list is too short for it.
  const int top = m_list.GetTopIndex();
  m_list.SetRedraw(FALSE);
  m_list.ResetContent();
  CQVFSystem* line = Line();
  // Rows are added in staff order, so a row number is also the staff number for GetStaffOfNum; the
  // editing code relies on this.
  for (int i = 0; line != nullptr && i < line->GetNumOfStaffs(); ++i) {
    const int row = m_list.AddString(FormatItemString(i));
    m_list.EnableItem(unsigned(row), TRUE);
  }
  if (top > 0 && top < m_list.GetCount()) m_list.SetTopIndex(top);
  m_list.SetRedraw(TRUE);
  m_list.Invalidate();
}

void CQVFSpacingDlg::ShowValues() {
  m_bLoading = true;
  UpdateData(FALSE);
  m_bLoading = false;
}

void CQVFSpacingDlg::SetupSpins() {
  const double values[5] = {m_dTop, m_dBottom, m_dLine, m_dSystem, m_dTopModifier};
  // Rounding is needed since a product can fall just short of a whole number: 0.29 * 100 is
  // 28.999..., which plain truncation would turn into 28.
  for (int i = 0; i < 5; ++i) m_spins[i].SetPos(int(std::lround(values[i] * kValues[i].scale)));
}

void CQVFSpacingDlg::PostChangePrevNext() {
  // Opens the operation that PreChangePrevNext, OnOK or OnCancel has to close. It comes before any
  // edit, because Apply starts by cancelling an open operation.
  if (m_pOperator != nullptr) m_pOperator->BeginOperation(IDS_UNDO_SPACING);
  if (CQVFSystem* line = Line()) {
    m_dSystem = Rounded(ToDisplay(line->GetSystemDistance()), 10);
    const CSystem* first = line->GetFirstSystem();
    m_dTopModifier = Rounded(ToDisplay(first != nullptr ? first->GetFavouriteSystemParam(SYSTEM_TOP_OFFSET) : 0), 1);
  }
  DisplaySystem();
  ShowValues();
  SetupSpins();
}

// ---- Editing in place ------------------------------------------------------------------------

bool CQVFSpacingDlg::IsListEditMode() const {
  for (int id : {IDC_TOP, IDC_BOTTOM, IDC_LINE}) {
    CWnd* editor = GetDlgItem(id);
    if (editor != nullptr && editor->IsWindowVisible()) return true;
  }
  return false;
}

bool CQVFSpacingDlg::TryToBeginListEdit() {
  if (!UpdateData(TRUE)) return false;
  CRect cell;
  const int column = GetListCell(&m_list, &m_cell, &cell, TRUE);
  const int row = m_cell.y;
  if (row < 0 || row >= m_list.GetCount() || !m_list.IsItemEnabled(unsigned(row))) return false;
  // Number, name and abbreviation in columns 0 to 2 cannot be edited here.
  if (column < 3 || column > 5) return false;
  const int editId = kValues[column - 3].edit, spinId = kValues[column - 3].spin;
  CQVFSystem* line = Line();
  CQVFStaff* staff = line != nullptr ? line->GetStaffOfNum(row) : nullptr;
  if (staff == nullptr) return false;
  m_nSel = row;
  // All three values are loaded although one cell is edited, because LineDistances writes all
  // three back for the selected staff.
  m_dTop = Rounded(ToDisplay(staff->GetTopDistance()), 10);
  m_dBottom = Rounded(ToDisplay(staff->GetBottomDistance()), 10);
  m_dLine = Rounded(ToDisplay(staff->GetLineDistance()), 100);
  m_list.Invalidate();
  ShowValues();
  CRect spinRect = cell, editRect = cell;
  // The cell is split in two: one reaching from 200 to 255 gives the spin 240 to 255 and the edit
  // field 200 to 240.
  spinRect.left = cell.right - kSpinWidth;
  editRect.right = spinRect.left;
  BeginListEdit(&m_list, spinId, &spinRect);
  BeginListEdit(&m_list, editId, &editRect);
  if (CWnd* spin = GetDlgItem(spinId)) spin->ShowWindow(SW_SHOW);
  SetupSpins();
  return true;
}

// Closes whichever cell edit is visible but leaves m_nSel set, so a later change of the system
// distance still writes this staff's values.
void CQVFSpacingDlg::FinishEditMode() {
  UpdateData(TRUE);
  for (int i = 0; i < 3; ++i) {
    CWnd* editor = GetDlgItem(kValues[i].edit);
    if (editor == nullptr || !editor->IsWindowVisible()) continue;
    EndListEdit(&m_list, kValues[i].edit, POINT{i + 3, m_nSel});
    if (CWnd* spin = GetDlgItem(kValues[i].spin)) spin->ShowWindow(SW_HIDE);
  }
  DisplaySystem();
  if (m_nSel >= 0 && m_nSel < m_list.GetCount()) m_list.SetCurSel(m_nSel);
  m_list.EnableWindow(TRUE);
}

void CQVFSpacingDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  // With an edit open OnOK only closes that edit, so the click can go on to open another cell.
  if (IsListEditMode()) OnOK();
  CRect listRect = RectInDialog(&m_list);
  if (listRect.PtInRect(point)) {
    const CPoint inList(point.x - listRect.left, point.y - listRect.top);
    for (int row = m_list.GetTopIndex(); row < m_list.GetCount(); ++row) {
      CRect r;
      // Item rectangles are relative to the list, hence the converted point. Rows run downwards,
      // so the first one starting below the click ends the search.
      if (m_list.GetItemRect(row, &r) == LB_ERR || r.top > inList.y) break;
      if (inList.y < r.top || inList.y >= r.bottom) continue;
      if (m_list.GetCurSel() != row) {
        m_list.SetRedraw(FALSE);
        m_list.SetCurSel(row);
        m_list.SetRedraw(TRUE);
      }
      TryToBeginListEdit();
      break;
    }
  }
  CEMFPrevNextDialog::OnLButtonDown(nFlags, point);
}

// ---- Changes -----------------------------------------------------------------------------------

void CQVFSpacingDlg::OnSpinDeltaPos(NMHDR* hdr, LRESULT* result) {
  if (result != nullptr) *result = 0;
  if (hdr != nullptr) OnRangeDeltaPos(UINT(hdr->idFrom));
}

void CQVFSpacingDlg::OnRangeDeltaPos(UINT id) {
  const int i = SpinIndex(id);
  if (i < 0) return;
  char text[64];
  // The edit field's text is built from the spin's position: 25 at scale 10 becomes "2.5". Apply
  // then reads that text back through UpdateData.
  std::snprintf(text, sizeof text, kValues[i].format, double(m_spins[i].GetPos()) / kValues[i].scale);
  SetDlgItemText(kValues[i].edit, text);
  if (i < 3)
    OnChangeDist();
  else
    OnChangeSysSpacing();
}

void CQVFSpacingDlg::OnChangeDist() {
  // Without an open edit the three fields belong to no clicked cell, so their changes are ignored.
  // OnChangeSysSpacing has no such test, its fields being always in use.
  if (!m_bReady || m_bLoading || !IsListEditMode()) return;
  Apply(false);
  SetupSpins();
}

void CQVFSpacingDlg::OnChangeSysSpacing() {
  if (!m_bReady || m_bLoading) return;
  Apply(false);
  SetupSpins();
}

std::vector<CQVFSpacingDlg::Distances> CQVFSpacingDlg::LineDistances() {
  std::vector<Distances> values;
  CQVFSystem* line = Line();
  for (int i = 0; line != nullptr && i < line->GetNumOfStaffs(); ++i) {
    CQVFStaff* staff = line->GetStaffOfNum(i);
    if (i == m_nSel)
      values.push_back({ToLayout(m_dTop), ToLayout(m_dBottom), ToLayout(m_dLine)});
    else
      values.push_back({staff->GetTopDistance(), staff->GetBottomDistance(), staff->GetLineDistance()});
  }
  return values;
}

void CQVFSpacingDlg::Apply(bool toEnd) {
  if (m_pOperator == nullptr || !UpdateData(TRUE)) return;
  // Has to be read before the cancel, which takes the line back to its earlier distances. If staff
  // 0 was changed and staff 1 is now being edited, staff 0's new distances exist only in the line
  // and would be lost.
  const std::vector<Distances> values = LineDistances();
  // Everything the dialog did to the line since it came to it is taken
  // back and done again from the dialog's values.
  m_pOperator->CancelOperation();
  m_pOperator->BeginOperation(IDS_UNDO_SPACING);
  // The line is fetched again after the cancel, and the loop is bounded by both counts in case
  // they differ.
  if (CQVFSystem* line = Line()) {
    for (int i = 0; i < int(values.size()) && i < line->GetNumOfStaffs(); ++i)
      line->ChangeDistances(m_pOperator, i, values[size_t(i)].top, values[size_t(i)].bottom, values[size_t(i)].line,
                            toEnd);
    line->ChangeSystemDistance(m_pOperator, ToLayout(m_dSystem), toEnd);
    line->ChangeSystemTopModifier(m_pOperator, ToLayout(m_dTopModifier));
  }
  LayOutKeepingLine();
  RefreshEMFView();
}

void CQVFSpacingDlg::ApplyToPart() {
  // Brings the line itself up to the dialog's values first, since the loop below copies each
  // staff's distances from the line to the whole part.
  Apply(false);
  CQVFSystem* line = Line();
  CPart* part = m_pContext != nullptr ? m_pContext->GetPart() : nullptr;
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  if (line == nullptr || grid == nullptr || m_pOperator == nullptr) return;
  grid->SetSystemDistances(m_pOperator, ToLayout(m_dSystem));
  for (int i = 0; i < line->GetNumOfStaffs(); ++i) {
    CQVFStaff* staff = line->GetStaffOfNum(i);
    if (staff != nullptr && staff->GetStaff() != nullptr)
      staff->GetStaff()->SetDistances(m_pOperator, staff->GetTopDistance(), staff->GetBottomDistance(),
                                      staff->GetLineDistance());
  }
}

void CQVFSpacingDlg::OnCopyTo() {
  if (!UpdateData(TRUE)) return;
  if (m_nCopyScope == 0)
    Apply(true);
  else
    ApplyToPart();
  // Finishing the operation and opening a new one makes the copy an undo step of its own. A later
  // Cancel therefore leaves it in place.
  PreChangePrevNext();
  PostChangePrevNext();
  LayOutKeepingLine();
  RefreshEMFView();
}

// ---- Moving on and closing -------------------------------------------------------------------

BOOL CQVFSpacingDlg::PreChangePrevNext() {
  // OnOK closes just the cell edit here; the dialog stays open.
  if (IsListEditMode()) OnOK();
  // Cleared so that LineDistances does not write this staff's values to the same row of the next
  // line.
  m_nSel = -1;
  if (m_pOperator != nullptr) m_pOperator->FinishOperation();
  return TRUE;
}

// The changes are in the score already: nothing to ask.
BOOL CQVFSpacingDlg::PreChangePrevNextWithAsk() { return PreChangePrevNext(); }

void CQVFSpacingDlg::OnOK() {
  // The first OK with a cell edit open only ends that edit; the next one finishes the operation
  // and closes the dialog.
  if (IsListEditMode()) {
    FinishEditMode();
    return;
  }
  if (m_pOperator != nullptr) m_pOperator->FinishOperation();
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CQVFSpacingDlg::OnCancel() {
  // Only the open operation is taken back; lines left earlier were finished as steps of their own.
  // The layout still reflects the cancelled distances, so it is done again before closing.
  if (m_pOperator != nullptr) m_pOperator->CancelOperation();
  LayOutKeepingLine();
  RefreshEMFView();
  EndDialog(IDCANCEL);
}
