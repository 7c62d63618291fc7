// A text reader for tests: answers every rectangle with the characters it
// was given, placed relative to the rectangle's top-left corner, and keeps
// the rectangles it was asked to read.
#pragma once

#include <string>
#include <vector>

#include "recognition/localizers/IRectTextReader.h"

struct ScriptedTextReader : IRectTextReader {
  struct Char {
    std::string text, alternatives;
    int dx = 0, dy = 0, width = 8, height = 12;
  };
  std::vector<Char> chars;
  // When set, the characters are placed at this rectangle instead.
  bool absolute = false;
  CRect at{0, 0, 0, 0};
  mutable std::vector<CRect> asked;

  void ReadRect(const CRect& rect, std::vector<TText>& out) const override {
    asked.push_back(rect);
    for (const Char& c : chars) {
      const CRect r = absolute ? at
                               : CRect(rect.left + c.dx, rect.top + c.dy, rect.left + c.dx + c.width,
                                       rect.top + c.dy + c.height);
      out.push_back(TText{r, c.text, c.alternatives});
    }
  }
};
