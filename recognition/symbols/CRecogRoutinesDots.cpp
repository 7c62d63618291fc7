// Dot detection on the run-length page: the rule-based detector that grows
// a blob from the middle row of a band of ink and judges its size,
// roundness, symmetry and outline; and the detector that grows a blob up
// and down from a run and hands doubtful blobs to the dot net.
#include <algorithm>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/symbols/SymbolRoutines.h"
#include "varnok/HorLine.h"
#include "varnok/Rect.h"
#include "varnok/SymbolType.h"
#include "varnok/Varnok.h"

namespace {

// The run of row y holding column x: true when it is ink; [s, e) its columns.
bool RunAt(const CRLE& rle, int x, int y, int* s, int* e) {
  int16_t a = int16_t(x), b = 0;
  // GetXSectionForPoint answers 0 for ink. s and e are filled for a paper run as well, which the
  // scanning overload of IsDotInRect needs to step across paper.
  const int colour = rle.GetXSectionForPoint(&a, &b, y);
  *s = a;
  *e = b;
  return colour == 0 && b > a;
}

}  // namespace

// Returns 0 for no dot, otherwise the rightmost ink column of the accepted blob. m and M are the
// smallest and largest size taken, and g > 0 bars dots reaching the area's last g columns. proj
// needs an entry per area row. edges needs two per blob row, and a blob may grow H rows past the
// area at either end, so 6 * H entries cover it.
int16_t CRecogRoutines::IsDotInRect(QZRECT* area, int16_t* proj, int16_t* edges, int16_t m, int16_t M, int16_t g,
                                    QZRECT* dot) const {
  if (!area || !proj || !edges || !dot || m < 1 || IsQZRectEmpty(area)) return 0;
  const int pageW = m_pageHeader->width, pageH = m_pageHeader->height;
  // An area that sticks out of the page is refused here, not clipped as in the other overload.
  if (area->left < 0 || area->top < 0 || area->right > pageW || area->bottom > pageH) return 0;
  const int H = area->bottom - area->top;
  int16_t lo, hi, mean;
  m_rle.GetHorizontalProjection(area, &lo, &hi, &mean, proj, m_rle.RowBuffer());

  for (int b0 = 0; b0 < H;) {
    if (proj[b0] < m) {
      ++b0;
      continue;
    }
    int b1 = b0;
    while (b1 < H && proj[b1] >= m) ++b1;
    const int hb = b1 - b0;
    const int band = b0;
    // b0 moves past the band before any test can skip it, so the loop moves on whatever the
    // verdict.
    b0 = b1;
    if (hb < m) continue;
    const int ym = area->top + band + hb / 2;
    int remembered = -32768;
    // Probes stand m columns apart, so a wide run is hit several times; remembered holds its start
    // and lets it be judged once.
    for (int x = area->left + m - 1; x < area->right - m; x += m) {
      int s, e;
      if (!RunAt(m_rle, x, ym, &s, &e)) continue;
      if (s == remembered) continue;
      remembered = s;
      const int s0 = std::max<int>(area->left, s), e0 = std::min<int>(area->right, e);
      const int xc = s0 + (e0 - s0) / 2;

      // Blob rows up and down from ym.
      auto grow = [&](int dir) {
        int bs = xc, be = xc;
        const int limit = dir < 0 ? std::max(0, area->top - H) : std::min(area->bottom + H, pageH);
        int row = ym;
        for (;; row += dir) {
          if (dir < 0 ? row < limit : row >= limit) return row - dir;
          bool goOn = false;
          for (int c = bs; c <= be && !goOn; ++c) {
            int rs, re;
            if (!RunAt(m_rle, c, row, &rs, &re)) continue;
            const int w = re - rs;
            if (w <= 2) continue;
            // Only a run of dot width moves the span searched in the next row. A wider one, such
            // as a stave line, lets the growth go on but leaves the span alone, so the blob does
            // not spread along the line.
            if (m <= w && w <= M) bs = rs, be = re;
            if (w > m / 2) goOn = true;
          }
          if (!goOn) return row - dir;
        }
      };
      const int rt = grow(-1), rb = grow(+1);

      auto narrowInk = [&](int row) {
        int rs, re;
        return RunAt(m_rle, xc, row, &rs, &re) && re - rs <= M;
      };
      // These starting values give hc = -1 when no narrow row is found, which the test against m
      // refuses.
      int T1 = ym + 1, B1 = ym - 1;
      for (int row = rt; row <= ym; ++row)
        if (narrowInk(row)) {
          T1 = row;
          break;
        }
      for (int row = rb; row >= ym; --row)
        if (narrowInk(row)) {
          B1 = row;
          break;
        }
      const int hc = B1 - T1 + 1;
      int rs, re;
      // An end row with ink at xc is measured from the trimmed row, so wide rows cut off there do
      // not count. An end row with paper at xc counts in full: the blob has wandered sideways.
      // With hc = 8 a full extent of 10 passes and 11 is refused.
      const int fullTop = RunAt(m_rle, xc, rt, &rs, &re) ? T1 : rt;
      const int fullBottom = RunAt(m_rle, xc, rb, &rs, &re) ? B1 : rb;
      if (hc < m || fullBottom - fullTop + 1 > hc + hc / 4) continue;

      // Row edges.
      const int ymid = T1 + (B1 - T1) / 2;
      // good counts edge steps in the direction a round blob takes, one per step whatever its
      // size; bad adds up the pixels of steps against it. Above the middle, a left edge going from
      // 20 to 18 gives good 1, from 20 to 22 bad 2.
      int good = 0, bad = 0, wide = 0, n = 0;
      int ps = xc, pe = xc;
      bool paper = false;
      const int lastRow = std::max(ymid, B1 - 1);
      for (int row = T1; row <= lastRow; ++row) {
        if (!RunAt(m_rle, xc, row, &rs, &re)) {
          paper = true;
          break;
        }
        int s1 = rs, e1 = re - 1;
        const bool isWide = e1 - s1 > M;
        // A wide row, such as a crossing stave line, borrows the edges of the row before and
        // scores nothing. T1 passed narrowInk, so the first row is not wide and there are real
        // edges to borrow.
        if (isWide) {
          ++wide;
          s1 = ps;
          e1 = pe;
        } else if (row <= ymid) {
          if (s1 < ps) ++good;
          if (e1 > pe) ++good;
          if (s1 > ps) bad += s1 - ps;
          if (e1 < pe) bad += pe - e1;
        } else {
          if (s1 > ps) ++good;
          if (e1 < pe) ++good;
          if (s1 < ps) bad += ps - s1;
          if (e1 > pe) bad += e1 - pe;
        }
        edges[2 * n] = int16_t(s1);
        edges[2 * n + 1] = int16_t(e1);
        ++n;
        ps = s1;
        pe = e1;
      }
      // A gap in column xc, or wide rows making up half the height, leaves too little outline to
      // judge.
      if (paper || n == 0 || hc <= 2 * wide) continue;

      // Box: second-smallest first and second-largest last column, the
      // first row counting twice.
      int smallest[2] = {edges[0], edges[0]}, largest[2] = {edges[1], edges[1]};
      for (int i = 1; i < n; ++i) {
        const int s1 = edges[2 * i], e1 = edges[2 * i + 1];
        if (s1 < smallest[0]) smallest[1] = smallest[0], smallest[0] = s1;
        else if (s1 < smallest[1]) smallest[1] = s1;
        if (e1 > largest[0]) largest[1] = largest[0], largest[0] = e1;
        else if (e1 > largest[1]) largest[1] = e1;
      }
      const int sL = smallest[1], eR = largest[1];
      const int wdd = eR - sL + 1, xmid = sL + (eR - sL) / 2;
      const int im = ymid - T1;
      const int l = xmid - edges[2 * im], r = edges[2 * im + 1] - xmid;
      // Refuses a box twice as long as it is broad, a middle row lopsided about xmid, and a box
      // much wider than that row: with l + r = 8, a width of 13 is too much.
      const bool refused = 2 * std::min(hc, wdd) <= std::max(hc, wdd) || 2 * std::min(l, r) < std::max(l, r) ||
                           wdd >= (l + r) + (l + r + 1) / 2 + 1 || wdd < m || wdd > M || hc > M ||
                           (g > 0 && eR >= area->right - g);
      if (refused) {
        // Resumes the probes beyond the refused blob.
        x = std::max(x, eR);
        continue;
      }

      // Outline, column by column.
      int pt = ymid, pb = ymid;
      for (int c = sL; c <= eR; ++c) {
        const bool leftSide = c <= xmid;
        auto reaches = [&](int i) { return leftSide ? edges[2 * i] <= c : edges[2 * i + 1] >= c; };
        int top = -1, bottom = -1;
        for (int i = 0; i <= im && i < n; ++i)
          if (reaches(i)) {
            top = T1 + i;
            break;
          }
        for (int i = n - 1; i >= im; --i)
          if (reaches(i)) {
            bottom = T1 + i;
            break;
          }
        if (top < 0 && bottom < 0) {
          bad += 2;
          continue;
        }
        // A column reached in one half only uses that half's row for both outlines.
        if (top < 0) top = bottom;
        if (bottom < 0) bottom = top;
        // Left of xmid the outline should open, top rising and bottom falling; right of it, it
        // should close again.
        if (leftSide) {
          if (top < pt) ++good;
          if (bottom > pb) ++good;
          if (top > pt) bad += top - pt;
          if (bottom < pb) bad += pb - bottom;
        } else {
          if (top > pt) ++good;
          if (bottom < pb) ++good;
          if (top < pt) bad += pt - top;
          if (bottom > pb) bad += bottom - pb;
        }
        pt = top;
        pb = bottom;
      }
      // N equals twice the sum of box height and width, so the limits scale with the perimeter. An
      // 8 by 8 box has N = 32: bad may be at most 9, good must be at least 6 and exceed bad by 2.
      // With bad at 0 no good steps are asked for.
      const double N = 2.0 * (B1 - T1 + eR - sL) + 4;
      if (bad == 0 || (bad / N <= 0.3 && good / N >= 0.16 && (good - bad) / N >= 0.05)) {
        *dot = {int16_t(sL), int16_t(T1), int16_t(eR), int16_t(B1 + 1)};
        return int16_t(largest[0]);
      }
      x = std::max(x, eR);
    }
  }
  return 0;
}

// One and a half times the thickness per stave line, rounded up, and at least 4: thickness 20 on 5
// lines gives 6, thickness 10 gives 4. Without a stave or lines it is 4.
int GetMinDotSize(const CLocStaveParams& params) {
  const StaveDescr* stave = params.GetStaveDescr();
  const int lines = stave ? stave->cut[0].lineCount : 0;
  if (lines < 1) return 4;
  return std::max((3 * (params.GetLineThickness() / lines) + 1) / 2, 4);
}

// Grows a box row by row from the seed in one direction and returns the last box that met the
// limits, empty if the seed row already breaks them. closed becomes true only when the next row
// has no adjoining ink; stopping at a limit leaves it false.
varnok::Rect CRecogRoutines::DotPartFromLine(const varnok::HorLine& seed, int row, const varnok::Rect& area,
                                             int direction, CLocStaveParams& params, bool* closed) const {
  constexpr int kMaxRuns = 50;
  // Two thirds of the line distance, rounded: 24 gives 16. DotFromLine uses the same upper limit.
  const int side = (4 * params.GetLineDistance() + 3) / 6;
  varnok::Rect part(seed.first, row, seed.last - seed.first + 1, 1), result;
  *closed = false;
  varnok::HorLine previous[kMaxRuns], current[kMaxRuns];
  int np = 1, nc = 0;
  previous[0] = seed;
  for (;;) {
    if (part.width > side || part.height > side || part.x < area.x || part.xEnd() > area.xEnd() ||
        part.y < area.y || part.yEnd() > area.yEnd())
      return result;
    result = part;
    const int y = direction < 0 ? part.y - 1 : part.yEnd();
    // The runs of row y that overlap a run of the previous row.
    nc = kMaxRuns;
    // nc goes in as the capacity of current and comes back as the number of runs, so it is reset
    // for each row.
    if (!m_rle.GetAdjacentXSections(previous, np, y, current, &nc, 0)) return result;
    if (nc == 0) {
      *closed = true;
      return result;
    }
    // The box only widens, while the next row is matched against the runs themselves. Taking the
    // first and last run as the outer ones relies on left-to-right order.
    const int first = std::min(part.x, current[0].first);
    const int last = std::max(part.right(), current[nc - 1].last);
    if (direction < 0) --part.y;
    ++part.height;
    part.x = first;
    part.width = last - first + 1;
    std::copy(current, current + nc, previous);
    np = nc;
  }
}

varnok::Rect CRecogRoutines::DotFromLine(const varnok::HorLine& seed, int row, const varnok::Rect& area,
                                         const varnok::Rect* avoid, int count, CLocStaveParams& params) const {
  bool upClosed = false, downClosed = false;
  const varnok::Rect up = DotPartFromLine(seed, row, area, -1, params, &upClosed);
  const varnok::Rect down = DotPartFromLine(seed, row, area, +1, params, &downClosed);
  const varnok::Rect r = up + down;
  if (r.width == 0 || r.height == 0) return r;
  for (int i = 0; i < count; ++i)
    if (avoid && r.intersects(avoid[i])) return varnok::Rect();
  // The shorter side must be at least 0.6 of the longer: 9 by 14 gives 642 and passes, 8 by 14
  // gives 571 and does not.
  if (std::min(r.width, r.height) * 1000 / std::max(r.width, r.height) < 600) return varnok::Rect();
  const int largest = (4 * params.GetLineDistance() + 3) / 6, smallest = GetMinDotSize(params);
  if (r.width < smallest || r.height < smallest || r.width > largest || r.height > largest) return varnok::Rect();
  // Ink running on both above and below belongs to something larger than a dot.
  if (!upClosed && !downClosed) return varnok::Rect();
  if (upClosed && downClosed) {
    int black = 0;
    for (int x = r.x; x < r.xEnd(); ++x) black += m_rle.ColumnInk(x, r.y, r.yEnd());
    // A blob closed at both ends and at least three quarters black is taken without the net; a
    // full disc fills about 785 thousandths of its box. One open end or a thinner fill leaves the
    // decision to DotVerify.
    if (black * 1000 / (r.width * r.height) > 749) return r;
  }
  return DotVerify(r, params.GetStaveHeight()) ? r : varnok::Rect();
}

varnok::Rect CRecogRoutines::IsDotInRect(const varnok::Rect& area, const varnok::Rect* avoid, int count,
                                         CLocStaveParams& params) const {
  varnok::Rect a = area;
  a.reduceTo(varnok::Rect(0, 0, m_pageHeader->width, m_pageHeader->height));
  const StaveDescr* stave = params.GetStaveDescr();
  if (!stave || stave->cut[0].lineCount == 0 || a.width <= 0 || a.height <= 0) return varnok::Rect();
  const int step = GetMinDotSize(params);
  const int mid = (a.y + a.bottom()) / 2;
  for (int k = 0;; ++k) {
    // mid, mid + step, mid - step, mid + 2 step, ...
    const int row = mid + (k % 2 ? 1 : -1) * ((k + 1) / 2) * step;
    // Stopping at the first row outside loses nothing: mid is rounded down, so once the lower row
    // falls out, its upper partner does too. Rows 10 to 21 with step 4 give 15, 19, 11, then 23
    // ends the search.
    if (row < a.y || row > a.bottom()) break;
    for (int x = a.x; x <= a.right();) {
      int s, e;
      const bool ink = RunAt(m_rle, x, row, &s, &e);
      // Without progress to the right the scan of this row would not end.
      if (e <= x) break;
      if (ink) {
        // The run's end is exclusive, HorLine's last column inclusive. A run that starts left of
        // the area is refused by the limits in DotPartFromLine.
        const varnok::Rect dot = DotFromLine(varnok::HorLine(s, e - 1), row, a, avoid, count, params);
        if (dot.width > 0 && dot.height > 0) return dot;
      }
      x = e;
    }
  }
  return varnok::Rect();
}

bool CRecogRoutines::DotVerify(const varnok::Rect& candidate, int side) const {
  if (side < 1) return false;
  // The dot net knows windows one to two dot widths wide centred on the dot
  // (its training samples); in a window as tall as the stave it sees the
  // heads and lines round a dot and answers no dot. The window is 1.6 times
  // the candidate's larger side, never larger than the side asked for.
  side = std::min(side, std::max(candidate.width, candidate.height) * 16 / 10);
  // A 10 by 8 candidate gives a window of 16, provided the stave height passed in is no smaller.
  if (side < 1) return false;
  const varnok::Point c = candidate.middlePoint();
  const varnok::Rect square = varnok::Rect::createFromMiddlePoint(c.x, c.y, side, side);
  // A window crossing the page edge is refused, not shifted, so a doubtful blob close to the edge
  // is no dot.
  if (square.x < 0 || square.y < 0 || square.xEnd() > m_pageHeader->width || square.yEnd() > m_pageHeader->height)
    return false;
  if (!m_facade) return false;
  return m_facade->recognizeDot(square).type == varnok::CharFullStop;
}
