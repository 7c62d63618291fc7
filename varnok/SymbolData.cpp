/*
 * Turns a type into text by adding 31, so that 34 gives the letter A.
 */
#include "varnok/SymbolData.h"

namespace varnok {

void SymbolData::toString(std::string& out) const {
  if (type < 0 || type > 95) return;
  if (type == NoSymbol || type == Space || type == CharUnderscore) {
    out.assign(1, '_');
    return;
  }
  out.assign(1, static_cast<char>(type + 31));
}

}  // namespace varnok
