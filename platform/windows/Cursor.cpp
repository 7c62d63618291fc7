/*
 * Keeps a table of named cursors and a text record of the current one, and applies cursors to the
 * application's windows. Registration turns the two bit pictures into RGBA bytes at once, but the
 * toolkit cursor is built from them only when the name is first made current with a display open.
 * The record is updated before the display is looked for, so it does not depend on one.
 */
#include "platform/windows/Cursor.h"

#include <gtk/gtk.h>

#include <map>

#include "platform/internal/ToolkitRef.h"

namespace plat {
namespace {

struct NamedCursor {
  int width = 0;
  int height = 0;
  CursorPoint hotSpot;
  std::basic_string<uint8_t> rgba;
  ToolkitRef<GdkCursor> cursor;  // made on first use
};

// The table is allocated once and not deleted, so no toolkit cursor is released during static
// destruction at exit.
std::map<std::string, NamedCursor>& namedCursors() {
  static auto* table = new std::map<std::string, NamedCursor>;
  return *table;
}

std::string& current() {
  static auto* description = new std::string;
  return *description;
}

const char* themeName(uint32_t theme) {
  switch (theme) {
    case kThemeArrowCursor: return "default";
    case kThemeIBeamCursor: return "text";
    case kThemeCrossCursor: return "crosshair";
    case kThemePointingHandCursor: return "pointer";
    case kThemeSpinningCursor: return "wait";
    case kThemeResizeLeftRightCursor: return "ew-resize";
    case kThemeNotAllowedCursor: return "not-allowed";
    case kThemeResizeUpDownCursor: return "ns-resize";
    default: return nullptr;
  }
}

// Shows the cursor on every top-level window of the application.
void showEverywhere(GdkCursor* cursor) {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next) {
    // A window that is not yet realized has no GdkWindow and is passed over.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(l->data));
    if (gdk) gdk_window_set_cursor(gdk, cursor);
  }
  // Only the list is freed; it holds no references to the windows.
  g_list_free(toplevels);
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

bool bit(const PixMap& p, int x, int y) {
  // For x = 10 this reads byte 1 of the row and shifts it by 7 - 2 = 5.
  return (p.baseAddr[size_t(y) * size_t(p.rowBytes) + size_t(x / 8)] >> (7 - x % 8)) & 1;
}

}  // namespace

int32_t SetThemeCursor(uint32_t themeCursor) {
  const char* name = themeName(themeCursor);
  if (!name) return kParamErr;
  current() = "theme:" + std::to_string(themeCursor);
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return kNoErr;
  ToolkitRef<GdkCursor> cursor(gdk_cursor_new_from_name(display, name));
  // A cursor theme may lack the name; the stock left pointer then takes its place.
  if (!cursor) cursor.reset(gdk_cursor_new_for_display(display, GDK_LEFT_PTR));
  showEverywhere(cursor);
  return kNoErr;
}

int32_t RegisterNamedPixMapCursor(const PixMap& image, const PixMap& mask, CursorPoint hotSpot, const char* name) {
  if (!name || !*name || !image.baseAddr || !mask.baseAddr) return kParamErr;
  const int width = image.right - image.left;
  const int height = image.bottom - image.top;
  if (width < 1 || height < 1 || mask.right - mask.left != width || mask.bottom - mask.top != height) return kParamErr;
  // A row must hold all its pixels: 17 pixels need 3 bytes, as 2 bytes give only 16 bits.
  if (image.rowBytes * 8 < width || mask.rowBytes * 8 < width) return kParamErr;
  NamedCursor entry;
  entry.width = width;
  entry.height = height;
  entry.hotSpot = hotSpot;
  // Zero filled, so a pixel with a clear mask bit is already transparent and the loop can skip it.
  entry.rgba.assign(size_t(width) * size_t(height) * 4, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!bit(mask, x, y)) continue;
      const uint8_t level = bit(image, x, y) ? 0 : 255;
      uint8_t* px = &entry.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      px[0] = px[1] = px[2] = level;
      // Alpha is either 0 or 255, so the same bytes serve as straight alpha for the pixbuf and as
      // premultiplied alpha for NamedPixMapCursorPixels.
      px[3] = 255;
    }
  // The result is ignored, because a name not registered before is no error here.
  UnregisterNamedPixMapCursor(name);
  namedCursors()[name] = std::move(entry);
  return kNoErr;
}

int32_t SetNamedPixMapCursor(const char* name) {
  if (!name) return kParamErr;
  auto it = namedCursors().find(name);
  if (it == namedCursors().end()) return kParamErr;
  current() = std::string("named:") + name;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return kNoErr;
  NamedCursor& c = it->second;
  if (!c.cursor) {
    // The pixbuf borrows the bytes without copying them; they belong to the table entry, which
    // outlives it.
    ToolkitRef<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(c.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                           c.width, c.height, c.width * 4, nullptr,
                                                           nullptr));
    // GDK needs a hot spot inside the picture: with a width of 16, 20 becomes 15 and -3 becomes 0.
    // The entry itself keeps the values it was registered with.
    const int hx = c.hotSpot.h < 0 ? 0 : c.hotSpot.h >= c.width ? c.width - 1 : c.hotSpot.h;
    const int hy = c.hotSpot.v < 0 ? 0 : c.hotSpot.v >= c.height ? c.height - 1 : c.hotSpot.v;
    c.cursor.reset(gdk_cursor_new_from_pixbuf(display, pixbuf, hx, hy));
  }
  showEverywhere(c.cursor);
  return kNoErr;
}

int32_t UnregisterNamedPixMapCursor(const char* name) {
  if (!name) return kParamErr;
  auto it = namedCursors().find(name);
  if (it == namedCursors().end()) return kParamErr;
  namedCursors().erase(it);  // releases its cursor
  return kNoErr;
}

bool IsNamedPixMapCursorRegistered(const char* name) { return name && namedCursors().count(name) != 0; }

std::string CurrentCursorDescription() { return current(); }

bool NamedPixMapCursorPixels(const char* name, int* width, int* height, CursorPoint* hotSpot,
                             std::basic_string<uint8_t>* rgba) {
  if (!name) return false;
  auto it = namedCursors().find(name);
  if (it == namedCursors().end()) return false;
  // Each output is optional; a null pointer skips it.
  if (width) *width = it->second.width;
  if (height) *height = it->second.height;
  if (hotSpot) *hotSpot = it->second.hotSpot;
  if (rgba) *rgba = it->second.rgba;
  return true;
}

}  // namespace plat
