// CControlBar: the base of every bar window a frame keeps (the status bar,
// tool bars, dialog bars, tool boxes and palettes). A bar is a child window
// of its frame (its dock site): it keeps border widths, a bar style word and
// a counted block of elements for its subclass, passes its children's
// commands and notifications to its owner, updates its command UI at idle
// time, shows and hides with a delay until the next idle pass, lets the user
// drag its window by a click inside it, and describes and restores its
// placement through CControlBarInfo records.
//
// Docking exists in name: a bar may hold a dock context (EnableDocking), but
// no dock bar is ever made and no drag loop runs, so bars stay where their
// windows are placed and take no room in the frame's layout. Main thread only.
#pragma once

#include "framework/foundation/CSize.h"
#include "framework/windows/CWnd.h"

class CCmdUI;
class CControlBarInfo;
class CDockBar;
class CDockContext;
class CFrameWnd;

// Bar style bits.
enum : DWORD {
  CBRS_ALIGN_LEFT = 0x1000, CBRS_ALIGN_TOP = 0x2000, CBRS_ALIGN_RIGHT = 0x4000, CBRS_ALIGN_BOTTOM = 0x8000,
  CBRS_ALIGN_ANY = 0xF000, CBRS_ORIENT_HORZ = 0xA000, CBRS_ORIENT_VERT = 0x5000,
  CBRS_BORDER_LEFT = 0x0100, CBRS_BORDER_TOP = 0x0200, CBRS_BORDER_RIGHT = 0x0400, CBRS_BORDER_BOTTOM = 0x0800,
  CBRS_BORDER_ANY = 0x0F00, CBRS_BORDER_3D = 0x0080, CBRS_FLOAT_MULTI = 0x0040, CBRS_TOOLTIPS = 0x0010,
  CBRS_FLYBY = 0x0020, CBRS_SIZE_DYNAMIC = 0x0004, CBRS_SIZE_FIXED = 0x0002, CBRS_FLOATING = 0x0001,
};
// Modes of CalcDynamicLayout.
enum : DWORD {
  LM_STRETCH = 0x01, LM_HORZ = 0x02, LM_MRUWIDTH = 0x04, LM_HORZDOCK = 0x08, LM_VERTDOCK = 0x10,
  LM_LENGTHY = 0x20, LM_COMMIT = 0x40,
};

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
  DECLARE_MESSAGE_MAP()

 public:
  CControlBar();
  // Clears the in-place owner, destroys the window, leaves the dock site's
  // bar list, deletes the dock context and frees the elements.
  ~CControlBar() override;

  // ---- Layout ----
  // (32767, 0) stretched horizontally, (0, 32767) stretched vertically,
  // else (0, 0).
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  // CalcFixedLayout with the stretch (1) and horizontal (2) bits of the mode.
  virtual CSize CalcDynamicLayout(int nLength, DWORD nMode);
  // The command-UI update of the bar's items; each subclass supplies it.
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
  // Shrinks a rectangle to the bar's inside; the base leaves it.
  virtual void CalcInsideRect(CRect&, BOOL) const {}
  // Draws the borders and the gripper over the client rectangle (both
  // empty in the base).
  virtual void DoPaint(CDC* pDC);
  virtual void DrawBorders(CDC*, CRect&) {}
  virtual void DrawGripper(CDC*, const CRect&) {}
  void EraseNonClient() {}

  // ---- Delayed showing ----
  // Records a pending show or hide: show pending when showing a hidden bar,
  // hide pending when hiding a visible one.
  virtual void DelayShow(BOOL bShow);
  // FALSE while a hide is pending, TRUE while a show is pending, else
  // whether the window is visible.
  virtual BOOL IsVisible() const;
  virtual DWORD RecalcDelayShow(void* lpLayout);
  virtual BOOL IsDockBar() const { return FALSE; }
  virtual void OnBarStyleChange(DWORD, DWORD) {}
  virtual BOOL SetStatusText(INT_PTR) { return FALSE; }

  // ---- Bar state ----
  void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
  void SetInPlaceOwner(CWnd* pWnd) { m_pInPlaceOwner = pWnd; }
  // Stores a changed style and tells OnBarStyleChange.
  void SetBarStyle(DWORD dwStyle);
  DWORD GetBarStyle() const { return m_dwStyle; }
  int GetCount() const { return m_nCount; }
  // count x size zeroed bytes (none for count <= 0) replace the elements;
  // FALSE, the old elements kept, when memory runs out.
  virtual BOOL AllocElements(int nElements, int cbElement);
  // A dock bar's own floating flag; otherwise whether the bar sits in a
  // floating dock bar (never: no dock bar exists).
  BOOL IsFloating() const;
  // The parent frame, else the dock site.
  CFrameWnd* GetDockingFrame() const;
  // Kills timers 8 and 9 and sets the timer nEvent.
  void ResetTimer(UINT nEvent, UINT nTime);
  // Stores the dock style, makes the dock context, and takes the bar's
  // parent as owner when it has none.
  void EnableDocking(DWORD dwDockStyle);
  // The bar's placement as a record, and back.
  void GetBarInfo(CControlBarInfo* pInfo);
  void SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd);

  // ---- Window overrides ----
  // Adds WS_CLIPSIBLINGS and turns the alignment-and-border combinations
  // that the frame draws as three-dimensional borders into them.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // A floating bar destroys its floating frame instead.
  BOOL DestroyWindow() override;
  // Commands, notifications and owner-draw messages the bar does not take
  // go to the in-place owner or the owner.
  LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG*) override { return FALSE; }
  void PostNcDestroy() override;

  // ---- Message handlers ----
  void OnTimer(UINT_PTR) override {}
  void OnPaint() override {}
  HBRUSH OnCtlColor(CDC*, CWnd*, UINT) override { return nullptr; }
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  void OnWindowPosChanging(WINDOWPOS*) override {}
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT nMsg);
  int OnCreate(LPCREATESTRUCT lpcs) override;
  void OnDestroy() override {}
  virtual LRESULT OnInitialUpdate(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);

  // ---- Fields ----
  enum : DWORD { delayHide = 1, delayShow = 2 };
  CWnd* m_pInPlaceOwner;
  BOOL m_bAutoDelete;
  int m_cxLeftBorder, m_cxRightBorder;
  int m_cyTopBorder, m_cyBottomBorder;
  int m_cxDefaultGap;
  UINT m_nMRUWidth;
  int m_nCount;
  void* m_pData;
  DWORD m_nStateFlags;
  DWORD m_dwStyle;
  DWORD m_dwDockStyle;
  CFrameWnd* m_pDockSite;
  CDockBar* m_pDockBar;
  CDockContext* m_pDockContext;
  UINT m_nDockBarID;
};
