// The main screen: the area where windows may be placed, without the desktop's
// panels and docks.
#pragma once

#include "platform/Geometry.h"

namespace plat {

// The usable area of the primary monitor in global screen coordinates
// (origin top left). False, with `bounds` empty, when no display is open.
// Call on the main thread.
bool MainScreenWorkArea(Rect& bounds);

}  // namespace plat
