// Repeat barlines: the dots beside close pairs of lines.
#include <algorithm>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"

namespace {
// The five values of a barline entry: its rectangle, then its kind bits. Of the kind, 2 stands for
// a thin line and 4 for a thick one; CheckForDots adds 16 once it has found dots.
enum { kLeft, kTop, kRight, kBottom, kKind };
}

// Packs each stave's row of barlines, then walks it in close pairs and lets CheckForDots test the
// outer sides of a pair. The page's current stave is set first because CheckForDots reads the line
// thickness from it.
void CRecogRoutines::FindRepeatBarlines() {
  if (!m_pageDescr || !m_correctedBars) return;
  const int u = fineUnit;
  const int staves = std::min<int>(m_pageDescr->staveCount, kMaxStaves);
  for (int i = 0; i < staves; ++i) {
    m_pageDescr->currentStave = i;
    m_pageDescr->current = &m_pageDescr->stave[i];
    // Entry 0 is the header. Its first value counts the entries in use including the header
    // itself, so a row without barlines holds 1 and the lines start at index 1.
    BarlineRow& row = m_correctedBars[i];
    // Lines without a kind go.
    const int used = std::clamp<int>(row[0][0], 1, kBarEntries);
    int kept = 1;
    for (int k = 1; k < used; ++k)
      if (row[k][kKind] != 0) {
        if (kept != k) std::copy(row[k], row[k] + 5, row[kept]);
        ++kept;
      }
    for (int k = kept; k < used; ++k) std::fill(row[k], row[k] + 5, int16_t(0));
    row[0][0] = int16_t(kept);
    const int count = kept;
    for (int k = 2; k < count; ++k) {
      const int gap = row[k][kLeft] - row[k - 1][kLeft];
      // The distance runs from left edge to left edge. A line too far from its predecessor isn't
      // used up; it can still open a pair with the line after it.
      if (gap >= 8 * u) continue;
      const int p = row[k - 1][kKind] & 6, c = row[k][kKind] & 6;
      if (p == 4 && c == 2) {
        CheckForDots(row[k], 1, 6);
      } else if (p == 4 && c == 4) {
        CheckForDots(row[k], 1, 4);
        CheckForDots(row[k - 1], -1, 4);
      } else if (p == 2 && c == 4) {
        CheckForDots(row[k - 1], -1, 6);
      } else if (p == 2 && c == 2 && gap < 4 * u + u / 2) {
        CheckForDots(row[k], 1, 2);
        CheckForDots(row[k - 1], -1, 2);
      }
      // Line k ends this pair, unless a thick line followed by a thin one
      // starts the next pair with it.
      if (k < count - 1 && !((row[k][kKind] & 6) == 4 && (row[k + 1][kKind] & 6) == 2)) ++k;
    }
  }
}

// Returns 1 and marks the entry when dots stand on the given side of it. Every test that fails
// leaves the entry as it was. For side 1 the entry must be the second line of its pair, for side
// -1 the first, since the partner is read from the neighbouring entry.
int CRecogRoutines::CheckForDots(int16_t* entry, int16_t side, int16_t pairKind) {
  if (!m_pageDescr || !m_pageDescr->current) return 0;
  const StaveDescr& stave = *m_pageDescr->current;
  const int u = fineUnit, W = m_page.width;
  const int a = std::max(u / 2, 1);
  const int edge = side > 0 ? entry[kRight] + a : entry[kLeft] - a;
  StaveVCut cut{};
  cut.x = edge;
  m_cuts.GetStaveCut(cut);
  if (cut.lineCount < 5) return 0;
  const int* y = cut.y;  // y[0] .. y[4]: the five lines, top first
  const int h = y[4] - y[0];
  std::vector<int16_t> proj(std::max<int>(W, m_page.height) + 1);
  int16_t lo, hi, mean;
  // A strip beside the line, columns x0 .. x1 - 1, clipped to the page;
  // false when nothing of it is left.
  auto strip = [&](int x0, int x1, int top, int bottom, QZRECT& r) {
    r = {int16_t(std::max(x0, 0)), int16_t(std::max(top, 0)), int16_t(std::min(x1, W)),
         int16_t(std::min<int>(bottom, m_page.height))};
    return !IsQZRectEmpty(&r);
  };
  // Columns counted outwards from the edge on the chosen side, so the same widths serve both
  // directions.
  auto beside = [&](int width, int offset = 0) {
    return side > 0 ? std::pair<int, int>{edge + offset, edge + offset + width}
                    : std::pair<int, int>{edge - offset - width, edge - offset};
  };
  QZRECT r;
  // Clear columns next to the line decide how wide the tall-line test looks.
  auto [c0x, c1x] = beside(5 * u, 1);
  if (!strip(c0x, c1x, y[0], y[4], r)) return 0;
  m_rle.GetVerticalProjection(&r, &lo, &hi, &mean, proj.data(), m_rle.ColBuffer(), nullptr);
  const int n = r.right - r.left;
  // Counting starts at the column nearest the line. Clipping at the page border cuts the far end
  // of the strip, so index 0 on the right and n - 1 on the left remain next to the line.
  int clear = 0;
  if (side > 0)
    while (clear < n && proj[clear] <= mean) ++clear;
  else
    while (clear < n && proj[n - 1 - clear] <= mean) ++clear;
  const int w0 = std::max(2 * u, clear + u);
  auto [t0, t1] = beside(w0);
  if (!strip(t0, t1, y[0], y[4], r)) return 0;
  m_rle.GetVerticalProjection(&r, &lo, &hi, &mean, proj.data(), m_rle.ColBuffer(), nullptr);
  if (hi > h - h / 4) return 0;  // another tall line stands there
  const int m0 = side > 0 ? edge : edge - 6 * u, m1 = side > 0 ? edge + w0 : edge - 3 * u;
  if (!strip(m0, m1, y[1], y[3], r)) return 0;
  m_rle.GetVerticalProjection(&r, &lo, &hi, &mean, proj.data(), m_rle.ColBuffer(), nullptr);
  // Between the second and fourth stave line a column may not be nearly full. With u = 4 and 16
  // rows the limit is 16 - 4 + 1 = 13.
  if (hi > (y[3] - y[1]) - u + (u + 2) / 4) return 0;

  const int16_t* other = side > 0 ? entry - 5 : entry + 5;
  const int w1 = std::abs(other[kLeft] - entry[kLeft]) > 3 * u ? 5 * u : 4 * u;
  const int T = stave.w[StaveDescr::kLineThickness];
  // The least run that counts as a dot: half the line thickness value, kept between u and one and
  // a half u. With u = 4, a value of 10 gives 5 and a value of 6 gives 4.
  const int s = std::min(T / 2, u + u / 2) >= u ? std::min(T / 2, u + u / 2) : u;
  auto [d0, d1] = beside(w1);
  std::vector<int16_t> rows(std::max<int>(W, m_page.height) + 1);
  for (int j = 0; j < 4; ++j) {
    int top = y[j] + u + u / 2, bottom = y[j + 1] - u - u / 2;
    if (bottom - top < u) {
      top -= u / 2;
      bottom += u / 2;
    }
    if (bottom - top < u) {
      top -= (u + 2) / 4;
      bottom += (u + 2) / 4;
    }
    if (!strip(d0, d1, top, bottom, r)) return 0;
    int16_t hmin, hmax, vmin, vmax;
    m_rle.GetHorizontalProjection(&r, &hmin, &hmax, &mean, rows.data(), m_rle.RowBuffer());
    m_rle.GetVerticalProjection(&r, &vmin, &vmax, &mean, proj.data(), m_rle.ColBuffer(), nullptr);
    bool pass;
    if (j == 0 || j == 3) {
      pass = hmax < s || vmax < s;  // no dot in the outer spaces
    } else if ((hmax < s && vmax >= s) || hmax >= s) {
      pass = true;
    } else if (hmax < u) {
      // Both maxima are below s here, so this can pass only where s is larger than u.
      pass = vmax >= u && vmin <= u / 2;
    } else {
      pass = hmin <= u / 2 || (vmax >= u && vmin <= u / 2);
    }
    if (!pass) return 0;
  }
  // Left of a line, or beside a pair of two thick lines, the four spaces decide alone.
  if (side < 0 || !(pairKind & 2)) {
    entry[kKind] |= 16;
    return 1;
  }
  // Right of a thin line: the dots must stand free of what follows them.
  if (!strip(edge, edge + w1 + 2 * u, y[1], y[3], r)) return 0;
  m_rle.GetVerticalProjection(&r, &lo, &hi, &mean, proj.data(), m_rle.ColBuffer(), nullptr);
  const int pn = r.right - r.left;
  auto lower = [&](int c) { return 2 * proj[c] < proj[c - 1] + proj[c - 2]; };
  // Finds the end of the first hump of ink. Heights 0 0 5 8 5 2 1 1 1 start to fall at index 4 and
  // stop falling at 8, so end is 6. The search starts at 2 because lower() looks two columns back.
  int c = 2;
  while (c < pn && lower(c)) ++c;
  while (c < pn && !lower(c)) ++c;
  while (c < pn && lower(c)) ++c;
  const int end = c >= pn ? pn : c - 2;
  const int slack = std::max((u + 1) / 2, 3);
  for (int j = 1; j <= 2; ++j) {
    if (!strip(edge, edge + end, y[j], y[j + 1], r)) return 0;
    int16_t hmin, hmax;
    m_rle.GetVerticalProjection(&r, &lo, &hi, &mean, proj.data(), m_rle.ColBuffer(), nullptr);
    m_rle.GetHorizontalProjection(&r, &hmin, &hmax, &mean, rows.data(), m_rle.RowBuffer());
    if (hi > (y[j + 1] - y[j]) - slack && hmin != 0) return 0;
  }
  entry[kKind] |= 16;
  return 1;
}

// Looks above a barline for the bracket of an alternative ending. The result is 128 for a bracket
// running left from its hook, 64 for one running right, 192 for both, and 0 for none.
int CRecogRoutines::LookForAlternativeEndings(QZRECT* line, StaveDescr* stave) {
  const int u = fineUnit, W = m_page.width;
  StaveVCut cut{};
  cut.x = line->left;
  m_cuts.GetStaveCutForDescr(cut, *stave);
  if (cut.lineCount < 5) return 0;
  const int y1 = cut.y[0], hs = cut.y[4] - cut.y[0];
  const int mid = (line->left + line->right) / 2;
  const int top = line->top;
  // The hook: a short vertical line above the barline, ending above the
  // stave; then the bracket's horizontal line at the hook's upper end.
  auto hook = [&](int leftPad, int rightPad, tagQZPOINT& a, int hx0, int hx1, tagQZPOINT& l, tagQZPOINT& r) {
    const QZRECT v = {int16_t(std::max(line->left - leftPad, 0)), int16_t(std::max(top - 32 * u, 0)),
                      int16_t(std::min(line->right + rightPad, W)), int16_t(std::max(top - u, 0))};
    tagQZPOINT b;
    if (IsQZRectEmpty(&v) || !m_rle.FindVerticalLine(v, 2, &a, &b, nullptr)) return false;
    // The hook is measured only down to just above the stave, so a line that runs on into the
    // stave isn't counted longer for it. With a stave 32 high, lengths from 9 to 31 pass.
    const int length = std::min<int>(b.y, y1 - u) - a.y;
    if (length <= hs / 4 || length >= hs) return false;
    const QZRECT h = {int16_t(std::max(a.x + hx0, 0)), int16_t(std::max(a.y - 2 * u, 0)),
                      int16_t(std::min(a.x + hx1, W)), int16_t(std::min<int>(a.y + 2 * u, m_page.height))};
    return !IsQZRectEmpty(&h) && m_rle.FindHorizontalLine(h, 2, &l, &r, nullptr);
  };
  // The line's height at the hook's x, along it.
  auto passes = [&](const tagQZPOINT& a, const tagQZPOINT& l, const tagQZPOINT& r) {
    // With ends (100, 50) and (300, 58) the height at x = 200 is 54. Ends in one column would
    // divide by zero, so the left end's height is taken.
    const int y = r.x == l.x ? l.y : l.y + (r.y - l.y) * (a.x - l.x) / (r.x - l.x);
    return std::abs(y - a.y) <= 2 * u;
  };
  int flags = 0;
  tagQZPOINT a, l, r;
  if (hook(std::max(2 * u, 6), std::max(u, 4), a, -3 * u, 2 * u, l, r) && l.x < mid - 2 * hs) {
    if (std::abs(r.x - a.x) <= 2 * u && std::abs(r.y - a.y) <= 2 * u) flags = 128;
    else if (r.x > mid + 2 * hs && passes(a, l, r)) flags = 192;
  }
  if (hook(std::max(u, 4), std::max(2 * u, 6), a, -2 * u, 3 * u, l, r) && r.x > mid + 2 * hs) {
    if (std::abs(l.x - a.x) <= 2 * u && std::abs(l.y - a.y) <= 2 * u) flags |= 64;
    else if (l.x < mid - 2 * hs && passes(a, l, r)) flags |= 192;
  }
  return flags;
}
