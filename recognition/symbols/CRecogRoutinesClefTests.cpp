// The shape tests of the clef candidates: treble, bass and C clef. Each
// measures features of the candidate's ink on the run-length page, scores
// them on fixed fuzzy ranges and rewrites the candidate to the clef's
// extent found.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/symbols/FeaturesCalculate.h"

namespace {

// Column indices of one feature row. Row() fills the weight and the two ranges, the clef tests
// write kValue, and the whole table goes to FeaturesCalculate.
enum { kWeight, kOuterMin, kOuterMax, kInnerMin, kInnerMax, kValue, kScore };

// The value starts one below the outer minimum, so a feature whose measurement is skipped stays
// outside its range: with omin 0.6 it reads -0.4.
void Row(double* r, double w, double omin, double omax, double imin, double imax) {
  r[kWeight] = w, r[kOuterMin] = omin, r[kOuterMax] = omax, r[kInnerMin] = imin, r[kInnerMax] = imax;
  r[kValue] = omin - 1, r[kScore] = 0;
}

// The run of row y holding column x: true when ink; [s, e) its columns.
bool XRun(const CRLE& rle, int x, int y, int* s, int* e) {
  // The variable a goes in as the column asked for and comes back as the start of the run. On
  // white the span is that of the white run, which is how callers hop on: s - 1 lies in the run to
  // the left, e in the run to the right.
  int16_t a = int16_t(x), b = 0;
  const int colour = rle.GetXSectionForPoint(&a, &b, y);
  *s = a, *e = b;
  // Colour 0 is ink. An empty span counts as no ink, and the scanning loops test e <= s themselves
  // so that they stop when a run brings them no further.
  return colour == 0 && b > a;
}

// The column counterpart of XRun: a carries the row in, and [s, e) are the rows of the run in
// column x.
bool YRun(const CRLE& rle, int x, int y, int* s, int* e) {
  int16_t a = int16_t(y), b = 0;
  const int colour = rle.GetYSectionForPoint(x, &a, &b);
  *s = a, *e = b;
  return colour == 0 && b > a;
}

bool Ink(const CRLE& rle, int x, int y) {
  int s, e;
  return XRun(rle, x, y, &s, &e);
}

// Rounded mean of p over rows [from, to); 0 over no rows.
int Mean(const int16_t* p, int from, int to) {
  if (to <= from) return 0;
  long sum = 0;
  for (int i = from; i < to; ++i) sum += p[i];
  const int n = to - from;
  // Adding n / 2 before dividing rounds to nearest: a sum of 7 over 2 rows gives 8 / 2 = 4.
  return int((sum + n / 2) / n);
}

// Line rows of a row profile (count reaching full) and the rows next to
// them are excluded (set to -1). nextToLineNeedsInk: the row just before a
// line row is excluded only when it has ink.
void ExcludeLineRows(int16_t* p, int n, int full, bool nextToLineNeedsInk, bool* firstAfter) {
  // firstAfter must have room for 2 * n flags, as its second half holds the line marks. The
  // callers pass 2 * 4096 flags and turn away profiles of more than 4096 rows first.
  bool* line = firstAfter + n;
  for (int i = 0; i < n; ++i) line[i] = p[i] >= full, firstAfter[i] = false;
  for (int i = 0; i < n; ++i) {
    if (line[i]) continue;
    if (i > 0 && line[i - 1]) firstAfter[i] = true;
  }
  for (int i = 0; i < n; ++i) {
    // The row above a line is kept when the row two above it directly follows another line. With
    // lines at rows 10 and 14, row 11 goes but 12 and 13 stay, so a gap of three rows is not
    // reduced to a single one.
    const bool before = i + 1 < n && line[i + 1] && !line[i] && (!nextToLineNeedsInk || p[i] >= 1) &&
                        !(i >= 2 && firstAfter[i - 2]);
    // Excluded rows become -1, which keeps them apart from 0, a row without ink. The extent
    // searches end at 0 but may pass over -1.
    if (line[i] || firstAfter[i] || before) p[i] = -1;
  }
}

// The lower loop of a treble clef between the rows (T + B)/2 and B of the
// columns [L, Rr). Its widest row c gives a ring: centre the middle of that
// row's ink, outer radius half its extent, inner radius that less the two
// strokes' half thicknesses. Below c both strokes are followed down by the
// centres of their runs; each stroke edge on its ring, and each stroke moving
// inwards, counts good, the opposite bad. The value is (good - bad) / (Wc/2),
// or `failed` when the loop is too narrow, lopsided, low, or walked too
// sparsely. excluded(y) tells the staff-line rows, which are passed over.
template <class Excluded>
double LowerLoop(const CRLE& rle, int L, int Rr, int T, int B, int b, int Wc, double failed, Excluded excluded) {
  const int middle = (T + B) / 2;
  // The first and last ink of a row: from L (L when black) and left of the
  // white run at Rr - 1 (Rr - 1 when black); false when the row has none.
  auto inkSpan = [&](int y, int* first, int* last) {
    // A white run starting at L ends where the first ink begins, and the white run at Rr - 1
    // starts just after the last ink. In a blank row the first of these ends at or beyond Rr,
    // which makes the result false.
    int s, e;
    *first = XRun(rle, L, y, &s, &e) ? L : e;
    *last = XRun(rle, Rr - 1, y, &s, &e) ? Rr - 1 : s - 1;
    return *first < Rr && *last >= *first;
  };
  // The widest row: a wider row is taken when it is the last row or its
  // last ink moved right by less than Wc/8 against the row above; equal
  // rows extend the run of widest rows, whose middle is the centre row.
  int best = -1, runFirst = -1, runLast = -1, prevLast = -1;
  // An empty row resets prevLast, so the next row is accepted without the jump test. An excluded
  // row leaves prevLast alone, so the comparison reaches across a staff line.
  for (int y = middle; y < B; ++y) {
    if (excluded(y)) continue;
    int first, last;
    if (!inkSpan(y, &first, &last)) {
      prevLast = -1;
      continue;
    }
    const int extent = last - first;
    if (extent > best && (y == B - 1 || prevLast < 0 || last - prevLast < Wc / 8)) {
      best = extent, runFirst = runLast = y;
    } else if (extent == best) {
      // Equal rows belong to one run only when nothing but excluded rows lies between them;
      // otherwise the run restarts at y. Widest rows 40, 41 and 42 give the centre row 41.
      bool joined = runLast >= 0;
      for (int k = runLast + 1; joined && k < y; ++k) joined = excluded(k);
      if (!joined) runFirst = y;
      runLast = y;
    }
    prevLast = last;
  }
  if (best < 0) return failed;
  int c = (runFirst + runLast) / 2;
  // The middle of the run may fall on a staff line, where the ink says nothing about the loop. The
  // nearest usable row below is taken, or failing that one above, down to the limit `middle`.
  if (excluded(c)) {
    int k = c;
    while (k < B && excluded(k)) ++k;
    if (k >= B) {
      k = c;
      while (k > middle && excluded(k)) --k;
    }
    c = k;
  }
  int first, last;
  if (excluded(c) || !inkSpan(c, &first, &last)) return failed;
  // The two strokes in row c, clipped to [L, Rr).
  int ls, le, rs, re;
  // In a solid row both calls return the same run, and the two strokes are then identical. The
  // clipping keeps ink outside [L, Rr) from adding to their thickness.
  XRun(rle, first, c, &ls, &le);
  XRun(rle, last, c, &rs, &re);
  ls = std::max(ls, L), le = std::min(le, Rr), rs = std::max(rs, L), re = std::min(re, Rr);
  // The extent is one less than the number of columns covered, hence the + 1 in r0 below. For Wc =
  // 40 the tolerance is 10 and the extent must be at least 30.
  const int extent = last - first, tol = (Wc + 2) / 4;
  const int halfLeft = (le - ls) / 2, halfRight = (re - rs) / 2;
  if (extent < (3 * Wc + 2) / 4 || std::abs(halfLeft - halfRight) >= tol ||
      (halfLeft > 0 && halfRight > 0 && (halfLeft > 6 * halfRight || halfRight > 6 * halfLeft)) ||
      c >= B - (B - T) / 4)
    return failed;
  const double cx = (first + last) / 2.0;
  // Two half thicknesses add up to one average stroke. Ink from column 10 to 49 with strokes 4
  // wide gives r0 = 40 / 2 = 20 and ri = 20 - 2 - 2 = 16.
  const double r0 = (extent + 1) / 2.0, ri = r0 - halfLeft - halfRight;
  const double tol2 = double(tol) * tol;

  // The points recorded on each side: outer edge, inner edge (-1 when the
  // strokes have met and only the outer edges are known), row.
  struct Point {
    int outer, inner, y;
  };
  // The walk below stops when either array is full, so its bound of 512 must follow the size given
  // here.
  Point leftPts[512], rightPts[512];
  int nLeft = 0, nRight = 0, bad = 0, good = 0;
  int xl = (ls + le) / 2, xr = (rs + re) / 2;
  bool met = false;
  int metLosses = 0, rows = 0;
  // B may lie below the candidate's original bottom b, because the extent search looks beyond the
  // box. The walk goes no further than the nearer of the two.
  const int stop = std::min(b, B);
  for (int y = c; y < stop && y - c < (Wc + 1) / 2 && nLeft < 512 && nRight < 512; ++y) {
    // Counted before the exclusion test, so skipped rows are included. The sparseness check after
    // the walk depends on that.
    rows = y - c + 1;
    if (excluded(y)) continue;
    int s, e;
    if (met) {
      // One stroke where the two have met: its two outer edges.
      if (!XRun(rle, xl, y, &s, &e)) {
        // One lost row costs one bad point. The second loss ends the walk and takes that point
        // back, so strokes that have met and then run out cost nothing.
        if (++metLosses == 2) {
          --bad;
          break;
        }
        ++bad;
        continue;
      }
      leftPts[nLeft++] = {s, -1, y};
      rightPts[nRight++] = {e - 1, -1, y};
      xl = xr = (s + e) / 2;
      continue;
    }
    // The left stroke: a white pixel is tried once more at the black run
    // right of it when that white run ends left of the middle.
    int lS = 0, lE = 0, rS = 0, rE = 0;
    bool leftFound = XRun(rle, xl, y, &lS, &lE);
    if (!leftFound && lE <= cx) leftFound = XRun(rle, lE, y, &lS, &lE);
    // The right stroke likewise at the black run left of a white run
    // starting right of the middle.
    bool rightFound = XRun(rle, xr, y, &rS, &rE);
    if (!rightFound && rS > cx && rS > 0) rightFound = XRun(rle, rS - 1, y, &rS, &rE);
    if (!leftFound && !rightFound) {
      ++bad;  // the right stroke's loss; the left one's is taken back
      break;
    }
    if (!leftFound) ++bad;
    if (!rightFound) ++bad;
    // Both strokes are in the same run: they have joined at the bottom of the loop. From here a
    // single centre is followed, and the points carry no inner edge.
    if (leftFound && rightFound && lS == rS) {
      met = true;
      leftPts[nLeft++] = {lS, -1, y};
      rightPts[nRight++] = {lE - 1, -1, y};
      xl = xr = (lS + lE) / 2;
      continue;
    }
    // Unequal thickness costs a point, but both edges are still recorded and judged against the
    // ring.
    if (leftFound && rightFound && std::abs((lE - lS) - (rE - rS)) > tol) ++bad;
    if (leftFound) leftPts[nLeft++] = {lS, lE - 1, y}, xl = (lS + lE) / 2;
    if (rightFound) rightPts[nRight++] = {rE - 1, rS, y}, xr = (rS + rE) / 2;
  }
  const int longer = std::max(nLeft, nRight);
  // More than a quarter of the rows walked must have given points on the better side: 20 rows with
  // 5 points fail, with 6 they pass.
  if (longer == 0 || rows >= 4 * longer) return failed;
  auto ring = [&](const Point& p, int x) {
    const double dx = x - cx, dy = p.y - c;
    return dx * dx + dy * dy;
  };
  // `inwards` is the sign of the column step that closes the loop: +1 for the left stroke, -1 for
  // the right one.
  auto score = [&](const Point* pts, int n, int inwards) {
    for (int i = 0; i < n; ++i) {
      // Squared distances are compared, so no root is needed. With r0 = 20 and a tolerance of 10,
      // a squared distance from 300 to 500 is good, up to 250 or from 550 is bad, and the values
      // between count neither way.
      const double outer = ring(pts[i], pts[i].outer) - r0 * r0;
      if (std::abs(outer) <= tol2) ++good;
      else if (std::abs(outer) >= 1.5 * tol2) ++bad;
      if (pts[i].inner >= 0) {
        // The inner edge is judged unevenly. Outside the inner ring it is good up to 1.5 tol2 and
        // bad only from 2.5 tol2; inside it, anything beyond tol2 is bad at once.
        const double inner = ring(pts[i], pts[i].inner) - ri * ri;
        if (inner >= 0) {
          if (inner <= 1.5 * tol2) ++good;
          else if (inner >= 2.5 * tol2) ++bad;
        } else if (-inner > tol2) {
          ++bad;
        } else {
          ++good;
        }
      }
      // The movement test needs the point before, so the first point is judged by its distances
      // only.
      if (i == 0) continue;
      // Below the widest row the left stroke moves right, the right one left.
      for (int d : {pts[i].outer - pts[i - 1].outer,
                    pts[i].inner >= 0 && pts[i - 1].inner >= 0 ? pts[i].inner - pts[i - 1].inner : 0}) {
        if (d * inwards > 0) ++good;
        else if (d * inwards < 0) ++bad;
      }
    }
  };
  score(leftPts, nLeft, 1);
  score(rightPts, nRight, -1);
  // Wc / 2 is an integer division and must not be zero; the caller asks for Wc >= 5. The result is
  // negative when the bad points prevail.
  return double(good - bad) / (Wc / 2);
}

}  // namespace

// Finds the rows T to B that the ink fills, then measures that extent, a thick bar at the left, a
// bracket at the right of each half and the ink of the middle third. The early returns of 0 leave
// rect and m_clefFeatures as they were. A scored candidate gets a new top and bottom but keeps its
// left and right.
double CRecogRoutines::ClefVoice(QZRECT* rect, int16_t* scratch) {
  const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
  const int H = b - t, W = r - l;
  if (H < 1 || W < 1) return 0;
  double f[11][7];
  Row(f[0], 1, -0.625, 0.625, -0.375, 0.375);
  Row(f[1], 1, 0.6, 1.4, 0.75, 1.2);
  Row(f[2], 1, 1, 2.5, 1.5, 2);
  Row(f[3], 1.5, 0.8, 1, 0.93, 1);
  Row(f[4], 1.5, 0.2, 1, 0.4, 0.8);
  Row(f[5], 1.25, 0, 1, 0.2, 1);
  Row(f[6], 1.25, 0, 1, 0.3, 1);
  Row(f[7], 1.25, 0, 1, 0.2, 1);
  Row(f[8], 1.25, 0, 1, 0.3, 1);
  Row(f[9], 1, 0.25, 0.9, 0.45, 0.7);
  Row(f[10], 1, 0, 1, 0, 1);

  // Extended profile and its line rows.
  const int tt = std::max(t - H / 3, 0), bb = std::min(b + H / 3, int(m_pageHeader->height));
  const int n = bb - tt;
  if (n < 2) return 0;
  QZRECT ext{int16_t(l), int16_t(tt), int16_t(r), int16_t(bb)};
  int16_t* p = scratch;
  int16_t mn, mx, mean;
  m_rle.GetHorizontalProjection(&ext, &mn, &mx, &mean, p, m_rle.RowBuffer());
  bool flags[2 * 4096];
  if (n > 4096) return 0;
  // A row is taken for a staff line from about seven eighths of the width: for W = 40 the limit is
  // 284 / 8 + 1 = 36 pixels.
  ExcludeLineRows(p, n, (7 * W + 4) / 8 + 1, true, flags);

  // Vertical extent.
  const int g = (H + 4) / 8;
  int i = n / 2, lastKept = n / 2, stop = -1;
  // Walks up from the middle of the extended box. It ends at an empty row, at the top of the
  // profile, or above the old box after more than g rows without a kept one. Line rows inside the
  // box do not end it.
  for (; i >= 0; --i) {
    if (p[i] == 0) break;
    if (p[i] < 0) {
      if (tt + i < t && lastKept - i > g) {
        i = lastKept;
        break;
      }
    } else {
      lastKept = i;
    }
  }
  stop = i;
  // When line rows lie between the last kept row and the stop, the top goes back to the kept row.
  // If 13 to 15 are excluded, 12 is empty and 16 was kept, the top is 16, not 13.
  if (stop >= 0 && lastKept - stop > 1) stop = lastKept;
  // The stop may be the empty row itself or -1 past the top of the profile; both mean that the
  // extent starts one row later.
  if (stop < 0 || p[stop] == 0) ++stop;
  const int T = tt + stop;
  i = n / 2, lastKept = n / 2;
  for (; i < n; ++i) {
    if (p[i] == 0) break;
    if (p[i] < 0) {
      if (tt + i >= b && i - lastKept > g) {
        i = lastKept;
        break;
      }
    } else {
      lastKept = i;
    }
  }
  stop = i;
  if (stop - lastKept > 1) stop = lastKept;
  const int B = tt + stop;
  const int h = B - T;

  // Negative when the clef reaches above the box: T = 90 with t = 100 and H = 80 gives -0.125.
  f[0][kValue] = double(T - t) / H;
  f[1][kValue] = double(B - T) / H;
  // Also catches an empty middle row, where T ends up below B. After this test h is at least 1, so
  // the divisions by it hold.
  if (f[1][kValue] < 0.575) return 0;
  f[2][kValue] = double(B - T) / W;
  if (f[2][kValue] >= 2.75 && W <= H / 2) return 0;

  // The thick bar.
  {
    // Each column of the left third is probed at the middle row, and the ink run through that row
    // is cut to [T, B). Ink that does not cross the middle row adds nothing.
    const int yc = (T + 1 + B) / 2;
    int longest = 0, barStart = -1, kept = 0;
    const int early = (W + 3) / 6;
    for (int c = 0; c <= W / 3; ++c) {
      int s, e, len = 0;
      if (YRun(m_rle, l + c, yc, &s, &e)) len = std::min(e, B) - std::max(s, T);
      // Only the first sixth of the width counts towards the longest run. A bar must begin there
      // too, but may continue to the end of the left third.
      if (c < early) longest = std::max(longest, len);
      if (len > (3 * h + 2) / 4) {
        if (barStart < 0) {
          if (c >= early) break;
          barStart = c;
        }
      } else if (barStart >= 0) {
        // One less than the number of bar columns: a bar in columns 2 to 7 ends at c = 8 and gives
        // 5.
        kept = std::max(kept, c - barStart - 1);
        barStart = -1;
      }
    }
    // Closes a bar still open at the last column, with W / 3 + 1 in place of the column that would
    // have ended it.
    if (barStart >= 0) kept = std::max(kept, W / 3 + 1 - barStart - 1);
    if (H >= 2 && h > 0) f[3][kValue] = double(longest) / h;
    // The bar's width is measured against a quarter of the smaller height: 12 columns at a height
    // of 80 give 12 / 20 = 0.6, inside the inner range.
    if (std::min(H, h) >= 4) f[4][kValue] = kept / (std::min(H, h) * 0.25);
  }

  // The two brackets.
  const int sw = (W + 8) / 16;
  auto excluded = [&](int y) { return y - tt >= 0 && y - tt < n && p[y - tt] < 0; };
  // With h >= 2 each half has at least one row, so the search for a starting point has somewhere
  // to begin.
  for (int half = 0; half < 2 && h >= 2; ++half) {
    const int y0 = half == 0 ? T : T + (B - T) / 2, y1 = half == 0 ? T + (B - T) / 2 : B;
    int ym = (y0 + y1) / 2, ps = 0, pe = 0;
    bool found = false;
    // Tries the middle row of the half, then the rows one above, one below, two above and so on.
    // `inside` stays false once both sides have left the half, which ends a search without
    // success.
    for (int d = 0; !found; ++d) {
      bool inside = false;
      for (int sign = -1; sign <= 1 && !found; sign += 2) {
        if (d == 0 && sign > 0) break;
        const int y = ym + sign * d;
        if (y < y0 || y >= y1) continue;
        inside = true;
        if (excluded(y)) continue;
        int s, e;
        bool ink = XRun(m_rle, r + 2, y, &s, &e);
        // The probe starts two columns right of the box and looks left. A run thinner than sw is
        // stepped over together with the white behind it, so a speck is not taken for the bracket.
        if (ink && e - s < sw) {
          int s2, e2;
          XRun(m_rle, s - 1, y, &s2, &e2);
          ink = XRun(m_rle, s2 - 1, y, &s, &e);
        } else if (!ink) {
          ink = XRun(m_rle, s - 1, y, &s, &e);
        }
        // The run must start right of the middle, end less than a quarter of the width beyond the
        // box and be at least sw thick.
        if (ink && s > (r + 1 + l) / 2 && e - 1 < r + W / 4 && e - s >= sw) {
          found = true, ym = y, ps = s, pe = e;
        }
      }
      if (!inside) break;
    }
    if (!found) continue;
    int downL = 0, upL = 0, downR = 0, upR = 0, missL = 0, missR = 0, rows[2] = {ym, ym};
    // Walks up, then down, from the point: a bracket bulging to the right
    // at the point has its edges moving left in both walks (down steps).
    for (int dir = -1; dir <= 1; dir += 2) {
      int cs = ps, ce = pe, y = ym;
      // Edges are clamped to the columns r - W / 3 to r + 2 here and in every later row. Ink
      // joined on further out then does not look like a movement of the bracket.
      int prevL = std::max(cs, r - W / 3), prevR = std::min(ce - 1, r + 2);
      for (y += dir; y >= y0 && y < y1; y += dir) {
        if (excluded(y)) continue;
        int s, e;
        const int centre = (cs + ce) / 2;
        // The centre of the previous run is white here, which costs both edges a miss. The walk
        // goes on with the ink to the left, unless that starts outside the right third.
        if (!XRun(m_rle, centre, y, &s, &e)) {
          ++missL, ++missR;
          if (!XRun(m_rle, s - 1, y, &s, &e) || s < r - W / 3) break;
        }
        int ws, we;
        XRun(m_rle, s - 1, y, &ws, &we);
        // Looks at the white left of the bracket. A narrow gap with ink more than two pixels wide
        // behind it, or a wide gap reaching into the left quarter, counts against the left edge
        // only.
        if (we - ws < (W + 4) / 8) {
          int bs, be;
          if (XRun(m_rle, ws - 1, y, &bs, &be) && be - bs > 2) ++missL;
        } else if (ws < l + W / 4) {
          ++missL;
        }
        const int left = std::max(s, r - W / 3), right = std::min(e - 1, r + 2);
        auto count = [&](int now, int before, int& down, int& up) {
          if (now < before) ++down;
          else if (now > before) ++up;
        };
        count(left, prevL, downL, upL);
        count(right, prevR, downR, upR);
        prevL = left, prevR = right, cs = s, ce = e;
        rows[dir > 0] = y;
      }
    }
    if (downL > upL && downR > upR) {
      // Both edges bulge as expected, so each gains a rounded sixth of the rows walked: rows 100
      // to 130 add 33 / 6 = 5.
      const int extra = (rows[1] - rows[0] + 3) / 6;
      downL += extra, downR += extra;
    }
    if (h >= 2) {
      // One miss is free. With 20 steps down, 4 up, one miss and h = 80 the value is 16 / 40 =
      // 0.4. The upper half fills rows 5 and 6 of the table, the lower half 7 and 8.
      f[5 + 2 * half][kValue] = ((downL - upL) - (missL - 1)) / (h * 0.5);
      f[6 + 2 * half][kValue] = ((downR - upR) - (missR - 1)) / (h * 0.5);
    }
  }

  // Ink of the middle third.
  {
    QZRECT mid{int16_t(l + W / 3), int16_t(T), int16_t(r - W / 3), int16_t(B)};
    if (mid.right - mid.left >= 1 && B > T) {
      // Starts beyond the n entries of p, so the row profile is not overwritten.
      int16_t* q = scratch + 2 * H + n;
      m_rle.GetHorizontalProjection(&mid, &mn, &mx, &mean, q, m_rle.RowBuffer());
      f[9][kValue] = double(mean) / (mid.right - mid.left);
    }
  }
  const double score = FeaturesCalculate(f, 11);
  // m_clefFeatures is shared by the three clef tests, so it holds the values of the last candidate
  // that got as far as being scored.
  for (int k = 0; k < 11 - 1; ++k) m_clefFeatures[k] = f[k][kValue];
  rect->top = int16_t(T);
  rect->bottom = int16_t(B);
  return score;
}

// Finds the body rows t to b within the box, takes the staff lines out of its profile and measures
// the spread of the ink, the drift of the lower half, the dots, the centroid of the right side and
// the opening of the curve. It needs a current stave of five lines. A scored rect keeps its left,
// takes the body's top and bottom, and moves its right edge only outwards, to take in dots.
double CRecogRoutines::ClefBass(QZRECT* rect, int16_t* scratch, int atStaveStart) {
  if (!m_pageDescr) return 0;
  const int cs = m_pageDescr->currentStave;
  if (cs < 0 || cs >= kMaxStaves || m_pageDescr->stave[cs].cut[0].lineCount != 5) return 0;
  QZRECT R = *rect;
  const int H = R.bottom - R.top, W = R.right - R.left;
  // The scratch (four times the larger page side) holds the profiles and
  // the dot search of a candidate up to half the page tall.
  const int side = std::max(m_pageHeader->width, m_pageHeader->height);
  if (H < 4 || W < 1 || 2 * H > side || R.left < 0 || R.top < 0 || R.right > m_pageHeader->width ||
      R.bottom > m_pageHeader->height)
    return 0;
  int16_t* p = scratch;
  int16_t* p2 = scratch + 2 * std::max(H, W);
  int16_t mn, mx, mean;
  m_rle.GetHorizontalProjection(&R, &mn, &mx, &mean, p, m_rle.RowBuffer());
  // p2 keeps the untouched profile, because p has its line rows lowered further down while the
  // edge drift test must still recognise full rows.
  std::copy(p, p + H, p2);
  int16_t bound[4][2];
  ClefFillBoundTable(&R, bound);
  // A row with some ink that does not fill the width, so neither blank nor a staff line. Indices
  // outside the box are simply not partial.
  auto partial = [&](int i) { return i >= 0 && i < H && p[i] >= 2 && p[i] < W - 2; };

  // Body top and bottom (relative to R.top).
  int t = H / 2;
  // The top is the first of the partial rows standing together, three in a row except at the very
  // first row. If none is found, t stays at H / 2, which the 3/8 limit below turns into 0.
  for (int i = 0; i < H / 2; ++i)
    if ((i == 0 || partial(i - 1)) && partial(i) && partial(i + 1)) {
      t = i;
      break;
    }
  int i = t + 2;
  // Nearly blank rows right after the start mean that the ink above them was a detached piece, so
  // the top moves below the gap.
  for (; i < H && p[i] < 2; ++i) t = i + 1;
  if (i > (3 * H + 4) / 8) t = 0;
  int b = H - H / 8 + 1;
  // The search for the bottom begins lower at the start of a stave: for H = 80 at row 68 instead
  // of 58.
  const int d = atStaveStart ? H / 8 : H / 4;
  for (i = H - d - 2; i > H / 2; --i) {
    if (partial(i - 1) && partial(i) && partial(i + 1)) break;
    b = i - 1;
  }
  // Any nearly blank row in the lower half cuts off what lies beneath it. The scan runs upwards,
  // so the highest such gap decides.
  for (i = b - 3; i >= H / 2; --i)
    if (i + 1 < H && p[i + 1] < 2) b = i - 1;
  // Guarantees a body of at least one row, on which the later divisions by b - t rely.
  if (b - t < H / 4 || W < H / 4 || W > 2 * H) return 0;

  // The stave lines out of the profile.
  auto lower = [&](int from, int to, int limit) {
    for (int k = std::max(from, 0); k < std::min(to, H); ++k) p[k] = std::min(p[k], int16_t(limit));
  };
  // The bound table is used as four row ranges, inclusive and relative to R.top. Rows outside them
  // are capped at the count of a bordering row: a line row of 60 beside a row of 12 becomes 12.
  // Without this the lines would dominate the means below.
  lower(0, bound[0][0], p[std::clamp<int>(bound[0][0], 0, H - 1)]);
  for (int k = 0; k < 3; ++k) lower(bound[k][1] + 1, bound[k + 1][0], p[std::clamp<int>(bound[k + 1][0], 0, H - 1)]);
  lower(bound[3][1] + 1, H, p[std::clamp<int>(bound[3][1], 0, H - 1)]);

  double f[12][7];
  Row(f[0], 1, 0, 0.25, 0, 0.125);
  Row(f[1], 1, 0.33, 1, 0.55, 0.8);
  Row(f[2], 1, 0.8, 3, 1.2, 2);
  Row(f[3], 1, 1, 10, 1.45, 6);
  Row(f[4], 1, 0.175, 1, 0.38, 0.8);
  Row(f[5], 1, 0, 0.5, 0.1, 0.3);
  Row(f[6], 1, 0.8, 4, 1.05, 3);
  Row(f[7], 1.5, 0.15, 1, 0.4, 1);
  Row(f[8], 1.5, 0, 4, 1.75, 2.25);
  Row(f[9], 1.5, 0.05, 1, 0.2, 1);
  Row(f[10], 1.5, 0, 2, 0.11, 2);
  Row(f[11], 1, 0, 1, 0, 1);

  const int m = (t + b) / 2, q = (b - t + 2) / 4;
  f[0][kValue] = double(t) / H;
  f[1][kValue] = double(b - t) / H;
  f[2][kValue] = double(b - t) / W;
  {
    const int up = m - t >= 2 ? Mean(p, t, m) : 0, down = b - m >= 2 ? Mean(p, m, b) : 0;
    // An empty lower half would mean a division by zero; 6 is the upper end of the inner range.
    f[3][kValue] = down == 0 ? 6.0 : double(up) / down;
  }
  f[4][kValue] = double(Mean(p, t, t + q + 1)) / W;
  f[5][kValue] = double(Mean(p, b - q, b)) / W;
  {
    // Compares the quarter above the middle with the quarter below it; row m belongs to both.
    const int up = Mean(p, std::max(m - q, 0), m + 1), down = Mean(p, m, std::min(m + q + 1, H));
    f[6][kValue] = down == 0 ? 0.8 : double(up) / down;
  }

  // Edge drift of the lower half.
  {
    const int X = R.right - (W + 4) / 8 - 1;
    int A = 0, Bc = 0, C = 0, pe1 = 0, pe2 = 0;
    bool first = true;
    // Goes upwards, so A counts edges that move right on the way up and Bc those that move left.
    // Rows at least five sixths full are left out as lines.
    for (i = b - 4; i >= m + 2; --i) {
      if (i < 0 || i >= H || p2[i] >= (5 * W + 3) / 6) continue;
      const int y = R.top + i;
      int s, e;
      const int e1 = XRun(m_rle, R.left, y, &s, &e) ? R.left : e;
      int e2 = X;
      if (!XRun(m_rle, X, y, &s, &e)) {
        e2 = s;
        int bs, be;
        // An ink run one pixel wide at the right is not taken for the curve; the edge moves on to
        // the start of the white before it.
        if (s > R.left && XRun(m_rle, s - 1, y, &bs, &be) && be - bs == 1) {
          int ws, we;
          XRun(m_rle, bs - 1, y, &ws, &we);
          e2 = ws;
        }
      }
      if (!first) {
        A += (e1 > pe1) + (e2 > pe2);
        Bc += (e1 < pe1) + (e2 < pe2);
      }
      first = false;
      pe1 = e1, pe2 = e2;
      if (e1 > R.left) {
        const int xc = std::max((e1 + e2) / 2 - 2, e1 + 1);
        const bool ink = XRun(m_rle, xc, y, &s, &e);
        // Tells whether one run fills the row from edge to edge. C counts solid rows at least half
        // the width long, and broken rows whose ink ends left of X. Each costs two steps in the
        // value.
        const bool spans = s <= e1 && e >= e2;
        if ((ink && spans && e1 + W / 2 <= e2) || (!spans && e2 < X && e1 < X)) ++C;
      }
    }
    // With too few rows the value is -0.85, the same as an unmeasured row. Otherwise 20 rows with
    // A = 14, Bc = 2 and C = 1 give 10 / 20 = 0.5.
    f[7][kValue] = b - m - 5 < 1 ? -0.85 : std::min(1.0, double(A - Bc - 2 * C) / (b - m - 5));
  }

  // The dots right of the curve.
  int right = R.right, stripLeft = -1;
  {
    const int q4 = (H + 2) / 4;
    int dots = 0, penalty = 0, firstBand = -1;
    bool previousHad = false;
    // The work rows for the dot search lie behind the H entries of p2, which must not be
    // overwritten before the edge drift is measured.
    int16_t* s1 = p2 + H;
    int16_t* s2 = s1 + H + 8;
    for (int k = 0; k < 4; ++k) {
      // Each of the four bands is drawn in by three rows at both ends, away from the staff lines.
      // Bands left without height or wholly outside the body are skipped.
      const int y1 = R.top + k * q4 + 3, y2 = y1 + q4 - 6;
      bool had = false;
      if (y2 > y1 && !(y2 <= R.top + t || y1 >= R.top + b)) {
        struct Try {
          int x1, x2, limit;
          bool checkEdge;
        } tries[3] = {{R.right - 2, R.right - 2 + q4 / 2, q4 / 2, false},
                      {R.right + 1, R.right + 1 + q4 / 2, q4 / 2, false},
                      {R.right + 1, R.right + 1 + q4, q4, true}};
        // The areas are tried in this order and the first dot found settles the band, so a band
        // adds at most one dot.
        for (const Try& tr : tries) {
          QZRECT area{int16_t(tr.x1), int16_t(y1), int16_t(std::min<int>(tr.x2, m_pageHeader->width)), int16_t(y2)};
          QZRECT dot{};
          if (IsDotInRect(&area, s1, s2, 3, int16_t(tr.limit), 0, &dot) == 0) continue;
          if (tr.checkEdge && dot.right > R.right + 1 + q4 + q4 / 16) continue;
          had = true;
          // Applies to the second dot only. It costs 2, less 1 if the band just above had the
          // first dot, less 1 if that first band starts in the upper third of the body.
          if (dots == 1) {
            int pen = 2;
            if (previousHad) --pen;
            if (firstBand - R.top < t + (b - t + 2) / 3) --pen;
            penalty += pen;
          }
          if (dots == 0) firstBand = y1;
          ++dots;
          right = std::max<int>(right, dot.right);
          break;
        }
      }
      previousHad = had;
    }
    // Two dots in neighbouring bands, the first high up, give the full 2. With one of the
    // conditions missing the value is 2 - 0.55 = 1.45, with both missing 0.9.
    double value = std::min(2.0, dots - 0.55 * penalty);
    // No separate dots: they may be joined to the clef, so the right quarter of the box itself is
    // searched for short dense stretches of rows.
    if (dots == 0) {
      QZRECT strip{int16_t(R.right - (W + 2) / 4), int16_t(R.top + t), int16_t(R.right - 2), int16_t(R.top + b)};
      const int sw = strip.right - strip.left, rows = strip.bottom - strip.top;
      int zones = 0;
      if (sw > 0 && rows > 0) {
        m_rle.GetHorizontalProjection(&strip, &mn, &mx, &mean, s1, m_rle.RowBuffer());
        const int halfSpace = (bound[0][1] - bound[0][0] + 1) / 2;
        for (int r = 0; r < rows; ++r) {
          // Full rows near five positions a quarter of the height apart are taken for staff lines
          // and cleared, so that they do not count as dot ink.
          if (s1[r] < sw - 1) continue;
          const int y = strip.top + r;
          for (int j = 0; j <= 4; ++j)
            if (std::abs(y - (R.top + halfSpace + j * (H + 2) / 4)) <= halfSpace + 1) {
              s1[r] = 0;
              break;
            }
        }
        const int threshold = std::max(Mean(s1, 0, rows), sw / 2);
        for (int z = 0; q4 > 0 && z < rows; z += q4) {
          int run = 0;
          bool counted = false;
          // Runs one step past the end of the zone so that a run reaching the end is still closed
          // and judged. The bound is tested before s1[r] is read.
          for (int r = z; r < std::min(z + q4, rows) + 1 && !counted; ++r) {
            if (r < std::min(z + q4, rows) && s1[r] >= threshold) {
              ++run;
              continue;
            }
            if (run > 2 && run <= H / 6) counted = true;
            run = 0;
          }
          zones += counted;
        }
      }
      // Two zones are the best case, worth 1.0. Three count as one and four as none.
      if (zones > 2) zones = 4 - zones;
      value = 0.5 * zones;
      // The centroid below then stops at the strip, so ink taken for dots does not pull it to the
      // right.
      if (zones > 0) stripLeft = strip.left;
    }
    f[8][kValue] = value;
  }

  // Curve centroid.
  {
    const int limit = stripLeft >= 0 ? stripLeft : R.right;
    const int xm = (limit + 1 + R.left) / 2, h2 = ((b - t) / 2 + 1) / 2;
    int up = 0, down = 0, empty = 0, pc = 0;
    bool havePrevious = false;
    for (int r = 0; r < b - t; ++r) {
      const int y = R.top + t + r;
      long sum = 0, weight = 0;
      int x = r <= h2 ? xm + 4 : xm - 2;
      int s, e;
      // A row white across the whole box has no centroid. It is counted and later costs one and a
      // half steps.
      if (!XRun(m_rle, R.left, y, &s, &e) && s <= R.left && e >= R.right) {
        ++empty;
        continue;
      }
      for (;;) {
        const bool ink = XRun(m_rle, x, y, &s, &e);
        if (e <= s) break;
        // A run from the middle to the right edge is a line rather than the curve; it is not
        // weighed.
        if (ink && s <= xm && e >= R.right) break;
        if (ink) {
          const int a = std::max(s, xm), z = std::min(e, limit);
          // Adds the run's centre, measured from xm, times its length: with xm = 50 the run [60,
          // 64) adds 12 * 4 = 48.
          if (z > a) sum += long(a + z - 2 * xm) / 2 * (z - a), weight += z - a;
        }
        if (e >= limit) break;
        x = e;
      }
      if (weight == 0) continue;
      const int c = int(std::lround(double(sum) / weight));
      if (havePrevious) {
        const bool upper = r <= h2;
        // `up` counts steps in the expected direction, not upward ones: to the right in the first
        // quarter of the body, to the left below it.
        if (c > pc) upper ? ++up : ++down;
        else if (c < pc) upper ? ++down : ++up;
      }
      pc = c;
      havePrevious = true;
    }
    f[9][kValue] = b - t < 1 ? -0.95 : (up - down - 1.5 * empty) / (b - t);
  }

  // Curve opening.
  {
    const int steps = (b - t + 3) / 5;
    int widening = 0, narrowing = 0;
    // Looks for the first row of the upper half where a white gap lies between two strokes. Only
    // that row is used; the loop ends after it.
    for (int r = t + 1; r < t - 1 + (b - t) / 2; ++r) {
      const int y = R.top + r;
      int x = R.left + 1, count = 0, xl = R.left, gapCentre = -1, s, e;
      bool matched = false;
      while (!matched) {
        const bool ink = XRun(m_rle, x, y, &s, &e);
        if (e <= s) break;
        if (count == 0 && ink && s > R.left - (W + 4) / 8) xl = s;
        if (count == 2) {
          const int c = (s + e) / 2;
          // The gap must lie clear of the left part and the right third and be wider than a
          // sixteenth of W. Taking 2 off the count makes the next white run the next candidate.
          bool ok = !ink && xl + (W + 2) / 4 < c && c <= R.right - W / 3 && e - s > (W + 8) / 16;
          // More than three rows below the body's top, the gap must have ink above its centre in
          // one of the two rows before, so it has only just opened under the curve.
          if (ok && r - t > 3 && !Ink(m_rle, c, y - 1) && !Ink(m_rle, c, y - 2)) ok = false;
          if (ok) gapCentre = c;
          else count -= 2;
        } else if (count == 3) {
          if (ink && e > R.left + int(3 * W / 5.0 - 1.5)) matched = true;
          else count -= 2;
        }
        ++count;
        if (e >= R.right) break;
        x = e;
      }
      if (!matched) continue;
      int ws, we;
      if (XRun(m_rle, gapCentre, y + 1, &ws, &we) || ws <= R.left || we >= R.right) continue;
      if (r <= t + (b - t + 2) / 4) {
        int centre = gapCentre, prevEnd = -1, prevBlackEnd = -1;
        // Follows the gap downwards, recentring on it in each row. Its right end moving right
        // counts as widening, and so does the end of the stroke beyond it; only the gap's end can
        // count as narrowing.
        for (int k = 0, yy = y + 2; k < steps && yy - R.top < t + (b - t) / 2; ++k, ++yy) {
          if (XRun(m_rle, centre, yy, &ws, &we)) break;
          centre = (ws + we) / 2;
          if (prevEnd >= 0) {
            if (we > prevEnd) ++widening;
            else if (we < prevEnd) ++narrowing;
          }
          prevEnd = we;
          int bs, be;
          if (XRun(m_rle, we, yy, &bs, &be) && be < R.right) {
            if (prevBlackEnd >= 0 && be > prevBlackEnd) ++widening;
            prevBlackEnd = be;
          } else {
            prevBlackEnd = -1;
          }
        }
      }
      break;
    }
    // Without enough widening the value stays below the range. For a body of 50 rows, steps is 10
    // and at least 2 widenings are needed; 6 against 1 narrowing give 0.5.
    f[10][kValue] = b - t < 4 || widening < (b - t) / 20 || steps < 1 ? -1 : double(widening - narrowing) / steps;
  }

  const double score = FeaturesCalculate(f, 12);
  for (int k = 0; k < 12 - 1; ++k) m_clefFeatures[k] = f[k][kValue];
  *rect = {R.left, int16_t(R.top + t), int16_t(std::max<int>(R.right, right)), int16_t(R.top + b)};
  return score;
}

// Settles the rows first, then cuts foreign verticals off the sides, then trims the rows again
// within the new width. The features follow on that box: its position, the left and right ink, the
// eye, the main stroke and the lower loop. A scored rect may change on all four sides.
double CRecogRoutines::ClefViolin(QZRECT* rect, int16_t* scratch, int atStaveStart) {
  const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
  const int H = b - t, W = r - l, q = H / 4;
  // The scratch (four times the larger page side) holds the working
  // profiles of a candidate up to half the page tall.
  if (H < 4 || W < 1 || 2 * H > std::max(m_pageHeader->width, m_pageHeader->height) || l < 0 ||
      r > m_pageHeader->width)
    return 0;
  const int tt = std::max(t - q, 0), bb = std::min(b + q, int(m_pageHeader->height));
  const int n = bb - tt;
  if (n < 2 || n > 4096) return 0;
  const int mx0 = (l + r) / 2;
  int16_t* PL = scratch;
  // Each half profile has at most one and a half times H rows, so the steps of 2 * H keep them
  // apart. Both are read again for the quarter means, which is why later work rows start at 4 * H.
  int16_t* PR = scratch + 2 * H;
  int16_t mn, mx, mean;
  QZRECT left{int16_t(l), int16_t(tt), int16_t(mx0), int16_t(bb)}, rightHalf{int16_t(mx0), int16_t(tt), int16_t(r),
                                                                             int16_t(bb)};
  m_rle.GetHorizontalProjection(&left, &mn, &mx, &mean, PL, m_rle.RowBuffer());
  m_rle.GetHorizontalProjection(&rightHalf, &mn, &mx, &mean, PR, m_rle.RowBuffer());
  int16_t sum[4096];
  bool flags[2 * 4096];
  for (int i = 0; i < n; ++i) sum[i] = int16_t(PL[i] + PR[i]);
  // Line rows are found on the sum of both halves, and the loop after this marks the same rows in
  // each half. Here the row above a line goes even when it is blank.
  ExcludeLineRows(sum, n, (5 * W + 3) / 6, false, flags);
  for (int i = 0; i < n; ++i)
    if (sum[i] < 0) PL[i] = PR[i] = -1;
  auto excluded = [&](int i) { return i >= 0 && i < n && sum[i] < 0; };

  // Vertical extent.
  const int g = (H + 3) / 6;
  int i = n / 2, lastKept = n / 2;
  bool emptyEnd = false;
  int top = 0;
  for (; i > 0; --i) {
    // Two blank rows in succession are needed, so a one-row break in a thin stroke does not end
    // the clef. The blank rows this takes in are trimmed later.
    if (sum[i] == 0 && sum[i - 1] == 0) {
      top = i - 1;
      break;
    }
    if (sum[i] < 0) {
      if (tt + i < t && lastKept - i >= g) {
        top = lastKept;
        break;
      }
    } else {
      lastKept = i;
    }
  }
  const int T0 = tt + (i > 0 ? top : 0);
  i = n / 2, lastKept = n / 2;
  int bottom = n;
  for (; i < n; ++i) {
    if (i + 1 < n && sum[i] == 0 && sum[i + 1] == 0) {
      bottom = i;
      emptyEnd = true;
      break;
    }
    if (sum[i] < 0) {
      if (tt + i >= b && i - lastKept >= g) {
        bottom = lastKept;
        break;
      }
    } else {
      lastKept = i;
    }
  }
  const int B0 = tt + bottom;
  if (B0 - T0 < q || W < q || W > 2 * H) return 0;

  // Width: cut off a barline or stem touching the clef.
  int L = l, Rr = r;
  {
    const int ym = (T0 + B0) / 2;
    int16_t* CU = scratch + 4 * H;
    int16_t* CD = CU + W;
    QZRECT up{int16_t(l), int16_t(T0), int16_t(r), int16_t(ym)}, down{int16_t(l), int16_t(ym + 1), int16_t(r),
                                                                       int16_t(B0)};
    int32_t total;
    std::fill(CU, CU + 2 * W, 0);
    m_rle.GetVerticalProjection(&up, &mn, &mx, &mean, CU, m_rle.ColBuffer(), &total);
    m_rle.GetVerticalProjection(&down, &mn, &mx, &mean, CD, m_rle.ColBuffer(), &total);
    // For 64 rows a column is foreign with 57 ink pixels in all, or with more than 29 in one half.
    // The right side is stricter in the upper half, where 27 are enough.
    const int hh = 7 * (B0 - T0) / 8 + 1, half = (hh + 1) / 2, q15 = (15 * half + 8) / 16;
    // Only the outer sixth on each side is examined. The loop runs inwards, so the innermost
    // foreign column sets the edge.
    for (int j = 0; j <= (W + 3) / 6 && j < W; ++j) {
      if (CU[j] + CD[j] >= hh || CD[j] > half || CU[j] > half) L = l + j + 2;
      const int k = W - 1 - j;
      if (CU[k] + CD[k] >= hh || CU[k] >= q15 || CD[k] > half) Rr = l + W - 3 - j;
    }
  }
  const int Wc = Rr - L;

  // Refined rows.
  int T = T0, B = B0;
  // Wc can be zero or negative after the cuts, so this and the later measurements are guarded.
  // Removing columns may have left blank rows at the ends; these are trimmed, up to the middle.
  if (Wc > 0) {
    int16_t* P = scratch + 4 * H;
    QZRECT body{int16_t(L), int16_t(T0), int16_t(Rr), int16_t(B0)};
    m_rle.GetHorizontalProjection(&body, &mn, &mx, &mean, P, m_rle.RowBuffer());
    const int hb = (B0 - T0) / 2;
    int k = 0;
    while (k < hb && P[k] == 0) ++k;
    T = T0 + k;
    k = B0 - T0 - 1;
    while (k > hb && P[k] == 0) --k;
    B = T0 + 1 + k;
  }

  double f[10][7];
  // The expected top depends on the place: at the start of a stave it should lie well above the
  // box, elsewhere close to the box's own top.
  if (atStaveStart) Row(f[0], 1, -0.4, 0.05, -0.4, -0.2);
  else Row(f[0], 1, -0.5, 0.25, -0.25, 0.05);
  Row(f[1], 1, 0.85, 1.75, 1, 1.5);
  Row(f[2], 1, 1.7, 3.66, 2.1, 3);
  Row(f[3], 1, -0.25, 0.24, -0.125, 0.1);
  Row(f[4], 1, 0.01, 0.52, 0.165, 0.27);
  Row(f[5], 1, 0.22, 0.95, 0.5, 0.8);
  Row(f[6], 1.25, 0, 0.5, 0.1, 0.33);
  Row(f[7], 1.5, 0.05, 1.1, 0.25, 0.8);
  Row(f[8], 1.5, 0.1, 8, 0.75, 8);
  Row(f[9], 1, 0, 1, 0, 1);

  f[0][kValue] = double(T - t) / H;
  f[1][kValue] = double(B - T) / H;
  if (Wc >= 1) {
    f[2][kValue] = double(B - T) / Wc;
    int ML[4] = {}, MR[4] = {};
    for (int k = 0; k < 4; ++k) {
      long sl = 0, sr = 0;
      int cnt = 0;
      for (int j = 0; j < q; ++j) {
        // The four bands divide the original box, not the extent found. Rows outside T to B and
        // line rows are left out of the means.
        const int y = t + k * H / 4 + j;
        if (y < T || y > B) continue;
        const int idx = y - tt;
        if (idx < 0 || idx >= n || excluded(idx)) continue;
        sl += PL[idx], sr += PR[idx], ++cnt;
      }
      if (cnt) ML[k] = int((sl + cnt / 2) / cnt), MR[k] = int((sr + cnt / 2) / cnt);
    }
    // Left minus right, each averaged over the four bands: left means adding up to 34 give 8,
    // right means adding up to 40 give 10, and with Wc = 40 the balance is -0.05.
    f[3][kValue] = double((ML[0] + ML[1] + ML[2] + ML[3] + 2) / 4 - (MR[0] + MR[1] + MR[2] + MR[3] + 2) / 4) / Wc;
    f[4][kValue] = double(ML[0] + MR[0]) / Wc;
    f[5][kValue] = double(ML[2] + MR[2]) / Wc;
  }

  // The eye of the upper loop: a short white gap between the loop's two
  // strokes, followed downwards.
  if (B - T >= 1 && Wc >= 1) {
    int xe = -1, end = -1;
    bool flag = emptyEnd, previousEmpty = false;
    for (int y = T; y < B; ++y) {
      if (excluded(y - tt)) continue;
      int x = l + 1, count = 0, s, e;
      bool rowEmpty = false;
      while (count < 6) {
        const bool ink = XRun(m_rle, x, y, &s, &e);
        if (e <= s) break;
        if (count == 0 && !ink && e >= Rr) rowEmpty = true;
        // The gap is run 2 in a row that starts white and run 3 in one that starts with ink;
        // `flag` remembers which, as the row must then have one more run. A gap wider than a third
        // of Wc is dropped and the count set back.
        if (!ink && (count == 2 || count == 3)) {
          if (e - s <= (Wc + 2) / 3) xe = (s + e) / 2, flag = count == 3;
          else count -= 2;
        }
        ++count;
        if (e >= Rr) break;
        x = e;
      }
      if (((flag && count > 4) || (!flag && count > 3)) && !previousEmpty) {
        end = y;
        break;
      }
      previousEmpty = rowEmpty;
    }
    double value = 1.0 / (B - T);
    // The gap only counts as the eye when it lies in the right half and was found within the top
    // quarter.
    if (end >= 0 && xe > (L + Rr) / 2 && end - T <= (B - T + 2) / 4) {
      int eye = 0, misses = 0, inRow = 0;
      for (int y = end + 1; y < B && inRow < 3; ++y) {
        if (excluded(y - tt)) continue;
        int s, e;
        // The eye continues while its centre is white and the white is closed inside the box.
        // Three misses in succession end the walk.
        if (!XRun(m_rle, xe, y, &s, &e) && s > l && e < r) {
          ++eye, inRow = 0, xe = (s + e) / 2;
        } else {
          ++misses, ++inRow;
        }
      }
      // The three closing misses are free. Twelve eye rows with four misses over 60 rows give (13
      // - 1) / 60 = 0.2.
      value = double(eye + 1 - (misses - 3)) / (B - T);
    }
    f[6][kValue] = value;
  }

  // The main stroke from the upper right down to the lower left.
  if (Wc >= 1) {
    // `down` counts steps to the left, as expected of the stroke, and `up` everything that speaks
    // against it. x stays -1 until the stroke is caught.
    int up = 0, down = 0, x = -1, lastY = 0;
    const int from = std::max(t + H / 8 - 1, T + (B - T + 3) / 6 + 1), to = T + 2 * (B - T) / 3;
    for (int y = from; y < to; ++y) {
      int s, e;
      if (x < 0) {
        int ws = Rr - 1, we;
        if (XRun(m_rle, ws, y, &ws, &we)) XRun(m_rle, Rr + 1, y, &ws, &we);
        int bs, be;
        // No ink right of the middle in this row: it counts against the stroke, and the search
        // goes on in the next row.
        if (ws <= L || !XRun(m_rle, ws - 1, y, &bs, &be) || be - 1 <= (L + Rr) / 2) {
          ++up;
          continue;
        }
        x = (bs + be) / 2;
        lastY = y;
        if (bs > Rr - Wc / 6) {
          // The run at the right edge may be the loop's outer curve: four
          // runs further left, past the eye, lies the stroke.
          int rs = bs, re = be, k = 0;
          for (; k < 4 && rs > L; ++k) XRun(m_rle, rs - 1, y, &rs, &re);
          int cs, ce;
          if (k == 4 && rs >= L + Wc / 4 && rs > 0) {
            int xs = rs - 1;
            if (!XRun(m_rle, xs, y, &cs, &ce)) XRun(m_rle, cs - 1, y, &cs, &ce);
            if (ce > cs) x = (cs + ce) / 2;
          }
        }
        // A stroke that already starts in the left quarter is not the one wanted. The counts are
        // set so that the value becomes just 1 / Wc.
        if (x < L + (Rr - L + 2) / 4) {
          down = 0, up = -1;
          break;
        }
        continue;
      }
      // Nothing can be measured on a line row, so x is moved along the expected slope, one column
      // left in every second row.
      if (excluded(y - tt)) {
        if ((y - tt) % 2 == 0) --x;
        continue;
      }
      const int since = y - lastY;
      lastY = y;
      if (XRun(m_rle, x, y, &s, &e)) {
        if (s < L || e > Rr) continue;
        const int c = (s + e) / 2;
        if (e - s > (Wc + 1) / 2 + 2) ++up;
        else if (c < x) ++down;
        else if (c > x) ++up;
        x = c;
      } else {
        ++up;
        int bs, be;
        // The stroke is picked up again at the ink to the left if that is near enough. The
        // allowance grows with the rows passed since the last measured one: two columns after a
        // single row.
        if (XRun(m_rle, s - 1, y, &bs, &be) && x - (be - 1) <= since + 1) x = (bs + be) / 2;
      }
    }
    // A nearly unbroken stroke earns a bonus. With Wc = 40, 16 steps down and 1 up become 18 and
    // 1, which gives 17 / 40 = 0.425.
    if (up < 2 && down >= (Wc > 48 ? Wc / 7 : 7)) down += (Wc + 10) / 20;
    f[7][kValue] = double(down - up) / Wc;
  }

  // The lower loop: the widest row of the lower half, and how closely the
  // two strokes below it follow a ring round that row's middle.
  if (Wc >= 5) f[8][kValue] = LowerLoop(m_rle, L, Rr, T, B, b, Wc, f[8][kOuterMin] - 1, [&](int y) { return excluded(y - tt); });

  const double score = FeaturesCalculate(f, 10);
  for (int k = 0; k < 10 - 1; ++k) m_clefFeatures[k] = f[k][kValue];
  *rect = {int16_t(L), int16_t(T), int16_t(Rr), int16_t(B)};
  return score;
}
