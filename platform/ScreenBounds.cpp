/*
 * Reads the primary monitor's work area through GDK, or monitor 0's when no primary is set;
 * without a display or monitor it returns false and a default Rect.
 */
#include "platform/ScreenBounds.h"

#include <gdk/gdk.h>

namespace plat {

bool MainScreenWorkArea(Rect& bounds) {
  bounds = Rect();
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return false;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  bounds = makeRect(area.x, area.y, area.width, area.height);
  return true;
}

}  // namespace plat
