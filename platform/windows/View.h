// Views on GTK: rectangles inside a window, nested in a tree, each with an
// event target (whose parent is the superview's, the content view's being
// the window's). The layer's own views draw nothing themselves: their draw
// callback sends 'cntl' 4 with a drawing context (a GraphicsContext over the
// toolkit's cairo context, origin at the view's top-left, y downwards) to
// the target. Mouse events over a view go to its target as 'mous' events
// (down 1, up 2, moved 5, dragged 6, wheel 10) carrying the global mouse
// location, the window-relative location, button, click count and
// modifiers; leaving a view with a tracking area sends 'cntl' 24. Frames are
// relative to the superview. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/events/Event.h"
#include "platform/graphics/Geometry.h"
#include "platform/windows/Handles.h"

namespace plat {

class EventTarget;
class GraphicsContext;
class Image;
class ControlWidget;
class ViewSubclass;
class Window;

struct ViewID {
  FourCC signature = 0;
  int32_t id = 0;
};

class View {
 public:
  // A new visible view embedded in the superview.
  static View* create(View* superview, const Rect& frame);
  static View* fromHandle(Handle h);
  static bool isValid(Handle h) { return fromHandle(h) != nullptr; }

  // Sends 'cntl' 1001 to the view and then disposes its subviews the same
  // way; removes it from its superview; deletes the object.
  void dispose();

  Handle handle() const { return m_handle; }
  EventTarget* target() const { return m_target; }
  Window* window() const { return m_window; }
  View* superview() const { return m_super; }
  const std::vector<View*>& subviews() const { return m_subviews; }
  View* firstSubview() const { return m_subviews.empty() ? nullptr : m_subviews.front(); }
  View* nextView() const;
  View* previousView() const;
  // Moves the view (with its subviews) into another superview of the same
  // window, at the end of its subviews.
  bool addSubview(View* view);

  Rect frame() const { return m_frame; }
  // Sends 'cntl' 154 when the frame changes.
  void setFrame(const Rect& frame);
  // The frame's origin in window coordinates.
  Point originInWindow() const;
  // Converts between two views of one window; null stands for the window.
  static Point convertPoint(Point p, const View* from, const View* to);
  // The deepest visible view under a point in window coordinates, starting
  // at this view; null when the point is outside it.
  View* viewAt(Point windowPoint);

  void setVisible(bool visible);
  // Visible itself and all its superviews.
  bool isVisible() const;
  void setEnabled(bool enabled);
  bool isEnabled() const { return m_enabled; }
  void setActive(bool active) { m_active = active; }
  bool isActive() const { return m_active; }

  ViewID id() const { return m_id; }
  void setID(ViewID id) { m_id = id; }
  uint32_t commandID() const { return m_commandID; }
  void setCommandID(uint32_t id) { m_commandID = id; }
  // The kind of a view: 0 for the layer's plain views; the makers of
  // control views set theirs ('sbar' a scroll bar, 'datb' a data browser).
  FourCC kind() const { return m_kind; }
  void setKind(FourCC kind) { m_kind = kind; }

  // The control value and its range (a scroll bar's position ...). The
  // value is kept within minimum .. maximum (both 0 until set); a change of
  // the value, also one that a new range forces, sends 'cntl' 151.
  int32_t value() const { return m_value; }
  int32_t minimum() const { return m_minimum; }
  int32_t maximum() const { return m_maximum; }
  void setValue(int32_t value);
  void setMinimum(int32_t minimum);
  void setMaximum(int32_t maximum);

  // The text the view shows: a control's title or contents, UTF-8. The
  // layer's plain views only keep it.
  const std::string& text() const { return m_text; }
  void setText(const std::string& utf8);

  // Makes the view show a toolkit control of a kind (the control kinds of
  // the dialog layouts: 'Bton' push button, 'CBox' check box, 'RBut' radio
  // button, 'GBut' radio group, 'GBox' group box, 'STTC' static text, 'PrBr'
  // progress bar, 'Spin' little arrows, 'Slid' slider, 'Tabs' tab control).
  // The control fills the view, lies beneath its subviews and follows the
  // view's value, range, text, enabled state and frame; what the user does
  // on it comes back through the view:
  //  - push button: a command event (the view's command ID, or its ID
  //    number when that is 0) to the view's target;
  //  - check box, radio button: the new value (check 0 or 1), then the
  //    command as for a push button; a radio button inside a radio group
  //    makes the group's value its 1-based place among the group's radio
  //    buttons and clears the others;
  //  - slider: the new value, then the action procedure with part 129;
  //  - little arrows: the action procedure with part 20 (up) or 21 (down),
  //    repeated while the arrow is held;
  //  - tab control: the new value (the chosen tab, 1-based); the tab labels
  //    are the view's text split at '|' (numbered when it has fewer).
  //
  // The layer's own control halves (ViewSubclass) make their views show a
  // widget too, under their own kinds: 'etxt' an entry, 'cbbx' a combo box
  // with an entry (TextField), 'popb' a combo box of the menu's items
  // (PopupButton), 'sbar' a scroll bar (ScrollBar), 'datb' a list with
  // columns (DataBrowser). Their widgets show what the class half keeps
  // (setNeedsDisplay brings them in step) and hand the user's typing,
  // choices, scrolling and presses to it.
  // `options` for static text: kControlTextCentred or kControlTextRight.
  // False for an unknown kind or a view that already shows a control.
  bool makeControl(FourCC kind, uint32_t options = 0);
  enum : uint32_t { kControlTextCentred = 1, kControlTextRight = 2 };
  // The kind given to makeControl; 0 for none.
  FourCC controlKind() const;
  // The colour the control's widget draws its text in, 0xRRGGBB; a negative
  // value gives the widget back the toolkit's own. Nothing for a view
  // without a control.
  void setControlTextColor(int32_t rgb);

  // Controls that track the mouse over their parts (the arrows, pages and
  // thumb of a scroll bar) call the action procedure with the part tracked.
  using ActionProc = void (*)(View* view, int16_t part);
  void setActionProc(ActionProc proc) { m_actionProc = proc; }
  ActionProc actionProc() const { return m_actionProc; }

  // The thickness of the layer's scroll bars, regular and small.
  static constexpr double kScrollBarWidth = 15;
  static constexpr double kSmallScrollBarWidth = 11;
  // Finds a view below this one (depth first) with this ID.
  View* findByID(ViewID id);

  // Sees the keys pressed in the view's text entry before the entry does
  // (a field that plays on Space, say), held keys' repeats too: the
  // platform key code and the modifier bits; true consumes the key, false
  // lets the entry type it. Null removes the filter.
  using KeyFilter = bool (*)(View* view, int keyCode, uint32_t modifiers, void* data);
  void setKeyFilter(KeyFilter filter, void* data) {
    m_keyFilter = filter;
    m_keyFilterData = data;
  }
  KeyFilter keyFilter() const { return m_keyFilter; }
  void* keyFilterData() const { return m_keyFilterData; }

  // A click into the view gives it the window's keyboard focus first.
  void setFocusOnClick(bool focus) { m_focusOnClick = focus; }
  bool focusOnClick() const { return m_focusOnClick; }

  // Enter and leave reports ('cntl' 23 and 24).
  void enableTracking() { m_tracking = true; }
  bool isTracking() const { return m_tracking; }

  // Also brings the view's control widget in step with the view.
  void setNeedsDisplay();
  void setNeedsDisplayInRect(const Rect& r);
  // Takes back what is pending: nothing (or nothing within r) of the view is
  // drawn for the requests made so far.
  void clearNeedsDisplay();
  void clearNeedsDisplayInRect(const Rect& r);
  // Draws pending changes now.
  void render();

  // A drawing context straight onto the view on screen, outside its draw
  // callback (origin at the view's top left, y downwards), with one
  // reference for the caller; what it draws stays until the view is next
  // redrawn. Null while the view is not on screen.
  GraphicsContext* createDirectContext();

  // A picture of the view drawn off screen: the view's draw event is sent
  // with a context over a bitmap of its size (its handlers and subclass draw
  // as on screen, subviews are left out); the view's frame goes to
  // outFrame. One reference for the caller; null for an empty view.
  Image* createOffscreenImage(Rect* outFrame);

  // Reads what the view shows on screen: width x height RGBA pixels, rows
  // from the top. False when it is not on screen.
  bool capture(std::vector<uint8_t>* rgba, int* width, int* height) const;
  // The view's pixels as the window system holds them once what is pending
  // is drawn (what the screen shows; nothing is drawn afresh), as RGBA
  // rows; false when the view is not shown.
  bool captureShown(std::vector<uint8_t>* rgba, int* width, int* height) const;

  void* nativeWidget() const { return m_widget; }

 private:
  friend class Window;
  friend class ViewSubclass;
  friend struct WindowGlue;
  friend class ControlWidget;
  View() = default;
  ~View();
  void disposeTree(bool detachFromSuper);

  Handle m_handle = 0;
  EventTarget* m_target = nullptr;
  Window* m_window = nullptr;
  View* m_super = nullptr;
  std::vector<View*> m_subviews;
  void* m_widget = nullptr;
  Rect m_frame;
  ViewID m_id;
  uint32_t m_commandID = 0;
  FourCC m_kind = 0;
  int32_t m_value = 0;
  int32_t m_minimum = 0;
  int32_t m_maximum = 0;
  std::string m_text;
  ActionProc m_actionProc = nullptr;
  KeyFilter m_keyFilter = nullptr;
  void* m_keyFilterData = nullptr;
  ViewSubclass* m_subclass = nullptr;  // owned
  ControlWidget* m_control = nullptr;  // owned
  bool m_visible = true;
  bool m_enabled = true;
  bool m_active = true;
  bool m_tracking = false;
  bool m_focusOnClick = false;
  // Click counting.
  uint32_t m_lastClickTime = 0;
  double m_lastClickX = 0, m_lastClickY = 0;
  int m_lastClickButton = 0;
  int m_clickCount = 0;
};

}  // namespace plat
