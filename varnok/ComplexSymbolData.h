// Ranked candidate classifications of one rectangle, best first. The number of
// candidates is fixed at construction; each candidate carries a type, a
// surety (0 to 1 for network results) and a flags word (bit 0: a letter with
// two dots above it).
#pragma once

#include <vector>

#include "varnok/Rect.h"
#include "varnok/SymbolType.h"

namespace varnok {

class ComplexSymbolData {
 public:
  struct Element {
    SymbolType type = NoSymbol;
    float surety = 0.0f;
    unsigned flags = 0;
  };

  static constexpr unsigned kUmlautFlag = 1;

  ComplexSymbolData(const Rect& rect, unsigned n) : m_rect(rect), m_candidates(n) {}
  explicit ComplexSymbolData(unsigned n) : m_candidates(n) {}

  const Rect& rect() const { return m_rect; }
  void setRect(const Rect& r) { m_rect = r; }
  unsigned size() const { return static_cast<unsigned>(m_candidates.size()); }
  const Element& candidate(unsigned k) const { return m_candidates.at(k); }
  Element& candidate(unsigned k) { return m_candidates.at(k); }
  // Sets type and surety of candidate k (the flags stay).
  void update(unsigned k, SymbolType type, float surety);

  // Candidate 0's type and surety, the "best" of the list.
  SymbolType type() const { return m_candidates.empty() ? NoSymbol : m_candidates[0].type; }
  float surety() const { return m_candidates.empty() ? 0.0f : m_candidates[0].surety; }

 private:
  Rect m_rect;
  std::vector<Element> m_candidates;
};

}  // namespace varnok
