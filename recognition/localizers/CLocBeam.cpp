/*
 * Traces a beam's outer edge column by column through run-length ink and reduces it to two ends, a
 * thickness, a beam count and a slope. RecognizeFirst runs contour, thickness and slope in that
 * order: the contour fills trace buffer 4, and the two later steps read it and may shorten the
 * traced length. RecognizeNext and the projections write the same buffer, so a trace must be used
 * up before another scan starts. JoinLeftRightBeams takes pieces as traced, before Normalize,
 * while JoinIfTheSame counts on ends ordered left to right and positive thickness.
 */
#include "recognition/localizers/CLocBeam.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "varnok/HorParlgrm.h"

namespace {

// The stave's measures the beam rules are written in.
struct Stave {
  int S, D, L, N, T, W, H;
  // Without a stave descriptor N is 0, and the formulas that would divide by the number of spaces
  // fall back on the line distance D.
  Stave(const CLocStaveParams& p, const CLocPage& page)
      : S(p.GetStaveHeight()),
        D(p.GetLineDistance()),
        L(p.GetLineThickness()),
        N(p.GetStaveDescr() ? p.GetStaveDescr()->cut[0].lineCount : 0),
        T(p.GetBeamThickness()),
        W(page.GetWidth()),
        H(page.GetHeight()) {}
};

// The run of one colour holding row y of column x as [start, end); true for ink.
bool Run(const CRLE& rle, int x, int y, int& start, int& end) {
  // The row goes in through s, which is read back after the call as the start of the run; a result
  // of 0 stands for ink.
  int16_t s = int16_t(y), e = 0;
  const bool ink = rle.GetYSectionForPoint(x, &s, &e) == 0;
  start = s;
  end = e;
  return ink;
}

// The first and last page rows count as outside, so the tracer does not step across a run that
// reaches the page border.
bool Inside(int y, int h) { return y > 0 && y < h - 1; }

// The values a scan may write into trace buffer 4.
int Room(const CLocStaveParams& params) { return params.GetTrBufEntries(); }

}  // namespace

CLocBeam::CLocBeam(const varnok::HorParlgrm& p, const CLocPage* page) : m_pPage(page) {
  SetFirstBeam(CPoint(p.x1, p.y1), CPoint(p.x2, p.y2), p.h);
}

void CLocBeam::Clear() {
  m_bRecognized = 0;
  m_ptLeft = CPoint(0, 0);
  m_ptRight = CPoint(0, 0);
  m_nThickness = 0;
  m_nBeams = 0;
  m_dSlope = 0;
  m_dIntercept = 0;
}

// Ends in one column or in reversed order give slope 0, which also avoids a division by zero. From
// (10, 20) to (110, 30) the slope is 0.1. The intercept may stay 0 because YFromBeam works from
// the left end and the slope alone.
void CLocBeam::SetFirstBeam(CPoint left, CPoint right, int thickness) {
  m_bRecognized = 1;
  m_ptLeft = left;
  m_ptRight = right;
  m_nThickness = thickness;
  m_nBeams = 1;
  m_dIntercept = 0;
  m_dSlope = left.x < right.x ? double(right.y - left.y) / double(right.x - left.x) : 0;
}

// Only the offset from p is rounded, so the row at p.x is exactly p.y. With slope 0.25 and p.y 40,
// ten columns to the right give int(2.5 + 0.5) + 40 = 43.
int CLocBeam::YFromLine(int x, const CPoint& p, double slope) { return int((x - p.x) * slope + 0.5) + p.y; }

int CLocBeam::YDistFromLine(CPoint& p, CPoint& origin, double slope) {
  return std::abs(YFromLine(p.x, origin, slope) - p.y);
}

// The largest of three lower bounds wins: a quarter of a stave space, about 0.3 of a line's
// thickness and half the usual beam. With S = 80, N = 5, L = 3 and a beam of 10 they are 5, 1 and
// 5, so the result is 5.
int CLocBeam::GetMinBeamThickness(const CLocStaveParams& params) {
  const int S = params.GetStaveHeight(), D = params.GetLineDistance(), L = params.GetLineThickness();
  const int N = params.GetStaveDescr() ? params.GetStaveDescr()->cut[0].lineCount : 0;
  const int quarterSpace = N >= 3 ? (S + 2 * (N - 1)) / (4 * (N - 1)) : (D + 2) / 4;
  return std::max({quarterSpace, (3 * L + 5) / 10, (params.GetBeamThickness() + 1) / 2});
}

BOOL CLocBeam::IsLengthGood(int n, CLocStaveParams& params) { return n >= params.GetStaveHeight() / 3; }

BOOL CLocBeam::AreLinApproxSimilar(TLinApprox& a, TLinApprox& b) {
  return std::fabs(a.m_dSlope - b.m_dSlope) < 0.9;
}

// ---------------------------------------------------------------- tracing

BOOL CLocBeam::RecognizeFirst(int x, int y, int xToward, int yToward, CLocStaveParams& params) {
  const int step = x < xToward ? 1 : -1;
  const bool topEdge = y < yToward;
  // Cleared before the first test, so each early return below leaves the beam unrecognized, even
  // though other fields may already have changed.
  m_bRecognized = 0;
  m_ptLeft = CPoint(x, y);
  short* ys = params.GetTrBuf(4);
  const Stave st(params, *m_pPage);
  int n = 0;
  FindOuterContour(x, y, step, topEdge, n, ys, params);
  // The minimum length is tested again after each step, since the thickness and slope checks can
  // both cut n.
  const int least = st.S / 3;
  if (n < least) return FALSE;
  if (!CheckThickness(x, step, n, ys, params) || n < least) return FALSE;
  CheckSlope(x, step, n, ys, params);
  if (n < least) return FALSE;
  // For five lines this is half the stave height, 40 when S is 80. Only longer traces feed the
  // stave's beam thickness. Under three lines the divisor would be 0, hence the other branch.
  const int longBeam = st.N < 3 ? 2 * st.D : st.S / ((st.N - 1) / 2);
  if (n > longBeam) params.AddBeamThickness(m_nThickness, m_nBeams);
  // The end row is the rounded mean of the fitted line and the traced edge, which damps a ragged
  // last column. With y = 100, slope 0.1, n = 41 and a last edge row of 106, it is (4 + 100 + 1 +
  // 106) / 2 = 105. The factor step turns the page slope into a change per traced column.
  m_ptRight = CPoint(x + step * (n - 1), (int(step * m_dSlope * (n - 1) + 0.5) + y + 1 + ys[n - 1]) / 2);
  if (!topEdge) m_nThickness = -m_nThickness;
  m_bRecognized = 1;
  return TRUE;
}

// Each column is entered at the edge row of the column before. On ink the edge is the near end of
// that run; on paper it is the next ink in the direction of the beam's body. The trace ends at the
// page side, at a full buffer or at a jump that is too large.
void CLocBeam::FindOuterContour(int x0, int y0, int step, int topEdge, int& n, short* ys,
                                CLocStaveParams& params) const {
  const Stave st(params, *m_pPage);
  const CRLE& rle = *m_pPage->GetRLE();
  const int halfSpace = st.N >= 4 ? (st.S + st.N - 1) / (2 * st.N - 2) : (st.D + 1) / 2;
  const int thinRun = std::max({(3 * st.L + 5) / 10, st.N >= 4 ? (st.S + 2 * st.N - 2) / (4 * st.N - 4) : (st.D + 2) / 4,
                                (st.T + 1) / 2});
  const int room = Room(params);
  n = 0;
  if (room <= 0 || x0 < 0 || x0 >= st.W) return;

  int a, b;
  int first = y0;
  // A start on paper snaps to the nearer ink: a - 1 is the last ink row above, b the first below,
  // and a tie goes below. For y0 = 50 in paper [47, 58) the edge starts at 46.
  if (!Run(rle, x0, y0, a, b)) first = std::abs(y0 - a) < std::abs(y0 - b) ? a - 1 : b;
  ys[n++] = short(first);
  int prev = y0, prevStep = 0;

  for (int x = x0 + step; x >= 0 && x < st.W && n < room; x += step) {
    int c = ys[n - 1], cand = c;
    // The first attempt may step over one thin run; the second takes whatever it finds, so the
    // search in a column always ends.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const bool lastTry = attempt == 1;
      if (Run(rle, x, c, a, b)) {
        cand = topEdge ? a : b - 1;
        if (!lastTry && Inside(cand, st.H) && b - a < thinRun) {
          // A thin line across the edge: step over it and the paper beyond.
          int pa, pb;
          Run(rle, x, topEdge ? b : a - 1, pa, pb);
          const int reached = topEdge ? pb : pa - 1;
          if (Inside(reached, st.H)) {
            c = reached;
            continue;
          }
        }
      } else {
        cand = topEdge ? b : a - 1;
        if (!lastTry && Inside(cand, st.H)) {
          int ia, ib;
          Run(rle, x, cand, ia, ib);
          // Thin ink beyond the paper is skipped as well, and the second attempt starts from the
          // row just past it.
          if (ib - ia < thinRun) {
            c = topEdge ? ib : ia - 1;
            continue;
          }
        }
      }
      break;
    }
    // Paper reaching the page border can put cand outside the rows, so the range is tested before
    // the value is stored.
    if (cand < 0 || cand >= st.H || std::abs(cand - prev) > halfSpace) break;
    const int dy = cand - prev;
    // The change between successive steps is limited too. With halfSpace 10, a step of +7 followed
    // by -4 differs by 11 and ends the trace. The first step has nothing to be compared with.
    if (n >= 2 && std::abs(dy - prevStep) > halfSpace) break;
    ys[n++] = short(cand);
    prev = cand;
    prevStep = dy;
  }
}

BOOL CLocBeam::CheckThickness(int x0, int step, int& n, short* ys, CLocStaveParams& params) {
  const Stave st(params, *m_pPage);
  const CRLE& rle = *m_pPage->GetRLE();
  // Runs below this length may be bridged over a small hole. A line thickness of 3 gives 2, and
  // the cap of 4 keeps the limit at 6 or less.
  const int shortRun = (3 * std::min((st.L + 3) / 5, 4) + 1) / 2;
  const int minT = GetMinBeamThickness(params);
  const int T = std::max(st.T, 1);
  int sum[5] = {}, count[5] = {};
  int failures = 0, inRow = 0;
  int16_t x = int16_t(x0);
  for (int i = 1; i < n; ++i) {
    x = int16_t(x + step);
    int a, b;
    if (!Run(rle, x, ys[i], a, b)) return FALSE;
    if (b - a < shortRun) {
      int pa, pb;
      Run(rle, x, b, pa, pb);
      // A hole of one or two rows is bridged once, and its rows then count towards the thickness
      // d.
      if (pb - pa < 3) {
        int na, nb;
        if (Run(rle, x, pb, na, nb)) b = nb;
      }
    }
    const int d = b - a;
    bool fail = d < minT;
    if (!fail) {
      // Sorts the run into a stack of k beams. With T = 10, 5 rows give 0 and fail, 6 give 1 and
      // 16 give 2. Results above 2 are worked out again more strictly: 25 rows drop from 3 to 2,
      // while 30 stay at 3. Above 4 a column is neither counted nor failed.
      int k = d < T ? (d + 1 + T / 3) / T : (d + T / 2) / T;
      if (k > 2) k = (3 * T + 4 * d) / (5 * T);
      if (k < 1) {
        fail = true;
      } else if (k <= 4) {
        sum[k] += d;
        ++count[k];
        inRow = 0;
      }
    }
    if (fail) {
      ++failures;
      // Three failures in a row mark the end of the beam. The trace is cut here and the three
      // weigh as a single failure in the test below.
      if (++inRow == 3) {
        n = i + 1;
        failures -= 2;
        break;
      }
    }
  }
  if (failures > n / 16) return FALSE;
  // The smallest stack size seen in at least five columns wins, not the most frequent one, so five
  // single columns outweigh thirty double ones.
  int k = 1;
  while (k <= 4 && count[k] < 5) ++k;
  if (k > 4) return FALSE;
  int thickness = (count[k] / 2 + sum[k]) / count[k];
  if (k > 1) thickness /= k;
  m_nBeams = k;
  // A stack no thicker than a quarter of the stave height is taken as one thick beam. With S = 80,
  // two beams of 10 become one of 20.
  if (k >= 2 && k * thickness <= (st.S + 2) / 4) {
    thickness *= k;
    m_nBeams = 1;
  }
  m_nThickness = thickness;
  return TRUE;
}

void CLocBeam::LinearApproximation(int x, int step, int n, const short* ys, TLinApprox& out) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 0; i < n; ++i) {
    const double px = x + i * step, py = ys[i];
    sx += px;
    sy += py;
    sxx += px * px;
    sxy += px * py;
  }
  const double den = n * sxx - sx * sx;
  // The denominator vanishes when the points share one column and also for n of 0 or 1, so this
  // exit protects both divisions below.
  if (std::fabs(den) < 1e-6) {
    out.m_dSlope = out.m_dIntercept = 0;
    return;
  }
  out.m_dSlope = (n * sxy - sx * sy) / den;
  out.m_dIntercept = (sy - out.m_dSlope * sx) / n;
}

// Averages the slopes of five-column windows, leaving out the first two columns and at least the
// last five, where the edge is least regular to fit. Up to 16 columns, slope and n stay as they
// were.
BOOL CLocBeam::CheckSlope(int x0, int step, int& n, short* ys, CLocStaveParams& params) {
  if (n <= 16) return TRUE;
  TLinApprox fit;
  LinearApproximation(x0 + 2 * step, step, 5, ys + 2, fit);
  const double first = fit.m_dSlope;
  double lo = first, hi = first, sumSlope = first, sumIntercept = fit.m_dIntercept;
  int windows = 1, inRow = 0, last = n - 1;
  for (int i = 2; i <= n - 12; i += 2) {
    LinearApproximation(x0 + (i + 2) * step, step, 5, ys + i + 2, fit);
    const double s = fit.m_dSlope;
    // Accepted slopes stay within 1.0 of each other because lo and hi are both checked. A single
    // outlier is skipped; three in a row end the usable edge shortly after the last of them.
    if (std::fabs(s - first) > 1.0 || std::fabs(s - lo) > 1.0 || std::fabs(s - hi) > 1.0) {
      if (++inRow == 3) {
        last = i + 9;
        break;
      }
      continue;
    }
    sumSlope += s;
    sumIntercept += fit.m_dIntercept;
    ++windows;
    lo = std::min(lo, s);
    hi = std::max(hi, s);
    inRow = 0;
  }
  m_dSlope = sumSlope / windows;
  m_dIntercept = sumIntercept / windows;
  const int tolerance = (params.GetBeamThickness() + 1) / 2;
  // Walks back over at most five columns to one lying within half a beam thickness of the line
  // through column 2. If columns 39 and 38 stray and 37 fits, n becomes 38; if none fits, all five
  // are dropped.
  for (int j = last; j > last - 5; --j)
    if (std::abs(int((j - 2) * step * m_dSlope + 0.5) + ys[2] - ys[j]) <= tolerance) {
      n = j + 1;
      return TRUE;
    }
  n = last + 1 - 5;
  return TRUE;
}

void CLocBeam::SkewedVerticalProjection(CPoint origin, CSize size, double slope, short* counts, int& minCount,
                                        int& maxCount, int& meanCount, CLocStaveParams& params,
                                        const CLocPage& page) {
  // Set before the early returns, so an empty or off-page band reports zeros; counts is not
  // written in that case.
  minCount = maxCount = meanCount = 0;
  const int W = page.GetWidth(), H = page.GetHeight();
  if (size.cx < 1 || size.cy < 1 || origin.x < 0 || origin.x >= W) return;
  const int columns = std::min({origin.x + size.cx, W, origin.x + Room(params)}) - origin.x;
  if (columns <= 0) return;
  const CRLE& rle = *page.GetRLE();
  int lo = 0, hi = 0;
  long sum = 0;
  for (int i = 0; i < columns; ++i) {
    const int top = int(i * slope + 0.5) + origin.y;
    const int v = rle.ColumnInk(origin.x + i, top, std::min(top + int(size.cy), H));
    counts[i] = short(v);
    lo = i ? std::min(lo, v) : v;
    hi = std::max(hi, v);
    sum += v;
  }
  minCount = lo;
  maxCount = hi;
  meanCount = int((sum + columns / 2) / columns);
}

BOOL CLocBeam::RecognizeNext(int& yTop, int& yBottom, int& yFar, int xFrom, int xTo, double slope,
                             CLocStaveParams& params, const CLocPage& page) {
  if (std::abs(yTop - yBottom) < 4 || std::abs(xFrom - xTo) < 4) return FALSE;
  const int W = page.GetWidth(), H = page.GetHeight();
  short* counts = params.GetTrBuf(4);
  int x0, y0, shift = 0;
  // The projection runs left to right, so a search to the left starts at xTo with its row moved
  // along the slope. From 200 to 150 at slope 0.1 the shift is -5, and it is taken out again
  // before returning.
  if (xFrom < xTo) {
    x0 = xFrom;
    y0 = yTop;
  } else {
    x0 = xTo;
    shift = int(std::lround((xTo - xFrom) * slope));
    y0 = yTop + shift;
  }
  y0 = std::clamp(y0, 0, H - 1);
  const int w = std::abs(xTo - xFrom);
  const int sign = yTop < yBottom ? 1 : -1;
  // A signed quarter of the band, negative when searching upward: 40 rows give 10, -40 give -10.
  // The minimum of 4 tested above keeps it from being 0.
  const int q = ((yBottom - yTop) + 2 * sign) / 4;
  const int h = std::abs(q);
  const int base = q <= 0 ? y0 + q : y0;

  int means[21];
  // The slices are a quarter band high and lie about half a slice apart, so slices k, k - 2 and k
  // - 4 join without overlap.
  for (int k = 0; k <= 20; ++k) {
    const int yk = base + (k % 2 ? q / 2 : 0) + (k / 2) * q;
    int mn, mx;
    SkewedVerticalProjection(CPoint(x0, yk), CSize(w, h), slope, counts, mn, mx, means[k], params, page);
  }
  bool found = false;
  int start = 0, far = 0;
  for (int k = 4; k <= 20; ++k) {
    const int yk = base + (k % 2 ? q / 2 : 0) + (k / 2) * q;
    // Three joined slices must be about 80 percent ink: with h = 10 their means must add up to 24
    // out of 30. The first miss after a hit ends the search, so the nearest beam is taken.
    if (means[k] + means[k - 2] + means[k - 4] >= (12 * h + 4) / 5) {
      if (!found) start = q > 0 ? yk - 2 * q : yk - 3 * q;
      far = q > 0 ? yk + h : yk;
      found = true;
    } else if (found) {
      break;
    }
  }
  if (!found) return FALSE;
  // yBottom is computed first because it needs the old yTop to keep the band's height. From here
  // on the caller's band has moved, whatever the tests below decide.
  yBottom = start + (yBottom - yTop);
  yTop = start;
  yFar = far;
  if (shift) {
    yTop -= shift;
    yBottom -= shift;
    yFar -= shift;
  }

  // The beam must run on beyond the band and then stop.
  const int xEnd = std::clamp(2 * xTo - xFrom, 0, W - 1);
  const int vx = std::min(xFrom, xEnd), vw = std::abs(xEnd - xFrom), vh = std::abs(yBottom - yTop);
  int top = std::min(yTop, yBottom);
  if (xEnd < xFrom) top += int((xEnd - xFrom) * slope + 0.5);
  int mn, mx, mean;
  SkewedVerticalProjection(CPoint(vx, top), CSize(vw, vh), slope, counts, mn, mx, mean, params, page);
  // Must match the clipping inside the projection, so that only counts it has written are read.
  const int columns = std::min({vw, W - vx, Room(params)});
  const int half = (vh + 1) / 2, third = (vw + 2) / 3;
  const bool up = xEnd > xFrom;
  int g = 0;
  bool along = true, gap = false;
  // Walks away from the stem. One light column is a tolerated gap; two in a row end the beam,
  // which is refused if that happens in the first third. Dark columns after the end add to g like
  // gaps, and g may reach about an eighth of the width.
  for (int t = 0; t < columns; ++t) {
    const int i = up ? t : columns - 1 - t;
    const int c = counts[i];
    if (along) {
      if (c >= half) {
        gap = false;
      } else if (!gap) {
        ++g;
        gap = true;
      } else {
        --g;
        if (up ? i <= third : i >= vw - third - 1) return FALSE;
        along = false;
      }
    } else if (c > half) {
      ++g;
    }
  }
  return g <= (vw + 4) / 8;
}

// ---------------------------------------------------------------- joins

int CLocBeam::JoinLeftRightBeams(CLocBeam& left, CLocBeam& right) {
  m_bRecognized = 0;
  if (!left.m_bRecognized && !right.m_bRecognized) return 0;
  if (!left.m_bRecognized || !right.m_bRecognized) {
    *this = left.m_bRecognized ? left : right;
    return m_bRecognized;
  }
  if (std::fabs(left.m_dSlope - right.m_dSlope) >= 0.9) return 0;
  left.JoinSlope(right);
  m_dSlope = left.m_dSlope;
  m_dIntercept = left.m_dIntercept;
  // Both pieces were traced away from the stem, so the left one has its far end in m_ptRight; that
  // far end becomes the left end of the whole. Normalized pieces would fail this test.
  const bool leftwards = left.m_ptRight.x < left.m_ptLeft.x;
  const bool rightwards = right.m_ptLeft.x < right.m_ptRight.x;
  const bool sameSign = (left.m_nThickness < 0) == (right.m_nThickness < 0);
  if (leftwards && rightwards && sameSign) {
    m_ptLeft = left.m_ptRight;
    m_ptRight = right.m_ptRight;
    m_nThickness = (left.m_nThickness + right.m_nThickness + 1) / 2;
    m_nBeams = std::max(left.m_nBeams, right.m_nBeams);
    m_bRecognized = 1;
  }
  return m_bRecognized;
}

// Lengths of 30 and 10 give this beam a weight of 0.75. It reads the ends, so it has to run before
// they are moved.
void CLocBeam::JoinSlope(CLocBeam& other) {
  const int la = std::abs(m_ptRight.x - m_ptLeft.x), lb = std::abs(other.m_ptRight.x - other.m_ptLeft.x);
  const double w = la <= 0 ? 0.0 : lb <= 0 ? 1.0 : double(la) / double(la + lb);
  m_dSlope = w * m_dSlope + (1 - w) * other.m_dSlope;
  m_dIntercept = w * m_dIntercept + (1 - w) * other.m_dIntercept;
}

void CLocBeam::CorrectSlope() {
  if (m_ptRight.x != m_ptLeft.x)
    m_dSlope = double(m_ptRight.y - m_ptLeft.y) / double(m_ptRight.x - m_ptLeft.x);
}

// Two beams of 15 against a usual 10 total 30, more than half a beam above the expected 20, so
// they become three of 10. A stack changes by one beam per call and cannot reach 0.
void CLocBeam::CorrectNumBeams(CLocStaveParams& params) {
  if (!m_bRecognized || m_nBeams <= 1 || m_nThickness == 0) return;
  const int T = params.GetBeamThickness();
  const int total = m_nBeams * std::abs(m_nThickness), expected = m_nBeams * T;
  int k = m_nBeams;
  if (expected > total + T / 2) k = m_nBeams - 1;
  else if (expected < total - T / 2) k = m_nBeams + 1;
  if (k == m_nBeams) return;
  m_nBeams = k;
  m_nThickness = (total + k / 2) / k;
}

// A bottom edge at row 60 with thickness -10 becomes a top edge at 50 with thickness 10. The slope
// holds in page coordinates, so swapping the ends does not affect it.
void CLocBeam::Normalize() {
  if (m_ptRight.x < m_ptLeft.x) std::swap(m_ptLeft, m_ptRight);
  if (m_nThickness < 0) {
    m_ptLeft.y = std::max(m_ptLeft.y + m_nThickness, 0);
    m_ptRight.y = std::max(m_ptRight.y + m_nThickness, 0);
    m_nThickness = -m_nThickness;
  }
}

void CLocBeam::CorrectLength(int x1, int x2) {
  const CPoint oldLeft = m_ptLeft;
  // Both rows are derived from the old left end before either end is replaced. An end already in
  // its column keeps its traced row.
  const int yl = x1 == oldLeft.x ? oldLeft.y : YFromLine(x1, oldLeft, m_dSlope);
  const int yr = x2 == m_ptRight.x ? m_ptRight.y : YFromLine(x2, oldLeft, m_dSlope);
  m_ptLeft = CPoint(x1, yl);
  m_ptRight = CPoint(x2, yr);
}

BOOL CLocBeam::JoinIfTheSame(CLocBeam& b, int maxGap, CLocStaveParams& params) {
  CLocBeam& a = *this;
  if (b.m_ptRight.x + maxGap < a.m_ptLeft.x || a.m_ptRight.x + maxGap < b.m_ptLeft.x) return FALSE;
  if (std::max(a.m_ptLeft.y, a.m_ptRight.y) + a.m_nThickness < std::min(b.m_ptLeft.y, b.m_ptRight.y) ||
      std::max(b.m_ptLeft.y, b.m_ptRight.y) + b.m_nThickness < std::min(a.m_ptLeft.y, a.m_ptRight.y))
    return FALSE;
  // One thickness may be no less than half the other: 5 goes with 10, 4 does not.
  if (a.m_nThickness < b.m_nThickness / 2 || b.m_nThickness < a.m_nThickness / 2) return FALSE;
  if (std::fabs(a.m_dSlope - b.m_dSlope) >= 0.9) return FALSE;
  const int tolerance = int(0.75 * a.m_nThickness + 1.5);
  // Ends of both pieces are measured against the other's line, so a short piece with a poor slope
  // cannot pass on one side alone. A thickness of 10 allows 9 rows.
  if (YDistFromLine(b.m_ptLeft, a.m_ptLeft, a.m_dSlope) > tolerance ||
      YDistFromLine(b.m_ptRight, a.m_ptLeft, a.m_dSlope) > tolerance ||
      YDistFromLine(a.m_ptLeft, b.m_ptLeft, b.m_dSlope) > tolerance ||
      YDistFromLine(a.m_ptRight, b.m_ptLeft, b.m_dSlope) > tolerance)
    return FALSE;
  // The gap between two beams one after the other must be ink.
  const CLocBeam* first = nullptr;
  const CLocBeam* second = nullptr;
  if (b.m_ptRight.x < a.m_ptLeft.x) {
    first = &b;
    second = &a;
  } else if (a.m_ptRight.x < b.m_ptLeft.x) {
    first = &a;
    second = &b;
  }
  if (first) {
    CRect end(first->m_ptRight.x, first->m_ptRight.y, first->m_ptRight.x + 1,
              first->m_ptRight.y + first->m_nThickness);
    CRect start(second->m_ptLeft.x - 1, second->m_ptLeft.y, second->m_ptLeft.x,
                second->m_ptLeft.y + second->m_nThickness);
    end.NormalizeRect();
    start.NormalizeRect();
    CRect gap;
    gap.UnionRect(&end, &start);
    // CanBeBeamPart accepts boxes under 3 wide without looking, so a narrow gap is widened to 4 or
    // 5 columns to get a real ink test.
    if (gap.Width() < 4) {
      const int grow = (5 - gap.Width()) / 2;
      gap.left -= grow;
      gap.right += grow;
    }
    if (!m_pPage || !CanBeBeamPart(gap, params.GetTrBuf(4))) return FALSE;
  }
  JoinSlope(b);
  if (b.m_ptLeft.x < a.m_ptLeft.x) m_ptLeft = b.m_ptLeft;
  if (b.m_ptRight.x > a.m_ptRight.x) m_ptRight = b.m_ptRight;
  m_nThickness = (a.m_nThickness + b.m_nThickness + 1) / 2;
  return TRUE;
}

// ---------------------------------------------------------------- box tests

BOOL CLocBeam::CanBeBeamPart(CRect& r, short* buffer) {
  const int w = r.Width(), h = r.Height();
  if (w < 3 || h < 3) return TRUE;
  int black = 0;
  // A box reaching off the page keeps black at 0 and is refused. The buffer needs room for one
  // value per row.
  if (r.left >= 0 && r.top >= 0 && r.right <= m_pPage->GetWidth() && r.bottom <= m_pPage->GetHeight()) {
    const QZRECT q{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
    int16_t lo, hi, mean;
    m_pPage->GetRLE()->GetHorizontalProjection(&q, &lo, &hi, &mean, buffer, m_pPage->GetRLE()->RowBuffer());
    for (int i = 0; i < h; ++i) black += buffer[i];
  }
  return black >= (5 * w * h + 4) / 8;
}

BOOL CLocBeam::CanBeAdjacentBeamPart(const CRect& r, CLocStaveParams& params) const {
  const varnok::Rect v(r.left, r.top, r.Width(), r.Height());
  const bool overlaps = m_ptLeft.x < v.x ? v.x <= m_ptRight.x : m_ptLeft.x < v.x + v.width;
  if (!overlaps) return FALSE;
  const int D = params.GetLineDistance();
  const int H = m_pPage->GetHeight();
  if (D <= 0) return FALSE;
  const int yb = YFromBeam(r.left);
  int from, limit, gap;
  if (r.top < yb) {
    from = r.bottom;
    limit = yb;
    gap = yb - r.bottom;
  } else {
    from = yb;
    limit = r.bottom;
    gap = r.top - yb;
  }
  limit = std::min(limit, H - 1);
  if (gap > 2 * D) return FALSE;
  short* buffer = params.GetTrBuf(4);
  const varnok::Rect page(0, 0, m_pPage->GetWidth(), H);
  // Squares of side D overlap by about half and must each be at least 65 percent ink: 260 of 400
  // pixels for D = 20. A square off the page counts as white. A distance not larger than D leaves
  // nothing to test and passes.
  for (int y = from; y + D < limit; y += std::max(D / 2, 1)) {
    const varnok::Rect square(r.left, y, D, D);
    const bool onPage = square.x >= 0 && square.y >= 0 && square.x + D <= page.width && square.y + D <= page.height;
    const int black = onPage ? m_pPage->GetRLE()->GetProjectionBlackSum(square, buffer) : 0;
    if (black * 1000 / (D * D) < 650) return FALSE;
  }
  return TRUE;
}
