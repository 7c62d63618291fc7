/*
 * Looks for a mordent, a short zigzag ornament, above or below a note and tells the plain form
 * from the inverted one, which has a stroke through its middle. The search steps outward from the
 * note's box, then from the corrected stem end, growing each ink shape column by column into
 * m_columns while m_rect tracks its box. A central stroke is smoothed out, then the outlines are
 * reduced to minima and maxima and rated by number and order. A hit leaves its result in m_kind,
 * m_rect and m_above; m_checked keeps a box from being rated twice.
 */
#include "recognition/localizers/CLocMordent.h"

#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocStaveParams.h"

namespace {

using Extreme = CLocMordent::Extreme;
using List = std::vector<Extreme>;

// The line is half-open, so its last column is end - 1: [4, 7) has its middle at 5.
int Mid(const Extreme& x) { return (x.line.first + x.line.end - 1) / 2; }

// Only the columns grow; x keeps its own y, which RemoveExtreme relies on when it chooses the
// entry to keep.
void Widen(Extreme& x, const Extreme& y) {
  x.line.first = std::min(x.line.first, y.line.first);
  x.line.end = std::max(x.line.end, y.line.end);
}

// Three extremes earn full marks and one more or fewer earns half; any other number makes
// RateExtremes return 0 at once.
double CountRating(const List& l) {
  const size_t n = l.size();
  return n == 3 ? 1.0 : (n == 2 || n == 4) ? 0.5 : 0.0;
}

}  // namespace

CLocMordent::CLocMordent(const CRLE& rle, const CLocStaveParams& params) : m_rle(&rle), m_params(&params) {}

int CLocMordent::PageWidth() const { return m_params->GetTiff() ? m_params->GetTiff()->width : 0; }
int CLocMordent::PageHeight() const { return m_params->GetTiff() ? m_params->GetTiff()->height : 0; }
int CLocMordent::LineDistance() const { return m_params->GetLineDistance(); }

// Gives the vertical run through the point, ink or paper alike, as rows s up to but not including
// e, and returns whether it is ink. Off the page it returns false and leaves s and e untouched, so
// after false they may be read only for a point on the page.
bool CLocMordent::RunAt(int x, int y, int* s, int* e) const {
  if (x < 0 || y < 0 || x >= PageWidth() || y >= PageHeight()) return false;
  int16_t a = int16_t(y), b = 0;
  const bool ink = m_rle->GetYSectionForPoint(x, &a, &b) == 0;
  *s = a;
  *e = b;
  return ink;
}

bool CLocMordent::LookForMordent(const CRect& note, const CRect& stem, int direction) {
  // The boxes checked in this pass are kept, so the stem pass does not rate them again. The stem
  // is tried only when CorrectStemRect changed it, and only in the given direction.
  bool found = LookForMordent(note, kDirectionBoth, true);
  if (!found) {
    CRect copy = stem;
    CorrectStemRect(copy, direction);
    if (copy != stem) found = LookForMordent(copy, direction, false);
  }
  m_checked.clear();
  return found;
}

bool CLocMordent::LookForMordent(const CRect& rect, int direction, bool keep) {
  m_kind = kNone;
  const int x = (rect.left + rect.right) / 2;
  bool done = false;
  if (direction != kDirectionDown) {
    // The empty box at the centre column is the seed of the search. A hit above means that below
    // is not tried.
    m_rect = CRect(x, rect.top, x, rect.top);
    if (LookForMordent(kDirectionUp)) {
      m_above = true;
      done = true;
    }
  }
  if (!done && direction != kDirectionUp) {
    m_rect = CRect(x, rect.bottom, x, rect.bottom);
    if (LookForMordent(kDirectionDown)) m_above = false;
  }
  if (!keep) m_checked.clear();
  // Relies on kNone coming after the real kinds in the enum.
  return m_kind < kNone;
}

// Finds where the stem's ink really ends: the end is reset to the middle row and stretched to the
// longest run crossing that row. Upward, a stem on rows 100 to 160 restarts at 130, and a run
// beginning at 92 moves the top to 92. Without ink in the middle row the end stays there.
void CLocMordent::CorrectStemRect(CRect& r, int direction) const {
  const int y = (r.top + r.bottom) / 2;
  if (direction == kDirectionUp) r.top = y;
  else r.bottom = y;
  for (int x = r.left; x < r.right; ++x) {
    int s, e;
    if (!RunAt(x, y, &s, &e)) continue;
    if (direction == kDirectionUp) r.top = std::min<int>(r.top, s);
    else r.bottom = std::max<int>(r.bottom, e);
  }
}

bool CLocMordent::LookForMordent(int direction) {
  const int x = m_rect.left;
  int y = m_rect.top;
  // The window is fixed around the starting row while y moves on through it: a line distance of 10
  // gives 27 rows either way.
  const int reach = int(2.7 * LineDistance());
  const int yMin = y - reach, yMax = y + reach;
  while (true) {
    y = IsAnythingSuspected(x, y, direction, yMin, yMax);
    if (y < 0) break;
    m_rect = CRect(x, y, x, y);
    if (FindEnclosingRect() && !WasChecked()) {
      m_checked.push_back(m_rect);
      // Has to run before RateExtremes, because it overwrites the stroke's columns in m_columns;
      // with the stroke left in, the outlines would not show the plain zigzag that the rating
      // expects.
      const bool stroke = IsInvertedMordentSuspected();
      const double rating = RateExtremes();
      m_columns.clear();
      // With three extremes in all four lists the counts contribute 0.5, so the positions need
      // about 0.78. Two lists off by one cap the rating at 0.375 + 0.5 = 0.875, which fails.
      if (rating >= 0.89) {
        m_kind = stroke ? kInvertedMordent : kMordent;
        break;
      }
    }
    m_columns.clear();
    if (y < yMin || y > yMax) break;
  }
  return m_kind < kNone;
}

// Returns the first ink row past the next gap, or -1 when the window or the page ends first. Going
// up from 100 with ink on rows 95 to 99 and paper on 88 to 94, y moves to 99, 94 and 87, and 87 is
// returned. When the start is on paper, the first skip leaves y alone.
int CLocMordent::IsAnythingSuspected(int x, int y, int direction, int yMin, int yMax) const {
  const int step = direction < 0 ? -1 : 1;
  y += step;
  if (x < 0 || x >= PageWidth() || y < 0 || y >= PageHeight()) return -1;
  auto skip = [&](bool wantInk) {
    int s, e;
    const bool ink = RunAt(x, y, &s, &e);
    if (ink != wantInk) return true;
    y = step < 0 ? s - 1 : e;
    return y >= yMin && y <= yMax && y >= 0 && y < PageHeight();
  };
  if (!skip(true)) return -1;
  if (!skip(false)) return -1;
  return y;
}

// Compares whole boxes, since different seed rows can grow into the same shape; it is therefore
// meaningful only after FindEnclosingRect has turned the seed into a box.
bool CLocMordent::WasChecked() const {
  return std::find(m_checked.begin(), m_checked.end(), m_rect) != m_checked.end();
}

// m_rect comes in as a point. While it grows, right is the last column itself, hence the + 1 in
// the width test; only success makes it exclusive, as the later steps expect. A shape narrower
// than one line distance is refused.
bool CLocMordent::FindEnclosingRect() {
  m_columns.clear();
  const int x = m_rect.left;
  int s, e;
  if (!RunAt(x, m_rect.top, &s, &e)) return false;
  const VerticalLine first{int16_t(s), int16_t(e)};
  m_columns.push_back(first);
  m_rect = CRect(x, s, x, e);
  long left = x, right = x;
  const bool ok = AddVerticalLines(left, -1, first) && AddVerticalLines(right, 1, first) &&
                  m_rect.right - m_rect.left + 1 >= LineDistance();
  if (!ok) {
    m_columns.clear();
    return false;
  }
  m_rect.right += 1;
  return true;
}

// False means the shape grew too large to be a mordent, true that it ended at a gap, a staff line
// or the page edge. A line distance of 20 allows 50 columns and 42 rows.
bool CLocMordent::AddVerticalLines(long& x, int direction, VerticalLine previous) {
  const int d = LineDistance();
  const int maxWidth = int(2.5 * d), maxHeight = int(2.1 * d);
  while (true) {
    const int nx = int(x) + direction;
    if (nx < 0 || nx >= PageWidth()) return true;
    const int mid = (previous.top + previous.bottom) / 2;
    int s, e;
    if (!RunAt(nx, mid, &s, &e)) {
      // Paper at the middle row: follow the ink just above or below it
      // while that lies within the previous column's run.
      const int above = s - 1, below = e;
      // s and e bound the paper run here, so s - 1 and e are the nearest rows beyond it. With a
      // previous run of [50, 60) and paper on [53, 58), row 52 is tried first and its run is
      // taken.
      if (above >= previous.top && above < previous.bottom && RunAt(nx, above, &s, &e)) {
      } else if (below >= previous.top && below < previous.bottom && RunAt(nx, below, &s, &e)) {
      } else {
        return true;
      }
    }
    const VerticalLine run{int16_t(s), int16_t(e)};
    // Tested before the column is stored, so the box does not creep along a staff line that leaves
    // the shape.
    if (IsStaffLine(nx, run)) return true;
    // Keeps the columns in page order, so that m_columns[i] is page column m_rect.left + i, which
    // GetExtremes depends on.
    if (direction < 0) m_columns.insert(m_columns.begin(), run);
    else m_columns.push_back(run);
    m_rect.left = std::min<int>(m_rect.left, nx);
    m_rect.right = std::max<int>(m_rect.right, nx);
    m_rect.top = std::min<int>(m_rect.top, s);
    m_rect.bottom = std::max<int>(m_rect.bottom, e);
    x = nx;
    previous = run;
    if (m_rect.right - m_rect.left + 1 > maxWidth || m_rect.bottom - m_rect.top > maxHeight) return false;
  }
}

// Only thin runs can be a staff line: with a line distance of 20 and a thickness of 3, up to 1 + 3
// = 4 rows. A thicker run crossing a line is kept as part of the shape.
bool CLocMordent::IsStaffLine(int x, const VerticalLine& run) const {
  const StaveDescr* stave = m_params->GetStaveDescr();
  if (!stave) return false;
  // The staff line's own thickness with a little slack.
  if (run.bottom - run.top > int(0.05 * LineDistance()) + m_params->GetLineThickness()) return false;
  const int cuts = std::max(1, std::min<int>(stave->w[StaveDescr::kCutCount], kMaxCuts));
  // The cuts on either side of x, the lines interpolated between them.
  int k = 0;
  while (k + 1 < cuts && stave->cut[k + 1].x <= x) ++k;
  const StaveVCut& c0 = stave->cut[k];
  const StaveVCut& c1 = stave->cut[std::min(k + 1, cuts - 1)];
  const int lines = std::min(c0.lineCount, c1.lineCount);
  for (int l = 0; l < lines; ++l) {
    int y = c0.y[l];
    // A line at row 50 in the cut at column 100 and at row 54 in the cut at 200 is taken at 50 + 4
    // * 50 / 100 = 52 for column 150. Left of the first cut and right of the last, that cut's own
    // rows are used.
    if (c1.x != c0.x && x > c0.x) y += int(long(c1.y[l] - c0.y[l]) * (x - c0.x) / (c1.x - c0.x));
    if (y >= run.top && y < run.bottom) return true;
  }
  return false;
}

bool CLocMordent::IsInvertedMordentSuspected() {
  const int n = int(m_columns.size());
  const int h = m_rect.bottom - m_rect.top;
  const int slack = int(0.05 * h);
  auto top = [&](int i) { return int(m_columns[i].top); };
  auto bottom = [&](int i) { return int(m_columns[i].bottom); };
  int c = -1;
  // The stroke has to lie near the middle: of 50 columns, 17 to 29 are tried. It must reach one
  // edge of the box exactly and the other to within 5 percent of the height, 2 rows for a height
  // of 40.
  for (int i = int(0.35 * n); i < int(0.6 * n) && c < 0; ++i) {
    if ((top(i) == m_rect.top && bottom(i) >= m_rect.bottom - slack) ||
        (top(i) <= m_rect.top + slack && bottom(i) == m_rect.bottom))
      c = i;
  }
  if (c < 0) return false;
  auto touches = [&](int i) { return top(i) == m_rect.top || bottom(i) == m_rect.bottom; };
  int L = c;
  // Walks left across the stroke while a column touches an edge of the box or its top lies no
  // higher than that of the column before. The loop after it steps back over a level stretch, so L
  // ends on the inner side; R mirrors this with the bottom outline.
  while (L >= 1) {
    const int k = L - 1;
    if (touches(k) || top(k) >= top(L)) L = k;
    else break;
  }
  while (L < c && top(L + 1) == top(L) && !touches(L + 1)) ++L;
  int R = c;
  while (R < n - 1) {
    const int k = R + 1;
    if (touches(k) || bottom(k) <= bottom(R)) R = k;
    else break;
  }
  while (R > c && bottom(R - 1) == bottom(R) && !touches(R - 1)) --R;
  // Bridges the stroke with a level run averaged from both sides: [60, 70) and [56, 68) give [58,
  // 69). The columns L and R keep their own runs, and m_rect still has the stroke's height.
  const int16_t t = int16_t((top(L) + top(R)) / 2), b = int16_t((bottom(L) + bottom(R)) / 2);
  for (int i = L + 1; i < R; ++i) m_columns[i] = VerticalLine{t, b};
  return true;
}

// An entry that overlaps x is not a neighbour. b has to run from left to right, as GetExtremes
// fills it, for the last match to be the nearest one.
int CLocMordent::GetPrevExtreme(const List& b, const Extreme& x) {
  int found = -1;
  for (int k = 0; k < int(b.size()); ++k)
    if (b[k].line.end <= x.line.first) found = k;
  return found;
}

int CLocMordent::GetNextExtreme(const List& b, const Extreme& x) {
  for (int k = 0; k < int(b.size()); ++k)
    if (b[k].line.first >= x.line.end) return k;
  return -1;
}

CLocMordent::HorizontalLine CLocMordent::PlateauOf(bool top, int i) const {
  const int n = int(m_columns.size()), v = OutlineAt(top, i);
  int first = i, end = i + 1;
  while (first > 0 && OutlineAt(top, first - 1) == v) --first;
  while (end < n && OutlineAt(top, end) == v) ++end;
  return HorizontalLine{int16_t(first), int16_t(end)};
}

CLocMordent::HorizontalLine CLocMordent::GetTopHorizontalLine(int i) const { return PlateauOf(true, i); }
CLocMordent::HorizontalLine CLocMordent::GetBottomHorizontalLine(int i) const { return PlateauOf(false, i); }

// A missing neighbour passes, so the plateaus at both ends of the shape are always extremes of one
// kind, and a wholly flat outline is both a minimum and a maximum. Rows grow downward, so a
// minimum is a peak on the page.
bool CLocMordent::IsExtreme(bool top, bool minimum, const HorizontalLine& l) const {
  const int n = int(m_columns.size());
  if (l.first < 0 || l.end > n || l.first >= l.end) return false;
  const int v = OutlineAt(top, l.first);
  auto passes = [&](int k) { return k < 0 || k >= n || (minimum ? v <= OutlineAt(top, k) : v >= OutlineAt(top, k)); };
  return passes(l.first - 1) && passes(l.end);
}

bool CLocMordent::IsTopMinimum(const HorizontalLine& l) const { return IsExtreme(true, true, l); }
bool CLocMordent::IsTopMaximum(const HorizontalLine& l) const { return IsExtreme(true, false, l); }
bool CLocMordent::IsBottomMinimum(const HorizontalLine& l) const { return IsExtreme(false, true, l); }
bool CLocMordent::IsBottomMaximum(const HorizontalLine& l) const { return IsExtreme(false, false, l); }

void CLocMordent::GetExtremes(bool topOutline, List& minima, List& maxima) const {
  minima.clear();
  maxima.clear();
  const int n = int(m_columns.size());
  for (int pass = 0; pass < 2; ++pass) {
    const bool wantMin = pass == 0;
    // Left to right, plateau by plateau: the scan goes on after each one.
    for (int i = 0; i < n;) {
      const HorizontalLine l = topOutline ? GetTopHorizontalLine(i) : GetBottomHorizontalLine(i);
      const bool extreme = topOutline ? (wantMin ? IsTopMinimum(l) : IsTopMaximum(l))
                                      : (wantMin ? IsBottomMinimum(l) : IsBottomMaximum(l));
      // Stored in page columns, whereas the plateau is counted from the shape's first column;
      // RemoveExtreme compares these values with m_rect.
      if (extreme)
        (wantMin ? minima : maxima)
            .push_back(Extreme{{int16_t(m_rect.left + l.first), int16_t(m_rect.left + l.end)}, OutlineAt(topOutline, i)});
      i = l.end;
    }
  }
}

void CLocMordent::GetTopExtremes(List& minima, List& maxima) const { GetExtremes(true, minima, maxima); }
void CLocMordent::GetBottomExtremes(List& minima, List& maxima) const { GetExtremes(false, minima, maxima); }

// Each call that returns true takes at least one entry out of the two lists, so the loops end.
// Narrow gaps are settled before small height differences, with each list in turn supplying the
// candidates.
void CLocMordent::CorrectExtremes(List& a, List& b) const {
  while (CorrectExtremesHorizontal(a, b)) {
  }
  while (CorrectExtremesHorizontal(b, a)) {
  }
  while (CorrectExtremesVertical(a, b)) {
  }
  while (CorrectExtremesVertical(b, a)) {
  }
}

bool CLocMordent::CorrectExtremesHorizontal(List& a, List& b) const {
  if (a.size() < 2) return false;
  int th = int(0.05 * LineDistance());
  // Never below 1, so a neighbour that touches x, with a gap of 0, counts at any line distance. A
  // distance of 60 gives 3 and admits gaps of up to 2 columns.
  if (th < 2) th = 1;
  for (int i = 0; i < int(a.size()); ++i) {
    const Extreme& x = a[i];
    if (x.line.end - x.line.first >= 2) continue;
    const int p = GetPrevExtreme(b, x), q = GetNextExtreme(b, x);
    if ((p >= 0 && x.line.first - b[p].line.end < th) || (q >= 0 && b[q].line.first - x.line.end < th)) {
      RemoveExtreme(a, b, i);
      // Stops after one removal because the indices and neighbours have changed; CorrectExtremes
      // calls again and the scan starts afresh.
      return true;
    }
  }
  return false;
}

bool CLocMordent::CorrectExtremesVertical(List& a, List& b) const {
  if (a.size() < 2) return false;
  // Below a line distance of 20 this is 0 and nothing is removed here. At 60 it is 3, so a
  // one-column extreme within 2 rows of a neighbour goes.
  const int tv = int(0.05 * LineDistance());
  for (int i = 0; i < int(a.size()); ++i) {
    const Extreme& x = a[i];
    if (x.line.end - x.line.first >= 2) continue;
    const int p = GetPrevExtreme(b, x), q = GetNextExtreme(b, x);
    if ((p >= 0 && std::abs(x.y - b[p].y) < tv) || (q >= 0 && std::abs(b[q].y - x.y) < tv)) {
      RemoveExtreme(a, b, i);
      return true;
    }
  }
  return false;
}

void CLocMordent::RemoveExtreme(List& a, List& b, int i) const {
  // A short extreme one column in from an end that meets the other list's
  // end extreme: that one goes instead, absorbed into this.
  if (!b.empty() && i == 0 && a[0].line.first == m_rect.left + 1 && a[0].line.first == b.front().line.end) {
    // With the box starting at column 100, b's first entry at [100, 101) and a's at [101, 102),
    // a's becomes [100, 102) and b's is dropped. At two columns wide it is no longer a candidate
    // for removal.
    Widen(a[0], b.front());
    b.erase(b.begin());
    return;
  }
  if (!b.empty() && i == int(a.size()) - 1 && a[i].line.end == m_rect.right - 1 &&
      a[i].line.end == b.back().line.first) {
    Widen(a[i], b.back());
    b.pop_back();
    return;
  }
  const Extreme x = a[i];
  const int p = GetPrevExtreme(b, x), q = GetNextExtreme(b, x);
  // With x gone, its neighbours in b would follow each other directly, so they become one: the
  // entry closer to x in height goes and the more pronounced stays. For x at row 50 between 51 and
  // 58, the one at 58 is kept and covers the columns of all three.
  if (p >= 0 && q >= 0) {
    const bool prevNearer = std::abs(b[p].y - x.y) <= std::abs(b[q].y - x.y);
    const int keep = prevNearer ? q : p, drop = prevNearer ? p : q;
    Widen(b[keep], b[drop]);
    Widen(b[keep], x);
    // Comes after the widening, since erasing an earlier entry shifts the index held in keep.
    b.erase(b.begin() + drop);
  } else if (p >= 0) {
    Widen(b[p], x);
  } else if (q >= 0) {
    Widen(b[q], x);
  }
  a.erase(a.begin() + i);
}

double CLocMordent::RateExtremes() const {
  List topMin, topMax, bottomMin, bottomMax;
  GetTopExtremes(topMin, topMax);
  GetBottomExtremes(bottomMin, bottomMax);
  CorrectExtremes(topMin, topMax);
  CorrectExtremes(bottomMin, bottomMax);
  double counts = 0;
  for (const List* l : {&topMin, &topMax, &bottomMin, &bottomMax}) {
    const double r = CountRating(*l);
    if (r < 0.5) return 0;
    counts += r / 4;
  }
  if (counts < 0.5) return 0;
  const double p = RateExtremesPositions(topMin, topMax, bottomMin, bottomMax);
  if (p < 0.5) return 0;
  return 0.5 * p + 0.5 * counts;
}

// a and b are the top outline's minima and maxima, c and e the bottom's. Full marks need middles
// that run e0, c0, a0, e1, b1, c1, a1, e2, b2 from left to right, with b0 before a0 and the outer
// ends in order; the weights then add up to 1. A missing entry earns nothing.
double CLocMordent::RateExtremesPositions(const List& a, const List& b, const List& c, const List& e) {
  auto has = [](const List& l, size_t i) { return l.size() > i; };
  auto before = [&](const List& x, size_t i, const List& y, size_t j) {
    return has(x, i) && has(y, j) && Mid(x[i]) < Mid(y[j]);
  };
  // Gives half credit when the order fails but the plateaus still overlap: a0 at [11, 14) and e1
  // at [10, 15) share the middle 12, and column 11 lies inside e1, so 0.05 is added instead of
  // 0.1.
  auto holdsEnd = [](const Extreme& outer, const Extreme& inner) {
    auto in = [&](int col) { return col >= outer.line.first && col < outer.line.end; };
    return in(inner.line.first) || in(inner.line.end - 1);
  };
  double s = 0;
  if (before(b, 0, a, 0)) s += 0.05;
  if (before(e, 0, c, 0)) s += 0.1;
  if (before(c, 0, a, 0)) s += 0.1;
  if (before(a, 0, e, 1)) s += 0.1;
  else if (has(a, 0) && has(e, 1) && holdsEnd(e[1], a[0])) s += 0.05;
  if (before(e, 1, b, 1)) s += 0.1;
  if (before(b, 1, c, 1)) s += 0.1;
  if (before(c, 1, a, 1)) s += 0.1;
  if (before(a, 1, e, 2)) s += 0.1;
  else if (has(a, 1) && has(e, 2) && holdsEnd(e[2], a[1])) s += 0.05;
  if (before(e, 2, b, 2)) s += 0.1;
  // Compares the last entries, not index 2, so a list with a fourth extreme is judged by its right
  // end.
  if (e.size() >= 3 && c.size() >= 3 && Mid(e.back()) < Mid(c.back())) s += 0.1;
  if (b.size() >= 3 && a.size() >= 3 && Mid(b.back()) < Mid(a.back())) s += 0.05;
  return s;
}
