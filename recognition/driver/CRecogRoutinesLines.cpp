// Staff-line finding: line fragments in a probe band around the page's
// vertical centre, extended along their runs, with short, duplicated and
// isolated lines dropped and the staff-line spacing measured.
#include <algorithm>
#include <cstdlib>

#include "framework/foundation/Win32Memory.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogAlert.h"

namespace {

constexpr UINT kStop = 0x10;

// Line-table fields.
enum { kLeftX, kLeftY, kRightX, kRightY, kCoreLeftX, kCoreRightX, kRefY, kTopY, kSlope };
// Slot 0 of the table is this header, so lines start at index 1. Once tracing is done, a nonzero
// hCount is one more than the index of the last line, and loops run while i < hCount.
enum { hCount = 0, hMeanLength = 1, hCountCopy = 4, hSpacing = 5, hSecondSpacing = 8, hNearBasis = 9 };

inline int16_t* Line(int16_t* table, int i) { return table + 10 * i; }
// A row's first word is its own length in 16-bit words, and its run pairs begin at word 8: a
// length of 12 means (12 - 8) / 2 = 2 runs. Rows lie one after another, so this steps downward
// only.
inline int16_t* NextRow(int16_t* row) { return row + uint16_t(row[0]); }
inline int Pairs(const int16_t* row) { return (uint16_t(row[0]) - 8) / 2; }

}  // namespace

int16_t CRecogRoutines::GetPageStruct() {
  if (m_nonStandardPage) return GetPageStruct_NonStandard();
  return int16_t(GetPageStruct_Simple());
}

// Runs the whole search and returns 1, or 0 when memory runs short or no line is found. The order
// matters: lines are extended before their lengths are judged, and near duplicates go before
// ReduceFarLines, because a duplicate would split one staff-line gap into two false distances.
int CRecogRoutines::GetPageStruct_Simple() {
  if (!m_traceHandle) m_traceHandle = LocalAlloc(LMEM_MOVEABLE, kTraceStoreBytes);
  m_traceStore = m_traceHandle ? static_cast<int16_t*>(LocalLock(m_traceHandle)) : nullptr;
  if (!m_traceStore) {
    RecogAlert(24643, 0, kStop);
    if (m_traceHandle) LocalFree(m_traceHandle);
    m_traceHandle = nullptr;
    return 0;
  }
  std::fill(m_traceStore, m_traceStore + kTraceStoreBytes / 2, int16_t(0));
  if (!m_lineHandle) {
    m_lineHandle = LocalAlloc(LHND, kLineTableBytes);
    if (!m_lineHandle) {
      RecogAlert(24649, 24648, 0);
      return 0;
    }
  }
  m_lineTable = static_cast<int16_t*>(LocalLock(m_lineHandle));
  if (!m_lineTable) {
    RecogAlert(24649, 24648, 0);
    LocalFree(m_lineHandle);
    m_lineHandle = nullptr;
    return 0;
  }
  m_scratchSize = kScratchBytes;
  if (!m_scratchHandle) m_scratchHandle = LocalAlloc(LHND, kScratchBytes);
  if (!m_scratchHandle) {
    RecogAlert(24643, 0, kStop);
    return 0;
  }
  int16_t* lt = m_lineTable;
  int16_t* rows = m_rle.RowBuffer();
  const int W = m_page.width;
  if (GetLineHandles(lt, rows) < 1) return 0;
  ExpandLines(lt, rows, 3);
  ReduceShortLines(lt, int16_t(lt[hMeanLength] >> 3));
  ReduceNearLines(lt);
  // Each pass starts from the ends the previous one reached, so a second pass can cross further
  // breaks. A pass that moves an end also renews the mean length, now over the surviving lines,
  // which the threshold below reads.
  ExpandLines(lt, rows, 3);
  ExpandLines(lt, rows, 3);
  const int m = lt[hMeanLength];
  // The longer the mean, the stricter the cut: on a page 2400 wide, a mean of 1000 drops lines up
  // to 200, 1400 up to 466 and 1800 up to 900.
  int t;
  if (m < (W >> 1)) t = m / 5;
  else if (m >= (2 * W) / 3) t = m / 2;
  else t = m / 3;
  ReduceShortLines(lt, int16_t(t));
  ReduceFarLines(lt);
  GetStaveHandles(lt);
  m_traceStore[0] = 0;
  lt[hCountCopy] = 0;
  if (m_pageDescr) m_pageDescr->currentStave = 0;
  // The stores live only for this call, so anything needed later has to be taken out of the line
  // table before it is freed here.
  LocalFree(m_scratchHandle);
  m_scratchHandle = nullptr;
  LocalUnlock(m_traceHandle);
  LocalFree(m_traceHandle);
  m_traceHandle = nullptr;
  m_traceStore = nullptr;
  LocalUnlock(m_lineHandle);
  LocalFree(m_lineHandle);
  m_lineHandle = nullptr;
  m_lineTable = nullptr;
  return 1;
}

// Walks down the page and starts a trace at each row with enough ink. Returns the new hCount, 0
// when nothing was traced, or -1 when the table is full. Rows inked across more than three
// quarters of the width are skipped near the top and bottom edges, but not in between.
int16_t CRecogRoutines::GetLineHandles(int16_t* lt, int16_t* rowImage) {
  const int W = m_page.width, H = m_page.height;
  const int heavy = (W >> 1) + (W >> 2);
  const int16_t halfWidth = int16_t(2 * coarseUnit);
  const int16_t x0 = int16_t((W >> 1) - 2 * coarseUnit);
  lt[hCount] = 0;
  int y = 4 * fineUnit;
  if (y >= H) return 0;
  int16_t* row = m_rle.GetRowPointer(y, rowImage);
  auto step = [&]() {
    ++y;
    if (y < H) row = NextRow(row);
  };
  while (y < coarseUnit + 2 * fineUnit && y < H && row[2] > heavy) step();
  auto trace = [&]() -> bool {
    const int16_t r = GetLineTrace(int16_t(y), &row, lt, halfWidth, x0);
    if (r < 0) return false;
    // GetLineTrace leaves the row cursor r rows further on, so y must advance by the same amount
    // to stay in step with it. The extra step passes the row that ended the trace and guarantees
    // progress when r is 0.
    y += r;
    step();
    return true;
  };
  while (y < std::max(0, H - coarseUnit - 2 * fineUnit)) {
    while (y < H && row[2] < coarseUnit) step();
    if (y >= H) break;
    if (!trace()) return -1;
  }
  while (y < std::max(0, H - fineUnit)) {
    while (y < H && row[2] < coarseUnit) step();
    while (y < H && row[2] > heavy) step();
    if (y >= H) break;
    if (!trace()) return -1;
  }
  if (Line(lt, 1)[kRightX] != 0) ++lt[hCount];
  else lt[hCount] = 0;
  lt[hCountCopy] = lt[hCount];
  return lt[hCount];
}

// Traces one line from row y0 in two stages: the first follows the ink through the centre band for
// at most coarseUnit / 8 rows, the second looks for longer runs on both sides. Returns the rows
// consumed, which may be 0, or -1 when the table is full.
int16_t CRecogRoutines::GetLineTrace(int16_t y0, int16_t** rowCursor, int16_t* lt, int16_t w, int16_t x0) {
  const int H = m_page.height;
  bool side = false;
  int index = 0;
  int16_t* line = nullptr;
  int y = y0;
  for (; y < H && y < y0 + (coarseUnit >> 3); ++y) {
    const int16_t* row = *rowCursor;
    const int M = CRLE::GetRowColProjection(x0, x0 + 2 * w, row);
    const int L = CRLE::GetRowColProjection(x0 - w, x0, row);
    const int R = CRLE::GetRowColProjection(x0 + 2 * w, x0 + 3 * w, row);
    const int T = L + M + R;
    // When the flanks hold most of the ink and the centre is broken, the trace goes on by the
    // total of all three parts. The flag stays set for the rest of this trace.
    if (T > w && M <= w && 2 * M < T) side = true;
    if (side ? T <= w : M <= w) break;
    const int len = (side && M <= w) ? T >> 1 : M;
    // The core is centred on the band whatever the ink's real position: with w = 100 and len =
    // 160, d is 20 and the core runs from x0 + 20 to x0 + 180.
    const int d = (2 * w - len) >> 1;
    if (!line) {
      index = lt[hCount] + 1;
      if (index > 198) {
        lt[hCount] = 0;
        return -1;
      }
      line = Line(lt, index);
      std::fill(line, line + 10, int16_t(0));
      line[kLeftX] = line[kCoreLeftX] = int16_t(x0 + d);
      line[kRightX] = line[kCoreRightX] = int16_t(x0 + 2 * w - d);
      line[kLeftY] = line[kRightY] = line[kRefY] = line[kTopY] = int16_t(y);
    } else if (line[kCoreRightX] - line[kCoreLeftX] < len) {
      // The row with the longest ink becomes the reference row, while kTopY keeps the first row of
      // the trace.
      line[kLeftX] = line[kCoreLeftX] = int16_t(x0 + d);
      line[kRightX] = line[kCoreRightX] = int16_t(x0 + 2 * w - d);
      line[kLeftY] = line[kRightY] = line[kRefY] = int16_t(y);
    }
    if (y + 1 < H) *rowCursor = NextRow(*rowCursor);
  }
  const int consumed = y - y0;
  if (line) {
    int16_t* row = m_rle.GetRowPointer(y0, m_rle.RowBuffer());
    const int last = std::min(line[kRefY] + fineUnit, H - 1);
    const int x1 = x0 + 2 * w;
    for (int yy = y0; yy <= last && row; ++yy) {
      // Three points on each side give a broken line more than one chance to be hit. Only a span
      // longer than w counts, and each end keeps the row where it reached farthest.
      const int16_t probesL[3] = {int16_t(x0 - fineUnit), int16_t(x0 - (w >> 2)), int16_t(x0 - (w >> 1))};
      const int16_t probesR[3] = {int16_t(x1 + fineUnit), int16_t(x1 + (w >> 2)), int16_t(x1 + (w >> 1))};
      for (const int16_t* probes : {probesL, probesR}) {
        int16_t bestEnd = 0, end = 0;
        int best = 0;
        for (int k = 0; k < 3 && best < w; ++k) {
          const int len = GetBlackMultiRuns(row, probes[k], &end);
          if (len > best) {
            best = len;
            bestEnd = end;
          }
        }
        if (best > w) {
          if (bestEnd - best < line[kLeftX]) {
            line[kLeftX] = int16_t(bestEnd - best);
            line[kLeftY] = int16_t(yy);
          }
          if (bestEnd > line[kRightX]) {
            line[kRightX] = bestEnd;
            line[kRightY] = int16_t(yy);
          }
        }
      }
      if (yy + 1 < H) row = NextRow(row);
    }
    // If both ends lie clearly below the traced rows, the reference moves to their middle: with
    // fineUnit 4, reference 100, top 99 and ends at 103 and 102, the product is 9 and both become
    // 102.
    if ((line[kLeftY] - line[kRefY]) * (line[kRightY] - line[kTopY]) >= fineUnit)
      line[kRefY] = line[kTopY] = int16_t((line[kLeftY] + line[kRightY]) >> 1);
    lt[hCount] = int16_t(index);
  }
  return int16_t(consumed);
}

// Returns the length of the ink span holding x, joined across small gaps to neighbouring runs, and
// puts its exclusive end in *end; 0 means no span. Run ends past the page width are cut back in
// the row itself, so the caller's row data changes.
int16_t CRecogRoutines::GetBlackMultiRuns(int16_t* row, int16_t x, int16_t* end) {
  const int W = m_page.width;
  const int n = Pairs(row);
  int16_t* p = row + 8;
  // Runs reaching into the row's padding end at the page's edge.
  for (int k = 2 * n - 1; k >= 0 && p[k] > W; --k) p[k] = int16_t(W);
  auto s = [&](int j) { return int(p[2 * j]); };
  auto e = [&](int j) { return int(p[2 * j + 1]); };
  auto len = [&](int j) { return e(j) - s(j); };
  *end = 0;
  if (n <= 0 || x < s(0) || x >= W) return 0;
  if (n == 1 && x >= e(0)) return 0;
  // The run (or the gap before run j) holding x.
  int j = 0;
  while (j < n && e(j) <= x) ++j;
  if (j >= n) return 0;
  const bool inRun = s(j) <= x;
  if (!inRun && j == 1) return 0;
  auto alone = [&](int k) {
    *end = int16_t(e(k));
    return int16_t(std::max(0, len(k)));
  };
  // Joining reads runs j - 2 to j + 2, so runs close to either end of the row are returned alone,
  // which keeps those indexes in range.
  if (inRun && (j <= 1 || j >= n - 3)) return alone(j);
  if (!inRun && j >= n - 2) return 0;
  const int longRun = dpi >> 3, t = dpi >> 4, small = dpi >> 5;
  if (inRun) {
    const int len1 = len(j);
    if (len1 > longRun) return alone(j);
    int first = j, last = j, black = len1;
    const int gapL = s(j) - e(j - 1), runL = len(j - 1), gapL2 = s(j - 1) - e(j - 2);
    int gaps = gapL;
    // A gap is bridged only if it is also under twice each adjoining run. At 300 dpi the left gap
    // may be up to 17 and the right one up to 8, so runs 70-90 and 100-120 join into a span of 50
    // when x is in the second, but not when x is in the first.
    if (gapL < t && gapL < 2 * len1 && gapL < 2 * runL) {
      first = j - 1;
      black += runL;
      if (runL >= t && gapL2 < t && gapL2 < 2 * runL) {
        first = j - 2;
        black += len(j - 2);
        gaps += gapL2;
      }
    }
    const int gapR = s(j + 1) - e(j), runR = len(j + 1), gapR2 = s(j + 2) - e(j + 1), runR2 = len(j + 2);
    if (gapR < small && gapR < 2 * len1 && gapR < 2 * runR) {
      last = j + 1;
      black += runR;
      gaps += gapR;
      if (runR2 >= t && gapR2 < 2 * runR && gapR2 < t && gapR2 < 2 * runR2) {
        last = j + 2;
        black += runR2;
        gaps += gapR2;
      }
    }
    // The joined span must hold more ink than gaps, or only the run under x counts.
    if (black <= gaps) return alone(j);
    *end = int16_t(e(last));
    return int16_t(std::max(0, e(last) - s(first)));
  }
  // x in the gap between runs j - 1 and j.
  const int g = s(j) - e(j - 1);
  // At 300 dpi a gap of 5 between runs of 10 and 12 is bridged to a span of 27; with a run of 9 it
  // is not, because each must be at least twice the gap.
  if (g >= small || len(j - 1) < 2 * g || len(j) < 2 * g || len(j - 1) + len(j) < 3 * g) return 0;
  *end = int16_t(e(j));
  return int16_t(std::max(0, e(j) - s(j - 1)));
}

int16_t CRecogRoutines::GetBlackRunLength(int16_t* row, int16_t x, int16_t* end) {
  const int W = m_page.width;
  const int n = Pairs(row);
  int16_t* p = row + 8;
  for (int k = 2 * n - 1; k >= 0 && p[k] > W; --k) p[k] = int16_t(W);
  *end = 0;
  if (n <= 0 || x < p[0] || x >= W) return 0;
  for (int j = 0; j < n; ++j) {
    if (p[2 * j + 1] <= x) continue;
    if (p[2 * j] > x) return 0;
    *end = p[2 * j + 1];
    return int16_t(p[2 * j + 1] - p[2 * j]);
  }
  return 0;
}

// Pushes one end of a line outward, the left for side 0 and the right otherwise. Two copies start
// from the same end, one drifting up and one down, and the one reaching farther is written back.
// Returns 1 if the end moved.
int16_t CRecogRoutines::GetLineExtent(int16_t* line, int16_t* rows, int16_t side) {
  const int H = m_page.height;
  const bool left = side == 0;
  const int xField = left ? kLeftX : kRightX, yField = left ? kLeftY : kRightY;
  const int half = coarseUnit >> 1;
  int16_t copies[2][10];
  for (int c = 0; c < 2; ++c) {
    std::copy(line, line + 10, copies[c]);
    int16_t* l = copies[c];
    const int dy = c == 0 ? -1 : 1;
    int y = l[yField];
    // Only rows without progress are counted, and the count is not reset by a move, so the end
    // drifts at most fineUnit rows in total. Retrying the same row after a move ends because each
    // move strictly lengthens the line.
    for (int steps = 0; steps <= fineUnit && y >= 0 && y < H;) {
      int16_t* row = m_rle.GetRowPointer(y, rows);
      bool moved = false;
      const int out = left ? -1 : 1;
      const int probes[3] = {0, half, coarseUnit};
      // Jumping a full coarseUnit past the end needs a run longer than coarseUnit; nearer probes
      // accept half of that.
      const int need[3] = {half, half, coarseUnit};
      for (int k = 0; k < 3 && !moved; ++k) {
        int16_t end = 0;
        const int len = GetBlackRunLength(row, int16_t(l[xField] + out * probes[k]), &end);
        if (len <= need[k]) continue;
        if (left ? end - len < l[kLeftX] : end > l[kRightX]) {
          l[xField] = int16_t(left ? end - len : end);
          l[yField] = int16_t(y);
          moved = true;
        }
      }
      if (moved) continue;
      if (++steps > fineUnit) break;
      y += dy;
    }
  }
  // The downward copy wins ties.
  const int16_t* best;
  if (left) best = copies[0][kLeftX] < copies[1][kLeftX] ? copies[0] : copies[1];
  else best = copies[0][kRightX] > copies[1][kRightX] ? copies[0] : copies[1];
  const bool changed = best[xField] != line[xField] || best[yField] != line[yField];
  line[xField] = best[xField];
  line[yField] = best[yField];
  return changed ? 1 : 0;
}

// Bit 1 of mode extends right ends and bit 2 left ends. If no end moves, the stored mean length is
// left as it was.
int16_t CRecogRoutines::ExpandLines(int16_t* lt, int16_t* rows, int16_t mode) {
  int16_t any = 0;
  const int count = lt[hCount];
  for (int i = 1; i < count; ++i) {
    int16_t* l = Line(lt, i);
    if (mode & 1) any |= GetLineExtent(l, rows, 2);
    if (mode & 2) any |= GetLineExtent(l, rows, 0);
  }
  if (any && count > 0) {
    long sum = 0;
    for (int i = 1; i < count; ++i) sum += Line(lt, i)[kRightX] - Line(lt, i)[kLeftX];
    lt[hMeanLength] = int16_t(sum / count);
  }
  return any;
}

// Keeps lines strictly longer than minLength and closes up the table in place. Order is preserved,
// which the neighbour comparisons in the later steps depend on.
int16_t CRecogRoutines::ReduceShortLines(int16_t* lt, int16_t minLength) {
  const int count = lt[hCount];
  int kept = 0;
  for (int i = 1; i < count; ++i) {
    int16_t* l = Line(lt, i);
    if (l[kRightX] - l[kLeftX] > minLength) {
      ++kept;
      if (kept != i) std::copy(l, l + 10, Line(lt, kept));
    }
  }
  lt[hCount] = int16_t(kept + 1);
  return lt[hCount];
}

// Groups the distances between neighbouring long lines and returns the commonest less about a
// quarter, so 20 gives 15. It therefore serves as a lower limit for separate lines, not as the
// spacing itself. Returns 0 when no pair qualifies.
int16_t CRecogRoutines::GetStaffLineDistance(int16_t* lt) {
  const int W = m_page.width;
  const int count = lt[hCount];
  int value[20], number[20], n = 0;
  for (int i = 2; i < count && n < 20; ++i) {
    const int16_t* a = Line(lt, i - 1);
    const int16_t* b = Line(lt, i);
    if (a[kRightX] - a[kLeftX] <= (W >> 2) || b[kRightX] - b[kLeftX] <= (W >> 2)) continue;
    const int d = ((b[kLeftY] - a[kLeftY]) + (b[kRightY] - a[kRightY])) >> 1;
    if (d <= fineUnit || d >= (dpi >> 3)) continue;
    int k = 0;
    while (k < n && std::abs(value[k] - d) >= ((fineUnit + 1) >> 1)) ++k;
    if (k < n) {
      value[k] = (value[k] + d + 1) >> 1;
      ++number[k];
    } else {
      value[n] = d;
      number[n++] = 1;
    }
  }
  // Ascending values; a stable sort keeps the earlier cluster first.
  int order[20];
  for (int k = 0; k < n; ++k) order[k] = k;
  std::stable_sort(order, order + n, [&](int a, int b) { return value[a] < value[b]; });
  int best = -1;
  for (int k = 0; k < n; ++k) {
    const int c = order[k];
    if (value[c] + ((value[c] + 1) >> 1) <= fineUnit) continue;
    // The strict comparison over ascending values lets the smaller distance win when counts are
    // equal.
    if (best < 0 || number[c] > number[best]) best = c;
  }
  if (best < 0) return 0;
  const int v = value[best];
  return int16_t(v - ((v + 2) >> 2));
}

// Merges lines lying too close together, keeping the longer of the two in the earlier slot.
// Without a measured distance the limit comes from the resolution: 300 dpi gives 9 + 2 = 11.
int16_t CRecogRoutines::ReduceNearLines(int16_t* lt) {
  int basis = GetStaffLineDistance(lt);
  int T;
  if (basis == 0) {
    const int r = dpi;
    int def;
    if (r <= 205) def = (r >> 5) + (r >> 7) + 2;
    else if (r <= 305) def = (r >> 5) + (r >> 7);
    else if (r <= 512) def = (r >> 5) + (r >> 7) - 4 * (r >> 8);
    else def = (r >> 5) + (r >> 7) - 8 * (r >> 9);
    basis = T = def;
  } else {
    T = basis - fineUnit;
  }
  lt[hNearBasis] = int16_t(basis);
  int m = T - (T >> 2);
  if (m <= 4) m = 5;
  const int count = lt[hCount];
  if (count < 2) return lt[hCount];
  int kept = 1;
  for (int i = 2; i < count; ++i) {
    int16_t* K = Line(lt, kept);
    int16_t* N = Line(lt, i);
    // Left, right and reference distances score up to 2 each, and 5 of 6 are needed to be
    // separate. With T = 11 and m = 9, distances 12, 11 and 9 score 5 and both lines stay; 12, 12
    // and 8 score 4 and are merged.
    int score = 0;
    for (int diff : {N[kLeftY] - K[kLeftY], N[kRightY] - K[kRightY], N[kRefY] - K[kRefY]})
      score += diff >= T ? 2 : diff >= m ? 1 : 0;
    if (score < 5) {
      if (N[kRightX] - N[kLeftX] > K[kRightX] - K[kLeftX]) std::copy(N, N + 10, K);
    } else {
      ++kept;
      if (kept != i) std::copy(N, N + 10, Line(lt, kept));
    }
  }
  lt[hCount] = int16_t(kept + 1);
  return lt[hCount];
}

// Measures the staff-line spacing from groups of similar neighbour distances, then drops lines
// with no neighbour within reach. Returns the new count, or 0 if every line is isolated.
int16_t CRecogRoutines::ReduceFarLines(int16_t* lt) {
  const int count = lt[hCount];
  const int tol = std::max<int>(fineUnit, 3);
  int value[10], number[10], n = 0;
  for (int i = 2; i < count; ++i) {
    const int16_t* a = Line(lt, i - 1);
    const int16_t* b = Line(lt, i);
    const int dL = b[kLeftY] - a[kLeftY], dR = b[kRightY] - a[kRightY], dM = b[kRefY] - a[kRefY];
    int k = 0;
    while (k < n && !(std::abs(value[k] - dL) <= tol && std::abs(value[k] - dR) <= tol &&
                      std::abs(value[k] - dM) <= tol))
      ++k;
    if (k < n) {
      value[k] = (value[k] * number[k] + (dL + dR + dM + 1) / 3) / (number[k] + 1);
      ++number[k];
      continue;
    }
    if (n == 10) {
      // A full list gives up its rarest group, the earliest on a tie. Shifting the rest keeps them
      // in order of creation, which the ranking below uses to settle ties.
      int least = 0;
      for (int c = 1; c < n; ++c)
        if (number[c] < number[least]) least = c;
      for (int c = least; c + 1 < n; ++c) {
        value[c] = value[c + 1];
        number[c] = number[c + 1];
      }
      --n;
    }
    value[n] = (dL + dR + dM + 1) / 3;
    number[n++] = 1;
  }
  // Ranking by count; on equal counts the later cluster ranks higher.
  int best = -1, second = -1;
  for (int c = 0; c < n; ++c) {
    if (best < 0 || number[c] >= number[best]) {
      second = best;
      best = c;
    } else if (second < 0 || number[c] >= number[second]) {
      second = c;
    }
  }
  // A group needs at least five members and a value strictly between fineUnit and coarseUnit;
  // otherwise the spacing is stored as 0.
  auto reliable = [&](int c) { return c >= 0 && number[c] > 4 && fineUnit < value[c] && value[c] < coarseUnit; };
  const int spacing = reliable(best) ? value[best] : 0;
  lt[hSpacing] = int16_t(spacing);
  if (reliable(second)) lt[hSecondSpacing] = int16_t(std::min(spacing, value[second]));
  // At 300 dpi a spacing of 20 gives 37 + 18 = 55, so small or unknown spacings still leave a
  // usable reach.
  const int G = std::max(spacing, dpi >> 3) + (dpi >> 4);
  // Leading isolated lines.
  int first = 1;
  while (first + 1 < count && Line(lt, first + 1)[kRefY] - Line(lt, first)[kRefY] > G) ++first;
  if (first + 1 >= count) {
    lt[hCount] = 0;
    return 0;
  }
  int kept = 0;
  auto keep = [&](int i) {
    ++kept;
    if (kept != i) std::copy(Line(lt, i), Line(lt, i) + 10, Line(lt, kept));
  };
  keep(first);
  for (int i = first + 1; i < count - 1; ++i) {
    const int y = Line(lt, i)[kRefY];
    // The distance above is taken from the last line kept, not the last one scanned, so a dropped
    // line cannot support the next. Closing up in place is sound because kept never passes i.
    if (y - Line(lt, kept)[kRefY] > G && Line(lt, i + 1)[kRefY] - y > G) continue;
    keep(i);
  }
  // The last line has no successor to support it, so only closeness to the last kept line saves
  // it.
  if (count - 1 > first && Line(lt, count - 1)[kRefY] - Line(lt, kept)[kRefY] <= G) keep(count - 1);
  lt[hCount] = int16_t(kept + 1);
  return lt[hCount];
}
