// The lines that cross the area where a stem's noteheads may sit: ledger
// lines found as peaks of the area's row profile near where they are
// expected, and the stave's own lines.
#include <algorithm>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"

int CLocStem::FindLinesForNotes(CRect& area, StaveVCut& cut, int* ys, int& count, int& topPitch, CRect& ledgerRect,
                                int maxCount, CRect& exclude, CLocStaveParams& params, const CRLE& rle) {
  count = 0;
  topPitch = -1;
  ledgerRect = CRect(area.left, area.bottom, area.right, area.top);
  const int n = std::min<int>(cut.lineCount, kMaxCutLines);
  if (n <= 0 || maxCount <= 0 || area.Width() < 4 || area.Height() < 4) return 0;
  const int top = cut.y[0], bottom = cut.y[n - 1];
  const int d = n >= 2 ? (bottom - top + 2) / (n - 1) : cut.spacing;
  if (d <= 0) return 0;

  // The working rows reach from the area to the stave, so that the ledger
  // lines between them are seen.
  CRect q = area;
  if (q.top > bottom + d / 4) q.top = bottom + d / 4;
  if (q.bottom < top - d / 4) q.bottom = top - d / 4;
  const int rows = q.bottom - q.top, w = area.Width();
  if (rows < 2 || rows > params.GetTrBufEntries()) return 0;
  short* p = params.GetTrBuf(4);
  short* band = params.GetTrBuf(5);
  std::fill(p, p + rows, short(0));
  const TiffStruct* page = params.GetTiff();
  if (page && q.left >= 0 && q.top >= 0 && q.right <= page->width && q.bottom <= page->height) {
    const QZRECT box{int16_t(q.left), int16_t(q.top), int16_t(q.right), int16_t(q.bottom)};
    int16_t lo, hi, mean;
    rle.GetHorizontalProjection(&box, &lo, &hi, &mean, p, rle.RowBuffer());
  }

  // The thickness of each band of ink rows; a band still open at the last
  // row stays 0.
  std::fill(band, band + rows, short(0));
  for (int r = 0; r < rows;) {
    if (p[r] <= w / 2) {
      ++r;
      continue;
    }
    int e = r;
    while (e < rows && p[e] > w / 2) ++e;
    if (e < rows) std::fill(band + r, band + e, short(e - r));
    r = e;
  }

  // Peaks: a plateau's peak moves to its middle; everything else is zeroed.
  bool rising = p[1] >= p[0];
  p[0] = 0;
  int plateau = -1;
  for (int r = 1; r <= rows - 2; ++r) {
    if (p[r] == p[r + 1]) {
      if (plateau < 0) plateau = r;
      p[r] = 0;
    } else if (p[r + 1] > p[r]) {
      plateau = -1;
      rising = true;
      p[r] = 0;
    } else if (rising) {
      const int middle = (plateau + r + 1) / 2;
      if (plateau >= 0 && middle != r) {
        p[middle] = p[r];
        p[r] = 0;
      }
      plateau = -1;
      rising = false;
    } else {
      plateau = -1;
      p[r] = 0;
    }
  }
  // A ledger line covers five sixths of the area's width; a thin one a sixth less.
  const int thin = (2 * params.GetLineThickness() + 6) / 5;
  for (int r = 0; r < rows; ++r) {
    const int bonus = band[r] < thin ? (w + 3) / 6 : 0;
    if (p[r] + bonus < (5 * w + 3) / 6) p[r] = 0;
  }

  const int t1 = (3 * d + 2) / 4 - 1, t2 = 4 * d / 3 + 1;
  int found = 0;
  // The row of the strongest peak in [lo, hi], the first of equals; the
  // expected row without one. A detected line outside exclude counts.
  auto place = [&](int lo, int hi, int expected) {
    int best = -1, value = 0;
    for (int y = std::max(lo, int(q.top)); y <= hi; ++y)
      if (p[y - q.top] > value) {
        value = p[y - q.top];
        best = y;
      }
    if (best < 0) return expected;
    if (exclude.IsRectEmpty() || best < exclude.top || best > exclude.bottom) {
      ++found;
      if (best < ledgerRect.top) ledgerRect.top = best;
      if (best > ledgerRect.bottom) ledgerRect.bottom = best + 1;
    }
    return best;
  };
  auto inArea = [&](int y) { return area.top <= y && y <= area.bottom; };

  // Ledger lines above the stave, stored from the end of ys upward.
  int pitch = n + 133, prev = top;
  for (int y = top - d; y >= q.top;) {
    if (y > q.bottom) {
      pitch += 2;
      prev = y;
      y -= d;
      continue;
    }
    const int lo = std::min(q.bottom - 1, std::max(prev - t2, int(q.top)));
    const int hi = std::min(q.bottom - 1, std::max(prev - t1, int(q.top)));
    if (lo >= hi) break;
    const int yL = place(lo, hi, y);
    if (inArea(yL)) {
      ys[maxCount - count - 1] = yL;
      topPitch = std::max(topPitch, pitch);
      if (++count == maxCount) return found;
    }
    pitch += 2;
    prev = yL;
    y = yL - d;
  }
  std::copy(ys + maxCount - count, ys + maxCount, ys);

  // The stave's lines, down to the first one below the area.
  pitch = n + 131;
  const int limit = std::min(bottom + 2, int(area.bottom) - 1);
  for (int k = 0; k < n; ++k) {
    if (cut.y[k == 0 ? 0 : k - 1] > limit) break;
    if (cut.y[k] >= area.top) {
      ys[count] = cut.y[k];
      topPitch = std::max(topPitch, pitch);
      if (++count == maxCount) return found;
    }
    pitch -= 2;
  }

  // Ledger lines below the stave.
  pitch = 131 - n;
  prev = bottom;
  for (int y = bottom + d;;) {
    if (y > q.bottom) return found;
    if (y < q.top) {
      prev = y;
      pitch -= 2;
      y += d;
      continue;
    }
    const int lo = std::min(int(q.bottom) - 1, prev + t1), hi = std::min(int(q.bottom) - 1, prev + t2);
    if (lo >= hi) return found;
    const int yL = place(lo, hi, y);
    if (inArea(yL)) {
      ys[count] = yL;
      topPitch = std::max(topPitch, pitch);
      if (++count == maxCount) return found;
    }
    prev = yL;
    pitch -= 2;
    y = yL + d;
  }
}
