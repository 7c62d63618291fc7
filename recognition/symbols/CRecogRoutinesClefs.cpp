// Clef recognition: the search windows at a stave's start and near the end
// of each measure, the segmenters of the three clef families (valleys of a
// smoothed profile for the bass clef, peaks in two passes for the treble
// clef, peaks of the middle band for the C clef), the percussion clef at
// the stave start, and the rule that records clef changes.
#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CRecogRoutines.h"

namespace {

// The candidate rectangle of columns [a, b] (offsets from W.left); its rows
// follow the stave at the candidate's start when the stave slopes.
QZRECT Candidate(const QZRECT* A, const QZRECT* B, const QZRECT* W, int a, int b, bool sloping) {
  // Column b belongs to the candidate, while the rectangle's right edge is exclusive, hence the +
  // 1: with W.left = 200, a = 10 and b = 40 give columns 210 up to but not including 241.
  QZRECT r{int16_t(W->left + a), W->top, int16_t(W->left + b + 1), W->bottom};
  const int span = W->right - W->left;
  if (sloping && span > 0) {
    // Linear interpolation between the stave rows at the window's two ends. With A->top = 100,
    // B->top = 116 and a span of 64, a candidate at a = 32 gets top 108. An empty span skips this,
    // which also avoids dividing by zero.
    r.top = int16_t(A->top + (B->top - A->top) * a / span);
    r.bottom = int16_t(A->bottom + a * (B->bottom - A->bottom) / span);
  }
  return r;
}

// The stave rows at the candidate's start (the rows a level stave keeps).
void StaveRows(const QZRECT* A, const QZRECT* B, const QZRECT* W, int a, int* top, int* bottom) {
  const int span = W->right - W->left;
  *top = span > 0 ? A->top + (B->top - A->top) * a / span : A->top;
  *bottom = span > 0 ? A->bottom + a * (B->bottom - A->bottom) / span : A->bottom;
}

// An inclusive run of columns, normally offsets from W.left; the kept list in ClefBassInMeasure
// holds page columns instead.
struct Interval {
  int a, b;
};

}  // namespace

// Returns 0 for no clef, 1 for treble, 2 for bass, 3 to 5 for the C clef positions and 10 for
// percussion. clefRect is written only when the result is not 0. The segmenters run in mode 1
// here, so they report their best candidate and record nothing.
int CRecogRoutines::BegClefRecognize(QZRECT* clefRect, int16_t* (*buffers)[11], StaveDescr* stave, int staveIndex) {
  if (!clefRect || !buffers || !stave || !m_pageHeader) return 0;
  const StaveVCut& cut = stave->cut[0];
  const int lines = std::min<int>(cut.lineCount, kMaxCutLines);
  if (lines < 2) return 0;
  if (m_pageDescr && staveIndex >= 0 && staveIndex < kMaxStaves) m_pageDescr->currentStave = staveIndex;
  int16_t* profile = (*buffers)[5];
  int16_t* scratch = (*buffers)[4];
  const int pageW = m_pageHeader->width;
  const int y0 = cut.y[0], yl = cut.y[lines - 1], H = yl - y0;
  const int x0 = stave->w[StaveDescr::kLeftX];
  // The window is scaled by the stave height and clamped to the page. For H = 64 it begins 16
  // columns before the stave's left end and stops 72 columns after it.
  QZRECT W{int16_t(std::max(x0 - (H + 2) / 4, 0)), int16_t(y0), int16_t(std::min(x0 + 9 * H / 8, pageW - 1)),
           int16_t(yl)};
  int16_t mn, mx, mean;
  int32_t total;
  m_rle.GetVerticalProjection(&W, &mn, &mx, &mean, profile, m_rle.ColBuffer(), &total);
  // Skip a brace, bracket or barline before the clef.
  const int n = W.right - W.left;
  // start is the first column with more than (H + 4) / 8 ink, and a near-empty run after it
  // cancels it. In the first third of H two such columns are enough; further right the run must
  // span (H + 8) / 16 columns. For H = 64 the limits are 8 for ink, column 22 for the early zone
  // and 4 for the later gap. If no start survives, the window keeps its left edge.
  int start = -1, gap = -1;
  for (int i = 0; i + 1 < n; ++i) {
    if (start == -1 && profile[i] > (H + 4) / 8) start = i;
    if (profile[i] < 2) {
      if (gap == -1) gap = i;
      else if (i - gap >= (H + 8) / 16 || i < (H + 2) / 3) start = -1;
    } else {
      gap = -1;
    }
  }
  if (start > 0) W.left = int16_t(W.left + start);

  // Needed before each of the three segmenters because they overwrite the profile: the bass one
  // smooths it in place, the treble one ends with a profile of the lower rows, and the C clef one
  // replaces it with the middle band. It also refreshes mn, which is passed on as the column
  // minimum.
  auto reprofile = [&]() {
    m_rle.GetVerticalProjection(&W, &mn, &mx, &mean, profile, m_rle.ColBuffer(), &total);
  };
  QZRECT bass{}, treble{}, voice{}, drum{};
  // Starting at -1 lets a first score of 0 still count as the best, and leaves a family below its
  // limit if its segmenter returns early.
  double b = -1.0, t = -1.0, c = -1.0, d = 0;
  int16_t voiceKind = 0;
  reprofile();
  // Passing W as both stave ends makes the slope zero, so candidates keep the window's rows.
  ClefBassInMeasure(1, staveIndex, &W, &W, &W, int16_t(H), profile, scratch, nullptr, &bass, &b);
  reprofile();
  ClefViolinInMeasure(1, staveIndex, &W, &W, &W, profile, mn, scratch, nullptr, &treble, &t);
  reprofile();
  ClefVoiceInMeasure(1, staveIndex, &W, &W, &W, profile, mn, scratch, nullptr, &voice, &c, &voiceKind);

  int kind = 0;
  QZRECT found{};
  if (t <= 0.64 && b <= 0.66 && c <= 0.55) {
    // There is deliberately no reprofile here: the percussion test compares column counts with two
    // stave spaces, which fits the middle-band profile that ClefVoiceInMeasure has just left in
    // the buffer. A full-height profile would change what those counts mean.
    ClefDrumInMeasure(1, staveIndex, &W, &W, &W, profile, mn, scratch, nullptr, &drum, &d);
    if (d > 0) kind = 10, found = drum;
  } else if (t > 0.64 && t >= b && t >= c) {
    // Ties go to the treble clef, then to the bass clef: t = b = 0.70 gives kind 1.
    kind = 1, found = treble;
  } else if (b > 0.66 && b >= c) {
    kind = 2, found = bass;
  } else if (c > 0.55) {
    kind = voiceKind, found = voice;
  }
  if (kind == 0) return 0;
  // The window began left of the stave, so the reported rectangle is cut back to the stave's first
  // column.
  if (found.left < x0) found.left = int16_t(x0);
  *clefRect = found;
  return kind;
}

// Fills two rectangles with the same columns but different rows: left has the stave rows at the
// measure's left edge, right those at its right edge. Candidate interpolates between them. The
// result is the mean stave height, rounded with fineUnit: heights 64 and 66 with fineUnit 1 give
// 132 >> 1 = 66.
int CRecogRoutines::ClefMakeMeasRect(QZRECT* measure, QZRECT* left, QZRECT* right) {
  const int pageW = m_pageHeader->width, pageH = m_pageHeader->height;
  const int L = std::max<int>(measure->left, 0), R = std::min<int>(measure->right, pageW);
  StaveVCut a{}, b{};
  a.x = measure->left;
  b.x = measure->right;
  m_cuts.GetStaveCut(a);
  m_cuts.GetStaveCut(b);
  const int la = std::clamp<int>(a.lineCount, 1, kMaxCutLines), lb = std::clamp<int>(b.lineCount, 1, kMaxCutLines);
  const int ya0 = a.y[0], yal = a.y[la - 1], yb0 = b.y[0], ybl = b.y[lb - 1];
  *left = {int16_t(L), int16_t(std::max(ya0, 0)), int16_t(R), int16_t(std::min(yal, pageH))};
  *right = {int16_t(L), int16_t(std::max(yb0, 0)), int16_t(R), int16_t(std::min(ybl, pageH))};
  return ((yal - ya0) + (ybl - yb0) + 1 + fineUnit) >> 1;
}

// Looks for clef changes inside a measure. The return value is 0 in all cases; clefs found are
// delivered through ClefInsertToStave by the segmenters, which run in mode 0.
int CRecogRoutines::ClefRecognize(QZRECT* measure, int16_t* (*buffers)[11], int staveIndex) {
  if (!measure || !buffers || !m_pageDescr || staveIndex < 0 || staveIndex >= kMaxStaves) return 0;
  m_pageDescr->currentStave = staveIndex;
  int16_t* profile = (*buffers)[5];
  int16_t* scratch = (*buffers)[4];
  int16_t* symbols = (*buffers)[10];
  QZRECT A, B;
  const int h = ClefMakeMeasRect(measure, &A, &B);
  const int pageW = m_pageHeader->width;
  QZRECT W;
  W.top = int16_t((A.top + B.top) / 2);
  W.bottom = int16_t((A.bottom + B.bottom) / 2);
  // This first window serves just to find where the ink ends. It reaches 3h/8 past the measure and
  // is at most h wide: with h = 64 and a right edge at 500 it covers columns 460 to 524, page and
  // measure permitting.
  W.right = int16_t(std::min(B.right + 3 * h / 8, pageW - 1));
  W.left = int16_t(std::max(W.right - h, int(A.left)));
  int16_t mn, mx, mean;
  int32_t total;
  m_rle.GetVerticalProjection(&W, &mn, &mx, &mean, profile, m_rle.ColBuffer(), &total);
  // Drops trailing columns with little ink, for h = 64 those with 3 or less. The last column above
  // that limit becomes the exclusive right edge, so it is itself left out.
  int k = W.right - W.left - 1;
  while (k >= 0 && profile[k] <= (h + 10) / 20) --k;
  W.right = int16_t(W.left + k);
  // The search proper covers the measure from its left edge, not just the last stretch used for
  // trimming.
  W.left = A.left;

  auto reprofile = [&]() {
    m_rle.GetVerticalProjection(&W, &mn, &mx, &mean, profile, m_rle.ColBuffer(), &total);
  };
  reprofile();
  // The families are searched independently, and each flushes its own pending clef before
  // returning, so the shared m_pendingClefKind does not carry over from one to the next.
  ClefBassInMeasure(0, staveIndex, &A, &B, &W, int16_t(h), profile, scratch, symbols, nullptr, nullptr);
  reprofile();
  ClefViolinInMeasure(0, staveIndex, &A, &B, &W, profile, mn, scratch, symbols, nullptr, nullptr);
  reprofile();
  ClefVoiceInMeasure(0, staveIndex, &A, &B, &W, profile, mn, scratch, symbols, nullptr, nullptr, nullptr);
  return 0;
}

// Gives the first and last row of the four spaces between five stave lines, relative to rect->top.
// Line rows are averaged over the rectangle's first and last columns, then drawn in by fineUnit to
// stay off the lines. With rect->top = 100, lines at 100 and 116 and fineUnit 2, the first space
// is rows 2 to 14. It reads y[0] to y[4], so it needs a five-line cut.
void CRecogRoutines::ClefFillBoundTable(const QZRECT* rect, int16_t (*table)[2]) {
  StaveVCut a{}, b{};
  a.x = rect->left;
  b.x = rect->right - 1;
  m_cuts.GetStaveCut(a);
  m_cuts.GetStaveCut(b);
  int m[5];
  for (int i = 0; i < 5; ++i) m[i] = (a.y[i] + b.y[i]) >> 1;
  for (int k = 0; k < 4; ++k) {
    table[k][0] = int16_t(std::max<int>(rect->top, m[k] + fineUnit) - rect->top);
    table[k][1] = int16_t(std::min<int>(m[k + 1] - fineUnit, rect->bottom - 1) - rect->top);
  }
}

// Either destination may be absent: a null symbols buffer skips the trace, and a null m_notation
// skips the notation.
void CRecogRoutines::ClefInsertToStave(int staveIndex, int16_t* symbols, QZRECT* rect, unsigned char kind) {
  if (symbols) InsertNewTrace(rect, symbols);
  if (m_notation) m_notation->AddClef(staveIndex, *rect, kind);
}

// Keeps one pending clef so that overlapping candidates compete and the best is recorded. A
// candidate clear of the pending one flushes it and takes its place; an overlapping one replaces
// it unless its score is lower. So 0.90 at columns 10-40 gives way to 0.93 at 12-42, which is
// recorded once 0.88 arrives at 80-110. The last pending clef is not flushed here: the caller must
// do that after its final candidate.
void CRecogRoutines::ClefCheckToInsert(int staveIndex, int16_t* symbols, QZRECT* candidate, double score,
                                       QZRECT* pending, double* pendingScore, unsigned char kind) {
  const bool overlap = IntersectQZRectX(candidate, pending);
  if (*pendingScore > 0 && !overlap) {
    ClefInsertToStave(staveIndex, symbols, pending, m_pendingClefKind);
  } else if (overlap && *pendingScore > score) {
    return;
  }
  *pending = *candidate;
  *pendingScore = score;
  // Stored beside the rectangle because the flush happens on a later call, whose own kind may
  // differ.
  m_pendingClefKind = kind;
}

// Cuts the smoothed profile into humps separated by valleys or flat ground, then scores each hump
// alone and joined to its near neighbours. Mode 1 keeps the best candidate in best and bestScore;
// mode 0 passes those above 0.86 to ClefCheckToInsert.
void CRecogRoutines::ClefBassInMeasure(int mode, int staveIndex, QZRECT* A, QZRECT* B, QZRECT* W, int16_t h,
                                       int16_t* p, int16_t* scratch, int16_t* symbols, QZRECT* best,
                                       double* bestScore) {
  const int n = W->right - W->left;
  if (n < 4) return;
  // The smoothing works in place, so p[i - 1] is already the new value and ink drifts slightly to
  // the right: 0, 8, 0, 0 becomes 0, 4, 1, 0 after one pass. The two end columns stay as they are.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 1; i + 1 < n; ++i) p[i] = int16_t((p[i - 1] + 2 * p[i] + p[i + 1] + 2) >> 2);
  const bool sloping = std::abs(A->top - B->top) > h / 8;
  QZRECT pending{};
  double pendingScore = -1.0;

  auto test = [&](int a, int b) {
    QZRECT r = Candidate(A, B, W, a, b, sloping);
    const double score = ClefBass(&r, scratch, mode);
    if (mode == 1) {
      if (best && bestScore && score > *bestScore) *best = r, *bestScore = score;
    } else if (score > 0.86) {
      // Mode 0 kinds are the mode 1 kinds plus 128: 130 here, 129 for treble, 131 to 133 for the C
      // clefs.
      ClefCheckToInsert(staveIndex, symbols, &r, score, &pending, &pendingScore, 130);
    }
  };

  int s = 0;
  if (mode == 1) {
    const int lim = std::min(n, (W->bottom - W->top) / 3);
    // At a stave start the scan begins at the first column above a quarter of the height, sought
    // in the first third of the window's height; failing that, it begins at the end of that
    // stretch.
    s = lim;
    for (int i = 0; i < lim; ++i)
      if (p[i] > (h + 2) / 4) {
        s = i;
        break;
      }
  }
  // A slope counts once the profile changes by 3 over two or three columns, so smaller ripples
  // read as level. Both tests read p[j - 2], which is why the scan skips j < 2.
  auto rising = [&](int j) { return p[j] >= p[j - 2] + 3 || (j >= 3 && p[j] >= p[j - 3] + 3); };
  auto falling = [&](int j) { return p[j] <= p[j - 2] - 3 || (j >= 3 && p[j] <= p[j - 3] - 3); };

  // Seeds the neighbour test below, so the first hump can also be tried stretched back to column
  // s.
  Interval previous{s, s + 2};
  Interval kept[3];
  int keptCount = 0;
  int e = s + 2;
  while (e < n) {
    // state is 0 before a climb, 1 while climbing and -1 after a descent; mark is the first column
    // of the current level run, or -1. A hump ends when the profile climbs again after a descent,
    // or stays low for more than two columns after it.
    int a = e, state = 0, mark = -1, end = -1, j = e;
    const int prevEnd = previous.b, c = previous.a;
    for (;;) {
      for (; j < n; ++j) {
        if (j < 2) continue;
        const bool up = rising(j), down = !up && falling(j);
        const bool low = !up && !down && (a - prevEnd > 2 || p[j] < p[c] + 3);
        if (down) {
          state = -1, mark = -1;
        } else if (up) {
          if (state == -1) {
            end = j;
            break;
          }
          state = 1, mark = -1;
        } else if (low && state == 0) {
          // On low ground before a climb the start slides along, so blank columns are not part of
          // the hump.
          a = j, mark = j;
        } else if (low && state == -1 && mark != -1 && j - mark > 2) {
          end = j - 2;
          break;
        } else if (low && mark == -1) {
          mark = j;
        } else if (low && j - mark > 2 && std::abs(p[j] - p[a]) * 3 < j - mark) {
          // A long level run without a descent is not a hump edge: the start moves up to it and
          // the scan begins afresh.
          a = j, state = 0, mark = j;
        } else if (mark == -1) {
          mark = j;
        }
      }
      // A hump narrower than about h / 8 is not closed; the scan goes on and lets it grow. For h =
      // 64 the end must lie at least 7 columns after a.
      if (end >= 0 && end < a + (h >> 3) - 1 && j < n) {
        end = -1;
        ++j;
        continue;
      }
      break;
    }
    // The window ran out first. If the start slid to the last column there was nothing but level
    // ground; otherwise the hump is closed at the window's edge.
    if (end < 0) {
      if (a >= n - 1 || j == a + 1) break;
      end = n;
    }
    // Guarantees progress: e moves to end, which must lie beyond a, and a is not less than e.
    if (end <= a) break;
    const Interval seg{a, end - 1};
    test(seg.a, seg.b);
    if (keptCount == 3) kept[0] = kept[1], kept[1] = kept[2], keptCount = 2;
    kept[keptCount++] = {seg.a + W->left, seg.b + W->left};
    // A bass clef's curve and dots can fall into separate humps, so three in a row are tried as
    // one when both gaps are small, at most 4 columns for h = 64. The pair test after it allows a
    // wider gap.
    if (keptCount == 3 && kept[1].a - kept[0].b <= (h + 8) / 16 && kept[2].a - kept[1].b <= (h + 8) / 16)
      test(kept[0].a - W->left, seg.b);
    if (seg.a <= previous.b + (h >> 3) + 1) test(previous.a, seg.b);
    previous = seg;
    e = end;
  }
  if (mode == 0 && pendingScore > 0) ClefInsertToStave(staveIndex, symbols, &pending, m_pendingClefKind);
}

// The peak of the profile holding column c (above T): it reaches left over
// every column above T and right over such columns and over short dips
// that stay above 5T/6.
void CRecogRoutines::CRGetPeak(const int16_t* p, int n, int c, int T, int* first, int* last) {
  int a = c;
  while (a > 0 && p[a - 1] > T) --a;
  int z = c, dips = 0;
  for (int i = c + 1; i < n; ++i) {
    // Only columns above T move the right end, so a trailing dip is not included. For T = 20,
    // columns of 17 to 20 count as a dip; the sixth ends the peak, and a column above T cuts the
    // count to a quarter.
    if (p[i] > T) {
      z = i;
      dips /= 4;
    } else if (p[i] * 6 > 5 * T) {
      if (++dips > T / 4) break;
    } else {
      break;
    }
  }
  *first = a, *last = z;
}

// The next peak from column from: the first column above T begins it.
// False when there is none.
bool CRecogRoutines::CRFindClosestPeak(const int16_t* p, int n, int from, int T, int* first, int* last) {
  int c = from;
  while (c < n && p[c] <= T) ++c;
  // first and last are left untouched when nothing is found.
  if (c >= n) return false;
  CRGetPeak(p, n, c, T, first, last);
  return true;
}

void CRecogRoutines::ClefViolinInMeasure(int mode, int staveIndex, QZRECT* A, QZRECT* B, QZRECT* W, int16_t* p,
                                         int16_t minColumn, int16_t* scratch, int16_t* symbols, QZRECT* best,
                                         double* bestScore) {
  const int n = W->right - W->left;
  const int H = W->bottom - W->top;
  if (n < 2 || H < 4) return;
  // The threshold is about 5/16 of the height, adjusted when even the emptiest column holds ink.
  // For H = 64 and m = 8 it starts at 20, the floor of 17 leaves it, the cap of 19 lowers it and
  // the cap of 21 changes nothing, so T = 19.
  int T = (5 * H + 8) / 16 + (H < 30 ? 1 : 0);
  const int m = minColumn;
  if (m > 2) {
    T = std::max(T, m + (H + 4) / 7);
    T = std::min(T, (5 * m + 1) / 2 - 1);
    const int d = (H - m) / 6;
    T = std::min(T, m + d + d / 2);
  }
  const bool sloping = std::abs(A->top - B->top) > H / 8;
  constexpr int kRemembered = 40;
  Interval remembered[kRemembered];
  int rememberedCount = 0;

  for (int pass = 1; pass <= 2; ++pass) {
    int threshold = T;
    if (pass == 2) {
      // The second pass profiles the lower 3/8 of the rows with a lower threshold, to catch clefs
      // whose full-height profile gave no usable peak. For H = 64 and T = 19 it starts 40 rows
      // down with threshold 7.
      QZRECT lower = *W;
      lower.top = int16_t(W->top + (5 * H + 4) / 8);
      int16_t mn, mx, mean;
      int32_t total;
      m_rle.GetVerticalProjection(&lower, &mn, &mx, &mean, p, m_rle.ColBuffer(), &total);
      threshold = std::max((T - 1) / 2 - 2, (H + 5) / 10 + 1);
      // With a threshold below the minimum, the whole window would be one peak.
      if (threshold <= mn) threshold = mn + 1;
    }
    QZRECT pending{};
    double pendingScore = -1.0;
    auto test = [&](int a, int b) {
      // Widths outside a quarter to one stave height are not scored: for H = 64, b - a must be 16
      // to 64.
      if (b - a < H / 4 || b - a > H) return;
      // Columns that already gave a good treble score in the first pass are not searched again, so
      // one clef is not recorded by both passes.
      if (mode == 0 && pass == 2)
        for (int i = 0; i < rememberedCount; ++i)
          if (a <= remembered[i].b && remembered[i].a <= b) return;
      QZRECT r = Candidate(A, B, W, a, b, sloping);
      const double score = ClefViolin(&r, scratch, mode);
      if (mode == 1) {
        if (best && bestScore && score > *bestScore) *best = r, *bestScore = score;
      } else if (score > 0.86) {
        if (pass == 1 && rememberedCount < kRemembered) remembered[rememberedCount++] = {a, b};
        ClefCheckToInsert(staveIndex, symbols, &r, score, &pending, &pendingScore, 129);
      }
    };
    Interval kept[2];
    int keptCount = 0;
    Interval peak;
    for (int from = 1; CRFindClosestPeak(p, n, from, threshold, &peak.a, &peak.b); from = peak.b + 1) {
      test(peak.a, peak.b);
      int start = peak.a;
      // Also tries the peak joined to one or two earlier ones, as a clef may break into several
      // peaks. It stops at the first join wider than H or with a gap over H / 2, since going
      // further back only widens it.
      for (int k = keptCount - 1; k >= 0; --k) {
        if (peak.b - kept[k].a > H || start - kept[k].b > H / 2) break;
        start = kept[k].a;
        test(start, peak.b);
      }
      if (keptCount == 2) kept[0] = kept[1], keptCount = 1;
      kept[keptCount++] = peak;
    }
    // pending belongs to one pass, so it must be flushed before the next pass starts.
    if (mode == 0 && pendingScore > 0) ClefInsertToStave(staveIndex, symbols, &pending, m_pendingClefKind);
  }
}

void CRecogRoutines::ClefVoiceInMeasure(int mode, int staveIndex, QZRECT* A, QZRECT* B, QZRECT* W, int16_t* p,
                                        int16_t, int16_t* scratch, int16_t* symbols, QZRECT* best,
                                        double* bestScore, int16_t* bestKind) {
  const int n = W->right - W->left;
  const int H = W->bottom - W->top;
  if (n < 2 || H < 4) return;
  // Takes its own profile of the middle half of the rows, for H = 64 rows 16 to 48, which is why
  // the column minimum passed in is unused.
  QZRECT band = *W;
  band.top = int16_t(W->top + (H + 2) / 4);
  band.bottom = int16_t(W->bottom - (H + 2) / 4);
  int16_t mn, mx, mean;
  int32_t total;
  m_rle.GetVerticalProjection(&band, &mn, &mx, &mean, p, m_rle.ColBuffer(), &total);
  const int T = (5 * H + 8) / 16;
  const bool sloping = std::abs(A->top - B->top) > H / 8;
  QZRECT pending{};
  double pendingScore = -1.0;
  auto test = [&](int a, int b) {
    if (b - a < H / 4 || b - a > H) return;
    QZRECT r = Candidate(A, B, W, a, b, sloping);
    const double score = ClefVoice(&r, scratch);
    int top, bottom;
    // The position is judged from r after ClefVoice has run, against the stave rows at the
    // candidate's start. Near-equal margins mean kind 4, a smaller margin above 5, a smaller one
    // below 3. With stave rows 100 to 164 and r at 100 to 148 the margins are 0 and 16; the limit
    // is 16, so the kind is 5.
    StaveRows(A, B, W, sloping ? a : 0, &top, &bottom);
    if (!sloping) top = W->top, bottom = W->bottom;
    const int above = r.top - top, below = bottom - r.bottom;
    const int kind = std::abs(above - below) < (bottom - top + 2) / 4 ? 4 : above < below ? 5 : 3;
    if (mode == 1) {
      if (best && bestScore && score > *bestScore) {
        *best = r, *bestScore = score;
        if (bestKind) *bestKind = int16_t(kind);
      }
    } else if (score > 0.86) {
      ClefCheckToInsert(staveIndex, symbols, &r, score, &pending, &pendingScore, uint8_t(kind + 128));
    }
  };
  // The list starts with a dummy peak at column 0, so early peaks are also tried stretched back to
  // the window's edge: a first peak at 10-40 is tested as 10-40 and then 0-40.
  Interval kept[3] = {{0, 0}};
  int keptCount = 1;
  Interval peak;
  for (int from = 1; CRFindClosestPeak(p, n, from, T, &peak.a, &peak.b); from = peak.b + 1) {
    test(peak.a, peak.b);
    int start = peak.a;
    for (int k = keptCount - 1; k >= 0; --k) {
      if (peak.b - kept[k].a > H || start - kept[k].b > H / 2) break;
      start = kept[k].a;
      test(start, peak.b);
    }
    if (keptCount == 3) kept[0] = kept[1], kept[1] = kept[2], keptCount = 2;
    kept[keptCount++] = peak;
  }
  if (mode == 0 && pendingScore > 0) ClefInsertToStave(staveIndex, symbols, &pending, m_pendingClefKind);
}

// Looks for two upright bars side by side, each filling the two middle stave spaces. p must hold
// the middle-band profile. The score is 0.5 when the right bar's ends fit and 1.0 when the left
// bar's do too.
void CRecogRoutines::ClefDrumInMeasure(int, int, QZRECT*, QZRECT*, QZRECT* W, int16_t* p, int16_t, int16_t*,
                                       int16_t*, QZRECT* found, double* score) {
  const int n = W->right - W->left;
  const int s = (W->bottom - W->top) / 4;
  const int y1 = W->top + s, y3 = W->top + 3 * s;
  *score = 0;
  // Placed so that the first matching column cannot pair with it: the distance is then at least s.
  int last = -s;
  auto bar = [&](int column) {
    int16_t top = int16_t(y1), end = 0;
    if (m_rle.GetYSectionForPoint(W->left + column, &top, &end) != 0 || end <= top) return false;
    const int lastRow = end - 1;
    // The run of ink through y1 must start and end near the bar's expected ends, with more slack
    // outwards than inwards. For s = 16 and W->top = 0 it must start in rows 9 to 19 and end in
    // rows 45 to 55.
    return top > y1 - 0.5 * s && top < y1 + 0.2 * s && lastRow > y3 - 0.2 * s && lastRow < y3 + 0.5 * s;
  };
  for (int i = 0; i < n; ++i) {
    if (!(int(1.8 * s) < p[i] && p[i] < int(2.2 * s))) continue;
    // The bars must stand 7 to 15 columns apart for s = 16.
    if (int(0.4 * s) < i - last && i - last < s) {
      if (bar(i)) {
        *score = 0.5;
        if (bar(last)) *score += 0.5;
      }
      *found = {int16_t(W->left + last), int16_t(y1), int16_t(W->left + i), int16_t(y3)};
    }
    // Moves along with a thick bar, so the distance is measured from the left bar's last matching
    // column to the right bar's first.
    last = i;
  }
}
