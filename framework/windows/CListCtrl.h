// CListCtrl: the framework's multi-column list (control kind 'LCtr'), a data
// browser taken from a dialog layout whose rows the object keeps itself:
// nine texts and a 32-bit item value per row. Row i is browser item i + 1.
// The browser asks for each cell's text through the item-data procedure and
// sorts through the item-compare procedure: a column whose property is
// 'col1' ... 'col9' shows column 0 ... 8 and sorts as text, 'con1' ...
// 'con9' the same column sorted as a number. The compare procedure answers
// whether item one is greater, so the browser's ascending order shows the
// rows from the greatest to the smallest.
//
// Contract: row indices outside the rows make SetItemText and SetItemData
// return FALSE and GetItemData 0; InsertItem returns -1 for an index outside
// 0 ... count or without a control. GetItemText always terminates what it
// copies and reads a row or column that does not exist as an empty text. The
// selection lives in the browser only. The Win32 members that would ask a
// Win32 list control send their message to the object itself, which no class
// answers: they return 0 (or null, or an empty value) and change nothing.
// Columns come from the layout; InsertColumn has no effect. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/foundation/CPlex.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CWnd.h"
#include "platform/events/FourCC.h"

class CImageList;

struct LVITEM {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};
typedef LVITEM* LPLVITEM;

struct LVFINDINFO {
  UINT flags;
  LPCSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
};

struct LVCOLUMN {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
};

struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
};

enum : UINT { LVNI_ALL = 0, LVNI_SELECTED = 2, LVIS_SELECTED = 2 };
enum : UINT { LVM_FIRST = 0x1000 };

class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
  DECLARE_MESSAGE_MAP()

 public:
  struct CListCtrlElement {
    CString texts[9];
    DWORD itemData = 0;
  };

  CListCtrl();
  ~CListCtrl() override;

  // ---- Creation (lists come from layouts) ----
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Installs the action procedure and the browser's item-data and
  // item-compare procedures, once.
  void SetControlAction() override;

  // ---- Rows ----
  int GetItemCount() const { return int(m_rows.size()); }
  int InsertItem(int nItem, LPCSTR lpszItem);
  int InsertItem(const LVITEM* pItem);
  int InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
  int InsertItem(int nItem, LPCSTR lpszItem, int nImage);
  BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
  BOOL SetItem(const LVITEM* pItem);
  BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
               LPARAM lParam);
  BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
               LPARAM lParam, int nIndent);
  // Copies at most nLen - 1 bytes of the text and a terminator; the text's
  // full length (0, and an empty text, for a row or column that does not
  // exist).
  int GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const;
  CString GetItemText(int nItem, int nSubItem) const;
  DWORD_PTR GetItemData(int nItem) const;
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  BOOL DeleteAllItems();
  BOOL DeleteItem(int) { return FALSE; }
  // The first row after nStart whose column 0 equals the text exactly.
  int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const;

  // ---- Selection (the browser's) ----
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  BOOL SetItemState(int nItem, LVITEM* pItem);
  int GetNextItem(int nItem, int nFlags) const;
  UINT GetSelectedCount() const;
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& pos) const;

  // ---- Win32 list-control requests, answered by nobody ----
  COLORREF GetBkColor();
  BOOL SetBkColor(COLORREF cr);
  CImageList* GetImageList(int nImageList);
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  BOOL GetItem(LVITEM* pItem);
  UINT GetCallbackMask();
  BOOL SetCallbackMask(UINT nMask);
  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode);
  BOOL GetItemPosition(int nItem, LPPOINT lpPoint);
  int GetStringWidth(LPCSTR lpsz);
  int HitTest(LVHITTESTINFO* pHitTestInfo);
  int HitTest(CPoint pt, UINT* pFlags = nullptr);
  BOOL EnsureVisible(int nItem, BOOL bPartialOK);
  BOOL Scroll(CSize size);
  BOOL RedrawItems(int nFirst, int nLast);
  BOOL Arrange(UINT nCode);
  CWnd* EditLabel(int nItem);
  CWnd* GetEditControl();
  BOOL GetColumn(int nCol, LVCOLUMN* pColumn);
  BOOL SetColumn(int nCol, const LVCOLUMN* pColumn);
  int InsertColumn(int nCol, const LVCOLUMN* pColumn);
  int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = 0, int nWidth = -1, int nSubItem = -1);
  BOOL DeleteColumn(int nCol);
  int GetColumnWidth(int nCol);
  BOOL SetColumnWidth(int nCol, int cx);
  BOOL GetViewRect(LPRECT lpRect);
  COLORREF GetTextColor();
  BOOL SetTextColor(COLORREF cr);
  COLORREF GetTextBkColor();
  BOOL SetTextBkColor(COLORREF cr);
  int GetTopIndex();
  int GetCountPerPage();
  BOOL GetOrigin(LPPOINT lpPoint);
  BOOL Update(int nItem);
  UINT GetItemState(int nItem, UINT nMask);
  void SetItemCount(int nItems);
  void SetItemCountEx(int iCount, DWORD dwFlags = 0);
  BOOL SortItems(int (*pfnCompare)(LPARAM, LPARAM, LPARAM), DWORD_PTR dwData);
  BOOL SetItemPosition(int nItem, POINT pt);
  CSize SetIconSpacing(int cx, int cy);
  CSize SetIconSpacing(CSize size);
  DWORD SetExtendedStyle(DWORD dwNewStyle);
  DWORD GetExtendedStyle();
  BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref);
  int SubItemHitTest(LVHITTESTINFO* pInfo);
  int SetHotItem(int iIndex);
  int GetHotItem();
  HCURSOR SetHotCursor(HCURSOR hc);
  HCURSOR GetHotCursor();
  BOOL ApproximateViewRect(CSize sz = CSize(-1, -1), int iCount = -1);
  void SetWorkAreas(int nWorkAreas, LPRECT lpRect);
  int GetSelectionMark();
  int SetSelectionMark(int iIndex);
  BOOL SetBkImage(void* plvbkImage);
  BOOL GetBkImage(void* plvbkImage);
  void GetWorkAreas(int nWorkAreas, LPRECT prc);
  DWORD SetHoverTime(DWORD dwHoverTime = DWORD(-1));
  DWORD GetHoverTime();
  UINT GetNumberOfWorkAreas();
  CWnd* SetToolTips(CWnd* pWndTip);
  CWnd* GetToolTips();
  CImageList* CreateDragImage(int nItem, LPPOINT lpPoint);
  // Asks for image list n and clears a list object that stands for it.
  void RemoveImageList(int nImageList);

  // ---- Messages ----
  void OnNcDestroy() override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  virtual void DrawItem(DRAWITEMSTRUCT*) {}

  // ---- The browser's procedures ----
  static int32_t MyDataBrowserItemDataCallback(plat::View* browser, uint32_t itemID, plat::FourCC property,
                                               std::string* text);
  static bool MyDataBrowserItemCompareCallback(plat::View* browser, uint32_t itemOne, uint32_t itemTwo,
                                               plat::FourCC sortProperty);
  // The column (0 ... 8) a property shows and whether it sorts as a number;
  // -1 for a property that is not a column's.
  static int ColumnOfProperty(plat::FourCC property, bool* numeric = nullptr);

  std::vector<CListCtrlElement> m_rows;

 private:
  plat::View* Browser() const;
  LRESULT Ask(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessage(message, wParam, lParam); }
};
