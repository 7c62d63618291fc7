/*
 * Copies a stave, edits its stem array by position and answers where a rectangle or point lies
 * against the stave and its stems. The band queries go through BandAt, which turns a column into
 * the rows of the top and bottom line. IsPositionOccupied asks GetNearestLocStem, which runs
 * NearestIn over the slots and the external stems separately and then over the two winners.
 * NearestIn needs right-to-left order, and the positional edits leave keeping that order to the
 * caller.
 */
#include "recognition/localizers/CLocStave.h"

#include <algorithm>
#include <cstdlib>

#include "recognition/localizers/CLocExc.h"

CLocStave& CLocStave::operator=(const CLocStave& other) {
  if (this == &other) return *this;
  m_params = other.m_params;
  for (int i = 0; i < kMaxStems; ++i) m_aStems[i] = other.m_aStems[i];
  m_nStems = other.m_nStems;
  m_vExternalStems = other.m_vExternalStems;
  // The sorted list points into this stave's own stems and is rebuilt on demand, so old entries
  // must not outlive the copy.
  m_vSortedStems.clear();
  return *this;
}

CLocStem& CLocStave::GetLocStem(int n) {
  // The bound is the number of slots, not of stems, so cleared slots past the last stem can be
  // reached.
  if (n < 0 || n >= kMaxStems) throw CLocExc_BadNumStem(n);
  return m_aStems[n];
}

const CLocStem& CLocStave::GetLocStem(int n) const {
  if (n < 0 || n >= kMaxStems) throw CLocExc_BadNumStem(n);
  return m_aStems[n];
}

void CLocStave::RemoveStem(int n) {
  if (n < 0 || n >= m_nStems) throw CLocExc_BadNumStem(n);
  for (int i = n; i + 1 < m_nStems; ++i) m_aStems[i] = m_aStems[i + 1];
  m_aStems[--m_nStems] = CLocStem();
}

void CLocStave::InsertStem(int position, const CLocStem& stem) {
  if (m_nStems >= kMaxStems || position < 0 || position > m_nStems) throw CLocExc_BadNumStem(position);
  for (int i = m_nStems; i > position; --i) m_aStems[i] = m_aStems[i - 1];
  m_aStems[position] = stem;
  ++m_nStems;
}

bool CLocStave::BandAt(int x, int& top, int& bottom) const {
  const StaveDescr* d = m_params.GetStaveDescr();
  // GetTopLeft throws below two cuts, so this test turns that case into a plain false.
  if (!d || d->w[StaveDescr::kCutCount] < 2) return false;
  const CPoint tl = m_params.GetTopLeft();
  // With the top left at (100, 200), slope 0.0625 and height 80, column 260 gives top 210 and
  // bottom 290.
  top = tl.y + int((x - tl.x) * m_params.GetSlope());
  bottom = m_params.GetBottom(x);
  return true;
}

bool CLocStave::Intersects(const varnok::Rect& r) const {
  int top, bottom;
  const int cx = (2 * r.x + r.width - 1) / 2;
  if (r.width <= 0 || r.height <= 0 || !BandAt(cx, top, bottom)) return false;
  const StaveDescr* d = m_params.GetStaveDescr();
  return r.x <= d->w[StaveDescr::kRightX] && r.right() >= d->w[StaveDescr::kLeftX] && r.y <= bottom &&
         r.bottom() >= top;
}

int CLocStave::VerticalDistance(const varnok::Rect& r) const {
  int top, bottom;
  if (!BandAt((2 * r.x + r.width - 1) / 2, top, bottom)) return 0;
  if (r.bottom() < top) return top - r.bottom();
  if (r.y > bottom) return r.y - bottom;
  return 0;
}

namespace {
// Among stems standing right to left: the first whose stick starts at or
// left of the column, else the last; its right neighbour when that one's
// left edge is closer than this one's right edge.
template <class At>
const CLocStem* NearestIn(int n, At at, int x) {
  if (n == 0) return nullptr;
  int i = 0;
  while (i < n && at(i)->m_rcStem.left > x) ++i;
  if (i == n) return at(n - 1);
  // At column 100, a right neighbour starting at 104 beats a stem ending at 92, as 4 < 8; a tie
  // keeps the left stem.
  if (i > 0 && std::abs(at(i - 1)->m_rcStem.left - x) < std::abs(at(i)->m_rcStem.right - x)) return at(i - 1);
  return at(i);
}
}  // namespace

const CLocStem* CLocStave::GetNearestLocStem(const CPoint& pt) const {
  const CLocStem* a = NearestIn(m_nStems, [&](int i) { return &m_aStems[i]; }, pt.x);
  const CLocStem* b = NearestIn(int(m_vExternalStems.size()), [&](int i) { return &m_vExternalStems[i]; }, pt.x);
  if (!a || !b) return a ? a : b;
  // Both kinds: the two candidates ordered by their note rectangles.
  const CLocStem* pair[2] = {a, b};
  if (b->m_rcNotes.left > a->m_rcNotes.left) std::swap(pair[0], pair[1]);
  return NearestIn(2, [&](int i) { return pair[i]; }, pt.x);
}

bool CLocStave::IsPositionOccupied(const CLocStem& stem) const {
  const CPoint centre = stem.m_rcStem.CenterPoint();
  const CLocStem* near = GetNearestLocStem(centre);
  if (!near) return false;
  const CRect& p = near->m_rcNotes;
  const CRect& q = stem.m_rcNotes;
  const long long w = std::max(0, std::min(p.right, q.right) - std::max(p.left, q.left));
  const long long h = std::max(0, std::min(p.bottom, q.bottom) - std::max(p.top, q.top));
  const long long a = (long long)near->m_rcNotes.Width() * near->m_rcNotes.Height();
  const long long b = (long long)stem.m_rcNotes.Width() * stem.m_rcNotes.Height();
  const long long smaller = a < b ? a : b;
  // A stem without notes has no area: nothing overlaps it.
  if (smaller <= 0) return false;
  // Areas of 200 and 400 that share 110 just count as occupied: 11000 >= 200 * 55.
  return w * h * 100 >= smaller * 55;
}
