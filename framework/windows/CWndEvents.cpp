// The event handlers of the bridge that serve windows and views: keys,
// mouse, cursor, hit testing, drawing, bounds and sizing, activation,
// showing, closing and destruction, and the control and text-field
// notifications.
#include <cmath>

#include "framework/foundation/CConverter.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CStatic.h"
#include "framework/windows/CView.h"
#include "framework/windows/CWinThread.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Messages.h"
#include "framework/windows/Win32Windows.h"
#include "platform/events/EventTarget.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {

using Info = CCmdTarget::HandlerInfo;

struct Frame {
  Frame(plat::EventHandlerCallRef call, plat::Event* e) { CCmdTarget::PrepareHandlerData(call, e); }
  ~Frame() {
    if (!done) CCmdTarget::ReleaseHandlerData();
  }
  int32_t finish() {
    done = true;
    return CCmdTarget::ReleaseHandlerData();
  }
  bool done = false;
};

CWnd* ownerWnd(void* data) {
  auto* info = static_cast<Info*>(data);
  if (!info || !info->owner || !info->owner->IsKindOf(RUNTIME_CLASS(CWnd))) return nullptr;
  return static_cast<CWnd*>(info->owner);
}

// The owner that an event is for. A view object installs its handlers on
// its view's target and on its window's target; a mouse or control event of
// its view that it leaves unhandled rises to the window's target and must
// not reach the object a second time there. So on the window's target a
// view object takes only window events (and keys, which go to the window
// when no view has the keyboard focus).
CWnd* ownerFor(void* data, plat::Event* e) {
  CWnd* owner = ownerWnd(data);
  if (!owner || !owner->m_hView) return owner;
  plat::FourCC cls = e->eventClass();
  if (cls == plat::kEventClassWindow || cls == plat::kEventClassKeyboard) return owner;
  plat::View* own = owner->PlatformView();
  return own && static_cast<Info*>(data)->target == own->target() ? owner : nullptr;
}

bool mapHas(void* data, UINT message) { return static_cast<Info*>(data)->entries.count(message) != 0; }

// A view's events rise through its superviews to its window's target, where
// the handlers that a view object installs on its window's target meet them
// too. A control event is the owner's only when it names the owner's own
// view (for a window object: the window's content view); any other view's
// draw, bounds or focus event is left alone, so that a view object never
// draws with another view's context nor takes another view's size.
bool isOwnersViewEvent(plat::Event* e, CWnd* owner) {
  plat::Handle h = 0;
  if (!e->get(plat::kEventParamDirectObject, plat::typeViewRef, h)) return false;
  if (owner->m_hView) return HandleOf(h) == owner->m_hView;
  plat::Window* w = owner->PlatformWindow();
  return w && w->contentView() && w->contentView()->handle() == h;
}

bool isExtendedKey(UINT vk) {
  return (vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E || (vk >= 0x60 && vk <= 0x6D) ||
         (vk >= 0x6F && vk <= 0x77) || vk == 0x7C || vk == 0x90;
}

void modifiersChanged(plat::Event* e, CWnd* owner, UINT message) {
  uint32_t mods = 0;
  if (!e->get(plat::kEventParamKeyModifiers, plat::typeUInt32, mods)) return;
  static const struct {
    uint32_t bit;
    UINT vk;
  } kBits[] = {{plat::kCmdKey, 91}, {plat::kShiftKey, 16}, {plat::kAlphaLock, 20}, {plat::kControlKey, 17}};
  for (const auto& b : kBits) {
    bool now = (mods & b.bit) != 0, before = (CCmdTarget::sm_keyModifiers & b.bit) != 0;
    if (now && !before && message == WM_KEYDOWN) {
      CCmdTarget::SetHandlerResult(true);
      owner->OnKeyDown(b.vk, 0, 0);
    } else if (!now && before && message == WM_KEYUP) {
      CCmdTarget::SetHandlerResult(true);
      owner->OnKeyUp(b.vk, 0, 0xC000);
    }
  }
  if (CCmdTarget::GetHandlerResult()) CCmdTarget::sm_keyModifiers = mods;
}

bool virtualKey(plat::Event* e, UINT* vk) {
  uint32_t code = 0;
  if (!e->get(plat::kEventParamKeyCode, plat::typeUInt32, code) || code > 130) return false;
  BYTE v = CConverter::VirtualKeyForMacKey(code);
  if (v == 255) return false;
  *vk = v;
  return true;
}

// A view that takes text input (IsUsingTextInput) gets its keys here too:
// the toolkit layer has no inline input method to hand them to, so key
// downs and ups and the characters they make reach the view's own text
// editing as messages, the arrows, Return and Backspace included.
int32_t OnKeyDownProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  if (!owner) return frame.finish();
  // A key equivalent of the menu bar becomes the item's command.
  if (MacSendHiCommandForKeyEvent(e)) {
    CCmdTarget::SetHandlerResult(true);
    return frame.finish();
  }
  LPARAM lParam = 0;
  switch (e->kind()) {
    case plat::kEventRawKeyRepeat:
      lParam = ++CCmdTarget::sm_keyRepeatCount | 0x40000000;
      break;
    case plat::kEventRawKeyModifiersChanged:
      if (mapHas(data, WM_KEYDOWN)) modifiersChanged(e, owner, WM_KEYDOWN);
      return frame.finish();
    case plat::kEventRawKeyDown:
      CCmdTarget::sm_keyRepeatCount = 0;
      break;
    default:
      return frame.finish();
  }
  UINT vk;
  if (!virtualKey(e, &vk)) return frame.finish();
  if (isExtendedKey(vk)) lParam += 0x01000000;
  // A system hot key typed into a view reaches the view and stays unhandled,
  // so that the desktop acts on it too.
  uint32_t code = 0, mods = 0;
  e->get(plat::kEventParamKeyCode, plat::typeUInt32, code);
  e->get(plat::kEventParamKeyModifiers, plat::typeUInt32, mods);
  CCmdTarget::SetHandlerResult(!(owner->IsKindOf(RUNTIME_CLASS(CView)) && CCmdTarget::MacIsSystemHotKey(code, mods)));
  HWND hWnd = owner->m_hWnd;
  DWORD time = CWinMessage::SecondsOf(e->time());
  CWinMessage msg(hWnd, WM_KEYDOWN, vk, lParam, time);
  CWinThread::MacProcessMessage(AfxGetThread(), msg);
  // The character the key down produced is handled at once.
  MSG ch;
  if (PeekMessage(&ch, hWnd, WM_CHAR, WM_CHAR, PM_REMOVE)) CWinThread::MacProcessMessage(AfxGetThread(), ch);
  if (!CWnd::GetCapture() && IsWindow(hWnd) && CWnd::FromHandle(hWnd) == owner) owner->OnSetCursor(owner, HTCLIENT, 0);
  return frame.finish();
}

int32_t OnKeyUpProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  if (!owner) return frame.finish();
  if (e->kind() == plat::kEventRawKeyModifiersChanged) {
    modifiersChanged(e, owner, WM_KEYUP);
    return frame.finish();
  }
  if (e->kind() != plat::kEventRawKeyUp) return frame.finish();
  UINT vk;
  if (!virtualKey(e, &vk)) return frame.finish();
  LPARAM lParam = (CCmdTarget::sm_keyRepeatCount & 0xFFFF) | 0xC0000000u;
  if (isExtendedKey(vk)) lParam |= 0x01000000;
  CCmdTarget::SetHandlerResult(true);
  CWinMessage msg(owner->m_hWnd, WM_KEYUP, vk, lParam, CWinMessage::SecondsOf(e->time()));
  CWinThread::MacProcessMessage(AfxGetThread(), msg);
  return frame.finish();
}

// The window that receives a mouse event, its key-state flags and the point
// in its client coordinates; null when the mouse is over another view.
CWnd* mouseTarget(plat::Event* e, CWnd* owner, UINT* flags, CPoint* point) {
  CWnd* receiver = CWnd::GetCapture();
  if (!receiver) {
    plat::View* own = owner->PlatformView();
    if (own) {
      plat::Point wp;
      if (!e->get(plat::kEventParamWindowMouseLocation, plat::typeHIPoint, wp)) return nullptr;
      if (own->window()->contentView()->viewAt(wp) != own) return nullptr;
    }
    receiver = owner;
  }
  plat::Point global;
  if (!e->get(plat::kEventParamMouseLocation, plat::typeHIPoint, global)) return nullptr;
  POINT p = {LONG(std::trunc(global.x)), LONG(std::trunc(global.y))};
  receiver->ScreenToClient(&p);
  *point = CPoint(p.x, p.y);
  uint32_t mods = 0, chord = 0;
  e->get(plat::kEventParamKeyModifiers, plat::typeUInt32, mods);
  e->get(plat::kEventParamMouseChord, plat::typeUInt32, chord);
  UINT f = 0;
  if (mods & plat::kControlKey) f |= MK_CONTROL;
  if (mods & plat::kShiftKey) f |= MK_SHIFT;
  if (chord & 1) f |= (mods & plat::kControlKey) ? MK_RBUTTON : MK_LBUTTON;
  if (chord & 2) f |= MK_RBUTTON;
  if (chord & 4) f |= MK_MBUTTON;
  *flags = f;
  return receiver;
}

int32_t OnMouseButtonDownProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  uint16_t button = 0;
  uint32_t clicks = 0, mods = 0;
  if (!owner || !e->get(plat::kEventParamMouseButton, plat::typeMouseButton, button) ||
      !e->get(plat::kEventParamClickCount, plat::typeUInt32, clicks))
    return frame.finish();
  if (!e->get(plat::kEventParamKeyModifiers, plat::typeUInt32, mods)) {
    CCmdTarget::SetHandlerResult(true);
    return frame.finish();
  }
  CCmdTarget::sm_SecondaryClickForced = (mods & plat::kOptionKey) && button == 1;
  if (CCmdTarget::sm_SecondaryClickForced) button = 2;
  UINT flags;
  CPoint pt;
  CWnd* r = mouseTarget(e, owner, &flags, &pt);
  if (!r) return frame.finish();
  CCmdTarget::SetHandlerResult(true);
  if (clicks == 2 && button == 1 && mapHas(data, WM_LBUTTONDBLCLK)) r->OnLButtonDblClk(flags, pt);
  else if (clicks == 2 && button == 2 && mapHas(data, WM_RBUTTONDBLCLK)) r->OnRButtonDblClk(flags, pt);
  else if (clicks == 2 && button == 3 && mapHas(data, WM_MBUTTONDBLCLK)) r->OnMButtonDblClk(flags, pt);
  else if (button == 1 && mapHas(data, WM_LBUTTONDOWN)) r->OnLButtonDown(flags, pt);
  else if (button == 2 && mapHas(data, WM_RBUTTONDOWN)) r->OnRButtonDown(flags, pt);
  else if (button == 3 && mapHas(data, WM_MBUTTONDOWN)) r->OnMButtonDown(flags, pt);
  // A press no entry asks for goes on to the control's own tracking (a
  // list's single click, for one whose map asks only for double clicks).
  else CCmdTarget::SetHandlerResult(false);
  return frame.finish();
}

int32_t OnMouseButtonUpProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  uint16_t button = 0;
  uint32_t mods = 0;
  if (!owner || !e->get(plat::kEventParamMouseButton, plat::typeMouseButton, button)) return frame.finish();
  if (!e->get(plat::kEventParamKeyModifiers, plat::typeUInt32, mods)) {
    CCmdTarget::SetHandlerResult(true);
    return frame.finish();
  }
  if (button == 1 && ((mods & plat::kOptionKey) || CCmdTarget::sm_SecondaryClickForced)) button = 2;
  UINT flags;
  CPoint pt;
  CWnd* r = mouseTarget(e, owner, &flags, &pt);
  if (!r) return frame.finish();
  CCmdTarget::SetHandlerResult(true);
  HWND h = r->m_hWnd;
  if (button == 1 && mapHas(data, WM_LBUTTONUP)) r->OnLButtonUp(flags, pt);
  else if (button == 2 && mapHas(data, WM_RBUTTONUP)) r->OnRButtonUp(flags, pt);
  else if (button == 3 && mapHas(data, WM_MBUTTONUP)) r->OnMButtonUp(flags, pt);
  if (!CWnd::GetCapture() && CWnd::FromHandle(h) == r) r->OnSetCursor(r, HTCLIENT, 0);
  return frame.finish();
}

bool insideMouseLock(CWnd* wnd) {
  CWnd* lock = CCmdTarget::m_pMac_MouseLocker;
  if (!lock) return true;
  for (CWnd* w = wnd; w; w = w->GetParent())
    if (w == lock) return true;
  return false;
}

// The cursor over the owner: its hit-test code for the mouse location, then
// its OnSetCursor. A cursor-change event ('wind' 40) counts as handled
// unless OnSetCursor declines; mouse events go on to the mouse handlers.
void setCursorFor(plat::Event* e, CWnd* owner) {
  if (e->eventClass() == plat::kEventClassControl && e->kind() == plat::kEventControlTrackingAreaExited) {
    // Leaving the view gives the arrow back.
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    return;
  }
  if (!insideMouseLock(owner)) return;
  plat::Point global;
  if (!e->get(plat::kEventParamMouseLocation, plat::typeHIPoint, global)) return;
  LRESULT hit = owner->OnNcHitTest(CPoint(LONG(std::trunc(global.x)), LONG(std::trunc(global.y))));
  if (hit == HTERROR || hit == HTNOWHERE) return;
  if (e->eventClass() == plat::kEventClassWindow && e->kind() == plat::kEventWindowCursorChange)
    CCmdTarget::SetHandlerResult(true);
  if (!owner->OnSetCursor(owner, UINT(hit), 0)) CCmdTarget::SetHandlerResult(false);
}

int32_t OnSetCursorProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  if (owner && (e->eventClass() != plat::kEventClassControl || isOwnersViewEvent(e, owner))) setCursorFor(e, owner);
  return frame.finish();
}

int32_t OnMouseLeaveProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  if (!owner || !isOwnersViewEvent(e, owner)) return frame.finish();
  setCursorFor(e, owner);
  CCmdTarget::SetHandlerResult(true);
  owner->OnMouseLeave();
  return frame.finish();
}

int32_t OnNcHitTestProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  plat::Point global;
  if (!owner || !e->get(plat::kEventParamMouseLocation, plat::typeHIPoint, global)) return frame.finish();
  LRESULT hit = owner->OnNcHitTest(CPoint(LONG(std::trunc(global.x)), LONG(std::trunc(global.y))));
  // The caption drags the window, the grow box resizes it.
  int16_t part = hit == HTCAPTION ? 2 : hit == HTGROWBOX ? 3 : 0;
  if (part && e->set(plat::kEventParamWindowPartCode, plat::typeWindowPartCode, part))
    CCmdTarget::SetHandlerResult(true);
  return frame.finish();
}

// The edge being dragged, from the sides of the bounds that moved.
UINT sizingEdge(const plat::Rect& before, const plat::Rect& now) {
  bool left = before.minX() != now.minX(), top = before.minY() != now.minY();
  bool right = before.maxX() != now.maxX(), bottom = before.maxY() != now.maxY();
  if (left && top) return WMSZ_TOPLEFT;
  if (left) return bottom ? WMSZ_BOTTOMLEFT : WMSZ_LEFT;
  if (top) return right ? WMSZ_TOPRIGHT : WMSZ_TOP;
  if (!right) return WMSZ_BOTTOM;
  return bottom ? WMSZ_BOTTOMRIGHT : WMSZ_RIGHT;
}

int32_t OnSizingProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  plat::Rect before, now;
  if (!owner || !e->get(plat::kEventParamPreviousBounds, plat::typeHIRect, before) ||
      !e->get(plat::kEventParamCurrentBounds, plat::typeHIRect, now))
    return frame.finish();
  RECT r = {LONG(std::trunc(now.minX())), LONG(std::trunc(now.minY())), LONG(std::trunc(now.maxX())),
            LONG(std::trunc(now.maxY()))};
  CCmdTarget::SetHandlerResult(true);
  // Bounds that keep their size are a move, not a sizing.
  if (before.size.width == now.size.width && before.size.height == now.size.height)
    owner->OnMoving(0, &r);
  else
    owner->OnSizing(sizingEdge(before, now), &r);
  // The platform applies the bounds the handler left.
  e->set(plat::kEventParamCurrentBounds, plat::typeHIRect,
         plat::makeRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  CCmdTarget::SetHandlerResult(false);
  return frame.finish();
}

// ---- Control notifications -------------------------------------------------

int32_t OnMacControlClick(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  plat::Handle control = 0;
  plat::Point where;
  if (!owner || !isOwnersViewEvent(e, owner) || !e->get(plat::kEventParamDirectObject, plat::typeViewRef, control) ||
      !e->get(plat::kEventParamMouseLocation, plat::typeHIPoint, where))
    return frame.finish();
  CCmdTarget::SetHandlerResult(true);
  owner->OnControlClick(HandleOf(control), CPoint(LONG(std::trunc(where.x)), LONG(std::trunc(where.y))));
  return frame.finish();
}

// A control event without parameters: `notify` on the owner of the event's
// own view.
template <void (CWnd::*notify)()>
int32_t OnControlNotification(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  if (owner && isOwnersViewEvent(e, owner)) {
    CCmdTarget::SetHandlerResult(true);
    (owner->*notify)();
  }
  return frame.finish();
}

int32_t OnMacHiComboBoxListItemSelected(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  plat::Handle control = 0;
  int64_t index = 0;
  if (!ownerFor(data, e) || !e->get(plat::kEventParamDirectObject, plat::typeViewRef, control) ||
      !e->get(plat::kEventParamComboBoxListSelectedItemIndex, plat::typeCFIndex, index))
    return frame.finish();
  plat::View* view = plat::View::fromHandle(control);
  if (!view) return frame.finish();
  // Re-sent as the framework's own selection-changed event; this one stays
  // unhandled.
  plat::Event* changed = plat::Event::create(plat::fourCC("Cntl"), plat::fourCC("SelC"), e->time());
  changed->set(plat::kEventParamDirectObject, plat::typeViewRef, control);
  changed->set(plat::kEventParamComboBoxListSelectedItemIndex, plat::typeCFIndex, index);
  plat::EventTarget* target = view->target()->retain();
  plat::sendEventToEventTarget(changed, target);
  target->release();
  changed->release();
  return frame.finish();
}

int32_t OnMacQZControlSelChanged(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  if (!owner || !isOwnersViewEvent(e, owner)) return frame.finish();
  int64_t index = 0;
  e->get(plat::kEventParamComboBoxListSelectedItemIndex, plat::typeCFIndex, index);
  CCmdTarget::SetHandlerResult(true);
  owner->OnControlSelChanged(int(index));
  return frame.finish();
}

// A text-field event counts only for the field that has the keyboard focus
// of the window taking keys.
template <void (CWnd::*notify)()>
int32_t OnTextFieldNotification(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  plat::Window* focusWindow = plat::Window::userFocusWindow();
  if (owner && owner->PlatformView() && focusWindow && focusWindow->keyboardFocus() == owner->PlatformView()) {
    CCmdTarget::SetHandlerResult(true);
    (owner->*notify)();
  }
  return frame.finish();
}

int32_t OnMouseMoveProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  UINT flags;
  CPoint pt;
  CWnd* r = owner ? mouseTarget(e, owner, &flags, &pt) : nullptr;
  if (!r || !insideMouseLock(r)) return frame.finish();
  setCursorFor(e, owner);
  CCmdTarget::SetHandlerResult(true);
  r->OnMouseMove(flags, pt);
  return frame.finish();
}

int32_t OnMouseWheelProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  uint16_t axis = 1;
  int32_t delta = 0;
  if (!owner || !e->get(plat::kEventParamMouseWheelAxis, plat::typeMouseWheelAxis, axis) ||
      !e->get(plat::kEventParamMouseWheelDelta, plat::typeSInt32, delta))
    return frame.finish();
  UINT flags;
  CPoint pt;
  CWnd* r = mouseTarget(e, owner, &flags, &pt);
  if (!r) return frame.finish();
  if (axis == plat::kMouseWheelAxisX) flags |= 0x8000;
  POINT screen = {pt.x, pt.y};
  r->ClientToScreen(&screen);
  CCmdTarget::SetHandlerResult(true);
  CWinMessage msg(r->m_hWnd, WM_MOUSEWHEEL, (WPARAM(uint16_t(delta)) << 16) | flags,
                  LPARAM((uint32_t(screen.y) << 16) | (uint32_t(screen.x) & 0xFFFF)), CWinMessage::SecondsOf(e->time()));
  CWinThread::MacProcessMessage(AfxGetThread(), msg);
  return frame.finish();
}

// Before a window paints, the window that answers for its kind is asked for
// its colours through OnCtlColor: a control's parent (buttons, edits, lists,
// scroll bars, statics), a dialog itself. What the answer sets in the device
// context (text colour, background mode) stays for the whole paint; its
// brush becomes the context's background colour. A control the toolkit
// draws takes the answered text colour into its widget and has its
// background filled with the brush. Without an answer a window keeps its
// own colours.
void askControlColours(CWnd* owner, CDC* dc) {
  UINT kind = 0;
  CWnd* source = owner->GetParent();
  if (owner->IsKindOf(RUNTIME_CLASS(CDialog))) {
    kind = CTLCOLOR_DLG;
    source = owner;
  } else if (owner->IsKindOf(RUNTIME_CLASS(CButton))) {
    kind = CTLCOLOR_BTN;
  } else if (owner->IsKindOf(RUNTIME_CLASS(CEdit))) {
    kind = CTLCOLOR_EDIT;
  } else if (owner->IsKindOf(RUNTIME_CLASS(CListBox))) {
    kind = CTLCOLOR_LISTBOX;
  } else if (owner->IsKindOf(RUNTIME_CLASS(CScrollBar))) {
    kind = CTLCOLOR_SCROLLBAR;
  } else if (owner->IsKindOf(RUNTIME_CLASS(CStatic))) {
    kind = CTLCOLOR_STATIC;
  } else {
    return;
  }
  if (!source) return;
  // No COLORREF has its top byte set: this one stands for "not answered".
  const COLORREF unanswered = 0xFFFFFFFF;
  const COLORREF ownText = dc->SetTextColor(unanswered);
  // The query is the current message while it runs, so that answers that
  // pass it on to the control (its reflected colour message) see it. It
  // carries no time or mouse position: reading the pointer asks the display
  // server, once per control painted.
  CWinMessage query(source->m_hWnd, WM_CTLCOLORMSGBOX + kind, reinterpret_cast<WPARAM>(dc->GetSafeHdc()),
                    reinterpret_cast<LPARAM>(owner), 0, POINT{0, 0});
  HBRUSH brush = nullptr;
  {
    CMacCurrentMessage current(&query);
    brush = source->OnCtlColor(dc, owner, kind);
  }
  const bool textAnswered = dc->GetTextColor() != unanswered;
  if (!textAnswered) dc->SetTextColor(ownText);
  CGdiObject* object = brush ? CGdiObject::FromHandle(brush) : nullptr;
  auto* solid = object && object->IsKindOf(RUNTIME_CLASS(CBrush)) ? static_cast<CBrush*>(object) : nullptr;
  if (solid && solid->IsHollow()) solid = nullptr;
  if (solid) {
    LOGBRUSH record;
    solid->GetLogBrush(&record);
    dc->SetBkColor(record.lbColor);
  }
  plat::View* view = owner->PlatformView();
  if (!view || view->controlKind() == 0) return;
  if (solid) {
    CRect client;
    owner->GetClientRect(&client);
    dc->FillSolidRect(&client, dc->GetBkColor());
  }
  const COLORREF text = dc->GetTextColor();
  view->setControlTextColor(textAnswered ? int32_t(((text & 0xFF) << 16) | (text & 0xFF00) | ((text >> 16) & 0xFF))
                                         : -1);
}

int32_t OnPaintProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  plat::GraphicsContext* gc = nullptr;
  if (!owner || !isOwnersViewEvent(e, owner) ||
      !e->get(plat::kEventParamDrawingContext, plat::typeDrawingContext, gc) || !gc)
    return frame.finish();
  CDC dc(owner, AfxHdcFromContext(gc));
  HWND h = owner->m_hWnd;
  askControlColours(owner, &dc);
  if (mapHas(data, WM_ERASEBKGND)) {
    CCmdTarget::SetHandlerResult(true);
    owner->OnEraseBkgnd(&dc);
  }
  if (mapHas(data, WM_PAINT) && CWnd::FromHandle(h) == owner) {
    CCmdTarget::SetHandlerResult(true);
    owner->OnDraw(&dc);
  }
  return frame.finish();
}

int32_t OnMacBoundsChanged(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  if (!owner) return frame.finish();
  bool viewEvent = e->eventClass() == plat::kEventClassControl;
  if (viewEvent != (owner->m_hView != nullptr)) return frame.finish();
  if (viewEvent && !isOwnersViewEvent(e, owner)) return frame.finish();
  uint32_t attributes = 0;
  plat::Rect bounds;
  if (!e->get(plat::kEventParamAttributes, plat::typeUInt32, attributes) ||
      !e->get(plat::kEventParamCurrentBounds, plat::typeHIRect, bounds))
    return frame.finish();
  bool size = mapHas(data, WM_SIZE) && (attributes & plat::kBoundsChangeSizeChanged);
  bool move = mapHas(data, WM_MOVE) && (attributes & plat::kBoundsChangeOriginChanged);
  if (!size && !move) return frame.finish();
  CCmdTarget::SetHandlerResult(true);
  if (size) owner->OnSize(SIZE_RESTORED, int(bounds.size.width), int(bounds.size.height));
  if (move) owner->OnMove(int(bounds.origin.x), int(bounds.origin.y));
  return frame.finish();
}

int32_t OnActivateProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  if (!owner) return frame.finish();
  CCmdTarget::SetHandlerResult(true);
  if (e->kind() == plat::kEventWindowActivated) owner->OnActivate(WA_ACTIVE, nullptr, 0);
  else if (e->kind() == plat::kEventWindowDeactivated) owner->OnActivate(WA_INACTIVE, nullptr, 0);
  else CCmdTarget::SetHandlerResult(false);
  return frame.finish();
}

HWND eventObject(plat::Event* e) {
  plat::Handle h = 0;
  if (!e->get(plat::kEventParamDirectObject, e->eventClass() == plat::kEventClassWindow ? plat::typeWindowRef
                                                                                         : plat::typeViewRef, h))
    return nullptr;
  return HandleOf(h);
}

int32_t OnCloseProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  if (!owner) return frame.finish();
  CCmdTarget::SetHandlerResult(true);
  if (eventObject(e) == owner->m_hWnd)
    owner->OnClose();
  else
    CCmdTarget::SetHandlerResult(false);
  return frame.finish();
}

int32_t OnDestroyProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  if (owner && eventObject(e) == owner->m_hWnd) {
    CCmdTarget::SetHandlerResult(true);
    owner->OnDestroy();
  }
  return frame.finish();
}

int32_t OnShowWindowProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  if (!owner) return frame.finish();
  uint32_t k = e->kind();
  BOOL show = k == plat::kEventWindowShowing || k == plat::kEventWindowExpanding;
  UINT status = k == plat::kEventWindowCollapsing ? 1 : k == plat::kEventWindowExpanding ? 3 : 0;
  CCmdTarget::SetHandlerResult(true);
  owner->OnShowWindow(show, status);
  return frame.finish();
}

int32_t OnSetFocusPartProcess(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  Frame frame(call, e);
  CWnd* owner = ownerFor(data, e);
  int16_t part = -1;
  if (owner && isOwnersViewEvent(e, owner) && e->get(plat::kEventParamControlPart, plat::typeSInt16, part) &&
      part == 0) {
    CCmdTarget::SetHandlerResult(true);
    owner->OnKillFocus(nullptr);
  }
  return frame.finish();
}

// The handlers above that find their owner through ownerFor: on a window's
// target a view object's handler of these takes only window and key events.
bool g_takesOnlyWindowEvents[CCmdTarget::kMacWinEventCount] = {};

void SetOwnerHandler(CCmdTarget::MacWinEventId id, CCmdTarget::EventHandlerFunc fn) {
  CCmdTarget::SetHandlerFunction(id, fn);
  g_takesOnlyWindowEvents[id] = true;
}

[[maybe_unused]] const bool g_windowEventsRegistered = [] {
  SetOwnerHandler(CCmdTarget::kOnKeyDownProcess, OnKeyDownProcess);
  SetOwnerHandler(CCmdTarget::kOnKeyUpProcess, OnKeyUpProcess);
  SetOwnerHandler(CCmdTarget::kOnMouseButtonDownProcess, OnMouseButtonDownProcess);
  SetOwnerHandler(CCmdTarget::kOnMouseButtonUpProcess, OnMouseButtonUpProcess);
  SetOwnerHandler(CCmdTarget::kOnMouseMoveProcess, OnMouseMoveProcess);
  SetOwnerHandler(CCmdTarget::kOnMouseWheelProcess, OnMouseWheelProcess);
  SetOwnerHandler(CCmdTarget::kOnPaintProcess, OnPaintProcess);
  SetOwnerHandler(CCmdTarget::kOnMacBoundsChanged, OnMacBoundsChanged);
  SetOwnerHandler(CCmdTarget::kOnActivateProcess, OnActivateProcess);
  SetOwnerHandler(CCmdTarget::kOnCloseProcess, OnCloseProcess);
  SetOwnerHandler(CCmdTarget::kOnDestroyProcess, OnDestroyProcess);
  SetOwnerHandler(CCmdTarget::kOnShowWindowProcess, OnShowWindowProcess);
  SetOwnerHandler(CCmdTarget::kOnSetFocusPartProcess, OnSetFocusPartProcess);
  SetOwnerHandler(CCmdTarget::kOnSetCursorProcess, OnSetCursorProcess);
  SetOwnerHandler(CCmdTarget::kOnMouseLeaveProcess, OnMouseLeaveProcess);
  SetOwnerHandler(CCmdTarget::kOnNcHitTestProcess, OnNcHitTestProcess);
  SetOwnerHandler(CCmdTarget::kOnSizingProcess, OnSizingProcess);
  SetOwnerHandler(CCmdTarget::kOnMacControlClick, OnMacControlClick);
  SetOwnerHandler(CCmdTarget::kOnMacControlSetData, OnControlNotification<&CWnd::OnControlSetData>);
  SetOwnerHandler(CCmdTarget::kOnMacControlValueFieldChanged,
                  OnControlNotification<&CWnd::OnControlValueFieldChanged>);
  SetOwnerHandler(CCmdTarget::kOnMacHiComboBoxListItemSelected, OnMacHiComboBoxListItemSelected);
  SetOwnerHandler(CCmdTarget::kOnMacQZControlSelChanged, OnMacQZControlSelChanged);
  SetOwnerHandler(CCmdTarget::kOnMacTextFieldDidChange,
                  OnTextFieldNotification<&CWnd::OnTextFieldDidChange>);
  SetOwnerHandler(CCmdTarget::kOnMacTextFieldAccepted,
                  OnTextFieldNotification<&CWnd::OnTextFieldAccepted>);
  return true;
}();

}  // namespace

bool AfxWindowEventHandlersRegistered() { return g_windowEventsRegistered; }

// Whether the event kind would reach the owner through a handler of the
// function installed on a window's target: ownerFor turns away every other
// event class there for an object with a view of its own, so such a handler
// need not be asked. Without it each view object's handlers on the window
// would see the draw, mouse and control events of every other view of the
// window, and a window of many controls would pay for each event once per
// control.
bool AfxWindowTargetTakes(const CCmdTarget* owner, CCmdTarget::MacWinEventId id, const plat::EventTypeSpec& type) {
  if (id < 0 || id >= CCmdTarget::kMacWinEventCount || !g_takesOnlyWindowEvents[id]) return true;
  const CWnd* wnd = owner && owner->IsKindOf(RUNTIME_CLASS(CWnd)) ? static_cast<const CWnd*>(owner) : nullptr;
  if (!wnd || !wnd->m_hView) return true;
  return type.eventClass == plat::kEventClassWindow || type.eventClass == plat::kEventClassKeyboard;
}
