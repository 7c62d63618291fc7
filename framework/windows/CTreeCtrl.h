// CTreeCtrl and CHeaderCtrl: the Win32 tree and header controls as shells.
// No platform control stands behind them and nothing in the system makes
// one: their creation passes the Win32 class names to CWnd::Create (no
// control is made for them), and every tree member sends its Win32 message
// to the object itself, which no class answers, so each returns 0 (or null,
// or an empty text) and changes nothing. Main thread only.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CWnd.h"

class CImageList;

ORKENNA_DECLARE_HANDLE(HTREEITEM);

struct TVITEM {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};

struct TVINSERTSTRUCT {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEM item;
};

struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};

enum : UINT { TV_FIRST = 0x1100 };

class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)
  DECLARE_MESSAGE_MAP()

 public:
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  HTREEITEM InsertItem(TVINSERTSTRUCT* pInsert);
  HTREEITEM InsertItem(LPCSTR lpszItem, HTREEITEM hParent = nullptr, HTREEITEM hInsertAfter = nullptr);
  BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly);
  CString GetItemText(HTREEITEM hItem);
  BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage);
  UINT GetItemState(HTREEITEM hItem, UINT nStateMask);
  DWORD_PTR GetItemData(HTREEITEM hItem);
  BOOL ItemHasChildren(HTREEITEM hItem);
  BOOL GetCheck(HTREEITEM hItem);
  BOOL SetItem(TVITEM* pItem);
  // The check state as state image 2 (checked) or 1 (unchecked).
  BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE);
  CImageList* GetImageList(UINT nImageList);
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr);
  HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo);
  CImageList* CreateDragImage(HTREEITEM hItem);
  // Removes image lists 0 and 2, then the window's own handling.
  void OnDestroy() override;

 private:
  // Reads an item through the TVITEM request with this mask.
  TVITEM Read(HTREEITEM hItem, UINT mask, UINT stateMask = 0);
  void RemoveImageList(int nImageList);
};

class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)

 public:
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  virtual void DrawItem(DRAWITEMSTRUCT*) {}
  // WM_DRAWITEM goes to DrawItem; anything else to the window's own.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
