// CWnd: the framework's window object, one per top-level window or view. Its
// handle is the platform window or view; the platform object carries a
// property ('ORKN'/'CWnd') holding the object, so a handle maps to its object
// and a handle without one (or a disposed one) maps to null. Its message map
// becomes handlers on the view's and the window's event targets; every
// message, sent, posted or rebuilt from a platform event, ends in its window
// procedure.
#pragma once

#include <map>

#include "framework/foundation/CPoint.h"
#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CCmdTarget.h"
#include "platform/events/EventQueue.h"
#include "platform/windows/Handles.h"

namespace plat {
class Window;
class View;
}  // namespace plat

class CDataExchange;
class CDC;
class CFont;
class CFrameWnd;
class CMenu;
class CRgn;
class CScrollBar;
class CWndTimer;

// The Win32 record of a window's coming placement (WM_WINDOWPOSCHANGING).
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

// The styles before and after a style change (WM_STYLECHANGING).
struct STYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
};
typedef STYLESTRUCT* LPSTYLESTRUCT;

struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;
// The creation record of a window of this class, name, styles and frame
// under this parent, as PreCreateWindow and OnCreate receive it.
inline CREATESTRUCT AfxMakeCreateStruct(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                                        DWORD dwExStyle, const RECT& rect, HWND hwndParent, HMENU hMenu,
                                        LPVOID lpCreateParams) {
  CREATESTRUCT cs;
  cs.lpCreateParams = lpCreateParams;
  cs.hInstance = nullptr;
  cs.hMenu = hMenu;
  cs.hwndParent = hwndParent;
  cs.cy = rect.bottom - rect.top;
  cs.cx = rect.right - rect.left;
  cs.y = rect.top;
  cs.x = rect.left;
  cs.style = LONG(dwStyle);
  cs.lpszName = lpszWindowName;
  cs.lpszClass = lpszClassName;
  cs.dwExStyle = dwExStyle;
  return cs;
}

typedef void (*TIMERPROC)(HWND hWnd, UINT nMsg, UINT_PTR nIDEvent, DWORD dwTime);

// The record of WM_CTLCOLOR: the control, the graphics context it draws
// into, and its kind (CTLCOLOR_EDIT ...).
struct AFX_CTLCOLOR {
  HWND hWnd;
  HDC hDC;
  UINT nCtlType;
};

// The records of owner-drawn controls and menu items (Win32 layouts).
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};
struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  ULONG_PTR itemData;
};
struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  ULONG_PTR itemData1;
  UINT itemID2;
  ULONG_PTR itemData2;
  DWORD dwLocaleId;
};
enum : UINT { ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4 };
// What to draw of an owner-drawn item, and its state.
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
enum : UINT { ODS_SELECTED = 1, ODS_GRAYED = 2, ODS_DISABLED = 4, ODS_CHECKED = 8, ODS_FOCUS = 0x10 };

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
  DECLARE_MESSAGE_MAP()

 public:
  CWnd();
  explicit CWnd(HWND hWnd);
  ~CWnd() override;

  // ---- Association ----
  BOOL RememberPtrToProperty();
  void RemovePtrFromProperty();
  static CWnd* GetPtrFromProperty(HWND hWnd);
  static CWnd* FromHandle(HWND hWnd) { return GetPtrFromProperty(hWnd); }
  static CWnd* FromHandlePermanent(HWND hWnd) { return GetPtrFromProperty(hWnd); }
  BOOL Attach(HWND hWnd);
  HWND Detach();
  BOOL SubclassWindow(HWND hWnd);
  HWND UnsubclassWindow() { return nullptr; }
  virtual void PreSubclassWindow() {}
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  // The event queue of the thread that constructed the object.
  plat::EventQueue* GetEventQueue() const { return m_eventQueue; }
  // Posts the record to the queue of the handle's window object, looked up
  // and used in one step that destroying the object cannot interleave with;
  // FALSE when the handle has no window object (any longer) or the post
  // fails. Any thread.
  static BOOL PostToWindowQueue(HWND hWnd, const MSG& record);

  // ---- Creation and destruction ----
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
  virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                        int nWidth, int nHeight, HWND hWndParent, UINT_PTR nIDorHMenu, LPVOID lpParam = nullptr);
  virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual void PostNcDestroy();
  // DestroyWindow with a handle, else PostNcDestroy.
  virtual void OnFinalRelease();
  // Builds the platform object for CreateEx: a view in `window` (stored in
  // m_hView) or a window (m_hWindow). FALSE here: the view, control and
  // frame classes make their platform objects.
  virtual BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText, UINT nID);
  void InstallHandlers() override;
  void CreateTrackingArea();
  // For the control classes' CreateMacView: a control view in the window's
  // content with this kind tag, the text as its title (none when null);
  // FALSE without a window.
  BOOL MacCreateControlView(plat::Window* parentWindow, const CRect& bounds, plat::FourCC kind, LPCSTR lpszText);

  // ---- Hierarchy ----
  CWnd* GetParent() const { return m_pParent; }
  CWnd* GetTopLevelParent() const;
  CWnd* GetParentFrame() const;
  // The object itself when it is a frame, else its parent frame; then the
  // parent frame of that, as long as there is one.
  CWnd* GetTopLevelFrame() const;
  CWnd* GetTopLevelOwner() const;
  CWnd* GetParentOwner() const;
  static CWnd* GetSafeOwner(CWnd* = nullptr, HWND* = nullptr) { return nullptr; }
  static HWND GetSafeOwner_(HWND, HWND*) { return nullptr; }
  // The first subview of the object's view that is one of its children.
  CWnd* GetTopWindow() const;
  CWnd* GetWindow(UINT nCmd) const;
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
  CWnd* GetLastActivePopup() const;
  // The window object of the descendant with this ID, depth first (a child
  // with the same ID inside the item first). A descendant without a window
  // object ends the search unless bOnlyPerm asks to go on.
  CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
  static CWnd* GetDescendantWindow(HWND hWnd, int nID, BOOL bOnlyPerm);
  void SetOwner(CWnd* pOwner) { m_hOwner = pOwner ? pOwner->m_hWnd : nullptr; }
  CWnd* GetOwner() const;
  // The window object of the control with this ID, made on first use by
  // the control's kind (CButton, CStatic ...) and kept in m_children; null
  // without a control or for a kind without a class.
  CWnd* GetDlgItem(int nID) const;
  void GetDlgItem(int nID, HWND* phWnd) const;
  // Ties this object to the control with this ID in pParent.
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  // Builds this object as a copy of the control and of the controls inside
  // it, in pParent.
  BOOL CreateCopy(HWND hControl, CWnd* pParent);
  // Loads the layout "d<id>", window "<id>", and builds this object as its
  // copy in pParent; FALSE (and destroyed) when anything fails.
  BOOL CreateDlg(LPCSTR lpszTemplateName, CWnd* pParent);
  // The controls' texts and values by ID.
  void SetDlgItemText(int nID, LPCSTR lpszString);
  int GetDlgItemText(int nID, CString& rString) const;
  int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
  void CheckDlgButton(int nIDButton, UINT nCheck);
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  UINT IsDlgButtonChecked(int nIDButton) const;
  // The first checked radio button from first to last; 0 when none.
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
  // Runs DoDataExchange in that direction; FALSE when it failed (a
  // CUserException silently, any other exception reported).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  LRESULT SendDlgItemMessage(int, UINT, WPARAM = 0, LPARAM = 0) { return 0; }
  CWnd* GetNextDlgGroupItem(CWnd*, BOOL = FALSE) const { return nullptr; }
  CWnd* GetNextDlgTabItem(CWnd*, BOOL = FALSE) const { return nullptr; }
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  void MacSetChild(int nID, CWnd* pChild);
  void MacRemoveChild(CWnd* pChild);
  void MacRemoveChildren() { m_children.clear(); }
  const std::map<int, CWnd*>& GetChildren() const { return m_children; }
  virtual BOOL IsFrameWnd() const { return FALSE; }

  // ---- Styles and text ----
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  static BOOL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  static BOOL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  // A window's title or a control's text, every CR LF stored as CR; the
  // text is read as UTF-8, else in the application's text encoding. Edit
  // fields are marked as being set by the program meanwhile.
  void SetWindowText(LPCSTR lpszString);
  // The title or text as UTF-8; empty when there is none.
  void GetWindowTextA(CString& rString) const;
  // At most nMaxCount - 1 bytes and a terminator; the bytes copied.
  int GetWindowTextA(LPSTR lpszStringBuf, int nMaxCount) const;
  // The text's length in bytes for edit fields and static texts; 0 for
  // everything else, windows included.
  int GetWindowTextLengthA() const;
  // The Win32 message box; a null caption is the program title.
  int MessageBoxA(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = 0);
  void SetFont(CFont* pFont, BOOL = TRUE) { m_pFont = pFont; }
  CFont* GetFont() const { return m_pFont; }

  // ---- Visibility, enabling, focus, capture ----
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  BOOL BringWindowToTop();
  static CWnd* GetActiveWindow();
  static CWnd* GetForegroundWindow() { return GetActiveWindow(); }
  BOOL SetForegroundWindow() { return FALSE; }
  CWnd* SetActiveWindow() { return nullptr; }
  // The foreground window is the last active pop-up of the top of the
  // parent chain. Only for objects with a parent.
  BOOL IsTopParentActive() const;
  static CWnd* GetFocus();
  CWnd* SetFocus();
  static CWnd* GetCapture() { return sm_mouseCapturer; }
  CWnd* SetCapture();
  static BOOL ReleaseCapture();

  // ---- Modal state ----
  virtual BOOL ContinueModal();
  virtual void EndModalLoop(int nResult);
  int RunModalLoop(DWORD = 0) { return 0; }

  // ---- Geometry ----
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void GetWindowRect(LPRECT lpRect) const;
  virtual void GetClientRect(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  CRect GetMaximizeRect() const;
  virtual void CalcWindowRect(LPRECT, UINT = 0) {}
  void MapWindowPoints(CWnd*, LPPOINT, UINT) const {}
  void MapWindowPoints(CWnd*, LPRECT) const {}
  void CenterWindow(CWnd* = nullptr) {}

  // ---- Device contexts ----
  // A graphics context drawing straight into the object on screen, origin at
  // its top left, y downwards; null when it is not on screen.
  HDC MacGetHDC();
  // One device context per window object, shared by nested users: the
  // first GetDC makes it, later ones count; null when there is nothing to
  // draw on. ReleaseDC counts down and ends the context with its last user.
  CDC* GetDC();
  BOOL ReleaseDC(CDC* pDC);
  CDC* GetWindowDC() { return nullptr; }
  CDC* GetDCEx(CRgn*, DWORD) { return nullptr; }
  CDC* BeginPaint(void*) { return nullptr; }
  void EndPaint(const void*) {}
  BOOL GetUpdateRect(LPRECT, BOOL = FALSE) { return FALSE; }
  int GetUpdateRgn(CRgn*, BOOL = FALSE) { return 0; }

  // ---- Redrawing ----
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  void Invalidate(BOOL bErase = TRUE);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, void* prgnUpdate = nullptr, UINT flags = RDW_INVALIDATE);
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);
  int ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate, LPRECT lpRectUpdate,
                     UINT flags);
  // Sends WM_SETREDRAW with the flag.
  void SetRedraw(BOOL bRedraw = TRUE);
  void InvalidateRgn(CRgn*, BOOL = TRUE) {}
  void ValidateRect(LPCRECT) {}
  void ValidateRgn(CRgn*) {}
  BOOL LockWindowUpdate() { return FALSE; }
  void UnlockWindowUpdate() {}

  // ---- Scroll bars ----
  // The scroll-bar control of a bar; null here: classes with scroll-bar
  // controls override it. Without a control the calls below act on the
  // window's own handle through the Win32 functions.
  virtual CScrollBar* GetScrollBarCtrl(int nBar) const;
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
  int GetScrollPos(int nBar) const;
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
  BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = 0x17);
  int GetScrollLimit(int nBar);
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
  BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = 0);
  void EnableScrollBarCtrl(int nBar, BOOL bEnable = TRUE);
  // Lays nothing out; with the query flag (0x8000 cleared: 1) fills
  // lpRectParam with the client rectangle when bStretch is set, else with
  // the empty rectangle.
  void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = 0, LPRECT lpRectParam = nullptr,
                      LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);

  // ---- Timers ----
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer);
  BOOL KillTimer(UINT_PTR nIDEvent);

  // ---- Icons, help, carets and members with nothing to do here ----
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  HICON GetIcon(BOOL bBigIcon) const;
  virtual INT_PTR OnToolHitTest(CPoint, void*) const { return -1; }
  virtual BOOL CheckAutoCenter() { return TRUE; }
  BOOL ExecuteDlgInit(LPCSTR) { return TRUE; }
  BOOL GetWindowPlacement(void*) const { return FALSE; }
  BOOL SetWindowPlacement(const void*) { return FALSE; }
  CMenu* GetMenu() const { return nullptr; }
  BOOL SetMenu(CMenu*) { return FALSE; }
  // The menu bar redraws itself when its items change.
  void DrawMenuBar() {}
  CMenu* GetSystemMenu(BOOL) const { return nullptr; }
  BOOL HiliteMenuItem(CMenu*, UINT, UINT) { return FALSE; }
  UINT ArrangeIconicWindows() { return 0; }
  int SetWindowRgn(HRGN, BOOL) { return 0; }
  int GetWindowRgn(HRGN) const { return 0; }
  BOOL DragDetect(POINT) const { return FALSE; }
  BOOL DrawAnimatedRects(int, const RECT*, const RECT*) { return FALSE; }
  BOOL DrawCaption(CDC*, LPCRECT, UINT) { return FALSE; }
  static CWnd* GetDesktopWindow() { return nullptr; }
  CWnd* ChildWindowFromPoint(POINT) const { return nullptr; }
  CWnd* ChildWindowFromPoint(POINT, UINT) const { return nullptr; }
  static CWnd* FindWindow(LPCSTR, LPCSTR) { return nullptr; }
  static CWnd* FindWindowEx(HWND, HWND, LPCSTR, LPCSTR) { return nullptr; }
  // Whether pWnd's view lies below this object's in the view hierarchy.
  BOOL IsChild(const CWnd* pWnd) const;
  CWnd* SetParent(CWnd*) { return nullptr; }
  static CWnd* WindowFromPoint(POINT) { return nullptr; }
  BOOL FlashWindow(BOOL) { return FALSE; }
  BOOL ChangeClipboardChain(HWND) { return FALSE; }
  HWND SetClipboardViewer() { return nullptr; }
  BOOL OpenClipboard() { return FALSE; }
  static CWnd* GetOpenClipboardWindow() { return nullptr; }
  static CWnd* GetClipboardOwner() { return nullptr; }
  static CWnd* GetClipboardViewer() { return nullptr; }
  BOOL SendNotifyMessage(UINT, WPARAM, LPARAM) { return FALSE; }
  BOOL SetWindowContextHelpId(DWORD) { return FALSE; }
  DWORD GetWindowContextHelpId() const { return 0; }
  BOOL EnableToolTips(BOOL = TRUE) { return FALSE; }
  void CancelToolTips(BOOL = FALSE) {}
  virtual void WinHelp(DWORD_PTR, UINT = 1) {}
  virtual void HtmlHelp(DWORD_PTR, UINT = 0x000F) {}
  virtual void WinHelpInternal(DWORD_PTR, UINT = 1) {}
  void PrepareForHelp() {}
  virtual void OnHelp() {}
  virtual void OnHelpIndex() {}
  virtual void OnHelpFinder() {}
  virtual void OnHelpUsing() {}
  void ActivateTopParent() {}
  void DragAcceptFiles(BOOL = TRUE) {}
  void ShowOwnedPopups(BOOL = TRUE) {}
  void CreateCaret(void*) {}
  void CreateSolidCaret(int, int) {}
  void CreateGrayCaret(int, int) {}
  static CPoint GetCaretPos() { return CPoint(0, 0); }
  static void SetCaretPos(POINT) {}
  void HideCaret() {}
  void ShowCaret() {}
  void Print(CDC*, DWORD) const {}
  void PrintClient(CDC*, DWORD) const {}
  virtual void BeginModalState() {}
  virtual void EndModalState() {}
  virtual void DoDataExchange(CDataExchange*) {}
  virtual void SetControlEditTextProc() {}

  // ---- The control action procedure ----
  // Installs WndActionProc on the object's view, once.
  virtual void SetControlAction();
  // The action procedure: the arrow and page parts (20 to 23) and the
  // indicator (129) of a tracked control become the command events 11024 to
  // 11028, sent to the control's target.
  static void WndActionProc(plat::View* control, int16_t part);

  // ---- Messages ----
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessageA(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return PostMessage(message, wParam, lParam); }
  static const MSG* GetCurrentMessage();
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                BOOL bOnlyPerm = FALSE);
  static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The platform's default handling of the current message: nothing is left
  // to hand it to here, so 0.
  LRESULT Default() { return 0; }
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // A notification this control's parent received, offered to the control
  // itself (ReflectChildNotify).
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Offers the notification to this control's own map under the reflected
  // numbers (0xBC00 + message; commands and notifications through its own
  // CCmdTarget::OnCmdMsg, without routing).
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // The message being handled now, offered to this control (OnChildNotify);
  // FALSE when there is none.
  BOOL SendChildNotifyLastMsg(LRESULT* pResult = nullptr);
  static BOOL ReflectLastMsg(HWND, LRESULT* = nullptr) { return FALSE; }
  // The platform children of a handle, depth first when bDeep: sent
  // through the Win32 SendMessage, or with bOnlyPerm to the window
  // procedure of those with window objects.
  static void SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                       BOOL bOnlyPerm);
  BOOL PreTranslateInput(LPMSG lpMsg);
  BOOL IsDialogMessageA(LPMSG lpMsg);
  // The command-UI update of the children (by ID): each child's own
  // reflected update entry, or this object's update entry, or else the
  // target's chain, which greys push buttons without handlers when asked.
  void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
  static void AfxResetMsgCache();

  // ---- Message handlers ----
  virtual void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  virtual void OnClose();
  virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
  virtual void OnDestroy();
  virtual void OnNcDestroy();
  virtual void OnEnable(BOOL bEnable);
  virtual BOOL OnEraseBkgnd(CDC* pDC);
  virtual void OnPaint();
  virtual void OnMove(int x, int y);
  virtual void OnSize(UINT nType, int cx, int cy);
  virtual void OnSizing(UINT nSide, LPRECT lpRect);
  virtual void OnShowWindow(BOOL bShow, UINT nStatus);
  virtual void OnSetFocus(CWnd* pOldWnd);
  virtual void OnKillFocus(CWnd* pNewWnd);
  virtual LRESULT OnNcHitTest(CPoint point);
  virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar);
  virtual void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar);
  virtual void OnLButtonDown(UINT nFlags, CPoint point);
  virtual void OnLButtonUp(UINT nFlags, CPoint point);
  virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
  virtual void OnRButtonDown(UINT nFlags, CPoint point);
  virtual void OnRButtonUp(UINT nFlags, CPoint point);
  virtual void OnRButtonDblClk(UINT nFlags, CPoint point);
  virtual void OnMButtonDown(UINT nFlags, CPoint point);
  virtual void OnMButtonUp(UINT nFlags, CPoint point);
  virtual void OnMButtonDblClk(UINT nFlags, CPoint point);
  virtual void OnMouseMove(UINT nFlags, CPoint point);
  virtual void OnMouseLeave();
  virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  virtual void OnTimer(UINT_PTR nIDEvent);
  virtual void OnCaptureChanged(CWnd* pWnd);
  virtual void OnContextMenu(CWnd* pWnd, CPoint pos);
  virtual void OnParentNotify(UINT message, LPARAM lParam);
  // Control colours, owner-drawn items and list keys: the defaults hand the
  // message on to the control it is about (reflection).
  virtual HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  virtual void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct);
  virtual void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct);
  virtual void OnDeleteItem(int nIDCtl, DELETEITEMSTRUCT* lpDeleteItemStruct);
  virtual int OnCompareItem(int nIDCtl, COMPAREITEMSTRUCT* lpCompareItemStruct);
  virtual int OnCharToItem(UINT nChar, CWnd* pListBox, UINT nIndex);
  virtual int OnVKeyToItem(UINT nKey, CWnd* pListBox, UINT nIndex);
  virtual void OnEnterIdle(UINT nWhy, CWnd* pWho);
  virtual UINT OnGetDlgCode();
  LRESULT OnNTCtlColor(WPARAM, LPARAM) { return 0; }
  LRESULT OnActivateTopLevel(WPARAM, LPARAM) { return 0; }
  LRESULT OnDisplayChange(WPARAM, LPARAM) { return 0; }
  // A menu about to show; frames update its items through command-UI
  // objects. Empty here.
  virtual void OnInitMenu(CMenu* pMenu);
  virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  virtual LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
  // The rest of the window messages. Those that ask the window something
  // answer 0 (no icon, no answer, not handled); the others do nothing.
  virtual void OnActivateApp(BOOL, DWORD) {}
  virtual void OnCancelMode() {}
  virtual void OnChildActivate() {}
  virtual void OnEndSession(BOOL) {}
  virtual void OnIconEraseBkgnd(CDC*) {}
  virtual void OnMenuSelect(UINT, UINT, HMENU) {}
  virtual HCURSOR OnQueryDragIcon() { return nullptr; }
  virtual BOOL OnQueryEndSession() { return 0; }
  virtual BOOL OnQueryNewPalette() { return 0; }
  virtual BOOL OnQueryOpen() { return 0; }
  virtual void OnTCard(UINT, DWORD) {}
  virtual void OnWindowPosChanging(WINDOWPOS*) {}
  virtual void OnWindowPosChanged(WINDOWPOS*) {}
  virtual void OnChangeUIState(UINT, UINT) {}
  virtual void OnUpdateUIState(UINT, UINT) {}
  virtual UINT OnQueryUIState() { return 0; }
  virtual BOOL OnNcActivate(BOOL) { return 0; }
  virtual BOOL OnNcCreate(LPCREATESTRUCT) { return 0; }
  virtual void OnNcLButtonDblClk(UINT, CPoint) {}
  virtual void OnNcLButtonDown(UINT, CPoint) {}
  virtual void OnNcLButtonUp(UINT, CPoint) {}
  virtual void OnNcMButtonDblClk(UINT, CPoint) {}
  virtual void OnNcMButtonDown(UINT, CPoint) {}
  virtual void OnNcMButtonUp(UINT, CPoint) {}
  virtual void OnNcMouseMove(UINT, CPoint) {}
  virtual void OnNcPaint() {}
  virtual void OnNcRButtonDblClk(UINT, CPoint) {}
  virtual void OnNcRButtonDown(UINT, CPoint) {}
  virtual void OnNcRButtonUp(UINT, CPoint) {}
  virtual void OnDeadChar(UINT, UINT, UINT) {}
  virtual int OnMouseActivate(CWnd*, UINT, UINT) { return 0; }
  virtual LRESULT OnRegisteredMouseWheel(WPARAM, LPARAM) { return 0; }
  virtual void OnAskCbFormatName(UINT, LPTSTR) {}
  virtual void OnChangeCbChain(HWND, HWND) {}
  virtual void OnDestroyClipboard() {}
  virtual void OnDrawClipboard() {}
  virtual void OnHScrollClipboard(CWnd*, UINT, UINT) {}
  virtual void OnPaintClipboard(CWnd*, HGLOBAL) {}
  virtual void OnRenderAllFormats() {}
  virtual void OnRenderFormat(UINT) {}
  virtual void OnSizeClipboard(CWnd*, HGLOBAL) {}
  virtual void OnVScrollClipboard(CWnd*, UINT, UINT) {}
  virtual void OnMDIActivate(BOOL, CWnd*, CWnd*) {}
  virtual void OnEnterMenuLoop(BOOL) {}
  virtual void OnExitMenuLoop(BOOL) {}
  virtual void OnStyleChanged(int, LPSTYLESTRUCT) {}
  virtual void OnStyleChanging(int, LPSTYLESTRUCT) {}
  virtual void OnMoving(UINT, LPRECT) {}
  virtual BOOL OnDeviceChange(UINT, DWORD_PTR) { return 0; }
  // The view's drawing, called by the draw event with a device context on
  // the platform's drawing context. Views override it.
  virtual void OnDraw(CDC* pDC);

  // ---- Control notifications, called by the event bridge ----
  // Each defaults to SetHandlerResult(false): the event counts as not
  // handled and the platform's own handling runs. The control classes
  // override them.
  virtual void OnControlClick(HWND hControl, CPoint point);
  virtual void OnControlSelChanged(int index);
  virtual void OnControlValueFieldChanged();
  virtual void OnControlSetData();
  virtual void OnTextFieldDidChange();
  virtual void OnTextFieldAccepted();

  // ---- Fields ----
  CRect m_rectRestore;
  HWND m_hWnd;
  std::map<int, CWnd*> m_children;  // by control ID; not owned
  plat::FourCC m_kind;              // control kind ('Bton', 'Edit' ...); 0 for windows and plain views
  CFont* m_pFont;
  CDC* m_pCachedDC;
  int m_nDCRefs;
  bool m_bOwnsHandle;
  bool m_bSettingValue;
  HWND m_hView;    // the view, for an object over a view
  HWND m_hWindow;  // the window, or the window holding the view
  int m_actionInstalled;
  CWnd* m_pParent;
  HWND m_hOwner;
  UINT m_nFlags;
  int m_nModalResult;
  std::map<UINT_PTR, CWndTimer*>* m_pTimers;
  plat::EventQueue* m_eventQueue;

  // Z-order markers for SetWindowPos.
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;
  static CWnd* sm_mouseCapturer;

  // The platform objects of the handles.
  plat::Window* PlatformWindow() const;
  plat::View* PlatformView() const;

 private:
  void DiscardPostedMessages();
};

enum : UINT { WF_CONTINUEMODAL = 0x0010 };

// The window procedure of a handle: its permanent window object's
// WindowProc; 1 for WM_QUERYAFXWNDPROC and for a handle without an object
// (or whose object holds another handle).
LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

inline HWND HandleOf(plat::Handle h) { return reinterpret_cast<HWND>(h); }
inline plat::Handle PlatHandle(HWND h) { return reinterpret_cast<plat::Handle>(h); }
