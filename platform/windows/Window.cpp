/*
 * Runs top-level windows on GTK and turns the toolkit's signals into events on a window's target.
 * The program's calls and the window manager's signals change the same members, so the bounds,
 * activation and collapse paths compare with the recorded state and drop a change already known.
 * The window order and the user focus are shared by the windows of the process; dispose() takes a
 * window out of both. An event handler may dispose the window it hears about, so the bounds and
 * collapse paths look it up again by its handle after sending.
 */
#include "platform/windows/Window.h"

#include <algorithm>
#include <vector>

#include "platform/events/AppleEvents.h"
#include "platform/events/EventLoop.h"
#include "platform/events/EventTarget.h"
#include "platform/windows/Keys.h"
#include "platform/windows/internal/ControlWidget.h"
#include "platform/windows/internal/WindowGlue.h"

namespace plat {

namespace {

// Front first. The vector is allocated at first use and not freed, so it stays usable while static
// objects are destroyed at exit.
std::vector<Window*>& windowOrder() {
  static std::vector<Window*>* order = new std::vector<Window*>;
  return *order;
}

// Null means that no window was chosen; userFocusWindow() then falls back to the active
// non-floating window. This is a plain pointer, so dispose() clears it when it names the window
// going away.
Window* g_userFocus = nullptr;

GtkWindow* gtkWindow(const Window* w) { return GTK_WINDOW(w->nativeWidget()); }

// With keep the caller takes over the reference and has to release the event. A handler may have
// disposed w by the time this returns (the standard handling of a close request does so), so w is
// not touched after the send.
void sendWindowEvent(Window* w, uint32_t kind, Event** keep = nullptr) {
  Event* e = Event::create(kEventClassWindow, kind, currentEventTime());
  Handle h = w->handle();
  e->set(kEventParamDirectObject, typeWindowRef, h);
  sendEventToEventTarget(e, w->target());
  if (keep)
    *keep = e;
  else
    e->release();
}

// Compares without tolerance: bounds with fractions never equal the whole-pixel bounds that a
// configure signal reports.
bool sameRect(const Rect& a, const Rect& b) {
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
         a.size.height == b.size.height;
}

// Our modifier bits and the toolkit's state masks. The command key is the
// toolkit's Super key; Meta also reads as the command key.
struct ModifierMask {
  uint32_t modifier;
  guint mask;
};
// Read in both directions, so a modifier has one mask here. Meta has no row because it is only
// read, in modifiersFromState().
const ModifierMask kModifierMasks[] = {
    {kShiftKey, GDK_SHIFT_MASK}, {kAlphaLock, GDK_LOCK_MASK}, {kControlKey, GDK_CONTROL_MASK},
    {kOptionKey, GDK_MOD1_MASK}, {kCmdKey, GDK_SUPER_MASK},
};

}  // namespace

// State bits without a row in the table, such as held mouse buttons, are dropped. Example:
// GDK_SHIFT_MASK | GDK_META_MASK gives kShiftKey | kCmdKey.
uint32_t modifiersFromState(guint state) {
  uint32_t m = (state & GDK_META_MASK) ? uint32_t(kCmdKey) : 0u;
  for (const ModifierMask& e : kModifierMasks)
    if (state & e.mask) m |= e.modifier;
  return m;
}

// The command key becomes Super alone, so a state that held Meta comes back from a round trip as
// Super.
guint stateFromModifiers(uint32_t modifiers) {
  guint s = 0;
  for (const ModifierMask& e : kModifierMasks)
    if (modifiers & e.modifier) s |= e.mask;
  return s;
}

// Handle and target come first because sending an event needs both; the signals are connected
// next, and the content view is added to the finished toolkit window. The new window joins the
// order at the back and stays hidden until show().
Window* Window::create(Class windowClass, uint32_t attributes, const Rect& contentBounds) {
  if (!gdk_display_get_default()) return nullptr;
  Window* w = new Window;
  w->m_class = windowClass;
  w->m_attributes = attributes;
  w->m_bounds = contentBounds;
  w->m_handle = detail::registerHandle(HandleKind::kWindow, w);
  w->m_target = EventTarget::create(EventTarget::kWindow, w);
  w->m_target->setParent(EventTarget::application());
  // The lambda holds the bare pointer w, so it must not run once the window is deleted; dispose()
  // detaches the target before that.
  w->m_target->setStandardHandler([w](Event* e) -> int32_t {
    if (e->eventClass() == kEventClassWindow && e->kind() == kEventWindowClose) {
      if (w->m_quitsOnClose) {
        // Nothing is disposed on this path: the window stays open until the application acts on
        // the quit request.
        sendAppleEvent(AppleEvent(kCoreEventClass, kAEQuitApplication));
      } else {
        // This deletes w, so the lambda must not read it afterwards.
        w->dispose();
      }
      return kNoErr;
    }
    return kEventNotHandledErr;
  });

  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  w->m_widget = widget;
  GtkWindow* gw = GTK_WINDOW(widget);
  gtk_window_set_decorated(gw, !(attributes & kNoTitleBar));
  gtk_window_set_resizable(gw, (attributes & kResizable) != 0);
  // A title bar is enough for a close button: attributes of 0 give TRUE, kNoTitleBar alone gives
  // FALSE, and kNoTitleBar | kCloseBox gives TRUE again.
  gtk_window_set_deletable(gw, (attributes & kCloseBox) != 0 || !(attributes & kNoTitleBar));
  if (attributes & kNoActivates) gtk_window_set_accept_focus(gw, FALSE);
  // GTK wants the type hint before the window is shown, since window managers read it when the
  // window is mapped.
  switch (windowClass) {
    case kFloatingWindow:
      gtk_window_set_type_hint(gw, GDK_WINDOW_TYPE_HINT_UTILITY);
      break;
    case kModalWindow:
      gtk_window_set_type_hint(gw, GDK_WINDOW_TYPE_HINT_DIALOG);
      break;
    case kPlainWindow:
      if (attributes & kNoTitleBar) gtk_window_set_type_hint(gw, GDK_WINDOW_TYPE_HINT_SPLASHSCREEN);
      break;
    default:
      break;
  }
  // GTK takes no size below 1. Bounds of 0 x 0 give a 1 x 1 toolkit window and content view, while
  // m_bounds keeps the 0 x 0 that was asked for.
  int width = std::max(1, int(contentBounds.size.width));
  int height = std::max(1, int(contentBounds.size.height));
  gtk_window_set_default_size(gw, width, height);
  gtk_window_move(gw, int(contentBounds.origin.x), int(contentBounds.origin.y));
  // A close request whose handler failed keeps the window: the window's own
  // close handling decides what goes, never the toolkit.
  g_signal_connect(widget, "delete-event", G_CALLBACK((Guarded<&WindowGlue::onDelete, TRUE>::call)), w);
  // The connections share w as their data, which lets dispose() cut them with one call by that
  // pointer.
  g_signal_connect(widget, "configure-event", G_CALLBACK((Guarded<&WindowGlue::onConfigure, FALSE>::call)), w);
  g_signal_connect(widget, "focus-in-event", G_CALLBACK((Guarded<&WindowGlue::onFocusIn, FALSE>::call)), w);
  g_signal_connect(widget, "focus-out-event", G_CALLBACK((Guarded<&WindowGlue::onFocusOut, FALSE>::call)), w);
  g_signal_connect(widget, "key-press-event", G_CALLBACK((Guarded<&WindowGlue::onKey, TRUE>::call)), w);
  g_signal_connect(widget, "key-release-event", G_CALLBACK((Guarded<&WindowGlue::onKey, TRUE>::call)), w);
  g_signal_connect(widget, "window-state-event", G_CALLBACK((Guarded<&WindowGlue::onWindowState, FALSE>::call)), w);

  // The view starts at (0, 0) because no frame exists yet; onConfigure() moves it by the frame's
  // offset when a new size arrives.
  w->m_content = WindowGlue::makeView(w, nullptr, makeRect(0, 0, width, height));
  gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(w->m_content->m_widget));
  windowOrder().push_back(w);
  return w;
}

// Code that has sent an event calls this to learn whether the window survived it: null means it is
// gone.
Window* Window::fromHandle(Handle h) {
  return static_cast<Window*>(detail::lookupHandle(h, HandleKind::kWindow));
}

Window::~Window() = default;

// The order matters: the closed event goes out while handle, target and views still work, then the
// views go, then the handle and target, and the toolkit window last. The object is deleted here,
// so callers must drop their pointer.
void Window::dispose() {
  // A handler of the closed event may call dispose() again; the nested call returns here and the
  // outer one finishes the work.
  if (m_disposing) return;
  m_disposing = true;
  sendWindowEvent(this, kEventWindowClosed);
  if (m_content) m_content->disposeTree(false);
  m_content = nullptr;
  // The focus view belonged to the tree just disposed, so the pointer would dangle.
  m_focus = nullptr;
  auto& order = windowOrder();
  order.erase(std::remove(order.begin(), order.end(), this), order.end());
  if (g_userFocus == this) g_userFocus = nullptr;
  // From here on fromHandle() no longer finds the window, which is what callers holding the handle
  // rely on.
  detail::unregisterHandle(m_handle);
  m_target->detach();
  m_target->release();
  GtkWidget* widget = GTK_WIDGET(m_widget);
  // Destroying the widget can emit signals such as focus-out; they must not reach handlers that
  // would use the dying window.
  g_signal_handlers_disconnect_by_data(widget, this);
  gtk_widget_destroy(widget);
  delete this;
}

void Window::setTitle(const std::string& utf8) { gtk_window_set_title(gtkWindow(this), utf8.c_str()); }

std::string Window::title() const {
  // GTK returns null when no title was set, and a std::string cannot be built from null.
  const char* t = gtk_window_get_title(gtkWindow(this));
  return t ? t : "";
}

// Handlers of the showing event still see isVisible() false. The flag is set before the widget
// appears because onConfigure() ignores signals while it is false.
void Window::show() {
  if (m_visible) return;
  sendWindowEvent(this, kEventWindowShowing);
  m_visible = true;
  // A window manager may forget the place of a hidden window, so the position is requested again
  // before mapping.
  gtk_window_move(gtkWindow(this), int(m_bounds.origin.x), int(m_bounds.origin.y));
  gtk_widget_show(GTK_WIDGET(m_widget));
}

// The flag falls before the widget is hidden, so configure signals sent on the way out leave
// m_bounds alone and the next show() asks for the same place.
void Window::hide() {
  if (!m_visible) return;
  sendWindowEvent(this, kEventWindowHiding);
  m_visible = false;
  gtk_widget_hide(GTK_WIDGET(m_widget));
}

bool Window::isVisible() const { return m_visible; }

// m_collapsed changes before the toolkit has done the work; onWindowState() then finds the state
// equal and sends no second event.
void Window::collapse(bool collapsed) {
  if (collapsed == m_collapsed) return;
  sendWindowEvent(this, collapsed ? kEventWindowCollapsing : kEventWindowExpanding);
  m_collapsed = collapsed;
  if (collapsed)
    gtk_window_iconify(gtkWindow(this));
  else
    gtk_window_deiconify(gtkWindow(this));
}

// Also works on a hidden window, which moves to the front and becomes active without being
// presented.
void Window::select() {
  auto& order = windowOrder();
  order.erase(std::remove(order.begin(), order.end(), this), order.end());
  order.insert(order.begin(), this);
  if (m_visible) gtk_window_present(gtkWindow(this));
  // A floating window can be active beside a document window: it neither deactivates the others
  // nor takes the user focus. For the other classes the old window hears of its deactivation
  // before this one is activated.
  if (m_class != kFloatingWindow) {
    for (Window* other : order)
      if (other != this && other->m_class != kFloatingWindow && other->m_active)
        other->setActive(false);
    g_userFocus = this;
  }
  setActive(true);
}

// The state is stored before the event goes out, so a handler sees the new value and a nested call
// with that value returns at once. A focus signal that follows select() ends here in the same way.
void Window::setActive(bool active) {
  if (active == m_active) return;
  m_active = active;
  sendWindowEvent(this, active ? kEventWindowActivated : kEventWindowDeactivated);
}

void Window::setModal(bool modal) { gtk_window_set_modal(gtkWindow(this), modal); }

// The distance from the top left of the window manager's frame to that of the content: a frame at
// (100, 80) and content at (104, 108) give dx 4 and dy 28. Both are 0 while the window is not on
// screen.
void WindowGlue::frameOffset(const Window* w, double* dx, double* dy) {
  *dx = *dy = 0;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->m_widget));
  if (!gdk || !gdk_window_is_visible(gdk)) return;
  GdkRectangle frame;
  int x = 0, y = 0;
  gdk_window_get_frame_extents(gdk, &frame);
  gdk_window_get_origin(gdk, &x, &y);
  *dx = x - frame.x;
  *dy = y - frame.y;
}

// Only the content bounds are recorded; the other regions are derived from them and the frame on
// screen. A hidden window therefore reports structure bounds equal to its content.
int32_t Window::getBounds(Region region, Rect* out) const {
  if (!out) return kParamErr;
  double dx, dy;
  WindowGlue::frameOffset(this, &dx, &dy);
  switch (region) {
    case kContentRegion:
      *out = m_bounds;
      return kNoErr;
    case kStructureRegion: {
      double right = 0, bottom = 0;
      GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(m_widget));
      if (gdk && gdk_window_is_visible(gdk)) {
        GdkRectangle frame;
        gdk_window_get_frame_extents(gdk, &frame);
        int x = 0, y = 0;
        gdk_window_get_origin(gdk, &x, &y);
        // With a frame at (100, 80) of 408 x 332 and content at (104, 108) of 400 x 300, right is
        // 508 - 504 = 4 and bottom is 412 - 408 = 4.
        right = (frame.x + frame.width) - (x + m_bounds.size.width);
        bottom = (frame.y + frame.height) - (y + m_bounds.size.height);
        // m_bounds runs ahead of the screen just after setBounds() has asked for a larger size,
        // which would make these borders negative.
        if (right < 0) right = 0;
        if (bottom < 0) bottom = 0;
      }
      *out = makeRect(m_bounds.origin.x - dx, m_bounds.origin.y - dy,
                      m_bounds.size.width + dx + right, m_bounds.size.height + dy + bottom);
      return kNoErr;
    }
    // The right border is taken to be as wide as the left one: dx 4 and a content width of 400
    // give a bar 408 wide.
    case kTitleBarRegion:
      if (dy <= 0) return kWindowRegionCodeInvalidErr;
      *out = makeRect(m_bounds.origin.x - dx, m_bounds.origin.y - dy, m_bounds.size.width + 2 * dx, dy);
      return kNoErr;
    default:
      return kWindowRegionCodeInvalidErr;
  }
}

int32_t Window::setBounds(Region region, const Rect& bounds) {
  Rect content = bounds;
  if (region == kStructureRegion) {
    Rect structure;
    // The result needs no check, since this region with a non-null rect gives kNoErr on each path.
    getBounds(kStructureRegion, &structure);
    // Takes the present borders off the request. With borders of 4 left, 28 top, 4 right and 4
    // bottom, a structure of 408 x 332 at (50, 50) becomes content of 400 x 300 at (54, 78).
    content.origin.x += m_bounds.origin.x - structure.origin.x;
    content.origin.y += m_bounds.origin.y - structure.origin.y;
    content.size.width -= structure.size.width - m_bounds.size.width;
    content.size.height -= structure.size.height - m_bounds.size.height;
  } else if (region != kContentRegion) {
    return kWindowRegionCodeInvalidErr;
  }
  // The handlers of 'wind' 26 may change the bounds before they apply.
  Event* changing = Event::create(kEventClassWindow, kEventWindowBoundsChanging, currentEventTime());
  changing->set(kEventParamDirectObject, typeWindowRef, m_handle);
  changing->set(kEventParamPreviousBounds, typeHIRect, m_bounds);
  changing->set(kEventParamCurrentBounds, typeHIRect, content);
  sendEventToEventTarget(changing, m_target);
  // Everything below works with the rect read back here, not with the caller's.
  changing->get(kEventParamCurrentBounds, typeHIRect, content);
  changing->release();

  Rect previous = m_bounds;
  // A handler that put the old bounds back ends the change here: no 'wind' 27 follows.
  if (sameRect(previous, content)) return kNoErr;
  // Recorded before GTK is asked, so the configure signal caused by this change finds equal bounds
  // and is not reported as a user's drag.
  m_bounds = content;
  GtkWindow* gw = gtkWindow(this);
  gtk_window_move(gw, int(content.origin.x), int(content.origin.y));
  gtk_window_resize(gw, std::max(1, int(content.size.width)), std::max(1, int(content.size.height)));
  // A window the user cannot resize keeps its default size: that moves too.
  if (!gtk_window_get_resizable(gw))
    gtk_window_set_default_size(gw, std::max(1, int(content.size.width)), std::max(1, int(content.size.height)));
  uint32_t attributes = 0;
  if (previous.size.width != content.size.width || previous.size.height != content.size.height)
    attributes |= kBoundsChangeSizeChanged;
  if (previous.origin.x != content.origin.x || previous.origin.y != content.origin.y)
    attributes |= kBoundsChangeOriginChanged;
  // Copied because a handler of the next event may delete this object; m_handle could not be read
  // afterwards.
  Handle h = m_handle;
  Event* changed = Event::create(kEventClassWindow, kEventWindowBoundsChanged, currentEventTime());
  changed->set(kEventParamDirectObject, typeWindowRef, h);
  changed->set(kEventParamAttributes, typeUInt32, attributes);
  changed->set(kEventParamPreviousBounds, typeHIRect, previous);
  changed->set(kEventParamCurrentBounds, typeHIRect, content);
  sendEventToEventTarget(changed, m_target);
  changed->release();
  // From here on only self may be used, not this. A pure move leaves the content view alone; a new
  // size keeps the view's origin and replaces its width and height.
  if (Window* self = fromHandle(h)) {
    if ((attributes & kBoundsChangeSizeChanged) && self->m_content)
      self->m_content->setFrame(makeRect(self->m_content->m_frame.origin.x,
                                         self->m_content->m_frame.origin.y, content.size.width,
                                         content.size.height));
  }
  return kNoErr;
}

// Hidden windows keep their place in the order and are skipped here, while nextWindow() and
// previousWindow() return them too.
Window* Window::frontWindow() {
  auto& order = windowOrder();
  for (Window* w : order)
    if (w->m_visible) return w;
  return nullptr;
}

Window* Window::nextWindow() const {
  auto& order = windowOrder();
  auto it = std::find(order.begin(), order.end(), this);
  // The first test guards the increment, which must not start from end(). Null covers both the
  // last window and one that is not in the order.
  if (it == order.end() || ++it == order.end()) return nullptr;
  return *it;
}

Window* Window::previousWindow() const {
  auto& order = windowOrder();
  auto it = std::find(order.begin(), order.end(), this);
  if (it == order.end() || it == order.begin()) return nullptr;
  return *(it - 1);
}

// Searches from the front, so the frontmost wins if more than one window is active.
Window* Window::activeNonFloatingWindow() {
  for (Window* w : windowOrder())
    if (w->m_visible && w->m_class != kFloatingWindow && w->m_active) return w;
  return nullptr;
}

Window* Window::userFocusWindow() { return g_userFocus ? g_userFocus : activeNonFloatingWindow(); }

// Null drops the explicit choice and brings back the fallback in userFocusWindow().
void Window::setUserFocusWindow(Window* window) { g_userFocus = window; }

// The losing view gets part 0 before the gaining one gets its part. Giving the focus to the view
// that has it sends no loss, just the new part. A view of another window is refused and changes
// nothing.
bool Window::setKeyboardFocus(View* view, int16_t part) {
  if (view && view->m_window != this) return false;
  auto sendPart = [](View* v, int16_t p) {
    Event* e = Event::create(kEventClassControl, kEventControlSetFocusPart, currentEventTime());
    Handle h = v->handle();
    e->set(kEventParamDirectObject, typeViewRef, h);
    e->set(kEventParamControlPart, typeSInt16, p);
    sendEventToEventTarget(e, v->target());
    e->release();
  };
  View* old = m_focus;
  // Part 0 clears the focus whichever view holds it, even if another view was passed.
  if (part == 0 || !view) {
    m_focus = nullptr;
    if (old) sendPart(old, 0);
    return true;
  }
  if (old && old != view) {
    // Cleared before the old view is told, so its handler does not find itself still in
    // keyboardFocus().
    m_focus = nullptr;
    sendPart(old, 0);
  }
  m_focus = view;
  // A control that edits text takes the keys in its own widget.
  ControlWidget* control = ControlWidget::of(view);
  GtkWidget* w = control && control->focusWidget() ? control->focusWidget() : GTK_WIDGET(view->m_widget);
  // GTK ignores a grab by a widget that cannot take the focus, so this has to come first.
  gtk_widget_set_can_focus(w, TRUE);
  if (!gtk_widget_has_focus(w)) gtk_widget_grab_focus(w);
  sendPart(view, part);
  return true;
}

void Window::update() {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(m_widget));
  // A window that is not realized has no surface to draw on yet.
  if (!gdk) return;
  // Painting happens inside this call instead of at the next frame, and the flush sends the
  // requests out without waiting for the main loop.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(gdk, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gdk_display_flush(gdk_window_get_display(gdk));
}

// The count rises even when the window is not realized and no drag can start. The point is in
// screen coordinates, and 1 is the primary mouse button.
void Window::beginMoveDrag(Point screen) {
  ++m_moveDrags;
  if (!gtk_widget_get_realized(GTK_WIDGET(m_widget))) return;
  gtk_window_begin_move_drag(GTK_WINDOW(m_widget), 1, int(screen.x), int(screen.y), GDK_CURRENT_TIME);
}

// Counts before the realized test, as beginMoveDrag() does. The south edge lets the height change
// and leaves the width as it is.
void Window::beginBottomResizeDrag(Point screen) {
  ++m_resizeDrags;
  if (!gtk_widget_get_realized(GTK_WIDGET(m_widget))) return;
  gtk_window_begin_resize_drag(GTK_WINDOW(m_widget), GDK_WINDOW_EDGE_SOUTH, 1, int(screen.x), int(screen.y),
                               GDK_CURRENT_TIME);
}

void Window::setDecorated(bool decorated) { gtk_window_set_decorated(GTK_WINDOW(m_widget), decorated); }

bool Window::desktopWorkArea(Rect* out) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !out) return false;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // A display need not name a primary monitor; the first one then stands in.
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return false;
  GdkRectangle r;
  gdk_monitor_get_workarea(monitor, &r);
  *out = makeRect(r.x, r.y, r.width, r.height);
  return true;
}

gboolean WindowGlue::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  Window* w = static_cast<Window*>(data);
  // The window may be deleted when this returns, so nothing after it may use w.
  sendWindowEvent(w, kEventWindowClose);
  return TRUE;  // the window's own close handling decides what goes
}

// The window manager's side of a bounds change: it records the new bounds, reports them with
// 'wind' 27 and fits the content view. No 'wind' 26 is sent, since the change has already
// happened.
gboolean WindowGlue::onConfigure(GtkWidget*, GdkEventConfigure* ev, gpointer data) {
  Window* w = static_cast<Window*>(data);
  if (!w->m_visible) return FALSE;
  int x = ev->x, y = ev->y;
  // Asks for the content's place on the screen, which is what m_bounds holds; the signal's own
  // coordinates serve only when there is no GDK window.
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->m_widget))) gdk_window_get_origin(gdk, &x, &y);
  Rect now = makeRect(x, y, ev->width, ev->height);
  if (sameRect(now, w->m_bounds)) return FALSE;
  Rect previous = w->m_bounds;
  w->m_bounds = now;
  uint32_t attributes = 0;
  if (previous.size.width != now.size.width || previous.size.height != now.size.height)
    attributes |= kBoundsChangeSizeChanged;
  if (previous.origin.x != now.origin.x || previous.origin.y != now.origin.y)
    attributes |= kBoundsChangeOriginChanged;
  Handle h = w->m_handle;
  Event* changed = Event::create(kEventClassWindow, kEventWindowBoundsChanged, currentEventTime());
  changed->set(kEventParamDirectObject, typeWindowRef, h);
  // A change that gets this far differs from what setBounds() recorded, so it is reported as the
  // user's.
  changed->set(kEventParamAttributes, typeUInt32, attributes | kBoundsChangeUserDrag);
  changed->set(kEventParamPreviousBounds, typeHIRect, previous);
  changed->set(kEventParamCurrentBounds, typeHIRect, now);
  sendEventToEventTarget(changed, w->m_target);
  changed->release();
  Window* self = Window::fromHandle(h);
  if (self && self->m_content && (attributes & kBoundsChangeSizeChanged)) {
    double dx, dy;
    frameOffset(self, &dx, &dy);
    // The view's frame is in window coordinates, which begin at the structure's top left, so its
    // origin is the frame's offset, for example (4, 28).
    self->m_content->setFrame(makeRect(dx, dy, now.size.width, now.size.height));
  }
  return FALSE;
}

gboolean WindowGlue::onFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  Window* w = static_cast<Window*>(data);
  if (w->m_class != Window::kFloatingWindow) g_userFocus = w;
  w->setActive(true);
  return FALSE;
}

// g_userFocus is left as it is, so userFocusWindow() still names this window while another
// application is in front.
gboolean WindowGlue::onFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  static_cast<Window*>(data)->setActive(false);
  return FALSE;
}

gboolean WindowGlue::onWindowState(GtkWidget*, GdkEventWindowState* ev, gpointer data) {
  Window* w = static_cast<Window*>(data);
  if (ev->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
    bool iconified = (ev->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    // Equal when collapse() asked for the change and has sent the event already.
    if (iconified != w->m_collapsed) {
      Handle h = w->m_handle;
      sendWindowEvent(w, iconified ? kEventWindowCollapsing : kEventWindowExpanding);
      // Set after the event, as in collapse(), so handlers see the old state; a handler may also
      // have disposed the window meanwhile.
      if (Window* self = Window::fromHandle(h)) self->m_collapsed = iconified;
    }
  }
  return FALSE;
}

// Sends the key to the focus view's target, or to the window's own when there is none. TRUE, which
// stops GTK's handling, is returned only when a handler took the event.
gboolean WindowGlue::onKey(GtkWidget* widget, GdkEventKey* ev, gpointer data) {
  Window* w = static_cast<Window*>(data);
  // A toolkit control with the focus (a text field) takes its keys itself.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
  if (focus && !isLayerView(focus)) return FALSE;
  int code = keyCodeForKeyval(ev->keyval);
  // Looks the physical key up again without modifiers, in the same layout group: if the keyval for
  // "!" has no code, Shift+1 on a US keyboard is tried as "1".
  if (code < 0 && ev->hardware_keycode) {
    guint base = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(widget));
    if (gdk_keymap_translate_keyboard_state(keymap, ev->hardware_keycode, GdkModifierType(0),
                                            ev->group, &base, nullptr, nullptr, nullptr))
      code = keyCodeForKeyval(base);
  }
  if (code < 0) return FALSE;
  EventLoop::main()->noteUserEvent();
  const bool press = ev->type == GDK_KEY_PRESS;
  uint32_t modifiers = modifiersFromState(ev->state);
  EventTarget* target = w->m_focus ? w->m_focus->target() : w->m_target;
  // A handler may dispose the view or the window during the send; the reference keeps the target
  // alive until then, and w is not used afterwards.
  target->retain();
  int32_t result;
  if (uint32_t bit = modifierForKeyCode(code)) {
    setKeyDown(code, press);
    // GDK's state describes the moment before the key: pressing Shift alone arrives without the
    // Shift bit and releasing it arrives with it. The key's own bit is therefore set or cleared by
    // hand.
    modifiers = press ? (modifiers | bit) : (modifiers & ~bit);
    setCurrentModifiers(modifiers);
    Event* e = Event::create(kEventClassKeyboard, kEventRawKeyModifiersChanged, currentEventTime());
    e->set(kEventParamKeyModifiers, typeUInt32, modifiers);
    result = sendEventToEventTarget(e, target);
    e->release();
  } else {
    // isKeyDown() must be asked before setKeyDown() records this press: a press of a key that is
    // still down is a repeat.
    uint32_t kind = !press ? kEventRawKeyUp : isKeyDown(code) ? kEventRawKeyRepeat : kEventRawKeyDown;
    setKeyDown(code, press);
    setCurrentModifiers(modifiers);
    gunichar uc = gdk_keyval_to_unicode(ev->keyval);
    // The event carries one byte, so characters from 256 up become 0: "é" (0xE9) passes, "€"
    // (0x20AC) does not. The key code is sent either way.
    char ch = uc < 256 ? char(uc) : 0;
    // Keys without a printable character carry the control codes the
    // framework's text handling expects.
    static const struct {
      int code;
      char ch;
    } kControlChars[] = {{kKeyLeft, 0x1C}, {kKeyRight, 0x1D}, {kKeyUp, 0x1E}, {kKeyDown, 0x1F},
                         {kKeyHome, 0x01}, {kKeyEnd, 0x04}, {kKeyPageUp, 0x0B}, {kKeyPageDown, 0x0C},
                         {kKeyForwardDelete, 0x7F}, {kKeyBackspace, 0x08}, {kKeyTab, 0x09},
                         {kKeyReturn, 0x0D}, {kKeyEscape, 0x1B}, {kKeyKeypadEnter, 0x03}};
    // Runs last and so overrides the byte from above: the left arrow has no Unicode value and goes
    // from 0 to 0x1C.
    for (const auto& c : kControlChars)
      if (c.code == code) ch = c.ch;
    uint32_t ucode = uint32_t(code);
    Event* e = Event::create(kEventClassKeyboard, kind, currentEventTime());
    e->set(kEventParamKeyCode, typeUInt32, ucode);
    e->setParameter(kEventParamKeyMacCharCodes, typeChar, &ch, 1);
    e->set(kEventParamKeyModifiers, typeUInt32, modifiers);
    result = sendEventToEventTarget(e, target);
    e->release();
  }
  target->release();
  return result == kNoErr;
}

}  // namespace plat
