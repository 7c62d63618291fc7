// CScrollListBox: per-row and per-column data, cell colours, drawing and
// the notifications to the parent.
#include "services/CScrollListBox.h"

#include <algorithm>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "framework/drawing/CRgn.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CScrollBar.h"
#include "platform/windows/DataBrowser.h"

namespace {

// Answer of the colour getters for a row without a record or a column that does not exist. Its
// high byte is set, so no RGB value equals it.
constexpr COLORREF kNoData = 0xFFFFFFFF;
constexpr UINT kSharedScrollBar = 1168;

// Item data is a record pointer unless it is 0 or an error value. LB_ERR is tested at pointer
// width and as 32 bits without sign extension, which differ in a 64-bit build.
bool HasRecord(DWORD_PTR data) { return data != 0 && data != DWORD_PTR(-1) && data != DWORD_PTR(0xFFFFFFFF); }

}  // namespace

IMPLEMENT_DYNAMIC(CScrollListBox, CListBox)

BEGIN_MESSAGE_MAP(CScrollListBox, CListBox)
  ON_WM_VSCROLL()
  ON_WM_KEYDOWN()
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CScrollListBox::CScrollListBox()
    : m_rectExclude(0, 0, 0, 0),
      m_nMarkedColumn(-1),
      m_nTabStops(0),
      m_columns(1),
      m_flags(0),
      m_nBkSysColor(COLOR_WINDOW),
      m_nRightMargin(0) {
  // m_columns holds one entry more than there are tab stops; with no stops the whole row is column
  // 0.
  SetDefaultItemData(&m_columns[0]);
}

CScrollListBox::~CScrollListBox() {
  // The rows' records go with the list.
  for (int i = 0; i < int(m_items.size()); ++i) OnDeleteString(WPARAM(i), 0);
}

BOOL CScrollListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!CListBox::Create(dwStyle | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, rect, pParentWnd, nID)) return FALSE;
  if (plat::DataBrowser* b = Browser()) b->setColumnCustom(plat::fourCC("tab0"), true);
  SetupCustomDrawing();
  return TRUE;
}

// ---- Row and column data -------------------------------------------------------

void CScrollListBox::SetDefaultItemData(SLB_ITEM_DATA* data) const {
  if (!data) return;
  data->colour = GetSysColor(COLOR_WINDOWTEXT);
  data->enabled = TRUE;
}

// Null means that the row has no record; the setters then return -1 and change nothing.
SLB_ITEM_DATA* CScrollListBox::RowData(unsigned int row) const {
  DWORD_PTR data = GetItemData(int(row));
  return HasRecord(data) ? reinterpret_cast<SLB_ITEM_DATA*>(data) : nullptr;
}

// The row must already exist: wParam is its index, and the new record is attached to it as item
// data. If attaching fails the record is deleted here, as no row would own it.
LRESULT CScrollListBox::OnInsertString(WPARAM wParam, LPARAM) {
  int row = int(wParam);
  if (row < 0) return LB_ERR;
  auto* data = new SLB_ITEM_DATA;
  SetDefaultItemData(data);
  if (SetItemDataPtr(row, data) == LB_ERR) {
    delete data;
    return LB_ERR;
  }
  return row;
}

// Adding goes through the insertion, whose hook gives the row its record.
LRESULT CScrollListBox::OnAddString(WPARAM, LPARAM lParam) {
  return AddString(reinterpret_cast<LPCSTR>(lParam));
}

LRESULT CScrollListBox::OnDeleteString(WPARAM wParam, LPARAM) {
  int row = int(wParam);
  DWORD_PTR data = GetItemData(row);
  if (!HasRecord(data)) return LB_ERR;
  delete reinterpret_cast<SLB_ITEM_DATA*>(data);
  // Clearing the pointer makes a second call for the same row end in LB_ERR instead of deleting
  // the record twice; the reset and the destructor both walk all rows through here.
  SetItemDataPtr(row, nullptr);
  return 0;
}

// Frees the records only; the rows themselves are not removed here.
LRESULT CScrollListBox::OnResetContent(WPARAM, LPARAM) {
  for (int i = 0; i < int(m_items.size()); ++i) OnDeleteString(WPARAM(i), 0);
  return 0;
}

LRESULT CScrollListBox::OnSetTabStops(WPARAM wParam, LPARAM lParam) {
  int count = std::max(0, int(wParam));
  const int* tabs = reinterpret_cast<const int*>(lParam);
  // A null array counts as no tab stops, whatever the count says.
  m_nTabStops = tabs ? count : 0;
  m_tabStops.assign(size_t(m_nTabStops), 0);
  for (int i = 0; i < m_nTabStops; ++i) {
    // Dialog units mapped to pixels by the parent dialog (unchanged here).
    CRect r(tabs[i], 0, tabs[i], 0);
    m_tabStops[size_t(i)] = r.left;
  }
  // Three stops make four columns, the last one lying right of the last stop. All column colours
  // and states return to their defaults, so SetTabColor and EnableTab belong after this call.
  m_columns.assign(size_t(m_nTabStops) + 1, SLB_ITEM_DATA{});
  for (SLB_ITEM_DATA& c : m_columns) SetDefaultItemData(&c);
  Invalidate(FALSE);
  return TRUE;
}

void CScrollListBox::SetFlags(unsigned long flags) {
  // The mask drops 0x10000, which therefore acts on this call alone: 0x10011 stores 0x11 and
  // leaves the screen as it is.
  m_flags = flags & 0xFFFF;
  if (flags & 0x10000) return;
  InvalidateItem(GetCurSel());
  if (flags & (0x01 | 0x02 | 0x10)) Invalidate(FALSE);
}

// The index is one for GetSysColor and colours only the erased background; DrawItem fills rows
// with white or the highlight colour.
void CScrollListBox::SetListSysBkColor(int index) {
  m_nBkSysColor = index;
  Invalidate(TRUE);
}

int CScrollListBox::SetRightMargin(int margin) {
  if (margin < 0) return -1;
  int previous = m_nRightMargin;
  m_nRightMargin = margin;
  Invalidate(FALSE);
  return previous;
}

int CScrollListBox::SetItemColor(unsigned int row, COLORREF colour) {
  SLB_ITEM_DATA* data = RowData(row);
  if (!data) return -1;
  data->colour = colour;
  InvalidateItem(int(row));
  return int(row);
}

COLORREF CScrollListBox::GetItemColor(unsigned int row) const {
  SLB_ITEM_DATA* data = RowData(row);
  return data ? data->colour : kNoData;
}

int CScrollListBox::EnableItem(unsigned int row, BOOL enable) {
  SLB_ITEM_DATA* data = RowData(row);
  if (!data) return -1;
  data->enabled = enable;
  InvalidateItem(int(row));
  return int(row);
}

BOOL CScrollListBox::IsItemEnabled(unsigned int row) const {
  SLB_ITEM_DATA* data = RowData(row);
  // A row without a record answers -1, which a plain truth test reads as enabled; IsTabEnabled
  // answers FALSE for a column that does not exist.
  return data ? data->enabled : BOOL(kNoData);
}

int CScrollListBox::SetTabColor(unsigned int column, COLORREF colour) {
  // A column equal to m_nTabStops is valid, being the one after the last stop.
  if (column > unsigned(m_nTabStops)) return -1;
  m_columns[column].colour = colour;
  Invalidate(FALSE);
  return int(column);
}

COLORREF CScrollListBox::GetTabColor(unsigned int column) const {
  return column > unsigned(m_nTabStops) ? kNoData : m_columns[column].colour;
}

int CScrollListBox::EnableTab(unsigned int column, BOOL enable) {
  if (column > unsigned(m_nTabStops)) return -1;
  m_columns[column].enabled = enable;
  Invalidate(FALSE);
  return int(column);
}

BOOL CScrollListBox::IsTabEnabled(unsigned int column) const {
  return column > unsigned(m_nTabStops) ? FALSE : m_columns[column].enabled;
}

// The text is changed by inserting a new row and deleting the old one. The insertion hook makes a
// fresh record, so the colour is saved before and put back after; the enabled state starts again
// as TRUE.
int CScrollListBox::SetText(unsigned int row, const CString& text) {
  if (row >= unsigned(std::max(0, GetCount()))) return -1;
  const int selected = GetCurSel();
  const COLORREF colour = GetItemColor(row);
  SetRedraw(FALSE);
  // Inserting first pushes the old row to row + 1 and the count never falls below its start;
  // deleting first keeps it from rising above it. The swap thus does not itself carry the list
  // over the edge where the scroll bar comes or goes.
  if (IsVScrollBar()) {
    InsertString(int(row), text);
    DeleteString(row + 1);
  } else {
    DeleteString(row);
    InsertString(int(row), text);
  }
  if (SLB_ITEM_DATA* data = RowData(row)) data->colour = colour;
  if (selected >= 0) SetCurSel(selected);
  SetRedraw(TRUE);
  Invalidate(FALSE);
  return int(row);
}

void CScrollListBox::InvalidateItem(int row) {
  if (row < 0) return;
  CRect r;
  if (GetItemRect(row, &r) != LB_ERR) InvalidateRect(&r, FALSE);
}

BOOL CScrollListBox::IsVScrollBar() const {
  plat::DataBrowser* b = Browser();
  if (!b) return FALSE;
  CRect client;
  GetClientRect(&client);
  // The top of the row one past the last stands for the height of all rows. With a client height
  // of 150 and a header of 20 the limit is 130; a header taller than the client gives 0, where an
  // unsigned difference would wrap to a huge value.
  return b->rowTop(b->itemCount()) > uint32_t(std::max(0L, long(client.Height()) - b->headerHeight()));
}

// ---- Drawing ---------------------------------------------------------------------

COLORREF CScrollListBox::GetDrawCellColor(SLB_ITEM_DATA* row, unsigned int column, int selected) const {
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  // A disabled window greys all its cells, before any flag is looked at.
  if (!IsWindowEnabled()) return grey;
  if (!row) return grey;
  // A column beyond the last one uses the last column's entry.
  const SLB_ITEM_DATA& col = m_columns[std::min<size_t>(column, m_columns.size() - 1)];
  COLORREF colour = (m_flags & 0x01) ? row->colour : col.colour;
  if (selected && !(m_flags & 0x08)) colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
  // With flag 0x01 a row colour that differs from the column's wins even over the highlight
  // colour: a red row over a black column stays red when selected, while a black one takes the
  // highlight text colour.
  if ((m_flags & 0x01) && row->colour != col.colour) colour = row->colour;
  if (m_flags & 0x02) return row->enabled || col.enabled ? colour : grey;
  if (!row->enabled) return grey;
  return col.enabled ? colour : grey;
}

CString CScrollListBox::TruncTextWithDots(CDC* pDC, CRect cell, CString text) const {
  // The right margin is kept clear of text, so it counts against the width.
  const int usable = cell.Width() - m_nRightMargin;
  if (cell.IsRectEmpty() || !pDC) return CString();
  if (pDC->GetTextExtent(text).cx <= usable) return text;
  const char* s = text.GetString();
  int n = 0;
  // Finds the longest prefix that still fits together with its dots. If "Alleg..." fits and
  // "Allegr..." does not, n is 5 and the result is "Alle...", one character shorter than the fit.
  // When not even one character fits, the dots stand alone.
  while (n < text.GetLength()) {
    CString candidate = CString(s, n + 1) + "...";
    if (pDC->GetTextExtent(candidate).cx > usable) break;
    ++n;
  }
  // The prefix without its last character, then the dots.
  return CString(s, std::max(0, n - 1)) + "...";
}

void CScrollListBox::DrawItem(DRAWITEMSTRUCT* dis) {
  if (!dis) return;
  CDC* pDC = CDC::FromHandle(dis->hDC);
  if (!pDC) return;
  if (!m_rectExclude.IsRectEmpty()) {
    CRect ex = m_rectExclude;
    ex.OffsetRect(pDC->GetViewportOrg());
    CRect clip;
    pDC->GetClipBox(&clip);
    CRgn region;
    bool any = false;
    // The clip box less the exclusion rectangle, as bands to its left, right, below and above. For
    // a clip of 0,0 to 100,100 and a rectangle of 20,30 to 60,50 they are x 0-20, x 60-100, y
    // 50-100 and y 0-30. They overlap at the corners, which the union absorbs.
    const CRect parts[4] = {CRect(clip.left, clip.top, std::min(clip.right, ex.left), clip.bottom),
                            CRect(std::max(clip.left, ex.right), clip.top, clip.right, clip.bottom),
                            CRect(clip.left, std::max(clip.top, ex.bottom), clip.right, clip.bottom),
                            CRect(clip.left, clip.top, clip.right, std::min(clip.bottom, ex.top))};
    for (const CRect& p : parts) {
      if (p.IsRectEmpty()) continue;
      CRgn part;
      part.CreateRectRgnIndirect(&p);
      if (!any) {
        region.CopyRgn(&part);
        any = true;
        continue;
      }
      CRgn merged;
      // CombineRgn needs a destination region that already exists, hence the empty one.
      merged.CreateRectRgn(0, 0, 0, 0);
      merged.CombineRgn(&region, &part, RGN_OR);
      region.CopyRgn(&merged);
    }
    // The rectangle covers the whole clip box: an empty region stops all painting, whereas
    // selecting no region would lift the clipping.
    if (!any) region.CreateRectRgn(0, 0, 0, 0);
    pDC->SelectClipRgn(&region);
  }
  if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    // Leaving here also skips the focus rectangle of a row without a record.
    if (!HasRecord(dis->itemData)) return;
    auto* row = reinterpret_cast<SLB_ITEM_DATA*>(dis->itemData);
    const COLORREF oldText = pDC->GetTextColor(), oldBk = pDC->GetBkColor();
    const int oldMode = pDC->GetBkMode();
    // A disabled window shows no selection.
    const bool selected = IsWindowEnabled() && (dis->itemState & ODS_SELECTED) && !((m_flags & 0x04) && !row->enabled);
    const COLORREF background = selected ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255);
    pDC->SetBkColor(background);
    pDC->SetBkMode(OPAQUE);
    CString text;
    GetText(int(dis->itemID), text);
    const CRect rowRect(dis->rcItem);
    // Without tab stops the text is drawn as one piece: it is not split at tabs, and the marked
    // column, the dots and the margin play no part.
    if (m_nTabStops == 0) {
      pDC->FillSolidRect(&rowRect, background);
      pDC->SetTextColor(GetDrawCellColor(row, 0, selected));
      pDC->TextOut(rowRect.left, rowRect.top, text);
    } else {
      int at = 0;
      for (int c = 0; c <= m_nTabStops; ++c) {
        int tab = text.Find('\t', at);
        CString cellText = tab < 0 ? text.Mid(at) : text.Mid(at, tab - at);
        // Once the text runs out, the remaining cells are empty: "a", tab, "b" with two stops
        // gives "a", "b" and "". Cells beyond the last column are not drawn.
        at = tab < 0 ? text.GetLength() : tab + 1;
        CRect cell(c == 0 ? rowRect.left : m_tabStops[size_t(c - 1)], rowRect.top,
                   c == m_nTabStops ? rowRect.right : m_tabStops[size_t(c)], rowRect.bottom);
        // Cells go from left to right, so each fill also covers text that ran over from the cell
        // before.
        pDC->FillSolidRect(&cell, background);
        pDC->SetTextColor(GetDrawCellColor(row, unsigned(c), selected));
        if (c == m_nMarkedColumn) {
          CRect dot = cell;
          dot.DeflateRect(2, 2);
          // The dot is a circle as wide as the cell's shorter side: a 40 by 12 area gives a 12 by
          // 12 circle at its left edge, and a tall area centres it vertically.
          if (dot.Width() > dot.Height()) {
            dot.right = dot.left + dot.Height();
          } else {
            int top = dot.top + (dot.Height() - dot.Width()) / 2;
            dot = CRect(dot.left, top, dot.right, top + dot.Width());
          }
          CBrush black(RGB(0, 0, 0));
          CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
          CBrush* oldBrush = pDC->SelectObject(&black);
          CPen* oldPen = pDC->SelectObject(&pen);
          pDC->Ellipse(&dot);
          // The old brush and pen go back before the local ones are destroyed, since GDI objects
          // must not be deleted while selected.
          pDC->SelectObject(oldBrush);
          pDC->SelectObject(oldPen);
        } else {
          if (m_flags & 0x10) cellText = TruncTextWithDots(pDC, cell, cellText);
          pDC->TextOut(cell.left + 5, cell.top, cellText);
          if (m_nRightMargin > 0) {
            // Wipes the margin at the end of the previous column, where its text may have run in:
            // with a stop at 100 and a margin of 8, x 92 to 100.
            CRect strip(std::max(0, int(cell.left) - m_nRightMargin), cell.top, cell.left, cell.bottom);
            pDC->FillSolidRect(&strip, background);
          }
        }
      }
    }
    pDC->SetTextColor(oldText);
    pDC->SetBkColor(oldBk);
    pDC->SetBkMode(oldMode);
  }
  // DrawFocusRect inverts pixels, so a second call removes the rectangle; a focus change alone
  // needs no repainting of the text.
  if (dis->itemAction & ODA_FOCUS) pDC->DrawFocusRect(&dis->rcItem);
}

void CScrollListBox::MeasureItem(MEASUREITEMSTRUCT* mis) {
  if (!mis) return;
  // Zeroed so that the height is 0, not garbage, when there is no device context.
  TEXTMETRIC tm{};
  if (CDC* dc = GetDC()) {
    dc->GetTextMetrics(&tm);
    ReleaseDC(dc);
  }
  mis->itemHeight = UINT(tm.tmHeight);
  mis->itemWidth = 0xFFFFFFFF;
}

BOOL CScrollListBox::OnEraseBkgnd(CDC* pDC) {
  if (!pDC) return FALSE;
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, GetSysColor(m_nBkSysColor));
  // The browser draws its rows over it.
  CallNextEventHandler();
  return TRUE;
}

// ---- Notifications -----------------------------------------------------------------

void CScrollListBox::PostToParent(UINT message, WPARAM wParam, LPARAM lParam) {
  // Posting returns at once; the parent acts only after the current handler is done.
  if (CWnd* parent = GetParent()) parent->PostMessage(message, wParam, lParam);
}

void CScrollListBox::OnVScroll(UINT nSBCode, int nPos, CScrollBar*) {
  // Packed as WM_VSCROLL expects, position high and code low: position 12 with code 5 gives
  // 0xC0005. The handle is the list's own, which tells the parent who scrolled.
  PostToParent(WM_VSCROLL, WPARAM((UINT(nPos) << 16) | (nSBCode & 0xFFFF)), reinterpret_cast<LPARAM>(m_hWnd));
}

void CScrollListBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The base class handles the key first, so the parent is told afterwards.
  CListBox::OnKeyDown(nChar, nRepCnt, nFlags);
  WPARAM code = 0;
  // Virtual keys become scroll codes: Page Up, Page Down, End, Home and Down give SB_PAGEUP,
  // SB_PAGEDOWN, SB_BOTTOM, SB_TOP and SB_LINEDOWN. Any other key, Up included, posts 0, which is
  // SB_LINEUP.
  switch (nChar) {
    case 33: code = 2; break;
    case 34: code = 3; break;
    case 35: code = 7; break;
    case 36: code = 6; break;
    case 40: code = 1; break;
    default: break;
  }
  PostToParent(WM_VSCROLL, code, reinterpret_cast<LPARAM>(m_hWnd));
}

// Code 0 says nothing about a direction here; it only reports that the selection changed.
void CScrollListBox::OnSelChange() { PostToParent(WM_VSCROLL, 0, reinterpret_cast<LPARAM>(m_hWnd)); }

void CScrollListBox::OnControlSelChanged(int index) {
  CListBox::OnControlSelChanged(index);
  OnSelChange();
}

void CScrollListBox::OnLButtonDown(UINT nFlags, CPoint point) {
  // The list's own handling (the click's tracking) first.
  CallNextEventHandler();
  CWnd* parent = GetParent();
  if (!parent) return;
  POINT p = point;
  ClientToScreen(&p);
  parent->ScreenToClient(&p);
  // The point goes through screen coordinates into the parent's client area. Masking to 16 bits
  // keeps negative values readable as signed words: x = -3 becomes 0xFFFD.
  PostToParent(WM_LBUTTONDOWN, nFlags, LPARAM((UINT(p.y) & 0xFFFF) << 16 | (UINT(p.x) & 0xFFFF)));
}

CScrollBar* CScrollListBox::GetScrollBarCtrl(int nBar) const {
  if (nBar == SB_VERT && GetParent())
    if (auto* bar = dynamic_cast<CScrollBar*>(GetParent()->GetDlgItem(int(kSharedScrollBar)))) return bar;
  return CListBox::GetScrollBarCtrl(nBar);
}

void CScrollListBox::OnDestroy() {
  // Emptied before the base class handles the destruction, while the rows can still be reached to
  // free their records.
  ResetContent();
  CListBox::OnDestroy();
}
