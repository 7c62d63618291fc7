#include "platform/windows/internal/ControlWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/events/Event.h"
#include "platform/events/EventLoop.h"
#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/internal/ToolkitRef.h"
#include "platform/menus/Menu.h"
#include "platform/text/TextEncoding.h"
#include "platform/windows/PopupButton.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/TextField.h"
#include "platform/windows/Window.h"
#include "platform/windows/Keys.h"
#include "platform/windows/internal/BrowserWidget.h"
#include "platform/windows/internal/WindowGlue.h"

namespace plat {

namespace {

// Texts of the Win32-style code end lines with "\r\n" or "\r".
std::string DisplayText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Signal handlers run through this guard: an exception must not unwind
// through the toolkit's C frames.
template <class Control, void (Control::*Member)()>
void Guard(GtkWidget*, gpointer self) {
  EventLoop::guarded([&] { (static_cast<Control*>(self)->*Member)(); });
}

// ---- Push button ------------------------------------------------------------

class PushButton : public ControlWidget {
 public:
  explicit PushButton(View* v) : ControlWidget(v, fourCC("Bton"), gtk_button_new()) {
    g_signal_connect(widget(), "clicked", G_CALLBACK((Guard<PushButton, &PushButton::onClicked>)), this);
  }
  bool userClick() override {
    gtk_button_clicked(GTK_BUTTON(widget()));
    return true;
  }

 protected:
  void show() override {
    gtk_button_set_label(GTK_BUTTON(widget()), DisplayText(view()->text()).c_str());
    // A label wider than the frame would widen the button past it, over the
    // controls beside it: such a button gives up most of its side padding,
    // and its label ends in an ellipsis if that is still not enough.
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget()));
    if (label == nullptr || !GTK_IS_LABEL(label)) return;
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    GtkStyleContext* style = gtk_widget_get_style_context(widget());
    static GtkCssProvider* narrow = [] {
      GtkCssProvider* p = gtk_css_provider_new();
      gtk_css_provider_load_from_data(p, "button.narrow-label { padding-left: 2px; padding-right: 2px; }", -1, nullptr);
      return p;
    }();
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(narrow), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_style_context_remove_class(style, "narrow-label");
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_width(widget(), &minimum, &natural);
    if (natural > int(view()->frame().size.width)) gtk_style_context_add_class(style, "narrow-label");
  }

 private:
  void onClicked() {
    if (!updating()) sendCommand();
  }
};

// ---- Check box --------------------------------------------------------------

class CheckBox : public ControlWidget {
 public:
  explicit CheckBox(View* v) : ControlWidget(v, fourCC("CBox"), gtk_check_button_new_with_label("")) {
    g_signal_connect(widget(), "toggled", G_CALLBACK((Guard<CheckBox, &CheckBox::onToggled>)), this);
  }
  bool userClick() override {
    gtk_button_clicked(GTK_BUTTON(widget()));
    return true;
  }
  bool userSetValue(int32_t value) override {
    GtkToggleButton* t = GTK_TOGGLE_BUTTON(widget());
    if ((value != 0) != bool(gtk_toggle_button_get_active(t)) || gtk_toggle_button_get_inconsistent(t))
      gtk_button_clicked(GTK_BUTTON(widget()));
    return true;
  }

 protected:
  void show() override {
    gtk_button_set_label(GTK_BUTTON(widget()), DisplayText(view()->text()).c_str());
    GtkToggleButton* t = GTK_TOGGLE_BUTTON(widget());
    gtk_toggle_button_set_inconsistent(t, view()->value() == 2);
    gtk_toggle_button_set_active(t, view()->value() == 1);
  }

 private:
  void onToggled() {
    if (updating()) return;
    GtkToggleButton* t = GTK_TOGGLE_BUTTON(widget());
    gtk_toggle_button_set_inconsistent(t, FALSE);
    takeUserValue(gtk_toggle_button_get_active(t) ? 1 : 0);
    sendCommand();
  }
};

// ---- Radio button -----------------------------------------------------------

// A radio button of its own: a hidden partner in its toolkit group stands
// for "not chosen", since the toolkit keeps one button of a group chosen.
class RadioButton : public ControlWidget {
 public:
  explicit RadioButton(View* v) : ControlWidget(v, fourCC("RBut"), gtk_radio_button_new_with_label(nullptr, "")) {
    m_off.reset(GTK_WIDGET(g_object_ref_sink(gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(widget())))));
    g_signal_connect(widget(), "toggled", G_CALLBACK((Guard<RadioButton, &RadioButton::onToggled>)), this);
  }
  ~RadioButton() override {
    g_signal_handlers_disconnect_by_data(widget(), this);  // the group changes below report nothing
    gtk_widget_destroy(m_off);
  }
  // A button made inside a radio group is chosen when the group's value
  // names its place.
  void joinGroup() {
    View* group = view()->superview();
    if (!group || group->controlKind() != fourCC("GBut")) return;
    int32_t place = 0;
    for (View* s : group->subviews()) {
      if (s->controlKind() == fourCC("RBut")) ++place;
      if (s == view()) break;
    }
    const int32_t chosen = place == group->value() ? 1 : 0;
    if (view()->maximum() < chosen) view()->setMaximum(chosen);
    view()->setValue(chosen);
  }
  bool userClick() override {
    gtk_button_clicked(GTK_BUTTON(widget()));
    return true;
  }
  bool userSetValue(int32_t value) override {
    if (value == 0) return false;  // the user cannot take a radio button back
    return userClick();
  }

 protected:
  void show() override {
    gtk_button_set_label(GTK_BUTTON(widget()), DisplayText(view()->text()).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(view()->value() ? widget() : m_off.get()), TRUE);
  }

 private:
  void onToggled() {
    if (updating() || !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget()))) return;
    takeUserValue(1);
    View* group = view()->superview();
    if (group && group->controlKind() == fourCC("GBut")) {
      int32_t place = 0;
      for (View* s : group->subviews()) {
        if (s->controlKind() != fourCC("RBut")) continue;
        ++place;
        if (s == view()) break;
      }
      if (group->maximum() < place) group->setMaximum(place);
      group->setValue(place);
    }
    sendCommand();
  }
  ToolkitRef<GtkWidget> m_off;
};

// ---- Radio group ------------------------------------------------------------

// Draws nothing: its value chooses among the radio buttons inside it.
class RadioGroup : public ControlWidget {
 public:
  explicit RadioGroup(View* v) : ControlWidget(v, fourCC("GBut"), gtk_event_box_new()) {
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(widget()), FALSE);
  }

 protected:
  void show() override {
    int32_t place = 0;
    for (View* s : view()->subviews()) {
      if (s->controlKind() != fourCC("RBut")) continue;
      const int32_t chosen = ++place == view()->value() ? 1 : 0;
      if (s->maximum() < chosen) s->setMaximum(chosen);
      s->setValue(chosen);
    }
  }
};

// ---- Group box and static text ------------------------------------------------

class GroupBox : public ControlWidget {
 public:
  explicit GroupBox(View* v) : ControlWidget(v, fourCC("GBox"), gtk_frame_new(nullptr)) {}

 protected:
  void show() override {
    const std::string text = DisplayText(view()->text());
    gtk_frame_set_label(GTK_FRAME(widget()), text.empty() ? nullptr : text.c_str());
  }
};

class StaticText : public ControlWidget {
 public:
  StaticText(View* v, uint32_t options) : ControlWidget(v, fourCC("STTC"), gtk_label_new(nullptr)) {
    GtkLabel* label = GTK_LABEL(widget());
    gtk_label_set_line_wrap(label, TRUE);
    gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD);
    gtk_label_set_xalign(label, options == View::kControlTextCentred ? 0.5f
                                : options == View::kControlTextRight  ? 1.0f
                                                                      : 0.0f);
    gtk_label_set_justify(label, options == View::kControlTextCentred ? GTK_JUSTIFY_CENTER
                                 : options == View::kControlTextRight  ? GTK_JUSTIFY_RIGHT
                                                                       : GTK_JUSTIFY_LEFT);
    gtk_label_set_yalign(label, 0.0f);
  }

 protected:
  void show() override { gtk_label_set_text(GTK_LABEL(widget()), DisplayText(view()->text()).c_str()); }
};

// ---- Progress bar -------------------------------------------------------------

class ProgressBar : public ControlWidget {
 public:
  explicit ProgressBar(View* v) : ControlWidget(v, fourCC("PrBr"), gtk_progress_bar_new()) {}

 protected:
  void show() override {
    const double span = double(view()->maximum()) - double(view()->minimum());
    const double fraction = span > 0 ? (double(view()->value()) - double(view()->minimum())) / span : 0;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(widget()), std::clamp(fraction, 0.0, 1.0));
  }
};

// ---- Little arrows --------------------------------------------------------------

// Two arrow buttons, up above down, filling the view; a held arrow repeats.
class LittleArrows : public ControlWidget {
 public:
  explicit LittleArrows(View* v) : ControlWidget(v, fourCC("Spin"), gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)) {
    gtk_box_set_homogeneous(GTK_BOX(widget()), TRUE);
    m_up = arrow("pan-up-symbolic");
    m_down = arrow("pan-down-symbolic");
  }
  ~LittleArrows() override { stopRepeat(); }
  bool userArrow(bool up) override {
    callAction(up ? 20 : 21);
    return true;
  }

 protected:
  void show() override {}

 private:
  GtkWidget* arrow(const char* icon) {
    GtkWidget* b = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_MENU);
    gtk_widget_set_focus_on_click(b, FALSE);
    // Arrows as small as the view: no minimum size, no padding.
    static GtkCssProvider* css = [] {
      GtkCssProvider* p = gtk_css_provider_new();
      gtk_css_provider_load_from_data(p, "button { min-height: 0; min-width: 0; padding: 0; }", -1, nullptr);
      return p;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(b), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_signal_connect(b, "button-press-event", G_CALLBACK(onPress), this);
    g_signal_connect(b, "button-release-event", G_CALLBACK(onRelease), this);
    gtk_box_pack_start(GTK_BOX(widget()), b, TRUE, TRUE, 0);
    gtk_widget_show(b);
    return b;
  }
  static gboolean onPress(GtkWidget* b, GdkEventButton* ev, gpointer data) {
    auto* self = static_cast<LittleArrows*>(data);
    if (ev->button != 1 || ev->type != GDK_BUTTON_PRESS) return FALSE;
    self->m_held = b == self->m_up ? 20 : 21;
    EventLoop::guarded([&] { self->callAction(self->m_held); });
    self->stopRepeat();
    self->m_repeat = g_timeout_add(400, onFirstRepeat, self);
    return FALSE;  // the button shows itself pressed
  }
  static gboolean onRelease(GtkWidget*, GdkEventButton*, gpointer data) {
    static_cast<LittleArrows*>(data)->stopRepeat();
    return FALSE;
  }
  static gboolean onFirstRepeat(gpointer data) {
    auto* self = static_cast<LittleArrows*>(data);
    self->m_repeat = g_timeout_add(80, onRepeat, self);
    onRepeat(data);
    return G_SOURCE_REMOVE;
  }
  static gboolean onRepeat(gpointer data) {
    auto* self = static_cast<LittleArrows*>(data);
    EventLoop::guarded([&] { self->callAction(self->m_held); });
    return G_SOURCE_CONTINUE;
  }
  void stopRepeat() {
    if (m_repeat) g_source_remove(m_repeat);
    m_repeat = 0;
  }
  GtkWidget* m_up;
  GtkWidget* m_down;
  guint m_repeat = 0;
  int16_t m_held = 0;
};

// ---- Slider -----------------------------------------------------------------------

// Lies along the longer side of the view (horizontal when square).
class Slider : public ControlWidget {
 public:
  explicit Slider(View* v)
      : ControlWidget(v, fourCC("Slid"),
                      gtk_scale_new_with_range(v->frame().size.height > v->frame().size.width ? GTK_ORIENTATION_VERTICAL
                                                                                           : GTK_ORIENTATION_HORIZONTAL,
                                               0, 1, 1)) {
    gtk_scale_set_draw_value(GTK_SCALE(widget()), FALSE);
    g_signal_connect(widget(), "value-changed", G_CALLBACK((Guard<Slider, &Slider::onChanged>)), this);
  }
  bool userSetValue(int32_t value) override {
    gtk_range_set_value(GTK_RANGE(widget()), double(value));
    return true;
  }

 protected:
  void show() override {
    const int32_t lo = std::min(view()->minimum(), view()->maximum());
    const int32_t hi = std::max(view()->minimum(), view()->maximum());
    gtk_range_set_range(GTK_RANGE(widget()), double(lo), double(hi > lo ? hi : lo + 1));
    gtk_range_set_value(GTK_RANGE(widget()), double(view()->value()));
  }

 private:
  void onChanged() {
    if (updating()) return;
    const int32_t value = int32_t(gtk_range_get_value(GTK_RANGE(widget())) + 0.5);
    if (value == view()->value()) return;
    takeUserValue(value);
    callAction(129);
  }
};

// ---- Tab control ------------------------------------------------------------------

// A notebook whose pages are empty: the controls of a page are the view's
// subviews, drawn over it.
class Tabs : public ControlWidget {
 public:
  explicit Tabs(View* v) : ControlWidget(v, fourCC("Tabs"), gtk_notebook_new()) {
    g_signal_connect(widget(), "switch-page", G_CALLBACK(onSwitch), this);
  }
  bool userSetValue(int32_t value) override {
    GtkNotebook* nb = GTK_NOTEBOOK(widget());
    if (value < 1 || value > gtk_notebook_get_n_pages(nb)) return false;
    gtk_notebook_set_current_page(nb, value - 1);
    return true;
  }

 protected:
  void show() override {
    GtkNotebook* nb = GTK_NOTEBOOK(widget());
    std::vector<std::string> labels;
    const std::string& text = view()->text();
    for (size_t start = 0; !text.empty();) {
      size_t bar = text.find('|', start);
      labels.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    const int pages = std::max<int>(int(labels.size()), std::max(0, int(view()->maximum())));
    while (gtk_notebook_get_n_pages(nb) > pages) gtk_notebook_remove_page(nb, -1);
    while (gtk_notebook_get_n_pages(nb) < pages) {
      GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      gtk_widget_show(page);
      gtk_notebook_append_page(nb, page, nullptr);
    }
    for (int i = 0; i < pages; ++i) {
      std::string label = size_t(i) < labels.size() ? labels[size_t(i)] : std::to_string(i + 1);
      gtk_notebook_set_tab_label_text(nb, gtk_notebook_get_nth_page(nb, i), label.c_str());
    }
    if (view()->value() >= 1 && view()->value() <= pages) gtk_notebook_set_current_page(nb, view()->value() - 1);
  }

 private:
  static void onSwitch(GtkNotebook*, GtkWidget*, guint page, gpointer data) {
    auto* self = static_cast<Tabs*>(data);
    if (self->updating()) return;
    EventLoop::guarded([&] { self->takeUserValue(int32_t(page) + 1); });
  }
};


// ---- Text fields ------------------------------------------------------------------

// Fields and combo boxes as low as their views (a field laid over a list's
// row is a row high): no minimum height, no padding above and below the
// text, for the named widget and the parts inside it.
constexpr const char* kCompactName = "orkenna-compact";
void MakeCompact(GtkWidget* w) {
  static bool installed = [] {
    ToolkitRef<GtkCssProvider> css(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css,
                                    "#orkenna-compact, #orkenna-compact entry, #orkenna-compact button {"
                                    " min-height: 0; padding-top: 0; padding-bottom: 0; }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return true;
  }();
  (void)installed;
  gtk_widget_set_name(w, kCompactName);
}

// Text positions: the field counts UTF-16 units, the toolkit characters.
int32_t UnitsBefore(const char* utf8, int32_t chars) {
  int32_t units = 0;
  for (const char* p = utf8; *p && chars > 0; p = g_utf8_next_char(p), --chars)
    units += g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
  return units;
}

int32_t CharsBefore(const char* utf8, int32_t units) {
  int32_t chars = 0;
  for (const char* p = utf8; *p && units > 0; p = g_utf8_next_char(p), ++chars)
    units -= g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
  return chars;
}

// Ties a toolkit entry to the field of a view: the user's typing is offered
// to the field's handlers before the entry changes (a refused change never
// reaches the entry), the changed text and the entry's selection go back to
// the field, Return accepts; the field's text and selection show in the
// entry. Used by the edit field and the combo field.
class EntryLink {
 public:
  EntryLink(ControlWidget* owner, GtkEntry* entry) : m_owner(owner), m_entry(entry) {
    // As narrow as the view: the entry asks for no width of its own.
    gtk_entry_set_width_chars(entry, 1);
    g_signal_connect(entry, "insert-text", G_CALLBACK(onInsert), this);
    g_signal_connect(entry, "delete-text", G_CALLBACK(onDelete), this);
    g_signal_connect_after(entry, "insert-text", G_CALLBACK(onInserted), this);
    g_signal_connect_after(entry, "delete-text", G_CALLBACK(onDeleted), this);
    g_signal_connect(entry, "changed", G_CALLBACK(onChanged), this);
    g_signal_connect(entry, "activate", G_CALLBACK(onActivate), this);
    g_signal_connect(entry, "notify::cursor-position", G_CALLBACK(onSelection), this);
    g_signal_connect(entry, "notify::selection-bound", G_CALLBACK(onSelection), this);
    g_signal_connect(entry, "focus-in-event", G_CALLBACK(onFocusIn), this);
    g_signal_connect(entry, "key-press-event", G_CALLBACK(onKeyPress), this);
  }
  ~EntryLink() {
    if (m_resync != 0) g_source_remove(m_resync);
    g_signal_handlers_disconnect_by_data(m_entry, this);
  }

  // The field's state into the entry (while the owner updates). Not while
  // the entry applies the user's change: the field has not taken it yet.
  void show(TextField* field) {
    if (m_editing) return;
    const std::string& text = m_owner->view()->text();
    // The entry holds at most 65,535 characters: of a longer text it shows
    // the beginning, and the user's changes are made to the whole text.
    // Only that beginning is handed over, and only when it changed.
    const char* first = text.c_str();
    const char* last = first + text.size();
    const char* cut = first;
    for (int n = 0; n < kEntryCharacters && cut < last; ++n) cut = g_utf8_next_char(cut);
    const std::string head(first, size_t(std::min(cut, last) - first));
    // The entry may keep less than it was given; what it kept of the last
    // text handed over is compared, so that an unchanged text is not handed
    // over (and laid out by the entry) again on every selection change.
    const char* shown = gtk_entry_get_text(m_entry);
    if (head != m_given || m_kept != shown) {
      gtk_entry_set_text(m_entry, head.c_str());
      shown = gtk_entry_get_text(m_entry);
      m_given = head;
      m_kept = shown;
    }
    m_partial = text != shown;
    int32_t start = 0, end = 0;
    field->selection(&start, &end);
    const gint from = CharsBefore(shown, start), to = CharsBefore(shown, end);
    gint curFrom = 0, curTo = 0;
    if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(m_entry), &curFrom, &curTo))
      curFrom = curTo = gtk_editable_get_position(GTK_EDITABLE(m_entry));
    if (curFrom != from || curTo != to) gtk_editable_select_region(GTK_EDITABLE(m_entry), from, to);
    const float align = field->justification() == TextField::kCenter  ? 0.5f
                        : field->justification() == TextField::kRight ? 1.0f
                                                                       : 0.0f;
    gtk_entry_set_alignment(m_entry, align);
  }

 private:
  TextField* field() const { return TextField::of(m_owner->view()); }
  bool ignoring() const { return m_owner->isUpdating() || !field(); }

  static void onInsert(GtkEditable* e, const gchar* text, gint length, gint* position, gpointer data) {
    auto* self = static_cast<EntryLink*>(data);
    if (self->ignoring()) return;
    bool refused = false;
    EventLoop::guarded([&] {
      const char* now = gtk_entry_get_text(self->m_entry);
      TextRange range{UnitsBefore(now, *position), 0};
      // The field's caret past the part of a long text the entry holds: the
      // entry's caret waits at its end, and the key goes where the field's is.
      int32_t selFrom = 0, selTo = 0;
      self->field()->selection(&selFrom, &selTo);
      self->m_beyond = self->m_partial && selFrom >= UnitsBefore(now, G_MAXINT);
      if (self->m_beyond) range = TextRange{selFrom, selTo - selFrom};
      const std::string added(text, length < 0 ? std::strlen(text) : size_t(length));
      refused = !self->field()->offerChange(range, added);
      self->m_change = range;
      self->m_changeText = added;
    });
    if (refused) g_signal_stop_emission_by_name(e, "insert-text");
    self->m_editing = !refused;
  }
  static void onDelete(GtkEditable* e, gint start, gint end, gpointer data) {
    auto* self = static_cast<EntryLink*>(data);
    if (self->ignoring()) return;
    bool refused = false;
    EventLoop::guarded([&] {
      const char* now = gtk_entry_get_text(self->m_entry);
      const int32_t from = UnitsBefore(now, start);
      const int32_t to = end < 0 ? UnitsBefore(now, G_MAXINT) : UnitsBefore(now, end);
      TextRange range{from, to - from};
      // Past the part of a long text the entry holds, the deletion is made
      // at the field's caret: before it when the entry deletes before its
      // caret, after it otherwise; a selection is deleted whole.
      int32_t selFrom = 0, selTo = 0;
      self->field()->selection(&selFrom, &selTo);
      const int32_t held = UnitsBefore(now, G_MAXINT);
      self->m_beyond = self->m_partial && selFrom >= held;
      if (self->m_beyond) {
        const int32_t caret = held;  // where the entry's caret waits
        if (selTo > selFrom)
          range = TextRange{selFrom, selTo - selFrom};
        else if (to <= caret)
          range = TextRange{std::max(0, selFrom - (to - from)), std::min(selFrom, to - from)};
        else
          range = TextRange{selFrom, to - from};
      }
      refused = !self->field()->offerChange(range, std::string());
      self->m_change = range;
      self->m_changeText.clear();
    });
    if (refused) g_signal_stop_emission_by_name(e, "delete-text");
    self->m_editing = !refused;
  }
  static void onChanged(GtkEditable* e, gpointer data) {
    auto* self = static_cast<EntryLink*>(data);
    if (self->ignoring()) return;
    const bool wasEditing = self->m_editing;
    self->m_editing = false;
    EventLoop::guarded([&] {
      const char* now = gtk_entry_get_text(self->m_entry);
      gint from = 0, to = 0;
      if (!gtk_editable_get_selection_bounds(e, &from, &to)) from = to = gtk_editable_get_position(e);
      const int32_t selFrom = UnitsBefore(now, from);
      const int32_t selTo = UnitsBefore(now, to);
      if (self->m_partial && wasEditing) {
        // The entry has not moved its caret yet: the caret follows the
        // change offered, after what it inserted.
        const int32_t caret = self->caretAfterChange();
        self->changeWholeText(caret, caret);
        self->resyncLater();
        return;
      }
      self->field()->takeEditedText(now, selFrom, selTo);
    });
  }
  static void onActivate(GtkEntry*, gpointer data) {
    auto* self = static_cast<EntryLink*>(data);
    if (!self->ignoring()) EventLoop::guarded([&] { self->field()->accept(); });
  }
  // The change is in (or was not made): the entry shows the field again.
  // An entry that holds only the beginning of the text and is full makes
  // no change of its own: the change goes into the whole text here.
  static void onInserted(GtkEditable*, const gchar*, gint, gint*, gpointer data) {
    auto* self = static_cast<EntryLink*>(data);
    if (self->m_editing && self->m_partial && !self->ignoring()) {
      const int32_t caret = self->caretAfterChange();
      EventLoop::guarded([&] { self->changeWholeText(caret, caret); });
      self->resyncLater();
    }
    self->m_editing = false;
  }
  static void onDeleted(GtkEditable*, gint, gint, gpointer data) { static_cast<EntryLink*>(data)->m_editing = false; }

  // Where the caret stands after the change last offered: after its text.
  int32_t caretAfterChange() const {
    return int32_t(std::min<int64_t>(m_change.location + int64_t(g_utf8_strlen(m_changeText.c_str(), -1)), INT32_MAX));
  }

  // Makes the change last offered to the field's whole text.
  void changeWholeText(int32_t selFrom, int32_t selTo) {
    std::u16string whole, added;
    const std::string& text = m_owner->view()->text();
    Utf8ToUtf16(text.data(), text.size(), whole);
    Utf8ToUtf16(m_changeText.data(), m_changeText.size(), added);
    const size_t at = std::min(size_t(std::max<int64_t>(m_change.location, 0)), whole.size());
    const size_t removed = std::min(size_t(std::max<int64_t>(m_change.length, 0)), whole.size() - at);
    whole.replace(at, removed, added);
    std::string changed;
    Utf16ToUtf8(whole.data(), whole.size(), changed);
    field()->takeEditedText(changed, selFrom, selTo);
  }
  // After a change made to the whole of a long text, the entry moves its
  // caret as if it had made the change itself: its selection is not the
  // field's until the field's state is shown in it again, once the entry is
  // done with the key.
  void resyncLater() {
    if (m_resync == 0) m_resync = g_idle_add(resync, this);
  }
  static gboolean resync(gpointer data) {
    auto* self = static_cast<EntryLink*>(data);
    self->m_resync = 0;
    EventLoop::guarded([&] { self->m_owner->update(); });
    return G_SOURCE_REMOVE;
  }
  static void onSelection(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<EntryLink*>(data);
    if (self->ignoring() || self->m_editing || self->m_resync != 0) return;
    EventLoop::guarded([&] {
      GtkEditable* e = GTK_EDITABLE(self->m_entry);
      const char* now = gtk_entry_get_text(self->m_entry);
      gint from = 0, to = 0;
      if (!gtk_editable_get_selection_bounds(e, &from, &to)) from = to = gtk_editable_get_position(e);
      self->field()->setSelection(UnitsBefore(now, from), UnitsBefore(now, to));
    });
  }
  // A click into the entry makes the view the window's keyboard focus.
  static gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<EntryLink*>(data);
    View* v = self->m_owner->view();
    EventLoop::guarded([&] {
      if (v->window() && v->window()->keyboardFocus() != v) v->window()->setKeyboardFocus(v, 1);
    });
    return FALSE;
  }

  // A key for the entry goes to the view's key filter first; a key the
  // filter takes never reaches the entry.
  static gboolean onKeyPress(GtkWidget* widget, GdkEventKey* ev, gpointer data) {
    auto* self = static_cast<EntryLink*>(data);
    View* v = self->m_owner->view();
    if (v->keyFilter() == nullptr || self->ignoring()) return FALSE;
    int code = keyCodeForKeyval(ev->keyval);
    if (code < 0 && ev->hardware_keycode) {
      guint base = 0;
      GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(widget));
      if (gdk_keymap_translate_keyboard_state(keymap, ev->hardware_keycode, GdkModifierType(0), ev->group, &base,
                                              nullptr, nullptr, nullptr))
        code = keyCodeForKeyval(base);
    }
    if (code < 0) return FALSE;
    bool taken = false;
    EventLoop::guarded([&] {
      taken = v->keyFilter()(v, code, modifiersFromState(ev->state), v->keyFilterData());
    });
    return taken ? TRUE : FALSE;
  }

  // The most characters a toolkit entry holds.
  static constexpr int kEntryCharacters = 65535;

  ControlWidget* m_owner;
  GtkEntry* m_entry;
  bool m_editing = false;  // between an accepted offer and the entry's change
  bool m_partial = false;  // the entry holds only the beginning of the text
  TextRange m_change;      // the change last offered (UTF-16 units) ...
  std::string m_changeText;  // ... and its new text
  std::string m_given, m_kept;  // the text last handed to the entry, and what it kept
  bool m_beyond = false;   // the change offered is at the field's caret past the entry's text
  guint m_resync = 0;      // the idle call that shows the field's state again
};

class EditField : public ControlWidget {
 public:
  explicit EditField(View* v) : ControlWidget(v, kTextFieldKind, gtk_entry_new()), m_link(this, GTK_ENTRY(widget())) {
    MakeCompact(widget());
  }
  GtkWidget* focusWidget() const override { return widget(); }

 protected:
  void show() override {
    if (TextField* f = TextField::of(view())) m_link.show(f);
  }

 private:
  EntryLink m_link;
};

// Ties a toolkit text view to a multi-line field, as EntryLink ties an
// entry: typing is offered to the field's handlers before the buffer
// changes, the changed text and the buffer's selection go back to the
// field; Return starts a new line. The text is shown as the field keeps it
// (its line ends "\r\n", "\r" or "\n" all end a line in the view and count
// as the characters they are), so positions agree without conversion.
class TextViewLink {
 public:
  TextViewLink(ControlWidget* owner, GtkTextView* text) : m_owner(owner), m_text(text) {
    m_buffer = gtk_text_view_get_buffer(text);
    g_signal_connect(m_buffer, "insert-text", G_CALLBACK(onInsert), this);
    g_signal_connect(m_buffer, "delete-range", G_CALLBACK(onDelete), this);
    g_signal_connect_after(m_buffer, "insert-text", G_CALLBACK(onInserted), this);
    g_signal_connect_after(m_buffer, "delete-range", G_CALLBACK(onDeleted), this);
    g_signal_connect(m_buffer, "changed", G_CALLBACK(onChanged), this);
    g_signal_connect(m_buffer, "mark-set", G_CALLBACK(onMarkSet), this);
    g_signal_connect(text, "focus-in-event", G_CALLBACK(onFocusIn), this);
  }
  ~TextViewLink() {
    g_signal_handlers_disconnect_by_data(m_buffer, this);
    g_signal_handlers_disconnect_by_data(m_text, this);
  }

  void show(TextField* field) {
    if (m_editing) return;
    const std::string& text = m_owner->view()->text();
    if (text != all()) gtk_text_buffer_set_text(m_buffer, text.c_str(), int(text.size()));
    const std::string shown = all();
    int32_t start = 0, end = 0;
    field->selection(&start, &end);
    GtkTextIter from, to;
    gtk_text_buffer_get_iter_at_offset(m_buffer, &from, CharsBefore(shown.c_str(), start));
    gtk_text_buffer_get_iter_at_offset(m_buffer, &to, CharsBefore(shown.c_str(), end));
    GtkTextIter curFrom, curTo;
    gtk_text_buffer_get_selection_bounds(m_buffer, &curFrom, &curTo);
    if (!gtk_text_iter_equal(&curFrom, &from) || !gtk_text_iter_equal(&curTo, &to))
      gtk_text_buffer_select_range(m_buffer, &from, &to);
    gtk_text_view_set_justification(m_text, field->justification() == TextField::kCenter  ? GTK_JUSTIFY_CENTER
                                            : field->justification() == TextField::kRight ? GTK_JUSTIFY_RIGHT
                                                                                           : GTK_JUSTIFY_LEFT);
  }

 private:
  TextField* field() const { return TextField::of(m_owner->view()); }
  bool ignoring() const { return m_owner->isUpdating() || !field(); }
  std::string all() const {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(m_buffer, &start, &end);
    ToolkitRef<char> text(gtk_text_buffer_get_text(m_buffer, &start, &end, TRUE));
    return std::string(text.get());
  }
  // The buffer's selection in the field's units.
  void selection(const std::string& now, int32_t* from, int32_t* to) const {
    GtkTextIter a, b;
    gtk_text_buffer_get_selection_bounds(m_buffer, &a, &b);
    *from = UnitsBefore(now.c_str(), gtk_text_iter_get_offset(&a));
    *to = UnitsBefore(now.c_str(), gtk_text_iter_get_offset(&b));
  }

  static void onInsert(GtkTextBuffer* b, GtkTextIter* at, gchar* text, gint length, gpointer data) {
    auto* self = static_cast<TextViewLink*>(data);
    if (self->ignoring()) return;
    bool refused = false;
    EventLoop::guarded([&] {
      const std::string now = self->all();
      TextRange range{UnitsBefore(now.c_str(), gtk_text_iter_get_offset(at)), 0};
      refused = !self->field()->offerChange(range, std::string(text, length < 0 ? std::strlen(text) : size_t(length)));
    });
    if (refused) g_signal_stop_emission_by_name(b, "insert-text");
    self->m_editing = !refused;
  }
  static void onDelete(GtkTextBuffer* b, GtkTextIter* start, GtkTextIter* end, gpointer data) {
    auto* self = static_cast<TextViewLink*>(data);
    if (self->ignoring()) return;
    bool refused = false;
    EventLoop::guarded([&] {
      const std::string now = self->all();
      const int32_t from = UnitsBefore(now.c_str(), gtk_text_iter_get_offset(start));
      const int32_t to = UnitsBefore(now.c_str(), gtk_text_iter_get_offset(end));
      refused = !self->field()->offerChange(TextRange{from, to - from}, std::string());
    });
    if (refused) g_signal_stop_emission_by_name(b, "delete-range");
    self->m_editing = !refused;
  }
  // The change is in (or was not made): the view shows the field again.
  static void onInserted(GtkTextBuffer*, GtkTextIter*, gchar*, gint, gpointer data) {
    static_cast<TextViewLink*>(data)->m_editing = false;
  }
  static void onDeleted(GtkTextBuffer*, GtkTextIter*, GtkTextIter*, gpointer data) {
    static_cast<TextViewLink*>(data)->m_editing = false;
  }
  static void onChanged(GtkTextBuffer*, gpointer data) {
    auto* self = static_cast<TextViewLink*>(data);
    if (self->ignoring()) return;
    self->m_editing = false;
    EventLoop::guarded([&] {
      const std::string now = self->all();
      int32_t from = 0, to = 0;
      self->selection(now, &from, &to);
      self->field()->takeEditedText(now, from, to);
    });
  }
  static void onMarkSet(GtkTextBuffer*, GtkTextIter*, GtkTextMark* mark, gpointer data) {
    auto* self = static_cast<TextViewLink*>(data);
    if (self->ignoring() || self->m_editing) return;
    if (mark != gtk_text_buffer_get_insert(self->m_buffer) && mark != gtk_text_buffer_get_selection_bound(self->m_buffer))
      return;
    EventLoop::guarded([&] {
      int32_t from = 0, to = 0;
      self->selection(self->all(), &from, &to);
      self->field()->setSelection(from, to);
    });
  }
  static gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    View* v = static_cast<TextViewLink*>(data)->m_owner->view();
    EventLoop::guarded([&] {
      if (v->window() && v->window()->keyboardFocus() != v) v->window()->setKeyboardFocus(v, 1);
    });
    return FALSE;
  }

  ControlWidget* m_owner;
  GtkTextView* m_text;
  GtkTextBuffer* m_buffer;
  bool m_editing = false;  // between an accepted offer and the buffer's change
};

// A multi-line edit field: a text view that wraps at word ends, scrolled
// when its lines outgrow the view.
class MultiLineField : public ControlWidget {
 public:
  explicit MultiLineField(View* v)
      : ControlWidget(v, kTextFieldKind, gtk_scrolled_window_new(nullptr, nullptr)),
        m_text(GTK_TEXT_VIEW(gtk_text_view_new())),
        m_link(this, m_text) {
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(widget()), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(widget()), GTK_SHADOW_IN);
    gtk_text_view_set_wrap_mode(m_text, GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(m_text, 3);
    gtk_text_view_set_right_margin(m_text, 3);
    gtk_container_add(GTK_CONTAINER(widget()), GTK_WIDGET(m_text));
    gtk_widget_show(GTK_WIDGET(m_text));
  }
  GtkWidget* focusWidget() const override { return GTK_WIDGET(m_text); }

 protected:
  void show() override {
    if (TextField* f = TextField::of(view())) m_link.show(f);
  }

 private:
  GtkTextView* m_text;
  TextViewLink m_link;
};

// An editable combo: the entry is the field, the list its items. Choosing a
// list item goes through the field (which puts the item's text into the
// entry), not through the toolkit's own copying.
class ComboField : public ControlWidget {
 public:
  explicit ComboField(View* v)
      : ControlWidget(v, kComboBoxFieldKind, gtk_combo_box_text_new_with_entry()),
        m_link(this, GTK_ENTRY(gtk_bin_get_child(GTK_BIN(widget())))) {
    MakeCompact(widget());
    // The toolkit's own handler (connected first) copies a chosen row into
    // the entry; the field does that here.
    const guint changed = g_signal_lookup("changed", GTK_TYPE_COMBO_BOX);
    if (gulong own = g_signal_handler_find(widget(), G_SIGNAL_MATCH_ID, changed, 0, nullptr, nullptr, nullptr))
      g_signal_handler_block(widget(), own);
    g_signal_connect(widget(), "changed", G_CALLBACK((Guard<ComboField, &ComboField::onChanged>)), this);
  }
  GtkWidget* focusWidget() const override { return gtk_bin_get_child(GTK_BIN(widget())); }
  bool userSetValue(int32_t index) override {
    TextField* f = TextField::of(view());
    if (!f || index < 0 || size_t(index) >= f->itemCount()) return false;
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget()), index);
    return true;
  }

 protected:
  void show() override {
    TextField* f = TextField::of(view());
    if (!f) return;
    std::vector<std::string> items(f->itemCount());
    for (size_t i = 0; i < items.size(); ++i) f->itemText(i, &items[i]);
    if (items != m_items) {
      GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(widget());
      gtk_combo_box_text_remove_all(combo);
      for (const std::string& item : items) gtk_combo_box_text_append_text(combo, item.c_str());
      m_items = std::move(items);
    }
    m_link.show(f);
  }

 private:
  void onChanged() {
    const int active = gtk_combo_box_get_active(GTK_COMBO_BOX(widget()));
    if (updating() || active < 0) return;
    if (TextField* f = TextField::of(view())) f->chooseItem(size_t(active));
  }
  EntryLink m_link;
  std::vector<std::string> m_items;
};

// ---- Popup button -------------------------------------------------------------------

// The toolkit's combo box over the items of the button's menu; its choice
// is the view's value (1-based). An item that its owner draws
// (Menu::kItemCustomDraw) shows as the picture the owner draws of it, as
// wide as the button and as high as the owner measures it.
class PopupMenuButton : public ControlWidget {
 public:
  enum { kTextColumn, kPictureColumn };
  explicit PopupMenuButton(View* v)
      : ControlWidget(v, kPopupButtonKind,
                      gtk_combo_box_new_with_model(GTK_TREE_MODEL(ToolkitRef<GtkListStore>(newStore()).get()))) {
    GtkCellLayout* layout = GTK_CELL_LAYOUT(widget());  // the combo holds the store
    GtkCellRenderer* picture = gtk_cell_renderer_pixbuf_new();
    gtk_cell_renderer_set_padding(picture, 0, 0);
    gtk_cell_layout_pack_start(layout, picture, FALSE);
    gtk_cell_layout_add_attribute(layout, picture, "pixbuf", kPictureColumn);
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    gtk_cell_layout_pack_start(layout, text, TRUE);
    gtk_cell_layout_add_attribute(layout, text, "text", kTextColumn);
    MakeCompact(widget());
    g_signal_connect(widget(), "changed", G_CALLBACK((Guard<PopupMenuButton, &PopupMenuButton::onChanged>)), this);
  }
  bool userSetValue(int32_t value) override {
    PopupButton* b = PopupButton::of(view());
    if (!b || value < 1 || value > b->menu()->countItems()) return false;
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget()), value - 1);
    return true;
  }

 protected:
  void show() override {
    PopupButton* b = PopupButton::of(view());
    if (!b) return;
    Menu* menu = b->menu();
    // Each row as it shows: its text, or the pixels of its picture.
    std::vector<std::string> rows(menu->countItems());
    std::vector<ToolkitRef<GdkPixbuf>> pictures(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const uint16_t index = uint16_t(i + 1);
      if (menu->itemAttributes(index) & Menu::kItemCustomDraw) pictures[i].reset(drawItem(menu, index));
      if (GdkPixbuf* p = pictures[i])
        rows[i] = std::string(1, '\1') + std::to_string(gdk_pixbuf_get_width(p)) + "x" +
                  std::to_string(gdk_pixbuf_get_height(p)) + ":" +
                  std::string(reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(p)), gdk_pixbuf_get_byte_length(p));
      else
        rows[i] = menu->itemText(index);
    }
    if (rows != m_rows) {
      // The rows again; the chosen row is set below.
      GtkListStore* store = GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(widget())));
      gtk_list_store_clear(store);
      for (size_t i = 0; i < rows.size(); ++i)
        gtk_list_store_insert_with_values(store, nullptr, -1, kTextColumn, pictures[i] ? "" : rows[i].c_str(),
                                          kPictureColumn, pictures[i].get(), -1);
      m_rows = std::move(rows);
    }
    const int32_t chosen = view()->value();
    const int active = chosen >= 1 && size_t(chosen) <= m_rows.size() ? chosen - 1 : -1;
    if (gtk_combo_box_get_active(GTK_COMBO_BOX(widget())) != active)
      gtk_combo_box_set_active(GTK_COMBO_BOX(widget()), active);
  }

 private:
  static GtkListStore* newStore() { return gtk_list_store_new(2, G_TYPE_STRING, GDK_TYPE_PIXBUF); }
  // The owner's picture of the item; null when the owner draws nothing.
  GdkPixbuf* drawItem(Menu* menu, uint16_t index) {
    const int width = std::max(1, int(view()->frame().size.width) - 40);  // beside the button's arrow
    int height = menu->measureItemHeight(index);
    if (height <= 0) height = std::max(1, int(view()->frame().size.height));
    ToolkitRef<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    bool drawn = false;
    {
      ToolkitRef<cairo_t> cr(cairo_create(surface));
      GraphicsContext* gc = GraphicsContext::Wrap(cr);
      const uint32_t state = menu->isItemEnabled(index) ? 0 : 3;
      drawn = gc && menu->drawItemContent(index, gc, makeRect(0, 0, width, height), state);
      if (gc) gc->release();
    }
    cairo_surface_flush(surface);
    return drawn ? gdk_pixbuf_get_from_surface(surface, 0, 0, width, height) : nullptr;
  }
  void onChanged() {
    const int active = gtk_combo_box_get_active(GTK_COMBO_BOX(widget()));
    if (updating() || active < 0 || active + 1 == view()->value()) return;
    if (PopupButton* b = PopupButton::of(view())) b->choose(uint16_t(active));
  }
  std::vector<std::string> m_rows;
};

// ---- Scroll bar -------------------------------------------------------------------------

// The toolkit's bar over the view's range; the visible part is the bar's
// view size. What the user does comes back as the parts of the bar: the
// arrows and pages move the value by one or a view size, the thumb to where
// it is dragged.
class ScrollBarWidget : public ControlWidget {
 public:
  explicit ScrollBarWidget(View* v)
      : ControlWidget(v, kScrollBarKind,
                      gtk_scrollbar_new(v->frame().size.height > v->frame().size.width ? GTK_ORIENTATION_VERTICAL
                                                                                       : GTK_ORIENTATION_HORIZONTAL,
                                        nullptr)) {
    g_signal_connect(widget(), "change-value", G_CALLBACK(onChangeValue), this);
  }
  bool userArrow(bool up) override { return scrollBy(up ? GTK_SCROLL_STEP_BACKWARD : GTK_SCROLL_STEP_FORWARD); }
  bool userSetValue(int32_t value) override {
    gboolean handled = FALSE;
    g_signal_emit_by_name(widget(), "change-value", GTK_SCROLL_JUMP, double(value), &handled);
    return true;
  }
  // A page up or down, as a click into the trough makes it.
  bool scrollBy(GtkScrollType type) {
    GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(widget()));
    gboolean handled = FALSE;
    g_signal_emit_by_name(widget(), "change-value", type, gtk_adjustment_get_value(a), &handled);
    return true;
  }

 protected:
  void show() override {
    ScrollBar* bar = ScrollBar::of(view());
    const double page = bar ? std::max(0, bar->viewSize()) : 0;
    const double lo = view()->minimum(), hi = std::max(view()->maximum(), view()->minimum());
    gtk_adjustment_configure(gtk_range_get_adjustment(GTK_RANGE(widget())), view()->value(), lo, hi + page, 1,
                             std::max(1.0, page), page);
  }

 private:
  static gboolean onChangeValue(GtkRange*, GtkScrollType type, gdouble value, gpointer data) {
    auto* self = static_cast<ScrollBarWidget*>(data);
    ScrollBar* bar = ScrollBar::of(self->view());
    if (self->updating() || !bar) return TRUE;
    EventLoop::guarded([&] {
      switch (type) {
        case GTK_SCROLL_STEP_BACKWARD: case GTK_SCROLL_STEP_UP: case GTK_SCROLL_STEP_LEFT:
          bar->pressPart(ScrollBar::kPartUp); break;
        case GTK_SCROLL_STEP_FORWARD: case GTK_SCROLL_STEP_DOWN: case GTK_SCROLL_STEP_RIGHT:
          bar->pressPart(ScrollBar::kPartDown); break;
        case GTK_SCROLL_PAGE_BACKWARD: case GTK_SCROLL_PAGE_UP: case GTK_SCROLL_PAGE_LEFT:
          bar->pressPart(ScrollBar::kPartPageUp); break;
        case GTK_SCROLL_PAGE_FORWARD: case GTK_SCROLL_PAGE_DOWN: case GTK_SCROLL_PAGE_RIGHT:
          bar->pressPart(ScrollBar::kPartPageDown); break;
        default: {
          const int32_t at = int32_t(std::lround(std::clamp(value, double(self->view()->minimum()),
                                                            double(self->view()->maximum()))));
          if (at != self->view()->value()) bar->moveThumbTo(at);
        }
      }
    });
    return TRUE;  // the bar shows the value the view keeps
  }
};

}  // namespace

ControlWidget* ControlWidget::make(View* view, FourCC kind, uint32_t options) {
  ControlWidget* c = nullptr;
  if (kind == fourCC("Bton")) c = new PushButton(view);
  else if (kind == fourCC("CBox")) c = new CheckBox(view);
  else if (kind == fourCC("RBut")) c = new RadioButton(view);
  else if (kind == fourCC("GBut")) c = new RadioGroup(view);
  else if (kind == fourCC("GBox")) c = new GroupBox(view);
  else if (kind == fourCC("STTC")) c = new StaticText(view, options);
  else if (kind == fourCC("PrBr")) c = new ProgressBar(view);
  else if (kind == fourCC("Spin")) c = new LittleArrows(view);
  else if (kind == fourCC("Slid")) c = new Slider(view);
  else if (kind == fourCC("Tabs")) c = new Tabs(view);
  else if (kind == kTextFieldKind && TextField::of(view))
    c = TextField::of(view)->singleLine() ? static_cast<ControlWidget*>(new EditField(view)) : new MultiLineField(view);
  else if (kind == kComboBoxFieldKind && TextField::of(view)) c = new ComboField(view);
  else if (kind == kPopupButtonKind && PopupButton::of(view)) c = new PopupMenuButton(view);
  else if (kind == kScrollBarKind && ScrollBar::of(view)) c = new ScrollBarWidget(view);
  else if (kind == BrowserWidget::kKind && ViewSubclass::of(view)) c = new BrowserWidget(view);
  if (!c) return nullptr;
  c->update();
  if (kind == fourCC("RBut")) {
    view->m_control = c;  // the group counts this button among its own
    static_cast<RadioButton*>(c)->joinGroup();
  }
  return c;
}

void ControlWidget::remake(View* view) {
  ControlWidget* old = of(view);
  if (!old) return;
  const FourCC kind = old->kind();
  view->m_control = nullptr;
  delete old;
  ControlWidget* c = make(view, kind, 0);
  view->m_control = c;
  // The keyboard stays with the field; taking it reports nothing (an entry
  // selects its whole text as it takes the keys), and the field's own
  // selection shows again.
  if (c && c->focusWidget() && view->window() && view->window()->keyboardFocus() == view) {
    c->m_updating = true;
    gtk_widget_grab_focus(c->focusWidget());
    c->m_updating = false;
    c->update();
  }
}

ControlWidget::ControlWidget(View* view, FourCC kind, GtkWidget* widget)
    : m_view(view), m_kind(kind), m_widget(widget) {
  GtkFixed* box = GTK_FIXED(view->nativeWidget());
  gtk_fixed_put(box, widget, 0, 0);
  // Beneath the subviews: they are put back after it.
  for (View* s : view->subviews()) {
    GtkWidget* w = GTK_WIDGET(s->nativeWidget());
    ToolkitRef<GtkWidget> moving(GTK_WIDGET(g_object_ref(w)));  // alive while it has no container
    gtk_container_remove(GTK_CONTAINER(box), w);
    gtk_fixed_put(box, w, int(s->frame().origin.x), int(s->frame().origin.y));
  }
  gtk_widget_show(widget);
}

ControlWidget::~ControlWidget() {
  g_signal_handlers_disconnect_by_data(m_widget, this);
  gtk_widget_destroy(m_widget);
  if (m_textColorStyle) g_object_unref(m_textColorStyle);
}

void ControlWidget::setTextColor(int32_t rgb) {
  if (rgb < 0) rgb = -1;
  if (rgb == m_textColor) return;
  const bool shown = m_textColor >= 0;
  m_textColor = rgb;
  GtkStyleContext* style = gtk_widget_get_style_context(m_widget);
  if (rgb < 0) {
    gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(m_textColorStyle));
    return;
  }
  if (!m_textColorStyle) m_textColorStyle = gtk_css_provider_new();
  // The colour is inherited: the labels inside buttons and boxes take it.
  char css[64];
  std::snprintf(css, sizeof css, "* { color: #%06x; }", unsigned(rgb & 0xFFFFFF));
  gtk_css_provider_load_from_data(m_textColorStyle, css, -1, nullptr);
  if (!shown)
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(m_textColorStyle),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void ControlWidget::update() {
  if (m_updating) return;
  m_updating = true;
  gtk_widget_set_size_request(m_widget, std::max(0, int(m_view->frame().size.width)),
                              std::max(0, int(m_view->frame().size.height)));
  gtk_widget_set_sensitive(m_widget, m_view->isEnabled());
  show();
  m_updating = false;
}

void ControlWidget::sendCommand() {
  Event* e = Event::create(kEventClassCommand, kEventCommandProcess, currentEventTime(), kEventAttributeUserEvent);
  HICommand command;
  command.commandID = m_view->commandID() ? m_view->commandID() : uint32_t(m_view->id().id);
  e->set(kEventParamDirectObject, typeHICommand, command);
  EventTarget* target = m_view->target()->retain();
  sendEventToEventTarget(e, target);
  target->release();
  e->release();
}

void ControlWidget::callAction(int16_t part) {
  if (View::ActionProc proc = m_view->actionProc()) proc(m_view, part);
}

void ControlWidget::takeUserValue(int32_t value) {
  if (value > m_view->maximum()) m_view->setMaximum(value);
  if (value < m_view->minimum()) m_view->setMinimum(value);
  m_view->setValue(value);
}

}  // namespace plat
