/*
 * Turns each tree operation into a Win32 tree-view message sent to the object itself, and unpacks
 * whatever comes back. Item getters share Read, which sends a zeroed TVITEM, so an unanswered
 * request yields zeros rather than stray memory; setters and insertions fill a record and pass its
 * address for the length of the call. On destruction the tree clears its image-list slots before
 * the base class takes over. The header control adds creation and routes owner-draw notifications
 * to a virtual method.
 */
#include "framework/windows/CTreeCtrl.h"

#include "framework/drawing/CImageList.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

BEGIN_MESSAGE_MAP(CTreeCtrl, CWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
// Message numbers are offsets from TV_FIRST, so kGetItem is 0x1100 + 12 = 0x110C.
enum : UINT {
  kInsertItem = TV_FIRST + 0,
  kGetItemRect = TV_FIRST + 4,
  kGetImageList = TV_FIRST + 8,
  kSetImageList = TV_FIRST + 9,
  kGetItem = TV_FIRST + 12,
  kSetItem = TV_FIRST + 13,
  kHitTest = TV_FIRST + 17,
  kCreateDragImage = TV_FIRST + 18,
};
// Mask bits naming the TVITEM fields that count in a request. Two are combinations: kImages is 2 +
// 32, for the normal and selected image, and kHandleState is 8 + 16, kState plus the handle bit.
enum : UINT { kText = 1, kImages = 34, kParam = 4, kState = 8, kChildren = 64, kHandleState = 24 };
// Bits 12 to 15 of the state hold the state image index, hence the shifts by 12 in GetCheck and
// SetCheck.
constexpr UINT kStateImageMask = 0xF000;
}  // namespace

// ---- CTreeCtrl --------------------------------------------------------------------------------

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("SysTreeView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CTreeCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!Create(dwStyle, rect, pParentWnd, nID)) return FALSE;
  // Create takes no extended style, so it is applied afterwards; the result of that change does
  // not affect the answer.
  ModifyStyleEx(0, dwExStyle);
  return TRUE;
}

TVITEM CTreeCtrl::Read(HTREEITEM hItem, UINT mask, UINT stateMask) {
  TVITEM item{};
  item.mask = mask;
  item.hItem = hItem;
  item.stateMask = stateMask;
  SendMessage(kGetItem, 0, reinterpret_cast<LPARAM>(&item));
  return item;
}

HTREEITEM CTreeCtrl::InsertItem(TVINSERTSTRUCT* pInsert) {
  return reinterpret_cast<HTREEITEM>(SendMessage(kInsertItem, 0, reinterpret_cast<LPARAM>(pInsert)));
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  TVINSERTSTRUCT insert{};
  insert.hParent = hParent;
  insert.hInsertAfter = hInsertAfter;
  // With this mask the text is the one item field that counts. The const cast is needed because
  // TVITEM serves reads and writes alike.
  insert.item.mask = kText;
  insert.item.pszText = const_cast<LPSTR>(lpszItem);
  return InsertItem(&insert);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) {
  // The message has no separate parameter for the item, so its handle goes into the first bytes of
  // the caller's rectangle. An unanswered request leaves it there, so use the rectangle only after
  // a nonzero return.
  if (lpRect) *reinterpret_cast<HTREEITEM*>(lpRect) = hItem;
  return BOOL(SendMessage(kGetItemRect, WPARAM(bTextOnly), reinterpret_cast<LPARAM>(lpRect)));
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) {
  char buffer[256] = {0};
  TVITEM item{};
  item.mask = kText;
  item.hItem = hItem;
  item.pszText = buffer;
  item.cchTextMax = int(sizeof buffer);
  SendMessage(kGetItem, 0, reinterpret_cast<LPARAM>(&item));
  // Forces a terminator whatever an answer wrote, so the text is at most 255 bytes; the zeroed
  // buffer makes an unanswered request an empty string.
  buffer[sizeof buffer - 1] = '\0';
  return CString(buffer);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) {
  TVITEM item = Read(hItem, kImages);
  // Both outputs are overwritten in any case, with 0 when nothing answers, and the return value
  // does not depend on the request.
  nImage = item.iImage;
  nSelectedImage = item.iSelectedImage;
  return FALSE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) { return Read(hItem, kState, nStateMask).state; }

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) { return DWORD_PTR(Read(hItem, kParam).lParam); }

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) { return Read(hItem, kChildren).cChildren != 0; }

BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) {
  // Nothing fills the record: an item reads as unchecked.
  const UINT state = Read(hItem, kHandleState, kStateImageMask).state;
  // State 0x2000 gives index 2 and reads as checked; 0x1000 gives 1, and an unfilled 0 gives 0,
  // both unchecked.
  return ((state >> 12) & 0xF) == 2;
}

BOOL CTreeCtrl::SetItem(TVITEM* pItem) { return BOOL(SendMessage(kSetItem, 0, reinterpret_cast<LPARAM>(pItem))); }

BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck) {
  TVITEM item{};
  item.mask = kHandleState;
  item.hItem = hItem;
  item.stateMask = kStateImageMask;
  // Checked becomes 0x2000 and unchecked 0x1000; stateMask limits the change to these four bits.
  item.state = UINT(fCheck ? 2 : 1) << 12;
  return SetItem(&item);
}

CImageList* CTreeCtrl::GetImageList(UINT nImageList) {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(kGetImageList, nImageList)));
}

// A null list is sent as a null handle, the same request RemoveImageList uses to clear a slot.
CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(
      kSetImageList, WPARAM(nImageListType), reinterpret_cast<LPARAM>(pImageList ? pImageList->GetSafeHandle() : nullptr))));
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) {
  TVHITTESTINFO info{pt, 0, nullptr};
  HTREEITEM item = HitTest(&info);
  // The flags start at 0 and are copied out even when no item is hit.
  if (pFlags) *pFlags = info.flags;
  return item;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pHitTestInfo) {
  return reinterpret_cast<HTREEITEM>(SendMessage(kHitTest, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem) {
  const auto handle = reinterpret_cast<HIMAGELIST>(SendMessage(kCreateDragImage, 0, reinterpret_cast<LPARAM>(hItem)));
  if (!handle) return nullptr;
  // The caller receives a new list object and must delete it.
  auto* list = new CImageList;
  list->Attach(handle);
  return list;
}

void CTreeCtrl::RemoveImageList(int nImageList) {
  const auto handle = reinterpret_cast<HIMAGELIST>(SendMessage(kGetImageList, WPARAM(nImageList)));
  // A slot is cleared only if its handle belongs to a permanent CImageList object. This detaches
  // the list from the tree and leaves that object in place.
  if (handle && CImageList::FromHandlePermanent(handle)) SendMessage(kSetImageList, WPARAM(nImageList), 0);
}

void CTreeCtrl::OnDestroy() {
  // The slots are cleared before the base handling, while the window can still take messages.
  RemoveImageList(0);
  RemoveImageList(2);
  CWnd::OnDestroy();
}

// ---- CHeaderCtrl ---------------------------------------------------------------------------------

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("SysHeader32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CHeaderCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!Create(dwStyle, rect, pParentWnd, nID)) return FALSE;
  ModifyStyleEx(0, dwExStyle);
  return TRUE;
}

BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    // For this message lParam points to the drawing record. TRUE reports it as handled, and
    // pResult is not written.
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
