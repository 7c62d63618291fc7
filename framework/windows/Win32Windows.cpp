/*
 * Answers Win32 calls on raw handles by looking the handle up as a platform window or view and
 * acting on the object found. No table of windows is kept here: the lookup runs on each call, and
 * style words live as properties on the platform object, so what SetWindowLongA stores is what
 * GetWindowLong later reads. Cursor calls, SetWindowPos and ReleaseCapture go on to the
 * framework's own classes instead. Calls that do no work here return fixed results.
 */
#include "framework/windows/Win32Windows.h"

#include "framework/windows/CCursor.h"
#include "framework/windows/CNamedPixMapCursor.h"
#include "framework/windows/CThemeCursor.h"

#include <cstring>
#include <string>

#include "framework/foundation/AfxState.h"
#include "framework/windows/CWnd.h"
#include "platform/text/TextEncoding.h"
#include "platform/events/Event.h"
#include "platform/events/EventTarget.h"
#include "platform/menus/Menu.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {

// Properties are filed under this creator code plus a tag. Reads and writes must use the same
// pair, or a stored value is not found.
constexpr plat::FourCC kWindowCreator = plat::fourCC("ORKN");
plat::Window* windowOf(HWND h) { return plat::Window::fromHandle(PlatHandle(h)); }
plat::View* viewOf(HWND h) { return plat::View::fromHandle(PlatHandle(h)); }
// Null gives a null handle, so callers can pass on the result of a lookup without checking it.
HWND handleOf(plat::Window* w) { return w ? HandleOf(w->handle()) : nullptr; }
HWND handleOf(plat::View* v) { return v ? HandleOf(v->handle()) : nullptr; }

// Control kinds in the order dialog items are searched.
// The controls' signatures, and the framework's views (panes and bars of
// frames) last.
const char* const kSignatures[] = {"Edit", "Comb", "ComE", "CBox", "STTC", "GBox", "Bton",
                                   "LBox", "LCtr", "Spin", "Scrl", "Slid", "Tabs", "RBut", "GBut", "View"};

// Packs four characters into one code, the first in the highest byte: "Edit" becomes 0x45646974.
// The uint8_t casts keep a negative char from spreading its sign into the other bytes. Four
// characters are read without a length check, so shorter strings must not be passed.
plat::FourCC viewKind(const char* s) {
  return (plat::FourCC(uint8_t(s[0])) << 24) | (plat::FourCC(uint8_t(s[1])) << 16) |
         (plat::FourCC(uint8_t(s[2])) << 8) | plat::FourCC(uint8_t(s[3]));
}

}  // namespace

BOOL IsWindow(HWND h) { return windowOf(h) || viewOf(h); }

BOOL DestroyWindow(HWND h) {
  if (plat::Window* w = windowOf(h)) {
    w->dispose();
    return TRUE;
  }
  if (plat::View* v = viewOf(h)) {
    v->dispose();
    return TRUE;
  }
  return FALSE;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR lpCursorName) {
  // The pointer is never read as text; it only carries a number. IDC_ARROW, for example, gives
  // 32512.
  const int id = int(reinterpret_cast<uintptr_t>(lpCursorName) & 0xFFFF);
  CCursor* cursor = CCursor::LoadCursorA(id);
  // Each further source is asked only when the one before gave null, so the order of these lines
  // decides who serves an identifier known to several.
  if (!cursor) cursor = CThemeCursor::LoadCursorA(id);
  if (!cursor) cursor = CNamedPixMapCursor::LoadCursorA(id);
  return reinterpret_cast<HCURSOR>(cursor);
}

HCURSOR SetCursor(HCURSOR hCursor) {
  // A null handle leaves the current cursor as it is.
  if (hCursor) reinterpret_cast<CCursor*>(hCursor)->SetCursor();
  return nullptr;
}

BOOL DestroyCursor(HCURSOR hCursor) { return CCursor::DestroyCursor(reinterpret_cast<CCursor*>(hCursor)); }

HWND GetParent(HWND h) {
  if (plat::View* v = viewOf(h)) {
    plat::View* super = v->superview();
    if (!super) return handleOf(v->window());
    // The content view is never answered as a parent. A control lying directly in it gets the
    // window's handle, as Win32 code expects of a dialog item; deeper views get their superview.
    if (v->window() && super == v->window()->contentView()) return handleOf(v->window());
    return handleOf(super);
  }
  // A window's parent is taken to be the main window, whatever window is asked about; before a
  // main window exists the answer is null.
  if (windowOf(h)) {
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
  }
  return nullptr;
}

HWND GetWindow(HWND h, UINT cmd) {
  if (plat::Window* w = windowOf(h)) {
    switch (cmd) {
      case GW_HWNDNEXT: return handleOf(w->nextWindow());
      case GW_HWNDPREV: return handleOf(w->previousWindow());
      // Skips the content view, to match GetParent: a window's children are the views inside its
      // content view.
      case GW_CHILD: return handleOf(w->contentView()->firstSubview());
      default: return nullptr;
    }
  }
  if (plat::View* v = viewOf(h)) {
    switch (cmd) {
      case GW_HWNDNEXT: return handleOf(v->nextView());
      case GW_HWNDPREV: return handleOf(v->previousView());
      case GW_CHILD: return handleOf(v->firstSubview());
      default: return nullptr;
    }
  }
  return nullptr;
}

HWND GetNextWindow(HWND h, UINT cmd) { return GetWindow(h, cmd); }

// Gives the same answer as GetWindow with GW_CHILD.
HWND GetTopWindow(HWND h) {
  if (plat::Window* w = windowOf(h)) return handleOf(w->contentView()->firstSubview());
  if (plat::View* v = viewOf(h)) return handleOf(v->firstSubview());
  return nullptr;
}

// Does not search for popups: it answers the handle itself when that window or view is active, and
// null otherwise.
HWND GetLastActivePopup(HWND h) {
  if (plat::Window* w = windowOf(h)) return w == plat::Window::activeNonFloatingWindow() ? h : nullptr;
  if (plat::View* v = viewOf(h)) return v->isActive() ? h : nullptr;
  return nullptr;
}

HWND GetActiveWindow() { return handleOf(plat::Window::activeNonFloatingWindow()); }

BOOL IsChild(HWND parent, HWND child) {
  if (!child) return FALSE;
  // Agrees with GetParent: a window counts as a child of the main window alone.
  if (windowOf(child)) {
    CWnd* main = AfxGetMainWnd();
    return main && parent == main->m_hWnd;
  }
  plat::View* v = viewOf(child);
  if (!v) return FALSE;
  // Climbs through every ancestor, so a view nested at any depth counts. The climb starts at the
  // superview, so a view is not its own child.
  for (plat::View* s = v->superview(); s; s = s->superview())
    if (handleOf(s) == parent) return TRUE;
  return parent == handleOf(v->window());
}

BOOL BringWindowToTop(HWND h) {
  plat::Window* w = windowOf(h);
  // A view cannot be raised alone, so the window holding it is brought forward.
  if (!w)
    if (plat::View* v = viewOf(h)) w = v->window();
  if (!w) return FALSE;
  w->select();
  return TRUE;
}

HWND GetFocus() {
  plat::Window* w = plat::Window::userFocusWindow();
  if (!w) return nullptr;
  // Falls back to the window itself when none of its views has the keyboard focus.
  return w->keyboardFocus() ? handleOf(w->keyboardFocus()) : handleOf(w);
}

HWND SetFocus(HWND h) {
  if (plat::Window* w = windowOf(h)) {
    HWND previous = handleOf(plat::Window::userFocusWindow());
    plat::Window::setUserFocusWindow(w);
    return previous;
  }
  if (plat::View* v = viewOf(h)) {
    plat::Window* w = v->window();
    // For a view, the previous focus is the one within its own window, and the user-focus window
    // is not changed; a window handle answers the previous user-focus window instead.
    HWND previous = handleOf(w->keyboardFocus());
    // A view that already holds the focus gives it up first, so the call below starts from a
    // window without focus.
    if (w->keyboardFocus() == v) w->setKeyboardFocus(nullptr, 0);
    w->setKeyboardFocus(v, -1);
    return previous;
  }
  return nullptr;
}

BOOL EnableWindow(HWND h, BOOL bEnable) {
  if (plat::Window* w = windowOf(h)) {
    // The state must be read before it is changed: as in Win32, the result tells whether the
    // window was disabled before the call.
    BOOL wasInactive = !w->isActive();
    w->setActive((bEnable & 0xFF) != 0);
    return wasInactive;
  }
  if (plat::View* v = viewOf(h)) {
    BOOL wasInactive = !v->isActive();
    // A view is enabled by exactly 1, a window by any non-zero low byte. Pass TRUE or FALSE: a 2
    // would activate a window but disable a view.
    v->setEnabled(bEnable == 1);
    v->setActive(bEnable == 1);
    return wasInactive;
  }
  return FALSE;
}

BOOL IsWindowEnabled(HWND h) {
  if (plat::View* v = viewOf(h)) return v->isEnabled();
  // A window counts as enabled while it is visible; its active state plays no part.
  if (plat::Window* w = windowOf(h)) return w->isVisible();
  return FALSE;
}

HWND GetCapture() { return nullptr; }
HWND SetCapture(HWND) { return nullptr; }
BOOL ReleaseCapture() { return CWnd::ReleaseCapture(); }

HWND GetDlgItem(HWND h, int nID) {
  plat::View* root = nullptr;
  if (plat::Window* w = windowOf(h))
    root = w->contentView();
  else
    root = viewOf(h);
  if (!root) return nullptr;
  // A view's identifier is a kind and a number together, so the number alone cannot be looked up,
  // and each known kind is tried in turn. If an "Edit" and a "Bton" share number 10, the "Edit" is
  // answered. A control whose kind is not in the table is not found.
  for (const char* s : kSignatures)
    if (plat::View* found = root->findByID(plat::ViewID{viewKind(s), nID})) return handleOf(found);
  return nullptr;
}

int GetDlgCtrlID(HWND h) {
  if (plat::View* v = viewOf(h)) return v->id().id;
  intptr_t id = 0;
  // A window has no view identifier, so its number comes from a property; without one the answer
  // is 0.
  if (h && plat::getProperty(PlatHandle(h), kWindowCreator, plat::fourCC("WPID"), &id)) return int(id);
  return 0;
}

LONG GetWindowLong(HWND h, int nIndex) {
  if (!h) return 0;
  if (nIndex == GWL_STYLE) {
    if (plat::Window* w = windowOf(h)) {
      uint32_t a = w->attributes();
      LONG style = 0;
      // This attribute is a negative one: the caption bit is set when the flag is absent.
      if (!(a & plat::Window::kNoTitleBar)) style |= LONG(WS_CAPTION);
      if (a & plat::Window::kNoActivates) style |= LONG(WS_DISABLED);
      if (a & plat::Window::kCollapseBox) style |= LONG(WS_MINIMIZEBOX);
      if (a & plat::Window::kResizable) style |= LONG(WS_THICKFRAME);
      // The bits a window's object stored (frame styles, a document frame's
      // WS_CHILD) join those its attributes give.
      intptr_t stored = 0;
      // Stored bits are only added. A bit that follows from the attributes stays set even if the
      // stored style lacks it.
      if (plat::getProperty(PlatHandle(h), kWindowCreator, plat::fourCC("CPWS"), &stored)) style |= LONG(stored);
      return style;
    }
    if (viewOf(h)) {
      intptr_t v = 0;
      // For a view the stored style is the whole answer; WS_CHILD stands in only when nothing was
      // stored.
      if (plat::getProperty(PlatHandle(h), kWindowCreator, plat::fourCC("CPWS"), &v)) return LONG(v);
      return LONG(WS_CHILD);
    }
    return 0;
  }
  if (nIndex == GWL_ID) {
    plat::View* v = viewOf(h);
    return v ? v->id().id : 0;
  }
  return 0;
}

LONG SetWindowLongA(HWND h, int nIndex, LONG value) {
  if (windowOf(h)) {
    if (nIndex == GWL_EXSTYLE) return GetWindowLong(h, nIndex);
    if (nIndex != GWL_STYLE) return 0;
    LONG previous = GetWindowLong(h, nIndex);
    // Changes the stored property, not the window's attributes. A failed store answers 0, which a
    // previous style of 0 also gives.
    return plat::setProperty(PlatHandle(h), kWindowCreator, plat::fourCC("CPWS"), value) ? previous : 0;
  }
  plat::View* v = viewOf(h);
  if (!v) return 0;
  LONG previous = GetWindowLong(h, nIndex);
  switch (nIndex) {
    case GWL_STYLE:
      return plat::setProperty(PlatHandle(h), kWindowCreator, plat::fourCC("CPWS"), value) ? previous : 0;
    case GWL_EXSTYLE:
      return plat::setProperty(PlatHandle(h), kWindowCreator, plat::fourCC("CPES"), value) ? previous : 0;
    case GWL_ID: {
      // Only the number changes. The kind is kept, so GetDlgItem still finds the view under its
      // signature.
      plat::ViewID id = v->id();
      id.id = value;
      v->setID(id);
      return previous;
    }
    default:
      return 0;
  }
}

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  CWnd* wnd = CWnd::FromHandle(h);
  if (!wnd) return 0;
  const CWnd* insertAfter = nullptr;
  if (after) {
    // The values 1, -1 and -2 are Win32's markers for bottom, topmost and not topmost, not
    // handles, so they are tested before the lookup. Any other value must belong to a CWnd, or the
    // call fails without moving anything.
    intptr_t marker = reinterpret_cast<intptr_t>(after);
    if (marker == 1) insertAfter = &CWnd::wndBottom;
    else if (marker == -1) insertAfter = &CWnd::wndTopMost;
    else if (marker == -2) insertAfter = &CWnd::wndNoTopMost;
    else if (!(insertAfter = CWnd::FromHandle(after))) return 0;
  }
  return wnd->SetWindowPos(insertAfter, x, y, cx, cy, flags);
}

void AfxSetWindowText(HWND h, LPCSTR text) {
  plat::Window* w = windowOf(h);
  if (!w || !text) return;
  std::string title;
  // If the conversion fails, the old title stays.
  if (plat::ToUtf8WithFallback(text, std::strlen(text), title)) w->setTitle(title);
}

int ScrollWindowEx(HWND h, int dx, int dy, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {
  plat::View* v = viewOf(h);
  if (!v)
    if (plat::Window* w = windowOf(h)) v = w->contentView();
  if (!v) return 0;
  // Works on a copy of the list, so a change to the subviews while frames are being set cannot
  // upset the loop. Only child frames move; the rectangles and the region passed in are ignored.
  for (plat::View* s : std::vector<plat::View*>(v->subviews())) {
    plat::Rect f = s->frame();
    // Positions are stored as 16-bit whole numbers, so the origin plus the offset must stay within
    // -32768 to 32767.
    f.origin.x = int16_t(f.origin.x + dx);
    f.origin.y = int16_t(f.origin.y + dy);
    s->setFrame(f);
  }
  return 1;
}

BOOL SystemParametersInfoA(UINT action, UINT, void* out, UINT winIni) {
  if (action != 48 || !out || winIni != 0) return FALSE;
  plat::Rect r;
  // If the work area cannot be read, the caller still gets TRUE, with a rectangle of zeros.
  if (!plat::Window::desktopWorkArea(&r)) r = plat::makeRect(0, 0, 0, 0);
  RECT* rect = static_cast<RECT*>(out);
  rect->left = LONG(r.minX());
  rect->top = LONG(r.minY());
  rect->right = LONG(r.maxX());
  rect->bottom = LONG(r.maxY());
  return TRUE;
}

// The handle of the scroll-bar functions is the scroll-bar control itself
// (SB_CTL); its position is the control's value.
int SetScrollPos(HWND h, int, int nPos, BOOL) {
  // The result is 1 in every case, not the old position; a caller that needs it must ask
  // GetScrollPos first.
  if (plat::View* v = viewOf(h)) v->setValue(nPos);
  return 1;
}

int GetScrollPos(HWND h, int) {
  plat::View* v = viewOf(h);
  return v ? v->value() : 0;
}

// Only a data browser answers: the range of its own vertical (SB_VERT) or
// horizontal (SB_HORZ) scroll bar, found among its subviews by the
// thickness of the layer's scroll bars.
BOOL GetScrollRange(HWND h, int nBar, LPINT lpMin, LPINT lpMax) {
  if (!lpMin || !lpMax) return FALSE;
  plat::View* browser = viewOf(h);
  if (!browser || browser->kind() != plat::fourCC("datb")) {
    *lpMin = *lpMax = 0;
    return FALSE;
  }
  for (plat::View* s : browser->subviews()) {
    if (s->kind() != plat::fourCC("sbar")) continue;
    // The side measured depends on the bar wanted. A horizontal bar 200 long measures 200 when
    // SB_VERT is asked for and so is passed over. Any other nBar gives -1, which matches no
    // thickness.
    double thickness = nBar == SB_VERT ? s->frame().size.width : nBar == SB_HORZ ? s->frame().size.height : -1;
    if (thickness == plat::View::kScrollBarWidth || thickness == plat::View::kSmallScrollBarWidth) {
      *lpMin = s->minimum();
      *lpMax = s->maximum();
      return TRUE;
    }
  }
  // Here the caller's two values are left untouched, whereas a handle that is no browser sets both
  // to 0.
  return FALSE;
}

// Nothing is shown or hidden; only a request to hide reports success.
BOOL ShowScrollBar(HWND, int, BOOL bShow) { return bShow == 0; }
BOOL SetScrollRange(HWND, int, int, int, BOOL) { return 0; }
BOOL EnableScrollBar(HWND, UINT, UINT) { return 0; }

LRESULT DefFrameProcA(HWND, HWND, UINT, WPARAM, LPARAM) { return 0; }
// In the translate functions and IsDialogMessageA, 0 means "not handled", so a message loop goes
// on to process the message itself.
int TranslateAcceleratorA(HWND, HACCEL, void*) { return 0; }
BOOL TranslateMDISysAccel(HWND, void*) { return 0; }
BOOL IsDialogMessageA(HWND, void*) { return 0; }
int GetClassNameA(HWND, LPSTR, int) { return 0; }
// The buffer is not written, not even with a terminator, so callers must go by the length of 0.
int GetWindowTextA(HWND, LPSTR, int) { return 0; }
int GetWindowTextW(HWND, wchar_t*, int) { return 0; }
int GetWindowTextLengthA(HWND) { return 0; }
int GetWindowTextLengthW(HWND) { return 0; }
BOOL TrackMouseEvent(void*) { return 0; }
// Reports success with the rectangle unchanged, so its numbers are used as given.
BOOL MapDialogRect(HWND, LPRECT) { return 1; }
void InitCommonControls() {}
BOOL IsMenu(HMENU hMenu) { return hMenu != nullptr; }
BOOL CopyRect(LPRECT dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

void ProcessHICommand(UINT command) {
  plat::Event* e = plat::Event::create(plat::kEventClassCommand, plat::kEventCommandProcess, plat::currentEventTime());
  plat::HICommand record;
  record.attributes = 0;
  record.commandID = command;
  e->set(plat::kEventParamDirectObject, plat::typeHICommand, record);
  plat::EventTarget* target = plat::Menu::userFocusTarget();
  // Held across the send, because a handler may close the window or view that owns the target. The
  // event's own reference is given up last.
  target->retain();
  plat::sendEventToEventTarget(e, target);
  target->release();
  e->release();
}
