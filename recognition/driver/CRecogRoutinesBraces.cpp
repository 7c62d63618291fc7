// Braces and brackets: the dark column ranges left of each stave and of each
// gap between the staves of a system, and their shapes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"

namespace {
using W = StaveDescr;

// The count is clamped first, so a cut with no lines yields y[0] and a larger count stays inside
// the array.
int LastLine(const StaveVCut& c) { return c.y[std::clamp(c.lineCount, 1, kMaxCutLines) - 1]; }

// The shape of a brace in a level profile: a falling line, or a parabola
// that fits better; the bounds differ between a stave and a gap.
int BraceShape(const CRLE& rle, const QZRECT* window, const int16_t* profile, bool gap) {
  const int n = window->bottom - window->top;
  float slope = 0, intercept = 0, residual = 0;
  // A fit counts only when it rests on more than a quarter of the window's height: 80 rows need at
  // least 21 points.
  const int points = rle.GetLineAppr(profile, n, &slope, &intercept, &residual);
  const float lowSlope = gap ? -0.5f : -0.55f;
  if (points > n / 4 && slope > lowSlope && slope < -0.1f) {
    // The two errors are weighed together, so an offset of 6 still passes with a residual of 1.
    const float off = std::fabs(intercept - profile[1]);
    if ((off < 4 && residual < 4) || off + residual < 8) return 1;
  }
  float a2 = 0, a1 = 0, a0 = 0, residual2 = 0;
  const int points2 = rle.GetSquareAppr(profile, n, &a2, &a1, &a0, &residual2);
  // A gap takes a flatter start and a higher one: a1 of -0.15 or a0 of 35 can pass there but not
  // in a stave.
  const float lowA1 = gap ? -0.12f : -0.2f, highA0 = gap ? 40.f : 30.f;
  if (points2 > n / 4 && residual > residual2 && a2 > 0 && a2 < 0.05f && a1 > -1.2f && a1 < lowA1 && a0 > 10 &&
      a0 < highA0)
    return 1;
  return 0;
}
}  // namespace

int CRecogRoutines::SetStaveCondition(QZRECT* window, int16_t* profile) {
  return BraceShape(m_rle, window, profile, false);
}

int CRecogRoutines::SetSpaceCondition(QZRECT* window, int16_t* profile) {
  return BraceShape(m_rle, window, profile, true);
}

// Walks from fromX to the left and fills the stave's row from its end, right bound before left.
// From an index of 10 the first pick lands in slots 8 and 9, the next in 6 and 7, so *index ends
// at the left bound of the leftmost pick. The loop needs an index of at least 3, which leaves
// slots 0 and 1 to the caller. p[0] belongs to column window->left.
int CRecogRoutines::FindBraceBracketPick(int16_t (*picks)[kMaxStaves][10], int16_t* p, int16_t* index,
                                         QZRECT* window, int16_t stave, int16_t fromX, int16_t threshold) {
  int16_t* row = (*picks)[stave];
  const int left = window->left, last = window->right - 1;
  auto P = [&](int x) { return int(p[x - left]); };
  int x = fromX;
  while (*index >= 3 && x >= left && x <= last) {
    while (x >= left && P(x) < threshold) --x;
    // Running out of columns leaves a pair with both bounds at the window's left edge, which the
    // caller recognises and drops.
    if (x < left) {
      row[--*index] = int16_t(left);
      row[--*index] = int16_t(left);
      break;
    }
    int16_t& right = row[--*index];
    right = int16_t(x);
    // The right foot: where the fall to the right levels out.
    int k = x + 2;
    // The tests look up to two columns ahead, so one level column does not end the fall. Heights
    // 20, 12, 6, 6, 6, 6, 6 from x stop at k = x + 4, and the bound becomes x + 2, the first
    // column of the level part.
    for (; k <= last; ++k) {
      if (P(k - 2) + P(k - 1) > 2 * P(k)) continue;
      if (k < last && P(k - 1) + P(k) > 2 * P(k + 1)) continue;
      if (k < last - 1 && P(k) + P(k + 1) > 2 * P(k + 2)) continue;
      break;
    }
    // With no foot before the window's edge, or one at once, the bound stays on the last column
    // that reached the threshold.
    if (k <= last && k > x + 2) right = int16_t(P(k - 2) > P(k - 1) ? k - 1 : k - 2);
    while (x >= left && P(x) >= threshold) --x;
    // The left foot likewise.
    if (x - 2 >= left) {
      int j = x - 2;
      for (; j >= left; --j) {
        if (2 * P(j) < P(j + 1) + P(j + 2)) continue;
        if (j > left && 2 * P(j - 1) < P(j) + P(j + 1)) continue;
        if (j > left + 1 && 2 * P(j - 2) < P(j) + P(j - 1)) continue;
        break;
      }
      if (j >= left && j < x - 2) x = P(j + 1) < P(j + 2) ? j + 1 : j + 2;
    }
    // A run that reaches the window's edge leaves x one column outside it, hence the limit.
    row[--*index] = int16_t(std::max(x, left));
  }
  if (*index & 1) row[--*index] = int16_t(left);
  return 1;
}

// First searches each stave and each connected gap, then combines the results of neighbouring
// staves into flag bits. In a pick row, slot 0 holds the index of the first pick that counts (0
// for none, 10 for none left), slot 1 the index reached by the lighter search, and the rest are
// column pairs.
int CRecogRoutines::FindBracesBrackets() {
  if (!m_pageDescr) return 1;
  PageDescr& page = *m_pageDescr;
  const int staves = std::clamp<int>(page.staveCount, 0, kMaxStaves);
  const int u = fineUnit, Wd = m_page.width;
  int16_t stavePicks[kMaxStaves][10] = {}, gapPicks[kMaxStaves][10] = {};
  int16_t staveVerdict[kMaxStaves] = {}, gapVerdict[kMaxStaves] = {};
  std::vector<int16_t> proj(size_t(std::max<int>(m_page.width, m_page.height)) + 2);
  std::vector<int16_t> profile(proj.size());
  int16_t lo, hi, mean;

  auto x0 = [&](int s) { return page.stave[s].cut[0].x; };
  auto ytop = [&](int s) { return page.stave[s].cut[0].y[0]; };
  auto ybot = [&](int s) { return LastLine(page.stave[s].cut[0]); };
  // The profile of columns from .. to (inclusive) of the window.
  auto profileOf = [&](QZRECT& w, int from, int to) {
    CRLE::GetVSimpleHist(&w, from, to + 1, proj.data(), profile.data());
  };
  // Picks of a window in two searches, then the verdict of its shape.
  auto search = [&](int16_t (*rows)[kMaxStaves][10], int s, QZRECT& w, bool gap) {
    int16_t* row = (*rows)[s];
    const int h = w.bottom - w.top;
    m_rle.GetVerticalProjection(&w, &lo, &hi, &mean, proj.data(), m_rle.ColBuffer(), nullptr);
    int16_t index = 10;
    // A column must be dark over about seven eighths of the height: 70 of 80 rows.
    FindBraceBracketPick(rows, proj.data(), &index, &w, int16_t(s), int16_t(w.right - 1), int16_t(h - (h + 4) / 8));
    if (index < 10 && row[index + 1] == w.left) {
      row[index] = row[index + 1] = 0;
      index += 2;
    }
    if (index < 10) row[0] = index;
    int verdict = 0;
    for (int k = index; k + 1 < 10; k += 2) {
      profileOf(w, row[k], row[k + 1]);
      if (gap ? SetSpaceCondition(&w, profile.data()) : SetStaveCondition(&w, profile.data())) {
        verdict = 1;
        // Moving slot 0 past the brace hides it from the bracket loop; a brace in slots 8 and 9
        // leaves 10, which that loop skips.
        if (gap) {
          // A brace seen in the gap is no bracket.
          row[k] = row[k + 1] = 0;
          row[0] = int16_t(k + 2);
        }
        break;
      }
    }
    if (row[0] > index) row[1] = index;
    // A lighter search for the thin end of a brace beside what was found.
    const bool leftmostClear = index >= 10 || row[index] - w.left >= 4;
    if (verdict == 0 && row[1] == 0 && index >= 3 && leftmostClear) {
      const int16_t before = index;
      const int16_t from = index < 10 ? row[index] : int16_t(w.right - 1);
      FindBraceBracketPick(rows, proj.data(), &index, &w, int16_t(s), from, int16_t((h + 2) / 4));
      if (index < before && row[index + 1] <= w.left) {
        row[index] = row[index + 1] = 0;
        index += 2;
      }
      if (row[0] == 0 || row[0] > index) {
        row[1] = index;
        // When the first search found nothing, slot 8 counts only if the lighter search made at
        // least two picks and the rightmost starts no more than 2u left of the stave.
        if (row[0] == 0) row[0] = int16_t(index + 2 <= 9 && page.stave[s].w[W::kLeftX] <= row[8] + 2 * u ? 8 : 10);
      }
      // Only the columns between the new pick and the first one count.
      if (index < before) {
        for (int x = w.left; x < row[index]; ++x) proj[x - w.left] = 0;
        // The test on before keeps row[before] inside the row when the first search found nothing.
        if (row[0] >= 1 && row[0] <= 9 && before < 10)
          for (int x = row[before]; x < w.right; ++x) proj[x - w.left] = 0;
        profileOf(w, w.left, w.right - 1);
        verdict = gap ? SetSpaceCondition(&w, profile.data()) : SetStaveCondition(&w, profile.data());
      }
    }
    return verdict;
  };

  for (int i = 0; i < staves; ++i) {
    page.currentStave = i;
    page.current = &page.stave[i];
    StaveDescr& S = page.stave[i];
    // Cleared here because the loops below only add bits.
    S.w[W::kBracket] = S.w[W::kBracket + 1] = S.w[W::kBrace] = 0;
    const int hs = ybot(i) - ytop(i);
    QZRECT w = {int16_t(std::max(x0(i) - hs, 0)), int16_t(ytop(i)), int16_t(std::min(x0(i) + u, Wd)),
                int16_t(ybot(i))};
    if (!IsQZRectEmpty(&w)) staveVerdict[i] = int16_t(search(&stavePicks, i, w, false));
    if (i > 0 && (S.w[W::kConnection] & 8)) {
      const int a = i - 1;
      const int hS = std::max(ybot(a) - ytop(a), hs);
      const int xs = std::max(x0(a), x0(i));
      // The window stays u clear of the outer lines of both staves; a gap of 2u or less leaves it
      // empty and its verdict 0.
      QZRECT g = {int16_t(std::max(xs - hS, 0)), int16_t(ybot(a) + u), int16_t(std::min(xs + u, Wd)),
                  int16_t(ytop(i) - u)};
      if (!IsQZRectEmpty(&g)) gapVerdict[i] = int16_t(search(&gapPicks, i, g, true));
    }
  }
  // Brackets: a narrow dark pick in the gap, apart from the staves' opening
  // line.
  for (int i = 1; i < staves; ++i) {
    if (!(page.stave[i].w[W::kConnection] & 8)) continue;
    StaveDescr &A = page.stave[i - 1], &B = page.stave[i];
    const int hq = std::max((ybot(i - 1) - ytop(i - 1) + 2) / 4, (ybot(i) - ytop(i) + 2) / 4);
    const int16_t* row = gapPicks[i];
    const int f = row[0];
    if (f == 0 || f > 8) continue;
    const int la = A.w[W::kLeftX], lb = B.w[W::kLeftX];
    auto apart = [&](int x) { return la - x >= u && lb - x >= u; };
    // A rightmost pick closer than u to either stave's left end is taken for the opening line, and
    // the next pick to the left is tried.
    const int slot = apart(row[8]) && apart(row[9]) ? 8 : 6;
    if (slot < f) continue;
    const int l = row[slot], r = row[slot + 1], width = r - l;
    bool bracket;
    if (slot == 8) bracket = r < la && r < lb && width >= 1 && width <= hq;
    else bracket = row[8] - r <= hq && width >= 1 && width <= hq;
    if (bracket) {
      // Bit 4 marks the upper stave of a pair and bit 8 the lower, so the middle one of three
      // bracketed staves holds 12.
      A.w[W::kBracket] |= 4;
      B.w[W::kBracket] |= 8;
    }
  }
  // Braces: both staves and the gap between them look like one.
  for (int i = 1; i < staves; ++i)
    if (staveVerdict[i - 1] && staveVerdict[i] && gapVerdict[i]) {
      page.stave[i - 1].w[W::kBrace] |= 4;
      page.stave[i].w[W::kBrace] |= 8;
    }
  return 1;
}
