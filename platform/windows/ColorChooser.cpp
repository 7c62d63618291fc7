/*
 * Routes a colour request to the installed chooser, or to a scripted one when none is installed.
 * The toolkit version converts 16-bit components to fractions for the dialog and back again for
 * the answer. The scripted version keeps its answers and its record of requests in one shared
 * object, which the static test functions reach as well.
 */
#include "platform/windows/ColorChooser.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/windows/Window.h"
#include "platform/internal/ToolkitRef.h"
#include "platform/windows/internal/ModalDialog.h"
#include "platform/windows/internal/ScriptedAnswers.h"

namespace plat {
namespace {

class ColorChooserHeadless : public ColorChooser {
 public:
  bool Choose(const RGB16& initial, RGB16& chosen) override { return m_answers.Choose(initial, chosen); }
  ScriptedAnswers<RGB16> m_answers;
};

ColorChooserHeadless& TheColorChooserHeadless() {
  static ColorChooserHeadless chooser;
  return chooser;
}

// Null stands for the scripted chooser.
std::atomic<ColorChooser*> g_colorChooser{nullptr};

// Clamping first keeps the cast in range; 0.5 becomes 32767.5 and rounds to 32768, and 1.0 gives
// 65535.
uint16_t Component(double v) { return uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

}  // namespace

void SetColorChooser(ColorChooser* chooser) { g_colorChooser.store(chooser); }

bool ChooseColor(const RGB16& initial, RGB16& chosen) {
  // The pointer is read once, so the test and the call use the same chooser even if another is
  // installed meanwhile.
  ColorChooser* chooser = g_colorChooser.load();
  return (chooser ? chooser : &TheColorChooserHeadless())->Choose(initial, chosen);
}

void HeadlessColorChooser::QueueAnswer(const RGB16& colour) { TheColorChooserHeadless().m_answers.QueueAnswer(colour); }

void HeadlessColorChooser::QueueCancel() { TheColorChooserHeadless().m_answers.QueueCancel(); }

void HeadlessColorChooser::Reset() { TheColorChooserHeadless().m_answers.Reset(); }

RGB16 HeadlessColorChooser::LastInitial() { return TheColorChooserHeadless().m_answers.LastInitial(); }

int HeadlessColorChooser::RequestCount() { return TheColorChooserHeadless().m_answers.RequestCount(); }

bool ColorDialogChooser::Choose(const RGB16& initial, RGB16& chosen) {
  GtkWindow* parent = nullptr;
  // A hidden or absent focus window leaves the dialog without a parent.
  if (Window* focus = Window::userFocusWindow())
    if (focus->isVisible()) parent = GTK_WINDOW(focus->nativeWidget());
  GtkWidget* dialog = gtk_color_chooser_dialog_new(nullptr, parent);
  // Held past its destruction, until the answer has been read.
  ToolkitRef<GtkWidget> held(GTK_WIDGET(g_object_ref(dialog)));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
  GdkRGBA rgba{initial.red / 65535.0, initial.green / 65535.0, initial.blue / 65535.0, 1.0};
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
  const int response = runDialogModally(GTK_DIALOG(dialog));
  bool ok = false;
  // The caller's colour is written only on OK; any other response leaves it untouched.
  if (response == GTK_RESPONSE_OK) {
    GdkRGBA out;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &out);
    chosen = RGB16{Component(out.red), Component(out.green), Component(out.blue)};
    ok = true;
  }
  gtk_widget_destroy(dialog);
  return ok;
}

}  // namespace plat
