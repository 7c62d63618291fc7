// Internal to the window layer: the toolkit callbacks of windows and views.
#pragma once

#include <gtk/gtk.h>

#include "platform/events/EventLoop.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace plat {

// The toolkit calls the layer through these guards: an exception that a
// handler lets escape must not unwind through the toolkit's C frames. It is
// reported (EventLoop::reportEscapedException) and the callback answers
// `fallback`, the answer it gives when it has done its work.
template <auto Callback, gboolean fallback>
struct Guarded;
template <class... A, gboolean (*Callback)(A...), gboolean fallback>
struct Guarded<Callback, fallback> {
  static gboolean call(A... args) {
    gboolean result = fallback;
    EventLoop::guarded([&] { result = Callback(args...); });
    return result;
  }
};

struct WindowGlue {
  // Windows (Window.cpp).
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer window);
  static gboolean onConfigure(GtkWidget*, GdkEventConfigure*, gpointer window);
  static gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer window);
  static gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer window);
  static gboolean onKey(GtkWidget*, GdkEventKey*, gpointer window);
  static gboolean onWindowState(GtkWidget*, GdkEventWindowState*, gpointer window);
  static void frameOffset(const Window* w, double* dx, double* dy);

  // Views (View.cpp).
  static View* makeView(Window* window, View* superview, const Rect& frame);
  static gboolean onDraw(GtkWidget*, cairo_t*, gpointer view);
  static gboolean onButton(GtkWidget*, GdkEventButton*, gpointer view);
  static gboolean onMotion(GtkWidget*, GdkEventMotion*, gpointer view);
  static gboolean onScroll(GtkWidget*, GdkEventScroll*, gpointer view);
  static gboolean onCrossing(GtkWidget*, GdkEventCrossing*, gpointer view);
  static bool isLayerView(GtkWidget* widget);
};

// Modifier bits of a toolkit state word.
uint32_t modifiersFromState(guint state);
// The toolkit state mask of our modifier bits (for made-up input events).
guint stateFromModifiers(uint32_t modifiers);

}  // namespace plat
