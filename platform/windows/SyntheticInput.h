// Input made by the program itself, delivered through the toolkit exactly as
// the window system's own events are: clicks, movement and wheel turns over
// a view, key presses in a window, the window manager's close request. Used
// to drive windows without a user (tests, scripted demonstrations). Main
// thread only; the window must be shown.
#pragma once

#include <cstdint>

#include "platform/graphics/Geometry.h"

namespace plat {

class View;
class Window;

enum class MouseAction { kPress, kRelease, kMove };

// A mouse event at a point in the view's coordinates; button 1 primary,
// 2 secondary, 3 tertiary; modifiers are kShiftKey ... bits.
bool synthesizeMouse(View* view, MouseAction action, Point where, int button, uint32_t modifiers = 0);
// One wheel step up (delta > 0) or down, vertical or horizontal.
bool synthesizeWheel(View* view, Point where, int delta, bool horizontal = false);
// A key press or release of a platform key code (Keys.h).
bool synthesizeKey(Window* window, int keyCode, bool down, uint32_t modifiers = 0);
// The window manager's close request.
bool synthesizeCloseRequest(Window* window);

}  // namespace plat
