/*
 * Grows a region of equal samples from a seed as horizontal runs and reports its bounding
 * rectangle. The run method fixes the area, inserts the seed's run, then walks m_runs as a queue,
 * looking for touching runs on the row above and the row below. Each accepted run goes both into
 * m_runs, to be expanded later, and into m_rows, which keeps it from being found again. The
 * helpers clip to m_area, so it has to be set before they are called. The searches for a black
 * point are static and use none of this state.
 */
#include "recognition/recognizers/FloodFill.h"

#include <algorithm>

namespace orkenna {

// Holds one list of runs per image row, so a row number indexes m_rows directly. The image is kept
// by reference and must outlive this object.
FloodFill::FloodFill(const varnok::Image& image)
    : m_image(image), m_rows(size_t(std::max(image.getHeight(), 0))) {}

void FloodFill::clear() {
  for (auto& row : m_rows) row.clear();
  m_runs.clear();
  m_area = varnok::Rect();
}

FloodFill::Span FloodFill::extendHorizontally(varnok::Point p) const {
  const unsigned v = Sample(p.x, p.y);
  int first = p.x, last = p.x;
  while (first - 1 >= m_area.x && Sample(first - 1, p.y) == v) --first;
  while (last + 1 <= m_area.right() && Sample(last + 1, p.y) == v) ++last;
  return Span(first, last);
}

// The caller sizes removed to last - first + 1 entries. Widening a run by one column loses
// nothing: runs are maximal, so the column beside one holds another value or lies outside the
// area.
void FloodFill::difference(int row, int first, int last, std::vector<bool>& removed) const {
  for (const Span& s : m_rows[size_t(row)])
    for (int x = std::max(s.first - 1, first); x <= std::min(s.second + 1, last); ++x) removed[size_t(x - first)] = true;
}

void FloodFill::findNewScanlines(const Scanline& run, int direction, std::vector<Span>& out) const {
  const int n = run.first + direction;
  if (n < 0 || n >= m_image.getHeight()) return;
  // One extra column on each side makes diagonal neighbours count as connected: a run over columns
  // 5 to 8 probes columns 4 to 9.
  const int first = std::max(run.second.first - 1, m_area.x), last = std::min(run.second.second + 1, m_area.right());
  if (last < first) return;
  std::vector<bool> removed(size_t(last - first + 1), false);
  difference(n, first, last, removed);
  const unsigned v = Sample(run.second.first, run.first);
  for (int x = first; x <= last; ++x) {
    if (removed[size_t(x - first)] || Sample(x, n) != v) continue;
    const Span s = extendHorizontally(varnok::Point(x, n));
    out.push_back(s);
    // A run may reach far beyond the probed columns; jumping to its end keeps it from being
    // reported twice.
    x = s.second;
  }
}

void FloodFill::insertScanline(int row, Span span) {
  m_rows[size_t(row)].push_back(span);
  m_runs.push_back(Scanline(row, span));
}

// The new runs must be ordered from left to right, since just the first and the last are used to
// widen the box. A false result means the limit is exceeded and the fill must stop.
bool FloodFill::updateMbrDimensions(Box& box, int row, const std::vector<Span>& newRuns) const {
  if (!newRuns.empty()) {
    box.left = std::min(box.left, newRuns.front().first);
    box.right = std::max(box.right, newRuns.back().second);
    box.top = std::min(box.top, row);
    box.bottom = std::max(box.bottom, row);
  }
  if (sizeLimit.cx == 0 && sizeLimit.cy == 0) return true;
  return box.right - box.left + 1 <= sizeLimit.cx && box.bottom - box.top + 1 <= sizeLimit.cy;
}

varnok::Rect FloodFill::run(varnok::Point seed, const varnok::Rect* area) {
  clear();
  if (!m_image.contains(seed)) return varnok::Rect();
  m_area = area ? *area : varnok::Rect(0, 0, m_image.getWidth(), m_image.getHeight());
  // The area never reaches beyond the image.
  const int x0 = std::max(m_area.x, 0), y0 = std::max(m_area.y, 0);
  const int x1 = std::min(m_area.xEnd(), m_image.getWidth()), y1 = std::min(m_area.yEnd(), m_image.getHeight());
  m_area = varnok::Rect(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
  Box box{seed.x, seed.y, seed.x, seed.y};
  const Span first = extendHorizontally(seed);
  if (!updateMbrDimensions(box, seed.y, {first})) return varnok::Rect();
  insertScanline(seed.y, first);
  std::vector<Span> fresh;
  // Indexing is required because insertScanline appends to m_runs during the loop. The run is
  // copied for the same reason: a reallocation would leave a reference dangling.
  for (size_t i = 0; i < m_runs.size(); ++i) {
    const Scanline r = m_runs[i];
    for (int direction : {-1, 1}) {
      const int n = r.first + direction;
      // findNewScanlines checks rows against the image alone, so the area's top and bottom are
      // enforced here.
      if (direction < 0 ? n < m_area.y : n > m_area.bottom()) continue;
      fresh.clear();
      findNewScanlines(r, direction, fresh);
      if (!updateMbrDimensions(box, n, fresh)) return varnok::Rect();
      for (const Span& s : fresh) insertScanline(n, s);
    }
  }
  // The box is inclusive, hence the added one: columns 3 to 7 give a width of 5.
  return varnok::Rect(box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1);
}

namespace {

bool Ink(const varnok::Image& image, int x, int y) { return *image.data(x, y, 0) == 0; }

// Clips to the image; without overlap the width or height becomes 0, so the scanning loops read
// nothing.
varnok::Rect OnImage(const varnok::Image& image, const varnok::Rect& r) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.xEnd(), image.getWidth()), y1 = std::min(r.yEnd(), image.getHeight());
  return varnok::Rect(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
}

}  // namespace

varnok::Point FloodFill::FindBlackPointFromTop(const varnok::Image& image, const varnok::Rect& rect) {
  const varnok::Rect r = OnImage(image, rect);
  for (int y = r.y; y < r.yEnd(); ++y)
    for (int x = r.x; x < r.xEnd(); ++x)
      if (Ink(image, x, y)) return varnok::Point(x, y);
  return varnok::Point(-1, -1);
}

varnok::Point FloodFill::FindBlackPointFromBottom(const varnok::Image& image, const varnok::Rect& rect) {
  const varnok::Rect r = OnImage(image, rect);
  for (int y = r.yEnd() - 1; y >= r.y; --y)
    for (int x = r.x; x < r.xEnd(); ++x)
      if (Ink(image, x, y)) return varnok::Point(x, y);
  return varnok::Point(-1, -1);
}

varnok::Point FloodFill::FindBlackPointFromCenter(const varnok::Image& image, const varnok::Rect& rect) {
  const varnok::Rect r = OnImage(image, rect);
  varnok::Point p = rect.middlePoint();
  auto inside = [&](const varnok::Point& q) { return r.contains(q.x, q.y); };
  if (inside(p) && Ink(image, p.x, p.y)) return p;
  static const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
  // Two turns share each leg length: right 1, down 1, left 2, up 2, right 3. The growing legs must
  // eventually leave the clipped rectangle, which ends the loop.
  for (int leg = 1;; ++leg)
    for (int turn = 0; turn < 2; ++turn) {
      const int d = ((leg - 1) * 2 + turn) % 4;
      for (int k = 0; k < leg; ++k) {
        p.x += dx[d], p.y += dy[d];
        if (!inside(p)) return varnok::Point(-1, -1);
        if (Ink(image, p.x, p.y)) return p;
      }
    }
}

}  // namespace orkenna
