// The shape tests of sharps, flats and naturals in a tight rectangle: points
// from column and row profiles and from vertical runs sampled along the
// accidental's centre row, turned into a confidence per mille.
#include <algorithm>

#include "recognition/driver/CRecogRoutines.h"

namespace {

// Scores a candidate rectangle as a sharp, a flat or a natural by collecting points from its ink
// counts. Each test projects parts of the rectangle into the caller's proj buffer, reads the
// counts at once and adds to a sum, since the next projection or run sample overwrites the same
// buffer. What must outlive that is kept as column indices or as a returned Profile. A sum below
// the test's threshold gives 0. Otherwise the rectangle is copied to out and the surplus is scaled
// to a confidence.
struct Profile {
  int16_t mn = 0, mx = 0, mean = 0;
  int n = 0;
};

// A profile has contrast k when its minimum and maximum lie more than k
// from its mean.
bool Contrast(const Profile& p, int k) { return p.mn < p.mean - k && p.mean + k < p.mx; }

}  // namespace

// An exact m wins at once; otherwise the highest value above m - k is kept, and the scan stops at
// the first drop below m - k after it. With m = 10, k = 3 and values 1, 8, 9, 2, 10 the result is
// index 2, because the 2 ends the scan before the 10 is seen. Returns -1 when nothing exceeds m -
// k.
int CRecogRoutines::zv_FindVal_max(const int16_t* p, int n, int m, int k) {
  int best = -1;
  for (int i = 0; i < n; ++i) {
    if (p[i] == m) return i;
    if (p[i] > m - k && (best < 0 || p[i] > p[best])) best = i;
    else if (best >= 0 && p[i] < m - k && p[i] < p[best]) return best;
  }
  return best;
}

// The same search run downwards from i0, so it finds the rightmost peak. The result is still an
// index into p, or -1 when nothing qualifies or i0 is negative.
int CRecogRoutines::zv_FindVal_max_toleft(const int16_t* p, int i0, int m, int k) {
  int best = -1;
  for (int i = i0; i >= 0; --i) {
    if (p[i] == m) return i;
    if (p[i] > m - k && (best < 0 || p[i] > p[best])) best = i;
    else if (best >= 0 && p[i] < m - k && p[i] < p[best]) return best;
  }
  return best;
}

// The range is half open. An empty range still reads and returns p[from], so from must be a valid
// index in any case.
int CRecogRoutines::zv_Min(const int16_t* p, int from, int to) {
  if (from >= to) return p[from];
  int v = p[from];
  for (int i = from + 1; i < to; ++i) v = std::min<int>(v, p[i]);
  return v;
}

// Entry 0 of p belongs to row r->top. The blank rows are summed over the whole height, whether
// they adjoin or not.
int CRecogRoutines::GetVerticalGap(const QZRECT* r, const int16_t* p) {
  int gaps = 0;
  for (int i = 0; i < r->bottom - r->top; ++i) gaps += p[i] == 0;
  return gaps;
}

// Stores for each column the full length of the black run through row y, not clipped to any
// rectangle, and 0 where row y is paper. p needs x2 - x1 entries; an empty range leaves max at 0
// and min at 4095.
void CRecogRoutines::GetSampleProjectionYconst(int x1, int x2, int y, int16_t* p, int16_t* max,
                                               int16_t* min) const {
  *max = 0;
  *min = 4095;
  for (int x = x1; x < x2; ++x) {
    int16_t s = int16_t(y), e = 0;
    const int v = m_rle.GetYSectionForPoint(x, &s, &e) == 0 ? e - s : 0;
    p[x - x1] = int16_t(v);
    *max = std::max<int16_t>(*max, int16_t(v));
    *min = std::min<int16_t>(*min, int16_t(v));
  }
}

// Like GetSampleProjectionYconst, but a run that ends close to row y also gets the length of the
// run beyond a small gap, so a stroke broken near the centre row still counts as long.
void CRecogRoutines::GetSampleProjectionYconstT(int x1, int x2, int y, int16_t* p, int16_t* max, int16_t* min,
                                                int g, int k) const {
  *max = 0;
  *min = 4095;
  auto blackAt = [&](int x, int row) {
    int16_t s = int16_t(row), e = 0;
    if (row < 0) return 0;
    return m_rle.GetYSectionForPoint(x, &s, &e) == 0 ? e - s : 0;
  };
  for (int x = x1; x < x2; ++x) {
    int16_t s = int16_t(y), e = 0;
    const bool ink = m_rle.GetYSectionForPoint(x, &s, &e) == 0;
    int v = ink ? e - s : 0;
    // With y = 50, a run from 48 to 53, k = 6 and g = 4, both ends are nearer than k, so rows 44
    // and 57 are probed and their runs added. The tests also apply when row y is paper, so such a
    // column can still gain length.
    if (y - s < k) v += blackAt(x, s - g);
    if (e - y < k) v += blackAt(x, e + g);
    p[x - x1] = int16_t(v);
    *max = std::max<int16_t>(*max, int16_t(v));
    *min = std::min<int16_t>(*min, int16_t(v));
  }
}

void CRecogRoutines::GetSkewSampleProjection(QZRECT r, int16_t* p, int16_t* max, int16_t* min, int d) const {
  *max = 0;
  *min = 4095;
  const int w = r.right - r.left, h = r.bottom - r.top;
  for (int i = 0; i < w; ++i) {
    // The sample row moves along the rectangle's diagonal, downwards for d >= 0 and upwards
    // otherwise. Multiplying before dividing keeps the slope: with w = 10 and h = 20, column 5
    // samples 10 rows from the start.
    const int y = d >= 0 ? r.top + i * h / w : r.top + h - i * h / w;
    int16_t s = int16_t(y), e = 0;
    const int v = m_rle.GetYSectionForPoint(r.left + i, &s, &e) == 0 ? e - s : 0;
    p[i] = int16_t(v);
    *max = std::max<int16_t>(*max, int16_t(v));
    *min = std::min<int16_t>(*min, int16_t(v));
  }
}

namespace {

// The two strokes of a sharp or natural in a half's column profile: p1 the
// first maximum of the left half of the columns, p2 the maximum of the
// right half, hw winning when it holds it, otherwise the rightmost.
void Strokes(const int16_t* c, int hw, int n, int* p1, int* p2) {
  *p1 = 0;
  for (int i = 1; i < std::min(hw, n); ++i)
    if (c[i] > c[*p1]) *p1 = i;
  *p2 = std::min(hw, n - 1);
  // The strict comparison while scanning from the right lets the rightmost of equal maxima win.
  // The limits against n keep both indices inside the buffer when the rectangle has fewer than 2 *
  // hw columns.
  for (int i = std::min(2 * hw, n) - 1; i > hw; --i)
    if (c[i] > c[*p2]) *p2 = i;
}

// Walks from column p left (while above lo) and right (while below hi) as
// long as the column passes; the ends l and r of the walk.
template <class Pass>
void Walk(const int16_t* c, int p, int lo, int hi, Pass pass, int* l, int* r) {
  // The ends are the first failing columns, or the limits. For counts 1, 7, 9, 7, 1 with a pass
  // above 5 and p = 2 the walk gives 0 and 4, a width of 4. If column p itself fails, both ends
  // are p and the width is 0.
  int i = p;
  while (i > lo && pass(c[i])) --i;
  *l = i;
  i = p;
  while (i < hi && pass(c[i])) ++i;
  *r = i;
}

// The two limits are nested, so a thin stroke earns both points. With hw = 16 they are 8 and 6:
// width 7 scores 1 and width 6 scores 2. needPositive denies points to a walk that failed at its
// first column.
int StrokeWidthPoints(int w, int q4, int q8, bool needPositive) {
  int s = 0;
  if ((!needPositive || w > 0) && w <= q4 + 4) ++s;
  if ((!needPositive || w > 0) && w <= q8 + 4) ++s;
  return s;
}

}  // namespace

// Expects a left stroke that is stronger below the centre row yc and a right stroke that is
// stronger above it, both set in from the sides, with two bars across. yc is a page row, while a
// is a row offset from the rectangle's top. proj must have room for the larger of the width and
// the height.
int CRecogRoutines::CheckForSharpInRectangle(QZRECT r, QZRECT* out, int16_t yc, int16_t hw, int16_t a, int16_t H,
                                             int16_t* proj) const {
  const int L = r.left, T = r.top, R = r.right, B = r.bottom, h = B - T, n = R - L;
  const int q4 = hw >> 2, q8 = hw >> 3;
  if (n <= 0 || h <= 0 || hw <= 0) return 0;
  Profile pr;
  int32_t total;
  // Entry 0 of proj is column l. The profile is returned by value, so a caller's copy keeps its
  // mean and maximum when the next projection reuses pr and proj.
  auto columns = [&](int l, int t, int rr, int b) {
    QZRECT q{int16_t(l), int16_t(t), int16_t(rr), int16_t(b)};
    m_rle.GetVerticalProjection(&q, &pr.mn, &pr.mx, &pr.mean, proj, m_rle.ColBuffer(), &total);
    pr.n = rr - l;
    return pr;
  };
  auto rows = [&](int l, int t, int rr, int b) {
    QZRECT q{int16_t(l), int16_t(t), int16_t(rr), int16_t(b)};
    m_rle.GetHorizontalProjection(&q, &pr.mn, &pr.mx, &pr.mean, proj, m_rle.RowBuffer());
    pr.n = b - t;
    return pr;
  };
  if (!Contrast(columns(L, T, R, T + h / 3), 1) || !Contrast(columns(L, B - h / 3, R, B), 1)) return 0;
  // A blank row in the middle half rules the sharp out. With h = 40 these are the rows from T + 10
  // up to B - 10.
  rows(L, T + h / 4, R, B - h / 4);
  for (int i = 0; i < pr.n; ++i)
    if (proj[i] == 0) return 0;

  int s = 0;
  // Upper half.
  Profile up = columns(L, T, R, yc);
  if (!Contrast(up, 1)) return 0;
  int p1, p2;
  Strokes(proj, hw, n, &p1, &p2);
  // The right stroke may be up to twice the left one and at most 2 shorter. Counts of 20 and 24
  // pass, 20 and 41 do not. The lower half applies the mirrored rule without the allowance of 2.
  if (proj[p1] <= proj[p2] + 2 && proj[p2] <= 2 * proj[p1]) s += 5;
  // The peaks must stand clear of the sides and of the middle: with hw = 16 the left one lies in
  // columns 4 to 13 and the right one in 20 to 28.
  if (q4 <= p1 && p1 <= hw - q4 + 1) s += 2;
  if (hw + q4 <= p2 && p2 <= 2 * hw - q4) s += 2;
  {
    // The upper strokes are measured halfway between mean and maximum, the lower ones at the mean
    // itself. A mean of 8 and a maximum of 20 give a threshold of 14 here.
    const int t = (up.mean + up.mx) >> 1;
    int l1, r1, l2, r2;
    Walk(proj, p1, 0, std::min<int>(hw, n - 1), [&](int v) { return v > t; }, &l1, &r1);
    s += StrokeWidthPoints(r1 - l1, q4, q8, true);
    if (l1 >= q8) s += 2;
    Walk(proj, p2, hw, std::min(2 * hw, n - 1), [&](int v) { return v >= t; }, &l2, &r2);
    s += StrokeWidthPoints(r2 - l2, q4, q8, true);
    if (r2 <= 2 * hw - q8) s += 2;
  }
  // Lower half.
  Profile down = columns(L, yc, R, B);
  if (!Contrast(down, 1)) return 0;
  int p1d, p2d;
  Strokes(proj, hw, n, &p1d, &p2d);
  if (proj[p2d] <= proj[p1d] && proj[p1d] <= 2 * proj[p2d]) s += 5;
  if (q4 <= p1d && p1d <= hw - q4) s += 2;
  if (hw + q4 <= p2d && p2d <= 2 * hw - q4) s += 2;
  {
    const int t = down.mean;
    int l1, r1, l2, r2;
    Walk(proj, p1d, 0, std::min<int>(hw, n - 1), [&](int v) { return v >= t; }, &l1, &r1);
    s += StrokeWidthPoints(r1 - l1, q4, q8, false);
    if (l1 >= q8) s += 2;
    Walk(proj, p2d, hw, std::min(2 * hw, n - 1), [&](int v) { return v >= t; }, &l2, &r2);
    s += StrokeWidthPoints(r2 - l2, q4, q8, true);
    if (r2 <= 2 * hw - q8) s += 2;
  }
  // The middle band between the strokes.
  {
    // The inner peaks of both halves bound the band, so that it holds bars rather than strokes. It
    // can be empty in a narrow rectangle, hence the test of band.n below.
    Profile band = columns(L + std::max(p1, p1d), yc - (a >> 2), L + std::min(p2, p2d), yc + (a >> 2));
    if (band.mn + (band.mx >> 3) < band.mx) s += 2;
    int below = 0;
    for (int i = 0; i < band.n; ++i) below += proj[i] < band.mean;
    if (band.n > 0 && 2 * below >= band.n) s += 2;
  }
  // The two bars.
  {
    Profile all = rows(L, T, R, B);
    // Accepts a heavy row one above or below the expected one. With a = 30 and H = 40 the bars are
    // sought around offsets 25 and 35 from the top.
    auto anyAbove = [&](int i) {
      for (int k = i - 1; k <= i + 1; ++k)
        if (k >= 0 && k < all.n && proj[k] > all.mean) return true;
      return false;
    };
    if (anyAbove(a - (H >> 3))) s += 2;
    if (anyAbove(a + (H >> 3))) s += 2;
  }
  // Runs through the centre row.
  {
    int16_t m, lo;
    GetSampleProjectionYconstT(L, R, yc, proj, &m, &lo, 4, H >> 3);
    // The points build up in stages: 8 needs two separate long runs, one in each half, with a
    // column under about three quarters of the maximum between them. With H = 40 the longest run
    // must lie between 10 and 35; a longest run of 24 asks for a column below 18.
    if (m >= H >> 2) {
      int pts = 1;
      if (m <= (H >> 3) + (H >> 1) + (H >> 2)) {
        pts = 2;
        const int p = zv_FindVal_max(proj, n, m, m >> 2), q = zv_FindVal_max_toleft(proj, n - 1, m, m >> 2);
        if (p != q) {
          pts = 3;
          if (p <= n >> 1) {
            pts = 4;
            if (n >> 1 <= q) {
              pts = 5;
              for (int i = std::max(p, 0); i < q; ++i)
                if (proj[i] < (m >> 1) + (m >> 2)) {
                  pts = 8;
                  break;
                }
            }
          }
        }
      }
      s += pts;
    }
  }
  if (s < 34) return 0;
  *out = r;
  // The lowest accepted sum, 34, gives 1000 / 27 = 37, so an accepted sharp always returns more
  // than 0.
  return (1000 * s - 33000) / 27;
}

int CRecogRoutines::CheckForFlatInRectangle(QZRECT r, QZRECT* out, int16_t yc, int16_t H, int16_t* proj) const {
  const int L = r.left, T = r.top, R = r.right, B = r.bottom, W = R - L;
  const int q = H >> 2, e = H >> 3;
  if (W <= 0 || B <= T) return 0;
  Profile pr;
  int32_t total;
  auto columns = [&](int l, int t, int rr, int b) {
    QZRECT qr{int16_t(l), int16_t(t), int16_t(rr), int16_t(b)};
    m_rle.GetVerticalProjection(&qr, &pr.mn, &pr.mx, &pr.mean, proj, m_rle.ColBuffer(), &total);
    pr.n = rr - l;
    return pr;
  };
  auto rows = [&](int l, int t, int rr, int b) {
    QZRECT qr{int16_t(l), int16_t(t), int16_t(rr), int16_t(b)};
    m_rle.GetHorizontalProjection(&qr, &pr.mn, &pr.mx, &pr.mean, proj, m_rle.RowBuffer());
    pr.n = b - t;
    return pr;
  };
  // A half whose mean equals an extreme has no usable contrast. This is a weaker demand than
  // Contrast makes.
  for (Profile half : {columns(L, T, R, yc), columns(L, yc, R, B)})
    if (half.mean == half.mx || half.mean == half.mn) return 0;

  int s = 0, ws = 0;
  bool stemTop = false;
  {
    // The strip starts H / 4 above the rectangle and omits its right quarter, to find a stem
    // rising out of the top left.
    const Profile top = columns(L, T - q, R - (W >> 2), T + e);
    const int w = top.n;
    const int p = zv_FindVal_max(proj, w, top.mx, 3);
    const int lim = w - e - (H >> 4);
    // A peak far to the right is no stem. With w = 20 and H = 32, lim is 14, so a peak at 15 earns
    // nothing and one at 6 is measured. The extra conditions still admit a peak near the left in a
    // very narrow strip, where lim may be 0 or less.
    if (p >= 0 && !(p >= lim && (p > 4 || lim > 4) && p >= w >> 2)) {
      const int v = proj[p];
      if (v > top.mean + 1 && v > (e + q) / 3) {
        s = v >= H >> 4 ? 4 : 2;
        const int t = (top.mx + top.mean) >> 1;
        for (int i = p; i >= 1 && proj[i] >= t; --i) ++ws;
        for (int i = p; i < w && proj[i] > t; ++i) ++ws;
        if (w >> 3 <= ws && ws <= w >> 1) s += 2;
        stemTop = true;
      } else {
        s = 2;
      }
    }
  }
  int mono = 0;
  {
    const Profile all = columns(L, T, R, B);
    const int p = std::max(zv_FindVal_max(proj, W, all.mx, 1), 0);
    if (p <= W >> 2) s += 3;
    int ws2 = 0;
    for (int i = p; i >= 1 && proj[i] > all.mean; --i) ++ws2;
    for (int i = p; i < W && proj[i] > all.mean; ++i) ++ws2;
    if (W >> 3 <= ws2 && ws2 <= (W >> 2) + (W >> 3)) s += 2;
    // The stem must be about equally wide in the top strip and in the whole rectangle: with ws =
    // 4, ws2 may be 3 to 8.
    if (stemTop && ws2 <= 2 * ws && ws < 2 * ws2) s += 2;
    const int b = (W >> 1) + (W >> 3);
    // mono stays 1 when the counts do not rise over the last columns; for W = 24 these are columns
    // 15 to 23. It is settled here because the next projection overwrites proj, though its points
    // are added later.
    mono = 1;
    for (int i = 1; i < (W >> 1) - (W >> 3); ++i)
      if (b + i < W && proj[b + i] > proj[b + i - 1]) mono = 0;
  }
  {
    const Profile right = columns((L + R) >> 1, T, R, B);
    s += 2 * mono;
    if (((B - T) >> 1) <= (right.mean + right.mx) >> 2) ++s;
  }
  {
    // Counts rows with less than half the width in ink. It reads proj, so it must follow directly
    // on the rows call that produced p.
    auto narrowRows = [&](const Profile& p) {
      int c = 0;
      for (int i = 0; i < p.n; ++i) c += proj[i] < (W >> 1);
      return c;
    };
    const Profile upper = rows(L, T, R, yc);
    const int h1 = upper.n, c1 = narrowRows(upper);
    if (h1 >> 2 <= c1 && c1 <= h1 - (h1 >> 2)) ++s;
    const Profile lower = rows(L, yc, R, B);
    const int h2 = lower.n, c2 = narrowRows(lower);
    if (h2 >> 2 <= c2 && c2 <= h2 - (h2 >> 2)) ++s;
    const Profile above = rows(L, T - q, R, T);
    const int c3 = narrowRows(above);
    if (c3 >= q >> 1) ++s;
    if (above.mean < (upper.mean + lower.mean) >> 1) s += 2;
  }
  {
    int16_t m, lo;
    GetSampleProjectionYconstT(L, R, yc, proj, &m, &lo, 3, e);
    if (m >= q) {
      int pts = 1;
      if (m <= (H >> 1) + q) {
        pts = 2;
        int16_t m2, lo2;
        // Samples again without bridging gaps, replacing the earlier runs in proj. The right half
        // must stay below about three quarters of the new maximum, yet a column in the last
        // quarter must exceed twice the minimum plus 1 for the full 6 points.
        GetSampleProjectionYconst(L, R, yc, proj, &m2, &lo2);
        bool reaches = false;
        for (int i = W >> 1; i < W; ++i) reaches |= proj[i] >= (m2 >> 1) + (m2 >> 2);
        if (!reaches) {
          pts = 3;
          for (int i = (W >> 1) + (W >> 2); i < W; ++i)
            if (proj[i] > 2 * lo2 + 1) {
              pts = 6;
              break;
            }
        }
      }
      s += pts;
    }
  }
  if (s < 19) return 0;
  *out = r;
  // The lowest accepted sum, 19, gives 111, and the highest the tests above can reach, 27, gives
  // 1000.
  return (1000 * s - 18000) / 9;
}

// Follows the steps of CheckForSharpInRectangle with the strokes' strengths reversed: left
// stronger above the centre row, right stronger below. It has no test of blank middle rows and
// none of runs through the centre row.
int CRecogRoutines::CheckForNaturalInRectangle(QZRECT r, QZRECT* out, int16_t yc, int16_t hw, int16_t a, int16_t H,
                                               int16_t* proj) const {
  const int L = r.left, T = r.top, R = r.right, B = r.bottom, h = B - T, n = R - L;
  const int q4 = hw >> 2, q8 = hw >> 3;
  if (n <= 0 || h <= 0 || hw <= 0) return 0;
  Profile pr;
  int32_t total;
  auto columns = [&](int l, int t, int rr, int b) {
    QZRECT q{int16_t(l), int16_t(t), int16_t(rr), int16_t(b)};
    m_rle.GetVerticalProjection(&q, &pr.mn, &pr.mx, &pr.mean, proj, m_rle.ColBuffer(), &total);
    pr.n = rr - l;
    return pr;
  };
  if (!Contrast(columns(L, T, R, T + h / 3), 1) || !Contrast(columns(L, B - h / 3, R, B), 1)) return 0;
  int s = 0;
  const Profile up = columns(L, T, R, yc);
  if (!Contrast(up, 1)) return 0;
  int p1, p2;
  Strokes(proj, hw, n, &p1, &p2);
  if (proj[p2] < proj[p1]) s += 5;
  if (p1 <= hw - q4) s += 2;
  if (p2 >= hw + q4) s += 2;
  {
    const int t = (up.mean + up.mx) >> 1;
    int l1, r1, l2, r2;
    Walk(proj, p1, 0, std::min<int>(hw, n - 1), [&](int v) { return v > t; }, &l1, &r1);
    s += StrokeWidthPoints(r1 - l1, q4, q8, true);
    // Here the stroke has to reach the rectangle's side, where a sharp's must stay clear of it.
    // The matching test on the right can only pass when the rectangle has at least 2 * hw columns.
    if (l1 == 0) s += 2;
    Walk(proj, p2, hw, std::min(2 * hw, n - 1), [&](int v) { return v >= t; }, &l2, &r2);
    s += StrokeWidthPoints(r2 - l2, q4, q8, true);
    if (r2 >= 2 * hw - 1) s += 2;
  }
  const Profile down = columns(L, yc, R, B);
  if (!Contrast(down, 1)) return 0;
  int p1d, p2d;
  Strokes(proj, hw, n, &p1d, &p2d);
  if (proj[p1d] < proj[p2d]) s += 5;
  if (p1d <= hw - q4) s += 2;
  if (p2d >= hw + q4) s += 2;
  {
    const int t = down.mean;
    int l1, r1, l2, r2;
    Walk(proj, p1d, 0, std::min<int>(hw, n - 1), [&](int v) { return v >= t; }, &l1, &r1);
    s += StrokeWidthPoints(r1 - l1, q4, q8, false);
    if (l1 == 0) s += 2;
    Walk(proj, p2d, hw, std::min(2 * hw, n - 1), [&](int v) { return v >= t; }, &l2, &r2);
    s += StrokeWidthPoints(r2 - l2, q4, q8, true);
    if (r2 >= 2 * hw - 1) s += 2;
  }
  {
    const Profile band = columns(L + std::max(p1, p1d), yc - (a >> 2), L + std::min(p2, p2d), yc + (a >> 2));
    if (band.mn + (band.mx >> 3) < band.mx) s += 2;
    int below = 0;
    for (int i = 0; i < band.n; ++i) below += proj[i] < band.mean;
    if (band.n > 0 && 2 * below >= band.n) s += 2;
  }
  {
    QZRECT q{int16_t(L), int16_t(T), int16_t(R), int16_t(B)};
    m_rle.GetHorizontalProjection(&q, &pr.mn, &pr.mx, &pr.mean, proj, m_rle.RowBuffer());
    auto anyAbove = [&](int i) {
      for (int k = i - 1; k <= i + 1; ++k)
        if (k >= 0 && k < h && proj[k] > pr.mean) return true;
      return false;
    };
    if (anyAbove(a - (H >> 3))) s += 2;
    if (anyAbove(a + (H >> 3))) s += 2;
  }
  if (s <= 28) return 0;
  *out = r;
  // The lowest accepted sum, 29, gives 1000 / 24 = 41.
  return (1000 * s - 28000) / 24;
}
