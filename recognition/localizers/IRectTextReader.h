// The text recogniser as the localizers see it: reads the characters inside
// one rectangle of the page's recognition image. The text module above the
// page model implements it; a page without one (none installed) reads no
// ending numbers, no measure counts and no octave marks.
#pragma once

#include <string>
#include <vector>

#include "framework/foundation/CRect.h"

class IRectTextReader {
 public:
  // One recognised character (or group), in reading order.
  struct TText {
    CRect rect;                // page pixels, right and bottom exclusive
    std::string text;          // what was recognised, empty when rejected
    std::string alternatives;  // the best guesses of a rejected character
  };

  virtual ~IRectTextReader() = default;
  // The characters found in the rectangle, in the recogniser's order.
  virtual void ReadRect(const CRect& rect, std::vector<TText>& out) const = 0;
};
