// What the page-image object's display geometry asks of a native window: its
// client rectangle and scroll positions. The window half of the framework
// sits above the image library, so it (or the application) installs an
// implementation; without one a window has no client area and no scrolling.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/WinTypes.h"

class IGearWindow {
 public:
  virtual ~IGearWindow() = default;
  // The client area of the window (left and top 0); FALSE when the handle
  // names no window.
  virtual BOOL GetClientRect(HWND window, RECT* rect) = 0;
  // The position of the window's horizontal (0) or vertical (1) scroll bar.
  virtual int GetScrollPos(HWND window, int bar) = 0;
};

// The installed window access (not owned), or null.
void SetGearWindow(IGearWindow* window);
IGearWindow* GetGearWindow();
