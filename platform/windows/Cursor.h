// The mouse cursor: theme cursors (the desktop's named cursors) and cursors
// made from two 1-bit pictures (image and mask) with a hot spot, registered
// under a name, made current by name and unregistered.
//
// A 1-bit picture is a PixMap: rowBytes bytes per row, rows from the top,
// the most significant bit of a byte its leftmost pixel. In a cursor a set
// mask bit makes the pixel opaque; the image bit then makes it black (set)
// or white (clear); a clear mask bit makes the pixel transparent.
//
// The current cursor shows on every window of the application. Without a
// display the calls still keep their records (names, the current cursor),
// so that the logic stays testable. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/events/Event.h"
#include "platform/graphics/Geometry.h"

namespace plat {

struct PixMap {
  int32_t rowBytes = 0;
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  int16_t pixelType = 0, pixelSize = 1, cmpCount = 1, cmpSize = 1;
  int32_t packSize = 0;
  uint8_t* baseAddr = nullptr;  // owned by whoever filled it
};

// A QuickDraw-style point: v down, h across.
struct CursorPoint {
  int16_t v = 0;
  int16_t h = 0;
};

// The theme cursors the system names.
enum : uint32_t {
  kThemeArrowCursor = 0,
  kThemeIBeamCursor = 4,
  kThemeCrossCursor = 5,
  kThemePointingHandCursor = 10,
  kThemeSpinningCursor = 14,
  kThemeResizeLeftRightCursor = 17,
  kThemeNotAllowedCursor = 18,
  kThemeResizeUpDownCursor = 21,
};

// Makes the theme cursor current; kNoErr, or kParamErr for an unknown one.
int32_t SetThemeCursor(uint32_t themeCursor);

// Registers a cursor from image and mask (copied) under `name`, replacing
// one of the same name; kParamErr for bad pictures (no bits, sizes that
// differ, rows too short) or an empty name.
int32_t RegisterNamedPixMapCursor(const PixMap& image, const PixMap& mask, CursorPoint hotSpot, const char* name);
// Makes the named cursor current; kParamErr when no such name is registered.
int32_t SetNamedPixMapCursor(const char* name);
// Forgets the name; kParamErr when it is not registered.
int32_t UnregisterNamedPixMapCursor(const char* name);
bool IsNamedPixMapCursorRegistered(const char* name);

// What is current: "theme:<n>" or "named:<name>" (empty before any).
std::string CurrentCursorDescription();

// The registered cursor's picture as premultiplied RGBA rows (width x
// height x 4 bytes, top row first) and its hot spot; false when unknown.
bool NamedPixMapCursorPixels(const char* name, int* width, int* height, CursorPoint* hotSpot,
                             std::basic_string<uint8_t>* rgba);

}  // namespace plat
