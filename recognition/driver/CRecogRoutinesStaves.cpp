// Stave tracing and stave ends: lines of the line table grouped into
// staves, each stave's lines followed to their true ends and confirmed
// against the page's projections.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/foundation/Win32Memory.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogAlert.h"

namespace {

constexpr UINT kStop = 0x10;
constexpr UINT kExclamation = 0x30;

// A record of the line table has ten values: the two ends, the x range of the core with its
// reference height, and the slope, which GetStaveTrace fills in. Record 0 is the table's header,
// so lines start at index 1 and the count in it is an exclusive bound.
enum { kLeftX, kLeftY, kRightX, kRightY, kCoreLeftX, kCoreRightX, kRefY, kTopY, kSlope };
enum { hCount = 0, hMeanLength = 1, hSpacing = 5, hSecondSpacing = 8, hNearBasis = 9 };
// Trace header values.
enum {
  // Row 0 of a trace is its header. For each side it holds the outermost end as x, number of
  // agreeing rows and a row index, and four values further on the same for the second end. The end
  // row is exclusive.
  tFirstRow = 0, tEndRow = 1, tSpacing = 2, tLeftX = 4, tLeftCount = 5, tLeftRow = 6, tLeft2X = 8,
  tLeft2Count = 9, tLeft2Row = 10, tRightX = 12, tRightCount = 13, tRightRow = 14, tRight2X = 16,
  tRight2Count = 17, tRight2Row = 18
};
// A trace row keeps x, y pairs between the indices in its values 0 and 1. It starts with four
// points at 18 to 25, which leaves room for seven more on either side: down to index 4, above the
// row's own header, and up to 39.
constexpr int kFirstPoint = 18, kEndPoint = 26, kMaxPointEnd = 40, kMinPointStart = 4;
constexpr int kScratchValues = kScratchBytes / 2;

inline int16_t* Line(int16_t* table, int i) { return table + 10 * i; }

// dy/dx in units of 1/1024.
int Slope(int x1, int y1, int x2, int y2) {
  // A vertical step has no slope; 4095 is far beyond the limits the callers test against, so it is
  // turned down there. A rise of 10 over 1000 columns gives 10.
  if (x2 == x1) return 4095;
  return int((long(y2 - y1) * 65536 / (x2 - x1)) >> 6);
}

// Rounds Q / 2048 to the nearest integer, halves away from zero.
int SlopeCorrection(long q) { return q >= 0 ? int((q + 1024) >> 11) : -int((-q + 1024) >> 11); }

}  // namespace

// Each successful lock needs its own UnlockScratch. After a null result the callers return without
// unlocking.
int16_t* CRecogRoutines::LockScratch() {
  if (m_failScratchLock || !m_scratchHandle) return nullptr;
  return static_cast<int16_t*>(LocalLock(m_scratchHandle));
}

void CRecogRoutines::UnlockScratch() {
  if (m_scratchHandle) LocalUnlock(m_scratchHandle);
}

// Turns the line table into the page's staves and returns their number, or 0 when no systems are
// found. For each candidate the trace is built, its ends are grown and confirmed in turn, and the
// description is filled from it. s is the next free stave number, counted from 1.
int16_t CRecogRoutines::GetStaveHandles(int16_t* lt) {
  if (m_traceStore) std::fill(m_traceStore, m_traceStore + kTraceStoreBytes / 2, int16_t(0));
  if (!m_pageDescr) return 0;
  std::memset(m_pageDescr, 0, sizeof(PageDescr));
  int s = 1, i = 1, lastY = 0;
  const int count = lt[hCount];
  StaveTrace trace;
  while (i < count - 2) {
    // A line less than three quarters of a coarse unit below the last one handled can't open a new
    // stave. With a coarse unit of 20 it must be at least 15 lower.
    if (Line(lt, i)[kRefY] - lastY >= coarseUnit - (coarseUnit >> 2)) {
      std::memset(trace, 0, sizeof trace);
      const int n = GetStaveTrace(1, int16_t(i), &trace, lt);
      if (n > 0) {
        GetStaveEnds(&trace, lt, 0);
        GetStaveEnds(&trace, lt, 1);
        // Padding to seven rows gives lines that were missed above or below a chance to be found
        // by the extension that follows. The later reductions without padding bring the trace back
        // to five.
        ReduceStaveTrace(&trace, 1);
        ExtendStaveEnds(&trace, lt, 1, 0);
        // ReachStaveEnds works from the end row noted in the trace header, so the header is
        // measured again after each step that moves the row ends.
        GetStaveEnds(&trace, lt, 0);
        ExtendStaveEnds(&trace, lt, 1, 1);
        GetStaveEnds(&trace, lt, 1);
        ReduceStaveTrace(&trace, 0);
        int rL = ReachStaveEnds(&trace, lt, 0, 0);
        ExtendStaveEnds(&trace, lt, 1, 0);
        GetStaveEnds(&trace, lt, 0);
        int rR = ReachStaveEnds(&trace, lt, 0, 1);
        ExtendStaveEnds(&trace, lt, 1, 1);
        GetStaveEnds(&trace, lt, 1);
        ReduceStaveTrace(&trace, 0);
        GetStaveEnds(&trace, lt, 0);
        GetStaveEnds(&trace, lt, 1);
        // A result of 0 asks for another round. Five rounds are the limit, and an end that stays
        // where it was stops the left side sooner.
        for (int k = 0; k < 5 && rL == 0; ++k) {
          const int before = trace[0][tLeftX];
          ExtendStaveEnds(&trace, lt, 1, 0);
          rL = ReachStaveEnds(&trace, lt, 0, 0);
          GetStaveEnds(&trace, lt, 0);
          if (trace[0][tLeftX] == before) break;
        }
        for (int k = 0; k < 5; ++k) {
          const int before = trace[0][tLeftX];
          const int r = ReachStaveEnds(&trace, lt, 1, 0);
          GetStaveEnds(&trace, lt, 0);
          if (r != 0 || trace[0][tLeftX] == before) break;
        }
        for (int k = 0; k < 5 && rR == 0; ++k) {
          ExtendStaveEnds(&trace, lt, 1, 1);
          rR = ReachStaveEnds(&trace, lt, 0, 1);
          GetStaveEnds(&trace, lt, 1);
        }
        for (int k = 0; k < 5; ++k) {
          const int r = ReachStaveEnds(&trace, lt, 1, 1);
          GetStaveEnds(&trace, lt, 1);
          if (r != 0) break;
        }
        // The number is checked before the trace is stored, because the store's block s would
        // otherwise lie past the last stave allowed.
        if (s > kMaxStaves) {
          RecogAlertNumber(24728, 24597, kExclamation, kMaxStaves);
          break;
        }
        if (m_traceStore) std::memcpy(m_traceStore + s * 600, trace, sizeof trace);
        ReduceStaveTrace(&trace, 0);
        // s moves on only for a stave that was filled, so the next candidate takes over the stored
        // block of a failed one. After success the search skips ahead by the table lines used.
        if (FillStaveDescr(m_pageDescr, &trace)) {
          ++s;
          i += n - 1;
        }
        lastY = Line(lt, i)[kRefY];
      }
    }
    ++i;
  }
  ImproveStaffLocaltion(m_pageDescr);
  // Ossia staves leave the page before the systems are formed, so that they don't count as members
  // of one. s drops by the same number and the returned count stays in step.
  if (m_ossiaSearch) s -= SetAsideOssiaStaves(m_pageDescr);
  const int systems = GetSystems();
  CorrectStaveCuts();
  m_pageDescr->skew = CorrectImageSkew();
  FindBrokenSystems();
  if (m_traceStore) m_traceStore[0] = m_traceStore[1] = int16_t(s);
  return int16_t(systems ? s - 1 : 0);
}

// Fills a trace row with four points: outer left, core left, core right and outer right. Value 2,
// the index of the table line, is left to the caller.
void CRecogRoutines::CopyToStaveTrace(int16_t* row, const int16_t* line, int16_t coarse) {
  row[0] = kFirstPoint;
  row[1] = kEndPoint;
  row[3] = line[kSlope];
  // An outer end close to the core is pushed out by a coarse unit. With a unit of 20, a left end
  // at 300 and a core from 305 the point goes to 280; with a core from 340 it stays at 300.
  const int e = line[kCoreLeftX] - line[kLeftX] > (coarse >> 1) ? 0 : coarse;
  const int e2 = line[kRightX] - line[kCoreRightX] > (coarse >> 1) ? 0 : coarse;
  row[18] = int16_t(std::max(0, line[kLeftX] - e));
  row[19] = line[kLeftY];
  row[20] = line[kCoreLeftX];
  row[21] = line[kRefY];
  row[22] = line[kCoreRightX];
  row[23] = line[kRefY];
  row[24] = int16_t(std::min<int>(m_page.width, line[kRightX] + e2));
  row[25] = line[kRightY];
}

// Looks for a line through x0 in successive page rows and returns the offset of the first row that
// has one, with its record in tmp[1]. A result equal to rows means none was found, also when the
// page ended first.
int16_t CRecogRoutines::CheckLine(int16_t y, int16_t rows, int16_t halfWidth, int16_t x0, int16_t (*tmp)[2][10],
                                  int16_t* rowImage) {
  for (int k = 0; k < rows; ++k) {
    const int yy = y + k;
    if (yy < 0) continue;
    if (yy >= m_page.height) break;
    std::memset(tmp, 0, sizeof *tmp);
    int16_t* cursor = m_rle.GetRowPointer(yy, rowImage);
    GetLineTrace(int16_t(yy), &cursor, &(*tmp)[0][0], halfWidth, x0);
    if ((*tmp)[0][0] != 0) return int16_t(k);
  }
  return rows;
}

// Collects the lines of one stave from table line i on. Table lines go into rows from 4 down the
// page, which leaves rows 1 to 3 for lines found above the first. Returns the number of table
// lines used, or 0 when they make no stave.
int16_t CRecogRoutines::GetStaveTrace(int, int16_t i, StaveTrace* tr, int16_t* lt) {
  StaveTrace& t = *tr;
  const int count = lt[hCount];
  const int H = m_page.height, W = m_page.width;
  if (i + 1 >= count) return 0;
  int sMin = lt[hSecondSpacing] ? lt[hSecondSpacing] : lt[hNearBasis];
  const int u6 = dpi >> 6;
  // The upper limit is the larger of two estimates. At 300 dpi u6 is 4, so a least spacing of 10
  // and a table spacing of 21 give 24 and 25, and 25 is taken.
  int sMax = 2 * sMin + u6 < std::max(3, u6) + lt[hSpacing] ? std::max(3, u6) + lt[hSpacing] : u6 + 2 * sMin;
  // Local spacing statistics.
  {
    int value[20], number[20], n = 0, prev = 0;
    for (int k = i; k + 1 < count && n < 20 && prev < 2 * sMax; ++k) {
      const int dist = Line(lt, k + 1)[kLeftY] - Line(lt, k)[kLeftY];
      prev = dist;
      int c = 0;
      while (c < n && std::abs(value[c] - dist) > fineUnit) ++c;
      if (c < n) {
        const int cc = ++number[c];
        // Running mean of the group, rounded up at halves: 20 followed by 21 becomes (20 + 21 + 1)
        // / 2 = 21.
        value[c] = (value[c] * (cc - 1) + dist + (cc + 1) / 2) / cc;
      } else {
        value[n] = dist;
        number[n++] = 1;
        c = n - 1;
      }
      if (number[c] >= 5) break;
    }
    int best = -1;
    for (int c = 0; c < n; ++c)
      if (best < 0 || number[c] > number[best]) best = c;
    // Five stave lines have four gaps, so only a distance seen four times may narrow the limits,
    // to one fine unit either way.
    if (best >= 0 && number[best] >= 4) {
      sMin = std::max(sMin, value[best] - fineUnit);
      sMax = std::min(sMax, value[best] + fineUnit);
    }
  }
  int16_t* A = Line(lt, i);
  int16_t* B = Line(lt, i + 1);
  const int sA = Slope(A[kLeftX], A[kLeftY], A[kRightX], A[kRightY]);
  const int sB = Slope(B[kLeftX], B[kLeftY], B[kRightX], B[kRightY]);
  // 64 of 1024 is a slope of one in sixteen. The slopes are written back to the table before
  // CopyToStaveTrace runs, as it copies them into the rows.
  if (std::abs(sA) >= 64 || std::abs(sB) >= 64) return 0;
  A[kSlope] = int16_t(sA);
  B[kSlope] = int16_t(sB);
  const int tol = (std::abs(A[kLeftX] - B[kLeftX]) > 4 * coarseUnit || std::abs(A[kRightX] - B[kRightX]) > 4 * coarseUnit)
                      ? 8 : 4;
  if (std::abs(sA - sB) > tol) return 0;
  const int avgSlope = (sA + sB) >> 1;
  // The distance between two lines without the drift caused by their slope when one lies further
  // right. The sums hold twice the centres: centres 100 columns apart at slope 10 give 2000, a
  // correction of 1, and a distance of 21 becomes 20.
  auto corrected = [&](const int16_t* P, const int16_t* N) {
    const long q = long((N[kCoreRightX] + N[kCoreLeftX]) - (P[kCoreRightX] + P[kCoreLeftX])) * avgSlope;
    return N[kRefY] - P[kRefY] - SlopeCorrection(q);
  };
  int d = corrected(A, B);
  CopyToStaveTrace(t[4], A, coarseUnit);
  t[4][2] = i;
  CopyToStaveTrace(t[5], B, coarseUnit);
  t[5][2] = int16_t(i + 1);
  int next = 6, taken = 2;
  const int h = sMin >> 1, q = sMin >> 2;
  int16_t tmp[2][10];
  int from = i + 2;
  // The first two lines two spacings apart and the third one spacing below
  // the second: the line between the first two has faded (a thin-lined
  // page), and the first spacing would take the stave at twice its own.
  // The stave goes on at the one spacing, with the faded line found near
  // the middle of the page or else placed midway.
  if (i + 2 < count) {
    int16_t* C = Line(lt, i + 2);
    const int sC = Slope(C[kLeftX], C[kLeftY], C[kRightX], C[kRightY]);
    const int dC = corrected(B, C);
    if (std::abs(sC - avgSlope) < 16 && dC >= sMin && std::abs(d - 2 * dC) <= q + 1) {
      // The search covers half a spacing around the expected height. With sMin = 12, a first line
      // at 100 and dC = 20 it runs from row 117 to 123.
      const int found = CheckLine(int16_t(A[kRefY] + dC - q), int16_t(h + 1), coarseUnit, int16_t(W >> 1), &tmp,
                                  m_rle.RowBuffer());
      if (found < h + 1) {
        CopyToStaveTrace(t[5], tmp[1], coarseUnit);
      } else {
        CopyToStaveTrace(t[5], A, coarseUnit);
        for (int k = 19; k < 26; k += 2) t[5][k] = int16_t(t[5][k] + d / 2);
      }
      // 0 in value 2 marks a row that has no line in the table.
      t[5][2] = 0;
      CopyToStaveTrace(t[6], B, coarseUnit);
      t[6][2] = int16_t(i + 1);
      C[kSlope] = int16_t(sC);
      CopyToStaveTrace(t[7], C, coarseUnit);
      t[7][2] = int16_t(i + 2);
      next = 8;
      taken = 3;
      d = dC;
      from = i + 3;
    }
  }
  // A first distance outside the limits skips the collecting, and a pair left at two lines is then
  // turned down below.
  if (d >= sMin && d <= sMax + ((fineUnit + 2) >> 2)) {
    const int16_t* P = Line(lt, from - 1);
    for (int j = from; j < count && next < 14; ++j) {
      int16_t* N = Line(lt, j);
      // P is the last accepted line. A rejected line is passed over, but once the distance from P
      // exceeds two spacings and a little, the stave has ended.
      if (N[kRefY] - P[kRefY] > 2 * d + q) break;
      const int sN = Slope(N[kLeftX], N[kLeftY], N[kRightX], N[kRightY]);
      if (std::abs(sN) >= 64) break;
      N[kSlope] = int16_t(sN);
      const int dC = corrected(P, N);
      bool accept = false;
      if (std::abs(sN - avgSlope) < 16 && std::abs(dC - d) <= q + 1) {
        accept = true;
        d = (d + dC) >> 1;
      } else if (std::abs(dC - 2 * d) <= q + 2) {
        const int found = CheckLine(int16_t(P[kRefY] + d - q), int16_t(h + 1), coarseUnit, int16_t(W >> 1), &tmp,
                                    m_rle.RowBuffer());
        if (found < h + 1) {
          // dC spans two spacings and d one, so their sum is divided by three: 41 and 20 give 20.
          d = (dC + d) / 3;
          if (next < 14) {
            CopyToStaveTrace(t[next], tmp[1], coarseUnit);
            t[next][2] = 0;
            ++next;
          }
          accept = next < 14;
        } else if (dC - d <= h + 1) {
          accept = true;
          d = (d + dC) >> 1;
        }
      } else if (std::abs(N[kRefY] - P[kRefY] - d) <= h + 1) {
        accept = true;
        d = (d + dC) >> 1;
      }
      if (accept) {
        CopyToStaveTrace(t[next], N, coarseUnit);
        t[next][2] = int16_t(j);
        ++next;
        ++taken;
        P = N;
      }
    }
  }
  t[0][tSpacing] = int16_t(d);
  // Two lines alone prove no stave. The cleared header leaves an empty row range.
  if (taken <= 2) {
    t[0][0] = t[0][1] = t[0][2] = 0;
    return 0;
  }
  // Lines too weak for the table are sought on the page one spacing beyond the known ones, first
  // above and then below. The first miss ends each direction, so the rows stay without gaps.
  int first = 4;
  for (int r = 3; r >= 1; --r) {
    const int y = t[r + 1][21] - d - q;
    if (y < fineUnit) break;
    const int found = CheckLine(int16_t(y), int16_t(h + 2), coarseUnit, int16_t(W >> 1), &tmp, m_rle.RowBuffer());
    if (found >= h + 2) break;
    CopyToStaveTrace(t[r], tmp[1], coarseUnit);
    t[r][2] = 0;
    first = r;
  }
  while (next < 11) {
    const int y = t[next - 1][21] + d - q;
    if (y + 4 + sMin > H) break;
    const int found = CheckLine(int16_t(y), int16_t(h + 2), coarseUnit, int16_t(W >> 1), &tmp, m_rle.RowBuffer());
    if (found >= h + 2) break;
    CopyToStaveTrace(t[next], tmp[1], coarseUnit);
    t[next][2] = 0;
    ++next;
  }
  t[0][tFirstRow] = int16_t(first);
  t[0][tEndRow] = int16_t(next);
  // Lines found on the page are not included, because the caller uses this number to move on in
  // the table.
  return int16_t(taken);
}

// Groups the row ends of one side that lie within a small tolerance and notes the two outermost
// groups in the header. Left ends 100, 101, 90, 100 with a tolerance of 3 give 90 with one row
// first and 100 with three rows second.
void CRecogRoutines::GetStaveEnds(StaveTrace* tr, int16_t*, int16_t side) {
  StaveTrace& t = *tr;
  const int tol = ((fineUnit + 1) >> 1) + 1;
  const bool left = side == 0;
  int x1 = left ? 32767 : 0, c1 = 0, r1 = 0, x2 = left ? 32767 : 0, c2 = 0, r2 = 0;
  auto further = [&](int a, int b) { return left ? a < b - tol : a > b + tol; };
  for (int r = t[0][tFirstRow]; r < t[0][tEndRow]; ++r) {
    const int16_t* row = t[r];
    const int x = left ? row[row[0]] : row[row[1] - 2];
    if (std::abs(x - x1) < tol) {
      ++c1;
      if (left) r1 = r;
    } else if (std::abs(x - x2) < tol) {
      ++c2;
      if (left) r2 = r;
    } else if (further(x, x1)) {
      // A new outermost end pushes the former one into second place together with its count and
      // row.
      x2 = x1, c2 = c1, r2 = r1;
      x1 = x, c1 = 1, r1 = r;
    } else if (further(x, x2)) {
      x2 = x, c2 = 1, r2 = r;
    }
  }
  const int base = left ? tLeftX : tRightX;
  t[0][base] = int16_t(x1);
  t[0][base + 1] = int16_t(c1);
  t[0][base + 2] = int16_t(r1);
  t[0][base + 4] = int16_t(x2);
  t[0][base + 5] = int16_t(c2);
  t[0][base + 6] = int16_t(r2);
}

// Drops end rows until at most five are left and, with pad set, adds guessed rows up to seven.
// Only the row range in the header shrinks; the dropped rows keep their data. Returns the number
// of rows.
int16_t CRecogRoutines::ReduceStaveTrace(StaveTrace* tr, int16_t pad) {
  StaveTrace& t = *tr;
  auto width = [&](int r) { return t[r][t[r][1] - 2] - t[r][t[r][0]]; };
  // A row whose two ends lie on its neighbour's line is that line again: a
  // padding row that the ends search carried onto the neighbouring staff
  // line (on staves small for the page's resolution the search reaches that
  // far). It goes before any row of a line of its own, whatever its width.
  const int same = std::max(1, t[0][tSpacing] / 4);
  auto onNeighbour = [&](int r, int n) {
    const int16_t* a = t[r];
    const int16_t* b = t[n];
    const int fi = a[0], li = a[1] - 2;
    return std::abs(a[fi + 1] - GetVLinePosition(a[fi], b)) <= same &&
           std::abs(a[li + 1] - GetVLinePosition(a[li], b)) <= same;
  };
  // The ink on the course of row r, taken as the widest row's course moved
  // to r's height: the columns of the widest row's span that hold ink
  // within a margin of it. A line faded between the notes still shows under
  // their heads and stems; a row guessed a space beyond the stave crosses
  // only what stands outside it.
  int widest = t[0][tFirstRow];
  for (int r = t[0][tFirstRow]; r < t[0][tEndRow]; ++r)
    if (width(r) > width(widest)) widest = r;
  auto inkOnCourse = [&](int r) {
    const int16_t* w = t[widest];
    const int16_t* a = t[r];
    const int mid = (a[a[0]] + a[a[1] - 2]) / 2;
    // The shift is taken at the middle of row r, so the widest row lends its shape and row r only
    // its height.
    const int shift = GetVLinePosition(int16_t(mid), a) - GetVLinePosition(int16_t(mid), w);
    const int margin = std::max(1, t[0][tSpacing] / 8);
    const int x0 = std::max<int>(0, w[w[0]]), x1 = std::min<int>(m_page.width - 1, w[w[1] - 2]);
    int ink = 0;
    for (int x = x0; x <= x1; ++x) {
      const int y = GetVLinePosition(int16_t(x), w) + shift;
      if (CRLE::GetRowColProjection(std::max(y - margin, 0), std::min<int>(y + margin + 1, m_page.height),
                                    m_rle.GetColPointer(x)) > 0)
        ++ink;
    }
    return ink;
  };
  while (t[0][tEndRow] - t[0][tFirstRow] > 5) {
    int wF = width(t[0][tFirstRow]), wL = width(t[0][tEndRow] - 1);
    // Neither end row runs half the stave's length (a line faded from end
    // to end and a row guessed a space beyond the stave): the one with more
    // ink on its course stays.
    if (2 * std::max(wF, wL) < width(widest)) {
      wF = inkOnCourse(t[0][tFirstRow]);
      wL = inkOnCourse(t[0][tEndRow] - 1);
    }
    if (onNeighbour(t[0][tFirstRow], t[0][tFirstRow] + 1)) {
      ++t[0][tFirstRow];
    } else if (onNeighbour(t[0][tEndRow] - 1, t[0][tEndRow] - 2)) {
      --t[0][tEndRow];
    } else if (t[0][tEndRow] - t[0][tFirstRow] >= 8 && wF == wL) {
      ++t[0][tFirstRow];
      --t[0][tEndRow];
    } else if (wF < wL) {
      ++t[0][tFirstRow];
    } else {
      --t[0][tEndRow];
    }
  }
  if (pad) {
    const int d = t[0][tSpacing];
    const int W = m_page.width, H = m_page.height;
    // A guessed row takes only the four basic points of its neighbour, moved by one spacing.
    auto fill = [&](int16_t* out, const int16_t* from, int dy) {
      std::fill(out, out + 40, int16_t(0));
      std::copy(from, from + 4, out);
      std::copy(from + 18, from + 26, out + 18);
      out[0] = kFirstPoint;
      out[1] = kEndPoint;
      for (int k = 19; k < 26; k += 2) out[k] = int16_t(out[k] + dy);
      const int lo = std::min({from[19], from[21], from[23], from[25]});
      const int hi = std::max({from[19], from[21], from[23], from[25]});
      // For a nearly level line the guess is a stub four spacings wide at the middle of the page;
      // otherwise it is the neighbour's core with a little added. Being short, it is among the
      // first to go in the next reduction unless ExtendStaveEnds has found ink to lengthen it.
      if (hi - lo <= fineUnit) {
        out[18] = int16_t(W / 2 - 2 * d);
        out[20] = int16_t(W / 2 - d);
        out[22] = int16_t(W / 2 + d);
        out[24] = int16_t(W / 2 + 2 * d);
      } else {
        out[19] = out[21];
        out[25] = out[23];
        out[18] = int16_t(from[20] - fineUnit);
        out[24] = int16_t(from[22] + fineUnit);
      }
    };
    // Rows go alternately above and below; the padding ends when neither
    // side has room.
    while (t[0][tEndRow] - t[0][tFirstRow] < 7 && d > 0) {
      bool added = false;
      const int first = t[0][tFirstRow];
      // Row 0 is the header, so a row can be added above only while the first row is 2 or more.
      if (first >= 2 && t[first][21] - d > fineUnit) {
        fill(t[first - 1], t[first], -d);
        --t[0][tFirstRow];
        added = true;
      }
      if (t[0][tEndRow] - t[0][tFirstRow] >= 7) break;
      const int end = t[0][tEndRow];
      if (end <= 11 && t[end - 1][21] + d < H - fineUnit) {
        fill(t[end], t[end - 1], d);
        ++t[0][tEndRow];
        added = true;
      }
      if (!added) break;
    }
  }
  return int16_t(t[0][tEndRow] - t[0][tFirstRow]);
}

// Follows a line outwards from its end, once drifting up the page and once down. The probe holds
// the end and then the next point inwards; the end is replaced, and 1 returned, only when a
// plausible course was found.
int16_t CRecogRoutines::GetMultiExtent(int16_t* probe, int16_t side, int16_t mode) {
  const int H = m_page.height;
  const bool left = side == 0;
  const int out = left ? -1 : 1;
  const int u6 = dpi >> 6;
  const int maxSteps = (dpi >> 5) - (dpi >> 7);
  const int ex = probe[0], ey = probe[1];
  int nx[2] = {ex, ex}, ny[2] = {ey, ey};
  bool movedAny = false;
  for (int c = 0; c < 2; ++c) {
    const int dy = c == 0 ? -1 : 1;
    int y = ey;
    // After a gain the same row is tried again from the new end. Rows without a gain are counted
    // over the whole direction, not from the last gain; at 300 dpi the limit is 9 - 2 = 7.
    for (int steps = 0; y >= 0 && y < H;) {
      int16_t* row = m_rle.GetRowPointer(y);
      bool moved = false;
      auto beyond = [&](int start, int end) {
        return left ? start < nx[c] - u6 : end > nx[c] + u6;
      };
      int16_t end = 0;
      // The first look starts two columns inside the end and follows the unbroken run. Only if
      // that gains nothing are places further out tried, where a longer length is asked for.
      int len = GetBlackRunLength(row, int16_t(nx[c] - out * 2), &end);
      if (len > u6 && beyond(end - len, end)) {
        nx[c] = left ? end - len : end;
        ny[c] = y;
        moved = true;
      }
      const int offsets[3] = {coarseUnit >> 3, coarseUnit >> 1, coarseUnit};
      const int need[3] = {coarseUnit >> 1, coarseUnit >> 1, coarseUnit};
      for (int k = 0; k < 3 && !moved; ++k) {
        len = GetBlackMultiRuns(row, int16_t(nx[c] + out * offsets[k]), &end);
        if (len > need[k] && beyond(end - len, end)) {
          nx[c] = left ? end - len : end;
          ny[c] = y;
          moved = true;
        }
      }
      if (moved) {
        movedAny = true;
        continue;
      }
      if (++steps > maxSteps) break;
      y += dy;
    }
  }
  if (!movedAny) return 0;
  const int sRef = Slope(probe[2], probe[3], ex, ey);
  int s[2];
  bool plausible[2];
  for (int c = 0; c < 2; ++c) {
    // A move within a fine unit is too short to give a slope. The value 4095 makes such a course
    // fail the comparison below.
    s[c] = std::abs(nx[c] - ex) <= fineUnit ? 4095 : Slope(ex, ey, nx[c], ny[c]);
    const int far = mode == 1 ? 2 * coarseUnit : coarseUnit;
    // The course must keep the line's slope within 14 of 1024. A deviation up to 62 is accepted
    // when the end has moved far enough for the slope to mean something.
    plausible[c] = std::abs(s[c] - sRef) <= 14 || (std::abs(s[c] - sRef) <= 62 && std::abs(nx[c] - ex) > far);
  }
  auto reach = [&](int c) { return left ? -nx[c] : nx[c]; };
  int pick;
  // A single plausible course is used only if it also reaches further than the other one;
  // otherwise the end stays where it is.
  if (plausible[0] && plausible[1]) pick = reach(0) > reach(1) ? 0 : 1;
  else if (plausible[0]) pick = reach(0) > reach(1) ? 0 : -1;
  else if (plausible[1]) pick = reach(1) > reach(0) ? 1 : -1;
  else pick = -1;
  if (pick < 0) return 0;
  probe[0] = int16_t(nx[pick]);
  probe[1] = int16_t(ny[pick]);
  return 1;
}

// Moves the ends of each row outwards on one side, in up to nine steps per row. The header's ends
// are not touched, so GetStaveEnds has to follow. The result is always 0.
int16_t CRecogRoutines::ExtendStaveEnds(StaveTrace* tr, int16_t*, int16_t mode, int16_t side) {
  StaveTrace& t = *tr;
  const bool left = side == 0;
  const int k = (dpi >> 6) + (dpi >> 7);
  for (int r = t[0][tFirstRow]; r < t[0][tEndRow]; ++r) {
    int16_t* row = t[r];
    for (int pass = 0; pass < 9; ++pass) {
      if (row[1] - row[0] < 4) break;
      const int fi = row[0], li = row[1] - 2;
      if (left && row[fi] <= k) break;
      int16_t probe[6];
      if (left) {
        probe[0] = row[fi], probe[1] = row[fi + 1], probe[2] = row[fi + 2], probe[3] = row[fi + 3];
        probe[4] = row[li], probe[5] = row[li + 1];
      } else {
        probe[0] = row[li], probe[1] = row[li + 1], probe[2] = row[li - 2], probe[3] = row[li - 1];
        probe[4] = row[fi], probe[5] = row[fi + 1];
      }
      if (!GetMultiExtent(probe, side, mode)) break;
      if (left) {
        const double sFirst = double(row[fi + 3] - row[fi + 1]) / std::max(1, row[fi + 2] - row[fi]);
        const double sNew = double(row[fi + 1] - probe[1]) / std::max(1, row[fi] - probe[0]);
        // A new point is added only for a long step whose slope is closer to the first piece's
        // slope than level would be. Otherwise, or with no room left, the end point itself is
        // moved, so the row never grows into its own header.
        if (row[fi] - probe[0] > coarseUnit && fi > kMinPointStart && std::fabs(sNew - sFirst) < std::fabs(sFirst)) {
          row[0] = int16_t(fi - 2);
          row[fi - 2] = probe[0];
          row[fi - 1] = probe[1];
        } else {
          row[fi] = probe[0];
          row[fi + 1] = probe[1];
        }
      } else {
        if (probe[0] - row[li] >= fineUnit && row[1] < kMaxPointEnd) {
          row[li + 2] = probe[0];
          row[li + 3] = probe[1];
          row[1] = int16_t(row[1] + 2);
        } else {
          row[li] = probe[0];
          row[li + 1] = probe[1];
        }
      }
    }
  }
  return 0;
}

// Looks for a stave line among the d rows from *y on, given the ink count of each row. The level
// starts just below the maximum and sinks by half a spacing until a row exceeds it. Returns the
// rows of the peak, with its position in *y and its largest count in *width, or 0.
int16_t CRecogRoutines::GetVerticalTrace(int16_t* y, int16_t* width, int16_t d, int16_t max, int16_t thr,
                                         int16_t* proj, int16_t rows) {
  int level = max - std::max(2 * fineUnit, 4);
  const int drop = std::max(1, d / 2);
  for (;;) {
    if (level > 8 * d || level <= d / 2 + thr) return 0;
    const int mid = *y + (d + 1) / 2;
    for (int k = 0; k < 2 * d + 1; ++k) {
      // The rows are tried from the middle outwards, in the order 0, 1, -1, 2, -2, so the peak
      // nearest the expected height wins.
      const int off = (k + 1) / 2 * ((k & 1) ? 1 : -1);
      const int r = mid + off;
      if (r < *y || r >= *y + d || r < 0 || r >= rows) continue;
      if (proj[r] <= level) continue;
      const int dir = off >= 0 ? 1 : -1;
      int widest = 0, height = 0;
      for (int b = r; b >= 0 && b < rows && proj[b] > level; b += dir) {
        widest = std::max<int>(widest, proj[b]);
        ++height;
      }
      *y = int16_t(r);
      *width = int16_t(widest);
      return int16_t(height);
    }
    level -= drop;
  }
}

// Walks outwards from *pos over inked columns to the first gap. The gap must be closed by ink
// within the window, otherwise 0 is returned. On the left, ink from column 7 on, a gap at 2 to 6
// and ink before it set *pos to 7 and return 5.
int16_t CRecogRoutines::GetHorizontalTrace(int16_t* pos, int16_t width, int16_t side, int16_t* proj) {
  const int t = std::max<int>(fineUnit, 2);
  const int dir = side == 0 ? -1 : 1;
  int x = *pos;
  while (x >= 0 && x < width && proj[x] >= t) x += dir;
  const int inner = x;  // the gap's column next to the stave
  int gap = 0;
  while (x >= 0 && x < width && proj[x] < t) {
    ++gap;
    x += dir;
  }
  if (gap == 0 || x < 0 || x >= width) return 0;
  *pos = int16_t(side == 0 ? inner + 1 : inner);
  return int16_t(gap);
}

// Looks for a blank gap that cuts the stave off from ink outside it and moves the end to that gap.
// Returns 1 with the new end in *endX, the header and the reference row, and with the window laid
// around it.
int16_t CRecogRoutines::ImproveEnds(StaveTrace* tr, int16_t* endX, QZRECT* win, int16_t, int16_t side) {
  StaveTrace& t = *tr;
  const bool left = side == 0;
  const int d = t[0][tSpacing];
  const int W = m_page.width, H = m_page.height;
  const int R = left ? t[0][tLeftRow] : t[0][tRightRow];
  const int16_t* ref = t[R];
  const int ey = left ? ref[ref[0] + 1] : ref[ref[1] - 1];
  // The window is cut to the height of the stave plus a quarter spacing, so that ink above or
  // below doesn't fill the gap.
  win->top = int16_t(std::max(0, ey - (R - t[0][tFirstRow]) * d - d / 4));
  win->bottom = int16_t(std::min(H, ey + (t[0][tEndRow] - R - 1) * d + d / 4));
  win->right = int16_t(std::min<int>(win->right, win->left + kScratchValues));
  int16_t* proj = LockScratch();
  if (!proj) {
    RecogAlert(24643, 24644, kStop);
    return 0;
  }
  int16_t mn, mx, mean;
  m_rle.GetVerticalProjection(win, &mn, &mx, &mean, proj, m_rle.ColBuffer(), nullptr);
  // The projection is done, so the window grows again to give the caller's search for rows some
  // margin.
  win->top = int16_t(std::max(0, win->top - d / 2));
  win->bottom = int16_t(std::min(H, win->bottom + d / 2));
  const int width = win->right - win->left;
  int16_t result = 0;
  // If even the emptiest column holds a fine unit of ink, there is no gap to look for.
  if (width > 0 && mn < fineUnit) {
    const int endNow = left ? t[0][tLeftX] : t[0][tRightX];
    int16_t pos = int16_t(left ? endNow + d - 1 - win->left : endNow - d - win->left);
    if (pos >= 0 && pos < width && GetHorizontalTrace(&pos, int16_t(width), side, proj)) {
      const int x = win->left + pos;
      int16_t* rrow = t[R];
      if (left) {
        win->left = int16_t(x);
        // The gap lies inside the outermost end, so that end belongs to something else. The second
        // end's row becomes the reference and receives the new x.
        if (x > t[0][tLeftX] && t[0][tLeft2Count] > 0) {
          t[0][tLeftX] = t[0][tLeft2X];
          t[0][tLeftRow] = t[0][tLeft2Row];
          rrow = t[t[0][tLeftRow]];
        }
        t[0][tLeftX] = int16_t(x);
        rrow[rrow[0]] = int16_t(x);
        const int l2 = std::max(0, x - 2 * d);
        win->right = int16_t(std::min(W, std::max(l2 + 8 * d, win->right - 2 * d)));
        win->left = int16_t(l2);
      } else {
        win->right = int16_t(x);
        if (x < t[0][tRightX] && t[0][tRight2Count] > 0) {
          t[0][tRightX] = t[0][tRight2X];
          t[0][tRightRow] = t[0][tRight2Row];
          rrow = t[t[0][tRightRow]];
        }
        t[0][tRightX] = int16_t(x);
        rrow[rrow[1] - 2] = int16_t(x);
        const int r2 = std::min(W, x + 2 * d);
        win->left = int16_t(std::max(0, std::min(win->left + 2 * d, r2 - 8 * d)));
        win->right = int16_t(r2);
      }
      *endX = int16_t(x);
      result = 1;
    }
  }
  // No gap: the end is left to the projection's measure, which moves it
  // outwards only, so it starts from the window's inner edge.
  if (!result) *endX = left ? win->right : win->left;
  UnlockScratch();
  return result;
}

// Measures the stave lines in a window around one end and, if they hold up, writes a common end
// into the rows. Mode 0 takes a window lying mostly inside the stave; mode 1 first lets
// ImproveEnds look for a gap. 0 means another round may help, any other result ends the caller's
// loop.
int16_t CRecogRoutines::ReachStaveEnds(StaveTrace* tr, int16_t*, int16_t mode, int16_t side) {
  StaveTrace& t = *tr;
  const bool left = side == 0;
  const int d = t[0][tSpacing];
  const int W = m_page.width, H = m_page.height;
  const int first = t[0][tFirstRow], endRow = t[0][tEndRow];
  if (d <= 0 || endRow <= first) return 1;
  const int R = left ? t[0][tLeftRow] : t[0][tRightRow];
  if (R < first || R >= endRow) return 1;
  int16_t* ref = t[R];
  int16_t ex = left ? ref[ref[0]] : ref[ref[1] - 2];
  const int ey = left ? ref[ref[0] + 1] : ref[ref[1] - 1];
  QZRECT win;
  win.left = int16_t(std::max(0, ex - 4 * d));
  win.right = int16_t(std::min(W, ex + 4 * d));
  win.top = int16_t(std::max(0, ey - (R - first + 2) * d));
  win.bottom = int16_t(std::min(H, ey + (endRow - R + 1) * d));
  int16_t* proj = LockScratch();
  if (!proj) {
    // Nothing can be measured without the buffer: the caller stops trying.
    RecogAlert(24643, 24645, kStop);
    return 1;
  }
  int r = 0;
  if (mode == 0) {
    if (left) {
      win.left = int16_t(win.left + 2 * d);
      win.right = int16_t(std::min(W, win.right + 2 * d));
    } else {
      win.left = int16_t(std::max(0, win.left - 2 * d));
      win.right = int16_t(win.right - 2 * d);
    }
  } else {
    // ImproveEnds uses the same scratch block, which is why the row projection is made only after
    // it. It may also have changed the reference row, so ref is read again.
    r = ImproveEnds(tr, &ex, &win, mode, side);
    ref = t[left ? t[0][tLeftRow] : t[0][tRightRow]];
    win.top = int16_t(std::max(0, win.top - d / 2));
    win.bottom = int16_t(std::min(H, win.bottom + d / 2));
  }
  // The projections fit the scratch block.
  win.bottom = int16_t(std::min<int>(win.bottom, win.top + kScratchValues));
  win.right = int16_t(std::min<int>(win.right, win.left + kScratchValues));
  int16_t mn = 0, mx = 0, mean = 0;
  m_rle.GetHorizontalProjection(&win, &mn, &mx, &mean, proj, m_rle.RowBuffer());
  // The level below which GetVerticalTrace takes a row for background, drawn from the mean ink of
  // the window.
  const int thr = mean - (mn >> 2);
  const int winH = win.bottom - win.top;
  int foundRow[15] = {}, foundWidth[15] = {};
  bool found[15] = {};
  int minW = 32767, numFound = 0, sumW = 0;
  auto search = [&](int row, int from) -> int {
    int16_t y = int16_t(std::max(0, from)), w = 0;
    if (winH > 0 && GetVerticalTrace(&y, &w, int16_t(d), mx, int16_t(thr), proj, int16_t(winH)) > 0) {
      found[row] = true;
      foundRow[row] = win.top + y;
      foundWidth[row] = w;
      minW = std::min(minW, int(w));
      sumW += w;
      ++numFound;
      return y;
    }
    return -1;
  };
  // The reference row is sought first and the others step away from it. Each step starts from the
  // height just found, or from the expected one after a miss, so small errors in the spacing don't
  // add up.
  int refPos = search(R, ey - d / 2 - win.top);
  if (refPos < 0) refPos = ey - win.top;
  int prev = refPos;
  for (int row = R - 1; row >= first; --row) {
    const int e = prev - d;
    if (e < 0) break;
    const int p = search(row, e - d / 2);
    prev = p >= 0 ? p : e;
  }
  prev = refPos;
  for (int row = R + 1; row < endRow; ++row) {
    const int e = prev + d;
    if (e + d >= winH) break;
    const int p = search(row, std::min(winH, e + d / 2) - d);
    prev = p >= 0 ? p : e;
  }
  if (mode == 1) {
    int16_t cmn, cmx, cmean;
    m_rle.GetVerticalProjection(&win, &cmn, &cmx, &cmean, proj, m_rle.ColBuffer(), nullptr);
    // When even the emptiest column holds more than one and a half fine units, the lines are taken
    // to cross the whole window.
    if (cmn > fineUnit + (fineUnit >> 1)) minW = win.right - win.left;
  }
  // The shortest line found sets the end. For a left end with a window from 100 to 260 and a least
  // width of 130 this is 130; an end at 140 moves out to it when u = 4.
  const int measured = left ? win.right - minW : win.left + minW;
  if (minW != 32767 && std::abs(measured - ex) > fineUnit) {
    if (left ? measured < ex : measured > ex) {
      ex = int16_t(measured);
      // -1 comes back to the caller as 0, so an end that has just moved is measured once more.
      r = -1;
    }
  }
  const int rows = endRow - first;
  const int firstSeg = ref[ref[0] + 2] - ref[ref[0]];
  // Fewer than four lines found at the left end: no stave starts here, and
  // the first long piece of every line is cut back. Four of five are a
  // start: on a thin-lined page one line may have faded from end to end.
  if (left && mode == 1 && numFound < std::max(rows - 1, 1)) {
    if (firstSeg > 16 * d) {
      for (int row = first; row < endRow; ++row) {
        int16_t* rr = t[row];
        if (rr[1] - rr[0] < 6) continue;
        const int fi = rr[0];
        if (firstSeg > 17 * d) {
          const int x0 = rr[fi], y0 = rr[fi + 1], x1 = rr[fi + 2], y1 = rr[fi + 3];
          const int nx = x0 + 16 * d;
          rr[fi] = int16_t(nx);
          // The new first point stays on its line. With d = 20, a piece from (100, 200) to (500,
          // 208) is cut at x = 420, where the height is 206.
          rr[fi + 1] = int16_t(x1 == x0 ? y0 : y0 + (y1 - y0) * (nx - x0) / (x1 - x0));
        } else {
          rr[0] = int16_t(fi + 2);
        }
      }
    }
    r = 0;
  } else {
    // The sum is divided by all rows, so a line that wasn't found counts as width 0. With d = 20
    // and a window 160 wide the average must reach 80.
    const int avgW = sumW / rows;
    const int span = std::min(win.right - win.left, 8 * d);
    bool reject = avgW < ((span + 1) >> 1);
    if (mode == 0 && left && win.left <= fineUnit) reject = true;
    if (mode == 0 && !left && win.right <= W - fineUnit) reject = true;
    if (left && numFound < rows - 2) reject = true;
    if (!left && numFound < rows) reject = true;
    if (reject) {
      // After a rejection the row ends are kept. An end that had moved still gives 0 here and gets
      // another round; otherwise the result is positive and the loop stops.
      ++r;
    } else {
      for (int row = first; row < endRow; ++row) {
        // Rows whose line wasn't found keep their old end. The others share one x but take the
        // height measured for their own line.
        if (!found[row]) continue;
        int16_t* rr = t[row];
        const int py = left ? rr[rr[0] + 1] : rr[rr[1] - 1];
        // An end that moved to another row drops the points added on that side.
        if (std::abs(py - foundRow[row]) > ((d - 1) >> 1)) {
          if (left) rr[0] = kFirstPoint;
          else rr[1] = kEndPoint;
        }
        if (left) {
          rr[rr[0]] = ex;
          rr[rr[0] + 1] = int16_t(foundRow[row]);
        } else {
          rr[rr[1] - 2] = ex;
          rr[rr[1] - 1] = int16_t(foundRow[row]);
        }
      }
    }
  }
  UnlockScratch();
  return int16_t(std::max(0, r));
}
