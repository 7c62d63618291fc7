// The help tag: a small window of text shown beside a hot rectangle of the
// screen (below it, or above it when the screen ends below), over every
// other window. One tag shows at a time: showing another replaces it.
// Main thread only.
#pragma once

#include <string>

#include "platform/graphics/Geometry.h"

namespace plat {

class HelpTag {
 public:
  // Shows the text (UTF-8) at the hot rectangle (screen coordinates); false
  // for an empty text or without a display.
  static bool display(const std::string& text, const Rect& hot);
  static void hide();
  static bool isShowing();
  // What the tag shows and where its window is (screen coordinates); empty
  // while none shows.
  static std::string text();
  static Rect frame();
};

}  // namespace plat
