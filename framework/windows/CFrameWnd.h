// CFrameWnd: the top-level window that holds a view, the control bars
// (tool bars, status bar, palettes), the title and the menu bar that goes
// with it. The main frame and the document frames derive from it.
//
// Contract:
// - Every frame is linked into one list of all frames (sm_pFirstFrameWnd,
//   through m_pNextFrameWnd) from construction to destruction; the list is
//   what the cascade and tile arrangements and the idle pass walk.
// - LoadFrame/Create make a document-class window, bind it to the object and
//   run OnCreate, which creates the client view from the creation context
//   (CreateView) and lays out the view and bars (RecalcLayout). A frame whose
//   view cannot be created fails OnCreate and is not shown.
// - Commands reaching the frame travel the routing chain: the active view
//   (and through it its document and template), the frame's own map, the
//   application (OnCmdMsg).
// - OnClose asks the active document first; closing the main frame asks to
//   save all documents and ends the application's documents.
// - PostNcDestroy deletes the object. Main thread only.
#pragma once

#include "framework/foundation/CPtrList.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CCreateContext.h"
#include "framework/windows/CWnd.h"

class CControlBar;
class CDockState;
class CDocument;
class CScrollBar;
class CStatusBarMac;
class CView;

// Frame styles.
enum : unsigned {
  FWS_ADDTOTITLE = 0x00008000u,
  FWS_PREFIXTITLE = 0x00004000u,
  FWS_SNAPTOBARS = 0x00002000u,
};

// Control IDs of the panes and bars inside a frame.
enum : unsigned {
  AFX_IDW_PANE_FIRST = 0xE900,
  AFX_IDW_PANE_LAST = 0xE9FF,
  AFX_IDW_HSCROLL_FIRST = 0xEA00,
  AFX_IDW_VSCROLL_FIRST = 0xEA10,
  AFX_IDW_TOOLBAR = 0xE800,
  AFX_IDW_STATUS_BAR = 0xE801,
  AFX_IDW_DOCKBAR_LEFT = 0xE81C,
  AFX_IDW_DOCKBAR_RIGHT = 0xE81D,
  AFX_IDW_REBAR = 0xE804,
};

// Messages and codes private to frames and views.
enum : unsigned {
  WM_POPMESSAGESTRING = 0x0375,
  WM_HELPPROMPTADDR = 0x0376,
  WM_FLOATSTATUS = 0x036D,
  WM_DDE_INITIATE = 0x03E0,
  WM_DDE_TERMINATE = 0x03E1,
  WM_DDE_EXECUTE = 0x03E8,
};
enum : unsigned { FS_ACTIVATE = 0x4, FS_DEACTIVATE = 0x8, FS_SYNCACTIVE = 0x40 };
// Window flags (CWnd::m_nFlags) that frames use.
enum : unsigned { WF_STAYACTIVE = 0x20, WF_NOPOPMSG = 0x40, WF_KEEPMINIACTIVE = 0x200 };
// The frame's idle flags (m_nIdleFlags).
enum : unsigned { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };

// Command and string IDs the frames use.
enum : unsigned {
  AFX_IDS_IDLEMESSAGE = 57345,
  AFX_IDS_HELPMODEMESSAGE = 57346,
  ID_CONTEXT_HELP = 57669,
  ID_HELP = 57670,
  ID_DEFAULT_HELP = 57671,
  ID_WINDOW_NEW = 57648,
  ID_WINDOW_ARRANGE = 57649,
  ID_WINDOW_CASCADE = 57650,
  ID_WINDOW_TILE_HORZ = 57651,
  ID_WINDOW_TILE_VERT = 57652,
  ID_WINDOW_SPLIT = 57653,
  ID_NEXT_PANE = 57680,
  ID_PREV_PANE = 57681,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 59393,
  ID_VIEW_REBAR = 59396,
  ID_INDICATOR_CAPS = 0xE701,
  ID_INDICATOR_NUM = 0xE702,
  ID_INDICATOR_SCRL = 0xE703,
  ID_INDICATOR_KANA = 0xE706,
  AFX_IDS_SCCLOSE = 61190,
  AFX_IDS_MDICHILD = 61445,
  AFX_IDP_COMMAND_FAILURE = 61705,
};
// System commands.
enum : unsigned { SC_SIZE = 0xF000, SC_MAXIMIZE = 0xF030, SC_RESTORE = 0xF120 };
// Help commands.
enum : unsigned { HELP_CONTEXT = 1 };
enum : unsigned { HID_BASE_COMMAND = 0x10000, HID_BASE_RESOURCE = 0x20000 };

// The pointer type of the close procedure (m_lpfnCloseProc).
typedef BOOL (*AFX_CLOSEPROC)(CFrameWnd* pFrameWnd);

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
  DECLARE_MESSAGE_MAP()

 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // ---- Creation and views ----
  using CWnd::Create;
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = 0x00CF0000 | FWS_ADDTOTITLE,
                      const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                      DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0x00CF0000 | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT lpcs) override;
  // The class name PreCreateWindow gives a style (none here).
  LPCSTR GetIconWndClass(DWORD dwDefaultStyle, UINT nIDResource);
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
  virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  CScrollBar* MacCreateScroll(DWORD dwStyle);
  CStatusBarMac* MacCreateStatusBar(UINT nID);

  // ---- Active view and document ----
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();
  virtual CFrameWnd* GetActiveFrame();
  virtual HACCEL GetDefaultAccelerator();
  BOOL IsFrameWnd() const override { return TRUE; }

  // ---- Activation ----
  virtual void ActivateFrame(int nCmdShow = -1);
  void BringToTop(int nCmdShow);
  void NotifyFloatingWindows(DWORD dwFlags);
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
  BOOL OnNcActivate(BOOL bActive);
  LRESULT OnActivateTopLevel(WPARAM wParam, LPARAM lParam);

  // ---- Closing and ending ----
  void OnClose() override;
  BOOL OnQueryEndSession();
  void OnEndSession(BOOL bEnding);
  void OnDestroy() override;
  void PostNcDestroy() override;
  // Ends the client view, tells the frame (OnDestroy), disposes the window
  // and ends the object (OnNcDestroy, PostNcDestroy). FALSE without a window.
  BOOL DestroyWindow() override;
  void DestroyDockBars();

  // ---- Layout ----
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  void DelayRecalcLayout(BOOL bNotify = TRUE);
  virtual void DelayUpdateFrameMenu(HMENU hMenuAlt);
  virtual BOOL NegotiateBorderSpace(UINT nBorderCmd, LPRECT lpRectBorder);
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnSetFocus(CWnd* pOldWnd) override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  virtual void OnSysCommand(UINT nID, LPARAM lParam);

  // ---- Titles ----
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  virtual void OnUpdateFrameMenu(HMENU hMenuAlt);
  void UpdateFrameTitleForDocument(LPCSTR lpszDocName);
  CString GetTitle() const { return m_strTitle; }
  void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle; }

  // ---- Status-bar message strings ----
  virtual CWnd* GetMessageBar();
  virtual void GetMessageString(UINT nID, CString& rMessage) const;
  virtual LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);
  void SetMessageText(LPCSTR lpszText);
  void SetMessageText(UINT nID);
  void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  void OnEnterIdle(UINT nWhy, CWnd* pWho) override;
  BOOL IsTracking() const;

  // ---- Help ----
  virtual LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnHelpPromptAddr(WPARAM wParam, LPARAM lParam);
  virtual void OnContextHelp();
  virtual void ExitHelpMode();
  virtual void OnUpdateContextHelp(CCmdUI* pCmdUI);
  void OnHelp() override {}

  // ---- Command routing and command UI ----
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnInitMenu(CMenu* pMenu) override;
  void OnInitMenuPopup(CMenu* pMenu, UINT nIndex, BOOL bSysMenu) override;
  virtual LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  virtual void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
  virtual BOOL OnBarCheck(UINT nID);
  virtual void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

  // ---- Control bars ----
  void AddControlBar(CControlBar* pBar);
  void RemoveControlBar(CControlBar* pBar);
  CControlBar* GetControlBar(UINT nID);
  void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  void DockControlBar(CControlBar* pBar, CWnd* pDockBar, LPCRECT lpRect = nullptr);
  void ReDockControlBar(CControlBar* pBar, CWnd* pDockBar, LPCRECT lpRect = nullptr);
  void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = 0);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  DWORD CanDock(RECT, DWORD, CWnd** = nullptr) { return 0; }
  // The bars' placement records: GetDockState clears the state and adds one
  // record per bar; SetDockState shows or hides each recorded bar, gives
  // each its recorded width and placement, and lays the frame out at the
  // next idle pass. The bar states live in memory only: SaveBarState and
  // LoadBarState neither write nor read the preferences.
  void GetDockState(CDockState& state) const;
  void SetDockState(const CDockState& state);
  void SaveBarState(LPCSTR lpszProfileName) const;
  void LoadBarState(LPCSTR lpszProfileName);

  // The first steps of the command fallback route for a WM_COMMAND record
  // no window took: the active view of the main frame's active frame (its
  // window procedure), that frame's active document (ProcessCommand), the
  // active frame itself. The first non-zero answer, else 0.
  static LRESULT RouteCommandToActiveFrame(const MSG* pMsg);

  // ---- Arrangement of all frames ----
  static void CascadeFrames();
  static void TileFrames();

  // ---- The list of all frames ----
  static void AddFrameWnd(CFrameWnd* pFrameWnd);
  static void RemoveFrameWnd(CFrameWnd* pFrameWnd);

  // ---- Members with nothing to do here ----
  virtual void OnSetPreviewMode(BOOL, void*) {}
  virtual void OnPaletteChanged(CWnd*) {}
  virtual BOOL OnToolTipText(UINT, NMHDR*, LRESULT*) { return FALSE; }
  virtual void OnChevronPushed(NMHDR*, LRESULT*) {}
  virtual LRESULT OnDDEInitiate(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnDDEExecute(WPARAM, LPARAM) { return 0; }
  // Posts WM_DDE_TERMINATE back to the window in wParam with the frame's
  // handle; 0.
  virtual LRESULT OnDDETerminate(WPARAM wParam, LPARAM lParam);
  BOOL LoadAccelTable(LPCSTR) { return FALSE; }
  BOOL OnQueryNewPalette();
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  void OnEnable(BOOL) override {}
  LRESULT OnRegisteredMouseWheel(WPARAM, LPARAM) { return 0; }
  void BeginModalState() override {}
  void EndModalState() override {}
  void ShowOwnedWindows(BOOL) {}

  // ---- Fields ----
  CView* m_pCreatedView;
  CScrollBar* m_pVertScrollBar;
  CScrollBar* m_pHorzScrollBar;
  CStatusBarMac* m_pStatusBarMac;
  BOOL m_bAutoMenuEnable;
  int m_nWindow;
  HACCEL m_hAccelTable;
  DWORD m_dwPromptContext;
  BOOL m_bHelpMode;
  CFrameWnd* m_pNextFrameWnd;
  CRect m_rectBorder;
  CPtrList m_listControlBars;
  int m_nShowDelay;
  UINT m_nIDHelp;
  UINT m_nIDTracking;
  UINT m_nIDLastMessage;
  CView* m_pViewActive;
  AFX_CLOSEPROC m_lpfnCloseProc;
  HMENU m_hMenuAlt;
  CString m_strTitle;
  BOOL m_bInRecalcLayout;
  UINT m_nIdleFlags;

  static CFrameWnd* sm_pFirstFrameWnd;
  static const CRect rectDefault;

 protected:
  // Create makes a floating (tool) window in place of a document window.
  bool m_bFloatingWindow = false;
  // This frame when it is a child frame, else its top-level frame.
  CFrameWnd* TopLevelFrame();
  void DestroyFrameWindow();
  CWnd* StatusBarWindow() const;
  // The child window in the first pane's place (AFX_IDW_PANE_FIRST); null
  // when none was made.
  CWnd* PaneWindow() const;
  static CWnd* ScrollBarWindow(CScrollBar* pBar);
  // The steps that ask the document (CFrameWndDocuments.cpp).
  BOOL DocumentAgreesToClose(CDocument* pDoc);
  void CloseFrameOfDocument(CDocument* pDoc);
  static CString DocumentTitleOf(CDocument* pDoc);
  static void UpdateFrameCountsOf(CDocument* pDoc);
  // The document's template makes and shows another frame for it (the
  // new-window command); nothing when the template makes none.
  static void OpenAnotherFrame(CDocument* pDoc, CFrameWnd* pOther);
  // A document frame takes the shared menu and accelerators of the
  // context's new-document template.
  static void TakeTemplateHandles(CCreateContext* pContext, HMENU* phMenu, HACCEL* phAccel);
};
