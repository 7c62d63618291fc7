/*
 * Shows one GTK popup window with a wrapped label and places it near a rectangle of the screen.
 * The two static widget pointers are the whole state: display creates the widgets on first use and
 * reuses them, hide destroys them, and the queries read from them or answer empty values.
 */
#include "platform/windows/HelpTag.h"

#include <gtk/gtk.h>

namespace plat {

namespace {

GtkWidget* g_tag = nullptr;    // the tag's popup window, while one shows
GtkWidget* g_label = nullptr;  // its text

}  // namespace

bool HelpTag::display(const std::string& text, const Rect& hot) {
  if (text.empty() || !gdk_display_get_default()) return false;
  if (!g_tag) {
    g_tag = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_type_hint(GTK_WINDOW(g_tag), GDK_WINDOW_TYPE_HINT_TOOLTIP);
    gtk_style_context_add_class(gtk_widget_get_style_context(g_tag), GTK_STYLE_CLASS_TOOLTIP);
    g_label = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(g_label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(g_label), 40);
    gtk_container_set_border_width(GTK_CONTAINER(g_tag), 4);
    gtk_container_add(GTK_CONTAINER(g_tag), g_label);
    gtk_widget_show(g_label);
  }
  gtk_label_set_text(GTK_LABEL(g_label), text.c_str());
  // Measured after the text is set, since the natural size depends on it.
  GtkRequisition size;
  gtk_widget_get_preferred_size(g_tag, nullptr, &size);
  // Below the hot rectangle, or above it when the screen ends below.
  int x = int(hot.origin.x), y = int(hot.origin.y + hot.size.height) + 2;
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display_get_default(), x, y);
  if (monitor) {
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // For a hot rectangle at y 1000, 20 high, y starts at 1022; a tag 30 high would end at 1052,
    // so in a work area ending at 1040 it moves up to 968.
    if (y + size.height > area.y + area.height) y = int(hot.origin.y) - size.height - 2;
    if (x + size.width > area.x + area.width) x = area.x + area.width - size.width;
  }
  // A reused window would otherwise keep the size of a longer earlier text.
  gtk_window_resize(GTK_WINDOW(g_tag), size.width, size.height);
  gtk_window_move(GTK_WINDOW(g_tag), x, y);
  gtk_widget_show(g_tag);
  return true;
}

void HelpTag::hide() {
  if (!g_tag) return;
  gtk_widget_destroy(g_tag);
  // Both are cleared together, as the label dies with its window.
  g_tag = g_label = nullptr;
}

bool HelpTag::isShowing() { return g_tag != nullptr; }

std::string HelpTag::text() { return g_label ? gtk_label_get_text(GTK_LABEL(g_label)) : ""; }

Rect HelpTag::frame() {
  if (!g_tag) return Rect();
  int x = 0, y = 0, w = 0, h = 0;
  gtk_window_get_position(GTK_WINDOW(g_tag), &x, &y);
  gtk_window_get_size(GTK_WINDOW(g_tag), &w, &h);
  return makeRect(x, y, w, h);
}

}  // namespace plat
