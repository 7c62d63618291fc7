// The page-wide beam finder of BeamRecognizer.h.
#include "recognition/recognizers/BeamRecognizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/recognizers/StaveCutGeometry.h"

namespace {

// Finds beams as slanted bands that are at least 950 per mille ink. Recognize slides a small
// window along the rows of each stave, collects overlapping dense runs in buckets and hands the
// bounding box of each bucket to RecognizeMainBeam. That tries 30 slopes, and for each one gathers
// bands of several thicknesses, combines them into stacks of parallel beams and keeps the best
// group. Groups that lie directly on top of one another are merged at the end. RecognizeMinorBeams
// is a separate step that extends a finished group by one level above and one below.
constexpr int kBuckets = 5000;
constexpr int kDense = 950;
// The slopes tried for a main beam (negated for the other direction).
constexpr float kTangents[15] = {0.0f,    0.0349f, 0.0699f, 0.1051f, 0.1405f, 0.1763f, 0.2126f, 0.2493f,
                                 0.2867f, 0.3249f, 0.364f,  0.404f,  0.4452f, 0.4877f, 0.5317f};

// An empty rectangle is neutral here, so a union over a list can start from a default one.
varnok::Rect UnionRect(const varnok::Rect& a, const varnok::Rect& b) {
  if (a.width <= 0 || a.height <= 0) return b;
  if (b.width <= 0 || b.height <= 0) return a;
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return varnok::Rect(x, y, std::max(a.xEnd(), b.xEnd()) - x, std::max(a.yEnd(), b.yEnd()) - y);
}

varnok::Line Shifted(const varnok::Line& l, int dy) { return varnok::Line(l.x1, l.y1 + dy, l.x2, l.y2 + dy); }

// Ink per mille of the slanted band: 475 black pixels on an area of 500 give 950. A band without
// area gives 0, which avoids the division.
int Density(const Beam& b) {
  const long area = long(b.Length()) * b.m_nThickness;
  return area > 0 ? int(long(b.m_nSum) * 1000 / area) : 0;
}

}  // namespace

// ---- Beam ----

varnok::Rect Beam::GetRect() const {
  // The beam's own line is its top edge and the thickness extends downwards: y1 = 10, y2 = 14 and
  // thickness 6 cover rows 10 to 19, a height of 10.
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  return varnok::Rect(x1, top, x2 - x1 + 1, bottom + m_nThickness - top);
}

// The last inked row, not the one after it, hence thickness - 1.
varnok::Line Beam::BottomLine() const { return Shifted(*this, m_nThickness - 1); }

// In degrees, positive when the right end lies lower, since y grows downwards. A beam of one
// column counts as level and is not divided by zero.
float Beam::GetAngle() const {
  if (x2 == x1) return 0.0f;
  return std::atan(float(y2 - y1) / float(x2 - x1)) * 180.0f / 3.14159265f;
}

// ---- BeamGroup ----

void BeamGroup::Clear() {
  for (auto& l : m_levels) l.clear();
}

int BeamGroup::GetNBeams() const {
  int n = 0;
  for (const auto& l : m_levels) n += l.size();
  return n;
}

// Keeps a level sorted by left end, so index 0 is its leftmost beam; a beam with an equal left end
// goes in front. A level out of range or already full drops the beam without telling the caller.
void BeamGroup::Insert(int level, const Beam& b) {
  if (level < 0 || level >= kLevels) return;
  Array<Beam, 50>& l = m_levels[level];
  if (l.full()) return;
  Beam* at = l.begin();
  while (at != l.end() && at->x1 < b.x1) ++at;
  l.insert(at, &b, &b + 1);
}

varnok::Rect BeamGroup::GetRect() const {
  varnok::Rect r;
  for (const auto& l : m_levels)
    for (const Beam& b : l) r = UnionRect(r, b.GetRect());
  return r;
}

// Gives the leftmost beam of the highest occupied level, or -1 for both values when the group is
// empty; callers test the level before using it.
void BeamGroup::GetTopMostBeamIndices(int& level, int& index) const {
  level = index = -1;
  for (int i = 0; i < kLevels; ++i)
    if (!m_levels[i].empty()) {
      level = i;
      index = 0;
      return;
    }
}

void BeamGroup::GetBottomMostBeamIndices(int& level, int& index) const {
  level = index = -1;
  for (int i = kLevels - 1; i >= 0; --i)
    if (!m_levels[i].empty()) {
      level = i;
      index = 0;
      return;
    }
}

const Beam& BeamGroup::GetTopMostBeam() const {
  int l, i;
  GetTopMostBeamIndices(l, i);
  return m_levels[std::max(l, 0)][std::max(i, 0)];
}

const Beam& BeamGroup::GetBottomMostBeam() const {
  int l, i;
  GetBottomMostBeamIndices(l, i);
  return m_levels[std::max(l, 0)][std::max(i, 0)];
}

int BeamGroup::MainBeamLength() const { return m_levels[kMain].empty() ? 0 : m_levels[kMain][0].Length(); }

// Measured at the left ends and including the gaps: a top beam at y 100 and a bottom one at y 112
// with thickness 6 give 18.
int BeamGroup::GetThickness() const {
  int top, i, bottom;
  GetTopMostBeamIndices(top, i);
  GetBottomMostBeamIndices(bottom, i);
  if (top < 0) return 0;
  const Beam &a = m_levels[top][0], &b = m_levels[bottom][0];
  return b.y1 + b.m_nThickness - a.y1;
}

int BeamGroup::GetSum() const {
  int s = 0;
  for (const auto& l : m_levels)
    for (const Beam& b : l) s += b.m_nSum;
  return s;
}

int BeamGroup::GetArea() const {
  int s = 0;
  for (const auto& l : m_levels)
    for (const Beam& b : l) s += b.Length() * b.m_nThickness;
  return s;
}

// Each beam counts equally whatever its length. A beam 7 rows lower after 100 columns contributes
// 70; one without horizontal extent contributes 0 but is still counted.
int BeamGroup::AverageTangensMultipliedBy1000() const {
  long s = 0;
  int n = 0;
  for (const auto& l : m_levels)
    for (const Beam& b : l) {
      if (b.x2 != b.x1) s += long(b.y2 - b.y1) * 1000 / (b.x2 - b.x1);
      ++n;
    }
  return n ? int(s / n) : 0;
}

float BeamGroup::GetAverageAngle() const {
  float s = 0;
  int n = 0;
  for (const auto& l : m_levels)
    for (const Beam& b : l) {
      s += b.GetAngle();
      ++n;
    }
  return n ? s / float(n) : 0.0f;
}

// One pair of beams whose rectangles reach a ratio of 500 is enough. The result points to one of
// the two arguments, a when the ink is equal, and is null when no pair qualifies.
const BeamGroup* BeamGroup::LargerPartIfIntersects(const BeamGroup& a, const BeamGroup& b) {
  for (const auto& la : a.m_levels)
    for (const Beam& ba : la)
      for (const auto& lb : b.m_levels)
        for (const Beam& bb : lb)
          if (varnok::Rect::ratio(ba.GetRect(), bb.GetRect()) > 499) return a.GetSum() >= b.GetSum() ? &a : &b;
  return nullptr;
}

void BeamGroup::FormMultipleBeam(const BeamGroup& other) {
  // Copies are gathered before Clear, because this group's own beams are among them. Only the
  // leftmost beam of each level is taken along, and the sorted stack is numbered anew from the
  // main level downwards.
  std::vector<Beam> all;
  for (const BeamGroup* g : std::initializer_list<const BeamGroup*>{this, &other})
    for (const auto& l : g->m_levels)
      if (!l.empty()) all.push_back(l[0]);
  std::stable_sort(all.begin(), all.end(), Beam::TopPointComparator());
  Clear();
  int level = kMain;
  for (const Beam& b : all) Insert(level++, b);
}

// ---- Comparators ----

bool BeamRecognizer::MinorBeamsComparator::operator()(const Array<Beam, 50>& a, const Array<Beam, 50>& b) const {
  int sa = 0, sb = 0;
  for (const Beam& beam : a) sa += beam.m_nSum;
  for (const Beam& beam : b) sb += beam.m_nSum;
  return sa < sb;
}

// Lets one thick beam beat a pair that may only be its two halves: it must reach three quarters of
// the pair's full height, gaps included, and at least the mean of their densities. A pair 20 rows
// high asks for 15 rows, and densities 950 and 970 ask for 960.
bool MainBeamComparator::IsGroup1GreaterThanGroup2(const BeamGroup& g1, const BeamGroup& g2) {
  if (g1.GetNBeams() != 1 || g2.GetNBeams() != 2) return false;
  if (g1.GetThickness() < (3 * g2.GetThickness()) / 4) return false;
  const auto &l4 = g2.Level(4), &l5 = g2.Level(5);
  if (l4.empty() || l5.empty()) return false;
  int t, i;
  g1.GetTopMostBeamIndices(t, i);
  const Beam& main = g1.Level(t)[0];
  return 2 * Density(main) >= Density(l4[0]) + Density(l5[0]);
}

bool MainBeamComparator::operator()(const BeamGroup& a, const BeamGroup& b) const {
  // The thick-beam exception is tested both ways before the lengths, so it overrides them.
  if (IsGroup1GreaterThanGroup2(a, b)) return false;
  if (IsGroup1GreaterThanGroup2(b, a)) return true;
  const int la = a.MainBeamLength(), lb = b.MainBeamLength();
  // Lengths within p of each other tie and ink decides, so the order is not transitive: with p =
  // 5, 100 ties with 104 and 104 with 108, yet 100 is below 108. The code here scans for a best
  // element with it and does not sort.
  if (std::abs(la - lb) > p) return la < lb;
  return a.GetSum() < b.GetSum();
}

bool BeamRecognizer::BeamGroupArrayComparator::operator()(const Array<BeamGroup, 2>& a,
                                                         const Array<BeamGroup, 2>& b) const {
  // An empty array ranks below a filled one and two empty ones are equal; after that only the
  // first group of each counts.
  if (a.empty()) return !b.empty();
  if (b.empty()) return false;
  return MainBeamComparator(p)(a[0], b[0]);
}

// ---- Free helpers ----

int FillTiles(const int16_t* counts, int n, int tile, int* tiles, int maxTiles) {
  // Columns beyond the last whole tile are left out: 57 columns in tiles of 10 give 5 tiles and 7
  // unused columns. Too many tiles give 0, which callers treat as nothing found.
  const int nTiles = n / tile;
  if (nTiles > maxTiles) return 0;
  for (int t = 0; t < nTiles; ++t) {
    int s = 0;
    for (int i = 0; i < tile; ++i) s += counts[t * tile + i];
    tiles[t] = s;
  }
  return nTiles;
}

int ChooseLongestInterval(const int* first, const int* last, int tile, int thickness, int* interval, int ratio) {
  const int n = int(last - first);
  if (n <= 0 || thickness <= 0) return 0;
  // Prefix sums make each interval sum a single subtraction. Lengths are tried from the longest
  // down and starts from the left, so the first hit is the longest interval, the leftmost among
  // equals.
  std::vector<long> pre(size_t(n) + 1, 0);
  for (int i = 0; i < n; ++i) pre[size_t(i) + 1] = pre[size_t(i)] + first[i];
  for (int len = n; len >= 1; --len)
    for (int a = 0; a + len <= n; ++a) {
      const long sum = pre[size_t(a + len)] - pre[size_t(a)];
      // The density is that of the whole interval, so a strong tile can carry a weak one: for
      // thickness 5 and ratio 950, tiles of 50 and 46 pass together with 96 of 100, while 46 alone
      // fails.
      if (sum * 1000 >= long(ratio) * len * tile * thickness) {
        // Converted from tiles to columns, both ends inclusive: three tiles from tile 2 become 20
        // to 49. When nothing qualifies, the interval is left untouched.
        interval[0] = a * tile;
        interval[1] = (a + len) * tile - 1;
        return int(sum);
      }
    }
  return 0;
}

// Widens the interval column by column, first to the left as far as it goes, then to the right, as
// long as the whole stays dense. Twenty full columns of thickness 5 hold 100 pixels and can absorb
// one blank column, since 100000 >= 950 * 21 * 5 = 99750, but not a second.
int ExpandBeamHorizontally(const int16_t* counts, int n, int thickness, int sum, int* interval, int ratio) {
  auto dense = [&](long s, int cols) { return s * 1000 >= long(ratio) * cols * thickness; };
  while (interval[0] > 0) {
    const long s = sum + counts[interval[0] - 1];
    if (!dense(s, interval[1] - interval[0] + 2)) break;
    sum = int(s);
    --interval[0];
  }
  while (interval[1] < n - 1) {
    const long s = sum + counts[interval[1] + 1];
    if (!dense(s, interval[1] - interval[0] + 2)) break;
    sum = int(s);
    ++interval[1];
  }
  return sum;
}

// Chooses the k beams with the most ink that can form a stack. The list must be sorted by top
// point, as picks are made in list order from top to bottom. The group stays empty when there are
// fewer than k beams or none fit together.
void FindMultipleMainBeam(const std::vector<Beam>& beams, int k, int tol, BeamGroup& group) {
  group.Clear();
  const int n = int(beams.size());
  if (k <= 0 || n < k) return;
  std::vector<int> pick(static_cast<size_t>(k));
  std::vector<int> best;
  long bestScore = 0;
  // Both ends must agree within tol and the thickness within one row. Each new beam is held
  // against all those already picked, not just its neighbour, so small offsets cannot add up down
  // the stack.
  auto fits = [&](const Beam& a, const Beam& b) {
    return a.Length() - b.Length() <= tol && std::abs(a.x1 - b.x1) <= tol && std::abs(a.x2 - b.x2) <= tol &&
           std::abs(a.m_nThickness - b.m_nThickness) <= 1;
  };
  // Depth-first over i1 < i2 < ... < ik; a failing prefix ends its branch.
  auto walk = [&](auto&& self, int depth, int from, long score) -> void {
    if (depth == k) {
      // Strictly greater, so the first of equally inked combinations stays and one without ink
      // never wins.
      if (score > bestScore) {
        bestScore = score;
        best = pick;
      }
      return;
    }
    for (int i = from; i < n; ++i) {
      const Beam& b = beams[size_t(i)];
      bool ok = true;
      if (depth > 0) {
        const Beam& prev = beams[size_t(pick[size_t(depth - 1)])];
        // The new beam must start strictly below the last row of the one above it, measured at the
        // new beam's left end, so stacked beams do not overlap there.
        ok = varnok::Line::pointYOnLine(prev.BottomLine(), b.x1) < b.y1;
        for (int j = 0; ok && j < depth; ++j) ok = fits(beams[size_t(pick[size_t(j)])], b);
      }
      if (!ok) continue;
      pick[size_t(depth)] = i;
      self(self, depth + 1, i + 1, score + b.m_nSum);
    }
  };
  walk(walk, 0, 0, 0);
  if (bestScore <= 0) return;
  int level = BeamGroup::kMain;
  for (int i : best) group.Insert(level++, beams[size_t(i)]);
}

// Keeps each connected cluster of rectangles in one bucket. If r meets buckets 2 and 5, it joins
// 2, then the content of 5 moves into 2 and bucket 5 becomes free again. r then stands in bucket 2
// twice, which changes neither the overlap tests nor the later union.
void AssignToProperGroup(const varnok::Rect& r, std::vector<std::vector<varnok::Rect>>& buckets) {
  auto meets = [&](const std::vector<varnok::Rect>& b) {
    for (const varnok::Rect& q : b)
      if (q.intersects(r)) return true;
    return false;
  };
  int first = -1;
  for (int i = 0; i < int(buckets.size()); ++i) {
    std::vector<varnok::Rect>& b = buckets[size_t(i)];
    if (b.empty() || !meets(b)) continue;
    if (first < 0) {
      first = i;
      b.push_back(r);
      continue;
    }
    b.push_back(r);
    std::vector<varnok::Rect>& into = buckets[size_t(first)];
    into.insert(into.end(), b.begin(), b.end());
    b.clear();
  }
  if (first >= 0) return;
  // A rectangle that meets nothing opens the first empty bucket; if none is free it is dropped.
  for (std::vector<varnok::Rect>& b : buckets)
    if (b.empty()) {
      b.push_back(r);
      return;
    }
}

// ---- The recogniser ----

int BeamRecognizer::LineDistance(const CLocStave& stave) const { return stave.GetParams().GetLineDistance(); }

bool BeamRecognizer::ThinLines(const CLocStave& stave) { return stave.GetParams().CalculateStaffLinesRatio() < 170; }

// One ink count per column for a band whose top row follows the line and which reaches height rows
// down. A line with x2 < x1 gives an empty vector.
void BeamRecognizer::BandCounts(const varnok::Line& line, int height, std::vector<int16_t>& counts) const {
  counts.assign(size_t(std::max(line.x2 - line.x1 + 1, 0)), 0);
  if (counts.empty()) return;
  int32_t total = 0;
  m_page.GetRLE()->GetVerticalProjection(line, height, &total, counts.data());
}

bool BeamRecognizer::DetermineIfPotencialBeam(const varnok::Rect& r, CLocStaveParams&) const {
  if (r.width <= 0 || r.height <= 0 || !m_page.IsWithinPageBoundaries(r)) return false;
  std::vector<int16_t> cols(size_t(r.width));
  const int black = m_page.GetRLE()->GetVerticalProjection(r, cols.data());
  if (black <= 0) return false;
  return long(black) * 1000 >= long(kDense) * r.area();
}

int BeamRecognizer::IncreaseBoundary(const CLocPage& page, bool top) {
  if (top) return 1;
  const int n = page.GetStaveCount();
  const CLocStave* last = n > 0 ? page.GetLocStave(n - 1) : nullptr;
  const StaveDescr* descr = last ? last->GetParams().GetStaveDescr() : nullptr;
  const int H = page.GetHeight();
  if (!descr || descr->w[StaveDescr::kCutCount] <= 0) return H;
  // The middle cut stands for the whole stave, for instance index 2 of 5.
  const StaveVCut& cut = descr->cut[descr->w[StaveDescr::kCutCount] / 2];
  return std::min(stavecut::GetLevel(cut, 16), H);
}

int BeamRecognizer::FindMostExtremeStaveX(const CLocPage& page, bool left) {
  // These start values come back unchanged when no stave has a description, so a caller can meet
  // 10000 or -1.
  int v = left ? 10000 : -1;
  for (int i = 0; i < page.GetStaveCount(); ++i) {
    const CLocStave* s = page.GetLocStave(i);
    const StaveDescr* d = s ? s->GetParams().GetStaveDescr() : nullptr;
    if (!d) continue;
    v = left ? std::min<int>(v, d->w[StaveDescr::kLeftX]) : std::max<int>(v, d->w[StaveDescr::kRightX]);
  }
  return v;
}

int BeamRecognizer::FindMostExtremeStaveY(const CLocPage& page, bool top) {
  int v = top ? 100000 : -1;
  const int n = page.GetStaveCount();
  const CLocStave* s = n > 0 ? page.GetLocStave(top ? 0 : n - 1) : nullptr;
  const StaveDescr* d = s ? s->GetParams().GetStaveDescr() : nullptr;
  if (!d) return v;
  for (int k = 0; k < d->w[StaveDescr::kCutCount] && k < kMaxCuts; ++k)
    v = top ? std::min<int>(v, d->cut[k].y[0]) : std::max<int>(v, d->cut[k].y[0]);
  return v;
}

void BeamRecognizer::Recognize(std::vector<BeamGroup>& groups) {
  groups.clear();
  if (m_page.GetStaveCount() <= 0) return;
  groups.reserve(64);
  const int H = m_page.GetHeight(), W = m_page.GetWidth();
  const int yFirst = IncreaseBoundary(m_page, true), yLast = IncreaseBoundary(m_page, false);
  std::vector<std::vector<varnok::Rect>> buckets(kBuckets);
  std::vector<int16_t> cols;
  std::vector<long> pre;
  for (int y = yFirst; y <= yLast; ++y) {
    int idx = -1;
    CLocStave* stave = m_page.GetLocStave(CRect(0, y, 1, y + 1), &idx);
    if (!stave || !stave->GetParams().GetStaveDescr()) continue;
    const StaveDescr* descr = stave->GetParams().GetStaveDescr();
    const int d = LineDistance(*stave);
    if (d <= 0) continue;
    // Window sizes are fractions of the line distance rounded to the nearest pixel: d = 20 gives a
    // width of 7 and a height of 6 for thin lines or 9 otherwise.
    const int w = (5 * d + 7) / 14, h = ThinLines(*stave) ? (4 * d + 7) / 14 : (6 * d + 7) / 14;
    const int left = std::max(0, int(descr->w[StaveDescr::kLeftX]));
    const int right = std::min(W, int(descr->w[StaveDescr::kRightX]));
    if (w <= 0 || h <= 0 || y + h > H || right - left < w) continue;
    // Column counts of the row band once; the windows are sums over them.
    const varnok::Rect band(left, y, right - left, h);
    cols.assign(size_t(band.width), 0);
    m_page.GetRLE()->GetVerticalProjection(band, cols.data());
    pre.assign(size_t(band.width) + 1, 0);
    for (int i = 0; i < band.width; ++i) pre[size_t(i) + 1] = pre[size_t(i)] + cols[size_t(i)];
    auto dense = [&](int x) {
      // The difference of two prefix sums is the ink of the w columns from x on, so the window
      // moves without the page being read again.
      const long s = pre[size_t(x - left + w)] - pre[size_t(x - left)];
      return s > 0 && s * 1000 >= long(kDense) * w * h;
    };
    int x = left;
    while (x < right - w) {
      if (!dense(x)) {
        x += 3;
        continue;
      }
      // Joins successive dense windows into one run. With w = 7 and dense windows at 30, 33 and
      // 36, the run covers columns 30 to 42; the window at 39 has failed, so the search goes on at
      // 42.
      varnok::Rect run(x, y, w, h);
      int e = x + 3;
      while (e < right - w && dense(e)) {
        run = UnionRect(run, varnok::Rect(e, y, w, h));
        e += 3;
      }
      AssignToProperGroup(run, buckets);
      x = e + 3;
    }
  }
  for (const std::vector<varnok::Rect>& b : buckets) {
    if (b.empty()) continue;
    varnok::Rect U;
    for (const varnok::Rect& r : b) U = UnionRect(U, r);
    int idx = -1;
    CLocStave* stave = m_page.GetLocStave(CRect(U.x, U.y, U.xEnd(), U.yEnd()), &idx);
    if (!stave) continue;
    const int d = LineDistance(*stave);
    // A quarter of the line distance is added above and below, within the page, so that slanted
    // bands have room: rows 100 to 110 at d = 20 become 95 to 115.
    const int top = std::max(0, U.y - d / 4), bottom = std::min(H, U.yEnd() + d / 4);
    U = varnok::Rect(U.x, top, U.width, bottom - top);
    const int minWidth = ThinLines(*stave) ? (7 * d + 1) / 4 : 2 * d;
    if (U.width < minWidth) continue;
    groups.emplace_back();
    // The group is filled in place at the end of the vector and taken off again when no slope
    // gives a beam.
    if (!RecognizeMainBeam(U, *stave, groups.back())) groups.pop_back();
  }
  // Groups lying on top of one another become one stack.
  for (size_t a = 0; a < groups.size(); ++a) {
    for (size_t b = a + 1; b < groups.size(); ++b) {
      const BeamGroup &A = groups[a], &B = groups[b];
      const BeamGroup* upper = nullptr;
      const BeamGroup* lower = nullptr;
      if (A.GetBottomMostBeam().y1 < B.GetTopMostBeam().y1) upper = &A, lower = &B;
      else if (B.GetBottomMostBeam().y1 < A.GetTopMostBeam().y1) upper = &B, lower = &A;
      if (!upper) continue;
      const Beam& x = upper->GetBottomMostBeam();
      const Beam& z = lower->GetTopMostBeam();
      const int th = x.m_nThickness;
      // The left and right offsets together may reach one and a half thicknesses, 9 columns for a
      // beam 6 rows thick.
      if (std::abs(x.x1 - z.x1) + std::abs(x.x2 - z.x2) > (3 * th + 1) / 2) continue;
      // Distance from the upper beam's last row to the lower beam's top edge, taken at both ends
      // of the upper one; it is enough that one end is within a thickness.
      const int e1 = std::abs(x.y1 + th - 1 - varnok::Line::pointYOnLine(z, x.x1));
      const int e2 = std::abs(x.y2 + th - 1 - varnok::Line::pointYOnLine(z, x.x2));
      if (std::min(e1, e2) > th) continue;
      if (A.GetNBeams() + B.GetNBeams() >= 6) continue;
      // Merging comes before erasing, since it reads the second group. The erase shifts the later
      // groups, so A, B and the beam references must not be used after it.
      groups[a].FormMultipleBeam(groups[b]);
      groups.erase(groups.begin() + long(b));
      b = a;  // the scan of later groups starts again after A
    }
  }
}

bool BeamRecognizer::RecognizeMainBeam(const varnok::Rect& r, CLocStave& stave, BeamGroup& out) const {
  const int d = LineDistance(stave);
  auto arrays = std::make_unique<Array<BeamGroup, 2>[]>(30);
  for (int i = 0; i < 30; ++i) {
    const float t = i < 15 ? kTangents[i] : -kTangents[i - 15];
    RecognizeTangensBestBeam(r, t, stave, arrays[size_t(i)]);
  }
  // Beam lengths up to a third of the line distance apart count as equal. Slope 0 appears twice,
  // at 0 and 15, and the strict comparison keeps the earlier result.
  const BeamGroupArrayComparator below((d + 1) / 3);
  int best = 0;
  for (int i = 1; i < 30; ++i)
    if (below(arrays[size_t(best)], arrays[size_t(i)])) best = i;
  if (arrays[size_t(best)].empty()) return false;
  out = arrays[size_t(best)][0];
  return true;
}

void BeamRecognizer::RecognizeTangensBestBeam(const varnok::Rect& r, float tangent, CLocStave& stave,
                                              Array<BeamGroup, 2>& out) const {
  const int d = LineDistance(stave);
  const bool thin = ThinLines(stave);
  // The thicknesses tried grow with the line distance: at d = 30 they start at 10 rows for thin
  // lines and 11 otherwise and may reach 24, in steps of 2.
  const int tMin = thin ? (2 * d + 3) / 6 : (5 * d + 7) / 14, tMax = (4 * d + 1) / 5;
  const int dy = int(float(r.width) * tangent + 0.5f);
  std::vector<Beam> beams;
  varnok::Line top(r.x, r.y, r.x + r.width - 1, r.y - dy);
  // Enough shifts for the right end to finish on the last row of r at either sign of the slope.
  // With 20 rows, dy = 6 needs 25 shifts, from 6 rows above r, and dy = -6 needs 13, from 6 rows
  // inside it.
  const int moves = dy + r.height - 1;
  for (int i = 0; i <= moves; ++i) {
    for (int t = std::max(tMin, 1); t <= tMax; t += 2) RecognizePotencialBeams(r, top, t, beams, stave);
    top = Shifted(top, 1);
  }
  if (beams.empty()) return;
  // FindMultipleMainBeam relies on this order, and the filter for cands below preserves it.
  std::stable_sort(beams.begin(), beams.end(), Beam::TopPointComparator());
  int spanTop = INT_MAX, spanBottom = INT_MIN, longest = 0;
  for (const Beam& b : beams) {
    spanTop = std::min(spanTop, b.topY());
    spanBottom = std::max(spanBottom, b.topY() + b.m_nThickness);
    longest = std::max(longest, b.Length());
  }
  const int span = spanBottom - spanTop;
  const int p = (d + 1) / 3;
  std::vector<Beam> cands;
  for (const Beam& b : beams)
    if (longest - b.Length() <= p) cands.push_back(b);
  // Rows the beams must span before a stack of k is tried: at d = 20, 20 for two beams and 30 for
  // three, while four and five ask for 2000. A single beam is chosen from all beams, stacks only
  // from those nearly as long as the longest.
  const int need[5] = {0, d, (3 * d + 1) / 2, 100 * d, 100 * d};
  auto groups = std::make_unique<BeamGroup[]>(5);
  FindMultipleMainBeam(beams, 1, p, groups[0]);
  for (int k = 2; k <= 5; ++k)
    if (span >= need[k - 1]) FindMultipleMainBeam(cands, k, p, groups[size_t(k - 1)]);
  const MainBeamComparator below(p);
  int best = 0;
  for (int k = 1; k < 5; ++k)
    if (below(groups[size_t(best)], groups[size_t(k)])) best = k;
  const BeamGroup& g = groups[size_t(best)];
  if (g.IsEmpty()) return;
  out.push_back(g);
  // When a single beam wins, the most inked of the nearly longest ones goes in second place if it
  // is a different beam.
  if (g.GetNBeams() == 1) {
    const Beam* most = nullptr;
    for (const Beam& b : cands)
      if (!most || b.m_nSum > most->m_nSum) most = &b;
    int l, i;
    g.GetTopMostBeamIndices(l, i);
    if (most && !most->SameAs(g.Level(l)[0])) {
      BeamGroup alt;
      alt.Insert(BeamGroup::kMain, *most);
      out.push_back(alt);
    }
  }
}

void BeamRecognizer::RecognizePotencialBeams(const varnok::Rect& r, varnok::Line top, int thickness,
                                             std::vector<Beam>& beams, CLocStave& stave) const {
  if (!r.cropHorizontally(top)) return;
  // The lower edge starts from the already cropped top edge and is cropped in turn; shifted back
  // up, it gives the columns where both edges lie inside r.
  varnok::Line lower = Shifted(top, thickness - 1);
  if (!r.cropHorizontally(lower)) return;
  const varnok::Line line = Shifted(lower, -(thickness - 1));
  if (line.x1 > line.x2 || line.x1 < 0 || line.x2 >= m_page.GetWidth() || line.topY() < 0 ||
      line.bottomY() + thickness > m_page.GetHeight())
    return;
  std::vector<int16_t> counts;
  BandCounts(line, thickness, counts);
  const int n = int(counts.size());
  std::vector<int> tiles(size_t(n / 10 + 1));
  const int nTiles = FillTiles(counts.data(), n, 10, tiles.data(), 1000);
  if (nTiles <= 0) return;
  int interval[2] = {0, 0};
  int sum = ChooseLongestInterval(tiles.data(), tiles.data() + nTiles, 10, thickness, interval, kDense);
  if (sum <= 0) return;
  // The tiles fix the ends only to ten columns and skip up to nine at the right, so the exact ends
  // are found column by column.
  sum = ExpandBeamHorizontally(counts.data(), n, thickness, sum, interval, kDense);
  if (sum <= 0) return;
  const int xa = line.x1 + interval[0], xb = line.x1 + interval[1];
  const Beam b(varnok::Line(xa, varnok::Line::pointYOnLine(line, xa), xb, varnok::Line::pointYOnLine(line, xb)),
               thickness, sum);
  const int d = LineDistance(stave);
  UpdateBeams(b, beams, 4 * ((d + 1) / 3));
}

// Keeps the lengths in the list within tolerance of one another. With tolerance 28 and lengths 100
// and 120, a beam of 140 drives out the 100, while one of 60 is refused. Since the stored lengths
// are already that close, the early return cannot follow an erase.
void BeamRecognizer::UpdateBeams(const Beam& b, std::vector<Beam>& beams, int tolerance) {
  const int len = b.x2 - b.x1;
  for (auto it = beams.begin(); it != beams.end();) {
    const int other = it->x2 - it->x1;
    if (other - len > tolerance) return;
    if (len - other > tolerance) it = beams.erase(it);
    else ++it;
  }
  beams.push_back(b);
}

void BeamRecognizer::RecognizeMinorBeams(BeamGroup& group) const {
  if (group.IsEmpty()) return;
  const varnok::Rect gr = group.GetRect();
  int idx = -1;
  CLocStave* stave = m_page.GetLocStave(CRect(gr.x, gr.y, gr.xEnd(), gr.yEnd()), &idx);
  if (!stave) return;
  const int H = m_page.GetHeight();
  for (bool above : {true, false}) {
    int level, index;
    if (above) group.GetTopMostBeamIndices(level, index);
    else group.GetBottomMostBeamIndices(level, index);
    const int next = above ? level - 1 : level + 1;
    if (level < 0 || next < 0 || next >= BeamGroup::kLevels) continue;
    // The search starts from the outermost beam on this side; results go one level further out, so
    // one call adds at most one level per side.
    const Beam seed = group.Level(level)[index];
    const int th = seed.m_nThickness;
    varnok::Line base;
    if (!(above ? static_cast<const varnok::Line&>(seed) : seed.BottomLine()).cropVertically(seed.x1, seed.x2, base))
      continue;
    // One row outward, so the searched band does not count the seed's own ink.
    base = Shifted(base, above ? -1 : 1);
    Array<Beam, 50> best;
    const MinorBeamsComparator fewerPixels;
    // From three quarters of the seed's thickness up to all of it, within twice the thickness from
    // the seed: for th = 8, t runs from 6 to 8, and t = 6 allows rows 0 to 10.
    for (int t = (3 * th + 2) / 4; t <= th; ++t)
      for (int row = 0; row + t <= 2 * th; ++row) {
        // The band's top row: outward from the seed line by `row` rows.
        const varnok::Line line = above ? Shifted(base, -(row + t - 1)) : Shifted(base, row);
        if (line.topY() < 0 || line.bottomY() + t > H) continue;
        Array<Beam, 50> found;
        RecognizePotencialMinorBeams(line, t, *stave, found);
        // The first of equal results stays.
        if (!found.empty() && fewerPixels(best, found)) best = found;
      }
    for (const Beam& b : best) group.Insert(next, b);
  }
}

// Collects several beams from one band. The longest dense interval is taken first, then the tiles
// left and right of it become new ranges to search, until nothing dense remains or 50 ranges have
// been queued.
void BeamRecognizer::RecognizePotencialMinorBeams(varnok::Line line, int thickness, CLocStave&,
                                                  Array<Beam, 50>& out) const {
  out.clear();
  if (line.x1 > line.x2 || line.x1 < 0 || line.x2 >= m_page.GetWidth()) return;
  std::vector<int16_t> counts;
  BandCounts(line, thickness, counts);
  const int n = int(counts.size());
  std::vector<int> tiles(size_t(n / 10 + 1));
  const int nTiles = FillTiles(counts.data(), n, 10, tiles.data(), 1000);
  struct Range {
    int a, b;  // tiles [a, b)
  };
  std::vector<Range> work = {{0, nTiles}};
  for (size_t w = 0; w < work.size() && w < 50; ++w) {
    // A copy, because adding ranges below may move the vector's storage; the loop goes by index
    // for the same reason.
    const Range rg = work[w];
    if (rg.b <= rg.a) continue;
    int interval[2] = {0, 0};
    int sum = ChooseLongestInterval(tiles.data() + rg.a, tiles.data() + rg.b, 10, thickness, interval, kDense);
    if (sum <= 0) continue;
    interval[0] += rg.a * 10;
    interval[1] += rg.a * 10;
    // Taken before the widening, while the ends still lie on tile borders: columns 20 to 49 leave
    // the tiles before 2 and from 5 on.
    const int firstTile = interval[0] / 10, endTile = (interval[1] + 1) / 10;
    sum = ExpandBeamHorizontally(counts.data(), n, thickness, sum, interval, kDense);
    const int xa = line.x1 + interval[0], xb = line.x1 + interval[1];
    if (!out.push_back(Beam(
            varnok::Line(xa, varnok::Line::pointYOnLine(line, xa), xb, varnok::Line::pointYOnLine(line, xb)),
            thickness, sum)))
      break;
    if (firstTile > rg.a && work.size() < 50) work.push_back({rg.a, firstTile});
    if (endTile < rg.b && work.size() < 50) work.push_back({endTile, rg.b});
  }
}

void CLocPage::RecognizeBeams() {
  BeamRecognizer recognizer(*this);
  std::vector<BeamGroup> groups;
  recognizer.Recognize(groups);
}
