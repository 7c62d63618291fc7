// CListBox: a single-column list of strings with a 32-bit value per item,
// shown by a data browser in list view (control kind 'LBox'). The object
// keeps the items (text and data, in display order; item i is browser item
// ID i + 1) and hands their texts to the browser through its item-data
// procedure; the browser keeps the selection, row heights, scroll position
// and columns. A text may hold tabs: field n is shown in column 'tab<n>'.
//
// Notifications to the parent (WM_COMMAND, control ID and code, the list's
// handle): LBN_SELCHANGE when the user changes the selection by mouse or
// key, LBN_DBLCLK on a double click, LBN_SETFOCUS when the list gets the
// keyboard focus; changes made in code send none. Index arguments out of
// range give LB_ERR (-1) and change nothing. Main thread only.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"
#include "framework/windows/CWnd.h"

namespace plat {
class DataBrowser;
class GraphicsContext;
struct Rect;
}  // namespace plat

enum : int { LB_OKAY = 0, LB_ERR = -1, LB_ERRSPACE = -2 };
enum : DWORD {
  LBS_NOTIFY = 0x0001,
  LBS_SORT = 0x0002,
  LBS_OWNERDRAWFIXED = 0x0010,
  LBS_OWNERDRAWVARIABLE = 0x0020,
  LBS_HASSTRINGS = 0x0040,
  LBS_EXTENDEDSEL = 0x0800,
};
enum : UINT { LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5 };

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
  DECLARE_MESSAGE_MAP()

 public:
  // One item: its text and its data.
  struct CListBoxElement {
    CString text;
    DWORD_PTR data = 0;
  };

  CListBox();
  ~CListBox() override;

  // ---- Creation ----
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
  // Installs the item-data and notification procedures once.
  void SetControlAction() override;

  // ---- Items ----
  int GetCount() const;
  int AddString(LPCSTR lpszItem);
  int InsertString(int nIndex, LPCSTR lpszItem);
  int DeleteString(UINT nIndex);
  void ResetContent();
  int GetText(int nIndex, LPSTR lpszBuffer) const;
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const;
  DWORD_PTR GetItemData(int nIndex) const;
  void* GetItemDataPtr(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  int SetItemDataPtr(int nIndex, void* pData);
  int FindString(int nStartAfter, LPCSTR lpszItem) const;
  int SelectString(int nStartAfter, LPCSTR lpszItem);
  int FindStringExact(int nIndexStart, LPCSTR lpszFind) const;

  // ---- Selection ----
  int GetCurSel() const;
  int SetCurSel(int nSelect);
  int GetSel(int nIndex) const;
  int SetSel(int nIndex, BOOL bSelect = TRUE);
  int GetSelCount() const;
  int GetSelItems(int nMaxItems, LPINT rgIndex) const;
  int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem);
  int GetCaretIndex() const;
  int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);

  // ---- Geometry ----
  int GetItemHeight(int nIndex) const;
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  int GetTopIndex() const;
  int SetTopIndex(int nIndex);
  int GetItemRect(int nIndex, LPRECT lpRect) const;
  // The item under a point of the client area; bOutside tells whether the
  // point lies outside the list's rows or its visible area.
  UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;

  // ---- Columns ----
  int GetNumTabStops() const;
  void GetTabStops(int nCount, int* pWidths) const;
  int32_t SetColumnWidth(int nColumn, int cxWidth);
  // Field n of a tab-separated text; empty when it has fewer fields.
  static CString GetTabValue(const CString& text, int nField);
  static plat::FourCC ColumnIndexToColumnId(int nColumn);
  static int ColumnIdToColumnIndex(plat::FourCC id);

  // ---- Owner drawing ----
  // Has the browser's custom columns drawn through DrawItem.
  int32_t SetupCustomDrawing();
  virtual void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct);
  virtual void MeasureItem(MEASUREITEMSTRUCT*) {}
  virtual int CompareItem(COMPAREITEMSTRUCT*) { return 0; }
  virtual void DeleteItem(DELETEITEMSTRUCT*) {}
  virtual int VKeyToItem(UINT, UINT) { return int(Default()); }
  virtual int CharToItem(UINT, UINT) { return int(Default()); }
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // ---- Hooks of the item changes, for derived lists ----
  virtual LRESULT OnSetTabStops(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnAddString(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnInsertString(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnDeleteString(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnResetContent(WPARAM, LPARAM) { return 0; }

  // ---- Members with nothing to do here ----
  void SetHorizontalExtent(int) {}
  int GetHorizontalExtent() const { return 0; }
  void SetColumnWidth(int) {}
  void SetAnchorIndex(int) {}
  int GetAnchorIndex() const { return 0; }
  int Dir(UINT, LPCSTR) { return 0; }
  DWORD GetLocale() const { return 0; }
  DWORD SetLocale(DWORD) { return 0; }
  int InitStorage(int, UINT) { return 0; }
  void SetTabStops() {}
  BOOL SetTabStops(const int&) { return 0; }
  BOOL SetTabStops(int nTabStops, LPINT rgTabStops) {
    return BOOL(OnSetTabStops(WPARAM(nTabStops), reinterpret_cast<LPARAM>(rgTabStops)));
  }

  // ---- Message handlers ----
  void OnControlClick(HWND hControl, CPoint point) override;
  void OnControlSelChanged(int index) override;
  void OnDestroy() override;
  void OnSetFocus(CWnd* pOldWnd) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;

  // The data browser behind the list; null without one.
  plat::DataBrowser* Browser() const;

 protected:
  // The item-data, notification and draw procedures of the browser.
  static int32_t MyDataBrowserItemDataCallback(plat::View* browser, uint32_t itemID, plat::FourCC property,
                                               std::string* text);
  static void MacDataBrowserItemNotificationCallback(plat::View* browser, uint32_t itemID, uint32_t message);
  static void CustomItemDrawingCallback(plat::View* browser, uint32_t itemID, plat::FourCC property, int itemState,
                                        const plat::Rect& itemRect, plat::GraphicsContext* context);
  // WM_COMMAND with the code to the parent, when there is one.
  void NotifyParent(UINT nCode);
  // Rebuilds the browser's items as IDs 1 ... count.
  bool ResetBrowserItems(uint32_t count);
  void SendSelChangedEvent(double time);

  std::vector<CListBoxElement> m_items;
};
