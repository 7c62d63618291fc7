/*
 * Traces each staff line of a page as a row of one-column ink runs. The run-length search follows
 * straight lines between the stave's cut points and takes in each column the run on the expected
 * row, or a thin one close by; thick runs are left out, so a line can have gaps. The other set()
 * groups ready segments instead. Both replace m_lines, indexed by stave and then line, and the
 * look-ups read it by binary search, so the segments of a line must run from left to right.
 */
#include "recognition/recognizers/StaffLinesLocalizer.h"

#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/recognizers/StaveCutGeometry.h"

void StaffLinesLocalizer::set(const CRLE& rle) {
  m_lines.clear();
  // Counting stops at the first stave without a description, so the indexes in m_lines match the
  // page's stave numbers.
  int count = 0;
  while (count < 64 && m_page.GetLocStave(count) && m_page.GetLocStave(count)->GetParams().GetStaveDescr()) ++count;
  m_lines.resize(size_t(count));
  const int pageHeight = rle.PageHeight();
  for (int s = 0; s < count; ++s) {
    const CLocStaveParams& params = m_page.GetLocStave(s)->GetParams();
    const StaveDescr* d = params.GetStaveDescr();
    // The first cut sets the number of lines for the whole stave; stavecut::GetLine extends a
    // later cut that has fewer. A stave with a single cut gets its lines, but they stay empty, as
    // segments need two points.
    const int lines = std::clamp(d->cut[0].lineCount, 0, kMaxCutLines);
    const int cuts = std::clamp(d->w[StaveDescr::kCutCount], 1, kMaxCuts);
    m_lines[size_t(s)].resize(size_t(lines));
    for (int j = 0; j < lines; ++j) {
      std::vector<std::pair<int, int>> points;
      for (int k = 0; k < cuts; ++k) points.emplace_back(d->cut[k].x, stavecut::GetLine(d->cut[k], j));
      findAndInsertLine(rle, pageHeight, points, d->w[StaveDescr::kSpacing] / 2, m_lines[size_t(s)][size_t(j)]);
    }
  }
}

void StaffLinesLocalizer::findAndInsertLine(const CRLE& rle, int pageHeight,
                                            const std::vector<std::pair<int, int>>& points, int maxThickness,
                                            std::vector<varnok::Rect>& out) {
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const int x0 = points[i].first, y0 = points[i].second, x1 = points[i + 1].first, y1 = points[i + 1].second;
    // Spreads the rows evenly over the columns. From (0, 50) to (100, 53) there are four rows, and
    // y stays 50 up to column 25 and becomes 51 at 26. With equal rows the quotient is below one
    // and truncates to zero, so the sign does not matter.
    const int s = y1 - y0 < 1 ? -1 : 1;
    // The right cut's column is left to the next pair of points, so no column is entered twice.
    for (int x = x0; x < x1; ++x) {
      const int y = y0 + ((std::abs(y1 - y0) + 1) * s * (x - x0)) / (x1 - x0 + 1);
      if (y < 0 || y >= pageHeight) continue;
      int16_t top = int16_t(y), bottom = 0;
      int runTop, runBottom;
      if (rle.GetYSectionForPoint(x, &top, &bottom) == 0 && bottom > top) {
        runTop = top, runBottom = bottom;
      } else {
        // Row y is on paper here; without a usable lower end the paper is taken to reach the
        // bottom of the page.
        if (bottom <= top) bottom = int16_t(pageHeight);
        if (!findNeighbourLine(rle, pageHeight, maxThickness, x, y, top, bottom, &runTop, &runBottom)) continue;
      }
      if (runBottom - runTop <= maxThickness) out.push_back(varnok::Rect(x, runTop, 1, runBottom - runTop));
    }
  }
}

bool StaffLinesLocalizer::findNeighbourLine(const CRLE& rle, int pageHeight, int maxThickness, int x, int y, int top,
                                            int bottom, int* runTop, int* runBottom) {
  // The ink run holding a probe row; a dummy far off the page outside it.
  auto runAt = [&](int row, int* a0, int* a1) {
    *a0 = -3000, *a1 = -2000;
    if (row < 0 || row >= pageHeight) return;
    int16_t t = int16_t(row), b = 0;
    if (rle.GetYSectionForPoint(x, &t, &b) == 0 && b > t) *a0 = t, *a1 = b;
  };
  int a0, a1, b0, b1;
  runAt(top - 1, &a0, &a1);
  runAt(bottom, &b0, &b1);
  // dA and dB are the distances from y to the runs above and below. The tolerance is two thirds of
  // T but at least 2: T = 6 allows 4 rows, T = 2 allows 2.
  const int T = maxThickness, dA = y - a1, dB = b0 - y, tol = 2 * T > 5 ? 2 * T / 3 : 2;
  auto pick = [&](int r0, int r1) {
    *runTop = r0, *runBottom = r1;
    return true;
  };
  // A run above that is too thick leaves only the one below. When both are thin the nearer wins,
  // and a tie goes to the one above; if the nearer is out of tolerance, the other is not tried.
  if (a1 - a0 + 1 > T) return dB <= tol && b1 - b0 + 1 <= T ? pick(b0, b1) : false;
  if (b1 - b0 + 1 <= T && dA > dB) return dB <= tol ? pick(b0, b1) : false;
  return dA <= tol ? pick(a0, a1) : false;
}

void StaffLinesLocalizer::set(const std::vector<varnok::Rect>& segments) {
  m_lines.clear();
  const varnok::Rect* first = nullptr;
  int staveNumber = -1;
  for (const varnok::Rect& r : segments) {
    if (first && r.verticalIntersection(*first) > 0 && !m_lines.empty() && !m_lines.back().empty()) {
      m_lines.back().back().push_back(r);
      continue;
    }
    int index = -1;
    const CRect cr(r.x, r.y, r.xEnd(), r.yEnd());
    m_page.GetLocStave(cr, &index);
    // A new stave starts whenever the page's index changes, so positions in m_lines follow the
    // order of the segments and not the page's numbering.
    if (m_lines.empty() || index != staveNumber) {
      m_lines.emplace_back();
      m_lines.back().reserve(5);
      staveNumber = index;
    }
    m_lines.back().emplace_back(1, r);
    first = &m_lines.back().back().front();
  }
}

int StaffLinesLocalizer::getNStaffLines(int stave) const {
  return stave >= 0 && size_t(stave) < m_lines.size() ? int(m_lines[size_t(stave)].size()) : 0;
}

// An index out of range throws, whereas getNStaffLines answers 0.
const std::vector<varnok::Rect>& StaffLinesLocalizer::getLine(int stave, int line) const {
  return m_lines.at(size_t(stave)).at(size_t(line));
}

std::pair<int, int> StaffLinesLocalizer::getLinePart(const std::vector<varnok::Rect>& segments,
                                                     std::pair<int, int> columns) {
  // The binary searches need the right edges in ascending order. The result (0, -1) makes a loop
  // from first to last run zero times.
  auto byRight = [](const varnok::Rect& a, int x) { return a.right() < x; };
  const auto a = std::lower_bound(segments.begin(), segments.end(), columns.first, byRight);
  if (a == segments.end()) return {0, -1};
  const auto b = std::lower_bound(segments.begin(), segments.end(), columns.second, byRight);
  const int last = b == segments.end() ? int(segments.size()) - 1 : int(b - segments.begin());
  return {int(a - segments.begin()), last};
}

// Takes the topmost stave whose last line reaches the rectangle's top and the lowest whose first
// line starts no deeper than its bottom. A rectangle in the gap between staves 0 and 1 gives (1,
// 0), which callers read as none. Staves without segments under the columns are passed over.
std::pair<int, int> StaffLinesLocalizer::findStavesIntersectedByRect(const varnok::Rect& rect) const {
  const std::pair<int, int> cols(rect.x, rect.right());
  const int n = int(m_lines.size());
  int first = -1, last = -1;
  for (int s = 0; s < n && first < 0; ++s) {
    if (m_lines[size_t(s)].empty()) continue;
    const auto& line = m_lines[size_t(s)].back();
    const auto part = getLinePart(line, cols);
    if (part.first > part.second) continue;
    int lowest = -1;
    for (int i = part.first; i <= part.second; ++i) lowest = std::max(lowest, line[size_t(i)].bottom());
    if (lowest >= rect.y) first = s;
  }
  for (int s = n - 1; s >= 0 && last < 0; --s) {
    if (m_lines[size_t(s)].empty()) continue;
    const auto& line = m_lines[size_t(s)].front();
    const auto part = getLinePart(line, cols);
    if (part.first > part.second) continue;
    int highest = 1 << 30;
    for (int i = part.first; i <= part.second; ++i) highest = std::min(highest, line[size_t(i)].y);
    if (highest <= rect.bottom()) last = s;
  }
  if (first < 0 || last < 0) return {0, -1};
  return {first, last};
}

// The runs are appended with no mark of their stave or line, and a gap in the columns does not end
// a run, since only positions in the line count.
void StaffLinesLocalizer::fill(const varnok::Rect& rect, std::vector<std::pair<int, int>>& runs) const {
  const auto staves = findStavesIntersectedByRect(rect);
  for (int s = staves.first; s <= staves.second; ++s)
    for (const auto& line : m_lines[size_t(s)]) {
      const auto part = getLinePart(line, {rect.x, rect.right()});
      int open = -1;
      for (int i = part.first; i <= part.second; ++i) {
        const bool meets = line[size_t(i)].intersects(rect);
        if (meets && open < 0) open = i;
        if (!meets && open >= 0) runs.emplace_back(open, i), open = -1;
      }
      if (open >= 0) runs.emplace_back(open, part.second + 1);
    }
}
