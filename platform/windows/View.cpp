/*
 * Couples a tree of views to a matching tree of GTK containers and translates between the two.
 * Toolkit signals come in through the WindowGlue callbacks, become platform events and go to the
 * view's event target; changes to a view go out to its widget, to its control if it has one, and
 * in part to its handlers as events. The order of m_subviews is the stacking order, last on top.
 * Handlers may dispose a view while its event is being sent, which is why targets are retained and
 * handles looked up again. Frames are relative to the superview.
 */
#include "platform/windows/View.h"

#include <algorithm>
#include <cmath>

#include "platform/events/EventLoop.h"
#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/windows/ViewSubclass.h"
#include "platform/windows/Keys.h"
#include "platform/internal/ToolkitRef.h"
#include "platform/windows/internal/ControlWidget.h"
#include "platform/windows/internal/WindowGlue.h"

namespace plat {

namespace {

// Marks a widget as belonging to a view. makeView sets it, disposeTree clears it and isLayerView
// asks for it.
const char* const kViewKey = "orkenna-view";

void sendControlEvent(View* v, uint32_t kind) {
  Event* e = Event::create(kEventClassControl, kind, currentEventTime());
  Handle h = v->handle();
  e->set(kEventParamDirectObject, typeViewRef, h);
  sendEventToEventTarget(e, v->target());
  e->release();
}

}  // namespace

// A window's content view: a fixed container that asks for no minimum size,
// so that the views inside never keep the window from shrinking (they are
// clipped, and laid out again by the window's owner).
struct ContentFixed {
  GtkFixed parent;
};
struct ContentFixedClass {
  GtkFixedClass parent_class;
};
G_DEFINE_TYPE(ContentFixed, content_fixed, GTK_TYPE_FIXED)

static void content_fixed_get_preferred_width(GtkWidget* widget, gint* minimum, gint* natural) {
  // Chaining up fills in the natural width, which is kept; just the minimum is overridden.
  GTK_WIDGET_CLASS(content_fixed_parent_class)->get_preferred_width(widget, minimum, natural);
  *minimum = 0;
}

static void content_fixed_get_preferred_height(GtkWidget* widget, gint* minimum, gint* natural) {
  GTK_WIDGET_CLASS(content_fixed_parent_class)->get_preferred_height(widget, minimum, natural);
  *minimum = 0;
}

static void content_fixed_class_init(ContentFixedClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = content_fixed_get_preferred_width;
  widget->get_preferred_height = content_fixed_get_preferred_height;
}

static void content_fixed_init(ContentFixed*) {}

bool WindowGlue::isLayerView(GtkWidget* widget) {
  return g_object_get_data(G_OBJECT(widget), kViewKey) != nullptr;
}

// Without a superview this makes the window's root view: its events' parent is the window's
// target, and neither its size nor its place in a container is set here.
View* WindowGlue::makeView(Window* window, View* superview, const Rect& frame) {
  View* v = new View;
  v->m_window = window;
  v->m_super = superview;
  v->m_frame = frame;
  v->m_handle = detail::registerHandle(HandleKind::kView, v);
  v->m_target = EventTarget::create(EventTarget::kView, v);
  v->m_target->setParent(superview ? superview->m_target : window->target());

  GtkWidget* w = superview ? gtk_fixed_new() : GTK_WIDGET(g_object_new(content_fixed_get_type(), nullptr));
  // A GtkFixed has no GdkWindow by default. With one of its own, the view gets mouse events in its
  // own coordinates and clips its children. This must be set before the widget is realized.
  gtk_widget_set_has_window(w, TRUE);
  g_object_set_data(G_OBJECT(w), kViewKey, v);
  gtk_widget_add_events(w, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                               GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                               GDK_LEAVE_NOTIFY_MASK);
  // The view is the data of these connections; disposeTree relies on that to disconnect them in
  // one call.
  g_signal_connect(w, "draw", G_CALLBACK((Guarded<&onDraw, FALSE>::call)), v);
  g_signal_connect(w, "button-press-event", G_CALLBACK((Guarded<&onButton, TRUE>::call)), v);
  g_signal_connect(w, "button-release-event", G_CALLBACK((Guarded<&onButton, TRUE>::call)), v);
  g_signal_connect(w, "motion-notify-event", G_CALLBACK((Guarded<&onMotion, TRUE>::call)), v);
  g_signal_connect(w, "scroll-event", G_CALLBACK((Guarded<&onScroll, TRUE>::call)), v);
  g_signal_connect(w, "enter-notify-event", G_CALLBACK((Guarded<&onCrossing, FALSE>::call)), v);
  g_signal_connect(w, "leave-notify-event", G_CALLBACK((Guarded<&onCrossing, FALSE>::call)), v);
  v->m_widget = w;
  if (superview) {
    // Clamped at zero because GTK reads -1 as "no request" and rejects smaller values. Fractions
    // are cut off: a width of 99.9 asks for 99.
    gtk_widget_set_size_request(w, std::max(0, int(frame.size.width)), std::max(0, int(frame.size.height)));
    gtk_fixed_put(GTK_FIXED(superview->m_widget), w, int(frame.origin.x), int(frame.origin.y));
    superview->m_subviews.push_back(v);
  }
  gtk_widget_show(w);
  return v;
}

View* View::create(View* superview, const Rect& frame) {
  if (!superview) return nullptr;
  return WindowGlue::makeView(superview->m_window, superview, frame);
}

View* View::fromHandle(Handle h) { return static_cast<View*>(detail::lookupHandle(h, HandleKind::kView)); }

View::~View() = default;

// The view is deleted in here, so the pointer must not be used afterwards.
void View::dispose() { disposeTree(true); }

void View::disposeTree(bool detachFromSuper) {
  if (!m_target) return;  // disposal in progress
  Handle h = m_handle;
  // Sent while the view is still complete, so that handlers can use it, its subviews and its
  // control.
  sendControlEvent(this, kEventControlDispose);
  // Compares by the saved handle and touches no member, since the view may already be deleted.
  if (fromHandle(h) != this) return;  // a handler disposed it already
  std::vector<View*> subs = m_subviews;
  // Children leave their widgets in place and do not edit this list: destroying the top widget of
  // the disposal takes theirs along, and the list is cleared below.
  for (View* s : subs) s->disposeTree(false);
  m_subviews.clear();
  // Cleared directly, without setKeyboardFocus, so that the window keeps no pointer to a deleted
  // view.
  if (m_window && m_window->m_focus == this) m_window->m_focus = nullptr;
  detail::unregisterHandle(m_handle);
  // The control goes before the subclass, whose state it shows.
  delete m_control;
  m_control = nullptr;
  delete m_subclass;
  m_subclass = nullptr;
  m_target->detach();
  // Released rather than deleted, as deliver() may still hold a reference further up the stack.
  m_target->release();
  m_target = nullptr;
  GtkWidget* w = GTK_WIDGET(m_widget);
  // Must precede the destruction of the widget and of the view, or a late signal would call back
  // with a freed pointer.
  g_signal_handlers_disconnect_by_data(w, this);
  g_object_set_data(G_OBJECT(w), kViewKey, nullptr);
  if (detachFromSuper) {
    if (m_super) {
      auto& list = m_super->m_subviews;
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    gtk_widget_destroy(w);
  }
  delete this;
}

// The next sibling in stacking order, thus the one just above; null for the topmost view and for a
// root view.
View* View::nextView() const {
  if (!m_super) return nullptr;
  const auto& list = m_super->m_subviews;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end() || ++it == list.end()) return nullptr;
  return *it;
}

View* View::previousView() const {
  if (!m_super) return nullptr;
  const auto& list = m_super->m_subviews;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end() || it == list.begin()) return nullptr;
  return *(it - 1);
}

bool View::addSubview(View* view) {
  // A view moves only within its window, and a root view, having no superview, cannot be moved.
  if (!view || view == this || view->m_window != m_window || !view->m_super) return false;
  for (View* a = this; a; a = a->m_super)
    if (a == view) return false;  // would nest a view in itself
  GtkWidget* w = GTK_WIDGET(view->m_widget);
  // Kept alive while it has no container.
  ToolkitRef<GtkWidget> moving(GTK_WIDGET(g_object_ref(w)));
  // Taking the widget out drops the container's reference, which could be the last one but for the
  // one held above.
  gtk_container_remove(GTK_CONTAINER(view->m_super->m_widget), w);
  auto& old = view->m_super->m_subviews;
  old.erase(std::remove(old.begin(), old.end(), view), old.end());
  // The frame keeps its numbers but now counts from the new superview, so the view may shift on
  // screen. It lands on top of its new siblings, even when the superview is the same as before.
  gtk_fixed_put(GTK_FIXED(m_widget), w, int(view->m_frame.origin.x), int(view->m_frame.origin.y));
  view->m_super = this;
  m_subviews.push_back(view);
  // Event parents follow the view tree; left alone, the target would still be linked to the old
  // superview's.
  view->m_target->setParent(m_target);
  return true;
}

void View::setFrame(const Rect& frame) {
  Rect previous = m_frame;
  // An unchanged frame does nothing at all, so handlers that set the same frame again cannot loop.
  if (previous.origin.x == frame.origin.x && previous.origin.y == frame.origin.y &&
      previous.size.width == frame.size.width && previous.size.height == frame.size.height)
    return;
  m_frame = frame;
  // A root view only records its frame; its widget is sized elsewhere.
  if (m_super) {
    GtkWidget* w = GTK_WIDGET(m_widget);
    gtk_widget_set_size_request(w, std::max(0, int(frame.size.width)), std::max(0, int(frame.size.height)));
    gtk_fixed_move(GTK_FIXED(m_super->m_widget), w, int(frame.origin.x), int(frame.origin.y));
    // A view hidden and shown again around the change (MoveWindow) would
    // otherwise keep its old allocation.
    gtk_widget_queue_resize(w);
  }
  if (m_control) m_control->update();
  // Moving (0, 0, 100, 50) to (10, 0, 100, 50) sets the origin flag alone; a new width as well
  // would set both.
  uint32_t attributes = 0;
  if (previous.size.width != frame.size.width || previous.size.height != frame.size.height)
    attributes |= kBoundsChangeSizeChanged;
  if (previous.origin.x != frame.origin.x || previous.origin.y != frame.origin.y)
    attributes |= kBoundsChangeOriginChanged;
  // Sent last, so handlers that ask for the frame already find the new one.
  Event* e = Event::create(kEventClassControl, kEventControlBoundsChanged, currentEventTime());
  Handle h = m_handle;
  e->set(kEventParamDirectObject, typeViewRef, h);
  e->set(kEventParamAttributes, typeUInt32, attributes);
  e->set(kEventParamPreviousBounds, typeHIRect, previous);
  e->set(kEventParamCurrentBounds, typeHIRect, frame);
  sendEventToEventTarget(e, m_target);
  e->release();
}

// The root view's own origin is part of the sum.
Point View::originInWindow() const {
  Point p;
  for (const View* v = this; v; v = v->m_super) {
    p.x += v->m_frame.origin.x;
    p.y += v->m_frame.origin.y;
  }
  return p;
}

// A null view stands for window coordinates. With origins (10, 20) and (30, 5), the point (1, 1)
// becomes (11, 21) in the window and (-19, 16) in the other view.
Point View::convertPoint(Point p, const View* from, const View* to) {
  if (from) {
    Point o = from->originInWindow();
    p.x += o.x;
    p.y += o.y;
  }
  if (to) {
    Point o = to->originInWindow();
    p.x -= o.x;
    p.y -= o.y;
  }
  return p;
}

View* View::viewAt(Point windowPoint) {
  // Only this view's own flag is tested; hidden ancestors count only when the search starts at or
  // above them.
  if (!m_visible) return nullptr;
  Point o = originInWindow();
  double x = windowPoint.x - o.x, y = windowPoint.y - o.y;
  // The right and bottom edges are outside, so neighbours that touch do not both claim a point. A
  // subview's part beyond its parent is never reached from the parent.
  if (x < 0 || y < 0 || x >= m_frame.size.width || y >= m_frame.size.height) return nullptr;
  // Backwards, so that of overlapping siblings the topmost wins.
  for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it)
    if (View* hit = (*it)->viewAt(windowPoint)) return hit;
  return this;
}

void View::setVisible(bool visible) {
  m_visible = visible;
  // GTK hides the children with the widget, yet their own flags stay set; that is why isVisible
  // walks up the chain.
  gtk_widget_set_visible(GTK_WIDGET(m_widget), visible);
}

bool View::isVisible() const {
  for (const View* v = this; v; v = v->m_super)
    if (!v->m_visible) return false;
  return true;
}

// Searches depth first and never tests the view itself. With duplicate ids the first in that order
// wins: a child, then its descendants, then the next sibling.
View* View::findByID(ViewID id) {
  for (View* s : m_subviews) {
    if (s->m_id.signature == id.signature && s->m_id.id == id.id) return s;
    if (View* deeper = s->findByID(id)) return deeper;
  }
  return nullptr;
}

namespace {

int32_t pinned(int32_t value, int32_t minimum, int32_t maximum) {
  // The minimum is applied last and wins when the bounds cross: 5 between 10 and 3 becomes 3 and
  // then 10. Setting the two bounds one after the other can pass through such a state.
  if (value > maximum) value = maximum;
  if (value < minimum) value = minimum;
  return value;
}

}  // namespace

void View::setValue(int32_t value) {
  // Pinned before the comparison, so asking for 150 at a value and maximum of 100 changes nothing
  // and sends no event.
  value = pinned(value, m_minimum, m_maximum);
  if (value == m_value) return;
  m_value = value;
  if (m_control) m_control->update();
  sendControlEvent(this, kEventControlValueFieldChanged);
}

void View::setMinimum(int32_t minimum) {
  m_minimum = minimum;
  // Pins the value again under the new bound: a value of 5 with a new minimum of 10 becomes 10,
  // and the handlers hear of it.
  setValue(m_value);
  // Needed even so, because setValue returns early when the value still fits and the control would
  // keep the old range.
  if (m_control) m_control->update();
}

void View::setMaximum(int32_t maximum) {
  m_maximum = maximum;
  setValue(m_value);
  if (m_control) m_control->update();
}

void View::setText(const std::string& utf8) {
  // No event is sent and the view itself is not redrawn; callers that draw the text add
  // setNeedsDisplay, as TextField does.
  m_text = utf8;
  if (m_control) m_control->update();
}

void View::setEnabled(bool enabled) {
  m_enabled = enabled;
  if (m_control) m_control->update();
}

bool View::makeControl(FourCC kind, uint32_t options) {
  // One control at most for a view, and none for a root view.
  if (m_control || !m_super) return false;
  m_control = ControlWidget::make(this, kind, options);
  return m_control != nullptr;
}

FourCC View::controlKind() const { return m_control ? m_control->kind() : 0; }

void View::setControlTextColor(int32_t rgb) {
  if (m_control) m_control->setTextColor(rgb);
}

GraphicsContext* View::createDirectContext() {
  GtkWidget* w = GTK_WIDGET(m_widget);
  GdkWindow* gdk = gtk_widget_get_window(w);
  // There is nothing to draw on until the widget is on screen, so callers must expect null.
  if (!gdk || !gtk_widget_get_mapped(w)) return nullptr;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  ToolkitRef<cairo_t> cr(gdk_cairo_create(gdk));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!cr) return nullptr;
  return GraphicsContext::Wrap(cr);  // the context keeps its own reference
}

void View::setNeedsDisplay() {
  gtk_widget_queue_draw(GTK_WIDGET(m_widget));
  // A control's widget shows the state of the view's class half.
  if (m_control) m_control->update();
}

void View::setNeedsDisplayInRect(const Rect& r) {
  gtk_widget_queue_draw_area(GTK_WIDGET(m_widget), int(std::floor(r.minX())), int(std::floor(r.minY())),
                             int(std::ceil(std::fabs(r.size.width))), int(std::ceil(std::fabs(r.size.height))));
}

// Reads back what the window really shows, unlike capture(), which draws afresh; it therefore
// needs a mapped widget.
bool View::captureShown(std::vector<uint8_t>* rgba, int* width, int* height) const {
  GtkWidget* w = GTK_WIDGET(m_widget);
  GdkWindow* gdk = gtk_widget_get_window(w);
  if (!gdk || !gtk_widget_get_mapped(w) || !rgba) return false;
  GtkAllocation a;
  gtk_widget_get_allocation(w, &a);
  // A widget without a window of its own lies at its allocation in its
  // parent's window.
  const int x = gtk_widget_get_has_window(w) ? 0 : a.x, y = gtk_widget_get_has_window(w) ? 0 : a.y;
  if (a.width <= 0 || a.height <= 0) return false;
  // What is pending is drawn first, as the screen would show it next.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(gdk_window_get_toplevel(gdk), TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gdk_display_sync(gdk_window_get_display(gdk));
  // The sync above waits until the display has carried out the drawing; reading earlier could
  // return the old picture.
  GdkPixbuf* shown = gdk_pixbuf_get_from_window(gdk, x, y, a.width, a.height);
  if (!shown) return false;
  const int cw = gdk_pixbuf_get_width(shown), ch = gdk_pixbuf_get_height(shown);
  const int channels = gdk_pixbuf_get_n_channels(shown), stride = gdk_pixbuf_get_rowstride(shown);
  const guchar* px = gdk_pixbuf_get_pixels(shown);
  // Filled with 255 so that alpha is opaque when the picture has just three channels. Rows are
  // stepped by the stride, as they may be padded.
  rgba->assign(size_t(cw) * ch * 4, 255);
  for (int row = 0; row < ch; ++row)
    for (int col = 0; col < cw; ++col)
      for (int c = 0; c < std::min(channels, 4); ++c)
        (*rgba)[(size_t(row) * cw + col) * 4 + c] = px[size_t(row) * stride + size_t(col) * channels + c];
  g_object_unref(shown);
  if (width) *width = cw;
  if (height) *height = ch;
  return true;
}

namespace {

// The view's pending drawing outside `keep` is withdrawn from the window
// system's update area; what lies within `keep` stays pending.
void withdrawPending(GtkWidget* widget, const cairo_region_t* keep) {
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (!gdk) return;
  // The call empties the window's update area and hands the region over, so it is destroyed below.
  // Null means nothing was pending.
  cairo_region_t* pending = gdk_window_get_update_area(gdk);  // the window is validated
  if (!pending) return;
  if (keep) {
    // The whole area is already withdrawn, so the part to keep has to be invalidated anew.
    cairo_region_intersect(pending, keep);
    if (!cairo_region_is_empty(pending)) gdk_window_invalidate_region(gdk, pending, TRUE);
  }
  cairo_region_destroy(pending);
}

}  // namespace

void View::clearNeedsDisplay() { withdrawPending(GTK_WIDGET(m_widget), nullptr); }

void View::clearNeedsDisplayInRect(const Rect& r) {
  GtkWidget* w = GTK_WIDGET(m_widget);
  cairo_rectangle_int_t all = {0, 0, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w)};
  cairo_rectangle_int_t cleared = {int(std::floor(r.minX())), int(std::floor(r.minY())),
                                   int(std::ceil(std::fabs(r.size.width))), int(std::ceil(std::fabs(r.size.height)))};
  // For a view of 100 by 50 and a cleared strip of the top 20 rows, keep is the lower 30 rows, and
  // pending drawing there survives.
  cairo_region_t* keep = cairo_region_create_rectangle(&all);
  cairo_region_subtract_rectangle(keep, &cleared);
  withdrawPending(w, keep);
  cairo_region_destroy(keep);
}

// Draws what is pending now instead of at the next frame and waits until the display has done it.
// Before the widget is realized there is no window and nothing happens.
void View::render() {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(m_widget));
  if (!gdk) return;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(gdk, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gdk_display_sync(gdk_window_get_display(gdk));
}

bool View::capture(std::vector<uint8_t>* rgba, int* width, int* height) const {
  // Draws the widget into an image of its own rather than reading the screen,
  // so that another window lying over it cannot change the result.
  GtkWidget* w = GTK_WIDGET(m_widget);
  if (!gtk_widget_get_realized(w) || !rgba) return false;
  // A layout still pending (a size or content changed since the last frame)
  // is done first: the toolkit draws nothing for a widget awaiting its size.
  GtkWidget* top = gtk_widget_get_toplevel(w);
  // The topmost ancestor is not a real toplevel while the widget sits outside a window, hence both
  // checks.
  if (gtk_widget_is_toplevel(top) && GTK_IS_CONTAINER(top)) gtk_container_check_resize(GTK_CONTAINER(top));
  int cw = gtk_widget_get_allocated_width(w), ch = gtk_widget_get_allocated_height(w);
  if (cw <= 0 || ch <= 0) return false;
  ToolkitRef<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cw, ch));
  gtk_widget_draw(w, ToolkitRef<cairo_t>(cairo_create(surface)));
  // Cairo may hold back drawing until the flush, so the pixels are read only after it.
  cairo_surface_flush(surface);
  const unsigned char* px = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  rgba->assign(size_t(cw) * ch * 4, 255);
  for (int y = 0; y < ch; ++y) {
    // ARGB32 pixels are 32-bit words in the machine's byte order; reading them whole makes the
    // shifts right on either kind of machine.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(px + size_t(y) * stride);
    for (int x = 0; x < cw; ++x) {
      uint32_t argb = row[x];
      uint8_t a = uint8_t(argb >> 24);
      uint8_t* out = &(*rgba)[(size_t(y) * cw + x) * 4];
      if (a == 255) {
        // Opaque, as nearly every pixel of a window is: nothing to divide.
        out[0] = uint8_t(argb >> 16);
        out[1] = uint8_t(argb >> 8);
        out[2] = uint8_t(argb);
        out[3] = 255;
        continue;
      }
      // Unpremultiply: the widget may leave parts transparent.
      for (int c = 0; c < 3; ++c) {
        uint8_t v = uint8_t(argb >> (16 - 8 * c));
        // Half of alpha is added to round to the nearest: a stored 64 at alpha 128 gives (16320 +
        // 64) / 128 = 128. Alpha 0 has no colour to recover and would divide by zero.
        out[c] = a ? uint8_t((v * 255 + a / 2) / a) : 0;
      }
      out[3] = a;
    }
  }
  if (width) *width = cw;
  if (height) *height = ch;
  return true;
}

Image* View::createOffscreenImage(Rect* outFrame) {
  // The frame is reported even when the size turns out empty and null is returned.
  if (outFrame) *outFrame = m_frame;
  const int width = int(std::ceil(m_frame.size.width)), height = int(std::ceil(m_frame.size.height));
  if (width <= 0 || height <= 0) return nullptr;
  // Zero leaves what the handlers do not paint transparent. The draw event goes to this view
  // alone, so its subviews are not in the image.
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
  GraphicsContext* gc = GraphicsContext::CreateBitmap(pixels.data(), width, height, size_t(width) * 4);
  if (!gc) return nullptr;
  // Bitmap contexts grow upwards; the view draws with y downwards.
  gc->translateCTM(0, height);
  // Together with the shift, a view y of 0 lands at the bitmap's height and a y of the height at
  // 0.
  gc->scaleCTM(1, -1);
  Event* e = Event::create(kEventClassControl, kEventControlDraw, currentEventTime());
  Handle h = m_handle;
  e->set(kEventParamDirectObject, typeViewRef, h);
  e->set(kEventParamDrawingContext, typeDrawingContext, gc);
  sendEventToEventTarget(e, m_target);
  e->release();
  gc->release();
  return Image::CreateCopyOfPixels(pixels.data(), width, height, size_t(width) * 4, true);
}

gboolean WindowGlue::onDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  View* v = static_cast<View*>(data);
  // The cairo context belongs to GTK and is good only during the signal, so handlers must not keep
  // the drawing context.
  GraphicsContext* gc = GraphicsContext::Wrap(cr);
  if (!gc) return FALSE;
  Event* e = Event::create(kEventClassControl, kEventControlDraw, currentEventTime());
  Handle h = v->m_handle;
  e->set(kEventParamDirectObject, typeViewRef, h);
  e->set(kEventParamDrawingContext, typeDrawingContext, gc);
  sendEventToEventTarget(e, v->m_target);
  e->release();
  gc->release();
  return FALSE;  // the subviews draw on top
}

namespace {

Event* mouseEvent(View* v, uint32_t kind, double x, double y, double xRoot, double yRoot, guint state,
                  guint pressed = 0, guint released = 0) {
  Event* e = Event::create(kEventClassMouse, kind, currentEventTime());
  Point global{xRoot, yRoot};
  Point o = v->originInWindow();
  Point inWindow{o.x + x, o.y + y};
  uint32_t modifiers = modifiersFromState(state);
  // The global modifier and mouse state is brought up to date before the event goes out, so
  // handlers that query it agree with the event.
  setCurrentModifiers(modifiers);
  noteGlobalMouse(xRoot, yRoot);
  e->set(kEventParamMouseLocation, typeHIPoint, global);
  e->set(kEventParamWindowMouseLocation, typeHIPoint, inWindow);
  e->set(kEventParamKeyModifiers, typeUInt32, modifiers);
  // The buttons down once this event has happened.
  state = (state | pressed) & ~released;
  // GDK's state predates the event, hence the correction above. Pressing the secondary button with
  // the primary held gives 1 | 2 = 3; letting go of the primary after that leaves 2.
  uint32_t chord = ((state & GDK_BUTTON1_MASK) ? 1u : 0u) | ((state & GDK_BUTTON3_MASK) ? 2u : 0u) |
                   ((state & GDK_BUTTON2_MASK) ? 4u : 0u);
  e->set(kEventParamMouseChord, typeUInt32, chord);
  return e;
}

int32_t deliver(View* v, Event* e) {
  EventTarget* t = v->target();
  // A handler may dispose the view and with it the view's reference to the target. The event is
  // released here too, so callers give theirs up.
  t->retain();
  int32_t r = sendEventToEventTarget(e, t);
  t->release();
  e->release();
  return r;
}

}  // namespace

gboolean WindowGlue::onButton(GtkWidget* widget, GdkEventButton* ev, gpointer data) {
  View* v = static_cast<View*>(data);
  // GDK follows a second or third quick press with an extra double or triple press event; passing
  // those on would report the press twice.
  if (ev->type != GDK_BUTTON_PRESS && ev->type != GDK_BUTTON_RELEASE) return TRUE;  // counted below
  uint16_t button;
  switch (ev->button) {
    case 1: button = kMouseButtonPrimary; break;
    case 3: button = kMouseButtonSecondary; break;
    case 2: button = kMouseButtonTertiary; break;
    // Other buttons are left to GTK, which offers them to the parent widget.
    default: return FALSE;
  }
  EventLoop::main()->noteUserEvent();
  const bool down = ev->type == GDK_BUTTON_PRESS;
  if (down) {
    int doubleTime = 400, distance = 5;
    g_object_get(gtk_widget_get_settings(widget), "gtk-double-click-time", &doubleTime,
                 "gtk-double-click-distance", &distance, nullptr);
    // Measured from the previous press, not the first one: with a limit of 400, presses at 1000,
    // 1300 and 1600 count 1, 2 and 3. Another button, a longer pause or a move beyond the distance
    // starts again at 1.
    if (v->m_clickCount > 0 && button == v->m_lastClickButton &&
        ev->time - v->m_lastClickTime <= guint32(doubleTime) &&
        std::fabs(ev->x_root - v->m_lastClickX) <= distance &&
        std::fabs(ev->y_root - v->m_lastClickY) <= distance)
      ++v->m_clickCount;
    else
      v->m_clickCount = 1;
    v->m_lastClickButton = button;
    v->m_lastClickTime = ev->time;
    v->m_lastClickX = ev->x_root;
    v->m_lastClickY = ev->y_root;
    // A view that takes the focus on click gets it before the click goes out.
    if (v->m_focusOnClick && v->m_window && v->m_window->keyboardFocus() != v) v->m_window->setKeyboardFocus(v, 1);
  }
  guint mask = ev->button == 1 ? GDK_BUTTON1_MASK : ev->button == 2 ? GDK_BUTTON2_MASK : GDK_BUTTON3_MASK;
  Event* e = mouseEvent(v, down ? kEventMouseDown : kEventMouseUp, ev->x, ev->y, ev->x_root, ev->y_root, ev->state,
                        down ? mask : 0, down ? 0 : mask);
  e->set(kEventParamMouseButton, typeMouseButton, button);
  // A release repeats the count of its press. If the view never saw a press, the count is 0 and is
  // raised to 1.
  uint32_t clicks = uint32_t(std::max(1, v->m_clickCount));
  e->set(kEventParamClickCount, typeUInt32, clicks);
  deliver(v, e);
  return TRUE;
}

gboolean WindowGlue::onMotion(GtkWidget*, GdkEventMotion* ev, gpointer data) {
  View* v = static_cast<View*>(data);
  EventLoop::main()->noteUserEvent();
  // A motion event names no button, so the held buttons in its state decide between a drag and a
  // move.
  bool dragging = ev->state & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK);
  deliver(v, mouseEvent(v, dragging ? kEventMouseDragged : kEventMouseMoved, ev->x, ev->y, ev->x_root,
                        ev->y_root, ev->state));
  return TRUE;
}

gboolean WindowGlue::onScroll(GtkWidget*, GdkEventScroll* ev, gpointer data) {
  View* v = static_cast<View*>(data);
  uint16_t axis = kMouseWheelAxisY;
  int32_t delta = 0;
  switch (ev->direction) {
    case GDK_SCROLL_UP: delta = 1; break;
    case GDK_SCROLL_DOWN: delta = -1; break;
    case GDK_SCROLL_LEFT: axis = kMouseWheelAxisX; delta = 1; break;
    case GDK_SCROLL_RIGHT: axis = kMouseWheelAxisX; delta = -1; break;
    case GDK_SCROLL_SMOOTH:
      // The stronger axis wins and the other is dropped. GDK counts down and right as positive, so
      // the sign is turned: a delta_y of 2 gives -2, in line with the single steps above.
      if (std::fabs(ev->delta_x) > std::fabs(ev->delta_y)) {
        axis = kMouseWheelAxisX;
        delta = -int32_t(std::lround(ev->delta_x));
      } else {
        delta = -int32_t(std::lround(ev->delta_y));
      }
      break;
  }
  // A turn that rounds to zero is consumed without an event.
  if (delta == 0) return TRUE;
  EventLoop::main()->noteUserEvent();
  Event* e = mouseEvent(v, kEventMouseWheelMoved, ev->x, ev->y, ev->x_root, ev->y_root, ev->state);
  e->set(kEventParamMouseWheelAxis, typeMouseWheelAxis, axis);
  e->set(kEventParamMouseWheelDelta, typeSInt32, delta);
  deliver(v, e);
  return TRUE;
}

gboolean WindowGlue::onCrossing(GtkWidget*, GdkEventCrossing* ev, gpointer data) {
  View* v = static_cast<View*>(data);
  // An inferior crossing goes between the view and a child's window, so the pointer has not left
  // the view's area. Without this test, moving over a subview would look like leaving.
  if (!v->m_tracking || ev->detail == GDK_NOTIFY_INFERIOR) return FALSE;
  Event* e = mouseEvent(v, ev->type == GDK_ENTER_NOTIFY ? kEventControlTrackingAreaEntered
                                                        : kEventControlTrackingAreaExited,
                        ev->x, ev->y, ev->x_root, ev->y_root, ev->state);
  // A control event, though built like a mouse event.
  Event* c = Event::create(kEventClassControl, e->kind(), e->time());
  Point p;
  // Of the mouse event's parameters only the global location is carried over; the direct object
  // tells handlers which view was entered or left.
  if (e->get(kEventParamMouseLocation, typeHIPoint, p)) c->set(kEventParamMouseLocation, typeHIPoint, p);
  Handle h = v->handle();
  c->set(kEventParamDirectObject, typeViewRef, h);
  e->release();
  deliver(v, c);
  return FALSE;
}

}  // namespace plat
