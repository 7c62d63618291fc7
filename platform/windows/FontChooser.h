// The font choice behind an interface, as with files: the window system's
// font dialog (over the installed fontconfig families) once the
// application has a display; until then (tests) a headless chooser answers
// from a script and otherwise cancels.
#pragma once

#include <string>

namespace plat {

struct FontChoice {
  std::string family;  // an installed family name
  double size = 12;    // points
  bool bold = false;
  bool italic = false;
  // Further style bits a font window passes on as it was given them
  // (underline 4, outline 8, shadow 0x10, condense 0x20, extend 0x40).
  int otherStyles = 0;
};

class FontChooser {
 public:
  virtual ~FontChooser() = default;
  // Runs the dialog modally, showing the initial font; true with the
  // chosen font, false when the user cancelled.
  virtual bool Choose(const FontChoice& initial, FontChoice& chosen) = 0;
};

void SetFontChooser(FontChooser* chooser);
bool ChooseFont(const FontChoice& initial, FontChoice& chosen);

class HeadlessFontChooser {
 public:
  static void QueueAnswer(const FontChoice& font);
  static void QueueCancel();
  static void Reset();
  static FontChoice LastInitial();
  static int RequestCount();
};

// The window system's font dialog.
class FontDialogChooser : public FontChooser {
 public:
  bool Choose(const FontChoice& initial, FontChoice& chosen) override;
};

}  // namespace plat
