// CToolBar, CToolBarCtrl and CDialogBar: the Win32-style tool bar, its
// control and the dialog bar. They are inert here: none can be created
// (CToolBar::CreateEx and both CDialogBar::Create answer FALSE; no platform
// control stands behind CToolBarCtrl), CToolBarCtrl keeps its button
// records in the object itself (nothing draws them), and every tool-bar
// message (1043 ... 1116) is offered to the bar's own default handling or
// sent to itself and answered with 0, so records read back stay as they
// were. They keep what they are given (sizes, texts, styles) so that code
// written against them behaves the same. The application's own bars derive
// from CControlBar directly. Main thread only.
#pragma once

#include <vector>

#include "framework/foundation/CSize.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CControlBar.h"

class CBitmap;
class CMapStringToPtr;

// A button record as the Win32 tool-bar control keeps it (20 bytes).
struct TBBUTTON {
  int iBitmap;     // image index, or a separator's width
  int idCommand;
  BYTE fsState;    // 0x04 enabled, 0x08 hidden, 0x20 wrap
  BYTE fsStyle;    // 0x01 separator
  BYTE bReserved[2];
  DWORD dwData;
  int iString;
};
static_assert(sizeof(TBBUTTON) == 20, "a tool-bar button record is 20 bytes");

enum : BYTE { TBSTATE_ENABLED = 0x04, TBSTATE_HIDDEN = 0x08, TBSTATE_WRAP = 0x20, TBSTYLE_SEP = 0x01 };

struct TBADDBITMAP {
  HINSTANCE hInst;
  UINT_PTR nID;
};

// A window placed in a tool bar (a separator with a command ID) and its
// place, as the layout moves it.
struct _AFX_CONTROLPOS {
  int nIndex;
  int nID;
  CRect rectOldPos;
};

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
  DECLARE_MESSAGE_MAP()

 public:
  CToolBar();
  ~CToolBar() override;

  // ---- Creation: nothing is made ----
  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM,
                      UINT nID = 0xE800);
  virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                        CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = 0xE800);
  BOOL LoadToolBar(LPCSTR) { return FALSE; }
  BOOL LoadToolBar(UINT) { return FALSE; }
  BOOL LoadBitmap(LPCSTR) { return FALSE; }
  BOOL LoadBitmap(UINT) { return FALSE; }
  BOOL AddReplaceBitmap(HBITMAP) { return FALSE; }
  BOOL SetButtons(const UINT*, int) { return FALSE; }
  int CommandToIndex(UINT) const { return 0; }
  BOOL OnSetSizeHelper(CSize&, LPARAM) { return FALSE; }
  // Clears the first two bitmap handles; FALSE.
  BOOL SetBitmap(HBITMAP hbmImageWell);
  void SetHeight(int) {}
  virtual void GetItemRect(int, LPRECT) const {}
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

  // ---- Sizes ----
  // With a window the control is told both sizes (and answers nothing);
  // without one they are stored.
  void SetSizes(SIZE sizeButton, SIZE sizeImage);
  void SetOwner(CWnd* pOwnerWnd);

  // ---- Buttons ----
  UINT GetItemID(int nIndex) const;
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
  BOOL SetButtonText(int nIndex, LPCSTR lpszText);
  CString GetButtonText(int nIndex) const;
  void GetButtonText(int nIndex, CString& rString) const;
  // A button's record with the enabled bit flipped, as callers see it.
  void _GetButton(int nIndex, TBBUTTON* pButton) const;
  void _SetButton(int nIndex, TBBUTTON* pButton);

  // ---- Layout ----
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  CSize CalcLayout(DWORD nMode, int nLength = -1);
  CSize CalcSize(TBBUTTON* pData, int nCount);
  int WrapToolBar(TBBUTTON* pData, int nCount, int nWidth);
  void SizeToolBar(TBBUTTON* pData, int nCount, int nLength, BOOL bVert = FALSE);
  void Layout();
  void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;
  INT_PTR OnToolHitTest(CPoint point, void* pTI) const override;

  // ---- Message handlers ----
  LRESULT OnNcHitTest(CPoint) override { return 1; }
  void OnNcPaint() { EraseNonClient(); }
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return BOOL(Default()); }
  virtual void OnNcCalcSize(BOOL, void*) {}
  void OnWindowPosChanging(WINDOWPOS* lpWndPos);
  virtual BOOL OnNcCreate(LPCREATESTRUCT lpcs);
  virtual void OnSysColorChange() {}
  virtual LRESULT OnSetButtonSize(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnSetBitmapSize(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnPreserveZeroBorderHelper(WPARAM, LPARAM) { return 0; }
  LRESULT OnNcCalcSizeMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnWindowPosChangingMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcCreateMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnSysColorChangeMessage(WPARAM wParam, LPARAM lParam);

  // ---- Fields ----
  HINSTANCE m_hInstImageWell;
  void* m_hRsrcImageWell;
  HBITMAP m_hbmImageWell;
  BOOL m_bDelayedButtonLayout;
  CSize m_sizeImage;
  CSize m_sizeButton;
  CMapStringToPtr* m_pStringMap;  // owned; made by the first SetButtonText
};

class CToolBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolBarCtrl)
  DECLARE_MESSAGE_MAP()

 public:
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // -1 when the window's own creation fails; tells the control the record
  // size; 0.
  int OnCreate(LPCREATESTRUCT lpcs) override;
  int AddBitmap(int nNumButtons, CBitmap* pBitmap);
  int AddBitmap(int nNumButtons, UINT nBitmapID);
  int AddString(UINT nStringID);
  // The text of string index nString (nothing answers: empty).
  int GetString(int nString, CString& str) const;
  void SaveState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName);
  void RestoreState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName);

  // The control's buttons, in order (kept by the control object; a button
  // needs no window to be listed).
  BOOL AddButtons(int nNumButtons, const TBBUTTON* lpButtons);
  int GetButtonCount() const { return int(m_buttons.size()); }
  // FALSE for an index out of range.
  BOOL GetButton(int nIndex, TBBUTTON* lpButton) const;
  BOOL DeleteButton(int nIndex);
  // By command: sets or clears the hidden state; FALSE when no button has
  // the command.
  BOOL HideButton(int nID, BOOL bHide = TRUE);
  BOOL IsButtonHidden(int nID) const;

 private:
  std::vector<TBBUTTON> m_buttons;
};

class CDialogBar : public CControlBar {
  DECLARE_DYNAMIC(CDialogBar)

 public:
  CDialogBar();
  ~CDialogBar() override;

  virtual BOOL Create(CWnd*, LPCSTR, UINT, UINT) { return FALSE; }
  virtual BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
  // Stretched: the whole length by the template's height (or width);
  // otherwise the template's size.
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  CSize m_sizeDefault;  // the template's size
};
