// The numbers of a numeric time signature: the signature is split at the
// stave's middle line, each half fitted to its ink and read digit by
// digit with fixed rules on row and column profiles of parts of the digit
// and on the shape of its holes; only musically allowed numbers are kept.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/symbols/SignatureProfiles.h"

using sigprof::Cols;
using sigprof::Rows;

namespace {

// A negative entry ends each table, and Allowed stops on it, so the trailing -1 must stay. A value
// absent here, such as 7, 10 or 11 above, is turned into 0 by NumTSRecognize.
const int16_t uprval[] = {1, 2, 3, 4, 5, 6, 8, 9, 12, -1};
const int16_t lwrval[] = {2, 4, 8, 16, -1};

bool Allowed(const int16_t* table, int v) {
  for (; *table >= 0; ++table)
    if (*table == v) return true;
  return false;
}

typedef std::vector<int16_t> Vec;

// Rounded mean over [a, b] inclusive; 0 when the range is empty.
int Mean(const Vec& p, int a, int b) {
  // Clamping lets callers pass ranges worked out from H and m that run off the profile; a range
  // wholly outside becomes empty.
  a = std::max(a, 0), b = std::min(b, int(p.size()) - 1);
  if (b < a) return 0;
  long s = 0;
  for (int i = a; i <= b; ++i) s += p[size_t(i)];
  const int n = b - a + 1;
  // Adding n / 2 before the division rounds halves up for the non-negative sums used here: 7 over
  // 2 entries gives (7 + 1) / 2 = 4.
  return int((s + n / 2) / n);
}
// Index of the smallest (largest) value over [a, b], the first on ties; -1
// when empty.
int ArgMin(const Vec& p, int a, int b) {
  a = std::max(a, 0), b = std::min(b, int(p.size()) - 1);
  int k = -1;
  // The strict comparison keeps the first index on a tie, so a flat stretch is represented by its
  // start.
  for (int i = a; i <= b; ++i)
    if (k < 0 || p[size_t(i)] < p[size_t(k)]) k = i;
  return k;
}
int ArgMax(const Vec& p, int a, int b) {
  a = std::max(a, 0), b = std::min(b, int(p.size()) - 1);
  int k = -1;
  for (int i = a; i <= b; ++i)
    if (k < 0 || p[size_t(i)] > p[size_t(k)]) k = i;
  return k;
}
// An empty range yields 0, the same as a real zero. Checks for which an empty range must mean
// failure therefore test ArgMin >= 0 first.
int Min(const Vec& p, int a, int b) {
  const int k = ArgMin(p, a, b);
  return k < 0 ? 0 : p[size_t(k)];
}
int Max(const Vec& p, int a, int b) {
  const int k = ArgMax(p, a, b);
  return k < 0 ? 0 : p[size_t(k)];
}
int At(const Vec& p, int i) { return i >= 0 && i < int(p.size()) ? p[size_t(i)] : 0; }

// The projection tests of the digits (1 pass, 0 fail).
int HPCheck2(const Vec& p, int H, int W) {
  // The bottom quarter must be wide, as the foot of a 2 is. With H = 40 and W = 24, rows 30 to 39
  // must average at least (72 + 4) / 8 = 9.
  const int a = (3 * H + 2) / 4;
  return a < H && Mean(p, a, H - 1) >= (3 * W + 4) / 8;
}
// The first and last rows are left out of the means. The foot may be one weaker than the top: for
// W2 = 12 the limits are 3 at the top and 2 at the bottom.
int LHPCheck2(const Vec& p, int H, int W2) {
  const int q = (H + 2) / 4, a = (3 * H + 2) / 4;
  const int m1 = q > 1 ? Mean(p, 1, q) : 0, m2 = a < H - 2 ? Mean(p, a, H - 2) : 0;
  return m1 >= (W2 + 2) / 4 && m2 >= (W2 + 2) / 4 - 1;
}
// m is the row of levMid counted from the top of the rectangle. The right half must be inked at
// the top and in the last eighth, yet thin out to about 3/8 of its width somewhere between m and
// that eighth.
int RHPCheck2(const Vec& p, int H, int W2, int m) {
  const int q = (H + 2) / 4, a = (7 * H + 4) / 8;
  const int m1 = q > 0 ? Mean(p, 0, q) : 0, m2 = a < H - 1 ? Mean(p, a, H - 1) : 0;
  return m1 > (W2 + 4) / 8 && m2 > (W2 + 2) / 4 && ArgMin(p, m + (H >> 6), a) >= 0 &&
         Min(p, m + (H >> 6), a) <= (3 * W2 + 4) / 8;
}
// The middle columns of the lower half must come close to its fullest column. For H = 40, h is 20,
// so their mean may lie at most 8 below mx.
int LVPCheck2(const Vec& p, int W, int h, int mx) {
  const int a = W >> 2, b = 3 * W / 4;
  return a < b && Mean(p, a, b) >= mx - (2 * h) / 5;
}
int VPCheck3689(const Vec& p, int W, int H, int mx) {
  // Too many columns at full height mean a solid block rather than a digit with holes: for W = 24,
  // more than 13 such columns fail.
  int full = 0;
  for (int i = 0; i < W; ++i) full += At(p, i) == H;
  if (full > (2 * W + 2) / 4 + 1 || mx < (4 * H + 2) / 5) return 0;
  const int lp = ArgMax(p, 0, W >> 1), rp = ArgMax(p, (W >> 1) + 1, W - 1);
  if (lp < 0 || rp < 0) return 0;
  // Both sides must have a tall column with a clear dip between them. For H = 40 the lower peak
  // may be 16 below mx, and the valley must lie at least 12 below that peak.
  const int mn = std::min(At(p, lp), At(p, rp)), v = Min(p, lp, rp);
  return mx - mn <= (2 * H + 2) / 5 && mn - v >= (3 * H + 5) / 10;
}
// The two rows next to m and those at the ends are skipped, so the means describe the right-hand
// strokes above and below the waist. The bottom quarter is tested again with a weaker limit.
int RHPCheck3689(const Vec& p, int H, int W2, int m) {
  const int m1 = m - 2 > 2 ? Mean(p, 2, m - 2) : 0;
  const int m2 = m + 2 < H - 2 ? Mean(p, m + 2, H - 2) : 0;
  const int a = (3 * H + 2) / 4, m3 = a < H - 2 ? Mean(p, a, H - 2) : 0;
  return m1 >= (W2 + 2) / 4 && m2 >= (W2 + 2) / 4 && m3 > (W2 + 4) / 8;
}
int LHPCheck3689(const Vec& p, int H, int W2) {
  const int q = (H + 2) / 4, a = (3 * H + 2) / 4;
  const int m1 = q > 2 ? Mean(p, 2, q) : 0, m2 = a < H - 2 ? Mean(p, a, H - 2) : 0;
  return m1 >= (W2 + 2) / 4 && m2 >= (W2 + 2) / 4;
}
// A 6 is open at the upper right, so the right half must nearly run out of ink between the quarter
// row and m: at most 2 when W2 = 12.
int RHPCheck6(const Vec& p, int H, int W2, int m) {
  return ArgMin(p, H >> 2, m) >= 0 && Min(p, H >> 2, m) <= (W2 + 2) / 5;
}
// The left half of an 8 never runs thin in the middle rows; a 3 does, which is how the caller
// tells them apart.
int LHPCheck8(const Vec& p, int H, int W2) {
  return ArgMin(p, (H + 2) / 4, (3 * H + 2) / 4) >= 0 && Min(p, (H + 2) / 4, (3 * H + 2) / 4) > (W2 + 4) / 8;
}
// Looks for a waist: a fall followed later by a rise, with flat rows allowed between them. The
// values 5, 4, 4, 6 pass at the last step.
int LLHPCheck8(const Vec& p, int H) {
  bool fell = false;
  for (int i = (H + 2) / 4; i < (3 * H + 2) / 4; ++i) {
    if (At(p, i + 1) < At(p, i)) fell = true;
    else if (fell && At(p, i) < At(p, i + 1)) return 1;
  }
  return 0;
}
// The right stroke of a 9 is unbroken, so the emptiest middle row of the rightmost quarter may
// miss only half the mean. With W4 = 6 and mean = 5, its value must be at least 3.
int RRHPCheck9(const Vec& p, int H, int W4, int mean) {
  return W4 - Min(p, (H + 2) / 4, (3 * H + 2) / 4) <= (mean + 1) / 2;
}
// Only steps that go the same way twice in a row count. A rise after a fall passes at once, so
// counted rises precede the falls; the check fails just for a single hump of at least three rises
// and three falls.
int RLHPCheck9(const Vec& p, int H) {
  int rises = 0, falls = 0;
  bool fell = false;
  for (int i = (H + 2) / 4; i < (3 * H + 2) / 4 - 1; ++i) {
    const int a = At(p, i), b = At(p, i + 1), c = At(p, i + 2);
    if (a < b && b < c) {
      if (fell) return 1;
      ++rises;
    } else if (a > b && b > c) {
      ++falls;
      fell = true;
    }
  }
  return !(rises >= 3 && falls >= 3);
}
// The left half must thin out in the middle, with its peaks well apart. For H = 40 the upper peak
// must be at row 15 or above and the lower one at row 25 or below.
int LHPCheck5(const Vec& p, int H, int W2, int m) {
  const int lo = std::min(Min(p, H >> 2, m), Min(p, m, (3 * H + 2) / 4));
  if (lo > (3 * W2 + 4) / 8) return 0;
  const int k1 = ArgMax(p, H >> 3, m - (H >> 3)), k2 = ArgMax(p, m + (H >> 3), (7 * H + 4) / 8);
  return k1 >= 0 && k2 >= 0 && k1 <= (3 * H + 4) / 8 && k2 >= (5 * H + 4) / 8;
}
// The mirror of the gap test for a 6, with a slightly looser limit: the right half must thin out
// above the middle. H >> 6 is 0 below 64 rows, so m itself is then included.
int RHPCheck5(const Vec& p, int H, int W2, int m) {
  return ArgMin(p, H >> 2, m - (H >> 6)) >= 0 && Min(p, H >> 2, m - (H >> 6)) <= (W2 + 2) / 4;
}
// Near the top the diagonal of a 4 has not yet reached the leftmost quarter, so little ink is
// expected there. An empty range counts as 0 and passes.
int LLHPCheck4(const Vec& p, int H, int W4, int m) {
  const int a = (H + 4) / 8, b = m >> 1;
  return (a < b ? Mean(p, a, b) : 0) <= (W4 + 1) / 2;
}
int HPCheck4(const Vec& p, int H, int W, int m) {
  const int h8 = (H + 4) / 8, a = m + h8, e = H - h8 - 1;
  if ((a < e ? Mean(p, a, e) : 0) < (H + 2) / 4 && (m < a - 1 ? Mean(p, m, a - 1) : 0) < (H + 1) / 2) return 0;
  // A stem is wider than an eighth of W but no more than about three quarters of it. Three bands
  // near the foot are tried because a single one may be empty in a small digit or disturbed; one
  // hit is enough.
  auto stem = [&](int v) { return v > (W + 4) / 8 && v <= (3 * W + 2) / 4; };
  const int s1 = 7 * H / 8, e1 = 11 * H / 12, s2 = 5 * H / 6, e2 = 7 * H / 8;
  if (!(s1 < e1 && stem(Mean(p, s1, e1))) && !(s2 < e2 && stem(Mean(p, s2, e2))) && !stem(Min(p, H - 5, H - 1)))
    return 0;
  // The crossbar must show as at least one row of about 5/9 of the width: 15 for W = 27.
  return Max(p, a, e) >= (5 * W + 4) / 9;
}
int HPCheck1(const Vec& p, int H, int W, int m, int u) {
  const int h10 = (H + 5) / 10;
  const int a1 = h10, b1 = m - h10, a2 = m + h10, b2 = H - h10 - 1;
  // The tenth of H around m and at both ends is left out. The part above must be wider than the
  // part below by more than half of u, as the flag of a 1 makes it, while the stem below keeps its
  // width to within W / 8.
  const int M1 = a1 < b1 ? Mean(p, a1, b1) : 0, M2 = a2 < b2 ? Mean(p, a2, b2) : 0;
  return M1 >= (H + 4) / 8 && M2 >= (H + 4) / 8 && M2 + (u >> 1) < M1 && Max(p, a2, b2) - Min(p, a2, b2) <= W >> 3;
}

}  // namespace

namespace {

// The run of one colour holding (x, y) along its row (vertical false) or
// column: true for ink; [s, e) the run, clipped to the page.
bool RunAt(const CRecogRoutines& rr, int x, int y, bool vertical, int* s, int* e) {
  const int W = rr.m_pageHeader->width, Hp = rr.m_pageHeader->height;
  // A point off the page reads as a one-cell paper run, so callers can probe past the border
  // without tests of their own.
  if (x < 0 || y < 0 || x >= W || y >= Hp) {
    *s = vertical ? y : x, *e = *s + 1;
    return false;
  }
  // a carries the coordinate in and the start of the section out, so it must be set before the
  // call.
  int16_t a = int16_t(vertical ? y : x), b = 0;
  const int limit = vertical ? Hp : W;
  const int paper = vertical ? rr.m_rle.GetYSectionForPoint(x, &a, &b) : rr.m_rle.GetXSectionForPoint(&a, &b, y);
  if (a == b) {  // past the last ink of the line: paper to its end
    *s = a, *e = limit;
    // If the returned start lies beyond the point asked for, the paper run is taken from 0 so that
    // it still holds the point.
    if (*s > (vertical ? y : x)) *s = 0;
    return false;
  }
  *s = a, *e = b;
  return paper == 0;
}
bool Black(const CRecogRoutines& rr, int x, int y) {
  int s, e;
  return RunAt(rr, x, y, false, &s, &e);
}

}  // namespace

void CRecogRoutines::NTSGetLevels(QZRECT* rect, QZRECT* upperRect, QZRECT* lowerRect, int16_t* levels) {
  StaveVCut a{}, b{};
  a.x = rect->left;
  b.x = rect->right - 1;
  if (m_signatureStave) {
    m_cuts.GetStaveCutForDescr(a, *m_signatureStave);
    m_cuts.GetStaveCutForDescr(b, *m_signatureStave);
  } else {
    m_cuts.GetStaveCut(a);
    m_cuts.GetStaveCut(b);
  }
  // Averaging the line rows at the left and right edges allows for a sloping stave. The row of the
  // middle line then belongs to both halves, since upperRect ends just after it and lowerRect
  // starts on it.
  for (int i = 0; i < 5; ++i) levels[i] = int16_t((a.y[i] + b.y[i]) >> 1);
  *upperRect = {rect->left, rect->top, rect->right, int16_t(levels[2] + 1)};
  *lowerRect = {rect->left, levels[2], rect->right, rect->bottom};
}

// Returns 1 only when both numbers are kept. With a result of 0 one of the outputs may still hold
// a number that was read.
int CRecogRoutines::NumTSRecognize(QZRECT* rect, int16_t* upper, int16_t* lower, int16_t* scratch) {
  *upper = *lower = 0;
  if (!m_pageDescr && !m_signatureStave) return 0;
  int16_t lv[5];
  QZRECT U, L;
  NTSGetLevels(rect, &U, &L, lv);
  // The width is fitted first because NTSShrinkRect accepts a row only if one run covers the whole
  // width of the rectangle.
  NTSExpandOrShrinkRect(&U);
  NTSShrinkRect(&U);
  NTSExpandOrShrinkRect(&L);
  NTSShrinkRect(&L);
  // Each half gets three neighbouring stave lines; the middle one, lv[1] or lv[3], is what the
  // digit tests take as the digit's waist.
  int up = NTSNumberRecognize(&U, scratch, lv[0], lv[1], lv[2]);
  int lo = NTSNumberRecognize(&L, scratch, lv[2], lv[3], lv[4]);
  if (up > 0 && !Allowed(uprval, up)) up = 0;
  // None of 3, 6 and 9 is allowed below, so such a reading is taken as the similar-looking 8
  // rather than dropped.
  if (lo == 3 || lo == 6 || lo == 9) lo = 8;
  if (lo > 0 && !Allowed(lwrval, lo)) lo = 0;
  *upper = int16_t(std::max(up, 0));
  *lower = int16_t(std::max(lo, 0));
  return *upper != 0 && *lower != 0 ? 1 : 0;
}

void CRecogRoutines::NTSExpandOrShrinkRect(QZRECT* rect) {
  const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom, W = r - l, H = b - t;
  if (W <= 0 || H < 4) return;
  const int g = (H + 4) / 8, ym = (t + b) >> 1, pu = t + (H >> 2), pl = b - (H >> 2);
  const int pageW = m_pageHeader->width;
  // A column is empty in one half when the paper run through the probe row spans beyond both
  // limits. For H = 40 the upper probe is t + 10, and the run must start above t + 5 and end past
  // t + 15.
  auto empty = [&](int x, int probe, int from, int to) {
    int s, e;
    if (RunAt(*this, x, probe, true, &s, &e)) return false;
    return s < from && e > to;
  };
  auto emptyU = [&](int x) { return empty(x, pu, t + g, ym - g); };
  auto emptyL = [&](int x) { return empty(x, pl, ym + g, b - g); };
  // count is the net number of columns gained. The shrinking loops come first, and growth then
  // takes back columns that are empty in one half but inked in the other. Growth stops at W
  // columns beyond each old edge.
  int count = 0, L = l, R = r - 1;
  while (L < r - 1 && emptyU(L)) ++L, --count;
  while (L < r - 1 && emptyL(L)) ++L, --count;
  while (L > 0 && L > l - W && !emptyU(L - 1)) --L, ++count;
  while (L > 0 && L > l - W && !emptyL(L - 1)) --L, ++count;
  while (R > L && emptyU(R)) --R, --count;
  while (R > L && emptyL(R)) --R, --count;
  while (R + 1 < pageW && R < r - 1 + W && !emptyU(R + 1)) ++R, ++count;
  while (R + 1 < pageW && R < r - 1 + W && !emptyL(R + 1)) ++R, ++count;
  const int nw = R + 1 - L;
  // A change of about a fifth of the width is accepted, 4 columns for W = 20, and so is larger
  // growth while the result stays narrower than tall. Otherwise the rectangle is left alone, as a
  // neighbouring symbol may have been drawn in.
  if (std::abs(count) <= (W + 2) / 5 || (count > 0 && nw < H)) {
    rect->left = int16_t(L);
    rect->right = int16_t(R + 1);
  }
}

void CRecogRoutines::NTSShrinkRect(QZRECT* rect) {
  const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom, H = b - t;
  if (H < 4 || r <= l) return;
  const int cx = (l + r) >> 1, lines = (H + 5) / 10;
  // Only the centre column is probed: its run must span the full width, so a row that mixes ink
  // and paper ends the trimming.
  auto covering = [&](int y, bool ink) {
    int s, e;
    return RunAt(*this, cx, y, false, &s, &e) == ink && s <= l && e >= r;
  };
  // Passes at most a tenth of H of solid ink rows, then the blank rows behind them, and returns
  // the total. d gives the direction, down from the top or up from the bottom.
  auto skip = [&](int y, int d) {
    int n = 0;
    while (n < lines && covering(y + d * n, true)) ++n;
    while (n < H && covering(y + d * n, false)) ++n;
    return n;
  };
  const int n1 = skip(t, 1), n2 = skip(b - 1, -1);
  // Both ends are trimmed or neither is. For H = 40 each trim must be below 7 rows, so one large
  // cut cancels both.
  if (std::max(n1, n2) < (H + 3) / 6 && t + n1 < b - n2) {
    rect->top = int16_t(t + n1);
    rect->bottom = int16_t(b - n2);
  }
}

void CRecogRoutines::NTSSplashRect(QZRECT* rect, int16_t levMid) {
  const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom, H = b - t;
  const int g = (H + 5) / 10;
  int nl = 1 << 30, nr = -1;
  for (int y = t; y < b; ++y) {
    // Rows near the top, the bottom and levMid are ignored, so ink there does not set the new
    // sides.
    if (y - t <= g || std::abs(y - levMid) <= g || b - y <= g) continue;
    int s, e;
    if (!RunAt(*this, l, y, false, &s, &e) && e < r) nl = std::min(nl, e);
    if (!RunAt(*this, r - 1, y, false, &s, &e) && s > l) nr = std::max(nr, s);
  }
  // nl is the first ink column and nr the first white column after the last ink. With no ink seen
  // they keep their start values and the test fails, leaving the rectangle as it was.
  if (nl < nr) {
    rect->left = int16_t(nl);
    rect->right = int16_t(nr + 1);
  }
}

int CRecogRoutines::NTSNumberRecognize(QZRECT* rect, int16_t* scratch, int16_t levTop, int16_t levMid,
                                       int16_t levBottom) {
  int W = rect->right - rect->left;
  const int H = rect->bottom - rect->top;
  if (W <= 0 || H < 4) return 0;
  // Only a rectangle too wide for one digit is tightened, which may already make it a single
  // digit. W must be read again afterwards, because it decides between the two paths.
  if (double(W) >= 1.15 * double(H)) NTSSplashRect(rect, levMid);
  W = rect->right - rect->left;
  if (double(W) <= 1.15 * double(H)) {
    const int d = NTSDigitRecognize(rect, scratch, levTop, levMid, levBottom);
    return d > 0 ? d : 0;
  }
  // A one followed by a second digit.
  Vec vp(static_cast<size_t>(W));
  Cols(*this, rect->left, rect->top, rect->right, rect->bottom, vp.data());
  // For H = 40 and W = 60, a column of at least 32 must lie in the first 21 columns as the stem of
  // the one, and a column of at most 20 within the next 20 marks the gap where the second digit
  // starts.
  const int k = (W + 1) / 3;
  const int c1 = ArgMax(vp, 0, k);
  if (c1 < 0 || vp[size_t(c1)] < (4 * H + 2) / 5) return 0;
  const int gap = ArgMin(vp, c1, c1 + k);
  if (gap < 0 || vp[size_t(gap)] > H >> 1) return 0;
  QZRECT second{int16_t(rect->left + gap), rect->top, rect->right, rect->bottom};
  if (!(double(second.right - second.left) < 1.15 * double(H))) return 0;
  const int d = NTSDigitRecognize(&second, scratch, levTop, levMid, levBottom);
  // Of the values 11 to 19, the caller keeps only 12 above and 16 below.
  return d > 0 ? 10 + d : 0;
}

namespace {

// One profile of a part of a digit rectangle into out, its extremes and
// mean through the pointers that are not null.
int MakeProfile(const CRecogRoutines& rr, int l, int t, int r, int b, bool rows, int16_t* out, int16_t* mn,
                int16_t* mx, int16_t* mean) {
  const sigprof::Prof p = rows ? Rows(rr, l, t, r, b, out) : Cols(rr, l, t, r, b, out);
  if (mn) *mn = int16_t(p.mn);
  if (mx) *mx = int16_t(p.mx);
  if (mean) *mean = int16_t(p.mean);
  return p.n;
}

}  // namespace

int CRecogRoutines::NTSMakeLHP(const QZRECT* rect, int16_t* out, int16_t* mn, int16_t* mx, int16_t* mean) const {
  const int l = rect->left, r = rect->right;
  return MakeProfile(*this, l, rect->top, (l + r) >> 1, rect->bottom, true, out, mn, mx, mean);
}
int CRecogRoutines::NTSMakeRHP(const QZRECT* rect, int16_t* out, int16_t* mn, int16_t* mx, int16_t* mean) const {
  const int l = rect->left, r = rect->right;
  return MakeProfile(*this, (l + r) >> 1, rect->top, r, rect->bottom, true, out, mn, mx, mean);
}
// The quarters come from halving twice. For a rectangle from 100 to 124, LLHP covers columns 100
// to 105, RLHP 112 to 117 and RRHP 118 to 123.
int CRecogRoutines::NTSMakeLLHP(const QZRECT* rect, int16_t* out, int16_t* mn, int16_t* mx, int16_t* mean) const {
  const int l = rect->left, r = rect->right;
  return MakeProfile(*this, l, rect->top, (l + ((l + r) >> 1)) >> 1, rect->bottom, true, out, mn, mx, mean);
}
int CRecogRoutines::NTSMakeRLHP(const QZRECT* rect, int16_t* out, int16_t* mn, int16_t* mx, int16_t* mean) const {
  const int l = rect->left, r = rect->right, c = (l + r) >> 1;
  return MakeProfile(*this, c, rect->top, (r + c) >> 1, rect->bottom, true, out, mn, mx, mean);
}
int CRecogRoutines::NTSMakeRRHP(const QZRECT* rect, int16_t* out, int16_t* mn, int16_t* mx, int16_t* mean) const {
  const int l = rect->left, r = rect->right, c = (l + r) >> 1;
  return MakeProfile(*this, (r + c) >> 1, rect->top, r, rect->bottom, true, out, mn, mx, mean);
}
// Covers the full width but only the lower half of the rows, so out needs W entries and its values
// are to be compared with half the height.
int CRecogRoutines::NTSMakeLVP(const QZRECT* rect, int16_t* out, int16_t* mn, int16_t* mx, int16_t* mean) const {
  const int t = rect->top, b = rect->bottom;
  return MakeProfile(*this, rect->left, (t + b) >> 1, rect->right, b, false, out, mn, mx, mean);
}

// Tries 2, then 3, 6, 8 and 9, then 5, 4, 1 and last the bold 3; the first match wins, so the
// order is part of the rules. The profile tests run before the walks over the shape, and 0 means
// that nothing matched.
int CRecogRoutines::NTSDigitRecognize(QZRECT* rect, int16_t* scratch, int16_t levTop, int16_t levMid,
                                      int16_t levBottom) {
  (void)scratch, (void)levTop, (void)levBottom;
  const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
  const int W = r - l, H = b - t, W2 = W >> 1, W4 = W >> 2, m = levMid - t;
  if (W <= 0 || H < 4) return 0;
  const size_t nH = static_cast<size_t>(H);
  Vec HP(nH), LHP(nH), RHP(nH), LLHP(nH), RLHP(nH), RRHP(nH);
  Rows(*this, l, t, r, b, HP.data());
  NTSMakeLHP(rect, LHP.data());
  NTSMakeRHP(rect, RHP.data());
  NTSMakeLLHP(rect, LLHP.data());
  NTSMakeRLHP(rect, RLHP.data());
  NTSMakeRRHP(rect, RRHP.data());
  Vec VP(static_cast<size_t>(W)), LVP(static_cast<size_t>(W));
  const sigprof::Prof vp = Cols(*this, l, t, r, b, VP.data());
  int16_t lvpMax = 0;
  NTSMakeLVP(rect, LVP.data(), nullptr, &lvpMax);
  if (RHPCheck2(RHP, H, W2, m) && HPCheck2(HP, H, W) && LHPCheck2(LHP, H, W2) && LVPCheck2(LVP, W, H >> 1, lvpMax) &&
      ShapeCheck2(rect, levMid))
    return 2;
  if (VPCheck3689(VP, W, H, vp.mx) && RHPCheck3689(RHP, H, W2, m)) {
    const bool c6 = RHPCheck6(RHP, H, W2, m), c9a = RRHPCheck9(RRHP, H, W4, Mean(RRHP, 0, H - 1)),
               c9b = RLHPCheck9(RLHP, H), c8a = LHPCheck8(LHP, H, W2), c8b = LLHPCheck8(LLHP, H);
    if (LHPCheck3689(LHP, H, W2)) {
      int f = 0;
      int d = UICheck3689(rect, levMid, &f);
      // These corrections form a chain in which each line sees the result of the one before. A 6
      // whose right side does not thin out becomes 8 if f is 0; if its left side then runs thin,
      // it ends as 3.
      if (d == 6 && !c6) d = f == 0 ? 8 : 0;
      if (d == 8 && !c8a) d = 3;
      if (d == 8 && !c8b) d = 6;
      if (d == 8 && c9a && c9b) d = 9;
      if (d == 9 && !(c9a && c9b)) d = 3;
      // A 0 is not final here: the digit goes on to the tests for 5, 4, 1 and the bold 3.
      if (d) return d;
    }
  }
  if (LHPCheck5(LHP, H, W2, m) && RHPCheck5(RHP, H, W2, m) && UICheck5(rect, levMid) == 5) return 5;
  if (LLHPCheck4(LLHP, H, W4, m) && vp.mx >= (3 * H + 2) / 4) {
    if (HPCheck4(HP, H, W, m)) {
      // A digit with the rows of a 4 but not its diagonal goes on to the
      // bold 3 below.
      if (UICheck4(rect, levMid) == 4) return 4;
    } else if (HPCheck1(HP, H, W, m, fineUnit)) {
      return 1;
    }
  }
  // A bold 3 whose left side is only the tips of its arms fails the
  // column and left-half profiles above; with the right half of a 3 and
  // both holes open to the left it is still a 3.
  if (RHPCheck3689(RHP, H, W2, m)) {
    int f = 0;
    if (UICheck3689(rect, levMid, &f) == 3) return 3;
  }
  return 0;
}

// In the lower half of a 2 the first ink moves left as the rows go down. Offsets 12, 10, 7, 4, 0
// give four decreases and no increase, which passes; decreases must lead by two.
int CRecogRoutines::ShapeCheck2(QZRECT* rect, int16_t levMid) {
  const int l = rect->left, r = rect->right, b = rect->bottom;
  int prev = -1, dec = 0, inc = 0, samples = 0;
  for (int y = levMid + 2; y < b && samples < 128; ++y) {
    int s, e;
    int off;
    if (RunAt(*this, l, y, false, &s, &e)) {
      // Rows with ink at the left edge before the first sample are passed over; later ones count
      // as offset 0, the end of the diagonal.
      if (samples == 0) continue;
      off = 0;
    } else {
      off = std::min(e, r) - l;
    }
    if (prev >= 0) {
      if (off < prev) ++dec;
      else if (off > prev) ++inc;
    }
    prev = off;
    ++samples;
  }
  return dec >= inc + 2 ? 1 : 0;
}

// Returns -1 for no usable hole, 0 for a closed one, otherwise a code with the left side in the
// high byte and the right side in the low one: 2 for a weak stroke, 3 for an open side. startRow
// is the last row of the half.
int CRecogRoutines::ICheck3689(const QZRECT* half, int16_t startRow, int upperHalf) {
  const QZRECT Q = *half;
  const int h = Q.bottom - Q.top;
  if (h < 4 || Q.right - Q.left < 3) return -1;
  int s, e;
  // 1. The column through the hole.
  const int yq = startRow - (h >> 1);
  int xs = (Q.left + Q.right) >> 1;
  if (RunAt(*this, xs, yq, false, &s, &e)) {
    // With ink at the centre, the hole is looked for in the white next to that stroke, left before
    // right, and only where the white ends inside the rectangle.
    int ws, we;
    if (s > Q.left + 1 && !RunAt(*this, s - 1, yq, false, &ws, &we) && ws > Q.left) {
      xs = (ws + s) >> 1;
    } else if (e < Q.right - 1 && !RunAt(*this, e, yq, false, &ws, &we) && we < Q.right) {
      xs = (e + we) >> 1;
    } else {
      return -1;
    }
  }
  // 2. The top of the hole.
  int y = startRow, found = -1;
  // Ink within the lowest quarter is taken as the stroke under the hole and climbed through, so
  // the walk starts in the white above it.
  for (int k = 0; k <= (h >> 2) && y - k >= Q.top; ++k)
    if (Black(*this, xs, y - k)) {
      found = y - k;
      break;
    }
  if (found >= 0) {
    y = found;
    while (y >= Q.top && Black(*this, xs, y)) --y;
  }
  int cx = xs;
  // The column is centred again on every row so that the climb follows a slanted hole. White
  // running past a side of the rectangle means the hole is open there.
  for (; y >= Q.top; --y) {
    if (RunAt(*this, cx, y, false, &s, &e)) break;
    if (s < Q.left) return 0x300;
    if (e > Q.right) return 3;
    cx = (s + e) >> 1;
  }
  const int top = y + 1;
  // 3. Down through the hole: the strokes beside it on every row. The walk
  // starts at the centre of the hole's top row: where two strokes cross
  // above a bowl (a bold 8's waist) the hole's top is a narrow gap off the
  // column the hole was found at.
  struct RowW {
    int outerL, innerL, innerR, outerR;
    bool open;
  };
  std::vector<RowW> rw;
  for (int yy = top; yy < Q.bottom && int(rw.size()) < 128; ++yy) {
    if (RunAt(*this, cx, yy, false, &s, &e)) break;
    if (s <= Q.left) return 0x300;
    if (e >= Q.right) return 3;
    int bs, be;
    if (!RunAt(*this, s - 1, yy, false, &bs, &be)) return -1;
    int outerL = bs;
    int gs, ge;
    // A second stroke beyond a gap inside the rectangle is counted with the first, so the outer
    // edge is that of the farther one.
    if (bs - 1 >= 0 && !RunAt(*this, bs - 1, yy, false, &gs, &ge) && gs > Q.left) {
      int ns, ne;
      if (RunAt(*this, gs - 1, yy, false, &ns, &ne)) outerL = ns;
    }
    int outerR = e;
    if (RunAt(*this, e, yy, false, &bs, &be)) {
      outerR = be;
      if (!RunAt(*this, be, yy, false, &gs, &ge) && ge < Q.right) {
        int ns, ne;
        if (RunAt(*this, ge, yy, false, &ns, &ne)) outerR = ne;
      }
    }
    RowW w{std::max(outerL, int(Q.left)), s, e, std::min(outerR, int(Q.right)), outerL < Q.left};
    rw.push_back(w);
    cx = (s + e) >> 1;
  }
  const int n = int(rw.size());
  if (n < 4) return -1;
  bool allOpen = true;
  for (const RowW& w : rw) allOpen = allOpen && w.open;
  // Ink that runs out past the left edge on every row belongs to something larger than the digit.
  if (allOpen) return -1;
  // 4. Stroke widths next to the middle line.
  const int a = upperHalf ? std::max(n / 2 - 1, 0) : 0, z = upperHalf ? n - 1 : std::min(n / 2 + 1, n - 1);
  long sL = 0, sR = 0;
  int minL = 1 << 30, minR = 1 << 30;
  // For n = 10 these are rows 4 to 9 of an upper half and 0 to 6 of a lower one.
  for (int i = a; i <= z; ++i) {
    const int wl = rw[size_t(i)].innerL - rw[size_t(i)].outerL, wr = rw[size_t(i)].outerR - rw[size_t(i)].innerR;
    sL += wl, sR += wr;
    minL = std::min(minL, wl), minR = std::min(minR, wr);
    if (i > a) {
      const RowW &p = rw[size_t(i - 1)], &q = rw[size_t(i)];
      // The overlap of neighbouring rows measures how thick the connection is: a flat slanting
      // stroke has wide runs that barely touch. Rows without overlap are left out.
      const int sl = std::min(p.innerL, q.innerL) - std::max(p.outerL, q.outerL);
      const int sr = std::min(p.outerR, q.outerR) - std::max(p.innerR, q.innerR);
      if (sl > 0) minL = std::min(minL, sl);
      if (sr > 0) minR = std::min(minR, sr);
    }
  }
  const int cnt = z - a + 1, meanL = int(sL / cnt), meanR = int(sR / cnt);
  // Means of 6 and 10 give a tolerance of (8 + 1) / 3 = 3, so the left side counts as weak, since
  // 6 <= 10 - 3.
  const int tol = std::max(2, (((meanL + meanR) >> 1) + 1) / 3);
  int code = 0;
  if (minL < minR - tol || meanL <= meanR - tol) code = 0x200;
  else if (minR < minL - tol || meanR <= meanL - tol) code = 2;
  // 5. Convexity: from the middle outwards the edges close in.
  int good = 0, bad = 0;
  // Distances are taken from the centre of the row nearer the middle. An edge that moves away from
  // it speaks against a bowl, and one that keeps its distance counts for neither.
  auto compare = [&](const RowW& from, const RowW& to) {
    const int c0 = (from.innerL + from.innerR) >> 1;
    const int edgesFrom[4] = {from.outerL, from.innerL, from.innerR, from.outerR};
    const int edgesTo[4] = {to.outerL, to.innerL, to.innerR, to.outerR};
    for (int k = 0; k < 4; ++k) {
      const int d0 = std::abs(edgesFrom[k] - c0), d1 = std::abs(edgesTo[k] - c0);
      if (d1 > d0) ++bad;
      else if (d1 < d0) ++good;
    }
  };
  for (int i = n / 2 - 1; i >= 1; --i) compare(rw[size_t(i)], rw[size_t(i - 1)]);
  for (int i = n / 2 + 1; i + 1 < n; ++i) compare(rw[size_t(i)], rw[size_t(i + 1)]);
  if (bad > good) return -1;
  return code;
}

// Combines the codes of the two holes; a half without a usable hole gives 0. The caller reads
// closedFlag only for a 6, where it is set when the upper right is fully open and so rules out a
// change to 8.
int CRecogRoutines::UICheck3689(QZRECT* rect, int16_t levMid, int* closedFlag) {
  (void)levMid;
  *closedFlag = 0;
  const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom, mid = (t + b) >> 1;
  const QZRECT uq{int16_t(l), int16_t(t), int16_t(r), int16_t(mid)}, lq{int16_t(l), int16_t(mid + 1), int16_t(r),
                                                                       int16_t(b)};
  const int up = ICheck3689(&uq, int16_t(mid - 1), 1), lo = ICheck3689(&lq, int16_t(b - 1), 0);
  if (up == -1 || lo == -1) return 0;
  const int uL = (up >> 8) & 3, uR = up & 3, lL = (lo >> 8) & 3, lR = lo & 3;
  // Both holes weak or open on the left with firm right sides make a 3.
  if (uL && lL && !uR && !lR) {
    *closedFlag = uL == 3 && lL == 3;
    return 3;
  }
  if (uL == 3 && lL == 0 && uR == 0 && lR == 0) return 3;
  if (up == 0 && lo == 0) {
    *closedFlag = 1;
    return 8;
  }
  int rule;
  // A weak upper right suggests a 6, but with a weak lower left and the other sides firm, the two
  // thin spots lie on one diagonal and the digit is an 8.
  if (uR == 2) {
    if (lL == 2 && uL == 0) {
      if (lR == 0) {
        *closedFlag = 0;
        return 8;
      }
      rule = 6;
    } else {
      rule = 5;
    }
  } else if (uR == 0) {
    rule = 7;
  } else {
    rule = 5;
  }
  // rule names the next test: 5 chooses between the others, 6 tries the digit 6 and falls to 7
  // when the lower hole is open, and 7 tries the 9.
  if (rule == 5) rule = uL == 3 ? 7 : 6;
  if (rule == 6) {
    if (lR != 3 && lL != 3) {
      *closedFlag = uR == 3;
      return 6;
    }
    rule = 7;
  }
  // A 9 needs a closed upper hole, and a lower one that is weak or open on the left and firm on
  // the right.
  if (lL != 0 && up == 0 && lR == 0) {
    *closedFlag = lL == 3;
    return 9;
  }
  return 0;
}

int CRecogRoutines::UICheck5(QZRECT* rect, int16_t midRow) {
  (void)midRow;
  const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom, H = b - t;
  const int x = (l + r + 1) / 2 - 1, y0 = t + (H + 2) / 4;
  bool open = false;
  // Five rows around the upper quarter are tried. One is enough in which the white at the centre
  // has something to its left and reaches the right edge, the opening of a 5.
  for (int y = y0 - 2; y <= y0 + 2 && !open; ++y) {
    int s, e;
    if (!RunAt(*this, x, y, false, &s, &e) && s > l && e >= r) open = true;
  }
  if (!open) return 0;
  const QZRECT lq{int16_t(l), int16_t(((t + b) >> 1) + 1), int16_t(r), int16_t(b)};
  const int lo = ICheck3689(&lq, int16_t(b - 1), 0);
  // The lower bowl must be weak or open on the left and firm on the right.
  return lo != -1 && (lo & 0x300) != 0 && (lo & 3) == 0 ? 5 : 0;
}

int CRecogRoutines::UICheck4(QZRECT* rect, int16_t levMid) {
  const int l = rect->left, t = rect->top, r = rect->right, W = r - l, H = rect->bottom - t;
  int s, e;
  // 1. The row where the white at the right edge reaches furthest left.
  int yS = t, best = 1 << 30;
  // Only the top tenth is searched, and the search stops as soon as the white draws back to the
  // right.
  for (int y = t; y <= t + (H + 5) / 10; ++y) {
    if (RunAt(*this, r - 1, y, false, &s, &e)) continue;
    if (s < best) best = s, yS = y;
    else if (s > best) break;
  }
  // 2. The first row whose right part is cut off by the diagonal.
  const int lim = l + (3 * W + 4) / 8;
  int y2 = -1;
  for (int y = yS; y <= levMid && y2 < 0; ++y) {
    if (!RunAt(*this, r - 1, y, false, &s, &e)) {
      // White that starts right of lim has been cut off by ink. In the other branch the right edge
      // is itself ink, so the white before that stroke is measured instead.
      if (s > lim) y2 = y;
    } else if (s > lim && e <= r + (W + 2) / 4) {
      int ws, we;
      if (!RunAt(*this, s - 1, y, false, &ws, &we) && ws > lim) y2 = y;
    }
  }
  if (y2 < 0) return 0;
  // 3. Skip the rows of the crossbar and of full white.
  const int xq = l + (3 * W + 2) / 4;
  int start = -1;
  for (int y = y2 + 1; y <= levMid; ++y) {
    const bool ink = RunAt(*this, xq, y, false, &s, &e);
    // Passed over are rows that are blank, rows whose ink reaches the right edge and rows whose
    // ink begins more than W / 4 left of the rectangle. If the first row tried is usable, sampling
    // starts one row earlier, at y2.
    const bool skip = (!ink && s <= l && e >= r) || (ink && e >= r) || (ink && s <= l - W / 4);
    if (!skip) {
      start = y == y2 + 1 ? y2 : y;
      break;
    }
  }
  if (start < 0) return 0;
  // 4. Samples of the diagonal's left edge (a) and of the first ink (b).
  std::vector<int> sa, sb;
  int x = r - 1;
  bool aDone = false;
  for (int y = start; y <= levMid && int(sb.size()) < 128; ++y) {
    if (!aDone) {
      if (RunAt(*this, x, y, false, &s, &e)) {
        const int left = x - s, right = e - x;
        // When x lands in ink it hops to the nearer side of that stroke. Ink at least a quarter of
        // W deep on both sides ends the series, while the samples from the left go on.
        if (std::min(left, right) >= (W + 2) / 4) aDone = true;
        else x = left <= right ? s - 1 : e;
      }
      if (!aDone) {
        RunAt(*this, x, y, false, &s, &e);
        if (s < l) sa.push_back(l);
        else sa.push_back(s), x = s;
      }
    }
    // A row with ink at the left edge is recorded as r, the same as a row with no ink before the
    // right edge.
    if (RunAt(*this, l, y, false, &s, &e)) sb.push_back(r);
    else sb.push_back(e >= r ? r : e);
  }
  if (sa.size() < 4) return 0;
  // A bold 4 whose crossbar juts out right of a heavy stem: the right
  // edge's white meets the stem in every row, so the walk stays at the
  // stem's right side and tells nothing of the diagonal; the first ink
  // from the left alone then decides.
  const bool stemBound = std::all_of(sa.begin(), sa.end(), [&](int v) { return v == sa.front() && v > lim; });
  if (stemBound) sa.clear();
  // B counts steps to the left, as the diagonal of a 4 makes them, and A steps against it. In sa
  // an unchanged value counts for A; in sb it counts for neither.
  int A = 0, B = 0, prev = -1;
  for (int v : sa) {
    if (prev >= 0) {
      if (v == l || v >= prev) ++A;
      else ++B;
    }
    if (v != l) prev = v;
  }
  for (size_t i = 1; i < sb.size(); ++i) {
    if (sb[i] < sb[i - 1]) ++B;
    else if (sb[i] > sb[i - 1]) ++A;
  }
  const int n = int(sa.size() + sb.size());
  // For n = 32, B must be at least 5, A at most 7, and B must lead by 2: B = 7 with A = 3 is a 4.
  return B > (n + 4) / 8 && A < (n + 2) / 4 && B >= A + std::max(2, (n + 8) / 16) ? 4 : 0;
}
