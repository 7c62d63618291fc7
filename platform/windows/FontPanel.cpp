/*
 * Keeps the program's one current font panel and reports the user's choices as events to a target.
 * The free functions go to the installed panel or, without one, to a scripted panel that plays
 * queued steps from a timer. Both panels hold the font last set and a reference to the target, and
 * both report through ReportFont, the selection before the closing. Set the font and target before
 * showing, because showing presents the font held at that moment.
 */
#include "platform/windows/FontPanel.h"

#include <gtk/gtk.h>

#include <cmath>
#include <deque>
#include <string>
#include <utility>

#include "platform/events/Event.h"
#include "platform/events/EventLoop.h"
#include "platform/internal/ToolkitRef.h"
#include "platform/windows/Window.h"

namespace plat {

namespace {

// The font as the user's selection, to the target.
void SendSelection(EventTarget* target, const FontChoice& font) {
  Event* e = Event::create(kEventClassFont, kEventFontSelection, currentEventTime());
  // The event carries whole points, rounded with halves away from zero: 10.5 is sent as 11.
  e->set(kEventParamFontSize, typeSInt16, int16_t(std::lround(font.size)));
  e->setParameter(kEventParamFontFamily, typeChar, font.family.data(), font.family.size());
  // The mask keeps bits 2 to 6 of otherStyles, so bold and italic come from their flags alone: a
  // bold, upright font with otherStyles 7 sends 4 | 1 = 5.
  e->set(kEventParamFontStyle, typeSInt16,
         int16_t((font.bold ? 1 : 0) | (font.italic ? 2 : 0) | (font.otherStyles & ~3 & 0x7F)));
  sendEventToEventTarget(e, target);
  e->release();
}

void SendClosed(EventTarget* target) {
  Event* e = Event::create(kEventClassFont, kEventFontPanelClosed, currentEventTime());
  sendEventToEventTarget(e, target);
  e->release();
}

// Holds a target for the time of a report (the report may end the holder).
void ReportFont(EventTarget* target, bool select, const FontChoice& font, bool close) {
  if (!target) return;
  target->retain();
  // The target was passed by value, so if its selection handler sets another target on the panel,
  // the closing still goes to the one that got the selection.
  EventLoop::guarded([&] {
    if (select) SendSelection(target, font);
    if (close) SendClosed(target);
  });
  target->release();
}

class FontPanelHeadless : public FontPanel {
 public:
  // One scripted answer; as it stands by default it closes the panel without a selection.
  struct Step {
    bool select = false;
    FontChoice font;
    bool close = true;
  };
  ~FontPanelHeadless() override { setTarget(nullptr); }
  bool isVisible() const override { return m_visible; }
  bool showHide() override {
    m_visible = !m_visible;
    if (!m_visible) return true;
    ++m_shown;
    m_shownFont = m_font;
    if (!m_script.empty()) {
      // Showing takes one step out of the script, so steps queued afterwards wait for a later
      // showing.
      m_pending.push_back(m_script.front());
      m_script.pop_front();
      // From the main loop, as the user's input would come.
      EventLoop::main()->installTimer(0, 0, Fire, this);
    }
    return true;
  }
  void setSelection(const FontChoice& font, EventTarget* target) override {
    m_font = font;
    setTarget(target);
  }
  void setTarget(EventTarget* target) {
    // Retained before the old one is released, so setting the same target again cannot drop its
    // last reference in between.
    if (target) target->retain();
    if (m_target) m_target->release();
    m_target = target;
  }
  static void Fire(EventLoopTimerRef timer, void* data) {
    auto* self = static_cast<FontPanelHeadless*>(data);
    EventLoop::removeTimer(timer);
    // Reset may have emptied the queue while this timer was still waiting.
    if (self->m_pending.empty()) return;
    const Step step = self->m_pending.front();
    // Taken out before the visibility check, so a step whose panel was hidden in the meantime is
    // used up and not played later.
    self->m_pending.pop_front();
    if (!self->m_visible) return;  // hidden before the user acted
    // Cleared before the report, so the target finds the panel closed and may show it again from
    // its handler.
    if (step.close) self->m_visible = false;
    FontChoice font = step.font;
    font.otherStyles = self->m_font.otherStyles;  // the panel has no say in them
    ReportFont(self->m_target, step.select, font, step.close);
  }

  std::deque<Step> m_script, m_pending;
  bool m_visible = false;
  int m_shown = 0;
  FontChoice m_font, m_shownFont;
  EventTarget* m_target = nullptr;
};

FontPanelHeadless& TheFontPanelHeadless() {
  static FontPanelHeadless panel;
  return panel;
}

FontPanel* g_panel = nullptr;

FontPanel& Panel() { return g_panel ? *g_panel : TheFontPanelHeadless(); }

}  // namespace

void SetFontPanel(FontPanel* panel) { g_panel = panel; }
bool IsFontPanelVisible() { return Panel().isVisible(); }
bool ShowHideFontPanel() { return Panel().showHide(); }
void SetFontPanelSelection(const FontChoice& font, EventTarget* target) { Panel().setSelection(font, target); }

void HeadlessFontPanel::QueueSelection(const FontChoice& font, bool keepOpen) {
  TheFontPanelHeadless().m_script.push_back(FontPanelHeadless::Step{true, font, !keepOpen});
}

void HeadlessFontPanel::QueueClose() { TheFontPanelHeadless().m_script.push_back(FontPanelHeadless::Step{false, {}, true}); }

void HeadlessFontPanel::Reset() {
  FontPanelHeadless& h = TheFontPanelHeadless();
  h.m_script.clear();
  h.m_pending.clear();
  h.m_visible = false;
  h.m_shown = 0;
  h.m_font = h.m_shownFont = FontChoice{};
  h.setTarget(nullptr);
}

int HeadlessFontPanel::ShowCount() { return TheFontPanelHeadless().m_shown; }

FontChoice HeadlessFontPanel::LastSelection() { return TheFontPanelHeadless().m_shownFont; }

// ---- The window system's panel ----------------------------------------------

struct FontPanelGlue {
  // Starts from the fallback so that what the dialog does not give survives: otherStyles always,
  // the family when the description has none.
  static FontChoice Chosen(GtkFontChooser* chooser, const FontChoice& fallback) {
    FontChoice font = fallback;
    if (ToolkitRef<PangoFontDescription> d{gtk_font_chooser_get_font_desc(chooser)}) {
      if (const char* family = pango_font_description_get_family(d)) font.family = family;
      font.size = double(pango_font_description_get_size(d)) / PANGO_SCALE;
      font.bold = pango_font_description_get_weight(d) >= PANGO_WEIGHT_SEMIBOLD;
      font.italic = pango_font_description_get_style(d) != PANGO_STYLE_NORMAL;
    }
    return font;
  }
  // Loads the font into the dialog without showing it; a size of 10.5 goes in as 10752 Pango
  // units.
  static void Show(GtkWidget* dialog, const FontChoice& font) {
    ToolkitRef<PangoFontDescription> start(pango_font_description_new());
    if (!font.family.empty()) pango_font_description_set_family(start, font.family.c_str());
    pango_font_description_set_size(start, int(font.size * PANGO_SCALE));
    pango_font_description_set_weight(start, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(start, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(dialog), start);
  }
  // "Select" takes the font; any answer closes the panel.
  static void OnResponse(GtkDialog* dialog, gint response, gpointer data) {
    auto* panel = static_cast<FontDialogPanel*>(data);
    const bool select = response == GTK_RESPONSE_OK;
    // The held font changes on a selection alone; after any other answer the next showing starts
    // from the previous font.
    if (select) panel->m_font = Chosen(GTK_FONT_CHOOSER(dialog), panel->m_font);
    // Hidden before the report, so the target sees isVisible as false. The report comes last
    // because its handlers may destroy the panel, which must not be touched afterwards.
    gtk_widget_hide(GTK_WIDGET(dialog));
    ReportFont(panel->m_target, select, panel->m_font, true);
  }
};

FontDialogPanel::~FontDialogPanel() {
  if (m_dialog) {
    // The panel's reference, given up once the dialog is destroyed.
    ToolkitRef<GtkWidget> held(GTK_WIDGET(std::exchange(m_dialog, nullptr)));
    // Disconnected before the destruction, so no response can reach OnResponse with a panel that
    // is going away.
    g_signal_handlers_disconnect_by_data(held, this);
    gtk_widget_destroy(held);
  }
  if (m_target) m_target->release();
}

bool FontDialogPanel::isVisible() const { return m_dialog && gtk_widget_get_visible(GTK_WIDGET(m_dialog)); }

bool FontDialogPanel::showHide() {
  if (isVisible()) {
    // Hiding the widget gives no response, so the target hears of no closing.
    gtk_widget_hide(GTK_WIDGET(m_dialog));
    return true;
  }
  // Built at the first showing and kept for later ones; the extra reference keeps m_dialog valid
  // until the destructor.
  if (!m_dialog) {
    GtkWidget* dialog = gtk_font_chooser_dialog_new(nullptr, nullptr);
    if (!dialog) return false;
    m_dialog = g_object_ref(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    // Closing the window is an answer (the dialog's own handling keeps the
    // window), hidden by the response.
    g_signal_connect(dialog, "response", G_CALLBACK(FontPanelGlue::OnResponse), this);
  }
  // Loaded at each showing, since setSelection on a hidden panel just stores the font.
  FontPanelGlue::Show(GTK_WIDGET(m_dialog), m_font);
  gtk_window_present(GTK_WINDOW(m_dialog));
  return true;
}

void FontDialogPanel::setSelection(const FontChoice& font, EventTarget* target) {
  m_font = font;
  if (target) target->retain();
  if (m_target) m_target->release();
  m_target = target;
  // A panel already on screen changes at once; this does not bring it to the front.
  if (isVisible()) FontPanelGlue::Show(GTK_WIDGET(m_dialog), m_font);
}

}  // namespace plat
