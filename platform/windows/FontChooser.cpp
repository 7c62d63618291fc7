/*
 * Sends font requests to the installed chooser, held in an atomic pointer, or to a scripted one
 * when the pointer is null. FontDialogChooser is the GTK chooser: it turns the initial font into a
 * Pango description, runs the dialog modally and turns the answer back. The HeadlessFontChooser
 * calls all act on the one scripted chooser's answers.
 */
#include "platform/windows/FontChooser.h"

#include <gtk/gtk.h>

#include <atomic>

#include "platform/internal/ToolkitRef.h"
#include "platform/windows/Window.h"
#include "platform/windows/internal/ModalDialog.h"
#include "platform/windows/internal/ScriptedAnswers.h"

namespace plat {
namespace {

class FontChooserHeadless : public FontChooser {
 public:
  bool Choose(const FontChoice& initial, FontChoice& chosen) override { return m_answers.Choose(initial, chosen); }
  ScriptedAnswers<FontChoice> m_answers;
};

FontChooserHeadless& TheFontChooserHeadless() {
  static FontChooserHeadless chooser;
  return chooser;
}

std::atomic<FontChooser*> g_fontChooser{nullptr};

}  // namespace

void SetFontChooser(FontChooser* chooser) { g_fontChooser.store(chooser); }

bool ChooseFont(const FontChoice& initial, FontChoice& chosen) {
  FontChooser* chooser = g_fontChooser.load();
  return (chooser ? chooser : &TheFontChooserHeadless())->Choose(initial, chosen);
}

void HeadlessFontChooser::QueueAnswer(const FontChoice& font) { TheFontChooserHeadless().m_answers.QueueAnswer(font); }

void HeadlessFontChooser::QueueCancel() { TheFontChooserHeadless().m_answers.QueueCancel(); }

void HeadlessFontChooser::Reset() { TheFontChooserHeadless().m_answers.Reset(); }

FontChoice HeadlessFontChooser::LastInitial() { return TheFontChooserHeadless().m_answers.LastInitial(); }

int HeadlessFontChooser::RequestCount() { return TheFontChooserHeadless().m_answers.RequestCount(); }

bool FontDialogChooser::Choose(const FontChoice& initial, FontChoice& chosen) {
  GtkWindow* parent = nullptr;
  if (Window* focus = Window::userFocusWindow())
    if (focus->isVisible()) parent = GTK_WINDOW(focus->nativeWidget());
  GtkWidget* dialog = gtk_font_chooser_dialog_new(nullptr, parent);
  // Held past its destruction, until the answer has been read.
  ToolkitRef<GtkWidget> held(GTK_WIDGET(g_object_ref(dialog)));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  ToolkitRef<PangoFontDescription> start(pango_font_description_new());
  // An empty family stays unset in the description instead of being passed as an empty name.
  if (!initial.family.empty()) pango_font_description_set_family(start, initial.family.c_str());
  // Pango counts sizes in 1/1024 point: 10.5 becomes 10752, and dividing by PANGO_SCALE below
  // gives 10.5 again.
  pango_font_description_set_size(start, int(initial.size * PANGO_SCALE));
  pango_font_description_set_weight(start, initial.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(start, initial.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(dialog), start);
  const int response = runDialogModally(GTK_DIALOG(dialog));
  bool ok = false;
  // The font dialog's Select button answers OK, not ACCEPT as the file dialogs' buttons do.
  if (response == GTK_RESPONSE_OK) {
    ToolkitRef<PangoFontDescription> d(gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(dialog)));
    if (d) {
      // Without a family in the description, chosen keeps the one it came with; otherStyles is not
      // written at all.
      if (const char* family = pango_font_description_get_family(d)) chosen.family = family;
      chosen.size = double(pango_font_description_get_size(d)) / PANGO_SCALE;
      // Weights fold into one flag: semibold (600) and heavier read as bold, medium (500) does
      // not. Oblique counts as italic in the same way.
      chosen.bold = pango_font_description_get_weight(d) >= PANGO_WEIGHT_SEMIBOLD;
      chosen.italic = pango_font_description_get_style(d) != PANGO_STYLE_NORMAL;
      ok = true;
    }
  }
  gtk_widget_destroy(dialog);
  return ok;
}

}  // namespace plat
