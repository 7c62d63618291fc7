// The colour choice behind an interface, as with files: the window system's
// colour dialog once the application has a display; until then (tests) a
// headless chooser answers from a script and otherwise cancels. Colours are
// 16 bits a component, as the framework's colour records give them.
#pragma once

#include <cstdint>

namespace plat {

struct RGB16 {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
};

class ColorChooser {
 public:
  virtual ~ColorChooser() = default;
  // Runs the dialog modally, showing the initial colour; true with the
  // chosen colour, false when the user cancelled or nothing was chosen.
  virtual bool Choose(const RGB16& initial, RGB16& chosen) = 0;
};

// Installs the chooser of later dialogs (not owned); null returns to the
// headless chooser.
void SetColorChooser(ColorChooser* chooser);
bool ChooseColor(const RGB16& initial, RGB16& chosen);

class HeadlessColorChooser {
 public:
  // The next dialog answers this colour.
  static void QueueAnswer(const RGB16& colour);
  // The next dialog is cancelled.
  static void QueueCancel();
  static void Reset();
  // The initial colour of the last dialog answered; how many were.
  static RGB16 LastInitial();
  static int RequestCount();
};

// The window system's colour dialog.
class ColorDialogChooser : public ColorChooser {
 public:
  bool Choose(const RGB16& initial, RGB16& chosen) override;
};

}  // namespace plat
