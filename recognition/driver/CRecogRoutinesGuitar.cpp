// Chord diagrams above a system: grids of vertical string lines and
// horizontal fret lines with finger dots, open-string rings and a barre arc,
// found in the zone above the first stave of a system and read into chord
// records for the page.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IRecognitionHost.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"

namespace {

// Lists hold 20 pairs and pair 0 is the counter, so 18 lines leave a pair to spare.
constexpr int kMaxGuitarLines = 18;
constexpr int kHiddenStrings = 513;
constexpr int kHiddenNoDiagrams = 535;

// A line list of one diagram: pair 0 holds the count of used pairs plus
// one, pairs 1 and up (first, last) rows or columns.
int Count(const int16_t lines[20][2]) { return lines[0][0] - 1; }
// A full list drops the new line silently, so callers that need the true number read Count again
// afterwards. Both ends are inclusive.
void Push(int16_t lines[20][2], int a, int b) {
  if (Count(lines) >= kMaxGuitarLines) return;
  const int k = lines[0][0];
  lines[k][0] = int16_t(a), lines[k][1] = int16_t(b);
  lines[0][0] = int16_t(k + 1);
}
// Doubling keeps the half pixel: rows 10 to 13 give 23, meaning 11.5.
int Centre2(const int16_t lines[20][2], int k) { return lines[k][0] + lines[k][1]; }  // twice the centre

// Runs of indexes whose value reaches t: (first, last) pairs.
std::vector<std::pair<int, int>> Runs(const std::vector<int16_t>& p, int t) {
  // Both ends are inclusive, so with t = 5 the values 0, 5, 6, 0, 7 give (1, 2) and (4, 4).
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < int(p.size());) {
    if (p[i] < t) {
      ++i;
      continue;
    }
    int e = i;
    while (e + 1 < int(p.size()) && p[e + 1] >= t) ++e;
    out.push_back({i, e});
    i = e + 1;
  }
  return out;
}

}  // namespace

// A point off the page counts as paper, which lets callers step over an edge without a check of
// their own. The run found is half-open: a is its first column and e the one after its last.
bool CRecogRoutines::InkAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_page.width || y >= m_page.height) return false;
  int16_t a = int16_t(x), e = 0;
  return m_rle.GetXSectionForPoint(&a, &e, y) == 0 && a <= x && x < e;
}

// Estimates the pitch of the string lines from start on by voting. Distances between neighbouring
// centres fall into bins, and the winning bin's mean is the answer. Records take four entries from
// offset 4 (first column, width, top, height), and traces[0] is the offset just past the last one.
// A result of 0 means no pitch was found, and FindGuitarTraces then falls back on d.
int CRecogRoutines::GetLineDistance(int16_t* traces, int16_t d, int16_t start) {
  const int u = std::max<int>(fineUnit, 1);
  struct Bin {
    int value, members, sum;
  };
  std::vector<Bin> bins;
  int twoSteps = 0;
  auto add = [&](int dist) {
    for (Bin& b : bins)
      if (std::abs(dist - b.value) <= (u + 1) / 2) {
        b.sum += dist, ++b.members;
        // The bin moves to the rounded mean of its members, so it follows the distances it
        // collects: 10 and 11 give (42 + 2) / 4 = 11.
        b.value = (2 * b.sum + b.members) / (2 * b.members);
        return;
      }
    // Once 20 bins exist, a distance that fits none of them is ignored.
    if (bins.size() < 20) bins.push_back({dist, 1, dist});
  };
  auto centre = [&](int at) { return traces[at] + traces[at + 1] / 2; };
  for (int at = start + 4, k = 1; at < traces[0]; at += 4, ++k) {
    const int one = centre(at) - centre(at - 4);
    // A gap wider than twice d ends the row of lines, so a second diagram further right does not
    // add its votes.
    if (one > 2 * d) break;
    add(one);
    if (k >= 2) {
      // The distance over two steps votes as well while it stays under one and a half d. A false
      // line between two strings splits their gap in two, and this vote still brings in the whole
      // pitch.
      const int two = centre(at) - centre(at - 8);
      if (2 * two < 3 * d) add(two), ++twoSteps;
    }
  }
  if (bins.empty()) return 0;
  size_t w = 0;
  for (size_t k = 1; k < bins.size(); ++k) {
    const Bin &W = bins[w], &B = bins[k];
    // More members win if the value is above 2 * u. On a tie the larger value wins, provided the
    // present winner has more members than there were two-step votes. A winner below 2 * u, which
    // is more like the two edges of one line, also yields to a wider bin with up to one member
    // fewer.
    if ((B.members > W.members && B.value > 2 * u) ||
        (B.members == W.members && B.value > W.value && W.members > twoSteps) ||
        (W.value < 2 * u && B.value > 2 * u && W.members <= B.members + 1))
      w = k;
  }
  // One lone distance is no evidence of a pitch, so the winner needs two members and a value of at
  // least 2 * u.
  return bins[w].members >= 2 && bins[w].value >= 2 * u ? bins[w].value : 0;
}

// Cuts the rough traces from start on into single string lines at the steep edges of the
// projection. One trace may give several lines or none. The projection must be the one taken over
// this same area, since its index 0 is area->left. The top and height are copied from the source
// trace, and GetGuitarFretsInStave measures them afresh afterwards.
int CRecogRoutines::GetGuitarLines(int16_t d, int16_t start, QZRECT* area, int16_t* diagrams, int16_t* traces,
                                   int16_t* projection) {
  (void)diagrams;
  const int u = std::max<int>(fineUnit, 1);
  const int n = area->right - area->left;
  // The ink has to change by more than this within two columns to make an edge: d = 18 gives 12.
  const int rise = 2 * d / 3;
  // Columns outside the area read as 0, so a line standing right at the border still shows a rise
  // or a fall.
  auto P = [&](int x) { return x < 0 || x >= n ? 0 : int(projection[x]); };
  std::vector<int16_t> out;
  for (int at = std::max<int>(start, 4); at < traces[0]; at += 4) {
    const int tx = traces[at] - area->left, tw = traces[at + 1];
    // The search begins two columns early because the rise may lie just before the trace.
    int x = std::max(tx - 2, 0);
    const int end = tx + tw;
    while (x < end) {
      // A line begins at a steep rise.
      while (x < end && !(P(x) - P(x - 2) > rise)) ++x;
      if (x >= end) break;
      int first = x;
      // When the rise is spread evenly over two columns, the line begins at the first of them.
      // With 0, 10, 20 and a rise limit of 12, the edge is noticed at 20 but the line starts at
      // 10.
      if (P(x - 1) - P(x - 2) > 0 && P(x) - P(x - 1) > 0 && std::abs((P(x) - P(x - 1)) - (P(x - 1) - P(x - 2))) <= 1)
        first = x - 1;
      int last = x;
      while (last + 1 < n && !(P(last - 1) - P(last + 1) > rise)) ++last;
      if (last + 1 < n && P(last + 1) > 0) ++last;  // the falling edge, when it holds ink
      // A piece this wide has something joined to the string, such as a dot or a letter. It is
      // narrowed to the columns round its peak that keep about seven eighths of the peak: a peak
      // of 40 keeps neighbours of 35 or more.
      if (last - first + 1 > std::max(d / 3, u)) {
        int top = first;
        for (int k = first; k <= last; ++k)
          if (P(k) > P(top)) top = k;
        const int near = P(top) - P(top) / 8;
        int a = top, b = top;
        while (a > first && P(a - 1) >= near) --a;
        while (b < last && P(b + 1) >= near) ++b;
        // The narrowed line is widened again to a least width, first to the left and then to the
        // right, within the piece it came from.
        const int least = std::max((u + 1) / 2, 2);
        while (b - a + 1 < least) {
          if (a > first) --a;
          else if (b < last) ++b;
          else break;
        }
        first = a, last = b;
      }
      out.insert(out.end(), {int16_t(area->left + first), int16_t(last - first + 1), traces[at + 2], traces[at + 3]});
      // The search goes on behind the line just found, so touching strings in one trace come out
      // as separate lines.
      x = last + 1;
    }
  }
  // The results were collected apart because there can be more lines than traces, and writing in
  // place would overwrite records not yet read. Lines are appended while the end offset is at most
  // 999, and the rest are dropped.
  traces[0] = int16_t(std::max<int>(start, 4));
  for (size_t k = 0; k + 3 < out.size() && traces[0] <= 999; k += 4) {
    std::copy(out.begin() + long(k), out.begin() + long(k) + 4, traces + traces[0]);
    traces[0] = int16_t(traces[0] + 4);
  }
  return 1;
}

// Mends a list of string or fret lines by its own pitch: it removes doubled lines and fills in a
// missing one. A pass makes at most one repair, and the centres and the pitch are then worked out
// anew, for up to three passes. Lists of fewer than three lines stay as they are, having too few
// distances to compare.
int CRecogRoutines::CheckGuitarTrace(int16_t lines[20][2], int step) {
  const int u = std::max<int>(fineUnit, 1);
  for (int pass = 0; pass < 3; ++pass) {
    const int n = Count(lines);
    if (n < 3) return 1;
    std::vector<int> c(n);
    for (int k = 0; k < n; ++k) c[k] = Centre2(lines, k + 1) / 2;
    struct Bin {
      int value, members, sum;
    };
    std::vector<Bin> bins;
    auto add = [&](int dist) {
      for (Bin& b : bins)
        if (std::abs(dist - b.value) <= u) {
          b.sum += dist, ++b.members;
          b.value = (2 * b.sum + b.members) / (2 * b.members);
          return;
        }
      bins.push_back({dist, 1, dist});
    };
    for (int k = 1; k < n; ++k) {
      add(c[k] - c[k - 1]);
      // Two-step distances vote under the same one-and-a-half-step limit as in GetLineDistance,
      // here measured against the stave's line step.
      if (k >= 2 && 2 * (c[k] - c[k - 2]) < 3 * step) add(c[k] - c[k - 2]);
    }
    int P = 0, best = 0;
    // The bin with the most members gives the pitch, and the larger value wins a tie.
    for (const Bin& b : bins)
      if (b.members > best || (b.members == best && b.value > P)) best = b.members, P = b.value;
    if (P <= 0) return 1;
    std::vector<std::pair<int, int>> keep;
    for (int k = 1; k <= n; ++k) keep.push_back({lines[k][0], lines[k][1]});
    bool changed = false;
    // One line found three times at the start.
    if (n >= 3 && 2 * (c[1] - c[0]) <= P && 2 * (c[2] - c[1]) <= P && 4 * (c[2] - c[0]) <= 3 * P) {
      // The third line is the one kept. With P = 20, centres 100, 107 and 114 pass the tests (14
      // and 14 against 20, 56 against 60), so 100 and 107 go.
      keep.erase(keep.begin(), keep.begin() + 2);
      changed = true;
    } else {
      for (int k = 1; k + 1 < n; ++k) {
        const int a = c[k] - c[k - 1], b = c[k + 1] - c[k];
        // A line is superfluous when both its gaps are short but together make one pitch. With P =
        // 20 and u = 3, centres 100, 108 and 121 give gaps 8 and 13, whose sum 21 is near 20, so
        // 108 is erased.
        if ((a < P - u && b < P - u && std::abs(a + b - P) <= u) ||
            (a < P && b < P && std::abs(a + b - P) <= std::min(P - a, P - b))) {
          keep.erase(keep.begin() + k);
          changed = true;
          break;
        }
      }
      // Filling in happens only when nothing was erased, because c still has the old positions and
      // would no longer match keep.
      if (!changed)
        for (int k = 1; k < n; ++k)
          if (std::abs(c[k] - c[k - 1] - 2 * P) <= std::min(2 * u, (P + 1) / 2) && n < kMaxGuitarLines) {
            // The new line takes its thickness from the line before the gap. With P = 20, lines at
            // rows 99 to 101 and centre 141 leave a gap of 41, so rows 119 to 121 are added.
            const int half = (keep[k - 1].second - keep[k - 1].first) / 2;
            const int mid = (c[k] + c[k - 1]) / 2;
            keep.insert(keep.begin() + k, {mid - half, mid - half + (keep[k - 1].second - keep[k - 1].first)});
            changed = true;
            break;
          }
    }
    // Resetting the counter empties the list before the mended lines are pushed back.
    lines[0][0] = 1;
    for (auto& l : keep) Push(lines, l.first, l.second);
    if (!changed) break;
  }
  return 1;
}

// Measures a ring from its lowest row upwards: area is that row and the columns to look in. The
// boxes come back as left, top, right, bottom with the last two exclusive. inner stays all zero
// when no row shows paper between two runs, so a true result alone does not mean there is a hole;
// the caller checks that.
bool CRecogRoutines::FindOpenCircle(QZRECT* area, int16_t spacing, int16_t outer[4], int16_t inner[4]) {
  std::fill(outer, outer + 4, int16_t(0));
  std::fill(inner, inner + 4, int16_t(0));
  tagQZPOINT l{}, r{};
  // A line as wide as spacing is too long for the bottom of a ring and is refused at once.
  if (!m_rle.FindHorizontalLine(*area, 0, &l, &r, nullptr) || r.x - l.x >= spacing) return false;
  int left = l.x, right = r.x, top = std::min(l.y, r.y), bottom = std::max(l.y, r.y) + 1;
  int hl = 32767, hr = -1, ht = 32767, hb = -1;
  const int y0 = std::min(l.y, r.y);
  // The climb ends at a blank row, at the page's top or after 2 * spacing rows, so ink joined
  // above the ring cannot carry it on without end.
  for (int y = y0; y >= 0 && y > y0 - 2 * spacing; --y) {
    // The ink runs of the row across the area's columns.
    std::vector<std::pair<int, int>> runs;
    for (int x = area->left; x < area->right;) {
      int16_t a = int16_t(x), e = 0;
      const int ink = m_rle.GetXSectionForPoint(&a, &e, y) == 0 && a <= x && x < e;
      // A run that does not pass x would keep the loop at the same column for good.
      if (e <= x) break;
      if (ink) runs.push_back({std::max<int>(a, area->left), std::min<int>(e, area->right)});
      // Paper runs are stepped over whole, just like ink runs.
      x = e;
    }
    if (runs.empty()) break;
    top = y;
    left = std::min(left, runs.front().first);
    right = std::max(right, runs.back().second);
    if (runs.size() >= 2) {  // paper between the ring's two sides: its hole
      // The hole's box grows to its widest: the leftmost end of a first run and the rightmost
      // start of a last run.
      hl = std::min(hl, runs.front().second);
      hr = std::max(hr, runs.back().first);
      ht = std::min(ht, y);
      hb = std::max(hb, y + 1);
    }
  }
  outer[0] = int16_t(left), outer[1] = int16_t(top), outer[2] = int16_t(right), outer[3] = int16_t(bottom);
  if (hr >= 0) inner[0] = int16_t(hl), inner[1] = int16_t(ht), inner[2] = int16_t(hr), inner[3] = int16_t(hb);
  return true;
}

// Tests for a barre arc: a thin bar, nearly a string step wide or more, with a leg going down at
// both ends. It returns 1 and shrinks area to the arc, or returns -1 and leaves area untouched.
int CRecogRoutines::GetGuitarArc(int16_t index, QZRECT* area, int16_t spacing) {
  (void)index;
  const int u = std::max<int>(fineUnit, 1);
  tagQZPOINT e1{}, e2{};
  if (!m_rle.FindHorizontalLine(*area, 0, &e1, &e2, nullptr)) return -1;
  // Seven eighths of spacing is enough: for 16 the bar must span at least 14 columns.
  if (e2.x - e1.x < spacing - spacing / 8) return -1;
  const int c = (e1.x + e2.x) / 2, y0 = (e1.y + e2.y) / 2;
  const int high = std::min(e1.y, e2.y), low = std::max(e1.y, e2.y);
  int mid = -1;
  // The bar may sag or rise between its ends, so its ink is sought at the middle column, first
  // upwards from the mean row and then downwards. On the mean row itself the left end's column is
  // tested instead.
  for (int y = y0; y >= high; --y)
    if (InkAt(y == y0 ? e1.x : c, y)) {
      mid = y;
      break;
    }
  if (mid < 0) {
    int y = y0;
    for (; y < low; ++y)
      if (InkAt(y == y0 ? e1.x : c, y)) break;
    mid = y;
  }
  // T becomes the bar's first inked row at the middle column and B0 the first row below its ink.
  int T = mid, B0 = mid;
  while (T - 1 >= 0 && InkAt(c, T - 1)) --T;
  while (B0 < m_page.height && InkAt(c, B0)) ++B0;
  // Something thick is no arc. Rows 20 to 23 give T = 20 and B0 = 24, so 5 is compared with 2 * u,
  // and u = 2 refuses it.
  if (B0 - (T - 1) > 2 * u) return -1;
  // Gives the half-open run round x. The bounds are written even when the point is paper, so they
  // mean something only after a true result.
  auto run = [&](int x, int y, int& a, int& e) {
    int16_t s = int16_t(std::max(x, 0)), t = 0;
    const bool ink = y >= 0 && y < m_page.height && m_rle.GetXSectionForPoint(&s, &t, y) == 0 && s <= x && x < t;
    a = s, e = t;
    return ink;
  };
  // Both ends go on below the bar: the starts of the legs.
  int la = 0, le = 0, ra = 0, re = 0;
  if (!run(e1.x - 1, B0, la, le) || !(la <= e1.x && e1.x < le)) return -1;
  if (!run(e2.x, B0, ra, re) || !(ra <= e2.x && e2.x < re)) return -1;
  int y = B0 + 1, leftRows = 0, rightRows = 0;
  // The left leg is followed by its first column, which lets it lean outwards. It ends where the
  // ink stops, moves right past the row above, or grows to more than twice that row's width.
  for (; y < m_page.height; ++y) {
    int a2 = 0, b2 = 0;
    if (!run(la, y, a2, b2) || b2 > le || b2 - a2 > 2 * (le - la)) break;
    la = a2, le = b2, ++leftRows;
  }
  const int stopLeft = y;
  // The right leg is followed by its last column instead, with the same limit on growth.
  for (y = B0 + 1; y < m_page.height; ++y) {
    int a2 = 0, b2 = 0;
    if (!run(re - 1, y, a2, b2) || b2 - a2 > 2 * (re - ra)) break;
    ra = a2, re = b2, ++rightRows;
  }
  // Both legs need a few rows, 2 at u = 3, or the bar is just a straight line.
  if (leftRows < (u + 1) / 2 || rightRows < (u + 1) / 2) return -1;
  // The box spans from the left leg's last run to the right leg's, and its bottom is the row where
  // the left leg stopped.
  area->left = int16_t(la), area->top = int16_t(T), area->right = int16_t(re), area->bottom = int16_t(stopLeft);
  return 1;
}

// Checks that a frame holds a chord diagram and reads it. It finds fret and string lines, mends
// them, then looks for finger dots, open-string rings and a barre. The result is 0 for no diagram,
// 1 for a diagram with a barre and -1 for one without, so callers must test against 0 and not for
// a positive value. Unless it is 0, frame has been replaced by the grid's own box, raised to take
// in the rings.
int CRecogRoutines::GetGuitarTrace(int16_t index, QZRECT* frame, int16_t spacing, int16_t* (*buffers)[11]) {
  (void)buffers;
  const int u = std::max<int>(fineUnit, 1);
  const StaveDescr* S = m_pageDescr && index >= 0 && index < m_pageDescr->staveCount ? &m_pageDescr->stave[index]
                                                                                      : nullptr;
  if (!S || IsQZRectEmpty(frame)) return 0;
  const StaveVCut& cut = S->cut[0];
  const int s = (cut.y[4] - cut.y[0] + 2) / 4;  // the line step of the stave
  const int L = spacing;
  QZRECT f = *frame;
  m_rle.VerifyRectOnPage(f);
  if (IsQZRectEmpty(&f)) return 0;

  // Fret lines: rows that run across most of the frame.
  int16_t lines[20][2] = {{1, 0}}, strings[20][2] = {{1, 0}};
  {
    const int w = f.right - f.left, h = f.bottom - f.top;
    std::vector<int16_t> p(size_t(h) + 1);
    int16_t mn, mx, me;
    m_rle.GetHorizontalProjection(&f, &mn, &mx, &me, p.data(), m_rle.RowBuffer());
    p.resize(size_t(h));
    // A fret line must cover about five eighths of the width: w = 80 gives 80 - 20 - 10 = 50. The
    // second bound lifts the limit when the whole frame is dark.
    const int F = std::max(w - w / 4 - w / 8, me + (mx - me) / 4);
    auto runs = Runs(p, F);
    if (runs.empty()) return 0;
    for (auto [a, b] : runs) {
      // A thick run is cut down to the rows holding about seven eighths of its peak, which sheds
      // dots touching the fret line.
      if (b - a + 1 > std::max(2 * u, s / 2)) {
        int top = a;
        for (int k = a; k <= b; ++k)
          if (p[k] > p[top]) top = k;
        const int near = p[top] - p[top] / 8;
        int x = top, y = top;
        while (x > a && p[x - 1] >= near) --x;
        while (y < b && p[y + 1] >= near) ++y;
        a = x, b = y;
      }
      // What is still thick after that is a beam or a block of ink, not a fret line.
      if (b - a + 1 >= std::min(s / 2 + s / 8, 3 * u)) continue;
      // A dark blob rather than a line: many nearly full rows beside it.
      int close = 0;
      for (int k = std::max(0, a - u); k < a; ++k) close += p[k] >= F - F / 4;
      for (int k = b + 1; k <= std::min(h - 1, b + u); ++k) close += p[k] >= F - F / 4;
      if (close > u / 2 * 2 && close > b - a + 1 + u) continue;
      Push(lines, f.top + a, f.top + b);
    }
    if (Count(lines) == 0) return 0;
    // The top line of a diagram ends at its outer strings: a line that runs
    // on well past a side belongs to a wider grid, of which this frame
    // holds only some strings.
    const int row = (lines[1][0] + lines[1][1]) / 2;
    // When the row's first column is paper there is no run to measure, and the frame passes this
    // test.
    int16_t a = f.left, e = 0;
    if (m_rle.GetXSectionForPoint(&a, &e, row) == 0 && a <= f.left && f.left < e &&
        (a < f.left - L / 2 || e > f.right + L / 2))
      return 0;
    // The strings are measured from the top fret line down, so that rings or text above do not
    // lengthen the columns and spoil the share asked for below.
    f.top = lines[1][0];
  }
  // String lines: columns that run down most of the frame.
  {
    const int h = f.bottom - f.top, w = f.right - f.left;
    if (h <= 0) return 0;
    std::vector<int16_t> p(size_t(w) + 1);
    int16_t mn, mx, me;
    m_rle.GetVerticalProjection(&f, &mn, &mx, &me, p.data(), m_rle.ColBuffer(), nullptr);
    p.resize(size_t(w));
    for (auto [a, b] : Runs(p, h - h / 4 - h / 8)) Push(strings, f.left + a, f.left + b);
  }
  // Four lines each way are asked for before any mending, so CheckGuitarTrace cannot make a grid
  // out of too few real lines.
  int nf = Count(lines), ns = Count(strings);
  // Its place: above the stave's second line, below the fourth line of a
  // stave above.
  if (nf < 4 || ns < 4) return 0;
  if (lines[nf][1] >= cut.y[1]) return 0;
  if (index > 0) {
    const StaveVCut& above = m_pageDescr->stave[index - 1].cut[0];
    if (lines[1][0] <= above.y[3]) return 0;
  }
  // With four strings the second gap may not exceed the first by half a step or more. From seven
  // strings on, the grid must be narrower than twice the stave's height.
  if (ns == 4) {
    const int g1 = (Centre2(strings, 2) - Centre2(strings, 1)) / 2, g2 = (Centre2(strings, 3) - Centre2(strings, 2)) / 2;
    if (!(g2 - g1 < L / 2)) return 0;
  } else if (ns >= 7 && !(strings[ns][1] - strings[1][0] < 2 * (cut.y[4] - cut.y[0]))) {
    return 0;
  }
  // A missing bottom fret line: most strings run on below the last line.
  {
    // The window for a string goes two mean frets below the last line, far enough to see it run on
    // through one more fret.
    const int meanFret = (lines[nf][0] - lines[1][0]) / std::max(nf - 1, 1);
    int reaching = 0, sum = 0;
    for (int k = 1; k <= ns; ++k) {
      QZRECT col{strings[k][0], lines[1][0], int16_t(strings[k][1] + 1), int16_t(lines[nf][1] + 2 * meanFret)};
      tagQZPOINT t{}, b{};
      m_rle.VerifyRectOnPage(col);
      if (!IsQZRectEmpty(&col) && m_rle.FindVerticalLine(col, 0, &t, &b, nullptr) &&
          b.y - 1 - lines[nf][1] >= meanFret / 2) {
        ++reaching;
        sum += b.y - 1;
      }
    }
    // Nearly all strings must agree: with 6 strings, 6 - 7 / 4 = 5 have to run on. The added line
    // ends at their mean last row and is as thick as the line above it.
    if (reaching > 0 && reaching >= ns - (ns + 1) / 4 && nf < kMaxGuitarLines) {
      const int y = sum / reaching;
      Push(lines, y - (lines[nf][1] - lines[nf][0]), y);
      nf = Count(lines);
    }
  }
  CheckGuitarTrace(strings, s);
  CheckGuitarTrace(lines, s);
  nf = Count(lines), ns = Count(strings);
  // Mending may have removed lines. Two strings are needed because the pitch below divides by ns -
  // 1, and two fret lines because a cell lies between a pair.
  if (nf < 2 || ns < 2) return 0;

  // Finger dots.
  CGuitarChunkData chord;
  int wsum = 0;
  for (int k = 1; k <= ns; ++k) wsum += strings[k][1] - strings[k][0];
  // This is the mean of last minus first, so a string one column wide adds 0. P below it is the
  // mean string pitch.
  int w = (wsum + (ns + 2) / 2) / ns;
  const int P = (strings[ns][1] - strings[1][0] + (ns + 2) / 2) / (ns - 1);
  struct Cell {
    int top, bottom;
    bool wide, skip;
  };
  std::vector<Cell> cells;
  // A cell is the band of rows searched for dots between two fret lines, and its index plus one is
  // the fret number stored for a finger.
  for (int j = 1; j < nf; ++j) {
    const int bj = lines[j][1], tj = lines[j][0], tn = lines[j + 1][0], bn = lines[j + 1][1];
    const int gap = tn - bj;
    Cell c{};
    if (gap > 2 * u) {
      // The margin keeps the fret lines out of the search, as their long runs would hide a dot. A
      // gap of 20 at u = 3 gives m = 5, so the search runs from bj + 5 to tn - 5.
      const int m = std::max((gap + 2) / 4, (u + 1) / 2);
      c = {bj + m, tn - m, true, false};
    } else {
      // In a narrow cell the margin is taken from the outer edges of both lines, and a pair that
      // almost touches is skipped.
      int m = (bn - tj + 2) / 4;
      if (m <= u) m = u;
      c = {tj + m, bn - m, false, gap <= u && tn - tj <= 2 * u};
    }
    cells.push_back(c);
  }
  // The longest ink run of a cell's rows that meets the string line.
  auto longest = [&](int k, const Cell& c, int& x1, int& x2) {
    int best = -1;
    for (int y = c.top; y <= c.bottom; ++y)
      for (int x = strings[k][0]; x <= strings[k][1]; ++x) {
        int16_t s0 = int16_t(x), e0 = 0;
        if (m_rle.GetXSectionForPoint(&s0, &e0, y) != 0 || !(s0 <= x && x < e0)) continue;
        if (e0 - s0 > best) best = e0 - s0, x1 = s0, x2 = e0;
        // One inked string column is enough for a row, since the run found from it is already the
        // whole run.
        break;
      }
    return best >= 0;
  };
  {
    // Raises w when the wide cells show at least two likely dots, so that the dot test follows the
    // size of the dots and slightly thick strings do not pass as fingers.
    int K = 0, Ssum = 0;
    for (int k = 1; k <= ns; ++k)
      for (const Cell& c : cells) {
        int x1 = 0, x2 = 0;
        if (!c.wide || !longest(k, c, x1, x2)) continue;
        const int len = x2 - x1;
        if (len < P && len >= w + (w + 1) / 2) ++K, Ssum += len;
      }
    // The new w is about a third of the mean dot length. With K = 2 and Ssum = 24 it is (6 + 48 +
    // 1) / 2 = 27, and 27 / 6 = 4.
    if (K >= 2) w = std::max(w, ((3 * K + 2 * Ssum + 1) / 2) / (3 * K));
  }
  std::vector<int> finger(size_t(ns) + 1, 0), fingerLen(size_t(ns) + 1, 0);
  for (int k = 1; k <= ns; ++k)
    for (int j = 0; j < int(cells.size()); ++j) {
      const Cell& c = cells[size_t(j)];
      int x1 = 0, x2 = 0;
      if (c.skip || !longest(k, c, x1, x2)) continue;
      const int len = x2 - x1;
      // A dot is clearly wider than the string yet ends within three quarters of a pitch on either
      // side, which rules out fret lines and ink crossing to the next string. The longest such run
      // decides the string's fret, so a string gets one finger at most.
      if (len > w + (w + 1) / 2 + 1 && strings[k][0] - x1 < 3 * P / 4 && x2 - strings[k][1] < 3 * P / 4 &&
          len > fingerLen[size_t(k)]) {
        finger[size_t(k)] = j + 1;
        fingerLen[size_t(k)] = len;
      }
    }
  for (int k = 1; k <= ns; ++k)
    if (finger[size_t(k)]) chord.m_strings[k - 1] = uint16_t(finger[size_t(k)] | 16);

  // Open strings: a ring (or ink) just above the top line.
  int top = lines[1][0];
  for (int k = 1; k <= ns; ++k) {
    // A fingered string cannot also be open, and its entry must not be overwritten.
    if (finger[size_t(k)]) continue;
    QZRECT strip{int16_t(std::max(strings[k][0] - u, 0)), int16_t(std::max(lines[1][0] - (L + u), 0)),
                 int16_t(std::min<int>(strings[k][1] + 1 + u, m_page.width)), lines[1][0]};
    const int h = strip.bottom - strip.top;
    if (h <= 0) continue;
    std::vector<int16_t> p(size_t(h) + 1);
    int16_t mn, mx, me;
    m_rle.GetHorizontalProjection(&strip, &mn, &mx, &me, p.data(), m_rle.RowBuffer());
    int y = h - 1, inked = 0;
    while (y >= 0 && p[size_t(y)] > 0) ++inked, --y;
    // Ink standing directly on the top line for more than u rows counts as an open mark without a
    // ring test.
    if (inked > u) {
      chord.m_strings[k - 1] = 16;
      continue;
    }
    while (y >= 0 && p[size_t(y)] == 0) --y;
    // After the paper, y is the lowest row of whatever stands above. In the strip's top quarter it
    // is too far off to belong to the string: h = 24 asks for y of at least 6.
    if (y < 0 || y < (h + 2) / 4) continue;
    const int r = strip.top + y;
    // FindOpenCircle climbs from a single row, so the rectangle is one row high and half a step
    // plus u wider than the string on both sides.
    QZRECT ring{int16_t(std::max(strings[k][0] - L / 2 - u, 0)), int16_t(r), int16_t(strings[k][1] + 1 + L / 2 + u),
                int16_t(r + 1)};
    int16_t outer[4], inner[4];
    if (!FindOpenCircle(&ring, int16_t(L + 2 * u), outer, inner)) continue;
    const bool small = 2 * (outer[3] - outer[1]) < 3 * L && 2 * (outer[2] - outer[0]) < 3 * L;
    const bool hole = inner[2] > inner[0] && inner[0] > outer[0] && inner[1] > outer[1] && inner[2] < outer[2] &&
                      inner[3] < outer[3];
    const bool over = IntersectSegments(outer[0], outer[2], strings[k][0], strings[k][1] + 1);
    // An inner string must pass within the ring's width, otherwise the ring could be its
    // neighbour's. For the outer two strings an overlap is enough.
    const bool inside = k == 1 || k == ns || (strings[k][0] >= outer[0] && strings[k][1] < outer[2]);
    if (small && hole && over && inside && outer[3] < lines[1][0]) {
      chord.m_strings[k - 1] = 16;
      // The frame is raised to hold the ring.
      top = std::min<int>(top, outer[1]);
    }
  }
  // Barre: an arc over the diagram.
  QZRECT band{strings[1][0], int16_t(std::max(lines[1][0] - (3 * L / 2 + u), 0)), int16_t(strings[ns][1] + 1),
              int16_t(std::max(lines[1][0] - u, 0))};
  // A diagram without a barre must still return something other than 0, so -1 stands unless an arc
  // is found.
  int result = -1;
  if (!IsQZRectEmpty(&band)) {
    // GetGuitarArc shrinks the rectangle it is given, so it works on a copy.
    QZRECT arc = band;
    result = GetGuitarArc(index, &arc, int16_t(P));
    if (result == 1) {
      // Picks the string whose centre is closest to x, comparing doubled values; the lower number
      // wins a tie.
      auto nearest = [&](int x) {
        int best = 1;
        for (int k = 2; k <= ns; ++k)
          if (std::abs(Centre2(strings, k) - 2 * x) < std::abs(Centre2(strings, best) - 2 * x)) best = k;
        return best;
      };
      const int a = nearest(arc.left), b = nearest(arc.right - 1);
      // The barre is stored on its first string: 128 marks it and the top four bits hold the last
      // string counted from 0, so b = 5 gives 4 << 12. The string's finger or open bits are kept.
      chord.m_strings[a - 1] = uint16_t(chord.m_strings[a - 1] | 128 | ((b - 1) << 12));
    }
  }
  // Strings go in the high four bits and fret lines in the low four, capped at 15 so neither
  // spills into the other: 6 strings and 5 lines give 0x65.
  chord.m_gridSize = uint8_t((std::min(ns, 15) << 4) | std::min(nf, 15));
  frame->left = strings[1][0];
  frame->right = int16_t(strings[ns][1] + 1);
  frame->top = int16_t(top);
  frame->bottom = int16_t(lines[nf][1] + 1);
  if (m_notation) m_notation->AddGuitarChord(index, *frame, chord);
  // The chord is kept here even when there is no page notation to receive it.
  m_lastGuitarChord = chord;
  return result;
}

// Walks the string lines from left to right and joins those at an even pitch into groups. A group
// of the right size becomes a frame for GetGuitarTrace, and accepted frames go to the found list.
// Here g counts gaps, not lines: six strings make g = 5. The batch to read runs from list[1] to
// list[0], so both must be set before the call.
int CRecogRoutines::FindGuitarTraces(int16_t index, QZRECT* area, int16_t d, int16_t* (*buffers)[11]) {
  int16_t* list = (*buffers)[0];
  int16_t* found = (*buffers)[6];
  const int u = std::max<int>(fineUnit, 1);
  const int H = m_page.height;
  // G is the number of gaps wanted, one less than the number of strings. Without a host it is 5; a
  // negative G accepts groups of whatever size from two lines on.
  const int G = m_host ? m_host->GetHiddenPropertyValue_int(kHiddenStrings) - 1 : 5;
  const int start = std::max<int>(list[1], 4), end = list[0];
  auto X = [&](int at) { return int(list[at]); };
  auto W = [&](int at) { return int(list[at + 1]); };
  auto Top = [&](int at) { return int(list[at + 2]); };
  auto Bottom = [&](int at) { return int(list[at + 2]) + int(list[at + 3]); };
  auto dropped = [&](int at) { return list[at + 1] == 0 && list[at + 3] == 0; };
  // A dropped line is zeroed in place rather than removed, so the offsets held in i, P and C stay
  // valid. It stays dropped for later groups too.
  auto drop = [&](int at) { list[at + 1] = 0, list[at + 3] = 0; };
  auto next = [&](int at) {
    for (at += 4; at < end && dropped(at); at += 4) {
    }
    return at;
  };
  // The last record is exempt from dropping, because there is no line after it to take its place.
  const int last = end - 4;
  for (int i = start; i < end;) {
    if (dropped(i)) {
      i += 4;
      continue;
    }
    int L = GetLineDistance(list, d, int16_t(i));
    // Without a believable pitch the stave spacing is used: at d = 20, a pitch of 35 or more is
    // refused.
    if (L < 1 || L >= d + d / 2 + d / 4) L = d;
    int P = i, g = 0, spanTop = 32767, spanBottom = 0;
    for (int C = next(P); C < end;) {
      int dist = X(C) - X(P);
      // Stray lines are weeded out at the start of a group, and after it has passed G gaps or when
      // G is negative.
      if (g == 0 || g > G || G < 0) {
        for (;;) {
          bool stays;
          // Too near to P for the next string. Otherwise a line at the right pitch, or two pitches
          // away or more, stays without a look at its rows; in between it must share rows with P
          // or keep to the group's rows.
          if (dist < L - std::max(L / 2, u)) stays = false;
          else if (dist >= 2 * L || std::abs(dist - L) < u) stays = true;
          else
            stays = (Top(C) <= Bottom(P) && Top(P) <= Bottom(C)) ||
                    (g >= 2 && Top(P) >= std::max(spanTop - u, 0) && Bottom(P) <= std::min(spanBottom + u, H) &&
                     Top(C) >= std::max(spanTop - u, 0) && Bottom(C) <= std::min(spanBottom + u, H));
          if (stays || C == last) break;
          const int N = next(C);
          // C is dropped only if another line follows within reach. Otherwise it is kept and the
          // gap tests below decide.
          if (N >= end || X(N) - X(P) > 2 * L + 2 * u) break;
          drop(C);
          C = N;
          dist = X(C) - X(P);
        }
      }
      // A line ending well above P's top is likely text over the diagram, not a string.
      if (g >= 2 && Bottom(C) + u < Top(P) && C != last) {
        drop(C);
        C = next(C);
        continue;
      }
      if (C != last) {
        int N = next(C);
        // The following line is preferred if it lies closer to the expected pitch and is itself
        // near it.
        if (N < end && std::abs(X(N) - X(P) - L) < std::abs(dist - L) &&
            std::abs(X(N) - X(P) - L) <= std::min(L / 2, 2 * u)) {
          drop(C);
          C = N;
        }
        N = next(C);
        // At an equal or better distance, the line whose height is more like P's is preferred,
        // since strings of one grid are about equally long.
        if (N < end && std::abs(X(N) - X(P) - L) <= std::abs(X(C) - X(P) - L) &&
            std::abs(int(list[N + 3]) - int(list[P + 3])) < std::abs(int(list[C + 3]) - int(list[P + 3]))) {
          drop(C);
          C = N;
        }
      }
      dist = X(C) - X(P);
      bool join = true;
      if (g <= 3 && std::abs(dist - 2 * L) < u) {
        // The missing string adds a gap of its own, so five lines with one double gap still reach
        // g = 5.
        ++g;  // one string line missing between P and C
      } else if (((g == G || G < 0 || g == 0) && dist - L > std::max(u, (L + 1) / 3)) ||
                 (g >= 5 && std::abs(dist - L) > std::max(u, (L + 2) / 4))) {
        join = false;
      }
      if (!join) break;
      spanTop = std::min(spanTop, Top(P));
      spanBottom = std::max(spanBottom, Bottom(P));
      ++g;
      if (g > 5) {
        // The seventh string line on: the fret lines must fill the gap.
        const int gap = X(C) - (X(P) + W(P));
        bool pass = gap > std::min(L - u, 2 * L / 3);
        if (pass) {
          QZRECT r{int16_t(X(P) + W(P)), int16_t(std::min(Top(P), Top(C))), int16_t(X(C)),
                   int16_t(std::max(Bottom(P), Bottom(C)))};
          std::vector<int16_t> p(size_t(std::max(gap, 1)) + 1);
          int16_t mn, mx, me;
          m_rle.VerifyRectOnPage(r);
          int E = 0;
          if (!IsQZRectEmpty(&r)) {
            m_rle.GetVerticalProjection(&r, &mn, &mx, &me, p.data(), m_rle.ColBuffer(), nullptr);
            for (int k = 0; k < r.right - r.left; ++k) E += p[size_t(k)] == 0;
          }
          // E counts blank columns, which must be fewer than half the inked ones: a gap of 18
          // passes with 5 blank (5 < 6) but not with 6. If there are blanks at all, the distance
          // must match the pitch almost exactly.
          pass = E < (gap - E) / 2 && (E == 0 || 4 * std::abs(dist - L) < u + 1);
        }
        if (!pass) {
          // The gap was counted before the test, so it is taken back and the group ends at P.
          --g;
          break;
        }
      }
      P = C;
      C = next(C);
    }
    if ((g == G || G < 0) && P != i) {
      QZRECT frame{int16_t(X(i)), 32767, int16_t(X(P) + W(P)), 0};
      for (int at = i; at <= P; at += 4)
        if (!dropped(at)) {
          frame.top = int16_t(std::min<int>(frame.top, Top(at)));
          frame.bottom = int16_t(std::max<int>(frame.bottom, Bottom(at)));
        }
      const StaveVCut& cut = m_pageDescr->stave[index].cut[0];
      // The frame is held above the stave, as string lines may have been measured close to its top
      // line.
      frame.bottom = int16_t(std::min<int>(frame.bottom, cut.y[0] - (u + u / 2)));
      if (GetGuitarTrace(index, &frame, int16_t(L), buffers) != 0) {
        QZRECT f = frame;
        InsertNewTrace(&f, found);
      }
      // The group's lines are used up even if the frame was refused. A group of the wrong size
      // gives up just its first line, so that the next one can start another.
      i = next(P);
    } else {
      i = next(i);
    }
  }
  (void)area;
  return 1;
}

// Sets the search zone above one stave, gathers and measures the string lines there, and passes
// the diagrams found to the page notation. staves entry 1 is the stave and entry 0 the one above,
// which may be absent. index must be that same stave's place in the page description, because
// FindGuitarTraces looks the stave up by it.
int CRecogRoutines::GetGuitarFretsInStave(int16_t index, StaveDescr** (*staves)[3], int16_t* (*buffers)[11],
                                          QZRECT* rects) {
  if (!staves || !buffers || !(*staves)[1] || !*(*staves)[1]) return 1;
  const StaveDescr* S = *(*staves)[1];
  const StaveDescr* P = (*staves)[0] ? *(*staves)[0] : nullptr;
  const int u = std::max<int>(fineUnit, 1);
  const int d = S->w[StaveDescr::kSpacing];
  const int cuts = std::max(S->w[StaveDescr::kCutCount], 1);
  const StaveVCut& first = S->cut[0];
  const StaveVCut& lastCut = S->cut[cuts - 1];
  QZRECT area{};
  area.left = int16_t(S->w[StaveDescr::kLeftX]);
  area.right = int16_t(std::min<int>(S->w[StaveDescr::kRightX] + d, m_page.width));
  // On a slanting stave this is the mean height of the top line's two ends, less u.
  area.bottom = int16_t((first.y[0] + lastCut.y[0]) / 2 - u);
  const int staffHeight = first.y[4] - first.y[0];
  // The zone reaches two stave heights up, but not above the given rectangle, the page or the
  // lower end of the upper stave's bottom line.
  int top = area.bottom - 2 * staffHeight;
  if (rects) top = std::max<int>(top, rects[1].top);
  top = std::max(top, 0);
  if (P) {
    const int pc = std::max(P->w[StaveDescr::kCutCount], 1);
    top = std::max<int>(top, std::max(P->cut[0].y[4], P->cut[pc - 1].y[4]));
  }
  area.top = int16_t(top);
  if (IsQZRectEmpty(&area)) return 1;
  const int n = area.right - area.left;
  std::vector<int16_t> projection(size_t(n) + 1);
  int16_t mn, mx, me;
  m_rle.GetVerticalProjection(&area, &mn, &mx, &me, projection.data(), m_rle.ColBuffer(), nullptr);
  int16_t* list = (*buffers)[0];
  int16_t* found = (*buffers)[6];
  // The first four entries are the list's header, so records start at 4. Earlier records are kept,
  // and list[1] marks where this batch begins for FindGuitarTraces.
  list[1] = list[0] = std::max<int16_t>(list[0], 4);
  const int batch = list[1];
  GetVertTraces(2 * d + d / 4, &area, projection.data(), list);
  // This must follow GetVertTraces and use the same projection, as it refines the traces that call
  // has just added.
  GetGuitarLines(int16_t(d), int16_t(batch), &area, found, list, projection.data());
  // The bottom moves up to the higher end of the top line before heights are measured, so a
  // slanting stave's own lines do not lengthen the strings.
  area.bottom = int16_t(std::min<int>(area.bottom, std::min(first.y[0], lastCut.y[0]) - u));
  for (int at = batch; at < list[0]; at += 4) {
    QZRECT col{list[at], area.top, int16_t(list[at] + list[at + 1]), area.bottom};
    tagQZPOINT t{}, b{};
    if (!IsQZRectEmpty(&col) && m_rle.FindVerticalLine(col, 0, &t, &b, nullptr)) {
      // The line's rows go on while any column of its trace holds ink: a
      // string line that steps a column sideways (a turned page, or one
      // turned straight) reaches on past the end of its longest column's
      // run, up to the diagram's top fret line and down to its last.
      auto inked = [&](int y) {
        for (int x = col.left; x < col.right; ++x)
          if (InkAt(x, y)) return true;
        return false;
      };
      int top = t.y, bottom = b.y;
      while (top > col.top && inked(top - 1)) --top;
      while (bottom < col.bottom && inked(bottom)) ++bottom;
      list[at + 2] = int16_t(top);
      list[at + 3] = int16_t(bottom - top);
    } else {
      // The width is kept, so the record does not count as dropped and still takes part in the
      // grouping with a height of 0.
      list[at + 2] = area.top;
      list[at + 3] = 0;
    }
    // The line's columns widened while they hold nearly as much ink.
    QZRECT win{int16_t(std::max(list[at] - 4 * u, 0)), int16_t(std::max(list[at + 2] - u / 2, 0)),
               int16_t(std::min<int>(list[at] + list[at + 1] + 4 * u, m_page.width)),
               int16_t(std::min<int>(list[at + 2] + list[at + 3] + u / 2, m_page.height))};
    if (IsQZRectEmpty(&win)) continue;
    std::vector<int16_t> p(size_t(win.right - win.left) + 1);
    m_rle.GetVerticalProjection(&win, &mn, &mx, &me, p.data(), m_rle.ColBuffer(), nullptr);
    // A neighbouring column joins if it has about fifteen sixteenths of the peak: mx = 40 gives 40
    // - 3 = 37, and the column must exceed it.
    const int keep = mx - (mx + 8) / 16;
    int a = list[at] - win.left, e = a + list[at + 1] - 1;
    while (a > 0 && p[size_t(a - 1)] > keep) --a;
    while (e + 1 < win.right - win.left && p[size_t(e + 1)] > keep) ++e;
    if (list[at + 3] > 0) {
      list[at] = int16_t(win.left + a);
      list[at + 1] = int16_t(e - a + 1);
    }
  }
  // With this property set the search for diagrams is skipped, but the list has already been
  // filled with measured lines.
  if (m_host && m_host->GetHiddenPropertyValue_bool(kHiddenNoDiagrams)) return 1;
  found[1] = found[0] = std::max<int16_t>(found[0], 4);
  const int foundStart = found[0];
  FindGuitarTraces(index, &area, int16_t(d), buffers);
  // Reads just the frames added by this call, from the last to the first. These records hold the
  // four edges of a box, unlike those in list, which hold widths and heights.
  for (int at = found[0] - 4; at >= foundStart; at -= 4) {
    const QZRECT r{found[at], found[at + 1], found[at + 2], found[at + 3]};
    if (m_notation) m_notation->AddGuitarFrame(r);
  }
  return 1;
}
