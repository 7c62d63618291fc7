// One classification: the rectangle classified, its best class and the
// surety of that class. All-zero is the answer of a network that is not loaded.
#pragma once

#include <string>

#include "varnok/Rect.h"
#include "varnok/SymbolType.h"

namespace varnok {

struct SymbolData {
  Rect rect;
  SymbolType type = NoSymbol;
  float surety = 0.0f;

  SymbolData() = default;
  SymbolData(const Rect& r, SymbolType t, float s) : rect(r), type(t), surety(s) {}

  // The one-character text of a character type ("_" for 0, 1 and the
  // underscore itself); any type above 95 or negative leaves out unchanged.
  void toString(std::string& out) const;
};

}  // namespace varnok
