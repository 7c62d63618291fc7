// Articulation marks above and below a note: staccato dots found by the
// rule-based dot detector in a thin strip at the note's end, and portato
// lines: a short flat band about a notehead wide, not crossed and not part
// of a longer stroke.
#include <algorithm>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/symbols/SymbolRoutines.h"

namespace {

// The rows [top, bottom) over the note's columns, clipped to the page;
// false when nothing of it lies on the page.
bool Strip(const TiffStruct* page, const QZRECT* note, int top, int bottom, QZRECT* out) {
  // The rows are computed as int and limited before the narrowing, so a strip reaching far beyond
  // the page does not wrap round to the other side.
  const QZRECT r{note->left, int16_t(std::max(top, -32768)), note->right, int16_t(std::min(bottom, 32767))};
  if (r.top >= r.bottom || r.left >= r.right) return false;
  return IntersectImageQZRect(page, out, &r) && !IsQZRectEmpty(out);
}

}  // namespace

// Returns 2048 with the dot in second when it lies below the note, 1024 with the dot in first when
// it lies above, and 0 with both untouched. Entries 4 and 5 of buffers are handed to the dot
// detector.
int CRecogRoutines::LookForStaccato(QZRECT* note, int16_t T, int16_t* (*buffers)[11], QZRECT* first,
                                    QZRECT* second) const {
  if (!note || !buffers || !first || !second) return 0;
  // With T = 20 the strip is 30 rows high, m is 4 and M is 15. The floor of 4 for m holds until T
  // reaches 36.
  const int s = T + (T + 1) / 2;
  const int16_t m = int16_t(std::max((T + 4) / 8, 4));
  const int16_t M = int16_t(T - (T + 2) / 4);
  int16_t* proj = (*buffers)[4];
  int16_t* edges = (*buffers)[5];
  QZRECT area{}, dot{};
  if (Strip(m_pageHeader, note, note->bottom, note->bottom + s, &area) &&
      IsDotInRect(&area, proj, edges, m, M, m, &dot)) {
    *second = dot;
    return 2048;
  }
  // Above the note only when there is none below it.
  if (Strip(m_pageHeader, note, note->top - s, note->top, &area) && IsDotInRect(&area, proj, edges, m, M, m, &dot)) {
    *first = dot;
    return 1024;
  }
  return 0;
}

// Unlike LookForStaccato it searches both sides, so 512 for below and 256 for above can be
// returned together. The last argument tells the search which end of the strip is nearest the
// note.
int CRecogRoutines::LookForPortato(QZRECT* note, int16_t T, int16_t q, int16_t* (*buffers)[11], QZRECT* first,
                                   QZRECT* second) const {
  if (!note || !buffers || !first || !second) return 0;
  int bits = 0;
  QZRECT area{};
  if (Strip(m_pageHeader, note, note->bottom, note->bottom + 3 * T, &area) &&
      IsPortatoInRect(&area, T, q, buffers, second, 1))
    bits |= 512;
  if (Strip(m_pageHeader, note, note->top - 3 * T, note->top, &area) &&
      IsPortatoInRect(&area, T, q, buffers, first, 0))
    bits |= 256;
  return bits;
}

bool CRecogRoutines::IsPortatoInRect(QZRECT* area, int16_t T, int16_t q, int16_t* (*buffers)[11], QZRECT* out,
                                     int side) const {
  if (!area || !buffers || !out || q <= 0) return false;
  const TiffStruct& page = *m_pageHeader;
  // The window is q / 2 wider on each side than the note, so that a line overhanging the note, or
  // a longer stroke passing by, can be recognised.
  const QZRECT asked{int16_t(area->left - q / 2), area->top, int16_t(area->right + q / 2), area->bottom};
  QZRECT wide{};
  if (!IntersectImageQZRect(&page, &wide, &asked) || IsQZRectEmpty(&wide)) return false;
  const int rows = wide.bottom - wide.top, cols = wide.right - wide.left;
  int16_t* A = (*buffers)[5];
  int16_t lo, hi, mean;
  m_rle.GetHorizontalProjection(&wide, &lo, &hi, &mean, A, m_rle.RowBuffer());
  // Rows black all across are staff or ledger lines, not the mark.
  for (int i = 0; i < rows; ++i)
    if (A[i] >= cols - 2) A[i] = 0;
  // The column counts share one buffer with the row counts, so it must hold rows + 2 + cols
  // entries. The row counts stay valid while later bands are tried.
  int16_t* C = A + rows + 2;
  const int step = q / 3 + 1;
  const int areaW = area->right - area->left;

  const int dir = side == 0 ? -1 : 1;
  // The scan starts at the note and moves away from it, so the nearest fitting band is returned.
  for (int i = side == 0 ? rows - 1 : 0; i >= 0 && i < rows;) {
    if (A[i] <= q / 2) {
      i += dir;
      continue;
    }
    int j = i;
    while (j + dir >= 0 && j + dir < rows && A[j + dir] >= q / 2) j += dir;
    const int b0 = std::min(i, j), b1 = std::max(i, j) + 1;
    // Moving past the band before it is tested lets each continue below go on with the next band
    // instead of repeating this one.
    i = j + dir;
    const int bh = b1 - b0;
    // With T = 20 a band of 2 to 13 rows is thin enough to be a line.
    if (bh < 2 || bh > (2 * T) / 3) continue;
    const QZRECT band{wide.left, int16_t(wide.top + b0), wide.right, int16_t(wide.top + b1)};

    // The line: the columns round the fullest one down to a quarter of
    // the way from the lowest count to the highest.
    int16_t cmin, cmax, cmean;
    m_rle.GetVerticalProjection(&band, &cmin, &cmax, &cmean, C, m_rle.ColBuffer(), nullptr);
    int peak = -1;
    // Searching outwards from the middle picks the fullest column nearest the centre, the left one
    // when two are equally near.
    for (int k = 0; k <= cols / 2 && peak < 0; ++k) {
      const int l = cols / 2 - k, r = cols / 2 + k;
      if (l >= 0 && C[l] == cmax) peak = l;
      else if (r < cols && C[r] == cmax) peak = r;
    }
    if (peak < 0) continue;
    const int th = (cmax + 3 * cmin) / 4;
    // b ends as the last column above the threshold, but stays at cols when the line runs to the
    // window's edge. The sum further down therefore limits it again.
    int a = 0, b = cols;
    for (int x = peak; x >= 0; --x)
      if (C[x] <= th) {
        a = x + 1;
        break;
      }
    for (int x = peak; x < cols; ++x)
      if (C[x] <= th) {
        b = x - 1;
        break;
      }
    // When all columns hold the same count, the peak itself fails the threshold and the ends
    // cross. This brings both back to the peak, and the zero length is then rejected.
    a = std::min(a, peak);
    b = std::max(b, peak);
    const int len = b - a, lineL = wide.left + a, lineR = wide.left + b, mid = (lineL + lineR) / 2;
    // With q = 12 the length must be 9 to 24 columns.
    if (len > 2 * q || len < q - q / 4) continue;
    if (mid < area->left || mid >= area->right) continue;
    if (lineL < area->left - step || lineR > area->right + step || len - areaW > 2 * step) continue;

    // Nothing longer runs through the line: no wide stroke along it, no
    // tall stroke across it.
    bool alone = true;
    for (int y = band.top; y <= band.bottom && alone; ++y) {
      int s, e;
      if (RowRun(m_rle, page, mid, y, &s, &e) && (e - s > 2 * q || s < lineL - step || e > lineR + step))
        alone = false;
    }
    const int ym = (band.top + band.bottom) / 2;
    for (int x = lineL; x <= lineR && alone; ++x) {
      int s, e;
      if (ColRun(m_rle, page, x, ym, &s, &e) &&
          (e - s > (2 * T) / 3 || s < band.top - step || e > band.bottom + step))
        alone = false;
    }
    // The corners: no stroke leaves the line's ends sideways.
    auto cornerOut = [&](int x, bool left) {
      for (int y : {int(band.top), int(band.bottom)}) {
        int s, e;
        ColRun(m_rle, page, x, y, &s, &e);
        const int row = y == band.top ? s : e;
        if (!RowRun(m_rle, page, x, row, &s, &e)) continue;
        if (left ? s < lineL - step : e > lineR + step) return true;
      }
      return false;
    };
    if (!alone || cornerOut(lineL, true) || cornerOut(lineR - 1, false)) continue;

    // Filled: over the line's columns the band is more than two thirds
    // black (the widened columns beside the line do not count).
    long sum = 0;
    for (int x = a; x <= b && x < cols; ++x) sum += C[x];
    const int lineCols = std::min(b, cols - 1) - a + 1;
    // For a band of 4 rows and 12 columns, 33 black cells out of 48 are enough and 32 are not.
    if (lineCols <= 0 || 3 * sum <= 2L * bh * lineCols) continue;
    *out = band;
    // The result covers the whole widened window across, not just the line's own columns.
    return true;
  }
  return false;
}

int CRecogRoutines::FindBestWayToDown(int x1, int x2, int y, int order, int limit) const {
  return FindBestWayVertical(x1, x2, y, order, limit, true);
}

int CRecogRoutines::FindBestWayToUp(int x1, int x2, int y, int order, int limit) const {
  return FindBestWayVertical(x1, x2, y, order, limit, false);
}

// Picks the column whose vertical run through row y reaches farthest from y in the wanted
// direction. Runs of limit rows or more count as 0, which keeps the path off long strokes. Among
// equals, order 0 prefers the column nearest the middle, a negative order the leftmost and a
// positive one the rightmost.
int CRecogRoutines::FindBestWayVertical(int x1, int x2, int y, int order, int limit, bool down) const {
  const TiffStruct& page = *m_pageHeader;
  auto length = [&](int x) {
    int s, e;
    if (!ColRun(m_rle, page, x, y, &s, &e) || e - s >= limit) return 0;
    // Only the part of the run beyond y counts: a run from 40 to 60 with y = 45 gives 15 downwards
    // and 5 upwards.
    return down ? e - std::max(s, y) : std::min(e, y) - s;
  };
  int best = x1;
  if (order == 0) {
    // Starting at 0 means a column must have some length to be chosen; if none has, x1 is
    // returned. The other orders start at -1, so there even a length of 0 is accepted.
    int most = 0;
    const int xm = (x1 + x2) / 2;
    for (int k = 0; k < (x2 - x1) / 2; ++k)
      for (int x : {xm - k, xm + k}) {
        const int v = length(x);
        if (v > most) most = v, best = x;
      }
    return best;
  }
  int most = -1;
  for (int x = x1; x <= x2; ++x) {
    const int v = length(x);
    if (order < 0 ? v > most : v >= most) most = v, best = x;
  }
  return best;
}

bool CRecogRoutines::IsVAccentInRect(QZRECT* area, int T, int q, int16_t* (*buffers)[11], int side, QZRECT* out,
                                     int* widthA, int* widthB) const {
  return ApexShapeInRect(area, T, q, buffers, side, out, widthA, widthB, false);
}

bool CRecogRoutines::IsFermataInRect(QZRECT* area, int T, int q, int16_t* (*buffers)[11], int side, QZRECT* out,
                                     int* widthA, int* widthB) const {
  return ApexShapeInRect(area, T, q, buffers, side, out, widthA, widthB, true);
}

// Takes each black run in the area's centre column as a candidate, climbs from it to an apex,
// follows two arms away from the apex and tests their shape. side 0 expects the apex on top, any
// other value at the bottom. widthA and widthB receive the mean arm widths, or -1 for a single
// stroke, and may have changed even when the result is false.
bool CRecogRoutines::ApexShapeInRect(QZRECT* area, int T, int q, int16_t* (*buffers)[11], int side, QZRECT* out,
                                     int* widthA, int* widthB, bool fermata) const {
  if (!area || !buffers || !out || !widthA || !widthB || q <= 0 || IsQZRectEmpty(area)) return false;
  const TiffStruct& page = *m_pageHeader;
  const int dir = side == 0 ? 1 : -1;
  const int areaH = area->bottom - area->top, areaW = area->right - area->left;
  int16_t* A = (*buffers)[5];
  int16_t* B = (*buffers)[4];
  const int xc = (area->left + area->right) / 2;
  for (int y = area->top; y < area->bottom && y < page.height;) {
    int s, e;
    const bool ink = ColRun(m_rle, page, xc, y, &s, &e);
    // Stepping past the run before any test lets a rejected candidate lead on to the next one, and
    // the maximum guarantees progress of at least one row.
    y = std::max(e, y + 1);
    if (!ink) continue;
    // The first row of the candidate narrower than three noteheads.
    int row = side == 0 ? s : e - 1, rs = 0, re = 0;
    bool narrow = false;
    for (; row >= s && row < e; row += dir) {
      if (!RowRun(m_rle, page, xc, row, &rs, &re)) break;
      if (re - rs < 3 * q) {
        narrow = true;
        break;
      }
    }
    if (!narrow) continue;
    // Climb to the apex along the longest ink.
    auto best = [&](int a, int b, int r) {
      // Run ends are exclusive while the path search takes an inclusive last column, hence b - 1.
      return side == 0 ? FindBestWayToUp(a, b - 1, r, 0, 3 * q) : FindBestWayToDown(a, b - 1, r, 0, 3 * q);
    };
    int c = best(rs, re, row);
    // Each pass goes one row towards the apex, until the ink ends or widens beyond 3 * q. The
    // counter bounds the climb by the page height.
    for (int guard = 0; guard < page.height; ++guard) {
      int ns, ne;
      if (!RowRun(m_rle, page, c, row - dir, &ns, &ne) || ne - ns > 3 * q) break;
      row -= dir;
      c = best(ns, ne, row);
    }
    int as, ae;
    if (!RowRun(m_rle, page, c, row, &as, &ae)) continue;
    const int apexX = (as + ae) / 2, apexRow = row;
    if (ae - as > (fermata ? q : q / 2) || apexX < area->left || apexX >= area->right) continue;

    // The two arms, row by row away from the apex; each stored as start
    // and end per row.
    auto arm = [&](int16_t* store, bool left) {
      int probe = apexX, ps = 0, pe = 0;
      for (int k = 0;; ++k) {
        if (k > areaH) return -1;
        const int r = apexRow + k * dir;
        int rs2, re2;
        if (!RowRun(m_rle, page, probe, r, &rs2, &re2)) return k;
        // A run this wide is something crossing the arm, so the previous row's run stands in for
        // it. At the apex there is no previous row, and the arm has length 0.
        if (re2 - rs2 > 2 * q) {
          if (k == 0) return 0;
          rs2 = ps, re2 = pe;
        }
        store[2 * k] = int16_t(rs2);
        store[2 * k + 1] = int16_t(re2);
        ps = rs2, pe = re2;
        const int third = (re2 - rs2) / 3;
        // The next row is sought from the outer third of the run, which leads the two arms apart.
        // For a run from 30 to 42 the left arm tries columns 30 to 34 and the right arm 38 to 41.
        const int x1 = left ? rs2 : rs2 + 2 * (re2 - rs2) / 3;
        const int x2 = left ? std::min(rs2 + third, re2 - 1) : re2 - 1;
        probe = side == 0 ? FindBestWayToDown(x1, x2, r, left ? -1 : 1, 3 * q)
                          : FindBestWayToUp(x1, x2, r, left ? -1 : 1, 3 * q);
      }
    };
    const int nA = arm(A, true);
    if (nA < 0) continue;
    const int nB = arm(B, false);
    if (nB < 0) continue;
    int n = std::min(nA, nB);
    // An even n makes the halvings below exact, also for the negative direction. Arms of 24 and 17
    // rows give 16: with T = 20 that is too short for an accent but enough for a fermata.
    n -= n % 2;
    if (3 * nB < 2 * nA || 3 * nA < 2 * nB || n < (fermata ? T / 2 : T) || n < 2) continue;
    const int fl = A[2 * (n - 1)], fr = B[2 * (n - 1) + 1];
    if (fermata ? fr - fl < q || fr - fl > 4 * q : fr - fl < q / 2 || fr - fl > 3 * q) continue;
    if (fr <= apexX || apexX <= fl) continue;
    const int midRow = apexRow + dir * n / 2;
    if (midRow < area->top || midRow >= area->bottom) continue;

    // An arc is balanced about its middle, an accent about its apex.
    const int C = fermata ? (fl + fr) / 2 : apexX;
    int balanced = 0;
    for (int i = 0; i < n; ++i) {
      const int l = C - A[2 * i], r = B[2 * i + 1] - C;
      if (l < 2 * r && r < 2 * l) ++balanced;
    }
    if (balanced <= n / 2) continue;
    // Each column an arm moves outwards earns 8, a row without movement 1, and each column inwards
    // costs 10. With n = 20, three single outward steps and sixteen still rows give 24 + 16 = 40,
    // just the 2 * n required.
    int scoreA = 0, scoreB = 0;
    for (int i = 0; i + 1 < n; ++i) {
      const int da = A[2 * (i + 1)] - A[2 * i];
      scoreA += da < 0 ? -8 * da : da == 0 ? 1 : -10 * da;
      const int db = B[2 * (i + 1) + 1] - B[2 * i + 1];
      scoreB += db > 0 ? 8 * db : db == 0 ? 1 : 10 * db;
    }
    if (scoreA < 2 * n || scoreB < 2 * n) continue;
    // Straight arms: the line from the apex to the arm's far end stays in
    // the arm on two thirds of the rows.
    auto straight = [&](const int16_t* store) {
      // Averaging the centres of the last two rows steadies the far end against a ragged edge. It
      // reads row n - 2, which is why n must be at least 2. With the apex at 50, cEnd at 30 and n
      // = 20, row 10 is expected at column 40.
      const int cEnd = ((store[2 * (n - 1)] + store[2 * (n - 1) + 1]) / 2 +
                        (store[2 * (n - 2)] + store[2 * (n - 2) + 1]) / 2) / 2;
      int count = 0;
      for (int i = 0; i < n; ++i) {
        const int x = apexX + (i * (cEnd - apexX)) / n;
        if (store[2 * i] <= x && x < store[2 * i + 1]) ++count;
      }
      return 3 * count >= 2 * n;
    };
    if (!fermata && (!straight(A) || !straight(B) || fr - fl > areaW + areaW / 2)) continue;

    QZRECT shape = side == 0 ? QZRECT{int16_t(fl), int16_t(apexRow), int16_t(fr), int16_t(apexRow + n)}
                             : QZRECT{int16_t(fl), int16_t(apexRow - n), int16_t(fr), int16_t(apexRow)};
    int differ = 0, firstDiffer = -1;
    for (int j = 0; j < 2 * n; ++j)
      if (A[j] != B[j]) {
        ++differ;
        if (firstDiffer < 0) firstDiffer = j;
      }
    // One stroke seen twice, not two arms.
    if (5 * differ < 3 * n) {
      // An accent is still reported here, but with widths of -1. The callers below ask for a width
      // of at least 1 and so drop it.
      if (fermata) continue;
      *widthA = *widthB = -1;
      *out = shape;
      return true;
    }
    // Above this row the arms share the same ink, so the mean widths are taken only from where
    // they part. At least one entry differs at this point, so firstDiffer is set.
    const int r0 = firstDiffer / 2, rows = n - r0;
    long sa = 0, sb = 0;
    for (int i = r0; i < n; ++i) {
      sa += A[2 * i + 1] - A[2 * i];
      sb += B[2 * i + 1] - B[2 * i];
    }
    *widthA = int((2 * sa + 1) / (2 * rows));
    *widthB = int((2 * sb + 1) / (2 * rows));
    if (!fermata) {
      *out = shape;
      return true;
    }
    if (*widthB > 2 * *widthA || *widthA > 2 * *widthB) continue;
    // A fermata's dot sits inside the arc, between the arms.
    const int r = (n + n / 2 + (n / 2) % 2) / 2 - 1;
    const int mid = (shape.top + shape.bottom) / 2;
    QZRECT dotArea{A[2 * r + 1], int16_t(side == 0 ? mid : mid - n), B[2 * r], int16_t(side == 0 ? mid + n : mid)};
    QZRECT clipped{}, dot{};
    if (!IntersectImageQZRect(&page, &clipped, &dotArea) || IsQZRectEmpty(&clipped)) continue;
    // A and B are passed on as the detector's buffers, so the arms must not be read after this
    // call.
    if (!IsDotInRect(&clipped, A, B, 2, int16_t(shape.right - shape.left), 0, &dot)) continue;
    shape.bottom = std::max(shape.bottom, dot.bottom);
    *out = shape;
    return true;
  }
  return false;
}

// Looks for the apex at the bottom below the note (128, in second) and at the top above it (64, in
// first). The strips start at the note and reach 6 * T beyond the stave or the note, whichever
// lies farther out. With T = 20, a note ending at 300 and a stave ending at 340, rows 300 to 460
// are searched.
int CRecogRoutines::LookForInvAccent(QZRECT* note, int16_t T, int16_t q, int staveTop, int staveBottom,
                                     int16_t* (*buffers)[11], QZRECT* first, QZRECT* second, int) const {
  if (!note || !buffers || !first || !second) return 0;
  int bits = 0, wa = 0, wb = 0;
  QZRECT area{}, found{};
  if (Strip(m_pageHeader, note, note->bottom, std::max<int>(staveBottom, note->bottom) + 6 * T, &area) &&
      IsVAccentInRect(&area, T, q, buffers, 1, &found, &wa, &wb) && wa >= 1) {
    *second = found;
    bits |= 128;
  }
  if (Strip(m_pageHeader, note, std::min<int>(staveTop, note->top) - 6 * T, note->top, &area) &&
      IsVAccentInRect(&area, T, q, buffers, 0, &found, &wa, &wb) && wa >= 1) {
    *first = found;
    bits |= 64;
  }
  return bits;
}

// Here the strips begin outside both stave and note, so nothing between the stave lines is tried.
// Bit 4 goes with first above and bit 8 with second below; the arc's apex points away from the
// note on either side.
int CRecogRoutines::LookForFermata(QZRECT* note, int16_t T, int16_t q, int staveTop, int staveBottom,
                                   int16_t* (*buffers)[11], int, QZRECT* first, QZRECT* second) const {
  if (!note || !buffers || !first || !second) return 0;
  int bits = 0, wa = 0, wb = 0;
  QZRECT area{}, found{};
  const int top = std::min<int>(staveTop, note->top), bottom = std::max<int>(staveBottom, note->bottom);
  if (Strip(m_pageHeader, note, top - 6 * T, top, &area) && IsFermataInRect(&area, T, q, buffers, 0, &found, &wa, &wb) &&
      wa >= 1) {
    *first = found;
    bits |= 4;
  }
  if (Strip(m_pageHeader, note, bottom, bottom + 6 * T, &area) &&
      IsFermataInRect(&area, T, q, buffers, 1, &found, &wa, &wb) && wa >= 1) {
    *second = found;
    bits |= 8;
  }
  return bits;
}

// Looks for a horizontal bar with a leg hanging from each outer quarter and nothing hanging
// between them. Bars are tried from the bottom of the area upwards, and out is written only on
// success.
bool CRecogRoutines::IsPiBowingInRect(QZRECT* area, int16_t, int16_t q, int16_t* (*buffers)[11], QZRECT* out) const {
  if (!area || !buffers || !out || IsQZRectEmpty(area)) return false;
  const TiffStruct& page = *m_pageHeader;
  QZRECT r{};
  if (!IntersectImageQZRect(&page, &r, area) || IsQZRectEmpty(&r)) return false;
  const int W = r.right - r.left, H = r.bottom - r.top;
  int16_t* A = (*buffers)[5];
  int16_t* B = (*buffers)[4];
  int16_t lo, hi, mean;
  m_rle.GetHorizontalProjection(&r, &lo, &hi, &mean, A, m_rle.RowBuffer());
  for (int from = H - 1; from >= 0;) {
    // The lowest band of rows at least half black: the bar.
    int i = from;
    while (i >= 0 && A[i] < W / 2) --i;
    if (i < 0) return false;
    int tb = i;
    while (tb > 0 && A[tb] >= W / 2) --tb;
    // Row tb already failed or is the top row, so the search for the next bar resumes above it.
    from = tb - 1;
    // A third of the width is added on each side so that the bar's real ends, which may overhang
    // the note, come into view.
    const QZRECT asked{int16_t(r.left - W / 3), int16_t(r.top + tb), int16_t(r.right + W / 3), int16_t(r.top + i)};
    QZRECT win{};
    if (!IntersectImageQZRect(&page, &win, &asked) || IsQZRectEmpty(&win)) continue;
    const int ww = win.right - win.left, bh = win.bottom - win.top;
    int16_t cmin, cmax, cmean;
    m_rle.GetVerticalProjection(&win, &cmin, &cmax, &cmean, B, m_rle.ColBuffer(), nullptr);
    const int c = ww / 2, half = bh / 2;
    int a = 0, b = ww;
    for (int x = c; x > 0; --x)
      if (B[x] < half) {
        a = x;
        break;
      }
    for (int x = c; x < ww; ++x)
      if (B[x] < half) {
        b = x;
        break;
      }
    // A bar reaching the window's left edge runs on: no bowing sign.
    if (a == 0 || b - a < q) continue;
    const int barL = win.left + a, w = b - a, barTop = win.top, ym = (win.top + win.bottom) / 2;
    auto legEnd = [&](int x) {
      int s, e;
      // A leg must reach more than two bar heights below the bar's top: with barTop = 100 and bh =
      // 6 its run has to end beyond row 112.
      return ColRun(m_rle, page, x, ym, &s, &e) && e > barTop + 2 * bh ? e : -1;
    };
    int left = -1, right = -1, end = 0;
    // The search goes from the quarter mark outwards to the bar's end. With w = 24 the left leg is
    // sought from offset 6 down to 0 and the right one from 18 up to 23.
    for (int x = barL + w / 4; x >= barL && left < 0; --x)
      if (const int e = legEnd(x); e >= 0) left = x, end = e;
    if (left < 0) continue;
    for (int x = barL + w - w / 4; x <= barL + w - 1 && right < 0; ++x)
      if (const int e = legEnd(x); e >= 0) right = x, end = std::max(end, e);
    if (right < 0 || right <= left) continue;
    bool clear = true;
    // Between the legs the bar must stand alone: a column that hangs as low as a leg, or rises
    // more than a bar height above the bar, rejects it.
    for (int x = left + 1; x < right && clear; ++x) {
      int s, e;
      if (ColRun(m_rle, page, x, ym, &s, &e) && (e > barTop + 2 * bh || s < barTop - bh)) clear = false;
    }
    if (!clear) continue;
    *out = QZRECT{int16_t(barL), int16_t(barTop), int16_t(win.left + b), int16_t(end)};
    return true;
  }
  return false;
}

// Both signs are sought above only, and first and second stand for the two shapes, not for above
// and below. The barred shape gives 2 and must lie above stave and note; the V with its apex at
// the bottom gives 1 and may lie as low as the note's top.
int CRecogRoutines::LookForBowing(QZRECT* note, int16_t T, int16_t q, int staveTop, int staveBottom,
                                  int16_t* (*buffers)[11], QZRECT* first, QZRECT* second) const {
  (void)staveBottom;
  if (!note || !buffers || !first || !second) return 0;
  int bits = 0, wa = 0, wb = 0;
  const int top = std::min<int>(staveTop, note->top);
  QZRECT area{}, found{};
  if (Strip(m_pageHeader, note, top - 6 * T, top, &area) && IsPiBowingInRect(&area, T, q, buffers, &found)) {
    *first = found;
    bits |= 2;
  }
  if (Strip(m_pageHeader, note, top - 6 * T, note->top, &area) &&
      IsVAccentInRect(&area, T, q, buffers, 1, &found, &wa, &wb) && wa >= 1) {
    *second = found;
    bits |= 1;
  }
  return bits;
}

int CRecogRoutines::FindBestWayToRight(int x, int y1, int y2, int order, int limit) const {
  return FindBestWayHorizontal(x, y1, y2, order, limit, true);
}

int CRecogRoutines::FindBestWayToLeft(int x, int y1, int y2, int order, int limit) const {
  return FindBestWayHorizontal(x, y1, y2, order, limit, false);
}

// Picks the row, both limits included, whose horizontal run through x reaches farthest in the
// wanted direction. Runs of limit or more count as 0. On a tie order 1 takes the last row and any
// other order the first, even when no row has any length.
int CRecogRoutines::FindBestWayHorizontal(int x, int y1, int y2, int order, int limit, bool right) const {
  const TiffStruct& page = *m_pageHeader;
  int best = y1, most = -1;
  for (int y = y1; y <= y2; ++y) {
    int s, e, v = 0;
    if (RowRun(m_rle, page, x, y, &s, &e) && e - s < limit) v = right ? e - std::max(s, x) : std::min(e, x) - s;
    if (order == 1 ? v >= most : v > most) most = v, best = y;
  }
  return best;
}

// Finds a wedge that opens to the left: from ink in the centre column it goes right to the tip,
// then follows an upper and a lower arm back and checks that they part evenly and run straight.
// out is written only on success.
bool CRecogRoutines::IsAccentInRect(QZRECT* area, int16_t T, int16_t q, int16_t* (*buffers)[11], QZRECT* out) const {
  if (!area || !buffers || !out || IsQZRectEmpty(area)) return false;
  const TiffStruct& page = *m_pageHeader;
  const int W = area->right - area->left, H = area->bottom - area->top;
  int16_t* A = (*buffers)[5];
  int16_t* B = (*buffers)[4];
  const int xc = (area->left + area->right) / 2;
  for (int y = area->top; y < area->bottom && y < page.height;) {
    int s, e, hs, he;
    const bool ink = ColRun(m_rle, page, xc, y, &s, &e);
    y = std::max(e, y + 1);
    if (!ink || s < area->top || e > area->bottom + T) continue;
    if (RowRun(m_rle, page, xc, s, &hs, &he) && he - hs > 2 * W) continue;
    // The tip: follow the ink rightwards along its best way.
    int row = (s + e) / 2, Xt = -1, Yt = row;
    for (int x = xc; x < page.width; ++x) {
      int rs, re, ys, ye;
      if (RowRun(m_rle, page, x, row, &rs, &re) && re - rs > 2 * W) break;
      if (!ColRun(m_rle, page, x, row, &ys, &ye)) break;
      // a is the topmost and b the bottommost of the equally good rows. Taking the one nearer the
      // middle of the run keeps the path central and away from a ragged edge.
      const int a = FindBestWayToRight(x, ys, ye - 1, 0, 2 * H), b = FindBestWayToRight(x, ys, ye - 1, 1, 2 * H);
      const int mid = (ys + ye) / 2;
      row = std::abs(a - mid) <= std::abs(b - mid) ? a : b;
      Xt = x;
      Yt = mid;
    }
    if (Xt < 0) continue;
    // The two arms, leftwards from the tip, one vertical run per column.
    auto arm = [&](int16_t* store, bool upper) {
      int ps = Yt, pe = Yt;
      for (int i = 0; i <= 2 * W; ++i) {
        const int x = Xt - i, m = (ps + pe) / 2;
        const int r = upper ? FindBestWayToLeft(x, ps, m, 0, 2 * H) : FindBestWayToLeft(x, m, std::max(m, pe), 1, 2 * H);
        int vs, ve;
        if (!ColRun(m_rle, page, x, r, &vs, &ve) || ve - vs >= H / 2) return i;
        store[2 * i] = int16_t(vs);
        store[2 * i + 1] = int16_t(ve);
        ps = vs, pe = ve;
      }
      return -1;
    };
    const int nU = arm(A, true);
    if (nU < 0) continue;
    const int nL = arm(B, false);
    if (nL < 0) continue;
    if (nU == nL) {
      int differ = 0;
      for (int j = 0; j < 2 * nU; ++j) differ += A[j] != B[j];
      // Arms that agree in most entries are one stroke followed twice. With 15 columns, fewer than
      // 10 differing entries out of 30 reject the candidate.
      if (3 * differ < 2 * nU) continue;
    }
    if (nL > 2 * nU || nU > 2 * nL) continue;
    int n = std::min(nU, nL);
    n -= n % 2;
    if (n < 2 || n < q - q / 4 || n > 3 * q || Xt - n > area->right || Xt - n / 2 < area->left ||
        Xt - n / 2 > area->right)
      continue;
    auto S = [&](int i) { return int(A[2 * i]); };
    auto E = [&](int i) { return int(B[2 * i + 1]); };
    // Rows grow downwards, so the upper edge must have a smaller row and the lower edge a larger
    // one at the middle, and again at the far end.
    if (!(S(n / 2) < S(0) && S(n - 1) < S(n / 2) && E(0) < E(n / 2) && E(n / 2) < E(n - 1))) continue;
    // Outward steps earn 12 per row above and 11 below, level steps 2, and inward steps cost more.
    // With n = 16 the sum must exceed 48: two single outward steps and thirteen level ones give 50
    // for the upper arm, which passes, but 48 for the lower arm, which does not.
    int up = 0, down = 0;
    for (int i = 0; i + 1 < n; ++i) {
      const int du = S(i) - S(i + 1), dd = E(i + 1) - E(i);
      up += du > 0 ? 12 * du : du == 0 ? 2 : 14 * du;
      down += dd > 0 ? 11 * dd : dd == 0 ? 2 : 12 * dd;
    }
    if (up <= 3 * n || down <= 3 * n) continue;
    auto straight = [&](const int16_t* store, bool upper) {
      const int c = ((store[2 * (n - 1)] + store[2 * (n - 1) + 1]) / 2 + (store[2 * (n - 2)] + store[2 * (n - 2) + 1]) / 2) / 2;
      int count = 0;
      for (int i = 0; i < n; ++i) {
        // The expected row lies on the line from the tip to the arm's far end: with Yt = 60, c =
        // 50 and n = 20, column 10 of the upper arm is expected at row 55. Three quarters of the
        // columns must contain it.
        const int yl = upper ? Yt - (i * (Yt - c)) / n : Yt + (i * (c - Yt)) / n;
        if (store[2 * i] <= yl && yl <= store[2 * i + 1]) ++count;
      }
      return 4 * count >= 3 * n;
    };
    if (!straight(A, true) || !straight(B, false)) continue;
    *out = QZRECT{int16_t(Xt - n), int16_t(S(n - 1)), int16_t(Xt), int16_t(E(n - 1))};
    return true;
  }
  return false;
}

// Both sides are tried, and the bits add up: 16 with first for above, 32 with second for below. A
// side without an accent leaves its rectangle untouched.
int CRecogRoutines::LookForAccent(QZRECT* note, int16_t T, int16_t q, int staveTop, int staveBottom,
                                  int16_t* (*buffers)[11], QZRECT* first, QZRECT* second) const {
  if (!note || !buffers || !first || !second) return 0;
  int bits = 0;
  QZRECT area{};
  if (Strip(m_pageHeader, note, std::min<int>(staveTop, note->top) - 6 * T, note->top, &area) &&
      IsAccentInRect(&area, T, q, buffers, first))
    bits |= 16;
  if (Strip(m_pageHeader, note, note->bottom, std::max<int>(staveBottom, note->bottom) + 6 * T, &area) &&
      IsAccentInRect(&area, T, q, buffers, second))
    bits |= 32;
  return bits;
}
