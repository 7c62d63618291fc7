// Key signatures at a stave's start and at key changes inside a system:
// the accidentals are walked one by one at the steps the clef prescribes,
// each place tested for a sharp or a flat with projection rules; and the
// row of naturals that cancels the old key before a change.
#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/symbols/SignatureProfiles.h"

using sigprof::Cols;
using sigprof::CutAt;
using sigprof::Prof;

namespace {

// Where the successive accidentals of a key stand, as 128 + step. The
// seventh flat (F flat) stands in the first space of a treble stave and in
// the space below a bass stave, where the flats' zigzag puts it (an octave
// higher, on the top line or the fourth line, a seven-flat key would read
// as six flats).
#define S(a, b, c, d, e, f, g) {128 + a, 128 + b, 128 + c, 128 + d, 128 + e, 128 + f, 128 + g}
const unsigned char treble_sharps[7] = S(8, 5, 9, 6, 3, 7, 4);
const unsigned char treble_flats[7] = S(4, 7, 3, 6, 2, 5, 1);
const unsigned char bass_sharps[7] = S(6, 3, 7, 4, 1, 5, 2);
const unsigned char bass_flats[7] = S(2, 5, 1, 4, 0, 3, -1);
const unsigned char altoA_sharps[7] = S(5, 2, 6, 3, 7, 4, 8);
const unsigned char altoA_flats[7] = S(1, 4, 0, 3, 6, 9, 5);
const unsigned char altoC_sharps[7] = S(7, 4, 8, 5, 9, 6, 3);
const unsigned char altoC_flats[7] = S(3, 6, 2, 5, 1, 4, 0);
const unsigned char altoE_sharps[7] = S(2, 6, 3, 7, 4, 8, 5);
const unsigned char altoE_flats[7] = S(5, 8, 4, 7, 3, 6, 2);
#undef S

constexpr int kSharp = 16, kFlat = 1;

// The ordinate of step s on a cut (a line, or the middle of a space).
int StepY(const StaveVCut& c, int s) {
  if (s >= 9) return StepY(c, s - 8) - (c.y[4] - c.y[0]);
  if (s < 0) return StepY(c, s + 8) + (c.y[4] - c.y[0]);
  return (c.y[(8 - s) >> 1] + c.y[(9 - s) >> 1]) >> 1;
}

int ClampRight(int x, int pageW, int u) { return std::min(x, pageW - u); }

// Whether one of columns [left, right) holds ink at row from that runs up,
// unbroken, above row above, and ends in a row whose run of ink is between
// three quarters of a space and two spaces (d) wide: a stem with its head.
// With within >= 0 only the stroke's top rows, down to within rows below its
// top, may hold that width: a head sits at the very end of its stem; and a
// column whose ink at row from is a stave line's is no stroke.
bool HeadOnStroke(const CRecogRoutines& rr, int left, int right, int from, int above, int d, int within = -1) {
  for (int x = left; x < right; ++x) {
    if (!rr.InkAt(x, from)) continue;
    if (within >= 0) {
      int16_t a = int16_t(x), e = 0;
      if (rr.m_rle.GetXSectionForPoint(&a, &e, from) == 0 && e - a > 2 * d) continue;
    }
    int top = from;
    while (top > 0 && rr.InkAt(x, top - 1)) --top;
    if (top >= above) continue;
    const int end = within >= 0 ? std::min(above, top + within + 1) : above;
    for (int y = top; y < end; ++y) {
      int16_t a = int16_t(x), e = 0;
      if (rr.m_rle.GetXSectionForPoint(&a, &e, y) != 0) continue;
      const int wide = e - a;
      if (4 * wide >= 3 * d && wide <= 2 * d) return true;
    }
  }
  return false;
}

// Whether the flat found in box B (its stem at the left, its bowl between
// B.top and B.bottom) is a down-stemmed note with a flag: the stroke of the
// box's left half that climbs highest from the box's top ends beside a
// filled head. A head, on a stave line or off it, is half a space d tall or
// more in at least half a space of adjacent columns just right of the
// stroke near its top; a flat's stem ends with paper and stave lines beside
// it, and the next flat's stem and the loop of its bowl are thin.
bool StemEndsInHead(const CRecogRoutines& rr, const QZRECT& B, int d) {
  if (d < 4 || B.right <= B.left) return false;
  const int pageW = rr.m_pageHeader->width;
  const int from = B.top;
  int stem = -1, top = from;
  for (int x = B.left; x < B.left + std::max((B.right - B.left) >> 1, 1); ++x) {
    if (!rr.InkAt(x, from)) continue;
    int t = from;
    while (t > 0 && from - t < 4 * d && rr.InkAt(x, t - 1)) --t;
    if (t < top) top = t, stem = x;
  }
  if (stem < 0 || from - top < d) return false;
  // The band round the stroke's top, above the box (where the bowl or the
  // flag lies).
  const int bandTop = std::max(top - d, 0), bandBottom = std::min(top + d, from);
  const int tall = d >> 1;
  int run = 0;
  // The stroke's own columns count in the run: with them a flat's stem
  // stays short of half a space, a head's width does not.
  for (int x = stem + 1; x <= stem + d + (d >> 2) && x < pageW; ++x) {
    int best = 0, length = 0;
    for (int y = bandTop; y < bandBottom; ++y) {
      length = rr.InkAt(x, y) ? length + 1 : 0;
      best = std::max(best, length);
    }
    run = best >= tall ? run + 1 : 0;
    if (run >= tall) return true;
  }
  return false;
}

}  // namespace

bool CRecogRoutines::KeyTables(int clefKind, const unsigned char** sharps, const unsigned char** flats) {
  switch (clefKind) {
    case 1: case 7: *sharps = treble_sharps, *flats = treble_flats; return true;
    case 2: case 8: *sharps = bass_sharps, *flats = bass_flats; return true;
    case 3: *sharps = altoA_sharps, *flats = altoA_flats; return true;
    case 4: *sharps = altoC_sharps, *flats = altoC_flats; return true;
    case 5: *sharps = altoE_sharps, *flats = altoE_flats; return true;
    default: return false;
  }
}

int CRecogRoutines::FindKeySign(int16_t atSystemStart, int16_t clefKind, QZRECT* rects, StaveDescr** (*staves)[3],
                                int16_t* (*buffers)[11]) {
  const unsigned char *sharps = nullptr, *flats = nullptr;
  if (!rects || !staves || !buffers || !(*staves)[1] || !*(*staves)[1]) return 0;
  if (!KeyTables(clefKind, &sharps, &flats)) return 0;
  StaveDescr* stave = *(*staves)[1];
  const int u = fineUnit;
  QZRECT sr[8] = {}, fr[8] = {};
  const int start = rects[0].right;
  sr[0] = {int16_t(start), kSharp, int16_t(start), rects[0].bottom};
  fr[0] = {int16_t(start), kFlat, int16_t(start), rects[0].bottom};
  if (atSystemStart) {
    if (clefKind == 1) {
      sr[0].left = sr[0].right = int16_t(start - u);
      fr[0].left = fr[0].right = int16_t(start + u);
    } else if (clefKind == 4 || clefKind == 5 || clefKind == 7) {
      fr[0].left = fr[0].right = int16_t(start + u);
    }
  }
  int16_t* proj = (*buffers)[5];
  int ns = CheckForKeySign(sr, sharps, proj, stave, !atSystemStart);
  int nf = CheckForKeySign(fr, flats, proj, stave, !atSystemStart);
  if (ns > 0 && nf > 0) {
    if (sr[0].left < fr[0].left + u) nf = 0;
    else ns = 0;
  }
  if (nf < ns) {
    std::copy(sr, sr + 8, rects);
    return ns | 0x100;
  }
  if (ns < nf) {
    std::copy(fr, fr + 8, rects);
    return nf | 0x200;
  }
  return 0;
}

int CRecogRoutines::CheckForKeySign(QZRECT* rects, const unsigned char* table, int16_t* proj, StaveDescr* stave,
                                    int insideSystem) {
  const int u = fineUnit, pageW = m_pageHeader->width;
  const int H = stave->cut[0].y[4] - stave->cut[0].y[0];
  if (H <= 0) return 0;
  const int kind = rects[0].top, start = rects[0].left;
  const bool retry = table != treble_sharps && table != bass_sharps && table != treble_flats && table != bass_flats;
  // Right of a barline a flagged eighth with its stem down shows a flat's
  // stem and bowl: a flat whose stem ends in a head is none.
  auto found = [&](QZRECT* w, int s) {
    if (!CheckForAccd(int16_t(kind), w, int16_t(128 + s), proj, stave)) return false;
    return !(insideSystem && kind == kFlat && StemEndsInHead(*this, *w, H >> 2));
  };
  // One test of table entry k in the window, with the octave retry.
  auto test = [&](QZRECT* w, int k) {
    const QZRECT saved = *w;
    const int s = table[k] - 128;
    if (found(w, s)) return true;
    if (!retry || (s >= 3 && s < 6)) return false;
    *w = saved;
    return found(w, s < 3 ? s + 7 : s - 7);
  };
  QZRECT w = rects[0];
  w.left = int16_t(start);
  w.right = int16_t(ClampRight(insideSystem ? start + ((H + 1) >> 1) + ((H + 2) >> 2) : start + H, pageW, u));
  if (!test(&w, 0)) return 0;
  if (!insideSystem && CheckForTimeSignature(&w, proj, stave)) return 0;
  int prevLeft = start;
  rects[0].left = rects[0].right = int16_t(w.left - u);
  for (int k = 0; k < 7; ++k) {
    QZRECT win = rects[k];
    win.right = int16_t(ClampRight(win.right + ((H + 2) >> 2) + ((H + 4) >> 3), pageW, u));
    if (!test(&win, k)) return k;
    if (!insideSystem && win.left - prevLeft > (H >> 2) && CheckForTimeSignature(&win, proj, stave)) return 0;
    rects[k] = win;
    prevLeft = win.left;
    if (k + 1 < 8) rects[k + 1] = {win.right, rects[0].top, win.right, win.bottom};
  }
  return 7;
}

int CRecogRoutines::CheckForAccd(int16_t kind, QZRECT* rect, int16_t stepCode, int16_t* proj, StaveDescr* stave) {
  if (kind == kFlat) return CheckForFlat(rect, stepCode, proj, stave);
  if (kind == kSharp) return CheckForSharp(rect, stepCode, proj, stave);
  return 0;
}

int CRecogRoutines::CheckForSharp(QZRECT* rect, int16_t stepCode, int16_t* proj, StaveDescr* stave) {
  QZRECT W = *rect;
  if (W.right <= W.left) return 0;
  const StaveVCut c = CutAt(*this, stave, (W.left + W.right) >> 1);
  const int y0 = c.y[0], y4 = c.y[4], H = y4 - y0, s = stepCode - 128;
  if (H <= 4) return 0;
  const int yc = StepY(c, s), a = (2 * H) / 5;
  int right = -1;
  Prof p = Cols(*this, W.left, y0, W.right, y4, proj);
  int empty = -1;
  for (int i = 0; i < p.n && empty < 0; ++i)
    if (proj[i] == 0) empty = i;
  bool bounded = false;
  if (empty >= 0 && W.left + empty - 2 >= 1) {
    right = W.left + empty - 2;
    bounded = true;
  } else if (p.mx > H - 3) {
    const int q = zv_FindVal_max(proj, p.n, p.mx, 4);
    if (q >= 3 && W.left + q - 2 >= 1) right = W.left + q - 2, bounded = true;
  }
  const int r4 = bounded ? right : W.right;
  p = Cols(*this, W.left, yc - a, r4, yc + a, proj);
  if (p.n <= 0 || !(p.mn < p.mean - 2 && p.mean + 2 < p.mx)) return 0;
  const int xs = W.left + std::max(zv_FindVal_max(proj, p.n, p.mx, 7), 0);
  if (!bounded) right = xs + a;
  if (a <= 0 || right <= xs - a) return 0;

  // One half of the sharp: its left and right edges.
  auto half = [&](int top, int bottom, bool upper, int* L, int* R) {
    const Prof h = Cols(*this, xs - a, top, right, bottom, proj);
    if (h.n <= 0 || (h.mn >= h.mean - 1 && h.mx <= h.mean + 1)) return false;
    const int last = h.n - 1;
    int m1 = proj[0];
    for (int i = 1; i < std::min(a, h.n); ++i) m1 = std::min<int>(m1, proj[i]);
    int k = 0;
    while (k < a && !(a - k <= last && proj[a - k] <= (m1 + h.mean) >> 1)) ++k;
    *L = xs - k;
    int m2 = a <= last ? proj[a] : 0;
    for (int i = a; i <= std::min(2 * a - 1, last); ++i) m2 = std::min<int>(m2, proj[i]);
    int t = (s & 1) == 0 ? (m2 + h.mean) >> 1 : (3 * m2 + h.mean) >> 2;
    if (t == 0) t = 1;
    int j = 0;
    if (upper)
      while (a + j < last && proj[a + j] > t) ++j;
    else
      while (a + j < last && proj[a + j] >= t) ++j;
    *R = xs + j;
    return true;
  };
  int L1, R1, L2, R2;
  if (!half(yc - (H >> 2), yc, true, &L1, &R1)) return 0;
  if (!half(yc, yc + (H >> 2), false, &L2, &R2)) return 0;
  const int L = std::max(L1, L2);
  int R = std::min(R1, R2), e = 0;
  if (std::abs(R2 - R1) <= 2) R = std::max(R1, R2), e = std::abs(R2 - R1);
  const int w = R - L;
  if (w < (a >> 2) + (a >> 3) + (a >> 4) || w > 2 * a || ((R + L) >> 1) < W.left) return 0;
  // A stroke through three quarters of the bands above or below is a stem
  // or a barline, not a sharp.
  auto stroke = [&](int top, int bottom) {
    const int h = bottom - top;
    const Prof b = Cols(*this, L, top, R, bottom, proj);
    return b.mx >= (h >> 1) + (h >> 2);
  };
  if (y4 - (yc + a) >= H >> 3 && stroke(yc + a, y4)) return 0;
  if ((yc - a) - y0 >= H >> 3 && stroke(y0, yc - a)) return 0;
  const QZRECT G{int16_t(L), int16_t(yc - a), int16_t(R), int16_t(yc + a)};
  Cols(*this, G.left, G.top, G.right, G.bottom, proj);
  int peaks = 0;
  const int m = w - e;
  for (int i = 1; i < m;) {
    while (i < m && proj[i] >= proj[i - 1]) ++i;
    if (i >= m) break;
    ++peaks;
    while (i < m && proj[i] <= proj[i - 1]) ++i;
  }
  if (peaks < 2 || 2 * a > 4 * w) return 0;
  // Where the stave leaves no band above the box and the box's middle lies
  // below the top line, a flagged eighth with its head in the space above
  // the top line shows a sharp's two strokes: its stem and its flag's curve.
  // Its stem runs up from the box's middle across the top line and ends in
  // the head, a row three quarters of a space to two spaces wide at the
  // stroke's very top; a sharp's stroke ends thin above its upper bar.
  if ((yc - a) - y0 < H >> 3 && yc > y0 + (H >> 4) &&
      HeadOnStroke(*this, L, R, yc, y0 - (H >> 4), H >> 2, H >> 5))
    return 0;
  return CheckForSharpInRectangle(G, rect, int16_t(yc), int16_t(w >> 1), int16_t(a), int16_t(H), proj);
}

int CRecogRoutines::CheckForFlat(QZRECT* rect, int16_t stepCode, int16_t* proj, StaveDescr* stave) {
  const int u = fineUnit;
  if (rect->right <= rect->left) return 0;
  const StaveVCut c = CutAt(*this, stave, (rect->left + rect->right) >> 1);
  const int y0 = c.y[0], y4 = c.y[4], H = y4 - y0;
  rect->left = int16_t(rect->left - u);
  if (H <= 8) return 0;
  const QZRECT W = *rect;
  const int yc = StepY(c, stepCode - 128);
  Prof p = Cols(*this, W.left, y0, W.right, y4, proj);
  int right = W.right, xr = -1;
  if (p.mx > H - 3) {
    const int q = zv_FindVal_max(proj, p.n, p.mx, 4);
    if (W.left + q - 2 >= 1) xr = W.left + q - 2, right = xr;
  }
  const int q = H >> 2, e = H >> 3;
  p = Cols(*this, W.left, yc - q, right, yc + q, proj);
  if (p.n <= 0) return 0;
  int i = zv_FindVal_max(proj, p.n, p.mx, e);
  while (i >= 0 && proj[i] >= p.mean) --i;
  const int xs = W.left + i + 1;
  right = xs + (H >> 1) + e;
  if (xr >= 1 && xr < right) right = xr;
  p = Cols(*this, xs, yc - e, right, yc + e, proj);
  if (p.n <= 0 || !(p.mn + 1 < p.mean && p.mean < p.mx - 1)) return 0;
  const int t = (p.mn + 2 * p.mean) / 3;
  // The bowl's width is walked from its own column, the column of most ink
  // from column e to e + q (a bowl whose join to the stem is thin, or whose
  // band holds an edge row of a line, has columns at the threshold before
  // it), on to the first column at or under the threshold, or to the first
  // column with no ink in the band's upper half beyond the stave line's:
  // the bowl's right side rises above the centre, while the stem of the
  // next flat, four steps lower, stands beside the bowl from below the
  // centre down. What a line crossing the upper half puts in every column
  // is the fewest ink of any column there.
  const int n = right - xs;
  int16_t* upper = proj + n;
  const Prof up = Cols(*this, xs, yc - e, right, yc, upper);
  int j = e;
  for (int k = e + 1; k <= std::min(e + q, n - 1); ++k)
    if (proj[k] > proj[j]) j = k;
  if (j < n && proj[j] <= t) j = e;
  while (j < n && proj[j] > t && (up.n != n || upper[j] > up.mn)) ++j;
  if (j == e || j < (H >> 4) || j > e + q) return 0;
  if (Cols(*this, xs, yc - q, xs + j, yc + q, proj).mx <= q) return 0;
  const int xm = (xs + (xs + j)) >> 1;
  auto stroke = [&](int top, int bottom) {
    const int h = bottom - top;
    return Cols(*this, xs, top, xm, bottom, proj).mx >= (h >> 1) + (h >> 2);
  };
  if (y4 - (yc + q) >= q && stroke(yc + q, y4)) return 0;
  if ((yc - (H >> 1)) - y0 >= q && stroke(y0, yc - (H >> 1))) return 0;
  // Where the stave leaves no such band (a flat near the middle line), a
  // stroke running unbroken from the bowl's middle two spaces down, or from
  // the box's top two spaces up, is the stem of a flagged note that runs on
  // past its flag's curve: a flat's stem ends before either.
  auto unbroken = [&](int top, int bottom) {
    const int h = bottom - top;
    return h > 0 && Cols(*this, xs, top, xm, bottom, proj).mx >= h - 1;
  };
  if (y4 - (yc + q) < q && unbroken(yc, yc + 2 * q)) return 0;
  if ((yc - (H >> 1)) - y0 < q && unbroken(yc - 3 * q, yc - q)) return 0;
  // A head in the space just above the stave leaves its stem shorter than
  // that: a stroke of the box's left half that runs up from the box's top
  // past the top line and ends in a row three quarters of a space to two
  // spaces wide is a note's stem with its head; a flat's stem ends thin.
  const int aboveTopLine = y0 - std::max<int>(stave->w[StaveDescr::kLineThickness], 1);
  if ((yc - (H >> 1)) - y0 < q && HeadOnStroke(*this, xs, xm, yc - q, aboveTopLine, q)) return 0;
  // A natural shows a flat's stem and bowl: its left stroke with the box
  // between its crossbars. Its right stroke is the box's right side and runs
  // on straight down below the lower crossbar, where a flat's bowl has
  // closed into the stem's foot: two columns of the bowl's right half inked
  // in every row from a quarter space above the centre to a space and a
  // quarter under it are a natural's stroke, and no flat. (The stem of the
  // next flat, four steps lower, that the bowl's walk may take in starts
  // below the centre.)
  {
    const int top = yc - (q >> 2), h = q + (q >> 1);
    const Prof b = Cols(*this, xm, top, xs + j, top + h, proj);
    int full = 0;
    for (int k = 0; k < b.n; ++k) full += proj[k] >= h;
    if (h > 0 && full >= 2) return 0;
  }
  return CheckForFlatInRectangle(QZRECT{int16_t(xs), int16_t(yc - q), int16_t(xs + j), int16_t(yc + q)}, rect,
                                 int16_t(yc), int16_t(H), proj);
}

int CRecogRoutines::FindBackKey(int16_t clefKind, int16_t oldKey, QZRECT* rect, StaveDescr** (*staves)[3],
                                int16_t* (*buffers)[11]) {
  if (!rect || !staves || !buffers || !(*staves)[1] || !*(*staves)[1]) return 0;
  StaveDescr* stave = *(*staves)[1];
  const int u = fineUnit, entryLeft = rect->left, start = rect->right;
  auto fail = [&]() {
    const int x = (entryLeft + rect->left) >> 1;
    rect->left = rect->right = int16_t(x);
    return 0;
  };
  const StaveVCut c = CutAt(*this, stave, start);
  const int y0 = c.y[0], y1 = c.y[1], y3 = c.y[3], y4 = c.y[4], H = y4 - y0;
  int16_t* list = (*buffers)[0];
  if (H <= 0 || !list) return fail();
  const int used = std::clamp<int>(list[0], 4, 1004);
  QZRECT* strokes = reinterpret_cast<QZRECT*>(list + 4);
  const int count = (used - 4) / 4;
  int ia = 0;
  while (ia < count && strokes[ia].left <= start) ++ia;
  if (ia + 1 >= count || strokes[ia].left - start > 2 * (y4 - y1)) return fail();
  QZRECT A = strokes[ia], B = strokes[ia + 1];
  *rect = A;
  const int wmax = 2 * (u + ((u + 1) >> 1));
  const bool natural = ((A.top >= B.top && A.top < B.bottom) || (A.bottom >= B.top && A.bottom < B.bottom)) &&
                       std::abs(A.left - start) < (H >> 1) && std::abs(B.left - A.right) < (H >> 2) &&
                       std::abs(A.right - A.left) <= wmax && std::abs(B.right - B.left) <= wmax &&
                       (H >> 2) < std::abs(A.bottom - B.top) && std::abs(A.bottom - B.top) < (H >> 4) + (H >> 1) &&
                       std::abs(B.top - A.top) >= u && std::abs(B.bottom - A.bottom) >= u;
  if (!natural) return fail();
  const int yc = (A.bottom + B.top) >> 1;
  if (y0 - yc > H + ((H + 4) >> 3)) return fail();
  // Snap the centre to the nearest step.
  int cand[15][2];
  int nc = 0;
  cand[nc][0] = 10, cand[nc++][1] = 2 * y0 - y1;
  cand[nc][0] = 9, cand[nc++][1] = y0 - ((y1 - y0) >> 1);
  for (int i = 0; i < 4; ++i) {
    cand[nc][0] = 8 - 2 * i, cand[nc++][1] = c.y[i];
    cand[nc][0] = 7 - 2 * i, cand[nc++][1] = (c.y[i] + c.y[i + 1]) >> 1;
  }
  cand[nc][0] = 0, cand[nc++][1] = y4;
  cand[nc][0] = -1, cand[nc++][1] = y4 + ((y4 - y3) >> 1);
  cand[nc][0] = -2, cand[nc++][1] = y4 + (y4 - y3);
  int best = 0, bestD = 1 << 30;
  for (int i = 0; i < nc; ++i) {
    const int d = std::abs(int16_t(yc - cand[i][1]));
    if (d < bestD) bestD = d, best = i;
  }
  if (bestD >= H >> 3) return fail();
  const int step = cand[best][0];
  const unsigned char *sharps = nullptr, *flats = nullptr;
  if (!KeyTables(clefKind, &sharps, &flats)) return fail();
  const unsigned char* table = (oldKey & 0x100) ? sharps : flats;
  const int n = std::clamp(oldKey & 255, 0, 7);
  int i = 0;
  while (i < n && table[i] - 128 != step) ++i;
  if (i >= n) return fail();
  *rect = {A.left, A.top, B.right, B.bottom};
  const int firstLeft = A.left;
  int found = 1;
  const int thickness = stave->w[StaveDescr::kLineThickness];
  int16_t* proj = (*buffers)[5];
  for (int j = i + 1; j < n; ++j) {
    const int s = table[j] - 128;
    const int k = s > 8 ? 0 : s < 0 ? 4 : (8 - s) >> 1;
    const int yj = k == 0 ? c.y[0] + (((8 - s) * (y1 - y0)) >> 1)
                          : c.y[k] + (((c.y[k] - c.y[k - 1]) * (8 - 2 * k - s)) >> 1);
    const int dy = (H >> 1) - ((H + 8) >> 4);
    QZRECT S{int16_t(rect->right + 1), int16_t(yj), int16_t(rect->right + 1 + (H >> 1)), int16_t(yj)};
    InflateQZRect(m_pageHeader, &S, 0, dy);
    const int mid = (S.top + S.bottom) >> 1;
    const Prof p = Cols(*this, S.left, S.top, S.right, S.bottom, proj);
    const int nn = p.n;
    int x = 0, th = H >> 2;
    while (x < nn && proj[x] <= (H >> 2)) ++x;
    const int al = x;
    while (x < nn && proj[x] > th) th = std::max<int>(th, proj[x] - (proj[x] >> 2)), ++x;
    const int ar = x;
    int t2 = std::max(th - ((th + 4) >> 3), H >> 2);
    x += u >> 1;
    while (x < nn && proj[x] <= t2) ++x;
    const int bl = x;
    while (x < nn && proj[x] > t2) t2 = std::max<int>(t2, proj[x] - (proj[x] >> 2)), ++x;
    const int br = x;
    // The first natural's two entries of the list are the working storage
    // of every later natural's strokes: after the walk they hold the
    // strokes of the last natural examined.
    QZRECT& A2 = strokes[ia];
    QZRECT& B2 = strokes[ia + 1];
    A2 = {int16_t(S.left + al), 0, int16_t(S.left + ar), 0};
    B2 = {int16_t(S.left + bl), 0, int16_t(S.left + br), 0};
    int m = Cols(*this, A2.left, S.top, A2.right, mid, proj).mx;
    A2.top = int16_t(mid - m);
    m = Cols(*this, A2.left, A2.top, A2.right, S.bottom, proj).mx;
    A2.bottom = int16_t(A2.top + m);
    m = Cols(*this, B2.left, mid, B2.right, S.bottom, proj).mx;
    B2.bottom = int16_t(mid + m);
    m = Cols(*this, B2.left, S.top, B2.right, B2.bottom, proj).mx;
    B2.top = int16_t(B2.bottom - m);
    const int v = A2.bottom - B2.top;
    if (ar > al && br > bl && A2.left - rect->right < (H >> 1) && B2.left - A2.right < (H >> 2) && A2.right - A2.left < t2 &&
        B2.right - B2.left < t2 && v > (H >> 2) && (B2.bottom - A2.top) - v > 2 * u &&
        v < (thickness >> 1) + (H >> 1) && B2.top - A2.top >= u && B2.bottom - A2.bottom >= u) {
      *rect = {A2.left, A2.top, B2.right, B2.bottom};
      ++found;
    }
  }
  rect->left = int16_t(firstLeft);
  return 2 * found > n - i ? n - i : 0;
}
