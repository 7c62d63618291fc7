// The font panel: a font window that stays beside the program instead of
// running a loop of its own. Its caller sets the font it shows and the
// target of its reports; while it shows, each font the user takes is sent
// to that target as 'font' 2 (kEventFontSelection: the size in points as
// 'fmsz', SInt16; the family's name as 'fmfm', text; the style as 'fmst',
// SInt16, bold 1 and italic 2 with the font's other styles as it was
// given them), and its closing as 'font' 1
// (kEventFontPanelClosed). The window system's panel is installed once the
// application has a display; until then a scripted panel answers: each
// time it is shown it sends the next queued step (a selection, then the
// closing unless the step keeps it open) from the main loop, so that a
// modal loop run after showing it receives them. Main thread only.
#pragma once

#include "platform/events/EventTarget.h"
#include "platform/events/FourCC.h"
#include "platform/windows/FontChooser.h"

namespace plat {

constexpr FourCC kEventClassFont = fourCC("font");
enum : uint32_t { kEventFontPanelClosed = 1, kEventFontSelection = 2 };
constexpr FourCC kEventParamFontSize = fourCC("fmsz"), kEventParamFontFamily = fourCC("fmfm"),
                 kEventParamFontStyle = fourCC("fmst"), kEventParamFontColor = fourCC("fclr");

class FontPanel {
 public:
  virtual ~FontPanel() = default;
  virtual bool isVisible() const = 0;
  // Shows the panel when it is hidden, hides it when it shows (hiding
  // sends no closing); false when it cannot be shown.
  virtual bool showHide() = 0;
  // The font the panel shows and the target of its reports (held until
  // the next call; null: none).
  virtual void setSelection(const FontChoice& font, EventTarget* target) = 0;
};

// Installs the panel of later calls (not owned); null returns to the
// scripted panel.
void SetFontPanel(FontPanel* panel);
bool IsFontPanelVisible();
bool ShowHideFontPanel();
void SetFontPanelSelection(const FontChoice& font, EventTarget* target);

class HeadlessFontPanel {
 public:
  // The next showing sends this font as the user's selection, then the
  // closing unless keepOpen.
  static void QueueSelection(const FontChoice& font, bool keepOpen = false);
  // The next showing sends only the closing.
  static void QueueClose();
  static void Reset();
  // How many times the panel was shown since the last Reset, and the font
  // it showed the last time.
  static int ShowCount();
  static FontChoice LastSelection();
};

// The window system's font window, shown without a modal loop.
class FontDialogPanel : public FontPanel {
 public:
  ~FontDialogPanel() override;
  bool isVisible() const override;
  bool showHide() override;
  void setSelection(const FontChoice& font, EventTarget* target) override;

 private:
  void* m_dialog = nullptr;  // GtkFontChooserDialog, one reference held
  FontChoice m_font;
  EventTarget* m_target = nullptr;  // retained
  friend struct FontPanelGlue;
};

}  // namespace plat
