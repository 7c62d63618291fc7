// Accidentals in front of the noteheads of a stem: three locators search the
// space left of each notehead for a double sharp, a sharp or natural, and a
// flat (with a second flat or a natural before it); the best candidate per
// notehead is kept, overlapping candidates of neighbouring noteheads are
// settled, close noteheads share their search limits, and the search repeats
// while some notehead newly finds an accidental.
#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CRecogRoutines.h"

namespace {

// The limit sizes the fixed arrays in CheckForAccidentals, which clamps its count to it before
// filling them.
constexpr int kMaxNotes = 16;
// A guard on the passes; each pass only moves search limits to the left, so
// real chords settle in a handful.
constexpr int kMaxPasses = 32;

// The double codes contain the bits of the single ones (0x30 includes 0x20, 0xC0 includes 0x80),
// so the code tests in this file compare for equality and do not mask bits.
constexpr int16_t kNatural = 0x08, kFlat = 0x20, kDoubleFlat = 0x30, kSharp = 0x80, kDoubleSharp = 0xC0;

// Summary of one projection. n is the number of entries written to the caller's buffer. With n 0
// the other fields are 0 and the buffer still holds the previous profile, so n has to be checked
// before reading it.
struct Prof {
  int16_t mn = 0, mx = 0, mean = 0;
  int n = 0;
};

// Right and bottom are exclusive wherever these rectangles are projected, so right - left is the
// number of columns. Coordinates are narrowed to 16 bits here.
QZRECT R(int l, int t, int r, int b) { return QZRECT{int16_t(l), int16_t(t), int16_t(r), int16_t(b)}; }

// The column profile of the rectangle; n 0 when it is empty or leaves the page.
Prof Columns(const CRLE& rle, const TiffStruct& page, const QZRECT& r, int16_t* proj) {
  Prof p;
  if (r.right <= r.left || r.bottom <= r.top || r.left < 0 || r.top < 0 || r.right > page.width ||
      r.bottom > page.height)
    return p;
  int32_t total;
  rle.GetVerticalProjection(&r, &p.mn, &p.mx, &p.mean, proj, rle.ColBuffer(), &total);
  p.n = r.right - r.left;
  return p;
}

// Same contract as Columns, with one entry per row: n 0 means nothing was measured and proj is
// unchanged.
Prof Rows(const CRLE& rle, const TiffStruct& page, const QZRECT& r, int16_t* proj) {
  Prof p;
  if (r.right <= r.left || r.bottom <= r.top || r.left < 0 || r.top < 0 || r.right > page.width ||
      r.bottom > page.height)
    return p;
  rle.GetHorizontalProjection(&r, &p.mn, &p.mx, &p.mean, proj, rle.RowBuffer());
  p.n = r.bottom - r.top;
  return p;
}

// The clamp keeps the index at 0 when the cut has no lines.
int LastLine(const StaveVCut& cut) { return cut.y[std::max(cut.lineCount, 1) - 1]; }

QZRECT Union(const QZRECT& a, const QZRECT& b) { return CRecogRoutines::RectangleAdd(a, b); }

}  // namespace

// Returns a confidence, 0 for no candidate. The code is preset to a sharp even on failure, so it
// means something only with a positive result. The method finds the right stroke first, walks out
// from it to both edges in a band above and a band below yc, and lets the two rectangle checks
// compete on the resulting box. proj is reused by each measurement.
int CRecogRoutines::TryToFindSharpOrNatural(QZRECT note, int16_t yc, int16_t H, QZRECT* box, int16_t* proj,
                                            const StaveDescr*, int16_t* code, StaveVCut cut) const {
  const int NL = note.left, a = (2 * H) / 5, q = H >> 2, e = H >> 3;
  // The right field carries the notehead's step code, put there by CheckForAccidentals, and not an
  // edge. Its parity picks a threshold below.
  const int step = note.right;
  *code = kSharp;
  // H below 8 makes e zero, and the tolerances and bands derived from it would collapse.
  if (a < 2 || q < 1 || e < 1) return 0;
  // A stroke through the whole stave (a barline or another stem) bounds the
  // search on the left.
  QZRECT S = R(NL - (H >> 1) - q, cut.y[0], NL - 3, LastLine(cut));
  Prof p = Columns(m_rle, *m_pageHeader, S, proj);
  bool hasLimit = false;
  int xlim = 0;
  // A column with at least H ink pixels is taken as such a stroke. The new limit lies two columns
  // to its right, which keeps it out of the later profiles.
  if (p.n > 0 && p.mx >= H) {
    xlim = S.left + zv_FindVal_max_toleft(proj, p.n - 1, p.mx, 1) + 2;
    if (xlim > 0) {
      hasLimit = true;
      S.left = int16_t(xlim);
    }
  }
  S.top = int16_t(yc - a);
  S.bottom = int16_t(yc + a);
  p = Columns(m_rle, *m_pageHeader, S, proj);
  // The profile needs contrast: the minimum at least 3 below the mean and the maximum at least 3
  // above it. An empty window ends here too.
  if (p.n <= 0 || !(p.mn < p.mean - 2 && p.mean + 2 < p.mx)) return 0;
  // The right stroke.
  const int x2 = S.left + zv_FindVal_max_toleft(proj, p.n - 1, p.mx, e);
  // Without a bounding stroke the window reaches a columns left of the right stroke. With one it
  // starts at the limit, which may be farther away, so k can exceed a.
  S.left = int16_t(hasLimit ? xlim : x2 - a);
  S.right = int16_t(std::min(x2 + a, NL));
  // Guarantees k and rightSpan are at least 1, so proj[k] is the right stroke's column in every
  // profile that starts at this S.left.
  if (S.left >= x2 || S.right <= x2) return 0;
  const int k = x2 - S.left, rightSpan = S.right - x2;

  // Reads the band profile currently in proj, so it must run before the next projection. The
  // threshold lies between the lowest column right of the stroke and the mean: with 4 and 12 it is
  // 8 for an even step and 6 for an odd one, which lets the edge run farther out. The result is an
  // exclusive right edge.
  auto rightWalk = [&](const Prof& pr) {
    int m2 = proj[k];
    for (int i = k; i < k + rightSpan; ++i) m2 = std::min<int>(m2, proj[i]);
    int t = (step & 1) == 0 ? (m2 + pr.mean) >> 1 : (3 * m2 + pr.mean) >> 2;
    if (t == 0) t = 1;
    int j = 0;
    while (j < rightSpan && proj[k + j] > t) ++j;
    return x2 + j;
  };
  auto banded = [](const Prof& pr) { return pr.n > 0 && (pr.mn < pr.mean - 1 || pr.mean + 1 < pr.mx); };

  // Upper band: the left edge by walking left from the right stroke, the
  // right edge by walking right.
  p = Columns(m_rle, *m_pageHeader, R(S.left, yc - q, S.right, yc), proj);
  if (!banded(p)) return 0;
  int L1, R1;
  {
    // The walk stops at the first column at or below halfway between the minimum and the mean, for
    // instance 5 for 2 and 8. Adding 1 puts the edge back on the last column above it.
    const int m = zv_Min(proj, 0, k);
    int i = 1;
    while (i < k && proj[k - i] > (m + p.mean) >> 1) ++i;
    L1 = x2 - i + 1;
    R1 = rightWalk(p);
  }
  // Lower band.
  p = Columns(m_rle, *m_pageHeader, R(S.left, yc, S.right, yc + q), proj);
  if (!banded(p)) return 0;
  int L2, R2;
  {
    const int m = zv_Min(proj, 0, k);
    // This walk may run up to a columns and so past the window's start. Testing k - i < 0 first
    // avoids reading before proj, and an edge that far left loses to L1 in the maximum below.
    int i = 0;
    while (i < a && (k - i < 0 || proj[k - i] > (m + p.mean) >> 1)) ++i;
    L2 = x2 - i + 1;
  }
  const int L = std::max(L1, L2);
  if (L == S.left) return 0;
  S.left = int16_t(L);
  R2 = rightWalk(p);
  // The inner edge of the two bands is taken on both sides, so the box covers only columns that
  // belong to the symbol above and below yc.
  const int Rt = std::min(R1, R2);
  S.right = int16_t(Rt);
  const int w = Rt - L;
  // For H 80, a is 32 and the accepted width is 14 to 64 columns.
  if (w < (a >> 2) + (a >> 3) + (a >> 4) || w > 2 * a) return 0;

  // Ink reaching half of a in both halves.
  if (Columns(m_rle, *m_pageHeader, R(L, yc - a, Rt, yc), proj).mx < a >> 1) return 0;
  if (Columns(m_rle, *m_pageHeader, R(L, yc, Rt, yc + a), proj).mx < a >> 1) return 0;

  // Runs through the centre row: two strokes with a thinner middle.
  {
    int16_t m, lo;
    GetSampleProjectionYconstT(L, Rt, yc, proj, &m, &lo, e, e);
    if (m < q || m > (H >> 1) + q + e + (H >> 4)) return 0;
    const int n = Rt - L;
    // The same peak is searched from the left and from the right with a tolerance of a quarter of
    // m. Two different positions on either side of the middle are required, so a single stroke
    // fails.
    const int pp = zv_FindVal_max(proj, n, m, m >> 2), p2 = zv_FindVal_max_toleft(proj, n - 1, m, m >> 2);
    if (pp == p2 || pp > n >> 1 || n >> 1 > p2) return 0;
    bool thin = false;
    // Thin means below three quarters of m: for m 40, some column between the peaks must be under
    // 30.
    for (int i = std::max(pp, 0); i < p2 && !thin; ++i) thin = proj[i] < (m >> 1) + (m >> 2);
    if (!thin) return 0;
  }

  S = R(L, yc - a, Rt, yc + a);
  // The checks get a scratch rectangle; the caller receives S whatever they do to it.
  QZRECT out = S;
  int sharp = CheckForSharpInRectangle(S, &out, yc, int16_t(w >> 1), int16_t(a), H, proj);
  const int natural = CheckForNaturalInRectangle(S, &out, yc, int16_t(w >> 1), int16_t(a), H, proj);
  // Only the sharp has a floor. A sharp of 140 against a natural of 90 therefore yields the
  // natural, while equal values go to the sharp.
  if (sharp < 150) sharp = 0;
  *box = S;
  if (natural <= sharp) {
    *code = kSharp;
    return sharp;
  }
  *code = kNatural;
  return natural;
}

// Returns a confidence, 0 for no flat. It finds the stem, then the right edge of the bowl, then
// tests the run lengths through yc before the final check. CheckForAccidentals calls it again with
// note.left moved to look for a second flat.
int CRecogRoutines::TryToFindFlat(QZRECT note, int16_t yc, int16_t H, QZRECT* box, int16_t* proj,
                                  const StaveDescr*, StaveVCut cut) const {
  const int NL = note.left, q = H >> 2, e = H >> 3;
  const int step = note.right;
  if (q < 1 || e < 1) return 0;
  QZRECT F = R(NL - (H >> 1), cut.y[0], NL - 2, LastLine(cut));
  Prof p = Columns(m_rle, *m_pageHeader, F, proj);
  if (p.n > 0 && p.mx >= H - 2) {
    // The walk to the right crosses the rest of the stroke's columns, so the search starts where
    // the ink drops to the mean.
    int c = zv_FindVal_max_toleft(proj, p.n - 1, p.mx, 2);
    while (c >= 0 && c < p.n && proj[c] > p.mean) ++c;
    if (F.left + c > 0) F.left = int16_t(F.left + c);
  }
  // The flat's stem: the tallest column from the right, widened left.
  F.top = int16_t(yc - (H >> 1));
  // The window is lopsided, twice as far above yc as below, because a flat's stem rises above its
  // bowl.
  F.bottom = int16_t(yc + q);
  F.right = int16_t(F.right - 1);
  p = Columns(m_rle, *m_pageHeader, F, proj);
  if (p.n <= 0) return 0;
  {
    int c = zv_FindVal_max_toleft(proj, p.n - 1, p.mx, e);
    while (c >= 0 && proj[c] >= p.mean) --c;
    // c stops one column before the stem, or at -1 when the stem touches the window's edge; adding
    // 1 is right in both cases.
    F.left = int16_t(F.left + c + 1);
    F.right = int16_t(std::min(F.left + (H >> 1) + e, NL));
  }
  // The bowl: its right edge where the columns fall to the background.
  F.top = int16_t(yc - q);
  F.bottom = int16_t(yc + q);
  p = Columns(m_rle, *m_pageHeader, F, proj);
  if (p.n <= 0 || !(p.mn + 1 < p.mean && p.mean < p.mx - 1)) return 0;
  {
    // With minimum 2 and mean 10 the bowl ends at 4 for steps below 128 and at 6 otherwise, so the
    // lower steps tolerate a fainter right edge.
    const int t = step < 128 ? (3 * p.mn + p.mean) >> 2 : (p.mn + p.mean) >> 1;
    // The walk starts beyond the stem, at column 12 for H 80, so that a gap just after the stem
    // does not end the bowl. A light column there, or a window that is too narrow, means no flat.
    const int j0 = e + (H >> 5);
    int j = j0;
    while (j < p.n && proj[j] > t) ++j;
    if (j == j0) return 0;
    F.right = int16_t(F.left + j);
    if (j < H >> 4 || j > e + q) return 0;
  }
  const Prof p4 = Columns(m_rle, *m_pageHeader, F, proj);
  // The box is 2 * q rows high, so the stem must fill more than half of it.
  if (p4.n <= 0 || p4.mx <= q) return 0;
  {
    int16_t m, lo;
    GetSampleProjectionYconstT(F.left, F.right, yc, proj, &m, &lo, 3, e);
    if (m < q || m > q + (H >> 1)) return 0;
    // This second sampling replaces proj, m and lo; the tests below depend on it and not on the
    // one above.
    GetSampleProjectionYconst(F.left, F.right, yc, proj, &m, &lo);
    const int W = F.right - F.left;
    // A column in the right half as long as three quarters of m would be a second stroke, as in a
    // natural or a sharp. The last quarter must still carry some ink to close the bowl: for W 20,
    // columns 10 to 19 stay short and one of 15 to 19 rises above the threshold.
    for (int i = W >> 1; i < W; ++i)
      if (proj[i] >= (m >> 1) + (m >> 2)) return 0;
    bool closed = false;
    for (int i = (W >> 1) + (W >> 2); i < W && !closed; ++i) closed = proj[i] > (p4.mean + lo) >> 1;
    if (!closed) return 0;
  }
  QZRECT S = R(F.left, yc - q, F.right, yc + q);
  *box = F;
  return CheckForFlatInRectangle(S, box, yc, H, proj);
}

// Grows a box around the expected column, requires a dark centre, then collects points for
// symmetry and for the notches between the arms. The result is 0 or lies between 818 and 1000.
int CRecogRoutines::TryToFindDoubleSharp(QZRECT note, int16_t yc, int16_t H, QZRECT* box, int16_t* proj,
                                         const StaveDescr*, StaveVCut) const {
  const int NL = note.left, q = H >> 2, e = H >> 3;
  if (q < 1 || e < 1) return 0;
  QZRECT X = R(NL - (H >> 1) - 1, yc - e, NL, yc + e);
  Prof p = Columns(m_rle, *m_pageHeader, X, proj);
  if (p.n <= 0) return 0;
  int W;
  {
    // The seed column lies q columns left of the notehead. If it is too light itself, lo and hi
    // collapse onto it, W becomes 0 and the width test rejects it.
    const int c0 = p.n - q;
    if (c0 < 0 || c0 >= p.n) return 0;
    int lo = c0, hi = c0;
    while (lo - 1 >= 0 && proj[lo - 1] > H >> 4) --lo;
    while (hi + 1 < p.n && proj[hi + 1] > H >> 4) ++hi;
    if (proj[c0] <= H >> 4) lo = hi = c0;
    const int left = X.left;
    X.left = int16_t(left + lo);
    X.right = int16_t(left + hi);
    W = hi - lo;
    if (W < e || W > e + q) return 0;
  }
  const int h = X.bottom - X.top;
  {
    // The middle third of the rows, over about the middle half of the columns, must be half inked.
    // For h 20 that is 8 rows with a mean of at least 4.
    const Prof inner =
        Columns(m_rle, *m_pageHeader, R(X.left + W / 4, X.top + h / 3, X.right - W / 4, X.bottom - h / 3), proj);
    if (inner.n <= 0 || 2 * inner.mean < (h - 2 * (h / 3))) return 0;
  }
  p = Columns(m_rle, *m_pageHeader, X, proj);
  if (p.n <= 0 || p.mean == p.mn || p.mean == p.mx) return 0;

  int s = 0;
  // Left-right symmetry of the columns.
  {
    int count = 0;
    for (int i = 0; i < W >> 1; ++i) count += std::abs(proj[i] - proj[W - 1 - i]) <= 1;
    // At least two thirds of the mirrored pairs must match: for W 21, 7 of the 10 pairs.
    if (W <= 3 * count) s += 2;
  }
  // Top-bottom symmetry of the rows.
  {
    Rows(m_rle, *m_pageHeader, X, proj);
    int count = 0;
    for (int i = 0; i < h >> 1; ++i) count += std::abs(proj[i] - proj[h - 1 - i]) <= 1;
    if (h <= 3 * count) s += 2;
  }
  // The two diagonals carry runs of like lengths.
  {
    int16_t m1, lo1, m2, lo2;
    GetSkewSampleProjection(X, proj, &m1, &lo1, 1);
    // The second profile goes behind the first, so proj must have room for 2 * W entries here and
    // 2 * h entries below.
    GetSkewSampleProjection(X, proj + W, &m2, &lo2, -1);
    if (m1 > e + q || m2 > e + q) return 0;
    int count = 0;
    for (int i = 0; i < W; ++i) count += std::abs(proj[i] - proj[W + i]) <= 5;
    // About one column in eight, plus one, may differ: for W 21, 18 must agree.
    if (count >= W - (W >> 3) - 1) s += 2;
  }
  // Upper and lower halves alike, left and right halves alike.
  {
    Columns(m_rle, *m_pageHeader, R(X.left, yc - e, X.right, yc), proj);
    Columns(m_rle, *m_pageHeader, R(X.left, yc, X.right, yc + e), proj + W);
    int count = 0;
    for (int i = 0; i < W; ++i) count += std::abs(proj[i] - proj[W + i]) <= 3;
    if (count >= W - (W >> 3) - 1) s += 2;
    const int mid = (X.left + X.right) >> 1;
    Rows(m_rle, *m_pageHeader, R(X.left, yc - e, mid, yc + e), proj);
    Rows(m_rle, *m_pageHeader, R(mid, yc - e, X.right, yc + e), proj + h);
    count = 0;
    for (int i = 0; i < h; ++i) count += std::abs(proj[i] - proj[h + i]) <= 3;
    if (count >= h - (h >> 3) - 1) s += 2;
  }
  // Notches between the arms: short paper runs at the middle column near
  // the top and the bottom, and at the middle row near the sides.
  {
    const int mid = (X.left + X.right) >> 1;
    // The run through the middle column must be shorter than about three quarters of the width,
    // since a longer one is open background and not a gap between two arms.
    auto notchRow = [&](int y) {
      int16_t x = int16_t(mid), end = 0;
      return m_rle.GetXSectionForPoint(&x, &end, y) == 1 && end - x < W - (W >> 2);
    };
    auto notchColumn = [&](int x) {
      // Seven rows around the middle are tried and one hit is enough, which allows for a crossing
      // slightly off centre.
      for (int dy = -3; dy <= 3; ++dy) {
        int16_t y = int16_t(((X.top + X.bottom) >> 1) + dy), end = 0;
        if (m_rle.GetYSectionForPoint(x, &y, &end) == 1 && end - y < h - (h >> 2)) return true;
      }
      return false;
    };
    bool top = false, bottom = false, left = false, right = false;
    for (int i = 0; i < h / 3; ++i) {
      top |= notchRow(X.top + i);
      bottom |= notchRow(X.bottom - 1 - i);
    }
    for (int i = 0; i < W / 3; ++i) {
      left |= notchColumn(X.left + i);
      right |= notchColumn(X.right - 1 - i);
    }
    s += 3 * (top + bottom + left + right);
  }
  // The five symmetry tests give up to 10 points and the four notches up to 12, hence the 22
  // below. Passing takes 18, so at least three notches: three with full symmetry give 19 and 863,
  // four with three symmetries give 18 and 818.
  if (s <= 17) return 0;
  *box = R(X.left, yc - e, X.right, yc + e);
  return (1000 * s) / 22;
}

// Returns the overlap in thousandths of a's area, so swapping the arguments can change the result.
// If b covers the right 6 columns of a box 10 wide and 20 high, the result is 600. Without a
// corner of one rectangle in the other the result is 0.
int CRecogRoutines::CheckIfRectColission(const QZRECT* a, const QZRECT* b) {
  auto inside = [](int x, int y, const QZRECT* r) {
    return x >= r->left && x <= r->right && y >= r->top && y <= r->bottom;
  };
  const bool corner = inside(a->left, a->top, b) || inside(a->right, a->top, b) ||
                      inside(a->left, a->bottom, b) || inside(a->right, a->bottom, b) ||
                      inside(b->left, b->top, a) || inside(b->right, b->top, a) ||
                      inside(b->left, b->bottom, a) || inside(b->right, b->bottom, a);
  const long area = long(a->right - a->left) * long(a->bottom - a->top);
  if (!corner || area <= 0) return 0;
  const long w = std::min(a->right, b->right) - std::max(a->left, b->left);
  const long h = std::min(a->bottom, b->bottom) - std::max(a->top, b->top);
  return int(w * h * 1000 / area);
}

// Returns 1 when a has the taller column, which makes b the loser in CheckForAccidentals. With
// equal columns it returns 0 and a loses.
int CRecogRoutines::SelectRectangleForAccWhenEqualPoints(const QZRECT* a, const QZRECT* b, int16_t* proj) const {
  const Prof pa = Columns(m_rle, *m_pageHeader, *a, proj);
  const Prof pb = Columns(m_rle, *m_pageHeader, *b, proj);
  return pa.mx > pb.mx ? 1 : 0;
}

// Leaves the winner in entry 0, the only one the later steps read. A double sharp wins with any
// positive confidence; a flat must strictly beat the sharp or natural.
int CRecogRoutines::SelectAccidentalForNote(ACCDATA* acc, int16_t* proj) const {
  ACCENTRY& first = acc->e[0];
  ACCENTRY& flat = acc->e[1];
  ACCENTRY& dsharp = acc->e[2];
  // A flat whose lower part is crossed by a tall stroke of the sharp or
  // natural candidate belongs to it.
  if ((first.code == kSharp || first.code == kNatural) && first.conf > 0 && flat.code == kFlat && flat.conf > 0) {
    // The strip runs from the flat's bottom quarter down to the end of the other candidate. A
    // double flat has another code and skips this test.
    const QZRECT box = R(std::min(first.box.left, flat.box.left),
                         flat.box.bottom - ((flat.box.bottom - flat.box.top) >> 2),
                         std::max(first.box.right, flat.box.right), first.box.bottom);
    const int h = box.bottom - box.top;
    const Prof p = Columns(m_rle, *m_pageHeader, box, proj);
    if (p.n > 0 && h > 0 && p.mx >= (h >> 1) + (h >> 2)) flat.conf = 0;
  }
  if (dsharp.conf >= 1) {
    first = dsharp;
  } else if (flat.conf > first.conf) {
    // The flag belongs to the notehead, not to the candidate, so it outlives the copy.
    const int32_t keep = first.flag;
    first = flat;
    first.flag = keep;
  }
  return first.conf > 0 ? 1 : 0;
}

// On entry the low 16 bits of each value are a step code. On return the value is the accidental's
// code or 0, and the rectangle of a notehead with an accidental is replaced by the accidental's
// box. The result is 1 if there is at least one.
int CRecogRoutines::CheckForAccidentals(QZRECT* notes, unsigned long* values, int count, int16_t* proj,
                                        const StaveDescr* stave) const {
  if (!notes || !values || !proj || !stave || count <= 0) return 0;
  // Only 16 noteheads are searched; the others get no accidental rather
  // than keeping their step codes in the result.
  for (int i = kMaxNotes; i < count; ++i) values[i] = 0;
  count = std::min(count, kMaxNotes);
  const StaveVCut& cut = stave->cut[0];
  if (cut.lineCount < 2) return 0;
  const int H = LastLine(cut) - cut.y[0];
  if (H <= 0) return 0;
  ACCDATA acc[kMaxNotes] = {};
  int16_t stepCode[kMaxNotes];
  for (int i = 0; i < count; ++i) {
    // A set flag asks for a search. It is cleared when the search starts and set again only when
    // the limit of that notehead has been changed.
    acc[i].e[0].flag = 1;
    stepCode[i] = int16_t(values[i] & 0xFFFF);
    // From here on the right edge is gone and the field passes the step code to the locators.
    notes[i].right = stepCode[i];
  }
  auto hasAcc = [&](int i) { return acc[i].e[0].conf > 0; };
  auto close = [&](int i, int j) { return std::abs(stepCode[i] - stepCode[j]) < 6; };
  static constexpr int kNeighbours[4] = {-2, -1, 1, 2};

  for (int pass = 0; pass < kMaxPasses; ++pass) {
    bool found = false;
    for (int i = 0; i < count; ++i) {
      ACCDATA& a = acc[i];
      if (a.e[0].conf > 0 || !a.e[0].flag) continue;
      a.e[0].flag = 0;
      const int16_t yc = int16_t((notes[i].top + notes[i].bottom) >> 1);
      for (ACCENTRY& en : a.e) {
        en.yc = yc;
        en.conf = 0;
        en.code = 0;
      }
      ACCENTRY& first = a.e[0];
      ACCENTRY& flat = a.e[1];
      ACCENTRY& dsharp = a.e[2];
      ACCENTRY& other = a.e[3];
      dsharp.conf = int16_t(TryToFindDoubleSharp(notes[i], yc, int16_t(H), &dsharp.box, proj, stave, cut));
      if (dsharp.conf > 0) dsharp.code = kDoubleSharp;
      first.conf = int16_t(TryToFindSharpOrNatural(notes[i], yc, int16_t(H), &first.box, proj, stave, &first.code, cut));
      flat.conf = int16_t(TryToFindFlat(notes[i], yc, int16_t(H), &flat.box, proj, stave, cut));
      if (flat.conf > 0) {
        flat.code = kFlat;
        const int16_t limit = notes[i].left;
        // The notehead's left edge is moved just before the flat so that the same locators look
        // for a sign in front of it. The old edge returns only if nothing close is found.
        notes[i].left = int16_t(flat.box.left - 1);
        const int width = flat.box.right - flat.box.left;
        auto near = [&](const ACCENTRY& en) {
          // The gap may be a quarter of the flat's width, 5 columns for 20; overlapping boxes pass
          // as well.
          return en.conf > 0 && flat.box.left - en.box.right <= (width >> 2);
        };
        other.conf = int16_t(TryToFindFlat(notes[i], yc, int16_t(H), &other.box, proj, stave, cut));
        if (near(other)) {
          flat.code = kDoubleFlat;
          flat.conf = std::max(flat.conf, other.conf);
          flat.box = Union(flat.box, other.box);
        } else {
          other.conf =
              int16_t(TryToFindSharpOrNatural(notes[i], yc, int16_t(H), &other.box, proj, stave, &other.code, cut));
          if (near(other)) {
            // The code stays a plain flat; the natural only widens the box and enters the average,
            // so 800 and 600 give 700.
            flat.conf = int16_t((flat.conf + other.conf) >> 1);
            flat.box = Union(flat.box, other.box);
          } else {
            notes[i].left = limit;
          }
        }
      }
      if (SelectAccidentalForNote(&a, proj)) found = true;
    }

    // Overlapping accidentals of two noteheads: the weaker loses and its
    // notehead searches again left of the winner.
    for (int i = 0; i < count; ++i) {
      if (!hasAcc(i)) continue;
      for (int j = i + 1; j < count; ++j) {
        if (!hasAcc(j)) continue;
        ACCENTRY& ei = acc[i].e[0];
        ACCENTRY& ej = acc[j].e[0];
        // More than half of the box of notehead i must be covered; a smaller overlap lets both
        // accidentals stand.
        if (CheckIfRectColission(&ei.box, &ej.box) <= 500) continue;
        const bool jLoses =
            ej.conf < ei.conf || (ej.conf == ei.conf && SelectRectangleForAccWhenEqualPoints(&ei.box, &ej.box, proj));
        ACCENTRY& loser = jLoses ? ej : ei;
        const ACCENTRY& winner = jLoses ? ei : ej;
        loser.conf = 0;
        loser.flag = 1;
        notes[jLoses ? j : i].left = winner.box.left;
      }
    }
    // Close noteheads without accidentals share the leftmost limit.
    for (int i = 0; i < count; ++i) {
      if (hasAcc(i)) continue;
      for (int d : kNeighbours) {
        const int j = i + d;
        if (j < 0 || j >= count || hasAcc(j) || !close(i, j)) continue;
        // Limits move only to the left, and the flag is set only on a real move, so an unchanged
        // window is not searched again.
        if (notes[j].left > notes[i].left) {
          notes[j].left = notes[i].left;
          acc[j].e[0].flag = 1;
        }
      }
    }
    // A close notehead without one searches left of a found accidental.
    for (int i = 0; i < count; ++i) {
      if (!hasAcc(i)) continue;
      const int limit = acc[i].e[0].box.left - 1;
      for (int d : kNeighbours) {
        const int j = i + d;
        if (j < 0 || j >= count || hasAcc(j) || !close(i, j)) continue;
        if (limit < notes[j].left) {
          notes[j].left = int16_t(limit);
          acc[j].e[0].flag = 1;
        }
      }
    }
    // A pass without a new accidental ends the search even if the steps above have just set flags.
    if (!found) break;
  }

  int any = 0;
  for (int i = 0; i < count; ++i) {
    if (hasAcc(i)) {
      values[i] = uint16_t(acc[i].e[0].code);
      notes[i] = acc[i].e[0].box;
      any = 1;
    } else {
      // The rectangle of such a notehead keeps the moved left limit and the step code in right, so
      // it no longer describes the notehead.
      values[i] = 0;
    }
  }
  return any;
}
