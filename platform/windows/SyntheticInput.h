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

// The user's actions on a view's control (View::makeControl), reported as
// the toolkit reports them: a click on a button, check box or radio button;
// a new value chosen (a check box's check, a radio button chosen, a slider's
// position, a tab, 1-based); one press of the up or down arrow of little
// arrows. False when the view shows no control that takes the action.
bool clickControl(View* view);
bool chooseControlValue(View* view, int32_t value);
bool pressControlArrow(View* view, bool up);

}  // namespace plat
