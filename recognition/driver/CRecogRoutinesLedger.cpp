// Ledger lines beside a notehead: the ladder of line positions above and
// below the stave at the notehead's x, checked level by level outward from
// the stave, and the range of levels the notehead may stand on.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"

namespace {

// Levels 0 to 9 lie above the stave, 10 to 14 are its five lines and 15 to 24 lie below, so a
// caller's ladder needs 25 entries.
constexpr int kLevels = 25;
constexpr int kMaxWindow = 4096;

}  // namespace

// Measures the ink at one ladder level. The column projection narrows the window to the unbroken
// ink run through the notehead's centre, and the row projection of that run gives its widest row
// M. Zero means no usable window or no ink at the centre. Otherwise out is the narrowed window and
// projection holds one count for each of its rows, so the buffer must be that long.
int CRecogRoutines::GetLdgrLnRc(QZRECT* out, const QZRECT* note, int16_t* projection, const int16_t* ladder,
                                int level, int s) {
  const int W = m_page.width, H = m_page.height;
  const int y = ladder[level];
  const int r = (s + 1) / 2;
  int top, bottom;
  if (level < 10) {
    top = std::max(y - r, 0), bottom = y + r;
  } else if (level <= 14) {
    top = y - r, bottom = y + r;
  } else {
    // Below the stave the window reaches less far down than up: with s = 16 it spans y - 8 to y +
    // 6.
    top = y - r, bottom = std::min(y + (s + 2) / 4 + (s + 4) / 8, H - 1);
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, H - 1);
  const int c = (note->left + note->right) / 2;
  int left = std::max(c - s - s / 2 - (s + 2) / 4, 0);
  int right = std::min(c + s / 2 + s + (s + 2) / 4, W);
  if (top > bottom || left >= right || right - left > kMaxWindow || bottom - top + 1 > kMaxWindow) return 0;
  *out = QZRECT{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom + 1)};
  int16_t mn, mx, mean;
  std::vector<int16_t> columns(size_t(right - left));
  m_rle.GetVerticalProjection(out, &mn, &mx, &mean, columns.data(), m_rle.ColBuffer(), nullptr);
  // The ink run of columns through the centre.
  int e = c;
  while (e < right && columns[size_t(e - left)] > 0) ++e;
  int b = c - 1;
  while (b >= left && columns[size_t(b - left)] > 0) --b;
  // Columns c - 1 and c must both hold ink, or the run does not pass through the centre.
  if (e <= c || b + 1 > c - 1) return 0;
  out->left = int16_t(b + 1);
  out->right = int16_t(e);
  m_rle.GetHorizontalProjection(out, &mn, &mx, &mean, projection, m_rle.RowBuffer());
  const int M = mx, A = mean;
  // A profile peaking well above its mean is returned negative and enlarged: with s = 16, M = 40
  // and A = 20 the result is -44. FindLedgerLines undoes this with the same expression, so the two
  // must change together.
  if (M - A > (s + 1) / 2) return -(M + (s + 2) / 4);
  return M;
}

// Finds the line's row in the window, rejects thick, joined or short strokes, then moves the
// level's position there and respaces the levels farther out. Returns the outermost level still on
// the page, or -1. The ladder is written only after the ink tests have passed.
int CRecogRoutines::SetLedgerLine(int16_t* ladder, int level, int length, int minLength, const int16_t* projection,
                                  const QZRECT* rect) {
  const int H = m_page.height;
  const int u = fineUnit;
  const int sp = (ladder[14] - ladder[10] + 2) / 4;
  const int h = rect->bottom - rect->top;
  if (h <= 0) return -1;
  const auto row = [&](int i) { return int(projection[i]); };
  // The start row: outward from the middle, upper row of each pair first.
  const int middle = h / 2;
  int start = middle;
  for (int k = 0;; ++k) {
    const int up = middle - 1 - k, down = middle + k;
    // With h = 17 the rows tried are 7, 8, 6, 9 and so on, until up drops below 20 / 8 = 2.
    // Without an exact match the start stays at the middle.
    if (up < (h + 3) / 8) break;
    if (row(up) == length) { start = up; break; }
    if (down < h && row(down) == length) { start = down; break; }
  }
  // The line row: outward from the start row.
  int line = -1;
  for (int k = 0;; ++k) {
    const int up = start - 1 - k, down = start + k;
    const bool upIn = up >= 0, downIn = down < h;
    if (!upIn && !downIn) break;
    if (upIn && row(up) >= length - 2) { line = up; break; }
    if (downIn && row(down) >= length - 2) { line = down; break; }
  }
  if (line < 0) return -1;
  // Rows at least this long count towards the line's thickness. A line found above the start row
  // grows both ways; one found at or below it grows only downward, because any row just above has
  // already fallen short of length - 2.
  const int t = length - (u + 1) / 2;
  int y;
  if (line < start) {
    int a = line, z = line;
    while (a - 1 >= 0 && row(a - 1) >= t) --a;
    while (z + 1 < h && row(z + 1) >= t) ++z;
    if (z - a + 1 >= 2 * u) return -1;
    y = rect->top + (a - 1 + z + 1 + 1) / 2;
  } else {
    int z = line;
    while (z + 1 < h && row(z + 1) >= t) ++z;
    if (z - line + 1 >= u + (u + 1) / 2) return -1;
    y = rect->top + (line + z + 1 + 1) / 2;
  }
  const int centre = (rect->left + rect->right) / 2;
  int16_t mn, mx, mean;
  // Far from its place: a stroke joining the line to the stave (a stem)
  // makes it no ledger line.
  if (std::abs(ladder[level] - y) > (sp + 2) / 4) {
    const int from = level < 10 ? y : ladder[level - 1];
    const int to = level < 10 ? ladder[level + 1] : y;
    if (to > from && sp > 0) {
      QZRECT strip{int16_t(std::max(centre - sp / 2, 0)), int16_t(std::max(from, 0)),
                   int16_t(std::min(centre - sp / 2 + sp, int(m_page.width))), int16_t(std::min(to, H))};
      if (!IsQZRectEmpty(&strip) && strip.right - strip.left <= kMaxWindow) {
        std::vector<int16_t> cols(size_t(strip.right - strip.left));
        m_rle.GetVerticalProjection(&strip, &mn, &mx, &mean, cols.data(), m_rle.ColBuffer(), nullptr);
        if (mx > strip.bottom - strip.top - 2) return -1;
      }
    }
  }
  // The line across the notehead.
  QZRECT across{rect->left, int16_t(std::max(y - u, 0)), rect->right, int16_t(std::min(y + u + 1, H))};
  if (IsQZRectEmpty(&across) || across.bottom - across.top > kMaxWindow) return -1;
  std::vector<int16_t> rows(size_t(across.bottom - across.top));
  m_rle.GetHorizontalProjection(&across, &mn, &mx, &mean, rows.data(), m_rle.RowBuffer());
  if (mx <= minLength) return -1;
  if (level < 11) {
    // With the stave's top lines at 100 and 116, level 9 moves to y only if y is 76 or more. A
    // farther line is still accepted, but the level keeps its predicted place.
    if (ladder[level + 1] - y <= 3 * (ladder[level + 2] - ladder[level + 1]) / 2) ladder[level] = int16_t(y);
    // Filling ends with the first level off the page, where the walk below also stops, so older
    // values beyond it are not reached.
    for (int k = level - 1; k >= 0 && ladder[k + 1] >= 0; --k) ladder[k] = int16_t(ladder[k + 1] - sp);
    int out = level;
    while (out > 0 && ladder[out - 1] >= 0) --out;
    return ladder[out] >= 0 ? out : -1;
  }
  if (y - ladder[level - 1] <= 3 * (ladder[level - 1] - ladder[level - 2]) / 2) ladder[level] = int16_t(y);
  for (int k = level + 1; k < kLevels && ladder[k - 1] < H; ++k) ladder[k] = int16_t(ladder[k - 1] + sp);
  int out = level;
  while (out < kLevels - 1 && ladder[out + 1] < H) ++out;
  return ladder[out] < H ? out : -1;
}

// Returns 1 with the level range in ladder[0] and ladder[24] and positions in between. Returns 0
// if the notehead is off the page, the cut has fewer than five lines or no level remains; the
// ladder may be partly written by then.
int CRecogRoutines::FindLedgerLines(const StaveDescr* stave, const QZRECT* noteIn, int16_t* projection,
                                    int16_t* ladder) {
  if (!stave || !noteIn) return 0;
  const int W = m_page.width, H = m_page.height;
  QZRECT note{int16_t(std::max(int(noteIn->left), 0)), int16_t(std::max(int(noteIn->top), 0)),
              int16_t(std::min(int(noteIn->right), W)), int16_t(std::min(int(noteIn->bottom), H))};
  if (IsQZRectEmpty(&note)) return 0;
  StaveVCut cut{};
  cut.x = note.left;
  m_cuts.GetStaveCutForDescr(cut, *stave);
  if (cut.lineCount < 5) return 0;
  const int s = (cut.y[4] - cut.y[0] + 2) / 4;
  if (s <= 0) return 0;
  for (int k = 0; k < 5; ++k) ladder[10 + k] = int16_t(cut.y[k]);
  for (int k = 9; k >= 0; --k) ladder[k] = int16_t(ladder[k + 1] - s);
  for (int k = 15; k < kLevels; ++k) ladder[k] = int16_t(ladder[k - 1] + s);

  // With stave lines from 100 to 164 and a note from 60 to 76, levels 7, 8 and 9 stand at 52, 68
  // and 84, so lo becomes 7 and hi 9.
  int lo = 0;
  while (lo < kLevels - 1 && ladder[lo] < note.top) ++lo;
  lo = std::max(lo - 1, 0);
  if (ladder[lo] < 0) ++lo;
  int hi = lo;
  while (hi < kLevels - 1 && ladder[hi] < note.bottom) ++hi;
  if (ladder[hi] >= H) --hi;

  const int d = stave->w[StaveDescr::kSpacing];
  QZRECT rect{};
  // At level k: 0 weak, -1 rejected, else accepted with the outermost level
  // still on the page in t.
  const auto examine = [&](int k, int& t) {
    const int r = GetLdgrLnRc(&rect, &note, projection, ladder, k, s);
    if (std::abs(r) < d + d / 4) return 0;
    const int length = r < 0 ? -(r + (s + 2) / 4) : r;
    t = SetLedgerLine(ladder, k, length, d, projection, &rect);
    return t < 0 ? -1 : 1;
  };
  bool failed = false;
  int t = 0;
  // Going outward from level 9 means a ledger line counts only if the nearer ones were accepted.
  // With hi = 8, a weak level 8 sets lo to 9 and empties the range, while a rejected one raises hi
  // to 9 too and keeps that level.
  if (hi <= 9) {
    for (int k = 9; lo <= k; --k) {
      const int e = examine(k, t);
      if (e == 0) { lo = k + 1; break; }
      if (e < 0) {
        if (k == 9 || k > hi) failed = true;
        else lo = std::max(lo, k + 1), hi = std::max(hi, k + 1);
        break;
      }
      lo = std::max(lo, t);
    }
  } else if (lo >= 15) {
    for (int k = 15; k <= hi; ++k) {
      const int e = examine(k, t);
      if (e == 0) { hi = k - 1; break; }
      if (e < 0) {
        if (k == 15 || k < lo) failed = true;
        else hi = std::min(hi, k - 1), lo = std::min(lo, k - 1);
        break;
      }
      hi = std::min(hi, t);
    }
  } else {
    // The note's range touches the stave, so only the first level outside it and then the
    // outermost one in range are examined, not those between.
    for (int k = 9; lo <= k; --k) {
      if (examine(k, t) <= 0) { lo = k + 1; break; }
      const int m = std::max(lo, t);
      int t2 = 0;
      lo = examine(m, t2) > 0 ? m : m + 1;
      break;
    }
    for (int k = 15; k <= hi; ++k) {
      if (examine(k, t) <= 0) { hi = k - 1; break; }
      const int m = std::min(hi, t);
      int t2 = 0;
      hi = examine(m, t2) > 0 ? m : m - 1;
      break;
    }
  }
  if (failed || lo > hi) return 0;
  const int16_t ylo = ladder[lo], yhi = ladder[hi];
  // The loops stop at 1 and 23 because slots 0 and 24 carry the range, not positions.
  for (int k = lo - 1; k >= 1; --k) ladder[k] = int16_t((k == lo - 1 ? ylo : ladder[k + 1]) - s);
  for (int k = hi + 1; k <= 23; ++k) ladder[k] = int16_t((k == hi + 1 ? yhi : ladder[k - 1]) + s);
  ladder[0] = int16_t(lo);
  ladder[24] = int16_t(hi);
  return 1;
}
