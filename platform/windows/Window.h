// Top-level windows on GTK. Each window has an event target (whose parent
// is the application target), a content view filling its content area, a
// handle in the registry, a place in the layer's window order (front first),
// and a keyboard-focus view. Bounds are in global coordinates; "window
// coordinates" are relative to the top-left of the structure (the frame the
// window manager draws, which equals the content when there is none).
//
// The window turns the toolkit's signals into events on its target:
// 'wind' 72 (close request; standard handling disposes the window, or asks
// the application to quit for a window that quits on close), 'wind' 73 when
// it is disposed, 'wind' 5/6 on activation, 22/23 on showing and hiding,
// 86/87 on collapsing and expanding, 26/27 around bounds changes, and raw
// key events ('keyb' 1 to 4) sent to the keyboard-focus view (which passes
// what it leaves on to the window). Used on the main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/events/Event.h"
#include "platform/graphics/Geometry.h"
#include "platform/windows/Handles.h"

namespace plat {

class EventTarget;
class View;

class Window {
 public:
  enum Class { kDocumentWindow, kFloatingWindow, kModalWindow, kPlainWindow };
  // Attribute bits.
  enum : uint32_t {
    kCloseBox = 0x1,
    kZoomBox = 0x6,
    kCollapseBox = 0x8,
    kResizable = 0x10,
    kNoActivates = 0x20000,
    kNoTitleBar = 0x200,
  };
  // Regions for getBounds.
  enum Region { kTitleBarRegion = 0, kZoomBoxRegion = 3, kGrowRegion = 6, kCollapseBoxRegion = 7,
                kStructureRegion = 32, kContentRegion = 33 };

  // A new hidden window whose content has the given global bounds; null
  // without a display.
  static Window* create(Class windowClass, uint32_t attributes, const Rect& contentBounds);
  static Window* fromHandle(Handle h);
  static bool isValid(Handle h) { return fromHandle(h) != nullptr; }

  // Sends 'wind' 73, disposes the views, destroys the toolkit window and
  // the handle, and deletes the object.
  void dispose();

  Handle handle() const { return m_handle; }
  EventTarget* target() const { return m_target; }
  View* contentView() const { return m_content; }
  Class windowClass() const { return m_class; }
  uint32_t attributes() const { return m_attributes; }

  void setTitle(const std::string& utf8);
  std::string title() const;

  void show();
  void hide();
  bool isVisible() const;
  void collapse(bool collapsed);
  bool isCollapsed() const { return m_collapsed; }

  // Brings the window to the front of the window order and activates it.
  void select();
  // The activation state (highlighting); sends 'wind' 5 or 6 on a change.
  void setActive(bool active);
  bool isActive() const { return m_active; }
  void setModal(bool modal);

  // kNoErr, or kWindowRegionCodeInvalidErr for a region the window lacks.
  int32_t getBounds(Region region, Rect* out) const;
  // Structure or content bounds; sends 'wind' 26 (whose handlers may change
  // the bounds) before and 'wind' 27 after the change.
  int32_t setBounds(Region region, const Rect& bounds);

  // Window order, front first, over the windows of the layer.
  static Window* frontWindow();
  Window* nextWindow() const;
  Window* previousWindow() const;
  static Window* activeNonFloatingWindow();

  // The window that receives keys; the active window unless set.
  static Window* userFocusWindow();
  static void setUserFocusWindow(Window* window);

  // The view that gets key events first, or null for the window itself.
  View* keyboardFocus() const { return m_focus; }
  // Part 0 clears the focus; any other part gives it to the view. The views
  // losing and gaining it receive 'cntl' 7 with the part.
  bool setKeyboardFocus(View* view, int16_t part);

  // Closing this window through the window manager asks the application to
  // quit instead (the main window).
  void setQuitsOnClose(bool quits) { m_quitsOnClose = quits; }
  bool quitsOnClose() const { return m_quitsOnClose; }

  // Draws pending changes at once.
  void update();

  // Lets the user move the window with the mouse from a press at this
  // screen point (the window manager follows the pointer until release).
  // Counts the drags begun, for tests.
  void beginMoveDrag(Point screen);
  int moveDragsBegun() const { return m_moveDrags; }
  // Lets the user resize the window by its bottom edge from a press at this
  // screen point. Counts the drags begun, for tests.
  void beginBottomResizeDrag(Point screen);
  int resizeDragsBegun() const { return m_resizeDrags; }
  // Shows or hides the title bar and frame the window manager draws.
  void setDecorated(bool decorated);

  // The usable bounds of the main screen (without panels); false without a
  // display.
  static bool desktopWorkArea(Rect* out);

  // The toolkit's window (a GtkWidget*), for the layer's own glue.
  void* nativeWidget() const { return m_widget; }

 private:
  friend class View;
  friend struct WindowGlue;
  Window() = default;
  ~Window();

  Handle m_handle = 0;
  EventTarget* m_target = nullptr;
  View* m_content = nullptr;
  View* m_focus = nullptr;
  void* m_widget = nullptr;
  Class m_class = kDocumentWindow;
  uint32_t m_attributes = 0;
  Rect m_bounds;  // content, global
  bool m_visible = false;
  bool m_collapsed = false;
  bool m_active = false;
  int m_resizeDrags = 0;
  int m_moveDrags = 0;
  bool m_quitsOnClose = false;
  bool m_disposing = false;
};

}  // namespace plat
