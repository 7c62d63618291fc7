// What the text-line pipeline hands to its caller: lines top to bottom, each
// with its words left to right, each word with its symbols in order. The
// symbols are shared with the caller's symbol list.
#pragma once

#include <memory>
#include <vector>

#include "varnok/Rect.h"
#include "varnok/SymbolData.h"

namespace varnok {

struct TextWord {
  std::vector<std::shared_ptr<SymbolData>> symbols;
  Rect rect;
};

struct TextLine {
  Rect rect;
  std::vector<std::shared_ptr<TextWord>> words;
};

using TextLines = std::vector<std::shared_ptr<TextLine>>;

}  // namespace varnok
