// CScrollListBox: an owner-drawn multi-column list. Each row's text holds
// its cells separated by tabs; the column edges are the tab stops. Every
// row and every column has a text colour and an enabled state
// (SLB_ITEM_DATA: a row's record is its item data, owned by the list); an
// optional marked column is drawn as a black dot, and with flag 0x10 cell
// texts too wide for their cell end in "...". The list tells its parent
// (posted) when it scrolls, after keys, after a selection change and after
// a mouse press, so that the parent can keep neighbouring controls in step
// and lay an editor over a cell; while the exclusion rectangle is not
// empty, rows never paint inside it (the editor's place).
//
// Flags: 0x01 text colour by row; 0x02 a cell is enabled when its row or
// its column is; 0x04 a disabled row is never drawn selected; 0x08
// selected rows keep their text colours; 0x10 cut texts with "...";
// 0x10000 (SetFlags only) change the flags without redrawing. Main
// thread only.
#pragma once

#include <vector>

#include "framework/foundation/CRect.h"
#include "framework/windows/CListBox.h"

struct SLB_ITEM_DATA {
  COLORREF colour;
  BOOL enabled;
};

class CScrollListBox : public CListBox {
  DECLARE_DYNAMIC(CScrollListBox)
  DECLARE_MESSAGE_MAP()

 public:
  CScrollListBox();
  ~CScrollListBox() override;

  // The list with the style plus LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS,
  // its cells drawn by DrawItem.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

  void SetFlags(unsigned long flags);
  void SetListSysBkColor(int index);
  int GetListSysBkColor() const { return m_nBkSysColor; }
  // The previous margin; -1 (nothing changed) for a negative one.
  int SetRightMargin(int margin);
  int SetItemColor(unsigned int row, COLORREF colour);
  COLORREF GetItemColor(unsigned int row) const;
  int EnableItem(unsigned int row, BOOL enable);
  BOOL IsItemEnabled(unsigned int row) const;
  int SetTabColor(unsigned int column, COLORREF colour);
  COLORREF GetTabColor(unsigned int column) const;
  int EnableTab(unsigned int column, BOOL enable);
  BOOL IsTabEnabled(unsigned int column) const;
  // Replaces the row's text keeping its place, colour and the selection.
  int SetText(unsigned int row, const CString& text);
  void InvalidateItem(int row);
  BOOL IsVScrollBar() const;
  void SetDefaultItemData(SLB_ITEM_DATA* data) const;
  COLORREF GetDrawCellColor(SLB_ITEM_DATA* row, unsigned int column, int selected) const;
  CString TruncTextWithDots(CDC* pDC, CRect cell, CString text) const;

  void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct) override;
  void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct) override;
  CScrollBar* GetScrollBarCtrl(int nBar) const override;
  virtual void OnSelChange();

  LRESULT OnSetTabStops(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnAddString(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnInsertString(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnDeleteString(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnResetContent(WPARAM wParam, LPARAM lParam) override;

  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnControlSelChanged(int index) override;
  void OnDestroy() override;

  // Rows never paint inside it while it is not empty.
  CRect m_rectExclude;
  // The column drawn as a dot; -1 for none.
  int m_nMarkedColumn;

 private:
  SLB_ITEM_DATA* RowData(unsigned int row) const;
  void PostToParent(UINT message, WPARAM wParam, LPARAM lParam);

  std::vector<int> m_tabStops;
  int m_nTabStops;
  std::vector<SLB_ITEM_DATA> m_columns;
  unsigned long m_flags;
  int m_nBkSysColor;
  int m_nRightMargin;
};
