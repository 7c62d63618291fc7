/*
 * Shows a four-column tree of cells in a static control and lets the user edit it by buttons,
 * menus and dragging. All editing happens in m_workTree, a copy of m_tree; m_tree serves as the
 * reference for checks and for Reset, and is overwritten only when OK passes both checks. The
 * control draws the tree and hands its mouse messages to the dialog, which maps each point to a
 * column and row and then to a cell. A CScrStrucPos holds either a column and array index or a
 * column and matrix row, and the two must not be mixed. Handlers that change cells bring the rows
 * up to date with UpdateMatrix before they compute the scroll range and redraw.
 */
#include "ui/CScrStrucDlg.h"

#include <algorithm>
#include <iterator>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/Win32Windows.h"
#include "services/CGProperties.h"
#include "ui/CCheckedMessageBox.h"

namespace {

const COLORREF kCellColor = RGB(240, 255, 240);
const COLORREF kSelectedCellColor = RGB(240, 240, 255);
const COLORREF kSelectionColor = RGB(0, 0, 255);
const COLORREF kBackground = RGB(255, 255, 255);
const COLORREF kLineColor = RGB(0, 0, 0);

// Messages of OK's refusals, by VerifyTree's code, and the number each is
// formatted with (0: none).
const struct {
  // Indexed by the code itself, so the entries must stay in the order of the codes. Code 3, for
  // example, loads text 1154 and formats it with 32, while code 1 loads text 1152 as it is.
  UINT text;
  int number;
} kVerifyMessages[] = {{0, 0}, {1152, 0}, {1153, 0}, {1154, 32}, {1155, 3}, {1156, 4}, {1157, 0}};

const UINT kIdOriginal = 1163;
const UINT kIdOriginGone = 1159;
const UINT kIdCopyOf = 1158;
const UINT kIdNoContent = 1160;
const UINT kIdHasParent = 1161;
const UINT kIdNoParent = 1162;
const UINT kIdRefusedDrag = 1164;
const UINT kIdDoNotShowAgain = 124;

const LPCSTR kMoveCursor = reinterpret_cast<LPCSTR>(UINT_PTR(32646));

// With both Shift and Ctrl down neither helper is true, so the callers treat that click like one
// without keys.
bool ShiftAlone(UINT flags) { return (flags & MK_SHIFT) != 0 && (flags & MK_CONTROL) == 0; }
bool ControlAlone(UINT flags) { return (flags & MK_CONTROL) != 0 && (flags & MK_SHIFT) == 0; }

}  // namespace

// ---------------------------------------------------------------------------
// The brush stack

CBrushStack::~CBrushStack() {
  while (m_nDepth > 0) Pop();
}

// Saves the DC's brush and background colour beside the new brush so that Pop can put them back.
// Returns the new depth, or 0 when the stack was full. Without a DC the entry still counts, which
// keeps pushes and pops paired.
int CBrushStack::Push(COLORREF color) {
  if (m_nDepth >= kDepth) {
    // The stack is full: forget it without restoring.
    for (int i = 0; i < kDepth; ++i) {
      delete m_brushes[i];
      m_brushes[i] = nullptr;
    }
    m_nDepth = 0;
    return 0;
  }
  auto* brush = new CBrush(color);
  m_brushes[m_nDepth] = brush;
  m_saved[m_nDepth] = m_pDC != nullptr ? m_pDC->SelectObject(brush) : nullptr;
  m_savedBk[m_nDepth] = m_pDC != nullptr ? m_pDC->SetBkColor(color) : 0;
  return ++m_nDepth;
}

// Restores in reverse order of the pushes. The old brush goes back into the DC before the pushed
// one is deleted, because a GDI brush must not be deleted while it is selected. An empty stack
// returns 0 and changes nothing.
int CBrushStack::Pop() {
  if (m_nDepth == 0) return 0;
  --m_nDepth;
  if (m_pDC != nullptr) {
    if (m_saved[m_nDepth] != nullptr) m_pDC->SelectObject(m_saved[m_nDepth]);
    m_pDC->SetBkColor(m_savedBk[m_nDepth]);
  }
  delete m_brushes[m_nDepth];
  m_brushes[m_nDepth] = nullptr;
  return m_nDepth;
}

// ---------------------------------------------------------------------------
// The tree control

BEGIN_MESSAGE_MAP(CScrStrucCtrl, CStatic)
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CScrStrucCtrl::CScrStrucCtrl() : m_cellSize(0, kRowHeight) {
  m_font.CreateFont(12, 0, 0, 0, 300, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

// Takes an array position and gives client coordinates, already shifted by the scroll offset, so
// the rectangle may lie above or below the visible part. The height follows the number of sources:
// a cell with three of them covers three rows. rect is left alone when the cell does not exist.
bool CScrStrucCtrl::GetCellRect(CRect& rect, const CScrStrucPos& cell) const {
  if (m_pTree == nullptr || !m_pTree->IsValid(cell)) return false;
  const CScrStrucElem& e = m_pTree->Elem(cell);
  rect.left = cell.col * m_cellSize.cx;
  rect.right = rect.left + m_cellSize.cx - kGap;
  rect.top = e.m_nRow * kRowHeight;
  rect.bottom = rect.top + kRowHeight * static_cast<int>(e.m_src.size());
  // The one pixel taken off each side is where OnDraw puts the frame of a selected cell.
  rect.DeflateRect(1, 1);
  rect.OffsetRect(0, -m_viewRect.top);
  return true;
}

// Gives a matrix position, whose idx is a row and not an array index. The row is not checked
// against the tree, so success does not mean that a cell is there; callers that need one go on to
// MatrixToArray. The gap at the right of each column and columns that are not shown belong to no
// position.
bool CScrStrucCtrl::Locate(CScrStrucPos& mat, CPoint point) const {
  mat = CScrStrucPos();
  if (m_pTree == nullptr || m_cellSize.cx <= 0 || point.x < 1) return false;
  const int col = point.x / m_cellSize.cx;
  if (point.x >= (col + 1) * m_cellSize.cx - kGap || col >= m_pTree->m_nShownCols) return false;
  const int y = point.y + m_viewRect.top;
  if (y < 0) return false;
  mat = CScrStrucPos(col, y / kRowHeight);
  return true;
}

BOOL CScrStrucCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CScrStrucCtrl::OnDraw(CDC* pDC) {
  if (pDC == nullptr) return;
  CRect client;
  GetClientRect(&client);
  // Drawing covers the whole control, so nothing needs erasing first.
  CBrush background(kBackground);
  pDC->FillRect(&client, &background);
  if (m_pTree == nullptr) return;
  CFont* oldFont = pDC->SelectObject(&m_font);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  CPen line(PS_SOLID, 1, kLineColor);
  CPen selectionLine(PS_SOLID, 2, kSelectionColor);
  CPen* oldPen = pDC->SelectObject(&line);
  CBrushStack brushes(pDC);
  // This brush stays at the bottom of the stack for the whole drawing. A selected cell pushes its
  // own colour on top and pops it after its text, so the next cell finds this one again.
  brushes.Push(kCellColor);
  CBrush selectionFrame(kSelectionColor);
  const int viewHeight = m_viewRect.Height();
  for (int col = 0; col < m_pTree->m_nShownCols && col < CScrStrucTree::kColumns; ++col) {
    for (int i = 0; i < m_pTree->Col(col).GetSize(); ++i) {
      const CScrStrucPos cell(col, i);
      const CScrStrucElem& e = m_pTree->Elem(cell);
      CRect r;
      if (!GetCellRect(r, cell)) continue;
      // Only the box and its text are skipped for a cell out of view. The line to its parent is
      // still drawn below, since it can cross the visible part when one end, or both, lie outside.
      if (r.bottom > 0 && r.top < viewHeight) {
        if (e.IsSel()) {
          CRect frame = r;
          frame.InflateRect(1, 1);
          pDC->FrameRect(&frame, &selectionFrame);
          brushes.Push(kSelectedCellColor);
        }
        pDC->Rectangle(&r);
        pDC->SetTextColor(e.m_color);
        for (size_t n = 0; n < e.m_names.size(); ++n) {
          const int top = r.top + 1 + static_cast<int>(n) * CScrStrucCtrl::kRowHeight;
          // Each name gets one row and is also cut off two pixels above the bottom of the box.
          // Names beyond the rows of the cell end up with an empty clip rectangle and are not
          // drawn.
          CRect clip(r.left + 2, top, r.right, std::min(top + kRowHeight, r.bottom - 2));
          if (clip.bottom > clip.top) pDC->ExtTextOut(r.left + 2, top, ETO_CLIPPED, &clip, e.m_names[n], nullptr);
        }
        if (e.IsSel()) brushes.Pop();
      }
      CScrStrucPos parent;
      CRect pr;
      if (m_pTree->FindParent(parent, cell) && GetCellRect(pr, parent)) {
        // The line runs from the middle of the cell's left edge to the middle of the parent's
        // right edge, one column to the left. For a selected cell the wide coloured line comes
        // first and the thin black one on top, so the colour shows as a border.
        const CPoint from(r.left, (r.top + r.bottom) / 2);
        const CPoint to(pr.right + 1, (pr.top + pr.bottom) / 2);
        if (e.IsSel()) {
          pDC->SelectObject(&selectionLine);
          pDC->MoveTo(from);
          pDC->LineTo(to);
          pDC->SelectObject(&line);
        }
        pDC->MoveTo(from);
        pDC->LineTo(to);
      }
    }
  }
  // The DC must get its own brush and pen back before the local ones are destroyed at the end of
  // the method.
  brushes.Pop();
  pDC->SelectObject(oldPen);
  pDC->SetBkMode(oldMode);
  if (oldFont != nullptr) pDC->SelectObject(oldFont);
}

// Goes through screen coordinates, as the control and the dialog have different origins. The
// dialog's mouse handlers expect dialog coordinates, whether a message came from the control or
// from the dialog itself, and DlgToCtl turns them back.
CPoint CScrStrucCtrl::ToDialog(CPoint point) const {
  if (m_pDlg == nullptr) return point;
  ClientToScreen(&point);
  m_pDlg->ScreenToClient(&point);
  return point;
}

void CScrStrucCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pDlg != nullptr) m_pDlg->OnLButtonDown(nFlags, ToDialog(point));
}

void CScrStrucCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_pDlg != nullptr) m_pDlg->OnLButtonUp(nFlags, ToDialog(point));
}

void CScrStrucCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (m_pDlg != nullptr) m_pDlg->OnLButtonDblClk(nFlags, ToDialog(point));
}

void CScrStrucCtrl::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_pDlg != nullptr) m_pDlg->OnMouseMove(nFlags, ToDialog(point));
}

void CScrStrucCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
  if (m_pDlg != nullptr) m_pDlg->OnRButtonDown(nFlags, ToDialog(point));
}

// ---------------------------------------------------------------------------
// The cell's information

CScrStrucInfoDlg::CScrStrucInfoDlg(CWnd* parent) : CDialog(UINT(IDD), parent) {}

void CScrStrucInfoDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_INFO, m_strInfo);
  DDX_Text(pDX, IDC_NAME, m_strName);
}

BOOL CScrStrucInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* name = GetDlgItem(IDC_NAME)) name->EnableWindow(m_bEditable);
  return TRUE;
}

// ---------------------------------------------------------------------------
// The editor

BEGIN_MESSAGE_MAP(CScrStrucDlg, CDialog)
  ON_COMMAND(CScrStrucDlg::IDC_INSERT, OnInsert)
  ON_COMMAND(CScrStrucDlg::IDC_DELETE, OnDelete)
  ON_COMMAND(CScrStrucDlg::IDC_DUPLICATE, OnDuplicate)
  ON_COMMAND(CScrStrucDlg::IDC_RESET, OnReset)
  ON_COMMAND(CScrStrucDlg::IDC_ARRANGE, OnArrange)
  ON_COMMAND(CScrStrucDlg::IDC_MERGE, OnMerge)
  ON_COMMAND(CScrStrucDlg::IDC_JOIN, OnJoin)
  ON_COMMAND(CScrStrucDlg::IDC_SHOW_VOICES, OnShowVoices)
  ON_COMMAND_RANGE(CScrStrucDlg::ID_INSERT_FIRST, CScrStrucDlg::ID_INSERT_LAST, OnRangeInsert)
  ON_COMMAND(CScrStrucDlg::ID_ITEM_INFO, OnItemInfo)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

CScrStrucDlg::CScrStrucDlg(CWnd* parent) : CDialog(UINT(IDD), parent) {
  m_workTree.m_nShownCols = 4;
  m_click.Clear();
}

void CScrStrucDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SCROLL, m_scrollBar);
  DDX_Control(pDX, IDC_TREE, m_treeCtrl);
}

// The number of shown columns is kept because it follows the Show Voices check box and not the
// imported tree; otherwise Reset would put the two out of step. The rows are computed anew for the
// copied cells.
void CScrStrucDlg::ImportTree() {
  const int shown = m_workTree.m_nShownCols;
  m_workTree.CopyColumns(m_tree);
  m_workTree.m_nShownCols = shown;
  m_workTree.UpdateMatrix();
}

// Must run only after both checks in OnOK, because it replaces the tree that VerifyTreeWithOrgTree
// and Reset rely on.
void CScrStrucDlg::ExportTree() {
  m_tree.CopyColumns(m_workTree);
  m_tree.m_nShownCols = m_workTree.m_nShownCols;
  m_tree.m_nRows = m_workTree.m_nRows;
}

// The base call comes first: its data exchange attaches m_treeCtrl and m_scrollBar to their
// windows, and the lines after it need the size of the control.
BOOL CScrStrucDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ImportTree();
  m_treeCtrl.m_pTree = &m_workTree;
  m_treeCtrl.m_pDlg = this;
  CRect client;
  m_treeCtrl.GetClientRect(&client);
  m_treeCtrl.m_viewRect = client;
  // The last column has no gap after it, so the gap is added once before dividing: four columns
  // less one gap fill the client width, up to rounding. The width stays a quarter when only three
  // columns are shown.
  m_treeCtrl.m_cellSize.cx = (client.Width() + CScrStrucCtrl::kGap) / 4;
  SetScrollMetrics(false);
  CheckDlgButton(IDC_SHOW_VOICES, m_workTree.m_nShownCols == 4 ? 1 : 0);
  GrayOut();
  // Runs OnArrange through the message map, and returns only when it is done, so the dialog opens
  // with an arranged tree.
  SendMessage(WM_COMMAND, IDC_ARRANGE, 0);
  return TRUE;
}

void CScrStrucDlg::RedrawTree() {
  if (m_treeCtrl.GetSafeHwnd() != nullptr) m_treeCtrl.Invalidate(FALSE);
}

// Must follow each change of the selection, since the buttons depend on how many cells are
// selected and in which column. Column 3 holds the voices, and one selected voice rules out
// everything that adds or combines cells. When nothing is selected, first holds no usable column,
// but the tests for n >= 2 come before it is read.
void CScrStrucDlg::GrayOut() {
  const int n = m_workTree.CountSelection();
  bool voiceSelected = false;
  for (const CScrStrucElem& e : m_workTree.Col(3).m_elems) voiceSelected = voiceSelected || e.IsSel();
  CScrStrucPos first;
  m_workTree.FindFirstSelection(first);
  auto enable = [this](int id, bool on) {
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
  };
  enable(IDC_INSERT, n < 2 && !voiceSelected);
  enable(IDC_DELETE, n > 0);
  enable(IDC_DUPLICATE, n == 1 && !voiceSelected);
  enable(IDC_MERGE, n >= 2 && !voiceSelected && (first.col == 0 || first.col == 1));
  enable(IDC_JOIN, n >= 2 && !voiceSelected && first.col == 1);
  enable(IDC_RESET, true);
  enable(IDC_ARRANGE, true);
  enable(IDC_SHOW_VOICES, true);
}

// Returns whether the content is higher than the view. It needs current row numbers, so
// UpdateMatrix goes first after a change. When everything fits, the view moves back to the top, as
// the disabled scroll bar could no longer bring it there.
bool CScrStrucDlg::SetScrollMetrics(bool redraw) {
  const int page = m_treeCtrl.m_viewRect.Height();
  int content = m_workTree.m_nRows * CScrStrucCtrl::kRowHeight;
  const CScrStrucArr& voices = m_workTree.Col(3);
  // The last voice may reach below the last counted row. With 10 rows and a last voice spanning 3,
  // the content is 10 + 3 - 1 = 12 rows high.
  if (voices.GetSize() > 0)
    content = (m_workTree.m_nRows + voices[voices.GetSize() - 1].GetSpan() - 1) * CScrStrucCtrl::kRowHeight;
  const bool scrolls = page < content;
  if (!scrolls) m_treeCtrl.m_viewRect.OffsetRect(0, -m_treeCtrl.m_viewRect.top);
  if (m_scrollBar.GetSafeHwnd() != nullptr) {
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = content;
    info.nPage = static_cast<UINT>(std::max(page, 0));
    info.nPos = m_treeCtrl.m_viewRect.top;
    if (scrolls) m_scrollBar.SetScrollInfo(&info, redraw ? TRUE : FALSE);
    m_scrollBar.EnableWindow(scrolls ? TRUE : FALSE);
  }
  return scrolls;
}

// Shifts the view by the smallest distance that shows the whole row, and returns whether it moved.
// Only m_viewRect changes here; the caller has to update the scroll bar and redraw.
bool CScrStrucDlg::MakeVisible(int row) {
  CRect& view = m_treeCtrl.m_viewRect;
  const int top = row * CScrStrucCtrl::kRowHeight;
  const int bottom = (row + 1) * CScrStrucCtrl::kRowHeight;
  if (top < view.top) {
    view.OffsetRect(0, top - view.top);
    return true;
  }
  if (bottom > view.bottom) {
    view.OffsetRect(0, bottom - view.bottom);
    return true;
  }
  return false;
}

void CScrStrucDlg::ShowAtRow(int row) {
  MakeVisible(row);
  m_workTree.UpdateMatrix();
  SetScrollMetrics(true);
  RedrawTree();
}

// Returns false for a point outside the control and then leaves out unchanged. During a drag the
// mouse is captured, so such points do arrive.
bool CScrStrucDlg::DlgToCtl(CPoint& out, CPoint point) const {
  if (m_treeCtrl.GetSafeHwnd() == nullptr) return false;
  CPoint p = point;
  ClientToScreen(&p);
  m_treeCtrl.ScreenToClient(&p);
  CRect client;
  m_treeCtrl.GetClientRect(&client);
  if (!client.PtInRect(p)) return false;
  out = p;
  return true;
}

void CScrStrucDlg::OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  if (pScrollBar != &m_scrollBar) {
    CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  m_scrollBar.GetScrollInfo(&info);
  // The largest position a Windows scroll bar can reach is nMax - nPage + 1. With a maximum of 600
  // and a page of 200 that is 401; a page larger than the range gives 0.
  const int last = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
  int pos = m_treeCtrl.m_viewRect.top;
  switch (nSBCode) {
    case SB_LINEUP: pos -= CScrStrucCtrl::kRowHeight; break;
    case SB_LINEDOWN: pos += CScrStrucCtrl::kRowHeight; break;
    case SB_PAGEUP:
    case SB_TOP: pos = 0; break;
    case SB_PAGEDOWN:
    case SB_BOTTOM: pos = last; break;
    case SB_THUMBTRACK: pos = nPos; break;
    // Other codes, such as the end of scrolling, need nothing, because the view has already
    // followed the thumb while it was dragged.
    default: return;
  }
  pos = std::clamp(pos, 0, last);
  if (pos == m_treeCtrl.m_viewRect.top) return;
  m_treeCtrl.m_viewRect.OffsetRect(0, pos - m_treeCtrl.m_viewRect.top);
  m_scrollBar.SetScrollPos(pos);
  RedrawTree();
}

// ---------------------------------------------------------------------------
// Commands

void CScrStrucDlg::OnInsert() {
  // With a selection, the new cell goes into the column and row of the first selected cell. That
  // cell is known by its array index, while Insert wants a matrix row, hence the conversion.
  // Without a selection a menu asks for the column, and its command arrives in OnRangeInsert.
  CScrStrucPos first;
  if (m_workTree.FindFirstSelection(first)) {
    CScrStrucPos mat;
    m_workTree.ArrayToMatrix(mat, first);
    Insert(mat.col, mat.idx);
    return;
  }
  CMenu menu;
  if (!menu.LoadMenu(IDR_INSERT_MENU)) return;
  CRect button;
  if (CWnd* w = GetDlgItem(IDC_INSERT)) w->GetWindowRect(&button);
  menu.TrackPopupMenu(0, button.left, button.bottom, this);
  menu.DestroyMenu();
}

// The distance from the first command ID is the column: ID_INSERT_FIRST + 2 inserts into column 2,
// at row 0.
void CScrStrucDlg::OnRangeInsert(UINT id) { Insert(static_cast<int>(id) - ID_INSERT_FIRST, 0); }

// Leaves the new cell as the only selected one. When InsertCell refuses, the tree gets no new
// cell, but the old selection is already gone.
void CScrStrucDlg::Insert(int col, int row) {
  m_workTree.UnselectAll(-1);
  const int index = m_workTree.InsertCell(CScrStrucPos(col, row));
  if (index < 0) return;
  CScrStrucArr& arr = m_workTree.Col(col);
  CScrStrucElem* selected = &arr[index];
  if (col >= 1) {
    // The new cell joins the parent of the last other cell in its column that has one. If there is
    // none, it takes the first cell of the column to the left, and if that column is empty too, it
    // stays without a parent (-1).
    int parent = -1;
    for (int i = arr.GetSize() - 1; i >= 0 && parent < 0; --i)
      if (i != index && arr[i].m_nParent >= 0) parent = arr[i].m_nParent;
    if (parent < 0 && m_workTree.Col(col - 1).GetSize() > 0) parent = m_workTree.Col(col - 1)[0].m_nID;
    arr[index].m_nParent = static_cast<int16_t>(parent);
  } else {
    // A new document gets its first score part at once.
    const int16_t docId = arr[index].m_nID;
    const int part = m_workTree.InsertCell(CScrStrucPos(1, row));
    if (part >= 0) m_workTree.Col(1)[part].m_nParent = docId;
    // Fetched again by index, so that no pointer taken before the second InsertCell is used after
    // it.
    selected = &m_workTree.Col(0)[index];
  }
  selected->SetSel(true);
  m_workTree.UpdateMatrix();
  // OnArrange already updates the scroll range and redraws, so only the buttons are left to do.
  if (col == 0) {
    OnArrange();
    GrayOut();
    return;
  }
  SetScrollMetrics(true);
  RedrawTree();
  GrayOut();
}

void CScrStrucDlg::OnDelete() {
  CScrStrucPos pos;
  if (!m_workTree.FindFirstSelection(pos)) return;
  int removed = 0;
  // Removing a cell shifts the later ones down: look again at the same index.
  while (m_workTree.FindNextSelection(pos)) removed += m_workTree.RemoveBranch(pos);
  if (removed == 0) return;
  m_workTree.UpdateMatrix();
  SetScrollMetrics(true);
  RedrawTree();
  GrayOut();
}

// Copies the first selected cell with its branch to the row below it. The copy then becomes the
// only selection, so pressing the button again duplicates the copy.
void CScrStrucDlg::OnDuplicate() {
  CScrStrucPos first;
  if (!m_workTree.FindFirstSelection(first)) return;
  const int row = m_workTree.Elem(first).m_nRow;
  const int copy = m_workTree.DuplicateBranch(first, CScrStrucPos(first.col, row + 1));
  if (copy < 0) return;
  m_workTree.UnselectAll(-1);
  m_workTree.Col(first.col)[copy].SetSel(true);
  m_workTree.UpdateMatrix();
  SetScrollMetrics(true);
  RedrawTree();
  GrayOut();
}

void CScrStrucDlg::OnMerge() {
  // Merging hands the children of the other selected cells to the first one. Each child branch is
  // duplicated with the first cell's ID as parent, then the emptied cell's old branch is removed
  // whole. With A owning a, B owning b and c, and C owning nothing, A ends up with a, b and c, B
  // is gone and C stays.
  CScrStrucPos first;
  if (!m_workTree.FindFirstSelection(first)) return;
  const int col = first.col;
  if (col + 1 >= CScrStrucTree::kColumns) return;
  CScrStrucElem& f = m_workTree.Elem(first);
  // Unselected so that the search below finds only the cells to be merged into it.
  f.SetSel(false);
  const int16_t firstId = f.m_nID;
  CScrStrucPos next(col, 0);
  while (m_workTree.FindNextSelection(next)) {
    CScrStrucPos n = next;
    const std::vector<int> children = m_workTree.Children(n);
    for (int child : children) {
      const CScrStrucPos childPos(col + 1, child);
      const int copy =
          m_workTree.DuplicateBranch(childPos, CScrStrucPos(col + 1, m_workTree.Elem(childPos).m_nRow));
      if (copy >= 0) m_workTree.Col(col + 1)[copy].m_nParent = firstId;
    }
    // Removing a branch moves the next cell to the same index, so next stays. A cell without
    // children is kept, and it has to be unselected and stepped over for the loop to end.
    if (!children.empty()) {
      m_workTree.RemoveBranch(n);
    } else {
      m_workTree.Elem(n).SetSel(false);
      ++next.idx;
    }
  }
  OnArrange();
  GrayOut();
}

void CScrStrucDlg::OnJoin() {
  // Unlike merging, joining combines the children themselves: JoinBranch matches each child of a
  // further part with the first part's children, by name. The first part then takes over the
  // sources and names of the other, which is removed.
  CScrStrucPos first;
  if (!m_workTree.FindFirstSelection(first) || first.col != 1) return;
  m_workTree.Elem(first).SetSel(false);
  const int16_t firstId = m_workTree.Elem(first).m_nID;
  // Running total of sources: a first part with 2 and a second with 1 give 3, the number handed to
  // JoinBranch and FillChildBranches for that round.
  int segments = static_cast<int>(m_workTree.Elem(first).m_src.size());
  CScrStrucPos next(1, 0);
  while (m_workTree.FindNextSelection(next)) {
    const CScrStrucPos n = next;
    segments += static_cast<int>(m_workTree.Elem(n).m_src.size());
    // The first score part may have moved in its column: find it again.
    const CScrStrucPos target(1, m_workTree.Col(1).FindIdx(firstId));
    int joined = 0;
    for (int child : m_workTree.Children(n)) {
      CScrStrucPos childPos(2, child);
      const CScrStrucPos mat(2, m_workTree.Elem(childPos).m_nRow);
      const int got = m_workTree.JoinBranch(childPos, mat, target, segments, kJoinByName);
      if (got < 0) continue;
      m_workTree.Col(2)[got].m_nParent = firstId;
      ++joined;
    }
    if (joined > 0) {
      // A copy and not a reference, so that its sources, names and ID do not depend on the element
      // keeping its place in the column.
      const CScrStrucElem source = m_workTree.Elem(n);
      CScrStrucElem& f = m_workTree.Col(1)[m_workTree.Col(1).FindIdx(firstId)];
      f.m_src.insert(f.m_src.end(), source.m_src.begin(), source.m_src.end());
      f.m_names.insert(f.m_names.end(), source.m_names.begin(), source.m_names.end());
      m_workTree.RemoveBranch(CScrStrucPos(1, m_workTree.Col(1).FindIdx(source.m_nID)));
      next.idx = 0;  // the column moved up: search again from the top
    } else {
      m_workTree.Elem(n).SetSel(false);
      ++next.idx;
    }
    m_workTree.FillChildBranches(CScrStrucPos(1, m_workTree.Col(1).FindIdx(firstId)), segments);
  }
  OnArrange();
  GrayOut();
}

// Drops every edit since the dialog opened, which works because nothing before OK writes to
// m_tree.
void CScrStrucDlg::OnReset() {
  ImportTree();
  SetScrollMetrics(true);
  RedrawTree();
  GrayOut();
  OnArrange();
}

// The rows have to be computed after the arranging and before the scroll range, which is based on
// them. The buttons are not updated here; a caller that changed the selection calls GrayOut
// itself.
void CScrStrucDlg::OnArrange() {
  m_workTree.Arrange();
  m_workTree.UpdateMatrix();
  SetScrollMetrics(true);
  RedrawTree();
}

// Changes only how many columns are shown. The voices stay in the tree, and a selected one still
// counts in GrayOut while hidden.
void CScrStrucDlg::OnShowVoices() {
  m_workTree.m_nShownCols = IsDlgButtonChecked(IDC_SHOW_VOICES) != 0 ? 4 : 3;
  m_workTree.UpdateMatrix();
  SetScrollMetrics(true);
  RedrawTree();
  GrayOut();
}

void CScrStrucDlg::OnItemInfo() {
  CScrStrucPos first;
  if (!m_workTree.FindFirstSelection(first)) return;
  CScrStrucInfoDlg dialog(this);
  {
    // The reference lives only in this block and is not used after the dialog has run, as the tree
    // may have changed by then.
    const CScrStrucElem& e = m_workTree.Elem(first);
    const CString joined = e.JoinedNames();
    dialog.m_strName = joined;
    dialog.m_bEditable = first.col != 3;
    if (e.m_src.empty()) {
      dialog.m_strInfo.LoadString(kIdNoContent);
    } else {
      CString line;
      // A cell whose first source is its own ID is an original. Otherwise the source is looked up
      // in the same column: a cell with ID 7 and first source 3 counts as a copy while cell 3 is
      // there, and gets the text kIdOriginGone once it has been removed.
      if (e.m_src.front() == e.m_nID)
        line.LoadString(kIdOriginal);
      else if (m_workTree.Col(first.col).FindIdx(e.m_src.front()) < 0)
        line.LoadString(kIdOriginGone);
      else
        line.Format(kIdCopyOf, joined.GetString());
      CString second;
      CScrStrucPos parent;
      if (m_workTree.FindParent(parent, first))
        second.Format(kIdHasParent, joined.GetString());
      else
        second.LoadString(kIdNoParent);
      dialog.m_strInfo = line + second;
      dialog.m_strInfo.Replace('\r', '\n');
    }
  }
  RunInfoDialog(dialog);
  // The cell may have gone while the dialog ran: look again.
  if (m_workTree.IsValid(first)) m_workTree.Elem(first).m_names.assign(1, dialog.m_strName);
  RedrawTree();
}

// The tree is first checked by itself and only then against m_tree. If either check fails, the
// dialog stays open with m_tree unchanged, and the cell in question is scrolled into view before
// the message appears.
void CScrStrucDlg::OnOK() {
  m_workTree.ReorderAll();
  CScrStrucPos bad;
  int code = m_workTree.VerifyTree(bad);
  if (code == CScrStrucTree::kVerifyOK) code = m_workTree.VerifyTreeWithOrgTree(m_tree, bad);
  if (code == CScrStrucTree::kVerifyOK) {
    ExportTree();
    CDialog::OnOK();
    return;
  }
  if (m_workTree.IsValid(bad)) MakeVisible(m_workTree.Elem(bad).m_nRow);
  m_workTree.UpdateMatrix();
  SetScrollMetrics(true);
  RedrawTree();
  GrayOut();
  CString text;
  // A code outside the table leaves the text empty instead of reading past its end.
  if (code > 0 && code < static_cast<int>(std::size(kVerifyMessages))) {
    if (kVerifyMessages[code].number != 0)
      text.Format(kVerifyMessages[code].text, kVerifyMessages[code].number);
    else
      text.LoadString(kVerifyMessages[code].text);
  }
  AfxMessageBox(text, MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------------------
// The mouse

void CScrStrucDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  m_click.Clear();
  CPoint local;
  if (!DlgToCtl(local, point)) {
    CDialog::OnLButtonDown(nFlags, point);
    return;
  }
  CScrStrucPos mat;
  CScrStrucPos cell;
  if (m_treeCtrl.Locate(mat, local) && m_workTree.MatrixToArray(cell, mat, true)) {
    CScrStrucElem& e = m_workTree.Elem(cell);
    m_click.m_cell = cell;
    m_click.m_mat = mat;
    // The count and the flag record the state before this press changes anything. OnLButtonUp
    // needs them to tell a first click on a cell from a click on one already selected.
    m_click.m_nSelCount = m_workTree.CountSelection();
    if (e.IsSel()) m_click.m_nFlags |= CClickState::kWasSelected;
    m_lastMove = mat;
    // Pressing on a selected cell leaves the selection alone, so that several cells can be dragged
    // together. What a plain click does to it is decided on release.
    if (!e.IsSel()) {
      CScrStrucPos first;
      const bool haveFirst = m_workTree.FindFirstSelection(first);
      // A range is possible only within one column. With the first selection in another column, a
      // Shift click selects just the cell, like a plain one.
      if (ShiftAlone(nFlags) && haveFirst && first.col == cell.col) {
        m_workTree.UnselectAll(-1);
        m_workTree.SelectCells(first, cell);
      } else if (ControlAlone(nFlags)) {
        m_workTree.UnselectAll(cell.col);
        e.SetSel(true);
      } else {
        m_workTree.UnselectAll(-1);
        e.SetSel(true);
      }
    }
    // Keeps the moves and the release coming to the control when the pointer leaves it;
    // OnLButtonUp gives the capture back.
    m_treeCtrl.SetCapture();
    ::SetCursor(::LoadCursorA(nullptr, kMoveCursor));
  } else if ((nFlags & MK_CONTROL) == 0) {
    m_workTree.UnselectAll(-1);
  }
  RedrawTree();
}

// Windows sends this in place of the second button press. Treating it as a press lets quick clicks
// toggle a cell and a drag start from a double click.
void CScrStrucDlg::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CPoint local;
  if (DlgToCtl(local, point)) {
    OnLButtonDown(nFlags, point);
    return;
  }
  CDialog::OnLButtonDblClk(nFlags, point);
}

void CScrStrucDlg::OnMouseMove(UINT nFlags, CPoint point) {
  CPoint local;
  if (!m_click.IsPressed() || !DlgToCtl(local, point)) {
    CDialog::OnMouseMove(nFlags, point);
    return;
  }
  CScrStrucPos mat;
  // The drag works in whole cells: nothing happens until the pointer reaches another column or
  // row.
  if (!m_treeCtrl.Locate(mat, local) || mat == m_lastMove) return;
  bool moved = false;
  const int pressedCol = m_click.m_cell.col;
  if (mat.col == pressedCol && m_workTree.IsValid(m_click.m_cell)) {
    // Measured from the cell's present row and not from the last pointer position, so a move that
    // was refused is made up for later. With the cell in row 4 and the pointer in row 6, the
    // selection is asked to move by 2.
    const int delta = mat.idx - m_workTree.Elem(m_click.m_cell).m_nRow;
    if (delta != 0 && m_workTree.MoveSelection(pressedCol, delta)) {
      m_click.m_nFlags |= CClickState::kChanged;
      moved = true;
      MakeVisible(m_workTree.Elem(m_click.m_cell).m_nRow);
    }
  } else if (mat.col == pressedCol - 1) {
    CScrStrucPos parent;
    if (m_workTree.MatrixToArray(parent, mat, true)) {
      const CScrStrucTree before(m_workTree);
      const int16_t parentId = m_workTree.Elem(parent).m_nID;
      for (CScrStrucElem& e : m_workTree.Col(pressedCol).m_elems)
        if (e.IsSel()) e.m_nParent = parentId;
      CScrStrucPos bad;
      if (m_workTree.VerifyTreeWithOrgTree(m_tree, bad) == CScrStrucTree::kVerifyOK) {
        m_click.m_nFlags |= CClickState::kChanged;
        moved = true;
      } else {
        ::MessageBeep(MB_ICONASTERISK);
        m_workTree.CopyColumns(before);
        // Ends the drag, so further moves are ignored until the next press. The explanation waits
        // for OnLButtonUp, when the button is up and the capture is released.
        m_click.Clear();
        m_nRefusedDrag = 1;
      }
    }
  }
  m_lastMove = mat;
  // Lets a drag scroll the view when it reaches a row that is only partly visible.
  const bool scrolled = MakeVisible(mat.idx);
  if (!moved && !scrolled) return;
  m_workTree.UpdateMatrix();
  SetScrollMetrics(true);
  RedrawTree();
}

void CScrStrucDlg::OnLButtonUp(UINT nFlags, CPoint point) {
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  CPoint local;
  CScrStrucPos mat;
  if (m_click.IsPressed() && DlgToCtl(local, point) && m_treeCtrl.Locate(mat, local)) {
    // A press that moved or reparented cells was a drag, and its selection stays as it is. Only a
    // plain click goes on to change it.
    if ((m_click.m_nFlags & CClickState::kChanged) == 0 && m_workTree.IsValid(m_click.m_cell)) {
      CScrStrucElem& e = m_workTree.Elem(m_click.m_cell);
      const bool wasSelected = (m_click.m_nFlags & CClickState::kWasSelected) != 0;
      if (ShiftAlone(nFlags)) {
        // The range is already selected.
      } else if (ControlAlone(nFlags)) {
        // A cell that was not selected before was already added on the press, so only one that was
        // selected is switched off here.
        if (wasSelected) e.SetSel(false);
      } else {
        m_workTree.UnselectAll(-1);
        // A plain click on the only selected cell unselects it. With three cells selected it
        // leaves just the clicked one.
        e.SetSel(!(wasSelected && m_click.m_nSelCount <= 1));
      }
    }
    RedrawTree();
  } else {
    CDialog::OnLButtonUp(nFlags, point);
  }
  CWnd::ReleaseCapture();
  // Comes after the capture is released, so that the message box gets the mouse. Ticking its check
  // box turns the preference off, and later refusals only beep.
  if (m_nRefusedDrag != 0 && g_Properties.GetOwner() != nullptr &&
      g_Properties->GetPropertyValue_bool(kPrefRefusedDragMessage)) {
    if (ShowRefusedDragMessage()) g_Properties->SetPropertyValue_bool(kPrefRefusedDragMessage, false);
  }
  m_nRefusedDrag = 0;
  GrayOut();
  // Cleared last, because the tests above still read the pressed cell and its flags.
  m_click.Clear();
}

bool CScrStrucDlg::ShowRefusedDragMessage() {
  CCheckedMessageBox box(this);
  box.DoMessageBox(CCheckedMessageBox::kAppTitleId, kIdRefusedDrag, kIdDoNotShowAgain, MB_ICONINFORMATION, 0);
  return box.m_nChecked != 0;
}

void CScrStrucDlg::OnRButtonDown(UINT nFlags, CPoint point) {
  CPoint local;
  if (!DlgToCtl(local, point)) {
    CDialog::OnRButtonDown(nFlags, point);
    return;
  }
  CScrStrucPos mat;
  CScrStrucPos cell;
  if (m_treeCtrl.Locate(mat, local) && m_workTree.MatrixToArray(cell, mat, true)) {
    // The cell is selected before the menu opens because the menu's commands act on the selection
    // and not on the pointer position.
    m_workTree.UnselectAll(cell.col);
    m_workTree.Elem(cell).SetSel(true);
    RedrawTree();
    // Paints the new selection at once, as the menu stays open until the user chooses or dismisses
    // it.
    if (m_treeCtrl.GetSafeHwnd() != nullptr) m_treeCtrl.UpdateWindow();
    CMenu menu;
    if (menu.LoadMenu(IDR_CELL_MENU)) {
      CPoint screen = point;
      ClientToScreen(&screen);
      menu.TrackPopupMenu(0, screen.x, screen.y, this);
      menu.DestroyMenu();
    }
  }
  RedrawTree();
  GrayOut();
}
