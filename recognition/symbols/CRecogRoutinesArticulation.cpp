// Articulation marks above and below a note: staccato dots found by the
// rule-based dot detector in a thin strip at the note's end, and portato
// lines: a short flat band about a notehead wide, not crossed and not part
// of a longer stroke.
#include <algorithm>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/symbols/SymbolRoutines.h"

namespace {

// The rows [top, bottom) over the note's columns, clipped to the page;
// false when nothing of it lies on the page.
bool Strip(const TiffStruct* page, const QZRECT* note, int top, int bottom, QZRECT* out) {
  const QZRECT r{note->left, int16_t(std::max(top, -32768)), note->right, int16_t(std::min(bottom, 32767))};
  if (r.top >= r.bottom || r.left >= r.right) return false;
  return IntersectImageQZRect(page, out, &r) && !IsQZRectEmpty(out);
}

}  // namespace

int CRecogRoutines::LookForStaccato(QZRECT* note, int16_t T, int16_t* (*buffers)[11], QZRECT* first,
                                    QZRECT* second) const {
  if (!note || !buffers || !first || !second) return 0;
  const int s = T + (T + 1) / 2;
  const int16_t m = int16_t(std::max((T + 4) / 8, 4));
  const int16_t M = int16_t(T - (T + 2) / 4);
  int16_t* proj = (*buffers)[4];
  int16_t* edges = (*buffers)[5];
  QZRECT area{}, dot{};
  if (Strip(m_pageHeader, note, note->bottom, note->bottom + s, &area) &&
      IsDotInRect(&area, proj, edges, m, M, m, &dot)) {
    *second = dot;
    return 2048;
  }
  // Above the note only when there is none below it.
  if (Strip(m_pageHeader, note, note->top - s, note->top, &area) && IsDotInRect(&area, proj, edges, m, M, m, &dot)) {
    *first = dot;
    return 1024;
  }
  return 0;
}

int CRecogRoutines::LookForPortato(QZRECT* note, int16_t T, int16_t q, int16_t* (*buffers)[11], QZRECT* first,
                                   QZRECT* second) const {
  if (!note || !buffers || !first || !second) return 0;
  int bits = 0;
  QZRECT area{};
  if (Strip(m_pageHeader, note, note->bottom, note->bottom + 3 * T, &area) &&
      IsPortatoInRect(&area, T, q, buffers, second, 1))
    bits |= 512;
  if (Strip(m_pageHeader, note, note->top - 3 * T, note->top, &area) &&
      IsPortatoInRect(&area, T, q, buffers, first, 0))
    bits |= 256;
  return bits;
}

bool CRecogRoutines::IsPortatoInRect(QZRECT* area, int16_t T, int16_t q, int16_t* (*buffers)[11], QZRECT* out,
                                     int side) const {
  if (!area || !buffers || !out || q <= 0) return false;
  const TiffStruct& page = *m_pageHeader;
  const QZRECT asked{int16_t(area->left - q / 2), area->top, int16_t(area->right + q / 2), area->bottom};
  QZRECT wide{};
  if (!IntersectImageQZRect(&page, &wide, &asked) || IsQZRectEmpty(&wide)) return false;
  const int rows = wide.bottom - wide.top, cols = wide.right - wide.left;
  int16_t* A = (*buffers)[5];
  int16_t lo, hi, mean;
  m_rle.GetHorizontalProjection(&wide, &lo, &hi, &mean, A, m_rle.RowBuffer());
  // Rows black all across are staff or ledger lines, not the mark.
  for (int i = 0; i < rows; ++i)
    if (A[i] >= cols - 2) A[i] = 0;
  int16_t* C = A + rows + 2;
  const int step = q / 3 + 1;
  const int areaW = area->right - area->left;

  const int dir = side == 0 ? -1 : 1;
  for (int i = side == 0 ? rows - 1 : 0; i >= 0 && i < rows;) {
    if (A[i] <= q / 2) {
      i += dir;
      continue;
    }
    int j = i;
    while (j + dir >= 0 && j + dir < rows && A[j + dir] >= q / 2) j += dir;
    const int b0 = std::min(i, j), b1 = std::max(i, j) + 1;
    i = j + dir;
    const int bh = b1 - b0;
    if (bh < 2 || bh > (2 * T) / 3) continue;
    const QZRECT band{wide.left, int16_t(wide.top + b0), wide.right, int16_t(wide.top + b1)};

    // The line: the columns round the fullest one down to a quarter of
    // the way from the lowest count to the highest.
    int16_t cmin, cmax, cmean;
    m_rle.GetVerticalProjection(&band, &cmin, &cmax, &cmean, C, m_rle.ColBuffer(), nullptr);
    int peak = -1;
    for (int k = 0; k <= cols / 2 && peak < 0; ++k) {
      const int l = cols / 2 - k, r = cols / 2 + k;
      if (l >= 0 && C[l] == cmax) peak = l;
      else if (r < cols && C[r] == cmax) peak = r;
    }
    if (peak < 0) continue;
    const int th = (cmax + 3 * cmin) / 4;
    int a = 0, b = cols;
    for (int x = peak; x >= 0; --x)
      if (C[x] <= th) {
        a = x + 1;
        break;
      }
    for (int x = peak; x < cols; ++x)
      if (C[x] <= th) {
        b = x - 1;
        break;
      }
    a = std::min(a, peak);
    b = std::max(b, peak);
    const int len = b - a, lineL = wide.left + a, lineR = wide.left + b, mid = (lineL + lineR) / 2;
    if (len > 2 * q || len < q - q / 4) continue;
    if (mid < area->left || mid >= area->right) continue;
    if (lineL < area->left - step || lineR > area->right + step || len - areaW > 2 * step) continue;

    // Nothing longer runs through the line: no wide stroke along it, no
    // tall stroke across it.
    bool alone = true;
    for (int y = band.top; y <= band.bottom && alone; ++y) {
      int s, e;
      if (RowRun(m_rle, page, mid, y, &s, &e) && (e - s > 2 * q || s < lineL - step || e > lineR + step))
        alone = false;
    }
    const int ym = (band.top + band.bottom) / 2;
    for (int x = lineL; x <= lineR && alone; ++x) {
      int s, e;
      if (ColRun(m_rle, page, x, ym, &s, &e) &&
          (e - s > (2 * T) / 3 || s < band.top - step || e > band.bottom + step))
        alone = false;
    }
    // The corners: no stroke leaves the line's ends sideways.
    auto cornerOut = [&](int x, bool left) {
      for (int y : {int(band.top), int(band.bottom)}) {
        int s, e;
        ColRun(m_rle, page, x, y, &s, &e);
        const int row = y == band.top ? s : e;
        if (!RowRun(m_rle, page, x, row, &s, &e)) continue;
        if (left ? s < lineL - step : e > lineR + step) return true;
      }
      return false;
    };
    if (!alone || cornerOut(lineL, true) || cornerOut(lineR - 1, false)) continue;

    // Filled: over the line's columns the band is more than two thirds
    // black (the widened columns beside the line do not count).
    long sum = 0;
    for (int x = a; x <= b && x < cols; ++x) sum += C[x];
    const int lineCols = std::min(b, cols - 1) - a + 1;
    if (lineCols <= 0 || 3 * sum <= 2L * bh * lineCols) continue;
    *out = band;
    return true;
  }
  return false;
}
