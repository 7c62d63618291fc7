// CStatusBar: the Win32-style status-bar class. It cannot be created here
// (CreateEx answers FALSE: the framework has no Win32 status control), and
// nothing in the system makes one; it keeps its pane records (ID, width,
// style, update flag, text) so that code written against it behaves the
// same. The system's document windows use CStatusBarMac.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CControlBar.h"

enum : UINT { SBPS_NOBORDERS = 0x0100, SBPS_POPOUT = 0x0200, SBPS_DISABLED = 0x04000000, SBPS_STRETCH = 0x08000000 };

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
  DECLARE_MESSAGE_MAP()

 public:
  // One pane's record.
  struct AFX_STATUSPANE {
    UINT nID;
    int cxText;
    UINT nStyle;
    UINT nFlags;  // 1: an update is pending
    CString strText;
  };

  CStatusBar();
  ~CStatusBar() override;

  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP,
                      UINT nID = 0xE801);
  virtual BOOL CreateEx(CWnd*, DWORD = 0, DWORD = 0, UINT = 0) { return FALSE; }
  BOOL SetIndicators(const UINT*, int) { return FALSE; }
  // Replaces the panes by nElements records with empty texts.
  BOOL AllocElements(int nElements, int cbElement) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  // The first pane with the ID; -1.
  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int, LPRECT) const {}
  void GetPaneText(int nIndex, CString& rString) const;
  CString GetPaneText(int nIndex) const;
  // Stores the text (null empties it); an unchanged text with no update
  // pending is TRUE at once. With bUpdate the text goes to the control.
  BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
  void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  UINT GetPaneStyle(int nIndex) const;
  void SetPaneStyle(int nIndex, UINT nStyle);

  CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(0, 0); }
  void CalcInsideRect(CRect&, BOOL) const override {}
  void UpdateAllPanes(BOOL, BOOL) {}
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  virtual void DrawItem(DRAWITEMSTRUCT*) {}
  void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // ---- Message handlers ----
  LRESULT OnNcHitTestMessage(WPARAM, LPARAM);
  LRESULT OnNcCalcSizeMessage(WPARAM, LPARAM);
  LRESULT OnSetText(WPARAM, LPARAM lParam);
  LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetTextLength(WPARAM, LPARAM);
  LRESULT OnSetMinHeight(WPARAM wParam, LPARAM);

  // The record of a pane.
  AFX_STATUSPANE* Pane(int nIndex) const;

  int m_nMinHeight;
};
