// CListBox: items, selection, geometry, columns, owner drawing and the
// browser's events.
#include "framework/windows/CListBox.h"

#include <algorithm>
#include <cstring>

#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/windows/AfxWindowHelpers.h"
#include "framework/windows/Win32Windows.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/windows/DataBrowser.h"
#include "platform/windows/Handles.h"
#include "platform/windows/View.h"

namespace {

// Implements a list box on top of a platform data browser. The browser holds rows, selection and
// scrolling, while texts and item data live in m_items; the browser fetches each text through a
// callback when it needs it. Browser item ids start at 1 and list indexes at 0, so item id n
// belongs to m_items[n - 1], and every insertion or deletion rebuilds the browser's items to keep
// that true. Clicks and keys go to the browser first, and a changed selection or caret is then
// reported to the parent as a WM_COMMAND notification.
constexpr plat::FourCC kListBoxCreator = plat::fourCC("ORKN");
// With the creator code this names the property that stores the caret as a zero-based row. The
// notification callback writes it, and GetCaretIndex and SetCaretIndex use the same pair.
constexpr plat::FourCC kCaretTag = plat::fourCC("LBCI");

}  // namespace

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BEGIN_MESSAGE_MAP(CListBox, CWnd)
  ON_MAC_EVENT(WM_MAC_CONTROLCLICK)
  ON_MAC_EVENT(WM_MAC_SELCHANGED)
  ON_WM_DESTROY()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CListBox::CListBox() { m_kind = plat::fourCC("LBox"); }

CListBox::~CListBox() {
  // Destroyed here while the object is still a complete CListBox: once the base destructor runs,
  // virtual calls no longer reach this class. The items are cleared only after the window that
  // reads them is gone.
  DestroyWindow();
  m_items.clear();
}

// Looked up from the view at each call and not cached. It can be null, so callers test it, and
// most of them answer LB_ERR.
plat::DataBrowser* CListBox::Browser() const { return plat::DataBrowser::of(PlatformView()); }

// ---- Creation ----------------------------------------------------------------

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID)) return FALSE;
  // The callbacks attach to the browser, so this has to come after the window and its view have
  // been created.
  SetControlAction();
  return TRUE;
}

BOOL CListBox::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR, UINT) {
  if (!MacCreateControlView(parentWindow, bounds, plat::fourCC("LBox"), nullptr)) return FALSE;
  plat::DataBrowser* browser = plat::DataBrowser::attachTo(PlatformView());
  plat::DataBrowser::Column column;
  column.property = plat::fourCC("tab0");
  // Only the fixed owner-draw style marks the column as custom drawn.
  column.custom = (dwStyle & LBS_OWNERDRAWFIXED) != 0;
  // Equal minimum and maximum widths pin the column to the width of the list.
  column.width = column.minWidth = column.maxWidth = int16_t(bounds.Width());
  if (browser->addColumn(column) != 0) return FALSE;
  browser->setRowHeight(20);
  browser->setHeaderHeight(0);
  browser->setScrollBars((dwStyle & WS_HSCROLL) != 0, (dwStyle & WS_VSCROLL) != 0);
  return TRUE;
}

void CListBox::SetControlAction() {
  // Keeps the callbacks from being installed a second time.
  if (m_actionInstalled) return;
  CWnd::SetControlAction();
  plat::DataBrowser* browser = Browser();
  if (!browser) return;
  browser->setItemDataProc(MyDataBrowserItemDataCallback);
  browser->setNotificationProc(MacDataBrowserItemNotificationCallback);
}

int32_t CListBox::MyDataBrowserItemDataCallback(plat::View* browser, uint32_t itemID, plat::FourCC property,
                                                std::string* text) {
  auto* list = dynamic_cast<CListBox*>(CWnd::FromHandle(HandleOf(browser->handle())));
  // The id is checked against m_items because the browser may ask while the two are being brought
  // into step. Ids 1 to size are valid, and anything else gets -1 with the text left untouched.
  if (!list || itemID < 1 || itemID > list->m_items.size()) return -1;
  CString s = list->m_items[itemID - 1].text;
  // Each column shows one tab-separated field of the text: for "a\tb", column 0 shows "a" and
  // column 1 shows "b". A property that is no column of the list gets the whole text.
  int field = ColumnIdToColumnIndex(property);
  if (field >= 0) s = GetTabValue(s, field);
  *text = s.GetString();
  return 0;
}

void CListBox::MacDataBrowserItemNotificationCallback(plat::View* browser, uint32_t itemID, uint32_t message) {
  // The row of the item last selected becomes the caret; other notifications, deselection among
  // them, leave it as it was.
  if (message != plat::DataBrowser::kItemSelected) return;
  plat::DataBrowser* b = plat::DataBrowser::of(browser);
  uint32_t row;
  if (b && b->itemRow(itemID, &row) == 0) plat::setProperty(browser->handle(), kListBoxCreator, kCaretTag, intptr_t(row));
}

// ---- Items -------------------------------------------------------------------

int CListBox::GetCount() const {
  // The count comes from the browser, not from m_items, which is why several methods check an
  // index against both.
  plat::DataBrowser* b = Browser();
  return b ? int(b->itemCount()) : LB_ERR;
}

int CListBox::AddString(LPCSTR lpszItem) { return InsertString(GetCount(), lpszItem); }

// Throws away all rows and adds the given number again, so that ids and positions in m_items agree
// once more. Returns false without a browser or when either step fails.
bool CListBox::ResetBrowserItems(uint32_t count) {
  plat::DataBrowser* b = Browser();
  return b && b->removeAllItems() == 0 && b->addItems(count) == 0;
}

int CListBox::InsertString(int nIndex, LPCSTR lpszItem) {
  if (!m_hWnd) return LB_ERR;
  int count = GetCount();
  // -1 means append. GetCount gives LB_ERR without a browser, which the test for a negative count
  // catches; an index equal to the count is valid and also appends.
  if (count < 0 || nIndex < -1 || nIndex > count) return LB_ERR;
  if (nIndex == -1) nIndex = count;
  // The array grows by one; the items from nIndex move down with their data.
  m_items.resize(size_t(count) + 1);
  // Runs from the end backwards so that no item is overwritten before it has been copied.
  // Inserting at 1 into three items moves 2 to 3, then 1 to 2.
  for (int i = count; i > nIndex; --i) m_items[size_t(i)] = m_items[size_t(i) - 1];
  // m_items already has its new size here, so the browser never has more rows than there are items
  // to answer for.
  if (!ResetBrowserItems(uint32_t(count) + 1)) return LB_ERR;
  m_items[size_t(nIndex)].text = lpszItem ? lpszItem : "";
  OnInsertString(WPARAM(nIndex), 0);
  return nIndex;
}

int CListBox::DeleteString(UINT nIndex) {
  int count = GetCount();
  // The index is unsigned, so a caller's negative value arrives as a huge number and is refused as
  // well.
  if (count <= 0 || nIndex >= UINT(count)) return LB_ERR;
  // Called before the erase, while the item's text and data can still be read at this index.
  OnDeleteString(WPARAM(nIndex), 0);
  m_items.erase(m_items.begin() + nIndex);
  if (!ResetBrowserItems(uint32_t(count) - 1)) return LB_ERR;
  return GetCount();
}

void CListBox::ResetContent() {
  // The hook runs while all items still exist. The selection is cleared next, because SetCurSel
  // refuses to work on an empty browser.
  OnResetContent(0, 0);
  SetCurSel(-1);
  m_items.clear();
  if (plat::DataBrowser* b = Browser()) b->removeAllItems();
}

int CListBox::GetText(int nIndex, LPSTR lpszBuffer) const {
  if (!m_hWnd || nIndex < 0 || nIndex >= GetCount() || size_t(nIndex) >= m_items.size()) return LB_ERR;
  const CString& s = m_items[size_t(nIndex)].text;
  // Copies the terminating zero too, so the buffer needs room for GetTextLen + 1 characters. A
  // null buffer just yields the length.
  if (lpszBuffer) std::memcpy(lpszBuffer, s.GetString(), size_t(s.GetLength()) + 1);
  return s.GetLength();
}

void CListBox::GetText(int nIndex, CString& rString) const {
  // On a bad index the caller's string keeps its old value; there is no error result.
  if (nIndex >= 0 && nIndex < GetCount() && size_t(nIndex) < m_items.size()) rString = m_items[size_t(nIndex)].text;
}

int CListBox::GetTextLen(int nIndex) const {
  if (!m_hWnd || nIndex < 0 || size_t(nIndex) >= m_items.size()) return LB_ERR;
  return m_items[size_t(nIndex)].text.GetLength();
}

DWORD_PTR CListBox::GetItemData(int nIndex) const {
  // Failure is reported as LB_ERR cast to the data type, so an item whose data is -1 cannot be
  // told from an error.
  if (!m_hWnd || nIndex < 0 || size_t(nIndex) >= m_items.size()) return DWORD_PTR(LB_ERR);
  return m_items[size_t(nIndex)].data;
}

void* CListBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
  if (!m_hWnd || nIndex < 0 || size_t(nIndex) >= m_items.size()) return LB_ERR;
  m_items[size_t(nIndex)].data = dwItemData;
  return 0;
}

int CListBox::SetItemDataPtr(int nIndex, void* pData) {
  return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
}

int CListBox::FindString(int nStartAfter, LPCSTR lpszItem) const {
  int count = GetCount();
  if (!m_hWnd || nStartAfter < -1 || nStartAfter > count || !lpszItem) return LB_ERR;
  for (int i = std::max(nStartAfter, 0); i < count && size_t(i) < m_items.size(); ++i)
    if (std::strcmp(m_items[size_t(i)].text.GetString(), lpszItem) == 0) return i;
  return LB_ERR;
}

int CListBox::SelectString(int nStartAfter, LPCSTR lpszItem) {
  int count = GetCount();
  if (!m_hWnd || nStartAfter < -1 || nStartAfter > count || !lpszItem) return LB_ERR;
  int found = FindString(nStartAfter, lpszItem);
  // When nothing matches, found is LB_ERR, which is negative, so SetCurSel clears the selection
  // instead of keeping the old one.
  SetCurSel(found);
  return found;
}

// Compares whole texts without regard to case, from nIndexStart to the end and then from the top
// up to it. With five items and a start of 3 the order is 3, 4, 0, 1, 2. A start at or past the
// count fails without searching.
int CListBox::FindStringExact(int nIndexStart, LPCSTR lpszFind) const {
  if (!lpszFind || !(GetStyle() & LBS_HASSTRINGS)) return LB_ERR;
  int count = std::min(GetCount(), int(m_items.size()));
  int start = std::max(nIndexStart, 0);
  if (start >= count) return LB_ERR;
  for (int i = start; i < count; ++i)
    if (m_items[size_t(i)].text.CompareNoCase(lpszFind) == 0) return i;
  for (int i = 0; i < nIndexStart && i < count; ++i)
    if (m_items[size_t(i)].text.CompareNoCase(lpszFind) == 0) return i;
  return LB_ERR;
}

// ---- Selection ---------------------------------------------------------------

int CListBox::GetCurSel() const {
  plat::DataBrowser* b = Browser();
  uint32_t first = 0, last = 0;
  if (!m_hWnd || !b || b->selectionAnchors(&first, &last) != 0) return LB_ERR;
  // Equal anchors mean a single selected item, and its id less 1 is the index. Anchors of 0, as
  // when nothing is selected, give -1, which equals LB_ERR; a range of several items gives LB_ERR
  // too.
  return first == last ? int(first) - 1 : LB_ERR;
}

int CListBox::SetCurSel(int nSelect) {
  plat::DataBrowser* b = Browser();
  if (!b || b->itemCount() == 0) return LB_ERR;
  // A negative index removes the selection. This is the way taken by ResetContent and by a
  // SelectString without a match.
  if (nSelect < 0) return b->setSelectedItems({}, plat::DataBrowser::kItemsRemove) == 0 ? 0 : LB_ERR;
  uint32_t id;
  if (b->itemAtRow(uint32_t(nSelect), &id) != 0) return LB_ERR;
  // Scrolls the row into view without touching the selection, which the assignment below then
  // replaces with this one item.
  b->revealItem(id, plat::DataBrowser::kRevealWithoutSelecting);
  return b->setSelectedItems({id}, plat::DataBrowser::kItemsAssign) == 0 ? 0 : LB_ERR;
}

int CListBox::GetSel(int nIndex) const {
  plat::DataBrowser* b = Browser();
  if (!m_hWnd || !b || nIndex < 0 || nIndex > int(b->itemCount())) return LB_ERR;
  return b->isItemSelected(uint32_t(nIndex) + 1) ? 1 : 0;
}

int CListBox::SetSel(int nIndex, BOOL bSelect) {
  plat::DataBrowser* b = Browser();
  if (!m_hWnd || !b || nIndex < -1 || nIndex > int(b->itemCount()) || (bSelect != 0 && bSelect != 1)) return LB_ERR;
  auto op = bSelect ? plat::DataBrowser::kItemsAdd : plat::DataBrowser::kItemsRemove;
  // -1 applies the change to all items one by one. If one fails, those before it keep their new
  // state.
  if (nIndex == -1) {
    for (uint32_t id = 1; id <= b->itemCount(); ++id)
      if (b->setSelectedItems({id}, op) != 0) return LB_ERR;
    return 1;
  }
  return b->setSelectedItems({uint32_t(nIndex) + 1}, op) == 0 ? 1 : LB_ERR;
}

int CListBox::GetSelCount() const {
  plat::DataBrowser* b = Browser();
  if (!m_hWnd || !b) return LB_ERR;
  return int(b->selectedItems().size());
}

int CListBox::GetSelItems(int nMaxItems, LPINT rgIndex) const {
  plat::DataBrowser* b = Browser();
  if (!m_hWnd || !b) return LB_ERR;
  int n = 0;
  for (uint32_t id : b->selectedItems()) {
    if (n >= nMaxItems) break;
    // With a null array the items are still counted, up to nMaxItems.
    if (rgIndex) rgIndex[n] = int(id) - 1;
    ++n;
  }
  return n;
}

int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem) {
  // Both ends are included: 2 to 4 gives n = 3 and the ids 3, 4 and 5. A reversed range selects
  // nothing and returns 0.
  int n = nLastItem - nFirstItem + 1;
  if (n < 1) return 0;
  plat::DataBrowser* b = Browser();
  if (!b) return LB_ERR;
  std::vector<uint32_t> ids;
  for (int i = nFirstItem; i <= nLastItem; ++i) ids.push_back(uint32_t(i) + 1);
  return b->setSelectedItems(ids, bSelect ? plat::DataBrowser::kItemsAdd : plat::DataBrowser::kItemsRemove) == 0
             ? n
             : LB_ERR;
}

int CListBox::GetCaretIndex() const {
  intptr_t v = 0;
  // LB_ERR also covers a list whose caret has never been set, as the property does not exist until
  // then.
  if (!m_hWnd || !plat::getProperty(PlatHandle(m_hWnd), kListBoxCreator, kCaretTag, &v)) return LB_ERR;
  return int(v);
}

int CListBox::SetCaretIndex(int nIndex, BOOL) {
  return m_hWnd && plat::setProperty(PlatHandle(m_hWnd), kListBoxCreator, kCaretTag, intptr_t(nIndex)) ? 0 : LB_ERR;
}

// ---- Geometry ----------------------------------------------------------------

int CListBox::GetItemHeight(int nIndex) const {
  plat::DataBrowser* b = Browser();
  if (!b) return LB_ERR;
  // Only lists with variable rows look at nIndex; in the others all rows share one height and the
  // index is ignored.
  if (GetStyle() & LBS_OWNERDRAWVARIABLE) {
    uint32_t id;
    uint16_t h;
    if (nIndex < 0 || b->itemAtRow(uint32_t(nIndex), &id) != 0 || b->itemRowHeight(id, &h) != 0) return LB_ERR;
    return h;
  }
  return b->rowHeight();
}

int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
  plat::DataBrowser* b = Browser();
  if (!b) return LB_ERR;
  if (GetStyle() & LBS_OWNERDRAWVARIABLE) {
    uint32_t id;
    if (nIndex < 0 || b->itemAtRow(uint32_t(nIndex), &id) != 0) return LB_ERR;
    // Heights are stored in 16 bits, so larger values are cut off by the cast.
    return b->setItemRowHeight(id, uint16_t(cyItemHeight)) == 0 ? 1 : LB_ERR;
  }
  return b->setRowHeight(uint16_t(cyItemHeight)) == 0 ? 1 : LB_ERR;
}

int CListBox::GetTopIndex() const {
  plat::DataBrowser* b = Browser();
  uint32_t top = 0, left = 0;
  if (!b || b->scrollPosition(&top, &left) != 0) return LB_ERR;
  // The height of row 0 is taken for all rows. Scrolled down by 45 with rows of 20, the top index
  // is 45 / 20 = 2, a row that is partly hidden.
  int h = GetItemHeight(0);
  if (h <= 0) return 0;
  return int(top) / h;
}

int CListBox::SetTopIndex(int nIndex) {
  int h = GetItemHeight(0);
  plat::DataBrowser* b = Browser();
  if (h == LB_ERR || !b) return LB_ERR;
  // The scroll position is in pixels, not rows: index 3 with rows of 20 scrolls to 60. Negative
  // indexes go to the top.
  return b->setScrollPosition(uint32_t(std::max(0, nIndex * h)), 0) == 0 ? 0 : LB_ERR;
}

int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const {
  plat::DataBrowser* b = Browser();
  int h = GetItemHeight(0);
  uint32_t top = 0, left = 0;
  if (!b || b->scrollPosition(&top, &left) != 0 || !lpRect) return LB_ERR;
  CRect client;
  GetClientRect(&client);
  lpRect->left = client.left + 10;
  lpRect->right = client.right - 25;
  // Relative to the client area and moved by the scroll position. With rows of 20, no header and a
  // scroll of 45, row 3 starts at 60 - 45 = 15; rows scrolled out above get negative values.
  lpRect->top = h * nIndex - int(top) + b->headerHeight();
  lpRect->bottom = lpRect->top + h;
  return 1;
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  int n = GetCount();
  int h = GetItemHeight(0);
  plat::DataBrowser* b = Browser();
  uint32_t top = 0, left = 0;
  if (!b || b->scrollPosition(&top, &left) != 0) return UINT(n - 1);
  // A list without row height has no row under any point.
  if (h <= 0) {
    bOutside = TRUE;
    return UINT(n - 1);
  }
  // The inverse of GetItemRect: y = 30 with a scroll of 45 and rows of 20 gives 75 / 20 = row 3.
  int row = (pt.y + int(top) - b->headerHeight()) / h;
  CRect r;
  GetClientRect(&r);
  bool hBar = false, vBar = false;
  b->scrollBars(&hBar, &vBar);
  // The strips covered by scroll bars belong to the client rectangle but not to the items, so a
  // point there counts as outside.
  if (hBar) r.bottom -= 15;
  if (vBar) r.right -= 15;
  if (row < n) {
    bOutside = !r.PtInRect(pt);
    return UINT(row);
  }
  // Below the last row the last item is returned as the nearest one, marked as outside.
  bOutside = TRUE;
  return UINT(n - 1);
}

// ---- Columns -----------------------------------------------------------------

plat::FourCC CListBox::ColumnIndexToColumnId(int nColumn) {
  // Ten columns at most, with consecutive ids counted up from the first. Any other index gives an
  // id that ColumnIdToColumnIndex maps back to -1.
  if (nColumn < 0 || nColumn > 9) return plat::FourCC(-1);
  return plat::fourCC("tab0") + plat::FourCC(nColumn);
}

int CListBox::ColumnIdToColumnIndex(plat::FourCC id) {
  plat::FourCC first = plat::fourCC("tab0");
  return id >= first && id <= first + 9 ? int(id - first) : -1;
}

int CListBox::GetNumTabStops() const {
  plat::DataBrowser* b = Browser();
  return b ? int(b->columnCount()) : LB_ERR;
}

void CListBox::GetTabStops(int nCount, int* pWidths) const {
  plat::DataBrowser* b = Browser();
  if (!b || !pWidths) return;
  for (int i = 0; i < nCount && i <= 9; ++i) {
    uint16_t w;
    // Stops at the first column the browser does not have; the remaining entries of pWidths are
    // not written.
    if (b->columnWidth(ColumnIndexToColumnId(i), &w) != 0) return;
    pWidths[i] = w;
  }
}

int32_t CListBox::SetColumnWidth(int nColumn, int cxWidth) {
  plat::DataBrowser* b = Browser();
  if (!b) return plat::DataBrowser::kParamErr;
  if (nColumn < 0 || nColumn > 9) return plat::DataBrowser::kPropertyNotFoundErr;
  // Negative widths are raised to 0 before the cast, which would otherwise turn them into large
  // ones.
  return b->setColumnWidth(ColumnIndexToColumnId(nColumn), uint16_t(std::max(0, cxWidth)));
}

// Returns field nField of a tab-separated text, counted from 0. In "a\tb\tc" field 1 is "b" and
// field 2 runs to the end of the text; field 3 does not exist and comes back empty.
CString CListBox::GetTabValue(const CString& text, int nField) {
  const char* p = text.GetString();
  for (int i = 0; i < nField; ++i) {
    p = std::strchr(p, '\t');
    if (!p) return CString();
    ++p;
  }
  const char* end = std::strchr(p, '\t');
  return end ? CString(std::string(p, end).c_str()) : CString(p);
}

// ---- Owner drawing -----------------------------------------------------------

int32_t CListBox::SetupCustomDrawing() {
  plat::DataBrowser* b = Browser();
  if (!b) return plat::DataBrowser::kParamErr;
  // Rows are drawn by the callback only after this call; creating the list does not install it.
  b->setDrawItemProc(CustomItemDrawingCallback);
  return 0;
}

void CListBox::CustomItemDrawingCallback(plat::View* browser, uint32_t itemID, plat::FourCC property,
                                         int itemState, const plat::Rect& itemRect, plat::GraphicsContext* context) {
  auto* list = dynamic_cast<CListBox*>(CWnd::FromHandle(HandleOf(browser->handle())));
  plat::DataBrowser* b = plat::DataBrowser::of(browser);
  if (!list || !b || !context) return;
  CDC dc(list, AfxHdcFromContext(context));
  CRect clip;
  list->GetClientRect(&clip);
  // Rows may be drawn partly scrolled out, so drawing is clipped to the area below the header,
  // less a small border.
  clip.top += b->headerHeight();
  clip.DeflateRect(4, 4);
  context->clipToRect(plat::makeRect(clip.left, clip.top, clip.Width(), clip.Height()));
  bool hBar = false, vBar = false;
  b->scrollBars(&hBar, &vBar);
  // Comes after the clipping, so it narrows only the item rectangle handed to the owner, not the
  // clip area.
  if (vBar) clip.right -= 15;
  struct {
    DRAWITEMSTRUCT dis;
    // Lies behind the DRAWITEMSTRUCT in the same record, while DrawItem is given just the address
    // of the structure.
    plat::FourCC property;
  } record{};
  record.dis.CtlType = ODT_LISTBOX;
  record.dis.CtlID = UINT(list->GetDlgCtrlID());
  // From here on the item is named by its zero-based index, as list box owners expect.
  record.dis.itemID = itemID - 1;
  record.dis.itemAction = ODA_DRAWENTIRE;
  record.dis.itemState = itemState == 1 ? UINT(ODS_SELECTED) : 0u;
  record.dis.hwndItem = nullptr;
  record.dis.hDC = dc.GetSafeHdc();
  record.dis.rcItem = RECT{clip.left, LONG(itemRect.origin.y), clip.right,
                           LONG(itemRect.origin.y + itemRect.size.height)};
  record.dis.itemData = list->GetItemData(int(itemID) - 1);
  record.property = property;
  CFont font;
  // The font follows the row height: a row of 20 gets a height of 15.
  font.CreateFont(int(itemRect.size.height * 3 / 4), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Geneva");
  CFont* old = dc.SelectObject(&font);
  list->DrawItem(&record.dis);
  // The local font must be out of the device context before it is destroyed at the end of this
  // function.
  dc.SelectObject(old);
}

void CListBox::DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct) {
  // The owner is the window behind m_hWindow, not m_pParent, which NotifyParent uses. Without an
  // owner nothing is drawn.
  CWnd* owner = FromHandle(m_hWindow);
  if (owner) owner->OnDrawItem(GetDlgCtrlID(), lpDrawItemStruct);
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); return TRUE;
    case WM_DELETEITEM: DeleteItem(reinterpret_cast<DELETEITEMSTRUCT*>(lParam)); return TRUE;
    case WM_VKEYTOITEM:
      // The low word is the key and the high word the caret position, as Windows packs them for
      // this message.
      if (pResult) *pResult = VKeyToItem(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_CHARTOITEM:
      if (pResult) *pResult = CharToItem(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_COMPAREITEM:
      if (pResult) *pResult = CompareItem(reinterpret_cast<COMPAREITEMSTRUCT*>(lParam));
      return TRUE;
    default: return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
}

// ---- Events ------------------------------------------------------------------

void CListBox::NotifyParent(UINT nCode) {
  if (!m_pParent) return;
  // Packed as Windows does it, code in the high word and control id in the low one: code 2 from
  // control 100 gives 0x20064. The mask keeps a negative id from spilling into the code.
  m_pParent->SendMessage(WM_COMMAND, WPARAM((nCode << 16) | (UINT(GetDlgCtrlID()) & 0xFFFF)),
                         reinterpret_cast<LPARAM>(m_hWnd));
}

void CListBox::SendSelChangedEvent(double time) { AfxSendSelChangedEvent(m_hView, time); }

void CListBox::OnControlClick(HWND, CPoint) {
  SetHandlerResult(false);
  plat::View* v = PlatformView();
  plat::DataBrowser* b = Browser();
  if (!v || !b) return;
  uint32_t first0 = 0, last0 = 0, first1 = 0, last1 = 0;
  // Taken before the browser sees the click, so that the comparison below can tell whether it
  // changed anything.
  b->selectionAnchors(&first0, &last0);
  // The browser tracks the click without sending its command.
  uint32_t command = v->commandID();
  v->setCommandID(0);
  CallNextEventHandler();
  // Handling the click may have destroyed the view. The handle is looked up again, and neither v
  // nor b is used unless it still leads to the same view.
  if (plat::View::fromHandle(PlatHandle(m_hView)) != v) return;
  v->setCommandID(command);
  b->selectionAnchors(&first1, &last1);
  int caret = GetCaretIndex();
  uint32_t caretID = uint32_t(caret) + 1;
  // No event if the anchors are unchanged and the caret lies between them. With anchors 3 and 3
  // before and after, caret row 2 is id 3, so nothing is sent; a caret outside the range or not
  // set still sends one.
  if (first0 == first1 && last0 == last1 && caret != LB_ERR && first1 <= caretID && caretID <= last1) return;
  SendSelChangedEvent(GetLastEventTime());
}

void CListBox::OnKeyDown(UINT, UINT, UINT) {
  // The browser moves the selection itself, and its callback updates the caret property meanwhile.
  // Keys that leave the caret where it was send no event.
  int before = GetCaretIndex();
  CallNextEventHandler();
  if (GetCaretIndex() != before) SendSelChangedEvent(0);
}

void CListBox::OnControlSelChanged(int) { NotifyParent(LBN_SELCHANGE); }

void CListBox::OnLButtonDblClk(UINT, CPoint) {
  SetHandlerResult(false);
  NotifyParent(LBN_DBLCLK);
}

void CListBox::OnSetFocus(CWnd* pOldWnd) {
  CWnd::OnSetFocus(pOldWnd);
  NotifyParent(LBN_SETFOCUS);
}

void CListBox::OnDestroy() {
  if (plat::DataBrowser* b = Browser()) {
    // Detached before the base class tears down the window, so the browser cannot call back into a
    // list that is going away.
    b->setItemDataProc(nullptr);
    b->setNotificationProc(nullptr);
    b->setDrawItemProc(nullptr);
  }
  CWnd::OnDestroy();
}
