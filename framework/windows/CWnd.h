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
#include "framework/windows/CCmdTarget.h"
#include "platform/EventQueue.h"
#include "platform/Handles.h"

namespace plat {
class Window;
class View;
}  // namespace plat

class CDC;
class CFont;
class CScrollBar;
class CWndTimer;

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

typedef void (*TIMERPROC)(HWND hWnd, UINT nMsg, UINT_PTR nIDEvent, DWORD dwTime);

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
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  // The event queue of the thread that constructed the object.
  plat::EventQueue* GetEventQueue() const { return m_eventQueue; }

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
  // Builds the platform object for CreateEx: a view in `window` (stored in
  // m_hView) or a window (m_hWindow). FALSE here: the view, control and
  // frame classes make their platform objects.
  virtual BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText, UINT nID);
  void InstallHandlers() override;
  void CreateTrackingArea();

  // ---- Hierarchy ----
  CWnd* GetParent() const { return m_pParent; }
  CWnd* GetTopLevelParent() const;
  CWnd* GetParentFrame() const;
  void SetOwner(CWnd* pOwner) { m_hOwner = pOwner ? pOwner->m_hWnd : nullptr; }
  CWnd* GetOwner() const;
  CWnd* GetDlgItem(int nID) const;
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
  void SetWindowText(LPCSTR lpszString);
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
  static CWnd* GetFocus();
  CWnd* SetFocus();
  static CWnd* GetCapture() { return sm_mouseCapturer; }
  CWnd* SetCapture();
  static BOOL ReleaseCapture();

  // ---- Modal state ----
  virtual BOOL ContinueModal();
  virtual void EndModalLoop(int nResult);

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

  // ---- Redrawing ----
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  void Invalidate(BOOL bErase = TRUE);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, void* prgnUpdate = nullptr, UINT flags = RDW_INVALIDATE);
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);

  // ---- Timers ----
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer);
  BOOL KillTimer(UINT_PTR nIDEvent);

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
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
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
  // The view's drawing, called by the draw event with a device context on
  // the platform's drawing context. Views override it.
  virtual void OnDraw(CDC* pDC);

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

inline HWND HandleOf(plat::Handle h) { return reinterpret_cast<HWND>(h); }
inline plat::Handle PlatHandle(HWND h) { return reinterpret_cast<plat::Handle>(h); }
