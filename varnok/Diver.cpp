/*
 * Counts where sampled columns land and picks the row that stands out. dive rebuilds m_hits, which
 * a caller hands to findLine through getHits; diveMax scans by itself and leaves the hits alone.
 */
#include "varnok/Diver.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "varnok/MapUtils.h"

namespace varnok {

namespace {
// The larger comes first because an unsigned difference would wrap.
unsigned distance(unsigned a, unsigned b) { return a > b ? a - b : b - a; }
}  // namespace

Diver::Diver(const Image& image, unsigned startColumn, unsigned rightMargin, unsigned columnStep, unsigned rowStep)
    : m_image(image),
      m_startColumn(startColumn),
      m_rightMargin(rightMargin),
      m_columnStep(columnStep),
      m_rowStep(rowStep) {
  // Both walks subtract the margin from the width, which would wrap here.
  if (rightMargin > unsigned(image.getWidth())) throw std::invalid_argument("Diver: right margin beyond the width");
  if (columnStep == 0) throw std::invalid_argument("Diver: column step 0");
}

void Diver::dive(unsigned startRow) {
  clear();
  if (m_image.getHeight() <= 0) return;
  const unsigned last = unsigned(m_image.getHeight() - 1);
  const unsigned end = unsigned(m_image.getWidth()) - m_rightMargin;
  for (unsigned x = m_startColumn; x < end; x += m_columnStep) {
    // Row 0 ends both loops, so an upward walk cannot wrap past the top; a dive started there
    // lands at once, if on ink.
    unsigned y = startRow;
    while (y != 0 && y < last && sample(x, y) <= 200) y += m_rowStep;
    while (y != 0 && y < last && sample(x, y) > 200) y += m_rowStep;
    // Inside the image the walk stopped on ink; at the first or last row it
    // counts only on ink; beyond the last row it counts without reading.
    const bool counts = y > last || sample(x, y) <= 200;
    if (counts) ++m_hits[y];
    if (x > end - m_columnStep) break;  // the next column would wrap around
  }
}

std::unique_ptr<Point> Diver::diveMax(unsigned startRow) const {
  Point best(-1, -1);
  const unsigned height = unsigned(m_image.getHeight());
  const unsigned end = unsigned(m_image.getWidth()) - m_rightMargin;
  for (unsigned x = m_startColumn; x < end; x += m_columnStep) {
    for (unsigned y = startRow; y < height; ++y) {
      if (sample(x, y) >= 200) continue;
      if (int(y) > best.y) best = Point(int(x), int(y));
      break;
    }
    if (x > end - m_columnStep) break;
  }
  if (best.x < 0) return nullptr;
  return std::make_unique<Point>(best);
}

unsigned DiverInterpreter::findLine(unsigned row, const Diver::Hits& hits) const {
  using Entry = MapUtils::MappedValueGreaterComparator<Diver::Hits>::Entry;
  // Copied out of the map, which is ordered by row, to be sorted by count.
  std::vector<Entry> entries;
  for (const auto& hit : hits)
    if (distance(hit.first, row) > 2) entries.push_back(hit);
  std::sort(entries.begin(), entries.end(), MapUtils::MappedValueGreaterComparator<Diver::Hits>());
  if (entries.empty()) return kNone;
  const Entry& best = entries.front();
  for (size_t i = 1; i < entries.size(); ++i) {
    // Rows this close belong to the same line. With 50:30, 51:20 and 80:12, row 51 is skipped, and
    // 2 * 12 <= 30 names row 50; with 80:16 the answer is kNone.
    if (distance(entries[i].first, best.first) <= 2) continue;
    return 2.0 * double(entries[i].second) <= double(best.second) ? best.first : kNone;
  }
  return kNone;
}

}  // namespace varnok
