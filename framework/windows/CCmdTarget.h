// CCmdTarget: every framework object that receives messages. Its class's
// message map (a static table chained to the base class's) becomes event
// handlers on the object's event targets: each entry asks for the platform
// events that carry its message, entries of one object that need the same
// events share one handler, and a handler rebuilds the Win32-style message
// (or calls the object's virtual handler directly) and tells the event
// system whether it was handled. Commands are looked up in the map chain and
// called by their handler kind.
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "framework/foundation/AfxMsgMap.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/CObject.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/foundation/WinMessage.h"
#include "platform/events/EventTarget.h"

class CWnd;
class CFrameWnd;
class CMenu;
class CView;

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  // The handler functions of the bridge, by number.
  enum MacWinEventId {
    kOnWinCommand = 0, kOnMacCommandProcess, kOnMacBoundsChanged, kOnPaintProcess,
    kOnMouseMoveProcess, kOnMouseLeaveProcess, kOnMouseButtonDownProcess, kOnMouseButtonUpProcess,
    kOnMouseWheelProcess, kOnKeyDownProcess, kOnKeyUpProcess, kOnMacQZMessageReceived,
    kOnCloseProcess, kOnActivateProcess, kOnOpenMenuProcess, kOnNcHitTestProcess,
    kOnMacControlClick, kOnSetCursorProcess, kOnShowWindowProcess, kOnSizingProcess,
    kOnSetFocusPartProcess, kOnDestroyProcess, kOnMacQZControlSelChanged,
    kOnMacControlValueFieldChanged, kOnMacHiComboBoxListItemSelected, kOnMacControlSetData,
    kOnMacTextFieldDidChange, kOnMacTextFieldAccepted, kOnSysCommandProcess,
    kOnMacMenuDrawItemContent, kOnMacMenuMeasureItem, kOnMacTextFieldShouldChangeInRange,
    kOnMacAppActivated, kMacWinEventCount
  };
  typedef int32_t (*EventHandlerFunc)(plat::EventHandlerCallRef, plat::Event*, void*);

  // One installed event handler.
  struct HandlerInfo {
    CCmdTarget* owner = nullptr;
    MacWinEventId id = kOnWinCommand;                 // the handler function it runs
    std::map<UINT, const AFX_MSGMAP_ENTRY*> entries;  // message -> the first entry asking for it
    void* userData = nullptr;                         // WM_NOTIFY: the entry's code (a UINT)
    plat::EventTarget* target = nullptr;
    plat::EventHandlerRef handlerRef = nullptr;
  };

  // The record of one handler invocation; a stack, since handlers nest.
  struct EventHandlerData {
    plat::EventHandlerCallRef callRef;
    plat::Event* event;
    int32_t result;
  };

  CCmdTarget();
  ~CCmdTarget() override;

  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  virtual const AFX_MSGMAP* GetMessageMap() const;
  virtual void InstallHandlers();
  virtual void RemoveHandlers();
  virtual BOOL IsUsingTextInput() const;
  // A command event ('cmds' 1) for a map entry of number 1009: reported
  // unhandled unless an override takes it.
  virtual void OnCommandProcess(UINT commandID);

  // Dialogs answer TRUE: their commands go to their map entries only.
  virtual BOOL IsDialogObject() const { return FALSE; }

  // Routes a WM_COMMAND record through this object's map; TRUE when an entry
  // took it.
  BOOL ProcessCommand(const MSG* pMsg);

  bool InstallEventHandlers(plat::EventTarget* target, bool includeBases);
  bool InstallHandler(plat::EventTarget* target, const AFX_MSGMAP_ENTRY* entry);
  bool InstallHandler(plat::EventTarget* target, MacWinEventId id, const plat::EventTypeSpec* specs,
                      unsigned count, const std::vector<UINT>& messages, const AFX_MSGMAP_ENTRY* entry,
                      void* userData);
  HandlerInfo* FindHandlerInfo(plat::EventTarget* target, const std::vector<UINT>& messages, UINT nID,
                               UINT nLastID);
  const std::vector<HandlerInfo*>& GetInstalledHandlers() const { return m_handlers; }

  // The per-event record of the running handler.
  static bool PrepareHandlerData(plat::EventHandlerCallRef callRef, plat::Event* event);
  static int32_t ReleaseHandlerData();
  static void SetHandlerResult(bool handled);
  static bool GetHandlerResult();
  static plat::Event* GetCurrentEvent();
  static double GetLastEventTime();
  static int32_t CallNextEventHandler();

  // A command event's command before the framework sees it: TRUE when it was
  // taken (forwarded to a focused text field, or left to the platform).
  static bool MacPreProcessCommand(plat::Event* event, plat::HICommand& command);
  static bool MacForwardHiCommand(plat::Event* event, plat::HICommand& command, uint32_t newID);
  // Whether a key code with these modifiers is one of the system's hot keys
  // (an entry of the symbolic hot-key table with the same code and the same
  // modifiers, enabled or not).
  static bool MacIsSystemHotKey(uint32_t code, uint32_t modifiers);

  // Routing state: none kept at this level.
  static CFrameWnd* GetRoutingFrame() { return nullptr; }
  static CView* GetRoutingView() { return nullptr; }
  static CFrameWnd* GetRoutingFrame_() { return nullptr; }
  static CView* GetRoutingView_() { return nullptr; }

  // The application's DoWaitCursor with 1 and -1.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor() {}

  // The handler function of an id; a null slot installs nothing for its
  // entries. The menu classes fill kOnOpenMenuProcess (menus opening and
  // closing, CMenu.cpp); four slots are filled by the classes that own them,
  // at start-up through SetHandlerFunction from their own files:
  //   kOnSysCommandProcess                the frame window (zoom box: OnSysCommand)
  //   kOnMacMenuMeasureItem,
  //   kOnMacMenuDrawItemContent           the combo box (its owner-drawn popup menu)
  //   kOnMacTextFieldShouldChangeInRange  the combo box's text field (edits it may refuse)
  // Every other slot is served by CCmdTarget.cpp and CWndEvents.cpp.
  static EventHandlerFunc HandlerFunction(MacWinEventId id);
  static void SetHandlerFunction(MacWinEventId id, EventHandlerFunc fn);
  // The procedure every installed handler runs: the handler function of the
  // info's id inside a guard. An exception that leaves the handler is
  // reported (AfxReportEscapedException) and the event counts as handled;
  // the per-event record the handler pushed is popped on the way out.
  static int32_t ContainedHandler(plat::EventHandlerCallRef call, plat::Event* event, void* info);

  // The mouse lock of a modal loop: mouse and cursor handling reach only the
  // locking window and its descendants, and quit requests are refused.
  static CWnd* m_pMac_MouseLocker;
  static int sm_keyRepeatCount;
  static UINT sm_keyModifiers;
  static bool sm_SecondaryClickForced;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();

 private:
  std::vector<HandlerInfo*> m_handlers;
};

// Message-map declarations.
#define DECLARE_MESSAGE_MAP()                       \
 public:                                            \
  const AFX_MSGMAP* GetMessageMap() const override; \
                                                    \
 protected:                                         \
  static const AFX_MSGMAP* GetThisMessageMap();

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                             \
    typedef theClass ThisClass;                                                 \
    (void)sizeof(ThisClass);                                                    \
    typedef baseClass TheBaseClass;                                             \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                     \
  {0, 0, 0, 0, AfxSig_end, nullptr}                                           \
  };                                                                          \
  static const AFX_MSGMAP messageMap = {TheBaseClass::GetThisMessageMap(), &_messageEntries[0]}; \
  return &messageMap;                                                         \
  }

// Converts between member-function pointer types of one representation: map
// entries keep every handler as AFX_PMSG and are called back in the form
// their kind names.
template <class To, class From>
inline To AfxMemberCast(From f) {
  static_assert(sizeof(To) == sizeof(From), "member pointers of one size");
  To t;
  std::memcpy(static_cast<void*>(&t), static_cast<const void*>(&f), sizeof t);
  return t;
}

#define AFX_PMSG_CAST(type, fn) AfxMemberCast<AFX_PMSG>(static_cast<type>(fn))

// Commands.
#define ON_COMMAND(id, fn) \
  {WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), AfxSigCmd_v, AFX_PMSG_CAST(void (CCmdTarget::*)(), &ThisClass::fn)},
#define ON_COMMAND_EX(id, fn) \
  {WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), AfxSigCmd_EX, AFX_PMSG_CAST(BOOL (CCmdTarget::*)(UINT), &ThisClass::fn)},
#define ON_COMMAND_RANGE(id, idLast, fn) \
  {WM_COMMAND, CN_COMMAND, UINT(id), UINT(idLast), AfxSigCmd_RANGE, AFX_PMSG_CAST(void (CCmdTarget::*)(UINT), &ThisClass::fn)},
#define ON_UPDATE_COMMAND_UI(id, fn) \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(id), UINT(id), AfxSigCmdUI, AFX_PMSG_CAST(void (CCmdTarget::*)(CCmdUI*), &ThisClass::fn)},
// One update handler for a range of commands (it reads the command from
// the CCmdUI).
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, fn) \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(id), UINT(idLast), AfxSigCmdUI, AFX_PMSG_CAST(void (CCmdTarget::*)(CCmdUI*), &ThisClass::fn)},
#define ON_CONTROL(code, id, fn) \
  {WM_COMMAND, UINT(code), UINT(id), UINT(id), AfxSigCmd_v, AFX_PMSG_CAST(void (CCmdTarget::*)(), &ThisClass::fn)},
#define ON_NOTIFY(code, id, fn) \
  {WM_NOTIFY, UINT(uint16_t(code)), UINT(id), UINT(id), AfxSigNotify_v, AFX_PMSG_CAST(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::fn)},
// Messages.
#define ON_MESSAGE(msg, fn) \
  {UINT(msg), 0, 0, 0, AfxSig_l_wl, AFX_PMSG_CAST(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::fn)},
#define ON_THREAD_MESSAGE(msg, fn) \
  {UINT(msg), 0, 0, 0, AfxSig_v_wl, AFX_PMSG_CAST(void (CWinThread::*)(WPARAM, LPARAM), &ThisClass::fn)},
// Entries that only ask for platform events (private numbers 1008 to 1019).
#define ON_MAC_EVENT(msg) {UINT(msg), 0, 0, 0, AfxSig_v_wl43, nullptr},

#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, AfxSig_i_L, AFX_PMSG_CAST(int (CWnd::*)(LPCREATESTRUCT), &ThisClass::OnCreate)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnDestroy)},
#define ON_WM_NCDESTROY() {WM_NCDESTROY, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnNcDestroy)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnClose)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnPaint)},
#define ON_WM_HELPINFO() {WM_HELP, 0, 0, 0, AfxSig_b_L, AFX_PMSG_CAST(BOOL (CWnd::*)(HELPINFO*), &ThisClass::OnHelpInfo)},
#define ON_WM_ERASEBKGND() {WM_ERASEBKGND, 0, 0, 0, AfxSig_b_D, AFX_PMSG_CAST(BOOL (CWnd::*)(CDC*), &ThisClass::OnEraseBkgnd)},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, AfxSig_v_www_2, AFX_PMSG_CAST(void (CWnd::*)(UINT, int, int), &ThisClass::OnSize)},
#define ON_WM_MOVE() {WM_MOVE, 0, 0, 0, AfxSig_v_ii, AFX_PMSG_CAST(void (CWnd::*)(int, int), &ThisClass::OnMove)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, AfxSig_v_w, AFX_PMSG_CAST(void (CWnd::*)(UINT_PTR), &ThisClass::OnTimer)},
#define ON_WM_KEYDOWN() {WM_KEYDOWN, 0, 0, 0, AfxSig_v_www, AFX_PMSG_CAST(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnKeyDown)},
#define ON_WM_KEYUP() {WM_KEYUP, 0, 0, 0, AfxSig_v_www, AFX_PMSG_CAST(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnKeyUp)},
#define ON_WM_CHAR() {WM_CHAR, 0, 0, 0, AfxSig_v_www, AFX_PMSG_CAST(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnChar)},
#define ON_WM_MOUSEMOVE() {WM_MOUSEMOVE, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnMouseMove)},
#define ON_WM_LBUTTONDOWN() {WM_LBUTTONDOWN, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnLButtonDown)},
#define ON_WM_LBUTTONUP() {WM_LBUTTONUP, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnLButtonUp)},
#define ON_WM_LBUTTONDBLCLK() {WM_LBUTTONDBLCLK, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnLButtonDblClk)},
#define ON_WM_RBUTTONDOWN() {WM_RBUTTONDOWN, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnRButtonDown)},
#define ON_WM_RBUTTONUP() {WM_RBUTTONUP, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnRButtonUp)},
#define ON_WM_MOUSEWHEEL() {WM_MOUSEWHEEL, 0, 0, 0, AfxSig_b_wsp, AFX_PMSG_CAST(BOOL (CWnd::*)(UINT, short, CPoint), &ThisClass::OnMouseWheel)},
#define ON_WM_SETCURSOR() {WM_SETCURSOR, 0, 0, 0, AfxSig_b_WWW, AFX_PMSG_CAST(BOOL (CWnd::*)(CWnd*, UINT, UINT), &ThisClass::OnSetCursor)},
#define ON_WM_ACTIVATE() {WM_ACTIVATE, 0, 0, 0, AfxSig_v_wWb, AFX_PMSG_CAST(void (CWnd::*)(UINT, CWnd*, BOOL), &ThisClass::OnActivate)},
#define ON_WM_SHOWWINDOW() {WM_SHOWWINDOW, 0, 0, 0, AfxSig_v_wl, AFX_PMSG_CAST(void (CWnd::*)(BOOL, UINT), &ThisClass::OnShowWindow)},
#define ON_WM_HSCROLL() {WM_HSCROLL, 0, 0, 0, AfxSig_v_iiW, AFX_PMSG_CAST(void (CWnd::*)(UINT, int, CScrollBar*), &ThisClass::OnHScroll)},
#define ON_WM_VSCROLL() {WM_VSCROLL, 0, 0, 0, AfxSig_v_iiW, AFX_PMSG_CAST(void (CWnd::*)(UINT, int, CScrollBar*), &ThisClass::OnVScroll)},
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, 0, AfxSig_v_W, AFX_PMSG_CAST(void (CWnd::*)(CWnd*), &ThisClass::OnSetFocus)},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, 0, AfxSig_v_W, AFX_PMSG_CAST(void (CWnd::*)(CWnd*), &ThisClass::OnKillFocus)},
#define ON_WM_CAPTURECHANGED() {WM_CAPTURECHANGED, 0, 0, 0, AfxSig_v_W2, AFX_PMSG_CAST(void (CWnd::*)(CWnd*), &ThisClass::OnCaptureChanged)},
#define ON_WM_CONTEXTMENU() {WM_CONTEXTMENU, 0, 0, 0, AfxSig_v_WP, AFX_PMSG_CAST(void (CWnd::*)(CWnd*, CPoint), &ThisClass::OnContextMenu)},
#define ON_WM_INITMENU() {WM_INITMENU, 0, 0, 0, AfxSig_v_M, AFX_PMSG_CAST(void (CWnd::*)(CMenu*), &ThisClass::OnInitMenu)},
#define ON_WM_INITMENUPOPUP() \
  {WM_INITMENUPOPUP, 0, 0, 0, AfxSig_v_Mwb, AFX_PMSG_CAST(void (CWnd::*)(CMenu*, UINT, BOOL), &ThisClass::OnInitMenuPopup)},
#define ON_WM_NCHITTEST() {WM_NCHITTEST, 0, 0, 0, AfxSig_l_p, AFX_PMSG_CAST(LRESULT (CWnd::*)(CPoint), &ThisClass::OnNcHitTest)},
// The other window messages, each with the kind that unpacks its parameters.
#define ON_WM_ACTIVATEAPP() {WM_ACTIVATEAPP, 0, 0, 0, AfxSig_v_wl, AFX_PMSG_CAST(void (CWnd::*)(BOOL, DWORD), &ThisClass::OnActivateApp)},
#define ON_WM_CANCELMODE() {WM_CANCELMODE, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnCancelMode)},
#define ON_WM_CHILDACTIVATE() {WM_CHILDACTIVATE, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnChildActivate)},
#define ON_WM_ENDSESSION() {WM_ENDSESSION, 0, 0, 0, AfxSig_v_w, AFX_PMSG_CAST(void (CWnd::*)(BOOL), &ThisClass::OnEndSession)},
#define ON_WM_ICONERASEBKGND() {WM_ICONERASEBKGND, 0, 0, 0, AfxSig_v_D, AFX_PMSG_CAST(void (CWnd::*)(CDC*), &ThisClass::OnIconEraseBkgnd)},
#define ON_WM_MENUSELECT() {WM_MENUSELECT, 0, 0, 0, AfxSig_v_wwl, AFX_PMSG_CAST(void (CWnd::*)(UINT, UINT, HMENU), &ThisClass::OnMenuSelect)},
#define ON_WM_QUERYENDSESSION() {WM_QUERYENDSESSION, 0, 0, 0, AfxSig_b_v, AFX_PMSG_CAST(BOOL (CWnd::*)(), &ThisClass::OnQueryEndSession)},
#define ON_WM_QUERYNEWPALETTE() {WM_QUERYNEWPALETTE, 0, 0, 0, AfxSig_b_v, AFX_PMSG_CAST(BOOL (CWnd::*)(), &ThisClass::OnQueryNewPalette)},
#define ON_WM_QUERYOPEN() {WM_QUERYOPEN, 0, 0, 0, AfxSig_b_v, AFX_PMSG_CAST(BOOL (CWnd::*)(), &ThisClass::OnQueryOpen)},
#define ON_WM_WINDOWPOSCHANGING() {WM_WINDOWPOSCHANGING, 0, 0, 0, AfxSig_v_l48, AFX_PMSG_CAST(void (CWnd::*)(WINDOWPOS*), &ThisClass::OnWindowPosChanging)},
#define ON_WM_WINDOWPOSCHANGED() {WM_WINDOWPOSCHANGED, 0, 0, 0, AfxSig_v_l, AFX_PMSG_CAST(void (CWnd::*)(WINDOWPOS*), &ThisClass::OnWindowPosChanged)},
#define ON_WM_CHANGEUISTATE() {WM_CHANGEUISTATE, 0, 0, 0, AfxSig_v_ww, AFX_PMSG_CAST(void (CWnd::*)(UINT, UINT), &ThisClass::OnChangeUIState)},
#define ON_WM_UPDATEUISTATE() {WM_UPDATEUISTATE, 0, 0, 0, AfxSig_v_ww, AFX_PMSG_CAST(void (CWnd::*)(UINT, UINT), &ThisClass::OnUpdateUIState)},
#define ON_WM_NCACTIVATE() {WM_NCACTIVATE, 0, 0, 0, AfxSig_b_W, AFX_PMSG_CAST(BOOL (CWnd::*)(BOOL), &ThisClass::OnNcActivate)},
#define ON_WM_NCCREATE() {WM_NCCREATE, 0, 0, 0, AfxSig_b_L, AFX_PMSG_CAST(BOOL (CWnd::*)(LPCREATESTRUCT), &ThisClass::OnNcCreate)},
#define ON_WM_NCPAINT() {WM_NCPAINT, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnNcPaint)},
#define ON_WM_DEADCHAR() {WM_DEADCHAR, 0, 0, 0, AfxSig_v_www, AFX_PMSG_CAST(void (CWnd::*)(UINT, UINT, UINT), &ThisClass::OnDeadChar)},
#define ON_WM_MOUSEACTIVATE() {WM_MOUSEACTIVATE, 0, 0, 0, AfxSig_i_WWW_2, AFX_PMSG_CAST(int (CWnd::*)(CWnd*, UINT, UINT), &ThisClass::OnMouseActivate)},
#define ON_WM_DESTROYCLIPBOARD() {WM_DESTROYCLIPBOARD, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnDestroyClipboard)},
#define ON_WM_DRAWCLIPBOARD() {WM_DRAWCLIPBOARD, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnDrawClipboard)},
#define ON_WM_RENDERALLFORMATS() {WM_RENDERALLFORMATS, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnRenderAllFormats)},
#define ON_WM_RENDERFORMAT() {WM_RENDERFORMAT, 0, 0, 0, AfxSig_v_w, AFX_PMSG_CAST(void (CWnd::*)(UINT), &ThisClass::OnRenderFormat)},
#define ON_WM_HSCROLLCLIPBOARD() {WM_HSCROLLCLIPBOARD, 0, 0, 0, AfxSig_v_Www, AFX_PMSG_CAST(void (CWnd::*)(CWnd*, UINT, UINT), &ThisClass::OnHScrollClipboard)},
#define ON_WM_VSCROLLCLIPBOARD() {WM_VSCROLLCLIPBOARD, 0, 0, 0, AfxSig_v_Www, AFX_PMSG_CAST(void (CWnd::*)(CWnd*, UINT, UINT), &ThisClass::OnVScrollClipboard)},
#define ON_WM_PAINTCLIPBOARD() {WM_PAINTCLIPBOARD, 0, 0, 0, AfxSig_v_WL, AFX_PMSG_CAST(void (CWnd::*)(CWnd*, HGLOBAL), &ThisClass::OnPaintClipboard)},
#define ON_WM_SIZECLIPBOARD() {WM_SIZECLIPBOARD, 0, 0, 0, AfxSig_v_WL, AFX_PMSG_CAST(void (CWnd::*)(CWnd*, HGLOBAL), &ThisClass::OnSizeClipboard)},
#define ON_WM_MDIACTIVATE() {WM_MDIACTIVATE, 0, 0, 0, AfxSig_v_bWW, AFX_PMSG_CAST(void (CWnd::*)(BOOL, CWnd*, CWnd*), &ThisClass::OnMDIActivate)},
#define ON_WM_ENTERMENULOOP() {WM_ENTERMENULOOP, 0, 0, 0, AfxSig_v_w, AFX_PMSG_CAST(void (CWnd::*)(BOOL), &ThisClass::OnEnterMenuLoop)},
#define ON_WM_EXITMENULOOP() {WM_EXITMENULOOP, 0, 0, 0, AfxSig_v_w, AFX_PMSG_CAST(void (CWnd::*)(BOOL), &ThisClass::OnExitMenuLoop)},
#define ON_WM_MOVING() {WM_MOVING, 0, 0, 0, AfxSig_v_wl51, AFX_PMSG_CAST(void (CWnd::*)(UINT, LPRECT), &ThisClass::OnMoving)},
#define ON_WM_NCLBUTTONDOWN() {WM_NCLBUTTONDOWN, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcLButtonDown)},
#define ON_WM_NCLBUTTONUP() {WM_NCLBUTTONUP, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcLButtonUp)},
#define ON_WM_NCLBUTTONDBLCLK() {WM_NCLBUTTONDBLCLK, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcLButtonDblClk)},
#define ON_WM_NCMBUTTONDOWN() {WM_NCMBUTTONDOWN, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcMButtonDown)},
#define ON_WM_NCMBUTTONUP() {WM_NCMBUTTONUP, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcMButtonUp)},
#define ON_WM_NCMBUTTONDBLCLK() {WM_NCMBUTTONDBLCLK, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcMButtonDblClk)},
#define ON_WM_NCRBUTTONDOWN() {WM_NCRBUTTONDOWN, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcRButtonDown)},
#define ON_WM_NCRBUTTONUP() {WM_NCRBUTTONUP, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcRButtonUp)},
#define ON_WM_NCRBUTTONDBLCLK() {WM_NCRBUTTONDBLCLK, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcRButtonDblClk)},
#define ON_WM_NCMOUSEMOVE() {WM_NCMOUSEMOVE, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnNcMouseMove)},

// Calls the current message (MSG) handler stack: the messages being
// processed, innermost on top.
class CMacCurrentMessage {
 public:
  explicit CMacCurrentMessage(MSG* msg);
  ~CMacCurrentMessage();
  CMacCurrentMessage(const CMacCurrentMessage&) = delete;
  CMacCurrentMessage& operator=(const CMacCurrentMessage&) = delete;
  static MSG* Get();

 private:
  MSG* m_msg;
  CMacCurrentMessage* m_previous;
};

// A message record built now: the event time in whole seconds and the
// global mouse position (unless given).
class CWinMessage : public MSG {
 public:
  CWinMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, DWORD dwTime, POINT point);
  CWinMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, DWORD dwTime);
  CWinMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
  // Seconds as the record keeps them: whole, clamped to 0 .. 4294967295.
  static DWORD SecondsOf(double seconds);
};
