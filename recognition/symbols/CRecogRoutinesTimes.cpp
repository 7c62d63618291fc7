// Time signatures: the space after a stave's key read as two stacked
// numbers, a common-time or a cut-time sign; the vote of a system's staves
// for one signature; key and time changes at a barline inside a system;
// and the guard that keeps the key walk from reading a time signature as
// accidentals.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/symbols/SignatureProfiles.h"

using sigprof::Cols;
using sigprof::CutAt;
using sigprof::Prof;
using sigprof::Rows;

namespace {

// Integer distances the tests are measured in. H is the stave's height, q and e its quarter and
// eighth rounded down, e8 and r16 its eighth and sixteenth rounded to nearest, w15 one and a half
// fine units rounded up. H = 44 with u = 5 gives q = 11, e = 5, e8 = 6, r16 = 3 and w15 = 8.
struct Units {
  int u, H, q, e, e8, r16, w15;
  Units(int fine, int h)
      : u(fine), H(h), q(h >> 2), e(h >> 3), e8((h + 4) >> 3), r16((h + 8) >> 4), w15(fine + ((fine + 1) >> 1)) {}
};

// Walks from i in direction d while p[i] stays above (or, with atLeast, at
// least) a threshold that rises to max(t, p - p / 4) at every column
// passed; returns the first column that fails (or the bound).
int WalkRising(const int16_t* p, int n, int i, int d, int* t, bool atLeast) {
  while (i >= 0 && i < n && (atLeast ? p[i] >= *t : p[i] > *t)) {
    *t = std::max<int>(*t, p[i] - (p[i] >> 2));
    i += d;
  }
  return i;
}

}  // namespace

// Returns 2 for cut time, 4 for common time, upper * 256 + lower for stacked numbers and 0 for
// nothing found. On entry the right edge of rect is where the search starts; on success rect
// becomes the signature's box. A sign that passes the early tests and fails a later one leaves
// rect changed on a 0 return, so callers restore it.
int CRecogRoutines::LookForTimeSignature(QZRECT* rect, int16_t* proj, StaveDescr* stave) {
  if (!rect || !proj || !stave) return 0;
  const int pageW = m_pageHeader->width;
  const Units k(fineUnit, stave->cut[0].y[4] - stave->cut[0].y[0]);
  const int u = k.u, H = k.H, q = k.q;
  if (H < 8) return 0;
  m_signatureStave = stave;
  // Kept apart from rect, because steps 3 and 4 may overwrite the rectangle before step 5 measures
  // from the same start again.
  const int s0 = rect->right;
  // 1. The first tall column after the start.
  StaveVCut c = CutAt(*this, stave, rect->left);
  QZRECT W{int16_t(s0 + 2 * u), int16_t(c.y[1]), int16_t(std::min(s0 + 2 * H, pageW - u)), int16_t(c.y[3])};
  if (W.right <= W.left) return 0;
  Prof p = Cols(*this, W.left, W.top, W.right, W.bottom, proj);
  // If the highest column holds fewer than 4 pixels, its quarter is 0 and no column can exceed the
  // threshold, so xs stays at the window's right edge.
  int xs = W.right;
  for (int i = 0; i < p.n; ++i)
    if (proj[i] > p.mx - (p.mx >> 2)) {
      xs = W.left + i;
      break;
    }
  // 2. The window narrowed round it; its first tall run.
  const int nl = std::max(xs - q, int(W.left));
  c = CutAt(*this, stave, nl);
  const int y0 = c.y[0], y1 = c.y[1], y2 = c.y[2], y3 = c.y[3], y4 = c.y[4];
  QZRECT N{int16_t(nl), int16_t(y1), int16_t(xs + (H >> 1)), int16_t(y3)};
  int t = 0, xe = xs;
  if (N.right > N.left) {
    p = Cols(*this, N.left, N.top, N.right, N.bottom, proj);
    const int ix = xs - N.left;
    // If the start column does not exceed three quarters of this window's maximum, the walk stops
    // at once and xe equals xs, which rules out common time in step 4.
    t = std::min(p.mx - (p.mx >> 2), ix < p.n ? proj[ix] + 1 : p.mx);
    xe = N.left + WalkRising(proj, p.n, ix, 1, &t, false);
  }
  // 3. A stroke through the whole band: the line of a cut-time sign.
  const QZRECT D{N.left, int16_t(N.top - k.e8), N.right, int16_t(N.bottom + k.e8)};
  const int hD = D.bottom - D.top;
  const Prof pd = N.right > N.left ? Cols(*this, D.left, D.top, D.right, D.bottom, proj) : Prof{};
  bool numbers = false;
  // With H = 40 the band is 30 rows high: a column of 25 pixels is enough to look for the cut-time
  // line.
  if (pd.n > 0 && pd.mx >= hD - k.e) {
    int i0 = 0;
    while (i0 < pd.n && proj[i0] != pd.mx) ++i0;
    int tl = pd.mx >> 1;
    const int xa = D.left + WalkRising(proj, pd.n, i0, -1, &tl, true);
    int tr = pd.mx >> 1;
    const int xb = D.left + WalkRising(proj, pd.n, i0, 1, &tr, true);
    // From here t is also the threshold step 4 starts with, so each assignment to it in this block
    // changes how common time is searched when cut time is turned down.
    t = tr;
    // The line must stand to the right of the first tall run, the bow of the C, and be narrower
    // than two fine units.
    if (xa > xe && xb - xa < 2 * u) {
      int x = xb + (u >> 1) - D.left;
      while (x < pd.n && proj[x] < q) ++x;
      // The ends of the C to the right of the line: the next run of columns with at least q
      // pixels, looked for from half a fine unit past the line.
      const int x2 = D.left + x;
      int t3 = q;
      const int x3 = D.left + WalkRising(proj, pd.n, x, 1, &t3, true);
      t = q;
      if (x3 > x2) {
        t = k.w15;
        *rect = {int16_t(xs), D.top, int16_t(x3), D.bottom};
        std::vector<int16_t> rowsBuf(size_t(std::max(H * 2, 64)));
        // Middles of the stave's first and last spaces. The bands around them must be nearly
        // empty, since the C does not fill the outer spaces the way stacked numbers do.
        const int ct = (y0 + y1 + 1) >> 1, cb = (y3 + y4 + 1) >> 1;
        const Prof a = Rows(*this, xs, ct - k.r16, x3, ct + k.r16, rowsBuf.data());
        const Prof b = Rows(*this, xs, cb - k.r16, x3, cb + k.r16, rowsBuf.data());
        if (a.mn < k.w15 && a.mean < k.w15 && b.mn < k.w15 && b.mean < k.w15) {
          // A blank row between the second and fourth lines, right of the stroke, is the opening
          // of the C.
          const Prof m = Rows(*this, x2, stave->cut[0].y[1], x3, stave->cut[0].y[3], rowsBuf.data());
          if (m.n > 0 && m.mn == 0) return 2;
        }
        // The profile of D is needed again below.
        Cols(*this, D.left, D.top, D.right, D.bottom, proj);
      }
    }
    // A stroke within a sixteenth of the stave's height of the whole band is too tall for a plain
    // C, so common time is skipped. With H = 40 that is 28 rows of 30.
    if (pd.mx >= hD - (H >> 4)) numbers = true;
  }
  // 4. Common time: the open right side of a C.
  if (!numbers && pd.n > 0) {
    // Crosses the hollow of the C. The threshold sinks to twice the lightest column passed, so a
    // faint right side still ends the gap: from t = 12 a column of 5 lowers it to 10, and a
    // following 11 is the right side.
    int x = xe + (u >> 1) - D.left;
    while (x >= 0 && x < pd.n && proj[x] <= t) t = std::min<int>(t, 2 * proj[x]), ++x;
    const int x4 = D.left + x;
    while (x >= 0 && x < pd.n && proj[x] > t) ++x;
    const int x5 = D.left + x;
    // The hollow may be at most a quarter and the whole sign at most half of the stave's height
    // wide.
    if (xe > xs && x5 > x4 && x4 - xe > 0 && x4 - xe <= (H + 2) >> 2 && x5 - xs <= (H + 1) >> 1) {
      std::vector<int16_t> rb(size_t(std::max(H * 4, 64)));
      auto band = [&](int l, int r, int centre) { return Rows(*this, l, centre - k.r16, r, centre + k.r16, rb.data()); };
      const int ct = (y0 + y1 + 1) >> 1, cb = (y3 + y4 + 1) >> 1, c2 = (y1 + y2 + 1) >> 1, c3 = (y2 + y3 + 1) >> 1;
      const Prof a = band(xs - u, x5 + u, ct), b = band(xs - u, x5 + u, cb);
      // The outer spaces must each have a blank row and little ink on average; the two middle
      // spaces, tested next, must have more than u pixels in all their rows.
      if (a.mn == 0 && b.mn == 0 && a.mean < u && b.mean < u) {
        const Prof m2 = band(xs - u, x5 + u, c2), m3 = band(xs - u, x5 + u, c3);
        if (m2.mn > u && m2.mean > u && m3.mn > u && m3.mean > u) {
          // Confirms the left bow: near xs the second space needs a column, and the third space a
          // row, with more than r16 black pixels.
          const Prof l1 = Cols(*this, xs - u, c2 - k.r16, xs + 2 * u, c2 + k.r16, rb.data());
          const Prof l2 = Rows(*this, xs - 2 * u, c3 - k.r16, xs + 3 * u, c3 + k.r16, rb.data());
          if (l1.mx > k.r16 && l2.mx > k.r16) {
            *rect = {int16_t(xs), int16_t(y0), int16_t(x5), int16_t(y4)};
            const Prof open = Rows(*this, x5 - 2 * u, y1, x5 + u, y3, rb.data());
            if (open.n > 0 && open.mn == 0) return 4;
            // Without a blank row at the right end the sign can still pass, provided the upper arm
            // is heavier than the lower one in both its fullest row and its mean.
            const Prof e2 = band(x5 - 2 * u, x5 + u, c2), e3 = band(x5 - 2 * u, x5 + u, c3);
            if (e2.mx > e3.mx && e2.mean > e3.mean) return 4;
          }
        }
      }
    }
  }
  // 5. Two stacked numbers.
  const int L0 = s0 + 2 * u, R0 = std::min(s0 + 2 * H, pageW - u);
  const int n = R0 - L0;
  if (n <= 0) return 0;
  std::vector<int16_t> up(static_cast<size_t>(n)), lo(static_cast<size_t>(n)), full(static_cast<size_t>(n));
  // Upper half, lower half and whole stave share one index, column minus L0. The halves find where
  // two digits stand one above the other; the whole stave gives their edges.
  Cols(*this, L0, y0, R0, y2, up.data());
  Cols(*this, L0, y2, R0, y4, lo.data());
  Cols(*this, L0, y0, R0, y4, full.data());
  // The next run above q of a half from x, not past bound.
  auto run = [&](const std::vector<int16_t>& h, int x, int bound, int* s, int* e) {
    while (x < bound && h[size_t(x)] <= q) ++x;
    *s = x;
    while (x < bound && h[size_t(x)] > q) ++x;
    *e = x;
  };
  int R = n, uS, uE, lS, lE, prevLeft = 0;
  run(up, 0, R, &uS, &uE);
  run(lo, 0, R, &lS, &lE);
  std::vector<int16_t> rb(size_t(std::max(H * 4, 64)));
  // The pass count is bounded by the window's width, so the loop ends whatever the profiles hold.
  for (int guard = 0; guard < 4 * n + 8; ++guard) {
    if (uS >= R || lS >= R) return 0;
    // A run of the upper half and one of the lower half form a candidate when they start less than
    // a quarter of the stave's height apart.
    if (std::abs(lS - uS) < q) {
      const int cc = (lS + uS) >> 1;
      // The window starts no further left than the previous candidate's, so it does not move back
      // over columns already left behind.
      const int cl = std::max(cc - q, prevLeft), cr = std::min(((lE + uE) >> 1) + (H >> 1), n);
      prevLeft = cl;
      int m = H, M = 0;
      long sum = 0;
      for (int i = cl; i < cr; ++i) m = std::min<int>(m, full[size_t(i)]), sum += full[size_t(i)];
      M = cr > cl ? int((sum + (cr - cl) / 2) / (cr - cl)) : 0;
      // The threshold sits above the lightest column, which holds little more than the stave
      // lines. A minimum of 5 and a mean of 13 give max(7, 9) = 9, so columns of 10 pixels or more
      // count as digit.
      const int tt = std::max(m + (m >> 1), (m + M) >> 1);
      int xl = cc, xr = cc;
      while (xl >= cl && full[size_t(xl)] > tt) --xl;
      while (xr < cr && full[size_t(xr)] > tt) ++xr;
      // Too narrow for a whole number, as a leading 1 would be. A further run of at least e
      // columns after a gap of less than 3 * u is joined on if it ends within 5 * u; otherwise the
      // box is simply widened by 3 * u.
      if (xr - xl < q) {
        int x6 = xr;
        while (x6 < std::min(xr + 3 * u, n) && full[size_t(x6)] <= tt) ++x6;
        if (x6 >= xr + 3 * u) x6 = xr + 3 * u;
        int x7 = x6;
        while (x7 < n && full[size_t(x7)] > tt) ++x7;
        xr = (x7 - x6 >= k.e && x7 < xr + 5 * u) ? x7 : std::min(xr + 3 * u, n);
      }
      bool accepted = false;
      if (xr - xl >= k.e) {
        const int al = L0 + xl - u, ar = L0 + xr + u;
        // The bands just outside the stave must each hold a blank row, because stacked numbers
        // stay between the outer lines while stems and clefs run past them.
        const Prof above = Rows(*this, al, y0 - k.e8 - k.r16, ar, y0 - k.e8 + k.r16, rb.data());
        const Prof below = Rows(*this, al, y4 + k.e8 - k.r16, ar, y4 + k.e8 + k.r16, rb.data());
        accepted = above.mn == 0 && below.mn == 0;
        const int e8u = (u + 4) >> 3;
        for (int sp = 0; sp < 4 && accepted; ++sp) {
          // In the first and third spaces the thinnest row may hold one pixel less than in the
          // other two, and a second try shifts the band down instead of up.
          const int pp = (sp == 0 || sp == 2) ? 1 : 0;
          const int centre = (c.y[sp] + c.y[sp + 1]) >> 1;
          auto fails = [&](const Prof& b) {
            // With u = 8 a band fails if its mean is at most 7, its fullest row at most 11, or its
            // thinnest row at most 3 (2 where pp is 1) while the mean is at most 16.
            return (b.mn + pp <= (u >> 1) - e8u && b.mean <= 2 * u) || b.mean <= u - e8u ||
                   b.mx <= u + (u >> 1) - e8u;
          };
          Prof b = Rows(*this, al, centre - k.r16, ar, centre + k.r16, rb.data());
          if (fails(b)) {
            // One more try, a pixel away, when the thinnest row alone caused the failure; a band
            // too light in its mean or its maximum is turned down at once.
            if (b.mean > u - e8u && b.mx > u + (u >> 1) - e8u) {
              const int d = pp ? 1 : -1;
              b = Rows(*this, al, centre - k.r16 + d, ar, centre + k.r16 + d, rb.data());
              if (fails(b)) accepted = false;
            } else {
              accepted = false;
            }
          }
        }
      }
      if (accepted) {
        QZRECT cand{int16_t(L0 + xl), int16_t(y0), int16_t(L0 + xr), int16_t(y4)};
        const int wd = cand.right - cand.left, ht = cand.bottom - cand.top, sh = (wd + 4) >> 3;
        const Prof in = Cols(*this, cand.left + sh, cand.top, cand.right - sh, cand.bottom, rb.data());
        // A box filled to fifteen sixteenths is a solid block, not digits. This and the two tests
        // below end the whole search rather than moving on to the next candidate.
        if (in.n > 0 && in.mean >= ht - (ht >> 4)) return 0;
        if (!IsNumTimeSignature(&cand, proj, stave)) return 0;
        int16_t upper = 0, lower = 0;
        if (!NumTSRecognize(&cand, &upper, &lower, proj)) return 0;
        *rect = cand;
        // 3/4 becomes 3 * 256 + 4 = 772. Any numerator from 1 up keeps these codes at 256 or more,
        // apart from the sign codes 2 and 4.
        return upper * 256 + lower;
      }
      // After a rejected candidate, later runs must start before its right edge, so the search
      // does not wander into the music behind it.
      R = std::min(R, std::max(xr, cc + 1));
    }
    // Advance the half whose run starts first.
    if (lS < uS) {
      run(lo, lE + u, R, &lS, &lE);
      if (uE >= R) return 0;
    } else {
      run(up, uE + u, R, &uS, &uE);
      if (uS >= R && lE >= R) return 0;
    }
  }
  return 0;
}

// Turns down boxes whose ink is one or two upright strokes, such as barlines. The nonzero result
// means no more than that the box may hold numbers; LookForTimeSignature uses it as a truth value
// and reads the digits separately.
int CRecogRoutines::IsNumTimeSignature(QZRECT* rect, int16_t* proj, StaveDescr* stave) {
  const int u = fineUnit, H = stave->cut[0].y[4] - stave->cut[0].y[0];
  const Prof p = Cols(*this, rect->left - u, rect->top, rect->right + u, rect->bottom, proj);
  if (p.n > 0 && p.mx > H - (H >> 3)) {
    int i = 0, w1 = 0, m1 = 0, w2 = 0, m2 = 0;
    while (i < p.n && proj[i] <= p.mean) ++i;
    while (i < p.n && proj[i] > p.mean) m1 = std::max<int>(m1, proj[i]), ++w1, ++i;
    while (i < p.n && proj[i] <= p.mean) ++i;
    while (i < p.n && proj[i] > p.mean) m2 = std::max<int>(m2, proj[i]), ++w2, ++i;
    const int tall = p.mx - (p.mx >> 2);
    if (w1 > 0) {
      // One tall run narrower than a fine unit is a single line. In the next test two tall runs
      // are rejected on the second one's width, without a limit on the first.
      if (w1 < u && w2 == 0 && m1 > tall) return 0;
      if (w2 > 0 && w2 < u + (u >> 1) && m1 > tall && m2 > tall) return 0;
    }
  }
  return 0x404;
}

// Checks one stave for a cut-time sign at the place where other staves of the system found it.
// rect is expected to carry a margin around the sign; the result is 1 or 0.
int CRecogRoutines::CheckCCutTimeSignature(QZRECT* rect, StaveVCut* cut, int16_t* proj) {
  const int u = fineUnit, y0 = cut->y[0], y2 = cut->y[2], y3 = cut->y[3], y4 = cut->y[4], H = y4 - y0;
  const int e8 = (H + 4) >> 3, r16 = (H + 8) >> 4, hu = (u + 1) >> 1;
  const QZRECT R = *rect;
  Prof p = Cols(*this, R.left, R.top, R.right, R.bottom, proj);
  // The sign's line reaches from the space above the second line to the
  // space below the fourth: less than three spaces. Its column reaches
  // y3 - y0 with the top and bottom lines it does not touch, but not where
  // those lines are one pixel thin: it may fall short by a sixteenth of
  // the stave's height.
  if (p.n <= 0 || p.mx < y3 - y0 - r16) return 0;
  int xm = 0;
  while (xm < p.n && proj[xm] != p.mx) ++xm;
  int wm = 0;
  while (xm + wm < p.n && proj[xm + wm] == p.mx) ++wm;
  int leftTall = 0;
  for (int i = 0; i < xm; ++i) leftTall = std::max<int>(leftTall, proj[i]);
  // Left of the line there must be a column at least a quarter of the stave's height tall, the bow
  // of the C; a bare barline has none.
  if (leftTall < (H + 4) >> 2) return 0;
  // The fullest column of each half must line up with the line, within half a fine unit or the
  // line's own width, so a slightly slanted or broken line still passes. This overwrites proj,
  // which is why xm, wm and leftTall are taken beforehand.
  auto part = [&](int top, int bottom) {
    const Prof h = Cols(*this, R.left, top, R.right, bottom, proj);
    if (h.mx < r16 || h.mx > ((H + 1) >> 1) + r16) return false;
    int xu = 0;
    while (xu < h.n && proj[xu] != h.mx) ++xu;
    int wu = 0;
    while (xu + wu < h.n && proj[xu + wu] == h.mx) ++wu;
    if (xm <= xu && xu <= xm + std::max(hu, wm)) return true;
    return xu + std::max(wu, hu) >= xm && xu + wu <= xm + std::max(hu, wm);
  };
  return part(y0 - e8, y2) && part(y2, y4 + e8) ? 1 : 0;
}

// The counterpart for common time: outer spaces empty, ink in the middle ones, a closed left side
// and a lower right arm. proj is scratch here, since the tests use the summaries alone.
int CRecogRoutines::CheckCCommonTimeSignature(QZRECT* rect, StaveVCut* cut, int16_t* proj) {
  const int u = fineUnit, y0 = cut->y[0], y1 = cut->y[1], y2 = cut->y[2], y3 = cut->y[3], y4 = cut->y[4];
  const int H = y4 - y0, e8 = (H + 4) >> 3, r16 = (H + 8) >> 4;
  const QZRECT R = *rect;
  const int mid = (R.left + R.right) >> 1;
  // The mean is rounded, so a few specks still count as empty: 3 black pixels over 7 rows give 0.
  // The top space gets a second chance a quarter of a fine unit higher.
  if (Rows(*this, R.left, y0 + r16, R.right, y1 - r16, proj).mean != 0 &&
      Rows(*this, R.left, y0 + r16 - ((u + 2) >> 2), R.right, y1 - r16 - ((u + 2) >> 2), proj).mean != 0)
    return 0;
  Prof p = Cols(*this, R.left, y0 + e8, R.right, y1, proj);
  // A column more than 4 pixels above the mean is something reaching into the outer space, not
  // just the stave line the window may touch.
  if (p.mx > p.mean + 4) return 0;
  if (Rows(*this, R.left, y3 + r16, R.right, y4 - r16, proj).mean != 0) return 0;
  p = Cols(*this, R.left, y3, R.right, y4 - e8, proj);
  if (p.mx > p.mean + 4) return 0;
  if (Rows(*this, R.left, y1 + r16, R.right, y3 - r16, proj).mean < r16) return 0;
  // Right of the middle, the third space must have a column standing out from the mean: the lower
  // arm of the C.
  p = Cols(*this, mid, y2 + r16, R.right, y3, proj);
  if (p.mx < p.mean + 2) return 0;
  // The left half must have ink in all rows of the second space, and then of the third, so that
  // the bow is unbroken.
  p = Rows(*this, R.left, y1, mid, y2, proj);
  if (p.n <= 0 || p.mn == 0) return 0;
  p = Rows(*this, R.left, y2, mid, y3, proj);
  if (p.n <= 0 || p.mn == 0) return 0;
  return 1;
}

// Numerators and denominators are voted on separately, so staves that each misread a different
// digit can still give the right pair: 3/4, 3/8 and 2/4 yield 3/4. Values of 20 and above get no
// vote.
int CRecogRoutines::VoteTimeSignature(const int16_t* codes, int staves) {
  int num[20] = {}, den[20] = {}, special[20] = {};
  for (int s = 0; s < staves; ++s) {
    const int c = codes[s];
    if (c <= 0) continue;
    if (c < 256) {
      if (c < 20) ++special[c];
    } else {
      const int a = c >> 8, b = c & 255;
      if (a < 20) ++num[a];
      if (b < 20) ++den[b];
    }
  }
  // Ties go to the larger value, which is why a tie of 8 or 9 with 3 has to be turned back into 3
  // below.
  auto winner = [](const int* v) {
    int best = 0;
    for (int i = 1; i < 20; ++i)
      if (v[i] > 0 && v[i] >= v[best]) best = i;
    return best;
  };
  int wn = winner(num), wd = winner(den);
  const int ws = winner(special);
  if ((wn == 8 || wn == 9) && num[wn] == num[3]) wn = 3;
  if ((wd == 8 || wd == 9) && den[wd] == den[3]) wd = 3;
  // A sign wins by beating either half of the numbers, and then needs half the staves, rounded up.
  // If it falls short the result is 0, even when numbers were read.
  if (special[ws] > num[wn] || special[ws] > den[wd]) return special[ws] >= (staves + 1) / 2 ? ws : 0;
  // One stave that read both digits brings two votes, enough for most signatures. A numerator of 8
  // needs one vote more, so among several staves a single reading does not carry it.
  const int need = std::max(std::min(staves, 2), 1) + (wn == 8 ? 1 : 0);
  if (num[wn] > 0 && den[wd] > 0 && num[wn] + den[wd] >= need) return wn * 256 + wd;
  return 0;
}

// Works system by system: search each stave, vote, bring the staves into line with the winner,
// then give the signature to the whole system or to none of it. Returns 1 even when an argument is
// missing.
int CRecogRoutines::TimeSign2QVF(int16_t ctx, StaveDescr** (*staves)[3], int16_t* (*buffers)[11],
                                 QZRECT (*slots)[100][9], int16_t (*keys)[100], int16_t (*times)[100],
                                 PageDescr* page) {
  if (!staves || !buffers || !slots || !keys || !times || !page) return 1;
  const int u = fineUnit, count = std::min<int>(page->staveCount, 100);
  int16_t* proj = (*buffers)[5];
  // The page's systems: a stave joined to the one above continues its
  // system.
  std::vector<int> firsts;
  for (int s = 0; s < count; ++s)
    if (s == 0 || !(page->stave[s].w[StaveDescr::kSystem] & 8)) firsts.push_back(s);
  // The count closes the list, so the last system also finds its end in the next entry.
  firsts.push_back(count);
  if (m_pCreator) m_pCreator->SetCurrentSystem(ctx, 0);
  for (size_t sys = 0; sys + 1 < firsts.size(); ++sys) {
    const int first = firsts[sys], end = firsts[sys + 1], n = end - first;
    // Left edge of the box a stave found by itself, or -1. It later tells which staves have a box
    // of their own and which must borrow one.
    std::vector<int> left(size_t(n), -1);
    if (m_pCreator) m_pCreator->SetCurrentStave(ctx, 0);
    for (int s = first; s < end; ++s) {
      page->currentStave = s;
      page->current = &page->stave[s];
      // The table receives the addresses of these locals and is cleared before the pass ends, so
      // no dangling pointers stay behind.
      StaveDescr* prev = s > 0 ? &page->stave[s - 1] : nullptr;
      StaveDescr* next = s + 1 < count ? &page->stave[s + 1] : nullptr;
      (*staves)[0] = &prev, (*staves)[1] = &page->current, (*staves)[2] = &next;
      // The slot of the last key accidental; a negative key (accidentals
      // cancelled by naturals) has none, and the music starts after the
      // clef.
      const int key = (*keys)[s];
      const int kslot = key < 0 ? 0 : (key & 255) > 7 ? 0 : (key & 255);
      (*slots)[s][8] = (*slots)[s][kslot];
      (*times)[s] = int16_t(LookForTimeSignature(&(*slots)[s][8], proj, &page->stave[s]));
      if ((*times)[s] == 0) (*slots)[s][8] = (*slots)[s][kslot];
      else if ((*times)[s] > 0) left[size_t(s - first)] = (*slots)[s][8].left;
      (*staves)[0] = (*staves)[1] = (*staves)[2] = nullptr;
      if (m_pCreator) {
        m_pCreator->CloseCurrentStave(ctx);
        m_pCreator->SetCurrentStave(ctx, 32767);
      }
    }
    const int winner = VoteTimeSignature(&(*times)[first], n);
    if (winner == 0)
      for (int s = first; s < end; ++s) (*times)[s] = 0;
    int found = -1;
    // For a sign, the boxes found are merged and all staves, including those that found it, are
    // checked again at that place. A stave that missed it can gain it and a doubtful one can lose
    // it.
    if (winner == 2 || winner == 4) {
      QZRECT box{};
      for (int s = first; s < end; ++s)
        if ((*times)[s] > 0) box = found < 0 ? (*slots)[s][8] : RectangleAdd(box, (*slots)[s][8]), found = s;
      if (found >= 0) {
        for (int s = first; s < end; ++s) {
          StaveVCut c = CutAt(*this, &page->stave[s], box.left);
          QZRECT r{int16_t(box.left - 2 * u), int16_t(c.y[0] - 2 * u), int16_t(box.right + 2 * u),
                   int16_t(c.y[4] + 2 * u)};
          const int ok = winner == 2 ? CheckCCutTimeSignature(&r, &c, proj) : CheckCCommonTimeSignature(&r, &c, proj);
          (*times)[s] = int16_t(ok ? winner : 0);
        }
      }
    } else if (winner > 0) {
      // For numbers, staves with a different reading take the winner, while those that read
      // nothing stay at 0 and do not count as support.
      for (int s = first; s < end; ++s)
        if ((*times)[s] != winner) (*times)[s] = (*times)[s] > 0 ? int16_t(winner) : int16_t(0);
    }
    int kept = 0, firstFind = -1;
    for (int s = first; s < end; ++s)
      if ((*times)[s] > 0) {
        ++kept;
        if (firstFind < 0 && left[size_t(s - first)] >= 0) firstFind = s;
      }
    // At least a quarter of the staves must support the signature, and one of them must have a box
    // of its own to copy from. With 9 staves, 2 are too few and 3 are enough.
    if (winner == 0 || 4 * kept < n || firstFind < 0) {
      // No signature: slot 8 marks where the music starts.
      for (int s = first; s < end; ++s) {
        (*times)[s] = 0;
        const int key = (*keys)[s];
        const int kc = key < 0 ? 0 : key & 255;
        if (kc >= 1 && kc <= 7) {
          const int16_t x = (*slots)[s][kc].right;
          (*slots)[s][8].left = (*slots)[s][8].right = x;
        } else {
          // Without key accidentals the position is stored negated, a right edge of 120 as -120,
          // which tells it from one taken after a key.
          const int16_t x = int16_t(-(*slots)[s][0].right);
          (*slots)[s][8].left = (*slots)[s][8].right = x;
        }
      }
    } else {
      const QZRECT firstRect = (*slots)[firstFind][8];
      const int num = winner < 256 ? 0 : winner >> 8, den = winner < 256 ? winner : winner & 255;
      for (int s = first; s < end; ++s) {
        // A stave without its own box borrows the first finder's left and right edges, with top
        // and bottom taken from its own lines at that column.
        if ((*times)[s] <= 0 || left[size_t(s - first)] < 0) {
          StaveVCut c = CutAt(*this, &page->stave[s], firstRect.left);
          (*slots)[s][8] = {firstRect.left, int16_t(c.y[0]), firstRect.right, int16_t(c.y[4])};
        }
        (*times)[s] = int16_t(winner);
        if (m_notation) m_notation->AddTimeSign(s == first ? 1 : 0, s, (*slots)[s][8], num, den);
      }
    }
    if (m_pCreator) {
      m_pCreator->CloseCurrentSystem(ctx);
      m_pCreator->SetCurrentSystem(ctx, 32767);
    }
  }
  return 1;
}

// Returns the page column of the last barline column near x, or -1 if no line crosses there, the
// stave is too low or there is no buffer.
int CRecogRoutines::BarlineInkRight(int x, StaveDescr* stave, int16_t* proj) const {
  const StaveVCut c = CutAt(*this, stave, x);
  const int u = fineUnit, H = c.y[4] - c.y[0];
  if (H <= 8 || !proj) return -1;
  const int from = std::max(x - 2 * u, 0), to = std::min<int>(x + (H >> 2), m_pageHeader->width);
  const Prof p = Cols(*this, from, c.y[0], to, c.y[4] + 1, proj);
  // A column the barline crosses the stave in; a second line (a double
  // barline) within an eighth of the stave's height belongs to it.
  auto crossing = [&](int i) { return proj[i] > H - 3; };
  int i = 0;
  while (i < p.n && i <= 3 * u && !crossing(i)) ++i;
  if (i >= p.n || i > 3 * u) return -1;
  int last = i;
  // The distance is measured from the last line accepted, so several close lines are followed one
  // after another. With H = 40 the next may be up to 5 columns away.
  for (int j = i + 1; j < p.n && j - last <= (H >> 3); ++j)
    if (crossing(j)) last = j;
  return from + last;
}

// On entry the stave's key entry holds the key in force; on return it holds the change: a new key,
// minus the number of naturals for a pure cancellation, or 0 for no change. The result is true if
// the key or the time signature changed.
bool CRecogRoutines::GetSgnClfChange(int16_t stave, int16_t x, int16_t (*clefs)[100], int16_t (*keys)[100],
                                     int16_t (*times)[100], QZRECT (*rects)[100][9], StaveDescr** (*staves)[3],
                                     int16_t* (*buffers)[11]) {
  if (stave < 0 || stave >= 100 || !staves || !(*staves)[1] || !*(*staves)[1]) return false;
  StaveDescr* st = *(*staves)[1];
  const int u = fineUnit, s = stave, old = (*keys)[s], clef = (*clefs)[s];
  const int oldCount = old > 0 ? old & 255 : 0, oldKind = old > 0 ? old & 0x300 : 0;
  QZRECT* slot = (*rects)[s];
  const StaveVCut c = CutAt(*this, st, x);
  slot[0] = slot[1] = {x, int16_t(c.y[0]), x, int16_t(c.y[4])};
  int n = oldCount > 0 ? FindBackKey(int16_t(clef), int16_t(old), &slot[1], staves, buffers) : 0;
  QZRECT naturals{};
  const bool withNaturals = n > 0;
  if (withNaturals) {
    naturals = {slot[1].left, int16_t(c.y[0]), slot[1].right, int16_t(c.y[4])};
    // Slot 0 keeps the naturals while slot 1 starts the search for the new key a fine unit after
    // them.
    slot[0] = slot[1];
    slot[0].right = slot[1].right = int16_t(slot[1].right + u);
  }
  // The barline's record may end short of its ink, and a flat's test
  // reaches u left of its window: the new key is looked for from u past
  // the last column the barline crosses the stave in.
  if (!withNaturals) {
    const int edge = BarlineInkRight(x, st, (*buffers)[5]);
    if (edge >= 0 && edge + 1 + u > x) slot[1].left = slot[1].right = int16_t(edge + 1 + u);
  }
  const int k = FindKeySign(0, int16_t(clef), &slot[1], staves, buffers);
  const int kc = k & 255;
  const bool sameKind = k != 0 && (oldKind == 0 || (k & 0x300) == oldKind);
  bool later = false;
  // Fewer accidentals of the same kind may also be followed by the naturals, as when four sharps
  // become two. They are looked for behind the last new accidental.
  if (!withNaturals && sameKind && kc < oldCount) {
    QZRECT at = slot[kc];
    n = FindBackKey(int16_t(clef), int16_t(old), &at, staves, buffers);
    if (n > 0) {
      later = true;
      naturals = {at.left, int16_t(c.y[0]), at.right, int16_t(c.y[4])};
    }
  }
  const bool anyNaturals = withNaturals || later;
  // Naturals with a key of the same kind may cancel part of the old one; otherwise they must
  // cancel all of it. Without naturals, only a larger key of the same kind counts, such as two
  // sharps growing to three.
  const bool accepted = anyNaturals ? ((sameKind && n <= oldCount) || (!sameKind && n == oldCount))
                                    : (k != 0 && sameKind && kc > oldCount);
  if (accepted) {
    (*keys)[s] = int16_t(k != 0 ? k : -n);
    slot[8] = slot[kc];
    if (m_notation) {
      m_notation->AddKeySign(s, (k >> 9) & 1, kc, slot[1]);
      if (anyNaturals) m_notation->AddTrash(s, naturals);
    }
  } else {
    // The old key engraved again (a time change restates it) is no change,
    // but what follows the barline starts after it: slot 0, where the
    // column's time signature is looked for, reaches to its end.
    if (!anyNaturals && k != 0 && k == old) slot[0].right = slot[kc].right;
    slot[8] = slot[0];
    (*keys)[s] = 0;
  }
  (*times)[s] = int16_t(LookForTimeSignature(&slot[8], (*buffers)[5], st));
  // The search may have altered slot 8 without finding anything, so it is set back to where the
  // music starts.
  if ((*times)[s] == 0) slot[8] = accepted ? slot[kc] : slot[0];
  if (withNaturals) slot[1].left = slot[0].left;
  return accepted || (*times)[s] != 0;
}

// Returns 0 if nothing speaks against accidentals, 2 for a barline, 4 for a digit shape or the
// code of the numbers read. The caller's rect is left unchanged.
int CRecogRoutines::CheckForTimeSignature(QZRECT* rect, int16_t* proj, StaveDescr* stave) {
  const StaveVCut& c = stave->cut[0];
  const Units k(fineUnit, c.y[4] - c.y[0]);
  const int u = k.u, H = k.H, q = k.q, r16 = k.r16, e8 = k.e8, w15 = k.w15;
  if (H < 8) return 0;
  m_signatureStave = stave;
  QZRECT R = *rect;
  R.top = int16_t(c.y[0] + 1), R.bottom = int16_t(c.y[4] - 1);
  const int xr = std::min(R.left + q - r16, int(R.right)), d4 = (H + 2) >> 2, y2 = c.y[2];
  if (xr <= R.left) return 0;
  struct Band {
    int empty, n, mn, mean, height;
  };
  std::vector<int16_t> a(size_t(std::max(4 * H, 64) + xr - R.left));
  auto band = [&](int top) {
    Band b{};
    b.height = 2 * d4;
    const Prof rows = Rows(*this, R.left, top, xr, top + 2 * d4, a.data());
    // The rows must be counted before the column profile overwrites the same buffer.
    for (int i = 0; i < rows.n; ++i) b.empty += a[size_t(i)] == 0;
    b.n = b.height - b.empty;
    const Prof cols = Cols(*this, R.left, top, xr, top + 2 * d4, a.data());
    b.mn = cols.mn, b.mean = cols.mean;
    return b;
  };
  const int shift = (H + 1) >> 1;
  // With H = 40 these are bands of 20 rows centred on the top, bottom and middle lines. The middle
  // one has to be measured last, because the walk below reads its columns from the shared buffer.
  const Band B = band(y2 - d4 - shift), C = band(y2 - d4 + shift), A = band(y2 - d4);
  const int width = xr - R.left;
  // Two thin strokes through the middle band only: a digit, not a sharp.
  if (A.empty <= u && B.n < std::min(q - (H >> 4), B.mn + B.mean) && C.n < std::min(q - (H >> 4), C.mn + C.mean)) {
    int t = (A.n >> 1) + (A.n >> 4);
    int i = 0;
    while (i < width && a[size_t(i)] <= t) ++i;
    const int k1 = i;
    i = WalkRising(a.data(), width, i, 1, &t, false);
    const int k2 = i;
    while (i < width && a[size_t(i)] <= t) ++i;
    const int k3 = i;
    i = WalkRising(a.data(), width, i, 1, &t, false);
    const int k4 = i;
    // Gives 4 unless the first stroke is thin and ends inside the window, and a second one, if
    // present, is at most w15 wide. Strokes like those of a sharp go on to the tests below.
    if (k2 - k1 < 1 || k2 - k1 > std::max(w15, std::min((B.mn + C.mn) >> 1, 2 * u)) || k3 <= k2 ||
        (k3 < width && k4 <= k3) || k4 - k3 > w15)
      return 4;
  }
  // The outer bands straddle the outer lines, so numbers that end there fill about half of them: 8
  // to 15 rows of 20 with u = 5.
  const int lo = (A.height - u + 1) >> 1, hi = (A.height + 1 + 2 * u) >> 1;
  if (A.empty < u && B.n >= lo && B.n <= hi && C.n >= lo && C.n <= hi) {
    int16_t upper = 0, lower = 0;
    QZRECT box = R;
    return NumTSRecognize(&box, &upper, &lower, proj) ? upper * 256 + lower : 0;
  }
  // A thin line through the middle band: a barline before the signature.
  QZRECT A2{int16_t(R.left - e8), int16_t(y2 - d4 - e8), int16_t(xr + e8), int16_t(y2 + d4 + e8)};
  InflateQZRect(m_pageHeader, &A2, 0, 0);
  const Prof pa = Cols(*this, A2.left, A2.top, A2.right, A2.bottom, a.data());
  const int h = A2.bottom - A2.top, n = pa.n;
  int i = 0;
  while (i < n && a[size_t(i)] < (H >> 1)) ++i;
  const int s1 = i;
  int m1 = 0;
  while (i < n && a[size_t(i)] >= (H >> 1)) m1 = std::max<int>(m1, a[size_t(i)]), ++i;
  const int e1 = i;
  i = std::max(i, e1 + u);
  while (i < n && a[size_t(i)] < (H >> 1)) ++i;
  const int s2 = i;
  int m2 = 0;
  while (i < n && a[size_t(i)] >= (H >> 1)) m2 = std::max<int>(m2, a[size_t(i)]), ++i;
  const int e2 = i;
  // A barline is a thin run whose column spans nearly the whole band. Two thin runs of matching
  // full height are let through, since a sharp has such a pair of stems.
  if (e1 - s1 >= 1 && e1 - s1 < 2 * u && h - pa.mx < (H + 16) >> 5 &&
      !(e2 - s2 > 0 && e2 - s2 < 2 * u && std::abs(m1 - m2) < r16 && h - m1 < r16 && h - m2 < r16))
    return 2;
  // A thick line then a thin one.
  int xm;
  // If the strokes lie close together, the next window is centred on the tallest column; otherwise
  // on the middle of this one.
  if (e2 - s1 <= (H >> 4) + (H >> 2)) {
    int j = 0;
    while (j < n && a[size_t(j)] != pa.mx) ++j;
    int j2 = j;
    while (j2 < n && a[size_t(j2)] == pa.mx) ++j2;
    xm = A2.left + ((j + j2) >> 1);
  } else {
    xm = (A2.left + A2.right) >> 1;
  }
  const int gx = d4 + ((H + 16) >> 5), gy = e8 + r16;
  QZRECT box{int16_t(xm - gx), int16_t(y2 - gy), int16_t(xm + gx), int16_t(y2 + gy)};
  const Prof pb = Cols(*this, box.left, box.top, box.right, box.bottom, a.data());
  const int hb = box.bottom - box.top, nb = pb.n;
  const int t0 = std::max({(pb.mx + pb.mean) >> 1, pb.mx - (pb.mx >> 1), hb - (hb >> 1)});
  auto P = [&](int j) { return j < nb ? int(a[size_t(j)]) : 0; };
  auto runFrom = [&](int j, int* x1, int* x2) {
    int th = t0;
    while (j < nb && P(j) <= t0) ++j;
    *x1 = j;
    while (j < nb && P(j) > th) th = std::max(th, P(j) - (P(j + 4) >> 3)), ++j;
    *x2 = j;
  };
  int x1, x2, x3, x4;
  runFrom(0, &x1, &x2);
  runFrom(x2 + u, &x3, &x4);
  const int wa = x2 - x1, wb = x4 - x3;
  if (wa > 0 && wb > 0 && std::abs(wa - wb) >= u && wa > w15 && wb <= w15 && x3 - x2 >= u) return 2;
  return 0;
}
