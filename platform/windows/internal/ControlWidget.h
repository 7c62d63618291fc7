// Internal to the window layer: the toolkit widget a view shows once it is
// made a control (View::makeControl). The widget lies at the top left of the
// view's own container, beneath the view's subviews, sized to the view. The
// view's setters call update() so that the widget follows the program; the
// widget's signals report the user's actions back through the view (new
// value, command event, action procedure). Signals raised while update()
// runs are the program's own and report nothing. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "platform/windows/View.h"

namespace plat {

class ControlWidget {
 public:
  // The control of that kind for the view, its widget put into the view;
  // null for a kind without one.
  static ControlWidget* make(View* view, FourCC kind, uint32_t options);
  virtual ~ControlWidget();
  // Makes the view's control again, of the same kind, after a change that
  // needs another widget (a field turned single-line or multi-line).
  static void remake(View* view);
  // The control a view shows; null for none.
  static ControlWidget* of(const View* view) { return view ? view->m_control : nullptr; }

  FourCC kind() const { return m_kind; }
  GtkWidget* widget() const { return m_widget; }
  View* view() const { return m_view; }
  // Whether the widget is being brought in step with the view now (its
  // signals then report nothing).
  bool isUpdating() const { return m_updating; }
  // Brings the widget in step with the view: size, enabled state, and the
  // kind's value, range and text.
  void update();
  // The text colour, 0xRRGGBB, over the toolkit's (the widget's labels take
  // it too); negative for the toolkit's own. An unchanged colour does
  // nothing, so that asking again at every draw costs no redraw.
  void setTextColor(int32_t rgb);

  // What the user does, as the toolkit would report it (used by the
  // program's own input, SyntheticInput.h): a click, a new value (check
  // state, slider position, chosen tab), an arrow pressed once.
  virtual bool userClick() { return false; }
  virtual bool userSetValue(int32_t) { return false; }
  virtual bool userArrow(bool) { return false; }

  // The widget that takes the keyboard when the view is given the focus
  // (an entry); null when the view's own container takes the keys.
  virtual GtkWidget* focusWidget() const { return nullptr; }

 protected:
  ControlWidget(View* view, FourCC kind, GtkWidget* widget);
  // The kind's own part of update().
  virtual void show() = 0;
  bool updating() const { return m_updating; }
  // Reports of the user's action: the view's command (its command ID, or
  // its ID number when that is 0) to its target; the action procedure.
  void sendCommand();
  void callAction(int16_t part);
  // A value the user chose; the view's range grows to hold it.
  void takeUserValue(int32_t value);

 private:
  View* m_view;
  FourCC m_kind;
  GtkWidget* m_widget;
  bool m_updating = false;
  int32_t m_textColor = -1;
  GtkCssProvider* m_textColorStyle = nullptr;  // owned, made on first use
};

}  // namespace plat
