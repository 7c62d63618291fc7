/*
 * Builds GDK events by hand and runs them through GTK's own dispatch, so that a view's signal
 * handlers see them like real input. The mouse, wheel, key and close functions fill in an event
 * and end in deliverSynthetic, which has it handled before returning. Mouse, wheel and key events
 * share one clock, and the mouse calls keep a mask of held buttons, so a press needs its matching
 * release. The three control functions bypass GDK and ask the view's ControlWidget directly.
 */
#include "platform/windows/SyntheticInput.h"

#include <gtk/gtk.h>

#include "platform/events/Event.h"
#include "platform/internal/ToolkitRef.h"
#include "platform/windows/Keys.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "platform/windows/internal/ControlWidget.h"
#include "platform/windows/internal/WindowGlue.h"

namespace plat {

// The keys the keymap hands out are one block of memory.
template <>
struct ToolkitRelease<GdkKeymapKey> {
  static void release(GdkKeymapKey* p) { g_free(p); }
};

namespace {

// Event time in milliseconds. A press, release and press in a row get 1010, 1020 and 1030, so with
// a double-click time of 400 the same button at the same place counts as a double click.
guint32 g_time = 1000;

GdkDevice* device(GdkWindow* w, bool keyboard) {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(w));
  if (!seat) return nullptr;
  return keyboard ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat);
}

// Hands a made-up event for the window to the toolkit as if it had come from
// the display, then frees it. The device is the seat's keyboard or pointer;
// a close request carries none.
enum class Device { None, Pointer, Keyboard };
void deliverSynthetic(GdkEvent* ev, GdkWindow* gdk, Device from) {
  // gdk_event_free drops a reference on the event's window, so the event must own one.
  ev->any.window = GDK_WINDOW(g_object_ref(gdk));
  ev->any.send_event = TRUE;
  if (from != Device::None) gdk_event_set_device(ev, device(gdk, from == Device::Keyboard));
  gtk_main_do_event(ev);
  gdk_event_free(ev);
}

// GDK has the middle button as 2 and the right one as 3, so 2 and 3 swap here and again in
// synthesizeMouse. Other numbers have no bit and leave the held mask as it is.
guint buttonMask(int button) {
  switch (button) {
    case 1: return GDK_BUTTON1_MASK;
    case 2: return GDK_BUTTON3_MASK;
    case 3: return GDK_BUTTON2_MASK;
    default: return 0;
  }
}

int g_buttonsDown = 0;  // toolkit masks of the buttons pressed synthetically

}  // namespace

bool synthesizeMouse(View* view, MouseAction action, Point where, int button, uint32_t modifiers) {
  if (!view) return false;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(view->nativeWidget()));
  if (!gdk) return false;
  int ox = 0, oy = 0;
  gdk_window_get_origin(gdk, &ox, &oy);
  // Read before g_buttonsDown changes, since GDK's state describes the moment before the event. A
  // primary press carries no bit of its own; the moves after it do and so arrive as drags.
  guint state = stateFromModifiers(modifiers) | guint(g_buttonsDown);
  g_time += 10;
  GdkEvent* ev;
  if (action == MouseAction::kMove) {
    ev = gdk_event_new(GDK_MOTION_NOTIFY);
    ev->motion.x = where.x;
    ev->motion.y = where.y;
    ev->motion.x_root = ox + where.x;
    ev->motion.y_root = oy + where.y;
    ev->motion.state = state;
    ev->motion.time = g_time;
  } else {
    ev = gdk_event_new(action == MouseAction::kPress ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
    ev->button.x = where.x;
    ev->button.y = where.y;
    ev->button.x_root = ox + where.x;
    ev->button.y_root = oy + where.y;
    ev->button.state = state;
    ev->button.time = g_time;
    ev->button.button = button == 2 ? 3 : button == 3 ? 2 : guint(button);
    if (action == MouseAction::kPress)
      g_buttonsDown |= int(buttonMask(button));
    else
      g_buttonsDown &= ~int(buttonMask(button));
  }
  deliverSynthetic(ev, gdk, Device::Pointer);
  return true;
}

bool synthesizeWheel(View* view, Point where, int delta, bool horizontal) {
  if (!view || delta == 0) return false;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(view->nativeWidget()));
  if (!gdk) return false;
  int ox = 0, oy = 0;
  gdk_window_get_origin(gdk, &ox, &oy);
  GdkEvent* ev = gdk_event_new(GDK_SCROLL);
  ev->scroll.x = where.x;
  ev->scroll.y = where.y;
  ev->scroll.x_root = ox + where.x;
  ev->scroll.y_root = oy + where.y;
  ev->scroll.time = (g_time += 10);
  // Only the sign of delta counts: 3 and 1 both make one step.
  ev->scroll.direction = horizontal ? (delta > 0 ? GDK_SCROLL_LEFT : GDK_SCROLL_RIGHT)
                                    : (delta > 0 ? GDK_SCROLL_UP : GDK_SCROLL_DOWN);
  deliverSynthetic(ev, gdk, Device::Pointer);
  return true;
}

bool synthesizeKey(Window* window, int keyCode, bool down, uint32_t modifiers) {
  if (!window) return false;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window->nativeWidget()));
  unsigned keyval = keyvalForKeyCode(keyCode);
  if (!gdk || !keyval) return false;
  if (modifiers & kShiftKey) keyval = gdk_keyval_to_upper(keyval);
  GdkEvent* ev = gdk_event_new(down ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
  ev->key.keyval = keyval;
  ev->key.state = stateFromModifiers(modifiers);
  ev->key.time = (g_time += 10);
  ev->key.is_modifier = modifierForKeyCode(keyCode) != 0;
  GdkKeymapKey* found = nullptr;
  gint n = 0;
  // The first key that yields the symbol lends its hardware code and group; with no such key the
  // event goes out with the symbol alone.
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(gdk)), keyval, &found, &n);
  ToolkitRef<GdkKeymapKey> keys(found);
  if (keys && n > 0) {
    ev->key.hardware_keycode = guint16(keys.get()[0].keycode);
    ev->key.group = guint8(keys.get()[0].group);
  }
  deliverSynthetic(ev, gdk, Device::Keyboard);
  return true;
}

bool synthesizeCloseRequest(Window* window) {
  if (!window) return false;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window->nativeWidget()));
  if (!gdk) return false;
  GdkEvent* ev = gdk_event_new(GDK_DELETE);
  // GTK destroys the window if no delete-event handler stops it, so it may be gone afterwards.
  deliverSynthetic(ev, gdk, Device::None);
  return true;
}

bool clickControl(View* view) {
  ControlWidget* c = ControlWidget::of(view);
  // A disabled view refuses before its control is asked.
  return c && view->isEnabled() && c->userClick();
}

bool chooseControlValue(View* view, int32_t value) {
  ControlWidget* c = ControlWidget::of(view);
  return c && view->isEnabled() && c->userSetValue(value);
}

bool pressControlArrow(View* view, bool up) {
  ControlWidget* c = ControlWidget::of(view);
  return c && view->isEnabled() && c->userArrow(up);
}

}  // namespace plat
