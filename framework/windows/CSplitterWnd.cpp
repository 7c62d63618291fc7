// CSplitterWnd: creation over a SplitView, the pane grid, the top pane, and
// the scrolling and commands it passes on.
#include "framework/windows/CSplitterWnd.h"

#include <algorithm>
#include <cmath>

#include "framework/drawing/CDC.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/CException.h"
#include "framework/windows/CCreateContext.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CScrollView.h"
#include "framework/windows/CView.h"
#include "framework/windows/SplitView.h"
#include "framework/windows/Win32Windows.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

// Arranges panes in a grid on top of one SplitView, with a horizontal bar shared by each column
// and a vertical bar shared by each row. Panes and bars are found by control ID, so the IDs must
// match the grid whenever rows or columns go. CreateCommon builds the platform view, the size
// records and the bars; CreateView then fills the cells and registers pane views with the
// SplitView as tagged data. The height of the top pane is a ratio in that same data. Scrolling is
// repeated on the panes that share a bar, with its position put back in between.
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_SETCURSOR()
  ON_WM_MOUSEMOVE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_MESSAGE(WM_NCCREATE, OnNcCreateMessage)
  ON_MESSAGE(WM_SYSCOMMAND, OnSysCommandMessage)
  ON_MESSAGE(WM_CANCELMODE, OnCancelModeMessage)
  ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChangeMessage)
  ON_MESSAGE(WM_SETTINGCHANGE, OnDisplayChangeMessage)
  ON_MESSAGE(WM_SETTINGCHANGE, OnDisplayChangeMessage)
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

namespace {

constexpr UINT kPaneLast = AFX_IDW_PANE_FIRST + 0xFF;  // 59903
constexpr int kSharedBarID = AFX_IDW_HSCROLL_FIRST;    // 59904, column 0
constexpr int kFirstRowBarID = AFX_IDW_VSCROLL_FIRST;  // 59920, row 0

// Row and column records: minimum = ideal = the size given, current -1.
CSplitterWnd::CRowColInfo* NewRecords(int count, int minSize) {
  // The caller owns the array. A negative count gives an empty one.
  auto* records = new CSplitterWnd::CRowColInfo[size_t(std::max(count, 0))];
  for (int i = 0; i < count; ++i) records[i] = CSplitterWnd::CRowColInfo{minSize, minSize, -1};
  return records;
}

}  // namespace

CSplitterWnd::CSplitterWnd()
    : m_pDynamicViewClass(nullptr),
      m_nMaxRows(0),
      m_nMaxCols(0),
      m_cxSplitter(7),
      m_cySplitter(7),
      m_cxBorderShare(0),
      m_cyBorderShare(0),
      m_cxSplitterGap(7),
      m_cySplitterGap(7),
      m_cxBorder(2),
      m_cyBorder(2),
      m_nRows(0),
      m_nCols(0),
      m_bHasHScroll(FALSE),
      m_bHasVScroll(FALSE),
      m_pColInfo(nullptr),
      m_pRowInfo(nullptr),
      m_bTracking(FALSE),
      m_bTracking2(FALSE),
      m_ptTrackOffset(0, 0),
      m_rectLimit(0, 0, 0, 0),
      m_rectTracker(0, 0, 0, 0),
      m_rectTracker2(0, 0, 0, 0),
      m_htTrack(0) {}

// Frees the size records alone; panes and bars are not deleted here. Both pointers are null until
// CreateCommon runs, and delete[] on null does nothing.
CSplitterWnd::~CSplitterWnd() {
  delete[] m_pRowInfo;
  delete[] m_pColInfo;
}

// ---- The SplitView's data --------------------------------------------------------------

void CSplitterWnd::SetSplitData(plat::FourCC tag, size_t size, const void* data) {
  if (plat::View* v = PlatformView()) plat::setViewData(v, tag, size, data);
}

float CSplitterWnd::GetRatio() const {
  // Starting from 0 makes a splitter without a platform view read as having its top pane closed.
  float ratio = 0;
  if (plat::View* v = PlatformView()) plat::getViewData(v, SplitView::kRatioTag, sizeof ratio, &ratio, nullptr);
  return ratio;
}

// A pane or bar that goes away must not stay registered with the SplitView,
// which would lay out a view that no longer exists.
static void ForgetSubview(plat::View* split, plat::View* sub) {
  SplitView* sv = split ? SplitView::of(split) : nullptr;
  if (!sv || !sub) return;
  plat::View* none = nullptr;
  for (plat::FourCC tag : {SplitView::kFirstPaneTag, SplitView::kSecondPaneTag, SplitView::kFirstBarTag,
                           SplitView::kSecondBarTag, SplitView::kSharedBarTag}) {
    // Reset for every tag, so that a tag without data can't match the view read for the tag before
    // it.
    plat::View* current = nullptr;
    sv->getData(tag, sizeof current, &current, nullptr);
    if (current == sub) sv->setData(tag, sizeof none, &none);
  }
}

// ---- Creation ---------------------------------------------------------------------------

BOOL CSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                          DWORD dwStyle, UINT nID) {
  m_nMaxRows = nMaxRows;
  m_nMaxCols = nMaxCols;
  // A dynamic splitter always has the top and the bottom pane.
  m_nRows = 2;
  // Both counts must stand before CreateCommon, because SetScrollStyle makes its bars by looping
  // over them.
  m_nCols = 1;
  if (!CreateCommon(pParentWnd, sizeMin, dwStyle, nID)) return FALSE;
  m_pDynamicViewClass = pContext ? pContext->m_pNewViewClass : nullptr;
  if (!CreateView(0, 0, m_pDynamicViewClass, sizeMin, pContext) ||
      !CreateView(1, 0, m_pDynamicViewClass, sizeMin, pContext)) {
    // The first pane may already exist. It is taken down while the splitter can still find it by
    // ID, and the splitter's own window follows.
    MacDestroy();
    DestroyWindow();
    return FALSE;
  }
  m_pColInfo[0].nIdealSize = sizeMin.cx;
  m_pRowInfo[0].nIdealSize = sizeMin.cy;
  return TRUE;
}

// Makes the grid but no panes: the caller fills each cell with CreateView. As the maximum equals
// the count, SplitColumn refuses until a column has been deleted.
BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
  m_nRows = m_nMaxRows = nRows;
  m_nCols = m_nMaxCols = nCols;
  return CreateCommon(pParentWnd, CSize(0, 0), dwStyle, nID);
}

// Needs a parent that already has a platform window with a content view, and starts out covering
// that whole content area. The handle and the parent link are set before the bars are made, since
// the bars are created as children of this window.
BOOL CSplitterWnd::CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID) {
  plat::Window* window = pParentWnd ? pParentWnd->PlatformWindow() : nullptr;
  if (!window || !window->contentView()) return FALSE;
  const plat::Rect content = window->contentView()->frame();
  plat::View* view = nullptr;
  // Missing or unreadable bar pictures make the SplitView fail: the
  // splitter fails with it rather than go on without a platform object.
  if (SplitView::Create(&view, this, plat::makeRect(0, 0, content.size.width, content.size.height), window) !=
          plat::kNoErr ||
      !view)
    return FALSE;
  view->setID(plat::ViewID{0, int32_t(nID)});
  m_hWnd = m_hView = HandleOf(view->handle());
  m_bOwnsHandle = true;
  RememberPtrToProperty();
  m_hWindow = HandleOf(window->handle());
  SetWindowLongA(m_hWnd, GWL_STYLE, LONG(dwStyle));
  // From here on the parent knows the splitter by its ID, so a later failure has to take the entry
  // out again.
  pParentWnd->MacSetChild(int(nID), this);
  m_pParent = pParentWnd;
  const float closed = 0.0f;
  SetSplitData(SplitView::kRatioTag, sizeof closed, &closed);
  view->setVisible(true);
  try {
    delete[] m_pColInfo;
    delete[] m_pRowInfo;
    // Nulled before the new arrays are made: if an allocation throws, the destructor finds null or
    // a valid array and doesn't free the old one twice.
    m_pColInfo = m_pRowInfo = nullptr;
    m_pColInfo = NewRecords(std::max(m_nMaxCols, m_nCols), sizeMin.cx);
    // Two rows are always used (Create makes the top and bottom pane), so
    // there are records for at least two rows.
    m_pRowInfo = NewRecords(std::max({m_nMaxRows, m_nRows, 2}), sizeMin.cy);
    // Throws when a bar can't be made; the handler below turns that into FALSE.
    SetScrollStyle(dwStyle);
  } catch (CException* e) {
    e->Delete();
    pParentWnd->MacRemoveChild(this);
    DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
  // The limits are the ones CreateCommon used to size the records, so a cell that passes has a
  // record for both its row and its column.
  if (!m_hWnd || row < 0 || col < 0 || row >= std::max({m_nMaxRows, m_nRows, 2}) ||
      col >= std::max(m_nMaxCols, m_nCols) || !pViewClass)
    return FALSE;
  m_pColInfo[col].nIdealSize = sizeInit.cx;
  m_pRowInfo[row].nIdealSize = sizeInit.cy;
  CCreateContext local;
  // Without a context the new pane takes the document and template of the active view, if that
  // view is a pane here, and gets its initial update at the end. With a context the initial update
  // is left to the caller.
  const bool sendInitialUpdate = pContext == nullptr;
  if (!pContext) {
    if (CView* active = DYNAMIC_DOWNCAST(CView, GetActivePane()); active && active->GetDocument()) {
      local.m_pLastView = active;
      local.m_pCurrentDoc = active->GetDocument();
      local.m_pNewDocTemplate = local.m_pCurrentDoc->GetDocTemplate();
    }
    pContext = &local;
  }
  CWnd* pane = nullptr;
  try {
    pane = DYNAMIC_DOWNCAST(CWnd, pViewClass->CreateObject());
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  // Null when the class can't be created dynamically or isn't a window class.
  if (!pane) return FALSE;
  const CRect rect(0, 0, sizeInit.cx, sizeInit.cy);
  // The ID is computed from the cell, which is how GetPane finds the pane later.
  if (!pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, this, UINT(IdFromRowCol(row, col)), pContext)) {
    delete pane;
    return FALSE;
  }
  plat::View* v = pane->PlatformView();
  if (v) {
    v->setVisible(true);
    // Row 0 takes the first slot and any other row the second. The call passes the address of the
    // pointer, because the stored data is the pointer itself.
    SetSplitData(row == 0 ? SplitView::kFirstPaneTag : SplitView::kSecondPaneTag, sizeof v, &v);
  }
  if (sendInitialUpdate)
    if (CView* view = DYNAMIC_DOWNCAST(CView, pane)) view->OnInitialUpdate();
  return TRUE;
}

BOOL CSplitterWnd::CreateScrollBarCtrl(DWORD dwStyle, UINT nID) {
  auto* bar = new CScrollBar;
  if (!bar->Create(dwStyle | WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), this, nID)) {
    delete bar;
    return FALSE;
  }
  plat::View* v = bar->PlatformView();
  // Three IDs have a slot in the SplitView: the bar of column 0 and the bars of rows 0 and 1. Any
  // other bar is created but not registered.
  if (nID == UINT(kSharedBarID))
    SetSplitData(SplitView::kSharedBarTag, sizeof v, &v);
  else if (nID == UINT(kFirstRowBarID))
    SetSplitData(SplitView::kFirstBarTag, sizeof v, &v);
  else if (nID == UINT(kFirstRowBarID + 1))
    SetSplitData(SplitView::kSecondBarTag, sizeof v, &v);
  return TRUE;
}

DWORD CSplitterWnd::GetScrollStyle() const {
  return (m_bHasHScroll ? DWORD(WS_HSCROLL) : 0u) | (m_bHasVScroll ? DWORD(WS_VSCROLL) : 0u);
}

// Bars are shown or hidden rather than destroyed, and a missing one is created even if it is to be
// hidden. Asking a new splitter of two rows and one column for WS_VSCROLL makes three bars: two
// visible vertical ones and a hidden horizontal one. An unchanged style returns at once, so a new
// splitter asked for no bars makes none.
void CSplitterWnd::SetScrollStyle(DWORD dwStyle) {
  dwStyle &= WS_HSCROLL | WS_VSCROLL;
  if (GetScrollStyle() == dwStyle) return;
  m_bHasHScroll = (dwStyle & WS_HSCROLL) != 0;
  m_bHasVScroll = (dwStyle & WS_VSCROLL) != 0;
  auto showBar = [this](int id, DWORD barStyle, BOOL show) {
    CWnd* bar = GetDlgItem(id);
    if (!bar) {
      if (!CreateScrollBarCtrl(barStyle, UINT(id))) AfxThrowResourceException();
      bar = GetDlgItem(id);
      if (!bar) AfxThrowResourceException();
    }
    bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
  };
  for (int col = 0; col < m_nCols; ++col) showBar(kSharedBarID + col, SBS_HORZ, m_bHasHScroll);
  for (int row = 0; row < m_nRows; ++row) showBar(kFirstRowBarID + row, SBS_VERT, m_bHasVScroll);
}

BOOL CSplitterWnd::OnNcCreate(LPCREATESTRUCT) {
  if (CWnd* parent = GetParent()) parent->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, 0x20);
  return TRUE;
}

// Takes down every pane of the current grid, skipping empty cells, but leaves the counts, the
// records and the bars.
void CSplitterWnd::MacDestroy() {
  for (int col = 0; col < m_nCols; ++col)
    for (int row = 0; row < m_nRows; ++row) {
      CWnd* pane = GetPane(row, col);
      if (!pane) continue;
      ForgetSubview(PlatformView(), pane->PlatformView());
      // The three calls run by hand in the order of a window's end. OnNcDestroy comes last and
      // still uses the pane, so the object has to outlive DestroyWindow.
      pane->OnDestroy();
      pane->DestroyWindow();
      pane->OnNcDestroy();
    }
}

// ---- Panes ------------------------------------------------------------------------------

int CSplitterWnd::IdFromRowCol(int row, int col) const { return int(AFX_IDW_PANE_FIRST) + row * 16 + col; }

// A row spans 16 IDs: row 1, column 0 is 59648 + 16 = 59664. A column of 16 or more would run into
// the IDs of the next row. Null when the cell is empty.
CWnd* CSplitterWnd::GetPane(int row, int col) const { return GetDlgItem(IdFromRowCol(row, col)); }

// Reverses IdFromRowCol for a direct child of the splitter: 59665 is 17 past the first pane ID, so
// row 1, column 1. Both outputs are set to -1 first and stay so on FALSE.
BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) {
  if (pRow) *pRow = -1;
  if (pCol) *pCol = -1;
  if (!pWnd || pWnd->GetParent() != this) return FALSE;
  const UINT nID = UINT(pWnd->GetDlgCtrlID()) & 0xFFFF;
  if (nID < AFX_IDW_PANE_FIRST || nID > kPaneLast) return FALSE;
  if (pRow) *pRow = int(nID - AFX_IDW_PANE_FIRST) / 16;
  if (pCol) *pCol = int(nID - AFX_IDW_PANE_FIRST) % 16;
  return TRUE;
}

// The row must have a record, so creation has to come first; the index isn't checked. The current
// size is -1 in a record that has not been measured yet.
void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
  cyCur = m_pRowInfo[row].nCurSize;
  cyMin = m_pRowInfo[row].nMinSize;
}

// Stores the wishes without laying anything out.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
  m_pRowInfo[row].nIdealSize = cyIdeal;
  m_pRowInfo[row].nMinSize = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
  cxCur = m_pColInfo[col].nCurSize;
  cxMin = m_pColInfo[col].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
  m_pColInfo[col].nIdealSize = cxIdeal;
  m_pColInfo[col].nMinSize = cxMin;
}

// The frame's active view is asked first, and the focus window is tried when there is none. An
// active view outside this splitter gives null; the focus is then not consulted.
CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) {
  CWnd* pane = nullptr;
  if (CWnd* frame = GetParentFrame()) pane = static_cast<CFrameWnd*>(frame)->GetActiveView();
  if (!pane) pane = GetFocus();
  if (pane && IsChildPane(pane, pRow, pCol)) return pane;
  if (pRow) *pRow = -1;
  if (pCol) *pCol = -1;
  return nullptr;
}

// A window passed in pWnd wins over the cell. Views are activated through the frame, so that its
// record of the active view follows; other windows just take the focus.
void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
  CWnd* pane = pWnd ? pWnd : GetPane(row, col);
  if (!pane) return;
  if (CView* view = DYNAMIC_DOWNCAST(CView, pane)) {
    if (CWnd* frame = GetParentFrame()) static_cast<CFrameWnd*>(frame)->SetActiveView(view, TRUE);
  } else {
    pane->SetFocus();
  }
}

BOOL CSplitterWnd::CanActivateNext(BOOL) {
  if (!GetActivePane()) return FALSE;
  return m_nRows > 1 || m_nCols > 1;
}

// Walks the grid row by row and wraps at both ends. In a grid of 2 by 2, forward goes from (0, 1)
// to (1, 0) and from (1, 1) to (0, 0); backward from (0, 0) gives (1, 1).
void CSplitterWnd::ActivateNext(BOOL bPrev) {
  int row = 0, col = 0;
  if (!GetActivePane(&row, &col)) return;
  if (bPrev) {
    if (--col < 0) {
      col = m_nCols - 1;
      if (--row < 0) row = m_nRows - 1;
    }
  } else {
    if (++col >= m_nCols) {
      col = 0;
      if (++row >= m_nRows) row = 0;
    }
  }
  SetActivePane(row, col);
}

void CSplitterWnd::DeleteView(int row, int col) {
  CWnd* pane = GetPane(row, col);
  if (!pane) return;
  // Activation moves on while the pane still exists, so that the frame isn't left with a destroyed
  // view as its active one.
  if (pane == GetActivePane()) ActivateNext(FALSE);
  ForgetSubview(PlatformView(), pane->PlatformView());
  pane->DestroyWindow();
}

BOOL CSplitterWnd::SplitRow(int cyBefore) {
  // The second row always exists: splitting opens the top pane.
  ReopenTopView(cyBefore);
  return TRUE;
}

BOOL CSplitterWnd::SplitColumn(int cxBefore) {
  // The caller's position includes the border, the stored width doesn't.
  cxBefore -= m_cxBorder;
  const int colNew = m_nCols;
  // Room for a record after the last column is needed to split it.
  if (colNew <= 0 || colNew >= m_nMaxCols) return FALSE;
  const int cxNew = _AfxCanSplitRowCol(&m_pColInfo[colNew - 1], cxBefore, m_cxSplitter);
  if (cxNew == -1) return FALSE;
  if (m_bHasHScroll && !CreateScrollBarCtrl(SBS_HORZ, UINT(kSharedBarID + colNew))) return FALSE;
  ++m_nCols;
  for (int row = 0; row < m_nRows; ++row) {
    // A null context makes the new pane share the active view's document and receive its initial
    // update. CreateView also records the row's current height as its ideal height.
    if (CreateView(row, colNew, m_pDynamicViewClass, CSize(cxNew, m_pRowInfo[row].nCurSize), nullptr)) continue;
    // Undoes the panes made in the rows above the one that failed, then the new bar, so the grid
    // is as wide as before.
    for (int back = row - 1; back >= 0; --back) DeleteView(back, colNew);
    if (CWnd* bar = GetDlgItem(kSharedBarID + colNew)) {
      ForgetSubview(PlatformView(), bar->PlatformView());
      bar->DestroyWindow();
      delete bar;
    }
    --m_nCols;
    return FALSE;
  }
  m_pColInfo[colNew - 1].nIdealSize = cxBefore;
  m_pColInfo[colNew].nIdealSize = cxNew;
  RecalcLayout();
  return TRUE;
}

// Removes the row's panes and bar, and moves the later rows up by renumbering their IDs. The size
// records don't move: a row that moves up uses the record at its new index.
void CSplitterWnd::DeleteRow(int rowDelete) {
  if (rowDelete < 0 || rowDelete >= m_nRows) return;
  int activeRow = -1, activeCol = -1;
  if (GetActivePane(&activeRow, &activeCol) && activeRow == rowDelete)
    SetActivePane(rowDelete + 1 < m_nRows ? rowDelete + 1 : 0, activeCol);
  // The pointer is taken before any renumbering. When row 0 of two goes, bar 59921 becomes 59920,
  // and a search by ID afterwards could find the surviving bar.
  CWnd* barDelete = m_bHasVScroll ? GetDlgItem(kFirstRowBarID + rowDelete) : nullptr;
  for (int col = 0; col < m_nCols; ++col) {
    DeleteView(rowDelete, col);
    // Going upwards moves each pane into the ID just vacated, so no two panes share one.
    for (int row = rowDelete + 1; row < m_nRows; ++row) {
      if (CWnd* pane = GetPane(row, col)) pane->SetDlgCtrlID(IdFromRowCol(row - 1, col));
      // There is one bar for a whole row, so the bars are renumbered during the last column's turn
      // alone; doing it for every column would shift them repeatedly.
      if (col == m_nCols - 1 && m_bHasVScroll)
        if (CWnd* bar = GetDlgItem(kFirstRowBarID + row)) bar->SetDlgCtrlID(kFirstRowBarID + row - 1);
    }
  }
  --m_nRows;
  if (barDelete) {
    ForgetSubview(PlatformView(), barDelete->PlatformView());
    barDelete->DestroyWindow();
    delete barDelete;
  }
  RecalcLayout();
}

// The same scheme as DeleteRow across columns: with column 0 of three deleted, columns 1 and 2
// take the IDs of 0 and 1. The horizontal bars shift once, during the last row's turn.
void CSplitterWnd::DeleteColumn(int colDelete) {
  if (colDelete < 0 || colDelete >= m_nCols) return;
  int activeRow = -1, activeCol = -1;
  if (GetActivePane(&activeRow, &activeCol) && activeCol == colDelete)
    SetActivePane(activeRow, colDelete + 1 < m_nCols ? colDelete + 1 : 0);
  // Fetched first, because a neighbour takes over this ID in the loop below.
  CWnd* barDelete = m_bHasHScroll ? GetDlgItem(kSharedBarID + colDelete) : nullptr;
  for (int row = 0; row < m_nRows; ++row) {
    DeleteView(row, colDelete);
    for (int col = colDelete + 1; col < m_nCols; ++col) {
      if (CWnd* pane = GetPane(row, col)) pane->SetDlgCtrlID(IdFromRowCol(row, col - 1));
      if (row == m_nRows - 1 && m_bHasHScroll)
        if (CWnd* bar = GetDlgItem(kSharedBarID + col)) bar->SetDlgCtrlID(kSharedBarID + col - 1);
    }
  }
  --m_nCols;
  if (barDelete) {
    ForgetSubview(PlatformView(), barDelete->PlatformView());
    barDelete->DestroyWindow();
    delete barDelete;
  }
  RecalcLayout();
}

// ---- The top pane -------------------------------------------------------------------------

void CSplitterWnd::CloseTopView() {
  // The pane keeps its window, its ID and its place in the grid; a ratio of 0 leaves it no height.
  const float closed = 0.0f;
  SetSplitData(SplitView::kRatioTag, sizeof closed, &closed);
}

void CSplitterWnd::ReopenTopView(int cyBefore) {
  CRect client;
  GetClientRect(&client);
  // 150 pixels of a 600 pixel client area give 0.25; 590 would give about 0.98 and is held at
  // 0.95, which leaves room for the lower pane. An area without height can't be divided by and
  // takes 0.95 directly.
  float ratio = client.Height() > 0 ? float(cyBefore) / float(client.Height()) : 0.95f;
  ratio = std::min(ratio, 0.95f);
  SetSplitData(SplitView::kRatioTag, sizeof ratio, &ratio);
}

// Turns the ratio back into pixels, cutting the fraction: 0.25 of 600 is 150.
int CSplitterWnd::GetTopViewHeight() {
  CRect client;
  GetClientRect(&client);
  return int(std::trunc(float(client.Height()) * GetRatio()));
}

// ---- Commands and scrolling -----------------------------------------------------------------

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  CWnd* frame = GetParentFrame();
  // A WM_COMMAND answer of 0 means the message was processed, so 0 becomes TRUE here.
  return frame && frame->SendMessage(WM_COMMAND, wParam, lParam) == 0;
}

// Answers TRUE even when nobody handled the notification; *pResult then carries the frame's
// answer, or 0 without a frame.
BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (CWnd::OnNotify(wParam, lParam, pResult)) return TRUE;
  CWnd* frame = GetParentFrame();
  const LRESULT r = frame ? frame->SendMessage(WM_NOTIFY, wParam, lParam) : 0;
  if (pResult) *pResult = r;
  return TRUE;
}

void CSplitterWnd::OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  if (!pScrollBar) return;
  const int col = pScrollBar->GetDlgCtrlID() - kSharedBarID;
  // Each pane's handler may move the shared bar. With the bar at 40 and a step of 10, the first
  // pane goes to 50; without putting 40 back, the second would start at 50 and end at 60. The last
  // pane's position is left to stand.
  const int pos = pScrollBar->GetScrollPos();
  // Every pane of the column scrolls from the same position.
  for (int row = 0; row < m_nRows; ++row) {
    CWnd* pane = GetPane(row, col);
    if (!pane) break;
    pane->OnHScroll(nSBCode, nPos, pScrollBar);
    if (row < m_nRows - 1) pScrollBar->SetScrollPos(pos, FALSE);
  }
}

// The row's counterpart of OnHScroll: one vertical bar drives all panes of its row, each starting
// from the position saved here.
void CSplitterWnd::OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  if (!pScrollBar) return;
  const int row = pScrollBar->GetDlgCtrlID() - kFirstRowBarID;
  const int pos = pScrollBar->GetScrollPos();
  for (int col = 0; col < m_nCols; ++col) {
    CWnd* pane = GetPane(row, col);
    if (!pane) break;
    pane->OnVScroll(nSBCode, nPos, pScrollBar);
    if (col < m_nCols - 1) pScrollBar->SetScrollPos(pos, FALSE);
  }
}

BOOL CSplitterWnd::DoScroll(CView* pViewFrom, UINT nScrollCode, BOOL bDoScroll) {
  int rowFrom = 0, colFrom = 0;
  if (!IsChildPane(pViewFrom, &rowFrom, &colFrom)) return FALSE;
  CScrollBar* vBar = pViewFrom->GetScrollBarCtrl(SB_VERT);
  CScrollBar* hBar = pViewFrom->GetScrollBarCtrl(SB_HORZ);
  // Saved before the source pane scrolls, because its OnScroll may move these bars.
  const int vPos = vBar ? vBar->GetScrollPos() : 0;
  const int hPos = hBar ? hBar->GetScrollPos() : 0;
  BOOL result = pViewFrom->OnScroll(nScrollCode, 0, bDoScroll);
  if (vBar)
    for (int col = 0; col < m_nCols; ++col) {
      if (col == colFrom) continue;
      CView* pane = DYNAMIC_DOWNCAST(CView, GetPane(rowFrom, col));
      if (!pane) continue;
      vBar->SetScrollPos(vPos, FALSE);
      // Neighbours in the row share the vertical bar alone, so the horizontal byte is masked to
      // 0xFF, no scrolling: code 0x0102 becomes 0x01FF. Panes in the same column get 0xFF02 below.
      if (pane->OnScroll((nScrollCode & 0xFF00) | 0xFF, 0, bDoScroll)) result = TRUE;
    }
  if (hBar)
    for (int row = 0; row < m_nRows; ++row) {
      if (row == rowFrom) continue;
      CView* pane = DYNAMIC_DOWNCAST(CView, GetPane(row, colFrom));
      if (!pane) continue;
      hBar->SetScrollPos(hPos, FALSE);
      if (pane->OnScroll((nScrollCode & 0x00FF) | 0xFF00, 0, bDoScroll)) result = TRUE;
    }
  return result;
}

// Panes in the same row follow the vertical distance and panes in the same column the horizontal
// one; panes in neither stay put. TRUE when at least one pane answered TRUE.
BOOL CSplitterWnd::DoScrollBy(CView* pViewFrom, CSize sizeScroll, BOOL bDoScroll) {
  int rowFrom = 0, colFrom = 0;
  if (!IsChildPane(pViewFrom, &rowFrom, &colFrom)) return FALSE;
  BOOL result = pViewFrom->OnScrollBy(sizeScroll, bDoScroll);
  for (int col = 0; col < m_nCols; ++col) {
    if (col == colFrom) continue;
    if (CView* pane = DYNAMIC_DOWNCAST(CView, GetPane(rowFrom, col)))
      if (pane->OnScrollBy(CSize(0, sizeScroll.cy), bDoScroll)) result = TRUE;
  }
  for (int row = 0; row < m_nRows; ++row) {
    if (row == rowFrom) continue;
    if (CView* pane = DYNAMIC_DOWNCAST(CView, GetPane(row, colFrom)))
      if (pane->OnScrollBy(CSize(sizeScroll.cx, 0), bDoScroll)) result = TRUE;
  }
  return result;
}

BOOL CSplitterWnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // Every scrolling pane scrolls from the position its bar had, and the
  // last pane sharing the bar leaves it where it scrolled to.
  const bool horizontal = (nFlags & 0x8000) != 0;
  for (int row = 0; row < m_nRows; ++row)
    for (int col = 0; col < m_nCols; ++col) {
      auto* pane = DYNAMIC_DOWNCAST(CScrollView, GetPane(row, col));
      if (!pane) continue;
      CScrollBar* bar = pane->GetScrollBarCtrl(horizontal ? SB_HORZ : SB_VERT);
      // A missing or disabled bar means that the pane has nothing to scroll on this axis.
      if (!bar || !bar->IsWindowEnabled()) continue;
      const int pos = bar->GetScrollPos();
      pane->DoMouseWheel(nFlags, zDelta, pt);
      // A horizontal bar is shared down a column, so its last user is in the bottom row; a
      // vertical bar's last user is in the last column.
      const bool last = horizontal ? row == m_nRows - 1 : col == m_nCols - 1;
      if (!last) bar->SetScrollPos(pos, FALSE);
    }
  return TRUE;
}

// ---- Other members ------------------------------------------------------------------------------

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
  // Type 1 is a minimised window. It and an empty area skip the layout, which would have no room
  // to share out.
  if (nType != 1 && cx > 0 && cy > 0) RecalcLayout();
  CWnd::OnSize(nType, cx, cy);
}

void CSplitterWnd::OnDisplayChange() {
  if (!IsIconic() && IsWindowVisible()) RecalcLayout();
}

void CSplitterWnd::OnPaint() {
  // A painting context shows nothing here; the SplitView draws the bar.
  CDC dc;
  CRect client;
  GetClientRect(&client);
  OnDrawSplitter(&dc, splitBorder, client);
  DrawAllSplitBars(&dc, client.right, client.bottom);
}

// Finds the window that a size box in the splitter's corner would resize: the splitter itself if
// it has a thick frame, otherwise its parent. The candidate must be resizable and not maximised.
CWnd* CSplitterWnd::GetSizingParent() {
  CWnd* candidate = (GetStyle() & WS_THICKFRAME) ? this : GetParent();
  if (!candidate) return nullptr;
  if (!(candidate->GetStyle() & WS_THICKFRAME) || (candidate->GetStyle() & WS_MAXIMIZE)) return nullptr;
  CRect mine, theirs;
  GetClientRect(&mine);
  ClientToScreen(&mine);
  candidate->GetClientRect(&theirs);
  candidate->ClientToScreen(&theirs);
  // Both client areas are in screen coordinates by now, so equal corners mean that the splitter
  // really reaches the candidate's bottom right corner.
  return mine.BottomRight() == theirs.BottomRight() ? candidate : nullptr;
}

LRESULT CSplitterWnd::OnNcCreateMessage(WPARAM, LPARAM lParam) {
  return OnNcCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
}

LRESULT CSplitterWnd::OnSysCommandMessage(WPARAM wParam, LPARAM lParam) {
  OnSysCommand(UINT(wParam), lParam);
  return 0;
}

LRESULT CSplitterWnd::OnCancelModeMessage(WPARAM, LPARAM) {
  OnCancelMode();
  return 0;
}

// Serves both WM_DISPLAYCHANGE and WM_SETTINGCHANGE.
LRESULT CSplitterWnd::OnDisplayChangeMessage(WPARAM, LPARAM) {
  OnDisplayChange();
  return 0;
}

// Gives the size left for the new part, or -1 when either part would fall below its minimum.
// Splitting 300 at 100 with a bar of 7 leaves 193. The record after pInfoBefore is read too, so it
// must exist.
int _AfxCanSplitRowCol(CSplitterWnd::CRowColInfo* pInfoBefore, int nBeforeSize, int nSizeSplitter) {
  if (nBeforeSize < pInfoBefore->nMinSize) return -1;
  const int nNewSize = pInfoBefore->nCurSize - nBeforeSize - nSizeSplitter;
  return nNewSize >= (pInfoBefore + 1)->nMinSize ? nNewSize : -1;
}

void _AfxDeferClientPos(AFX_SIZEPARENTPARAMS* lpLayout, CWnd* pWnd, int x, int y, int cx, int cy, BOOL) {
  if (!pWnd) return;
  CRect rect(x, y, x + cx, y + cy);
  CRect now;
  pWnd->GetWindowRect(&now);
  // GetWindowRect answers in screen coordinates, while the wanted rectangle is relative to the
  // parent. Converting first lets an unmoved window be recognised and left alone.
  if (CWnd* parent = pWnd->GetParent()) parent->ScreenToClient(&now);
  if (!rect.EqualRect(&now)) AfxRepositionWindow(lpLayout, pWnd->m_hWnd, &rect);
}
