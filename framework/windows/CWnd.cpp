/*
 * Binds a window object to a native window or view and carries messages between the two. The
 * object's address and its event queue are stored as properties on the handle, which is how a bare
 * handle leads back to the object. CreateEx builds the platform object through CreateMacView,
 * links parent and child, then lets OnCreate install the event handlers; destruction removes
 * handlers and properties before the object goes. Messages reach WindowProc, which tries the
 * message map and then DefWindowProc, while commands and notifications travel on through OnCmdMsg.
 */
#include "framework/windows/CWnd.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/AfxWindowHelpers.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CWinThread.h"
#include "framework/windows/CWndTimer.h"
#include "framework/windows/Win32Messages.h"
#include "framework/windows/Win32Windows.h"
#include "platform/events/Event.h"
#include "platform/events/EventTarget.h"
#include "platform/text/TextEncoding.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace {
constexpr plat::FourCC kCreator = plat::fourCC("ORKN");
constexpr plat::FourCC kTagCWnd = plat::fourCC("CWnd");
// Holds the control ID of a window that has no view; SetDlgCtrlID reads and writes it.
constexpr plat::FourCC kTagWPID = plat::fourCC("WPID");
// The event queue of the window object, kept beside its self pointer so that
// a post from another thread finds both in one step (PostMessageA).
constexpr plat::FourCC kTagQueue = plat::fourCC("EvQu");

// True for null and for the special values behind wndTop, wndBottom, wndTopMost and wndNoTopMost.
// These name no real window, so no property may be set on them and the destructor must not destroy
// them.
bool isMarker(HWND h) {
  intptr_t v = reinterpret_cast<intptr_t>(h);
  return v == 0 || v == 1 || v == -1 || v == -2;
}

// What a device context asks of its window: the client rectangle, and the
// opacity of the window's view (a float under 'ORKN'/'MVTr' on the view's
// handle, stored by the framework's view class).
BOOL clientRectForDC(CWnd* pWnd, LPRECT lpRect) {
  if (!pWnd || !lpRect || !IsWindow(pWnd->m_hWnd)) return FALSE;
  *lpRect = CRect(0, 0, 0, 0);
  pWnd->GetClientRect(lpRect);
  return TRUE;
}

// FALSE leaves *pAlpha untouched, so the caller keeps its own default.
BOOL viewOpacityForDC(CWnd* pWnd, float* pAlpha) {
  if (!pWnd || !pAlpha || !pWnd->m_hView) return FALSE;
  intptr_t bits = 0;
  if (!plat::getProperty(PlatHandle(pWnd->m_hView), kCreator, plat::fourCC("MVTr"), &bits)) return FALSE;
  // The property carries the float's bit pattern, not its value. The low 32 bits 0x3F000000 copied
  // this way give 0.5, where a numeric conversion would give 1056964608.
  uint32_t word = uint32_t(bits);
  std::memcpy(pAlpha, &word, sizeof *pAlpha);
  return TRUE;
}

// Runs during static initialization, so no start-up call has to connect the device contexts to
// their windows.
[[maybe_unused]] const bool g_dcHooks = [] {
  CDC::sm_pfnGetClientRect = clientRectForDC;
  CDC::sm_pfnGetViewOpacity = viewOpacityForDC;
  return true;
}();

}  // namespace

// These four carry the Win32 insert-after values 0, 1, -1 and -2. Their constructor sees a marker
// and sets no property.
const CWnd CWnd::wndTop(reinterpret_cast<HWND>(intptr_t(0)));
const CWnd CWnd::wndBottom(reinterpret_cast<HWND>(intptr_t(1)));
const CWnd CWnd::wndTopMost(reinterpret_cast<HWND>(intptr_t(-1)));
const CWnd CWnd::wndNoTopMost(reinterpret_cast<HWND>(intptr_t(-2)));
// The window that holds the mouse, or null. It is not owned; the destructor clears it so that it
// cannot dangle.
CWnd* CWnd::sm_mouseCapturer = nullptr;

// Entries for all windows; a derived class's map is searched before this one. The seven CTLCOLOR
// messages share OnNTCtlColor.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  {0x0132 /* CTLCOLORMSGBOX */, 0, 0, 0, AfxSig_l_wl, AFX_PMSG_CAST(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::OnNTCtlColor)},
  {0x0133 /* CTLCOLOREDIT */, 0, 0, 0, AfxSig_l_wl, AFX_PMSG_CAST(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::OnNTCtlColor)},
  {0x0134 /* CTLCOLORLISTBOX */, 0, 0, 0, AfxSig_l_wl, AFX_PMSG_CAST(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::OnNTCtlColor)},
  {0x0135 /* CTLCOLORBTN */, 0, 0, 0, AfxSig_l_wl, AFX_PMSG_CAST(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::OnNTCtlColor)},
  {0x0136 /* CTLCOLORDLG */, 0, 0, 0, AfxSig_l_wl, AFX_PMSG_CAST(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::OnNTCtlColor)},
  {0x0137 /* CTLCOLORSCROLLBAR */, 0, 0, 0, AfxSig_l_wl, AFX_PMSG_CAST(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::OnNTCtlColor)},
  {0x0138 /* CTLCOLORSTATIC */, 0, 0, 0, AfxSig_l_wl, AFX_PMSG_CAST(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::OnNTCtlColor)},
  ON_WM_SETFOCUS()
  {WM_DRAWITEM, 0, 0, 0, AfxSig_v_wl43, AFX_PMSG_CAST(void (CWnd::*)(int, DRAWITEMSTRUCT*), &ThisClass::OnDrawItem)},
  {WM_MEASUREITEM, 0, 0, 0, AfxSig_v_wl43, AFX_PMSG_CAST(void (CWnd::*)(int, MEASUREITEMSTRUCT*), &ThisClass::OnMeasureItem)},
  {WM_DELETEITEM, 0, 0, 0, AfxSig_v_wl43, AFX_PMSG_CAST(void (CWnd::*)(int, DELETEITEMSTRUCT*), &ThisClass::OnDeleteItem)},
  {WM_CTLCOLOR, 0, 0, 0, AfxSig_hbr_DWW, AFX_PMSG_CAST(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), &ThisClass::OnCtlColor)},
  {WM_COMPAREITEM, 0, 0, 0, AfxSig_l_wl44, AFX_PMSG_CAST(int (CWnd::*)(int, COMPAREITEMSTRUCT*), &ThisClass::OnCompareItem)},
  {WM_ENTERIDLE, 0, 0, 0, AfxSig_v_wW, AFX_PMSG_CAST(void (CWnd::*)(UINT, CWnd*), &ThisClass::OnEnterIdle)},
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  {WM_CHARTOITEM, 0, 0, 0, AfxSig_i_WWW, AFX_PMSG_CAST(int (CWnd::*)(UINT, CWnd*, UINT), &ThisClass::OnCharToItem)},
  {WM_VKEYTOITEM, 0, 0, 0, AfxSig_i_WWW, AFX_PMSG_CAST(int (CWnd::*)(UINT, CWnd*, UINT), &ThisClass::OnVKeyToItem)},
  ON_WM_NCDESTROY()
  {WM_PARENTNOTIFY, 0, 0, 0, AfxSig_v_wl27, AFX_PMSG_CAST(void (CWnd::*)(UINT, LPARAM), &ThisClass::OnParentNotify)},
  {WM_ACTIVATETOPLEVEL, 0, 0, 0, AfxSig_l_wl, AFX_PMSG_CAST(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::OnActivateTopLevel)},
  {WM_DISPLAYCHANGE, 0, 0, 0, AfxSig_l_wl, AFX_PMSG_CAST(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::OnDisplayChange)},
END_MESSAGE_MAP()

CWnd::CWnd()
    : m_rectRestore(0, 0, 0, 0), m_hWnd(nullptr), m_kind(0), m_pFont(nullptr), m_pCachedDC(nullptr), m_nDCRefs(0),
      m_bOwnsHandle(false), m_bSettingValue(false), m_hView(nullptr), m_hWindow(nullptr), m_actionInstalled(0),
      m_pParent(nullptr),
      m_hOwner(nullptr), m_nFlags(0), m_nModalResult(0), m_pTimers(nullptr),
      m_eventQueue(plat::EventQueue::current()->retain()) {}

// Wraps a handle without owning it: m_bOwnsHandle stays false, so DestroyWindow on this object
// leaves the platform window alive.
CWnd::CWnd(HWND hWnd) : CWnd() {
  m_hWnd = hWnd;
  if (!isMarker(hWnd)) RememberPtrToProperty();
}

CWnd::~CWnd() {
  delete m_pCachedDC;  // a device context never released ends before its window
  m_pCachedDC = nullptr;
  if (m_hWnd && !isMarker(m_hWnd)) {
    // The properties go before the window is destroyed, so that a lookup by handle no longer finds
    // an object that is half gone.
    RemovePtrFromProperty();
    // Needs m_hWnd, which OnNcDestroy can clear through Detach, so it runs before DestroyWindow.
    DiscardPostedMessages();
    DestroyWindow();
  }
  // The parent's child map holds plain pointers; an entry left there would dangle.
  if (m_pParent) m_pParent->MacRemoveChild(this);
  if (sm_mouseCapturer == this) sm_mouseCapturer = nullptr;
  m_children.clear();
  if (m_pTimers) {
    for (auto& t : *m_pTimers) delete t.second;
    delete m_pTimers;
    m_pTimers = nullptr;
  }
  // Gives back the reference the constructor took. It comes last, once the queue property is gone
  // and no other thread can find the queue through the handle.
  m_eventQueue->release();
}

// For a child view this is the window that contains it, not null; code that needs a top-level
// window compares m_hWnd with m_hWindow.
plat::Window* CWnd::PlatformWindow() const { return plat::Window::fromHandle(PlatHandle(m_hWindow)); }
plat::View* CWnd::PlatformView() const { return plat::View::fromHandle(PlatHandle(m_hView)); }

// ---- Association -----------------------------------------------------------

BOOL CWnd::RememberPtrToProperty() {
  if (!m_hWnd || !IsWindow(m_hWnd)) return FALSE;
  // If the self pointer cannot be stored, the queue is not stored either, so a queue is never
  // added without its object.
  if (!plat::setProperty(PlatHandle(m_hWnd), kCreator, kTagCWnd, reinterpret_cast<intptr_t>(this))) return FALSE;
  plat::setProperty(PlatHandle(m_hWnd), kCreator, kTagQueue, reinterpret_cast<intptr_t>(m_eventQueue));
  return TRUE;
}

void CWnd::RemovePtrFromProperty() {
  if (!m_hWnd) return;
  // The queue first: from then on no post finds this object's queue, and
  // once both are gone the queue may be released.
  plat::removeProperty(PlatHandle(m_hWnd), kCreator, kTagQueue);
  plat::removeProperty(PlatHandle(m_hWnd), kCreator, kTagCWnd);
}

BOOL CWnd::PostToWindowQueue(HWND hWnd, const MSG& record) {
  // The post is made inside the callback rather than after it, because the queue pointer is good
  // only as long as the property exists.
  return plat::useProperty(PlatHandle(hWnd), kCreator, kTagQueue, [&](intptr_t queue) {
    return MacPostMessageInternal(reinterpret_cast<plat::EventQueue*>(queue), record) != FALSE;
  });
}

// Null means that the handle is null or that no object has registered itself on it.
CWnd* CWnd::GetPtrFromProperty(HWND hWnd) {
  intptr_t v = 0;
  if (!hWnd || !plat::getProperty(PlatHandle(hWnd), kCreator, kTagCWnd, &v)) return nullptr;
  return reinterpret_cast<CWnd*>(v);
}

// Takes over an existing handle without owning it. A window fills only m_hWindow; a view fills
// m_hView and also m_hWindow, with the window around it.
BOOL CWnd::Attach(HWND hWnd) {
  if (!hWnd) return FALSE;
  m_hWnd = hWnd;
  RememberPtrToProperty();
  // Only this side of the link is set. The parent's child map gains no entry, so the parent's
  // SendMessageToDescendants does not reach an attached child unless MacSetChild is called.
  m_pParent = FromHandle(::GetParent(hWnd));
  if (plat::Window::isValid(PlatHandle(hWnd))) {
    m_hView = nullptr;
    m_hWindow = hWnd;
  } else if (plat::View* v = plat::View::fromHandle(PlatHandle(hWnd))) {
    m_hView = hWnd;
    m_hWindow = HandleOf(v->window()->handle());
  } else {
    return FALSE;
  }
  return TRUE;
}

// Hands the handle back with the platform object still alive. The properties must be removed while
// m_hWnd is still set.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  RemovePtrFromProperty();
  RemoveHandlers();
  m_hWnd = m_hView = m_hWindow = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // Attach comes first because InstallHandlers finds its event targets through m_hView and
  // m_hWindow.
  if (!Attach(hWnd)) return FALSE;
  InstallHandlers();
  return TRUE;
}

bool AfxWindowEventHandlersRegistered();

void CWnd::InstallHandlers() {
  AfxWindowEventHandlersRegistered();
  CCmdTarget::InstallHandlers();
  // A view also has m_hWindow set, so its handlers go on both its own target and that of the
  // window around it.
  if (plat::View* v = PlatformView()) InstallEventHandlers(v->target(), true);
  if (plat::Window* w = PlatformWindow()) InstallEventHandlers(w->target(), true);
}

void CWnd::CreateTrackingArea() {
  if (plat::View* v = PlatformView())
    v->enableTracking();
  else if (plat::Window* w = PlatformWindow())
    w->contentView()->enableTracking();
}

// ---- Creation and destruction ----------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PostNcDestroy() {}
// The base creates nothing, so CreateEx on a plain CWnd fails. An override has to leave its new
// handle in m_hView or m_hWindow.
BOOL CWnd::CreateMacView(plat::Window*, const CRect&, DWORD, LPCSTR, UINT) { return FALSE; }

// Forces WS_CHILD and turns the rectangle into position and size: left 10 and right 110 become x
// 10 and width 100.
BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID,
                  pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID, lpParam);
}

// The other overloads end here. It returns TRUE only once the window is linked to its parent,
// OnCreate has accepted it, and it has been sized and shown or hidden.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, UINT_PTR nIDorHMenu, LPVOID lpParam) {
  CREATESTRUCT cs;
  cs.lpCreateParams = lpParam;
  cs.hInstance = nullptr;
  cs.hMenu = reinterpret_cast<HMENU>(nIDorHMenu);
  cs.hwndParent = hWndParent;
  cs.cy = nHeight;
  cs.cx = nWidth;
  cs.y = y;
  cs.x = x;
  cs.style = LONG(dwStyle);
  cs.lpszName = lpszWindowName;
  cs.lpszClass = lpszClassName;
  cs.dwExStyle = dwExStyle;
  if (!PreCreateWindow(cs)) {
    // A refusal still runs PostNcDestroy, the hook in which MFC objects on the heap delete
    // themselves, so the caller must not count on such an object afterwards.
    PostNcDestroy();
    return FALSE;
  }
  // The ID is taken from the argument, so a change PreCreateWindow makes to cs.hMenu does not
  // alter it. The other fields are used as PreCreateWindow left them.
  const UINT nID = UINT(nIDorHMenu);
  // The parent handle may name a window or a view; for a view, the window around it is used.
  plat::Window* parentWindow = plat::Window::fromHandle(PlatHandle(cs.hwndParent));
  if (!parentWindow)
    if (plat::View* pv = plat::View::fromHandle(PlatHandle(cs.hwndParent))) parentWindow = pv->window();
  // Bounds as the platform's 16-bit rectangles hold them.
  CRect bounds(int16_t(cs.x), int16_t(cs.y), int16_t(cs.x + cs.cx), int16_t(cs.y + cs.cy));
  if (!CreateMacView(parentWindow, bounds, DWORD(cs.style), cs.lpszName, nID)) return FALSE;
  // Guards against a CreateMacView that reports success but leaves no handle.
  if (!m_hView && !m_hWindow) return FALSE;
  m_bOwnsHandle = true;

  CWnd* parent = FromHandle(cs.hwndParent);
  bool failed = false;
  try {
    if (plat::View* v = PlatformView()) {
      // The view's identity pairs the kind with the control ID; SetDlgCtrlID later replaces only
      // the ID half.
      v->setID(plat::ViewID{m_kind, int32_t(nID)});
      v->setCommandID(nID);
      // For a view m_hWnd is the view handle; in the other branch it equals m_hWindow. ShowWindow
      // and IsWindowVisible tell the two cases apart by that comparison.
      m_hWnd = m_hView;
      RememberPtrToProperty();
      m_hWindow = HandleOf(v->window()->handle());
    } else {
      m_hWnd = m_hWindow;
      RememberPtrToProperty();
    }
    // Stored before OnCreate so that GetStyle already gives the requested style there.
    SetWindowLongA(m_hWnd, GWL_STYLE, LONG(cs.style));
    m_pParent = parent;
    if (parent) {
      if (plat::View* v = PlatformView()) {
        // A parent that is a view takes the child directly; a parent window takes it into its
        // content view.
        plat::View* container = parent->PlatformView();
        if (!container)
          if (plat::Window* pw = parent->PlatformWindow()) container = pw->contentView();
        // CreateMacView may already have placed the view, in which case it is not added again.
        if (container && v->superview() != container && !container->addSubview(v)) failed = true;
      }
      if (!failed) parent->MacSetChild(int(nID), this);
    }
    // As in Win32, anything but 0 from OnCreate refuses the window.
    if (!failed && OnCreate(&cs) != 0) failed = true;
    if (!failed) {
      CRect client;
      GetClientRect(&client);
      // Called directly so that the first layout is done before the window becomes visible.
      OnSize(SIZE_RESTORED, client.Width(), client.Height());
      ShowWindow((cs.style & WS_VISIBLE) ? SW_SHOW : SW_HIDE);
    }
  } catch (...) {
    // An exception from any step above becomes an ordinary failure; the caller sees only FALSE and
    // the cleanup below still runs.
    failed = true;
  }
  if (!failed) return TRUE;
  // A failed creation leaves nothing behind: the handlers, the platform
  // object, the property and the parent's child entry all go.
  RemoveHandlers();
  // Must come before the handles are cleared, since it works on m_hWnd.
  RemovePtrFromProperty();
  if (m_pParent) m_pParent->MacRemoveChild(this);
  if (plat::View* v = PlatformView())
    v->dispose();
  else if (plat::Window* w = PlatformWindow())
    w->dispose();
  // With m_hWnd null the destructor skips its own destruction, so the platform object is not
  // disposed of twice.
  m_hView = m_hWnd = m_hWindow = nullptr;
  m_pParent = nullptr;
  m_bOwnsHandle = false;
  return FALSE;
}

// Installs the event handlers, so an override has to call this base version or install them
// itself.
int CWnd::OnCreate(LPCREATESTRUCT) {
  InstallHandlers();
  return 0;
}

// Returns FALSE without a handle and also for a handle that is only attached: its handlers are
// removed, but the window itself stays.
BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  RemoveHandlers();
  BOOL result = FALSE;
  if (m_bOwnsHandle) {
    // A copy, because m_hWnd may be cleared while the window is being destroyed.
    HWND h = m_hWnd;
    // The platform object goes; the handlers are gone, so the object is told
    // directly, as the platform's dispose events would have told it.
    m_bOwnsHandle = false;
    result = ::DestroyWindow(h);
  }
  // Child objects are forgotten, not deleted; this map does not own them.
  m_children.clear();
  return result;
}

void CWnd::OnClose() { DestroyWindow(); }

// Runs when the last reference goes. A live window is destroyed first; without one, only the
// cleanup hook is left to call.
void CWnd::OnFinalRelease() {
  if (m_hWnd)
    DestroyWindow();
  else
    PostNcDestroy();
}

void CWnd::DiscardPostedMessages() {
  // Commands stay queued: a command posted to a window that goes away still
  // takes the fallback route to the main window and the application.
  // One pass over the queue: removing message by message would search the
  // whole queue once per message, which a flood of posts makes endless.
  if (!m_hWnd) return;
  HWND h = m_hWnd;
  // The two ranges leave out WM_COMMAND (0x0111) alone: 0 to 0x0110, then 0x0112 upwards. The
  // queue searched is that of the calling thread.
  plat::EventQueue::current()->removeIf([h](plat::Event* e) {
    return PeekMessageEventComparatorProc(e, h, 0, WM_COMMAND - 1) ||
           PeekMessageEventComparatorProc(e, h, WM_COMMAND + 1, 0xFFFFFFFFu);
  });
}

void CWnd::OnDestroy() { DiscardPostedMessages(); }

void CWnd::OnNcDestroy() {
  if (CWinThread* thread = AfxGetThread()) {
    // Otherwise GetMainWnd would go on returning a window that no longer exists.
    if (thread->m_pMainWnd == this) thread->m_pMainWnd = nullptr;
    if (thread->m_pActiveWnd == this) thread->m_pActiveWnd = nullptr;
  }
  // Clears m_hWnd before PostNcDestroy, which may delete this object; the destructor then finds no
  // window to destroy. Nothing may touch the object after that call.
  Detach();
  PostNcDestroy();
}

// ---- Hierarchy -------------------------------------------------------------

CWnd* CWnd::GetTopLevelParent() const {
  CWnd* p = m_pParent;
  // A window without a parent gives null, not itself, so callers must treat top-level windows
  // separately.
  if (!p) return nullptr;
  while (p->m_pParent) p = p->m_pParent;
  return p;
}

// The search starts at the parent, so a frame never gets itself as the answer.
CWnd* CWnd::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  for (CWnd* p = m_pParent; p; p = p->m_pParent)
    if (p->IsFrameWnd()) return p;
  return nullptr;
}

// Climbs from frame to frame and returns the outermost. Unlike GetParentFrame it can return this
// window, if it is a frame with no frame above it.
CWnd* CWnd::GetTopLevelFrame() const {
  if (!m_hWnd) return nullptr;
  CWnd* frame = IsFrameWnd() ? const_cast<CWnd*>(this) : GetParentFrame();
  while (frame)
    if (CWnd* up = frame->GetParentFrame())
      frame = up;
    else
      break;
  return frame;
}

// An owner set explicitly wins over the parent.
CWnd* CWnd::GetOwner() const { return m_hOwner ? FromHandle(m_hOwner) : m_pParent; }

CWnd* CWnd::GetTopLevelOwner() const {
  if (!m_hWnd) return nullptr;
  HWND h = m_hWnd;
  while (HWND owner = ::GetWindow(h, GW_OWNER)) h = owner;
  return FromHandle(h);
}

// Climbs only while the window has WS_CHILD, so a window without that style gets itself as the
// answer.
CWnd* CWnd::GetParentOwner() const {
  if (!m_hWnd) return nullptr;
  HWND h = m_hWnd;
  while (h && (GetWindowLong(h, GWL_STYLE) & LONG(WS_CHILD)))
    if (HWND parent = ::GetParent(h))
      h = parent;
    else
      break;
  return FromHandle(h);
}

CWnd* CWnd::GetTopWindow() const {
  plat::View* container = PlatformView();
  if (!container && m_pParent)
    if (plat::Window* w = m_pParent->PlatformWindow()) container = w->contentView();
  if (!container) return nullptr;
  // The map is ordered by ID, not by stacking, so the views are walked in platform order and the
  // first one that belongs to a known child is returned.
  for (plat::View* sub = container->firstSubview(); sub; sub = sub->nextView())
    for (const auto& c : m_children)
      if (c.second->m_hView == HandleOf(sub->handle())) return c.second;
  return nullptr;
}

CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetNextWindow(m_hWnd, nFlag)); }
CWnd* CWnd::GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const { return GetDescendantWindow(m_hWnd, nID, bOnlyPerm); }

// Searches depth first: the direct item with this ID, then the subtree of each child in turn.
CWnd* CWnd::GetDescendantWindow(HWND hWnd, int nID, BOOL bOnlyPerm) {
  if (HWND item = ::GetDlgItem(hWnd, nID)) {
    if (::GetTopWindow(item))
      if (CWnd* inner = GetDescendantWindow(item, nID, bOnlyPerm)) return inner;  // a child with the same ID first
    if (CWnd* found = FromHandle(item)) return found;
    if (!bOnlyPerm) return nullptr;
  }
  for (HWND child = ::GetTopWindow(hWnd); child; child = ::GetNextWindow(child, GW_HWNDNEXT))
    if (CWnd* found = GetDescendantWindow(child, nID, bOnlyPerm)) return found;
  return nullptr;
}


int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

int CWnd::SetDlgCtrlID(int nID) {
  if (plat::View* v = PlatformView()) {
    plat::ViewID id = v->id();
    int old = id.id;
    id.id = nID;
    v->setID(id);
    if (!m_pParent) return 0;
    // The parent's map is keyed by ID, so the entry has to move: going from 5 to 9 removes key 5
    // and adds key 9.
    m_pParent->MacRemoveChild(this);
    m_pParent->MacSetChild(nID, this);
    return old;
  }
  // Stays 0 if no ID was ever stored, and 0 is then returned as the old one.
  intptr_t old = 0;
  plat::getProperty(PlatHandle(m_hWnd), kCreator, kTagWPID, &old);
  plat::setProperty(PlatHandle(m_hWnd), kCreator, kTagWPID, nID);
  return int(old);
}

void CWnd::MacSetChild(int nID, CWnd* pChild) {
  // IDs are unique keys: a second child with ID 7 replaces the first in the map, and
  // SendMessageToDescendants then no longer reaches the first.
  if (pChild) m_children[nID] = pChild;
}

void CWnd::MacRemoveChild(CWnd* pChild) {
  // Compares pointers rather than IDs, so it works without knowing the child's key. A child that
  // is not listed changes nothing.
  for (auto it = m_children.begin(); it != m_children.end(); ++it) {
    if (it->second == pChild) {
      m_children.erase(it);
      return;
    }
  }
}

// ---- Styles and text -------------------------------------------------------

DWORD CWnd::GetStyle() const { return DWORD(GetWindowLong(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return DWORD(GetWindowLong(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return _AfxModifyStyle(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }

BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return _AfxModifyStyle(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

void CWnd::SetWindowText(LPCSTR lpszString) {
  if (!lpszString) return;
  std::string text(lpszString);
  // The platform ends lines with a carriage return, so "a\r\nb" becomes "a\rb". A line feed
  // without one before it stays.
  for (size_t i; (i = text.find("\r\n")) != std::string::npos;) text.erase(i + 1, 1);
  std::string utf8;
  // If the text cannot be converted, the old text stays in place.
  if (!plat::ToUtf8WithFallback(text.data(), text.size(), utf8)) return;
  if (plat::Window* w = plat::Window::fromHandle(PlatHandle(m_hWnd))) {
    w->setTitle(utf8);
  } else if (plat::View* v = plat::View::fromHandle(PlatHandle(m_hWnd))) {
    // An edit field's text set by the program is not reported as a change.
    bool edit = m_kind == plat::fourCC("Edit") || m_kind == plat::fourCC("ComE");
    if (edit) m_bSettingValue = true;
    v->setText(utf8);
    if (edit) m_bSettingValue = false;
  }
}

void CWnd::GetWindowTextA(CString& rString) const {
  // Cleared first, so a handle that is neither window nor view gives an empty string.
  rString.Empty();
  if (plat::Window* w = plat::Window::fromHandle(PlatHandle(m_hWnd)))
    rString = w->title().c_str();
  else if (plat::View* v = plat::View::fromHandle(PlatHandle(m_hWnd)))
    rString = v->text().c_str();
}

int CWnd::GetWindowTextA(LPSTR lpszStringBuf, int nMaxCount) const {
  if (!lpszStringBuf || nMaxCount <= 0) return 0;
  CString text;
  GetWindowTextA(text);
  // One byte is kept for the terminator: with nMaxCount 4, "Hello" is copied as "Hel" and 3 is
  // returned.
  int n = text.GetLength() < nMaxCount - 1 ? text.GetLength() : nMaxCount - 1;
  std::memcpy(lpszStringBuf, static_cast<LPCSTR>(text), size_t(n));
  lpszStringBuf[n] = '\0';
  return n;
}

int CWnd::GetWindowTextLengthA() const {
  // Only these two kinds report a length; every other window gives 0 even if GetWindowTextA
  // returns text for it.
  if (m_kind != plat::fourCC("Edit") && m_kind != plat::fourCC("STTC")) return 0;
  plat::View* v = plat::View::fromHandle(PlatHandle(m_hWnd));
  return v ? int(v->text().size()) : 0;
}

int CWnd::MessageBoxA(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
  return ::MessageBoxA(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetProgramTitle(), nType);
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(::SendMessage(m_hWnd, WM_SETICON, WPARAM(bBigIcon), reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
  return reinterpret_cast<HICON>(::SendMessage(m_hWnd, WM_GETICON, WPARAM(bBigIcon), 0));
}

// ---- Visibility, enabling, focus, capture ----------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) {
  if (nCmdShow < 0 || nCmdShow > 9) return FALSE;
  if (!IsWindow(m_hWnd)) std::puts("CWnd::ShowWindow() : not a window");
  // A child view also knows its surrounding window. Without this comparison, hiding a button would
  // hide the whole window.
  plat::Window* w = m_hWnd == m_hWindow ? PlatformWindow() : nullptr;
  plat::View* v = w ? nullptr : PlatformView();
  switch (nCmdShow) {
    case SW_HIDE:
      if (w) w->hide();
      if (v) v->setVisible(false);
      break;
    case SW_SHOWNORMAL:
    case SW_SHOW:
      if (w) w->show();
      if (v) v->setVisible(true);
      break;
    case SW_SHOWMINIMIZED:
      // A view cannot be collapsed, so the request is refused.
      if (!w) return FALSE;
      w->show();
      w->collapse(true);
      break;
    case SW_MAXIMIZE: {
      if (!w) return FALSE;
      // Saved before the move, as SW_RESTORE puts the window back to this rectangle.
      GetWindowRect(&m_rectRestore);
      CRect r = GetMaximizeRect();
      MoveWindow(&r, TRUE);
      w->show();
      break;
    }
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      if (w) {
        w->show();
        w->setActive(false);
      }
      if (v) {
        v->setVisible(true);
        v->setActive(false);
      }
      break;
    case SW_MINIMIZE:
      if (!w) return FALSE;
      w->collapse(true);
      break;
    case SW_SHOWMINNOACTIVE:
      if (w) w->setActive(false);
      if (v) v->setActive(false);
      break;
    case SW_RESTORE:
      if (w) {
        MoveWindow(&m_rectRestore, TRUE);
        w->setActive(true);
      }
      if (v) v->setActive(true);
      break;
  }
  // TRUE means that the command was accepted; unlike Win32, it does not tell whether the window
  // was visible before.
  return TRUE;
}

BOOL CWnd::IsWindowVisible() const {
  if (m_hWnd && m_hWnd == m_hWindow) {
    plat::Window* w = PlatformWindow();
    return w && w->isVisible();
  }
  plat::View* v = PlatformView();
  return v && v->isVisible();
}

BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }

BOOL CWnd::IsWindowEnabled() const {
  // Enabled is read from the platform's active state, the same state that ShowWindow changes
  // through setActive.
  if (plat::Window* w = plat::Window::fromHandle(PlatHandle(m_hWnd))) return w->isActive();
  plat::View* v = plat::View::fromHandle(PlatHandle(m_hWnd));
  return v && v->isActive();
}

BOOL CWnd::IsIconic() const {
  // For a child view this asks the window around it, so a child in a collapsed window answers
  // TRUE.
  plat::Window* w = PlatformWindow();
  return w && w->isCollapsed();
}

BOOL CWnd::IsZoomed() const {
  CRect r;
  GetWindowRect(&r);
  // No flag is kept: a window counts as zoomed whenever its bounds equal the maximized rectangle,
  // however it got there.
  return r == GetMaximizeRect();
}

BOOL CWnd::BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }

BOOL CWnd::IsTopParentActive() const {
  // Null for a window without a parent, so a top-level window itself gets FALSE.
  CWnd* top = GetTopLevelParent();
  return top && GetForegroundWindow() == top->GetLastActivePopup();
}

CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

// The window that loses the mouse hears of it (WM_CAPTURECHANGED, the new
// holder in lParam), as a window whose drag is cut short must end it.
CWnd* CWnd::SetCapture() {
  CWnd* old = sm_mouseCapturer;
  // Recorded before the old holder is told, so its handler already sees the new one. A window that
  // captures again while it holds the mouse gets no message.
  sm_mouseCapturer = this;
  if (old != nullptr && old != this && old->GetSafeHwnd() != nullptr)
    old->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
  return old;
}

BOOL CWnd::ReleaseCapture() {
  CWnd* old = sm_mouseCapturer;
  // Cleared before the message goes out, so a handler that calls ReleaseCapture again finds no
  // holder and the calls do not recurse.
  sm_mouseCapturer = nullptr;
  if (old != nullptr && old->GetSafeHwnd() != nullptr) old->SendMessage(WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

// ---- The control action procedure -----------------------------------------

void CWnd::SetControlAction() {
  plat::View* v = PlatformView();
  // The counter keeps the procedure from being installed twice by the same object.
  if (!v || m_actionInstalled) return;
  v->setActionProc(WndActionProc);
  ++m_actionInstalled;
}

// Turns a control part into a command event for the control. Parts 20 to 23 map to four
// consecutive IDs, so part 22 gives ID_CONTROL_UP + 2; part 129 is the indicator, and other parts
// send nothing.
void CWnd::WndActionProc(plat::View* control, int16_t part) {
  if (!control) return;
  uint32_t id;
  if (part >= 20 && part <= 23)
    id = ID_CONTROL_UP + uint32_t(part - 20);
  else if (part == 129)
    id = ID_CONTROL_INDICATOR;
  else
    return;
  plat::Event* e = plat::Event::create(plat::kEventClassCommand, plat::kEventCommandProcess, plat::currentEventTime(),
                                       plat::kEventAttributeUserEvent);
  plat::HICommand command;
  command.commandID = id;
  e->set(plat::kEventParamDirectObject, plat::typeHICommand, command);
  // Held during the send because a handler may dispose of the control, and its target with it.
  plat::EventTarget* target = control->target()->retain();
  plat::sendEventToEventTarget(e, target);
  target->release();
  e->release();
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

void CWnd::EndModalLoop(int nResult) {
  // Stored before the flag is cleared, so the result is ready as soon as ContinueModal turns
  // false. A second call changes only the result.
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~WF_CONTINUEMODAL;
    // The empty message wakes a loop that is waiting for input, so that it tests the flag again.
    PostMessage(WM_NULL, 0, 0);
  }
}

// ---- Messages --------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  CWinMessage msg(m_hWnd, message, wParam, lParam);
  // A sent message takes the same path as a posted one: a PreTranslateMessage that takes it makes
  // the result 0, and an exception in a handler is reported there and gives 1.
  return CWinThread::MacProcessMessage(AfxGetThread(), msg);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) { return ::PostMessageA(m_hWnd, message, wParam, lParam); }

const MSG* CWnd::GetCurrentMessage() { return CMacCurrentMessage::Get(); }

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  // A copy: a child may go away while it handles the message.
  std::map<int, CWnd*> children = m_children;
  for (auto& c : children) {
    CWnd* child = c.second;
    // Goes straight to the window procedure, without the pre-translate walk of SendMessage; an
    // exception from a child reaches the caller and ends the pass.
    AfxCallWndProc(child, child->m_hWnd, message, wParam, lParam);
    if (bDeep) child->SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
  }
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
    if (CWnd* w = FromHandle(h))
      if (w->PreTranslateMessage(pMsg)) return TRUE;
    // Tested after the window had its turn, so hWndStop itself still sees the message. With null
    // the walk goes on to the outermost window.
    if (h == hWndStop) break;
  }
  return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && m_hWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The default procedure runs only if no map entry took the message, and its result then replaces
  // whatever OnWndMsg left.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM) { return 0; }

LRESULT AfxCallWndProc(CWnd* pWnd, HWND, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  if (pWnd == nullptr) return 0;
  return pWnd->WindowProc(nMsg, wParam, lParam);
}

LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  if (nMsg == WM_QUERYAFXWNDPROC) return 1;
  CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
  // The handle must still match: an object that has since been detached or moved to another handle
  // does not get the message.
  if (!wnd || wnd->m_hWnd != hWnd) return 1;
  return wnd->WindowProc(nMsg, wParam, lParam);
}

// A nonzero lParam is the handle of the control that sent the notification; zero means a menu or
// accelerator command.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word is the ID and the high word the code: 0x00050064 is ID 100 with code 5.
  UINT nID = LOWORD(wParam);
  int nCode = HIWORD(wParam);
  if (lParam) {
    CWnd* control = FromHandle(reinterpret_cast<HWND>(lParam));
    if (!control) return FALSE;
    // The control gets the first chance to handle its own notification before the parent's map is
    // asked.
    if (control->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
    if (nID == 0) return FALSE;
  } else {
    if (nID == 0) return FALSE;
    CTestCmdUI state;
    state.m_nID = nID;
    // Asks the update handler at this moment, since an accelerator can fire while the menu still
    // shows an older state.
    OnCmdMsg(nID, int(CN_UPDATE_COMMAND_UI), &state, nullptr);
    if (!state.m_bEnabled) return TRUE;  // a disabled command is eaten
    // An accelerator arrives with 1 in the high word; the map entries for commands expect
    // CN_COMMAND.
    nCode = CN_COMMAND;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
  UINT nID = UINT(::GetDlgCtrlID(hdr->hwndFrom)) & 0xFFFF;
  if (OnChildNotify(WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
  AFX_NOTIFY notify = {pResult, hdr};
  // WM_NOTIFY in the high word keeps notification codes apart from plain command codes: code -2
  // becomes 0x004EFFFE.
  return OnCmdMsg(nID, int(MAKELONG(hdr->code, WM_NOTIFY)), &notify, nullptr);
}

// ---- Default handlers ------------------------------------------------------

void CWnd::OnActivate(UINT, CWnd*, BOOL) {}
void CWnd::OnEnable(BOOL) {}
BOOL CWnd::OnEraseBkgnd(CDC*) { return 0; }
void CWnd::OnPaint() {}
void CWnd::OnMove(int, int) {}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnSizing(UINT, LPRECT) {}
void CWnd::OnShowWindow(BOOL, UINT) {}
void CWnd::OnSetFocus(CWnd*) {}
void CWnd::OnKillFocus(CWnd*) {}
void CWnd::OnKeyDown(UINT, UINT, UINT) {}
void CWnd::OnKeyUp(UINT, UINT, UINT) {}
void CWnd::OnChar(UINT, UINT, UINT) {}
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
void CWnd::OnRButtonDown(UINT, CPoint) {}
void CWnd::OnRButtonUp(UINT, CPoint) {}
void CWnd::OnRButtonDblClk(UINT, CPoint) {}
void CWnd::OnMButtonDown(UINT, CPoint) {}
void CWnd::OnMButtonUp(UINT, CPoint) {}
void CWnd::OnMButtonDblClk(UINT, CPoint) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
void CWnd::OnMouseLeave() {}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return 0; }
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnCaptureChanged(CWnd*) {}
void CWnd::OnContextMenu(CWnd*, CPoint) {}
void CWnd::OnParentNotify(UINT, LPARAM) {}
void CWnd::OnInitMenu(CMenu*) {}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) {}
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return 0; }
void CWnd::OnDraw(CDC*) {}
// This and the control handlers below set a false handler result, which the empty handlers above
// do not.
void CWnd::OnControlClick(HWND, CPoint) { SetHandlerResult(false); }
void CWnd::OnControlSelChanged(int) { SetHandlerResult(false); }
void CWnd::OnControlValueFieldChanged() { SetHandlerResult(false); }
void CWnd::OnControlSetData() { SetHandlerResult(false); }
void CWnd::OnTextFieldDidChange() { SetHandlerResult(false); }
void CWnd::OnTextFieldAccepted() { SetHandlerResult(false); }

BOOL CWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // The parent is asked first, and it asks its own parent, so the outermost window that sets a
  // cursor wins.
  if (m_pParent && m_pParent->OnSetCursor(pWnd, nHitTest, message)) return TRUE;
  if (nHitTest == UINT(HTBOTTOM)) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_SIZENS));
    return TRUE;
  }
  return FALSE;
}
