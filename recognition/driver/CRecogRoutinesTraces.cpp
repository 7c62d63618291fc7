// Vertical strokes near a stave (traces) and the bands they are looked for
// in: the zone above a stave, the stave band and the zone below, and the
// lists that hold traces and rectangles of areas to leave out.
//
// A list is an array of 16-bit values: value 0 its used length (4 when
// empty), value 1 where the latest batch of records starts, then records of
// four values.
#include <algorithm>
#include <climits>

#include "recognition/driver/CRecogRoutines.h"

namespace {

// A record takes four values, so a list checked against this before each append grows from 996 to
// 1000 values at most, which is 249 records.
constexpr int kTraceListFull = 999;    // filling stops beyond this length
constexpr int kRectListFull = 3000;    // rectangle lists hold less
// A record whose first value is this ends its list for MergeTraces, even when the used length goes
// further.
constexpr int16_t kEndOfList = 32767;

// There is no bounds check here, so callers test the length first. The length must already be at
// least 4, or the record would overwrite the two header values. An empty list of length 4 gets its
// record in values 4 to 7 and ends with length 8.
void Append(int16_t* list, int a, int b, int c, int d) {
  int16_t* r = list + list[0];
  r[0] = int16_t(a), r[1] = int16_t(b), r[2] = int16_t(c), r[3] = int16_t(d);
  list[0] = int16_t(list[0] + 4);
}

}  // namespace

// Four tests are needed so that a segment lying wholly inside the other is found whichever of the
// two it is. Touching ends count as meeting: for 0 to 10 and 10 to 20, a2 = 10 lies in the second
// segment.
bool CRecogRoutines::IntersectSegments(int a1, int a2, int b1, int b2) {
  const auto in = [](int v, int lo, int hi) { return v >= lo && v < hi; };
  return in(b1, a1, a2) || in(b2, a1, a2) || in(a1, b1, b2) || in(a2, b1, b2);
}

// Turns each run of columns at or above the threshold into a record of left x, width, peak and the
// middle y of the rectangle. projection[0] belongs to rect->left. With left 100, threshold 5 and
// columns 2 6 9 7 1, the record is 101, 3, 9, y. The count returned takes in records that were in
// the list before the call.
int CRecogRoutines::GetVertTraces(int threshold, const QZRECT* rect, const int16_t* projection, int16_t* list) {
  const int n = rect->right - rect->left;
  const int y = (rect->top + rect->bottom) / 2;
  // One pass adds at most one record, so testing the room once per pass is enough.
  for (int x = 0; x < n && list[0] <= kTraceListFull;) {
    if (projection[x] < threshold) {
      ++x;
      continue;
    }
    int best = 0, e = x;
    while (e < n && projection[e] >= threshold) best = std::max(best, int(projection[e++]));
    Append(list, rect->left + x, e - x, best, y);
    x = e;
  }
  return (list[0] - 4) / 4;
}

// The same run search over rows: projection[0] belongs to rect->top, and a record holds top y,
// height, peak and the middle x of the rectangle.
int CRecogRoutines::GetHorTraces(int threshold, const QZRECT* rect, const int16_t* projection, int16_t* list) {
  const int n = rect->bottom - rect->top;
  const int x = (rect->left + rect->right) / 2;
  for (int y = 0; y < n && list[0] <= kTraceListFull;) {
    if (projection[y] < threshold) {
      ++y;
      continue;
    }
    int best = 0, e = y;
    while (e < n && projection[e] >= threshold) best = std::max(best, int(projection[e++]));
    Append(list, rect->top + y, e - y, best, x);
    y = e;
  }
  return (list[0] - 4) / 4;
}

// Each projection is indexed from the left of its own rectangle. With rect->left 100 and
// part->left 120, column 125 takes partProjection[5] off projection[25]. Only the x ranges are
// compared, so the caller must see to it that the part's rows lie within the rectangle. Without a
// common column nothing changes and 0 is returned.
int CRecogRoutines::SubtractProjections(const QZRECT* rect, int16_t* projection, const QZRECT* part,
                                        const int16_t* partProjection) {
  const int from = std::max(rect->left, part->left), to = std::min(rect->right, part->right);
  if (from >= to) return 0;
  for (int x = from; x < to; ++x) projection[x - rect->left] = int16_t(projection[x - rect->left] - partProjection[x - part->left]);
  return 1;
}

// Keeps a rectangle list ordered by left, then top, which requires that it is in that order
// already. A rectangle equal in both goes in front of the old one. A full list is left as it is
// and 0 is returned.
int CRecogRoutines::InsertNewTrace(const QZRECT* r, int16_t* list) {
  if (list[0] >= kRectListFull) return 0;
  int at = 4;
  for (; at < list[0]; at += 4) {
    const int16_t left = list[at], top = list[at + 1];
    if (left > r->left || (left == r->left && top >= r->top)) break;
  }
  // The tail moves up by one record onto itself, so it is copied from its end; a forward copy
  // would overwrite records not yet moved.
  std::copy_backward(list + at, list + list[0], list + list[0] + 4);
  list[at] = r->left, list[at + 1] = r->top, list[at + 2] = r->right, list[at + 3] = r->bottom;
  list[0] = int16_t(list[0] + 4);
  // The batch start now points at the inserted record, wherever in the list it landed.
  list[1] = int16_t(at);
  return 1;
}

// Drops empty rectangles by closing the gaps in place, then orders the rest by left and top with
// neighbour swaps until a pass makes none.
void CRecogRoutines::SortTraces(int16_t* list) {
  int out = 4;
  for (int i = 4; i < list[0]; i += 4) {
    const QZRECT r{list[i], list[i + 1], list[i + 2], list[i + 3]};
    if (IsQZRectEmpty(&r)) continue;
    std::copy(list + i, list + i + 4, list + out);
    out += 4;
  }
  list[0] = int16_t(out);
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 4; i + 4 < list[0]; i += 4) {
      int16_t* a = list + i;
      int16_t* b = a + 4;
      // Equal records are not swapped; swapping them would keep the outer loop going for ever.
      if (a[0] > b[0] || (a[0] == b[0] && a[1] > b[1])) {
        std::swap_ranges(a, a + 4, b);
        swapped = true;
      }
    }
  }
}

// Joins the latest batches of the three lists into one list in order of x, uniting traces that
// overlap or nearly touch. Each batch must already ascend in x, as GetVertTraces leaves it. The
// batch in out is overwritten from its start, earlier batches stay, and the return value counts
// the new records only.
int CRecogRoutines::MergeTraces(int16_t* out, int16_t* above, int16_t* stave, int16_t* below) {
  const int u = fineUnit;
  // With u = 8 a trace at 100 of width 6 is stored as x 96, width 14. The next trace joins it when
  // it starts at 96 + 14 - 8 + 4 = 106 or before.
  const int g = std::max(u / 2, 2);
  const int even = u & ~1;
  int16_t* lists[3] = {stave, below, above};  // the order records of equal x are taken in
  int at[3];
  for (int k = 0; k < 3; ++k) at[k] = lists[k][1] >= 4 ? lists[k][1] : 4;
  const int start = out[1] >= 4 ? out[1] : 4;
  out[0] = int16_t(start);
  int merged = 0;
  for (;;) {
    int pick = -1, x = INT_MAX;
    for (int k = 0; k < 3; ++k)
      if (at[k] < lists[k][0] && lists[k][at[k]] != kEndOfList && lists[k][at[k]] < x) x = lists[k][at[k]], pick = k;
    if (pick < 0 || out[0] > kTraceListFull) break;
    const int16_t* t = lists[pick] + at[pick];
    at[pick] += 4;
    // Only records of this call can be widened; the last record of an earlier batch is out of
    // reach.
    int16_t* last = out[0] > start ? out + out[0] - 4 : nullptr;
    if (!last || t[0] > (last[0] + last[1] - u) + g) {
      // The peak is stored as a quarter of its value, but at least 2 * u, so a weak trace still
      // carries some weight. A peak of 40 with u = 8 gives 16.
      Append(out, t[0] - u / 2, t[1] + even, std::max(t[2] / 4, 2 * u), t[3]);
      ++merged;
    } else {
      last[0] = int16_t(std::min(int(last[0]), t[0] - u / 2));
      // The width is measured from the stored left edge to the padded end of the new trace. A
      // trace at 105 of width 10 joined to the record at 96 gives 105 + 10 + 8 - 96 = 27.
      last[1] = int16_t(std::max(int(last[1]), t[0] + t[1] + even - last[0]));
      last[2] = int16_t(std::max(int(last[2]), t[2] / 4));
    }
  }
  return merged;
}

// Lays out the three bands across the whole stave from cuts at its two ends. With lines from 100
// to 140 at both ends, m is 120, staffH 40 and h 20: the zone above is 20 to 100, the stave band
// 80 to 160, the zone below 140 to 220. staves[1] must be there; its neighbours may be null, and
// the page edge then limits the bands. rects[0] is not written.
int CRecogRoutines::SetStaveRectangles(StaveDescr* staves[3], StaveVCut* cuts[3], QZRECT* rects) {
  const StaveDescr& S = *staves[1];
  const int H = m_page.height;
  StaveVCut& L = *cuts[0];
  StaveVCut& R = *cuts[2];
  // The x of a cut must be set before the call, since the y values read below belong to that x.
  L.x = S.w[StaveDescr::kLeftX];
  R.x = S.w[StaveDescr::kRightX];
  m_cuts.GetStaveCutForDescr(L, S);
  m_cuts.GetStaveCutForDescr(R, S);
  const auto top = [](const StaveVCut& c) { return c.y[0]; };
  // The clamp keeps the index inside the array when a cut has no lines or too large a count.
  const auto bottom = [](const StaveVCut& c) { return c.y[std::clamp(int(c.lineCount), 1, kMaxCutLines) - 1]; };
  const int m = (top(L) + bottom(L) + top(R) + bottom(R)) / 4;
  const int staffH = ((bottom(L) - top(L)) + (bottom(R) - top(R))) / 2;
  const int h = staffH / 2;
  // The mean bottom line of the stave above, and the mean top line of the
  // stave below, at the same two x.
  int P = 0, N = 0;
  if (staves[0]) {
    StaveVCut a{}, b{};
    a.x = L.x, b.x = R.x;
    m_cuts.GetStaveCutForDescr(a, *staves[0]);
    m_cuts.GetStaveCutForDescr(b, *staves[0]);
    P = (bottom(a) + bottom(b)) / 2;
  }
  if (staves[2]) {
    StaveVCut a{}, b{};
    a.x = L.x, b.x = R.x;
    m_cuts.GetStaveCutForDescr(a, *staves[2]);
    m_cuts.GetStaveCutForDescr(b, *staves[2]);
    N = (top(a) + top(b)) / 2;
  }
  int bandTop = std::min(top(L), top(R)) - h;
  int bandBottom = std::max(bottom(L), bottom(R)) + h;
  // bandTop + h is the higher of the two top lines, so the band may not come nearer to the stave
  // above than a quarter of the gap. With P = 60 and a top line at 100 the limit is 70.
  bandTop = staves[0] ? std::max(bandTop, P + (bandTop + h - P) / 4) : std::max(bandTop, 0);
  if (!staves[2]) bandBottom = std::min(bandBottom, H);
  int aboveTop = m - h - 2 * staffH;
  // The zone stays a quarter of a stave height clear of the neighbour: with P = 60 and staffH = 40
  // it starts at 70 or lower on the page.
  aboveTop = staves[0] ? std::max(aboveTop, P + staffH / 4) : std::max(aboveTop, 0);
  int belowBottom = m + h + 2 * staffH;
  belowBottom = staves[2] ? std::min(belowBottom, N - staffH / 4) : std::min(belowBottom, H);
  const int16_t left = int16_t(L.x), right = int16_t(R.x);
  rects[1] = QZRECT{left, int16_t(aboveTop), right, int16_t(m - h)};
  rects[2] = QZRECT{left, int16_t(bandTop), right, int16_t(bandBottom)};
  rects[3] = QZRECT{left, int16_t(m + h), right, int16_t(belowBottom)};
  return 1;
}

namespace {

int TopLine(const StaveVCut& c) { return c.y[0]; }
int BottomLine(const StaveVCut& c) { return c.y[std::clamp(int(c.lineCount), 1, kMaxCutLines) - 1]; }

// Where a rectangle list's latest batch starts (4 when it was never set).
int BatchStart(const int16_t* list) { return list[1] >= 4 ? list[1] : 4; }

}  // namespace

// Lays out the same three bands for measure k only, between barline k - 1 and barline k, each side
// drawn in by u. Entry 0 of barlines is a header with the count and the first index. Returns 0,
// with the rectangles untouched, when there is no such measure.
int CRecogRoutines::SetMeasureRectangles(int k, StaveDescr* staves[3], StaveVCut* cuts[3], QZRECT* rects,
                                         const int16_t (*barlines)[5]) {
  const StaveDescr& S = *staves[1];
  const int u = fineUnit;
  const int d = std::max<int>(S.w[StaveDescr::kSpacing], 1);
  const int count = barlines[0][0], first = barlines[0][2];
  const int staveLeft = S.w[StaveDescr::kLeftX], staveRight = S.w[StaveDescr::kRightX];
  // Entry 0 is the header, so k below 1 is refused even when first is smaller; the last test keeps
  // k inside the array.
  if (k < std::max(first, 1) || k > count || k >= kBarEntries) return 0;
  int x0;
  if (k == first) {
    x0 = staveLeft + u;
  } else {
    const int xb = barlines[k - 1][2];
    // A previous barline within one line distance of the stave's right end closes the stave, so no
    // measure follows it.
    if (std::abs(staveRight - xb) <= d) return 0;
    // The measure also starts clear of rects[0], which the caller must have set for every measure
    // but the first.
    x0 = std::max(xb + u, rects[0].right + u);
  }
  int x1 = k == count ? staveRight : barlines[k][0];
  x1 -= u;
  StaveVCut& L = *cuts[0];
  StaveVCut& R = *cuts[2];
  L.x = x0;
  R.x = x1;
  m_cuts.GetStaveCutForDescr(L, S);
  m_cuts.GetStaveCutForDescr(R, S);
  const int m = (TopLine(L) + BottomLine(L) + TopLine(R) + BottomLine(R)) / 4;
  // Staves of up to three lines are widened by a line distance each way.
  const int staffH = ((L.GetBottom(d) - L.GetTop(d)) + (R.GetBottom(d) - R.GetTop(d))) / 2;
  const int h = staffH / 2;
  const int pageH = m_page.height;
  // The mean bottom line of a stave above at x0 and x1.
  const auto bottomAbove = [&](const StaveDescr& above) {
    StaveVCut a{}, b{};
    a.x = x0, b.x = x1;
    m_cuts.GetStaveCutForDescr(a, above);
    m_cuts.GetStaveCutForDescr(b, above);
    return (BottomLine(a) + BottomLine(b)) / 2;
  };
  int bandTop = m - staffH, aboveTop = m - h - 2 * staffH;
  if (staves[0]) {
    const int P = bottomAbove(*staves[0]);
    bandTop = std::max(bandTop, P + (bandTop + h - P) / 4);
    // The zone above keeps clear of the nearest stave above that is not an
    // ossia; an ossia stands in the zone and is left to the leave-out lists.
    const StaveDescr* above = staves[0];
    // Stepping back is allowed only for a stave inside the page's own array; otherwise the pointer
    // would run off whatever it points into. The walk ends at the first entry even if that is an
    // ossia.
    const bool onPage = m_pageDescr && above >= m_pageDescr->stave && above < m_pageDescr->stave + kMaxStaves;
    while (onPage && above->w[StaveDescr::kOssia] && above > m_pageDescr->stave) --above;
    aboveTop = std::max(aboveTop, bottomAbove(*above) + staffH / 4);
  } else {
    bandTop = std::max(bandTop, 0);
    aboveTop = std::max(aboveTop, 0);
  }
  int bandBottom = m + staffH, belowTop = m + h, belowBottom = m + h + 2 * staffH;
  if (staves[2]) {
    StaveVCut a{}, b{};
    a.x = x0, b.x = x1;
    m_cuts.GetStaveCutForDescr(a, *staves[2]);
    m_cuts.GetStaveCutForDescr(b, *staves[2]);
    const int N = (TopLine(a) + TopLine(b)) / 2;
    belowBottom = std::min(belowBottom, N - staffH / 4);
  } else {
    bandBottom = std::min(bandBottom, pageH);
    belowBottom = std::min(belowBottom, pageH);
  }
  // When the stave below is so close that the zone would end before it starts, the top is pulled
  // up to the bottom. The zone then has no height and GetTracesInMeasure skips it.
  belowTop = std::min(belowTop, belowBottom);
  const int16_t left = int16_t(x0), right = int16_t(x1);
  rects[1] = QZRECT{left, int16_t(aboveTop), right, int16_t(m - h)};
  rects[2] = QZRECT{left, int16_t(bandTop), right, int16_t(bandBottom)};
  rects[3] = QZRECT{left, int16_t(belowTop), right, int16_t(belowBottom)};
  return 1;
}

// Takes the areas of a leave-out list that meet the band off the band's
// column projection: each area clipped to the band, widened by d each way,
// kept d clear of the area before it, and reaching the band's top
// (toBottom: its bottom).
void CRecogRoutines::TakeAreasOff(const QZRECT& band, const int16_t* areas, bool toBottom, int d, int16_t* projection,
                                  int16_t* scratch) const {
  // Halving leaves room to add d without overflow, while the first area is still not held back by
  // a previous one. The areas must come in order of left for this to work.
  int previousRight = INT_MIN / 2;
  for (int i = 4; i + 3 < areas[0]; i += 4) {
    const QZRECT r{areas[i], areas[i + 1], areas[i + 2], areas[i + 3]};
    QZRECT part{};
    if (!IntersectQZRect(&part, &r, &band)) continue;
    // With d = 10, areas 100 to 120 and 125 to 150 give parts 90 to 130 and 140 to 160. As the
    // parts never overlap, no column loses its ink twice.
    part.left = int16_t(std::max({part.left - d, previousRight + d, int(band.left)}));
    part.right = int16_t(std::min(part.right + d, int(band.right)));
    if (part.left >= part.right) continue;
    if (toBottom) part.bottom = band.bottom;
    else part.top = band.top;
    previousRight = part.right;
    int16_t lo, hi, mean;
    m_rle.GetVerticalProjection(&part, &lo, &hi, &mean, scratch, m_rle.ColBuffer(), nullptr);
    SubtractProjections(&band, projection, &part, scratch);
  }
}

namespace {

// The mean of a projection of n columns, and its largest value.
int ProjectionMean(const int16_t* projection, int n, int* maximum) {
  long sum = 0;
  int top = 0;
  for (int x = 0; x < n; ++x) sum += projection[x], top = std::max(top, int(projection[x]));
  *maximum = top;
  // Half of n is added to round to the nearest value: a sum of 11 over 4 columns gives 13 / 4 = 3.
  return n > 0 ? int((sum + n / 2) / n) : 0;
}

}  // namespace

// Adds one measure's traces to the lists. buffers[1] to buffers[3] take the bands' traces,
// buffers[0] the merged ones, buffers[4] holds the projection, buffers[5] is scratch, and
// buffers[6] and buffers[7] are the leave-out lists. The rectangles must be set first, and an
// empty zone above ends the call with 0.
int CRecogRoutines::GetTracesInMeasure(StaveDescr* staves[3], int16_t* buffers[11], QZRECT* rects) {
  if (IsQZRectEmpty(&rects[1])) return 0;
  const StaveDescr& S = *staves[1];
  const int d = std::max<int>(S.w[StaveDescr::kSpacing], 1);
  const int T = S.w[StaveDescr::kLineThickness];
  for (int b = 1; b <= 3; ++b) {
    const QZRECT& band = rects[b];
    int16_t* list = buffers[b];
    // The new batch starts here even if the band is empty; otherwise the merge would read the
    // previous measure's batch again.
    list[1] = list[0];
    if (IsQZRectEmpty(&band)) continue;
    int16_t lo, hi, mean0;
    m_rle.GetVerticalProjection(&band, &lo, &hi, &mean0, buffers[4], m_rle.ColBuffer(), nullptr);
    TakeAreasOff(band, buffers[b == 3 ? 7 : 6], b == 3, d, buffers[4], buffers[5]);
    // The mean of the columns once the left-out areas are taken off.
    int top = 0;
    const int mean = ProjectionMean(buffers[4], band.right - band.left, &top);
    // The stave band has a fixed threshold, the zones one that rises with their mean ink. With d =
    // 10, T = 2 and a mean of 4 these are 17 and 19.
    const int threshold = b == 2 ? T + d + d / 2 : d + d / 2 + mean;
    GetVertTraces(threshold, &band, buffers[4], list);
  }
  // MergeTraces cuts its output back to the batch start, so this must come first to keep the
  // records of earlier measures.
  buffers[0][1] = buffers[0][0];
  MergeTraces(buffers[0], buffers[1], buffers[2], buffers[3]);
  GetGlobalTraces(staves, buffers, rects);
  return 1;
}

// Reworks the batch MergeTraces has just left in buffers[0]. Each trace is widened over
// neighbouring columns with much ink, united with the one before if they overlap, then replaced by
// one record per vertical run of ink.
void CRecogRoutines::GetGlobalTraces(StaveDescr* staves[3], int16_t* buffers[11], QZRECT* rects) {
  const StaveDescr& S = *staves[1];
  const int d = std::max<int>(S.w[StaveDescr::kSpacing], 1);
  const int T = S.w[StaveDescr::kLineThickness];
  QZRECT U{};
  UnionQZRect(&U, &rects[1], &rects[3]);
  if (IsQZRectEmpty(&U)) return;
  int16_t* projection = buffers[4];
  // The full column band's projection with both leave-out lists taken off.
  int16_t lo, hi, mean0;
  m_rle.GetVerticalProjection(&U, &lo, &hi, &mean0, projection, m_rle.ColBuffer(), nullptr);
  TakeAreasOff(U, buffers[6], false, d, projection, buffers[5]);
  TakeAreasOff(U, buffers[7], true, d, projection, buffers[5]);
  int top = 0;
  const int mean = ProjectionMean(projection, U.right - U.left, &top);
  // The threshold lies a quarter of the way from the mean to the peak: a mean of 20 and a peak of
  // 100 give 40.
  const int threshold = std::max(mean + (top - mean) / 4, d + T);
  // Columns outside U do not count, which ends the widening at the edges and keeps the index
  // inside the projection.
  const auto reaches = [&](int x) { return x >= U.left && x < U.right && projection[x - U.left] >= threshold; };

  int16_t* list = buffers[0];
  const int start = BatchStart(list);
  // Widening, then uniting with the record before.
  int out = start;
  for (int i = start; i + 3 < list[0]; i += 4) {
    int x = list[i], end = list[i] + list[i + 1];
    while (reaches(end)) ++end;
    while (reaches(x)) --x;
    // The walk to the left stops one column before the ink, possibly at U.left - 1, so x is
    // brought back into the band.
    x = std::max(x, int(U.left));
    if (out > start) {
      int16_t* p = list + out - 4;
      const int px = p[0], pend = p[0] + p[1];
      const bool startsInside = x >= px && x < pend;
      const bool endsInside = x < px && end >= px && end < pend;
      if (startsInside || endsInside) {
        const int ux = std::min(x, px), uend = std::max(end, pend);
        p[0] = int16_t(ux), p[1] = int16_t(uend - ux), p[2] = std::max(p[2], list[i + 2]);
        continue;
      }
    }
    // Records are rewritten in place; out never passes i, so no unread record is lost.
    int16_t* q = list + out;
    const int16_t value = list[i + 2], y = list[i + 3];
    q[0] = int16_t(x), q[1] = int16_t(end - x), q[2] = value, q[3] = y;
    out += 4;
  }
  list[0] = int16_t(out);

  // Cutting each trace into its runs of ink: the merged records are copied
  // aside, then their runs are written from the batch start.
  constexpr int kMaxRecords = 250;
  int16_t merged[kMaxRecords][4];
  const int count = std::min((list[0] - start) / 4, kMaxRecords);
  // One trace may give several runs, so writing straight into the list could overtake the reading.
  for (int r = 0; r < count; ++r) std::copy(list + start + 4 * r, list + start + 4 * r + 4, merged[r]);
  list[0] = int16_t(start);
  int16_t* rows = buffers[5];
  // Half the line distance, rounded up; a run must be longer than this. For d = 11 the limit is 6
  // and a run of 7 rows is kept.
  const int minRun = d - d / 2;
  for (int r = 0; r < count && (list[0] - 4) / 4 < kMaxRecords; ++r) {
    QZRECT R{merged[r][0], U.top, int16_t(merged[r][0] + merged[r][1]), U.bottom};
    R.left = std::max(R.left, U.left);
    R.right = std::min(R.right, U.right);
    for (int b : {6, 7}) {
      const int16_t* areas = buffers[b];
      for (int i = 4; i + 3 < areas[0]; i += 4) {
        const QZRECT a{areas[i], areas[i + 1], areas[i + 2], areas[i + 3]};
        if (!IntersectSegments(R.left, R.right, a.left, a.right) || !IntersectSegments(R.top, R.bottom, a.top, a.bottom))
          continue;
        // Areas of buffers[6] cut the trace from above and those of buffers[7] from below; later
        // areas are tested against what is left.
        if (b == 6) R.top = std::max(R.top, a.bottom);
        else R.bottom = std::min(R.bottom, a.top);
      }
    }
    if (IsQZRectEmpty(&R)) continue;
    int16_t lo, hi, mean;
    m_rle.GetHorizontalProjection(&R, &lo, &hi, &mean, rows, m_rle.RowBuffer());
    const int height = R.bottom - R.top;
    for (int y = 0; y < height && (list[0] - 4) / 4 < kMaxRecords;) {
      if (rows[y] <= 0) {
        ++y;
        continue;
      }
      // Rows 3 0 2 0 0 4 give a run of three rows, as the second gap is two rows wide. The row at
      // y has ink, so e is past y whenever rows[e - 1] is read.
      int e = y;
      // A single empty row is bridged when the row after it has ink.
      while (e < height && (rows[e] > 0 || (e + 1 < height && rows[e + 1] > 0 && rows[e - 1] > 0))) ++e;
      // From here the third value is the run's length in rows and the fourth its middle row; x and
      // width stay those of the whole trace.
      if (e - y > minRun) Append(list, merged[r][0], merged[r][1], e - y, R.top + (y + e) / 2);
      y = e;
    }
  }
}

// Gathers both leave-out lists in buffers[6], with each area stretched to the outer edge of its
// zone. All the old tops become equal, so the order by left that InsertNewTrace relies on still
// holds. buffers[7] is only read.
void CRecogRoutines::CompactGuitarTraces(int16_t* buffers[11], const QZRECT* rects) {
  int16_t* above = buffers[6];
  const int16_t* below = buffers[7];
  for (int i = 4; i + 3 < above[0]; i += 4) above[i + 1] = rects[1].top;
  for (int i = 4; i + 3 < below[0]; i += 4) {
    QZRECT r{below[i], below[i + 1], below[i + 2], rects[3].bottom};
    if (!IsQZRectEmpty(&r)) InsertNewTrace(&r, above);
  }
}
