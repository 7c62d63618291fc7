/*
 * Rewrites one candidate in place without re-ranking; at() throws past the end.
 */
#include "varnok/ComplexSymbolData.h"

namespace varnok {

void ComplexSymbolData::update(unsigned k, SymbolType type, float surety) {
  Element& e = m_candidates.at(k);
  e.type = type;
  e.surety = surety;
}

}  // namespace varnok
