/*
 * Keeps a multi-column list in m_rows and shows it through a data browser. Row i is browser item
 * ID i + 1 throughout. Changes to rows are made in m_rows first and then signalled to the browser,
 * which fetches texts through the item-data procedure and orders rows through the compare
 * procedure; both find the list again from the browser's handle. The selection is held by the
 * browser, so selection queries ask it row by row. Colors, columns, image lists, hit tests and
 * similar matters do not touch m_rows here: their methods pack the arguments into a numbered
 * request and pass it to Ask.
 */
#include "framework/windows/CListCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/drawing/CImageList.h"
#include "framework/foundation/CPlex.h"
#include "platform/text/TextEncoding.h"
#include "platform/windows/DataBrowser.h"
#include "platform/windows/View.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BEGIN_MESSAGE_MAP(CListCtrl, CWnd)
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

namespace {

constexpr plat::FourCC kListKind = plat::fourCC("LCtr");
// Bounds the column index wherever a row's texts are accessed. It also fits the property codes,
// which spell the column as one digit from '1' to '9'.
constexpr int kColumns = 9;

// A POSITION here is no pointer to anything: it carries a browser item ID in pointer form. IDs
// start at 1, so row 0 becomes 1 and null stays free to mean that no row is left.
POSITION PositionOf(uint32_t itemID) { return reinterpret_cast<POSITION>(uintptr_t(itemID)); }
uint32_t ItemOf(POSITION pos) { return uint32_t(reinterpret_cast<uintptr_t>(pos)); }

}  // namespace

CListCtrl::CListCtrl() { m_kind = kListKind; }

CListCtrl::~CListCtrl() {
  // The window is destroyed while the object is still a CListCtrl, because in the base destructor
  // virtual calls no longer reach this class's overrides. A window the object does not own is left
  // alone.
  if (m_hWnd && m_bOwnsHandle) DestroyWindow();
}

plat::View* CListCtrl::Browser() const { return PlatformView(); }

// ---- Creation -------------------------------------------------------------------------------

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("SysListView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The window has to exist before its extended style can be changed, so a failed creation ends
  // here. The style bits are then added, with none removed.
  if (!Create(dwStyle, rect, pParentWnd, nID)) return FALSE;
  ModifyStyleEx(0, dwExStyle);
  return TRUE;
}

void CListCtrl::SetControlAction() {
  // Makes repeated calls harmless: once m_actionInstalled is 1 or more, neither the base action
  // nor the two browser procedures are installed again.
  if (m_actionInstalled >= 1) return;
  CWnd::SetControlAction();
  // Without a data browser just the base action is set up. The two procedures are static, so they
  // carry no list pointer and must look the list up from the view they are given.
  if (plat::DataBrowser* browser = plat::DataBrowser::of(Browser())) {
    browser->setItemDataProc(MyDataBrowserItemDataCallback);
    browser->setItemCompareProc(MyDataBrowserItemCompareCallback);
  }
}

// ---- Rows -----------------------------------------------------------------------------------------

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem) {
  plat::DataBrowser* browser = plat::DataBrowser::of(Browser());
  // An index equal to the row count is accepted and appends. A missing window is refused, but a
  // window without a data browser is not: the row is then stored and the browser step skipped.
  if (!m_hWnd || nItem < 0 || nItem > GetItemCount()) return -1;
  // The vector grows first so that the last row has a place to move to; the loop therefore starts
  // at the new count minus 2. Inserting at 1 into A, B, C makes four rows, then copies C to 3 and
  // B to 2. Going downwards matters, since going up would copy B over C before C was moved.
  m_rows.emplace_back();
  // The rows from the index on move one place up; the new row keeps what
  // the element at the index held, with the text in column 0.
  for (int i = GetItemCount() - 2; i >= nItem; --i) m_rows[size_t(i) + 1] = m_rows[size_t(i)];
  m_rows[size_t(nItem)].texts[0] = lpszItem ? lpszItem : "";
  // Item IDs are row numbers plus one, so an insertion changes which row stands behind each later
  // ID. The browser's items are removed and added anew to match the new count.
  if (browser) {
    browser->removeAllItems();
    browser->addItems(uint32_t(m_rows.size()));
  }
  return nItem;
}

// Takes the index and the text from the structure and reads no other field, not even the mask. A
// null structure gives -1.
int CListCtrl::InsertItem(const LVITEM* pItem) { return pItem ? InsertItem(pItem->iItem, pItem->pszText) : -1; }

int CListCtrl::InsertItem(UINT, int nItem, LPCSTR lpszItem, UINT, UINT, int, LPARAM) {
  return InsertItem(nItem, lpszItem);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem, int) { return InsertItem(nItem, lpszItem); }

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
  if (nItem < 0 || nItem >= GetItemCount() || nSubItem < 0 || nSubItem >= kColumns) return FALSE;
  // The text is stored before the browser is told to update, because the item-data procedure reads
  // it from m_rows. A null text is stored as an empty one.
  m_rows[size_t(nItem)].texts[nSubItem] = lpszText ? lpszText : "";
  if (plat::DataBrowser* browser = plat::DataBrowser::of(Browser())) browser->updateItems();
  return TRUE;
}

BOOL CListCtrl::SetItem(const LVITEM* pItem) {
  if (pItem) SetItemText(pItem->iItem, pItem->iSubItem, pItem->pszText);
  return TRUE;
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  return SetItem(nItem, nSubItem, nMask, lpszItem, nImage, nState, nStateMask, lParam, 0);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam, int nIndent) {
  // The structure lives on the stack, so it is valid just for the duration of the request. The
  // cast is needed because the text field is not const, though the text comes in as const.
  LVITEM item{nMask, nItem, nSubItem, nState, nStateMask, const_cast<LPSTR>(lpszItem), 0, nImage, lParam, nIndent};
  return BOOL(Ask(LVM_FIRST + 6, 0, reinterpret_cast<LPARAM>(&item)));
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const {
  if (nItem < 0 || nItem >= GetItemCount() || nSubItem < 0 || nSubItem >= kColumns) {
    // Even a rejected index leaves the caller with a terminated, empty string, provided the buffer
    // has room for one character.
    if (lpszText && nLen > 0) lpszText[0] = '\0';
    return 0;
  }
  const CString& text = m_rows[size_t(nItem)].texts[nSubItem];
  if (lpszText && nLen > 0) {
    // One character of the buffer is kept for the terminator. With "Hello" and nLen 4, n is min(5,
    // 3) = 3, so the buffer gets "Hel" and the terminator, while the return value is the full
    // length, 5. A null buffer or an nLen of 0 thus serves to ask for the length alone.
    const size_t n = std::min(size_t(text.GetLength()), size_t(nLen) - 1);
    std::memcpy(lpszText, LPCSTR(text), n);
    lpszText[n] = '\0';
  }
  return text.GetLength();
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  LVITEM item{};
  item.iSubItem = nSubItem;
  const_cast<CListCtrl*>(this)->SendMessage(LVM_FIRST + 45, WPARAM(nItem), reinterpret_cast<LPARAM>(&item));
  return CString();
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  if (nItem < 0 || nItem >= GetItemCount()) return 0;
  return m_rows[size_t(nItem)].itemData;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  if (nItem < 0 || nItem >= GetItemCount()) return FALSE;
  m_rows[size_t(nItem)].itemData = DWORD(dwData);
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  m_rows.clear();
  if (plat::DataBrowser* browser = plat::DataBrowser::of(Browser())) browser->removeAllItems();
  return TRUE;
}

int CListCtrl::FindItem(LVFINDINFO* pFindInfo, int nStart) const {
  // Only the text of the search structure is used, whatever its flags say.
  if (!pFindInfo || !pFindInfo->psz) return -1;
  // The search begins after nStart and does not wrap round; -1, or anything lower, starts at row
  // 0. A match is the whole text of column 0, with case respected.
  for (int i = std::max(nStart + 1, 0); i < GetItemCount(); ++i)
    if (std::strcmp(LPCSTR(m_rows[size_t(i)].texts[0]), pFindInfo->psz) == 0) return i;
  return -1;
}

// ---- Selection ------------------------------------------------------------------------------------

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  // Selection is the one state handled here. nMask says whether it is to change and nState in
  // which direction: with both holding LVIS_SELECTED, row 4 is added to the selection as ID 5;
  // with the bit in nMask alone, it is removed.
  if (nMask & LVIS_SELECTED)
    if (plat::DataBrowser* browser = plat::DataBrowser::of(Browser()))
      browser->setSelectedItems({uint32_t(nItem + 1)}, (nState & LVIS_SELECTED) ? plat::DataBrowser::kItemsAdd
                                                                                   : plat::DataBrowser::kItemsRemove);
  return TRUE;
}

BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem) {
  return BOOL(Ask(LVM_FIRST + 43, WPARAM(nItem), reinterpret_cast<LPARAM>(pItem)));
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
  plat::DataBrowser* browser = plat::DataBrowser::of(Browser());
  // The flags must equal LVNI_SELECTED exactly; combined with another flag, the answer is -1, the
  // same as when no further row is selected.
  if (UINT(nFlags) != LVNI_SELECTED || !browser) return -1;
  for (int i = std::max(nItem + 1, 0); i < GetItemCount(); ++i)
    if (browser->isItemSelected(uint32_t(i + 1))) return i;
  return -1;
}

UINT CListCtrl::GetSelectedCount() const {
  plat::DataBrowser* browser = plat::DataBrowser::of(Browser());
  if (!browser) return 0;
  // No count is kept in the list, so each call goes through all rows and takes time in proportion
  // to their number.
  UINT count = 0;
  for (int i = 0; i < GetItemCount(); ++i)
    if (browser->isItemSelected(uint32_t(i + 1))) ++count;
  return count;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  const int row = GetNextItem(-1, LVNI_SELECTED);
  return row < 0 ? nullptr : PositionOf(uint32_t(row + 1));
}

// Returns the row that pos stands for and moves pos on to the next selected row. With rows 2 and 5
// selected, pos starts as 3; the first call returns 2 and sets pos to 6, the second returns 5 and
// sets it to null, which ends the loop. The next row is looked up before the return, so the caller
// may deselect the returned row without losing its place. Inserting rows during the loop shifts
// what a stored position refers to.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  const int row = int(ItemOf(pos)) - 1;
  const int next = GetNextItem(row, LVNI_SELECTED);
  pos = next < 0 ? nullptr : PositionOf(uint32_t(next + 1));
  return row;
}

// ---- The browser's procedures ---------------------------------------------------------------------

int CListCtrl::ColumnOfProperty(plat::FourCC property, bool* numeric) {
  // The code is split into its first three characters, which give the kind of column, and its
  // last, the column digit. 'col3' gives '3' - '1' = 2, compared as text; 'con3' gives the same
  // column 2, compared as numbers. A last character outside '1' to '9' gives -1, and numeric is
  // written only when a column is found.
  const plat::FourCC stem = property & 0xFFFFFF00u;
  const int digit = int(property & 0xFF) - '1';
  if (digit < 0 || digit >= kColumns) return -1;
  if (stem == (plat::fourCC("col1") & 0xFFFFFF00u)) {
    if (numeric) *numeric = false;
    return digit;
  }
  if (stem == (plat::fourCC("con1") & 0xFFFFFF00u)) {
    if (numeric) *numeric = true;
    return digit;
  }
  return -1;
}

int32_t CListCtrl::MyDataBrowserItemDataCallback(plat::View* browser, uint32_t itemID, plat::FourCC property,
                                                 std::string* text) {
  auto* list = dynamic_cast<CListCtrl*>(CWnd::FromHandle(HandleOf(browser->handle())));
  const int column = ColumnOfProperty(property);
  // The browser may ask for a property that is no text column, or the view may belong to no
  // CListCtrl. Such requests return 0 and leave the text untouched. The ID is checked from 1 up,
  // since it is reduced by one to index m_rows.
  if (!list || itemID < 1 || itemID > list->m_rows.size() || column < 0) return 0;
  const CString& s = list->m_rows[itemID - 1].texts[column];
  std::string utf8;
  // The conversion goes to a local string first, so that a failure returns its error code without
  // having changed the caller's text.
  if (!plat::ToUtf8WithFallback(LPCSTR(s), size_t(s.GetLength()), utf8)) return -50;
  if (text) *text = utf8;
  return 0;
}

bool CListCtrl::MyDataBrowserItemCompareCallback(plat::View* browser, uint32_t itemOne, uint32_t itemTwo,
                                                 plat::FourCC sortProperty) {
  auto* list = dynamic_cast<CListCtrl*>(CWnd::FromHandle(HandleOf(browser->handle())));
  bool numeric = false;
  const int column = ColumnOfProperty(sortProperty, &numeric);
  if (!list || column < 0) return false;
  const size_t count = list->m_rows.size();
  // An unknown item is reported as not greater, which keeps the row access below within bounds.
  if (itemOne < 1 || itemOne > count || itemTwo < 1 || itemTwo > count) return false;
  // Both pointers refer to text held inside m_rows, so the rows must not change until the
  // comparison is done. The kind of column decides the outcome: for "12" and "9", numbers make
  // item one the greater, while text does not, because '1' sorts before '9'. Equal values give
  // false either way.
  LPCSTR one = list->m_rows[itemOne - 1].texts[column];
  LPCSTR two = list->m_rows[itemTwo - 1].texts[column];
  // Whether item one is the greater.
  return numeric ? std::atoi(one) > std::atoi(two) : std::strcmp(one, two) > 0;
}

// ---- Messages ---------------------------------------------------------------------------------------

void CListCtrl::OnNcDestroy() {
  // The image lists are dealt with before the base handler runs, because the requests that fetch
  // and clear them still need the window.
  RemoveImageList(0);
  RemoveImageList(1);
  RemoveImageList(2);
  CWnd::OnNcDestroy();
}

void CListCtrl::RemoveImageList(int nImageList) {
  // The control is asked for its present list, and the list is cleared from it only if a permanent
  // CImageList object stands behind the handle. Any other handle stays set.
  const auto handle = reinterpret_cast<HIMAGELIST>(Ask(LVM_FIRST + 2, WPARAM(nImageList)));
  if (handle && CImageList::FromHandlePermanent(handle)) Ask(LVM_FIRST + 3, WPARAM(nImageList), 0);
}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Drawing requests reach the virtual DrawItem, so a derived class draws its rows by overriding
  // that. TRUE marks the message as handled; everything else goes to the base class.
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

CImageList* CListCtrl::CreateDragImage(int nItem, LPPOINT lpPoint) {
  const auto handle = reinterpret_cast<HIMAGELIST>(Ask(LVM_FIRST + 33, WPARAM(nItem), reinterpret_cast<LPARAM>(lpPoint)));
  if (!handle) return nullptr;
  // The caller owns the returned object and has to delete it. Null comes back when the request
  // yields no image list, so nothing is allocated then.
  auto* list = new CImageList;
  list->Attach(handle);
  return list;
}

// ---- Win32 list-control requests ---------------------------------------------------------------------

COLORREF CListCtrl::GetBkColor() { return COLORREF(Ask(LVM_FIRST + 0)); }
BOOL CListCtrl::SetBkColor(COLORREF cr) { return BOOL(Ask(LVM_FIRST + 1, 0, LPARAM(cr))); }
CImageList* CListCtrl::GetImageList(int nImageList) {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Ask(LVM_FIRST + 2, WPARAM(nImageList))));
}
// A null pImageList sends a null handle in place of a list. The result wraps the handle that the
// request answers with.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
      Ask(LVM_FIRST + 3, WPARAM(nImageListType), LPARAM(pImageList ? pImageList->GetSafeHandle() : nullptr))));
}
BOOL CListCtrl::GetItem(LVITEM* pItem) { return BOOL(Ask(LVM_FIRST + 5, 0, reinterpret_cast<LPARAM>(pItem))); }
UINT CListCtrl::GetCallbackMask() { return UINT(Ask(LVM_FIRST + 10)); }
BOOL CListCtrl::SetCallbackMask(UINT nMask) { return BOOL(Ask(LVM_FIRST + 11, nMask)); }
BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) {
  // The request has room for the item and one pointer, so the wanted code travels in the
  // rectangle's left field and overwrites what the caller had there.
  if (lpRect) lpRect->left = LONG(nCode);
  return BOOL(Ask(LVM_FIRST + 14, WPARAM(nItem), reinterpret_cast<LPARAM>(lpRect)));
}
BOOL CListCtrl::GetItemPosition(int nItem, LPPOINT lpPoint) {
  return BOOL(Ask(LVM_FIRST + 16, WPARAM(nItem), reinterpret_cast<LPARAM>(lpPoint)));
}
int CListCtrl::GetStringWidth(LPCSTR lpsz) { return int(Ask(LVM_FIRST + 17, 0, reinterpret_cast<LPARAM>(lpsz))); }
int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) {
  return int(Ask(LVM_FIRST + 18, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
}
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) {
  // The point goes in and the flags come back through the same local structure. They start at 0,
  // so *pFlags is 0 if the request leaves them alone.
  LVHITTESTINFO info{pt, 0, 0, 0};
  const int result = int(Ask(LVM_FIRST + 18, 0, reinterpret_cast<LPARAM>(&info)));
  if (pFlags) *pFlags = info.flags;
  return result;
}
BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) { return BOOL(Ask(LVM_FIRST + 19, WPARAM(nItem), bPartialOK)); }
BOOL CListCtrl::Scroll(CSize size) { return BOOL(Ask(LVM_FIRST + 20, WPARAM(size.cx), size.cy)); }
BOOL CListCtrl::RedrawItems(int nFirst, int nLast) { return BOOL(Ask(LVM_FIRST + 21, WPARAM(nFirst), nLast)); }
BOOL CListCtrl::Arrange(UINT nCode) { return BOOL(Ask(LVM_FIRST + 22, nCode)); }
CWnd* CListCtrl::EditLabel(int nItem) {
  return CWnd::FromHandle(reinterpret_cast<HWND>(Ask(LVM_FIRST + 23, WPARAM(nItem))));
}
CWnd* CListCtrl::GetEditControl() { return CWnd::FromHandle(reinterpret_cast<HWND>(Ask(LVM_FIRST + 24))); }
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) {
  return BOOL(Ask(LVM_FIRST + 25, WPARAM(nCol), reinterpret_cast<LPARAM>(pColumn)));
}
BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn) {
  return BOOL(Ask(LVM_FIRST + 26, WPARAM(nCol), reinterpret_cast<LPARAM>(pColumn)));
}
int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
  return int(Ask(LVM_FIRST + 27, WPARAM(nCol), reinterpret_cast<LPARAM>(pColumn)));
}
int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMN column{0, nFormat, nWidth, const_cast<LPSTR>(lpszColumnHeading), 0, nSubItem};
  return InsertColumn(nCol, &column);
}
BOOL CListCtrl::DeleteColumn(int nCol) { return BOOL(Ask(LVM_FIRST + 28, WPARAM(nCol))); }
int CListCtrl::GetColumnWidth(int nCol) { return int(Ask(LVM_FIRST + 29, WPARAM(nCol))); }
BOOL CListCtrl::SetColumnWidth(int nCol, int cx) { return BOOL(Ask(LVM_FIRST + 30, WPARAM(nCol), cx)); }
BOOL CListCtrl::GetViewRect(LPRECT lpRect) { return BOOL(Ask(LVM_FIRST + 34, 0, reinterpret_cast<LPARAM>(lpRect))); }
COLORREF CListCtrl::GetTextColor() { return COLORREF(Ask(LVM_FIRST + 35)); }
BOOL CListCtrl::SetTextColor(COLORREF cr) { return BOOL(Ask(LVM_FIRST + 36, 0, LPARAM(cr))); }
COLORREF CListCtrl::GetTextBkColor() { return COLORREF(Ask(LVM_FIRST + 37)); }
BOOL CListCtrl::SetTextBkColor(COLORREF cr) { return BOOL(Ask(LVM_FIRST + 38, 0, LPARAM(cr))); }
int CListCtrl::GetTopIndex() { return int(Ask(LVM_FIRST + 39)); }
int CListCtrl::GetCountPerPage() { return int(Ask(LVM_FIRST + 40)); }
BOOL CListCtrl::GetOrigin(LPPOINT lpPoint) { return BOOL(Ask(LVM_FIRST + 41, 0, reinterpret_cast<LPARAM>(lpPoint))); }
BOOL CListCtrl::Update(int nItem) { return BOOL(Ask(LVM_FIRST + 42, WPARAM(nItem))); }
UINT CListCtrl::GetItemState(int nItem, UINT nMask) { return UINT(Ask(LVM_FIRST + 44, WPARAM(nItem), nMask)); }
void CListCtrl::SetItemCount(int nItems) { Ask(LVM_FIRST + 47, WPARAM(nItems)); }
void CListCtrl::SetItemCountEx(int iCount, DWORD dwFlags) { Ask(LVM_FIRST + 47, WPARAM(iCount), dwFlags); }
// The comparison function and its extra value are passed on with the request. This ordering is
// separate from the browser's compare procedure, and m_rows is not rearranged here.
BOOL CListCtrl::SortItems(int (*pfnCompare)(LPARAM, LPARAM, LPARAM), DWORD_PTR dwData) {
  return BOOL(Ask(LVM_FIRST + 48, WPARAM(dwData), reinterpret_cast<LPARAM>(pfnCompare)));
}
BOOL CListCtrl::SetItemPosition(int nItem, POINT pt) {
  return BOOL(Ask(LVM_FIRST + 49, WPARAM(nItem), LPARAM((pt.y << 16) | (pt.x & 0xFFFF))));
}
CSize CListCtrl::SetIconSpacing(int cx, int cy) {
  // Both distances share one value, cy in the upper 16 bits and cx in the lower: cx 75 and cy 60
  // give 60 * 65536 + 75 = 3932235. Masking cx keeps a negative value from overwriting the upper
  // half. The answer is taken apart in the same layout.
  const DWORD r = DWORD(Ask(LVM_FIRST + 53, 0, LPARAM((cy << 16) | (cx & 0xFFFF))));
  return CSize(LOWORD(r), HIWORD(r));
}
CSize CListCtrl::SetIconSpacing(CSize size) { return SetIconSpacing(size.cx, size.cy); }
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) { return DWORD(Ask(LVM_FIRST + 54, 0, dwNewStyle)); }
DWORD CListCtrl::GetExtendedStyle() { return DWORD(Ask(LVM_FIRST + 55)); }
BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) {
  // The column and the area code ride in the rectangle's top and left fields, as the request has
  // no other place for them. The caller's own values there are lost.
  ref.top = iSubItem;
  ref.left = nArea;
  return BOOL(Ask(LVM_FIRST + 56, WPARAM(iItem), reinterpret_cast<LPARAM>(&ref)));
}
int CListCtrl::SubItemHitTest(LVHITTESTINFO* pInfo) {
  return int(Ask(LVM_FIRST + 57, 0, reinterpret_cast<LPARAM>(pInfo)));
}
int CListCtrl::SetHotItem(int iIndex) { return int(Ask(LVM_FIRST + 60, WPARAM(iIndex))); }
int CListCtrl::GetHotItem() { return int(Ask(LVM_FIRST + 61)); }
HCURSOR CListCtrl::SetHotCursor(HCURSOR hc) {
  return reinterpret_cast<HCURSOR>(Ask(LVM_FIRST + 62, 0, reinterpret_cast<LPARAM>(hc)));
}
HCURSOR CListCtrl::GetHotCursor() { return reinterpret_cast<HCURSOR>(Ask(LVM_FIRST + 63)); }
BOOL CListCtrl::ApproximateViewRect(CSize sz, int iCount) {
  return BOOL(Ask(LVM_FIRST + 64, WPARAM(iCount), LPARAM((sz.cy << 16) | (sz.cx & 0xFFFF))));
}
void CListCtrl::SetWorkAreas(int nWorkAreas, LPRECT lpRect) {
  Ask(LVM_FIRST + 65, WPARAM(nWorkAreas), reinterpret_cast<LPARAM>(lpRect));
}
int CListCtrl::GetSelectionMark() { return int(Ask(LVM_FIRST + 66)); }
int CListCtrl::SetSelectionMark(int iIndex) { return int(Ask(LVM_FIRST + 67, 0, iIndex)); }
BOOL CListCtrl::SetBkImage(void* plvbkImage) { return BOOL(Ask(LVM_FIRST + 68, 0, reinterpret_cast<LPARAM>(plvbkImage))); }
BOOL CListCtrl::GetBkImage(void* plvbkImage) { return BOOL(Ask(LVM_FIRST + 69, 0, reinterpret_cast<LPARAM>(plvbkImage))); }
void CListCtrl::GetWorkAreas(int nWorkAreas, LPRECT prc) {
  Ask(LVM_FIRST + 70, WPARAM(nWorkAreas), reinterpret_cast<LPARAM>(prc));
}
DWORD CListCtrl::SetHoverTime(DWORD dwHoverTime) { return DWORD(Ask(LVM_FIRST + 71, 0, dwHoverTime)); }
DWORD CListCtrl::GetHoverTime() { return DWORD(Ask(LVM_FIRST + 72)); }
UINT CListCtrl::GetNumberOfWorkAreas() {
  // The count comes back through the pointer and not as the request's result, so it starts at 0
  // for the case that nothing is written.
  UINT n = 0;
  Ask(LVM_FIRST + 73, 0, reinterpret_cast<LPARAM>(&n));
  return n;
}
// A null window is allowed and sends a null handle.
CWnd* CListCtrl::SetToolTips(CWnd* pWndTip) {
  return CWnd::FromHandle(reinterpret_cast<HWND>(Ask(LVM_FIRST + 74, WPARAM(pWndTip ? pWndTip->m_hWnd : nullptr))));
}
CWnd* CListCtrl::GetToolTips() { return CWnd::FromHandle(reinterpret_cast<HWND>(Ask(LVM_FIRST + 78))); }
