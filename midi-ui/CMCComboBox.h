// CMCComboBox: the skinned combo box of the console and the track strips.
// The current item shows as a borderless text (a CMCStatic, or an edit with
// an unroll button for the simple and drop-down styles); a click unrolls a
// pop-up list window (CMCPopUnrollWnd) placed over the combo box with the
// selected item on it. The list follows the mouse, a click chooses, Escape,
// a right click or deactivation cancels. The items live in the pop-up's
// list; the combo box forwards the usual combo-box item calls to it and
// tells its parent with the usual combo-box notifications (CBN_SELCHANGE
// then CBN_SELENDOK on a choice, CBN_SELENDCANCEL on a cancel).
//
// Child ids, from the combo box's id n: edit 2n+1, static 2n+2, unroll
// button 2n+3, list 2n+4, scroll bar 2n+5, up button 2n+6, down button
// 2n+7. Main thread only.
#pragma once

#include "framework/windows/CComboBox.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CStatic.h"
#include "midi-ui/CMCButton.h"
#include "midi-ui/CMCScrollBar.h"

class CBrush;
class CMCComboBox;

enum : UINT { CBN_SELENDCANCEL = 10 };

// The text part of a drop-down list: a press opens the pop-up.
class CMCStatic : public CStatic {
  DECLARE_MESSAGE_MAP()

 public:
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  // The static sits 3 pixels above the combo box.
  LRESULT OnNcHitTest(CPoint point) override;
};

// The unroll button beside an edit: a press opens the pop-up.
class CMCComboButton : public CMCButton {
  DECLARE_MESSAGE_MAP()

 public:
  void OnLButtonDown(UINT nFlags, CPoint point) override;
};

// The pop-up's list: it selects the item under the mouse and tells the
// pop-up of a press (WM_NOTIFY, code 1).
class CMCListBox : public CListBox {
  DECLARE_MESSAGE_MAP()

 public:
  void SetMCID(int id);
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  // Escape and a right click go to the pop-up, which the list covers and
  // which holds no keyboard focus of its own.
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;

  int m_nID = -1;
};

class CMCPopUnrollWnd : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  CMCPopUnrollWnd();
  ~CMCPopUnrollWnd() override;

  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;

  // Places the pop-up for the combo box's rectangle (screen coordinates).
  void SetRectangles(CRect comboRect);
  void SetScroll();
  void CheckDisableButtons();
  void SetMCIDs(int list, int scroll, int up, int down);
  void ChangeSizes(int buttonHeight, int itemHeight, int maxVisible, int scrollWidth);
  void SetUseBtnUpDown(BOOL use);
  void SetUseScroll(BOOL use);

  // Shows or hides the pop-up with its opening and closing work.
  void Open();
  void Close();
  bool IsOpen() const { return m_bOpen; }

  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnShowWindow(BOOL bShow, UINT nStatus) override;
  void OnDestroy() override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CMCComboBox* m_pOwner = nullptr;
  int m_nListID = -1;
  int m_nScrollID = 0;
  int m_nUpID = -1;
  int m_nDownID = -1;
  int m_nButtonHeight = 12;
  int m_nItemHeight = 14;
  int m_nMaxVisible = 9;
  int m_nScrollWidth = 11;
  int m_nOpenSel = -1;
  CMCListBox* m_pList;
  CMCRepButton* m_pBtnUp = nullptr;
  CMCRepButton* m_pBtnDown = nullptr;
  CMCScrollBar* m_pScroll;
  BOOL m_bUseButtons = FALSE;
  BOOL m_bUseScroll = TRUE;

 private:
  // Escape or a right click: hides and tells the owner of the cancel.
  void Cancel();
  void ReleaseMouseLock();

  bool m_bOpen = false;
  bool m_bLocking = false;
  CWnd* m_pSavedLocker = nullptr;
};

class CMCComboBox : public CWnd {
  DECLARE_DYNAMIC(CMCComboBox)
  DECLARE_MESSAGE_MAP()

 public:
  CMCComboBox();
  ~CMCComboBox() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Takes over a combo box of a dialog: the template answers to id / 2
  // from then on and keeps its items; the skinned box copies them.
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;

  // ---- Items, kept by the pop-up's list ----
  int AddString(LPCSTR text);
  int InsertString(int index, LPCSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int FindString(int startAfter, LPCSTR text) const;
  int FindStringExact(int startAfter, LPCSTR text) const;
  int SelectString(int startAfter, LPCSTR text);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  void GetLBText(int index, CString& text) const;
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  void* GetItemDataPtr(int index) const;
  int SetItemDataPtr(int index, void* data);
  int GetTopIndex() const;
  int SetTopIndex(int index);
  int InitStorage(int items, UINT bytes);
  int SetItemHeight(int index, UINT height);
  void CopyData(CComboBox* source);

  // ---- Shape ----
  void SetRectangles(CRect rect);
  void SetPopUnrollWndWidth(int width);
  int GetPopUnrollWndWidth() const;
  void SetTextAlign(UINT align);
  int SetDlgCtrlID(int id);
  void ChangeSizes(int buttonWidth, int buttonHeight, int popButtonHeight, int itemHeight, int maxVisible,
                   int scrollWidth);
  void SetUseBtnUnroll(BOOL use);
  void SetBackBrush(CBrush* brush) { m_pBackBrush = brush; }

  // ---- Called by the pop-up ----
  void SelectionChanged();
  void OnUnrollWndHide(int selection);

  void OnDestroy() override;
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CMCPopUnrollWnd* GetPopUnrollWnd() const { return m_pPopUnroll; }
  CMCStatic* GetStatic() const { return m_pStatic; }
  CEdit* GetEdit() const { return m_pEdit; }
  CMCComboButton* GetUnrollButton() const { return m_pBtnUnroll; }
  DWORD GetComboStyle() const { return m_dwStyle; }

  int m_nID = 0;
  DWORD m_dwStyle = 0;
  CEdit* m_pEdit = nullptr;
  CMCStatic* m_pStatic = nullptr;
  CMCComboButton* m_pBtnUnroll = nullptr;
  CMCPopUnrollWnd* m_pPopUnroll;
  CBrush* m_pBackBrush = nullptr;
  HCURSOR m_hCursor = nullptr;
  BOOL m_bUseBtnUnroll = FALSE;
  int m_nPopUnrollWidth = 0;
  int m_nBtnWidth = 14;
  int m_nBtnHeight = 14;

 private:
  CListBox* List() const;
  // Sends the parent WM_COMMAND with the code in the high word.
  void Notify(UINT code);
  void SetAllTexts(const CString& text);
};
