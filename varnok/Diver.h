// Finds the next horizontal line above or below a known row by walking many
// sampled columns at once: each column passes through the ink it starts in,
// then through the paper beyond, and notes the row where ink begins again.
// When a staff line lies there, most columns land on the same few rows.
#pragma once

#include <map>
#include <memory>

#include "varnok/Image.h"
#include "varnok/Point.h"

namespace varnok {

class Diver {
 public:
  using Hits = std::map<unsigned, unsigned>;  // landing row -> columns that landed there

  // Samples the columns startColumn, startColumn + columnStep, ... below
  // width - rightMargin. rowStep is added with wrap-around: 1 dives down, the
  // largest unsigned value up. The image is not owned. A right margin beyond
  // the width or a column step of 0 is refused with std::invalid_argument.
  Diver(const Image& image, unsigned startColumn, unsigned rightMargin, unsigned columnStep, unsigned rowStep);

  // Fills the hits afresh from a dive starting at the row (ink: first channel
  // at most 200).
  void dive(unsigned startRow);
  void clear() { m_hits.clear(); }
  // Among the sampled columns, the one whose first ink (below 200) at or below
  // the row lies deepest, as (column, row); the first column among equal
  // depths; none when no column has ink there.
  std::unique_ptr<Point> diveMax(unsigned startRow) const;

  const Hits& getHits() const { return m_hits; }

 private:
  unsigned sample(unsigned x, unsigned y) const { return *m_image.data(int(x), int(y), 0); }

  const Image& m_image;
  unsigned m_startColumn;
  unsigned m_rightMargin;
  unsigned m_columnStep;
  unsigned m_rowStep;
  Hits m_hits;
};

// Names the landing row of a dive only when it clearly dominates.
class DiverInterpreter {
 public:
  static constexpr unsigned kNone = unsigned(-1);

  // Leaving out landing rows within 2 of the row, the most frequent landing
  // row when a runner-up more than 2 rows away from it has at most half its
  // count; kNone otherwise (also without such a runner-up).
  unsigned findLine(unsigned row, const Diver::Hits& hits) const;
};

}  // namespace varnok
