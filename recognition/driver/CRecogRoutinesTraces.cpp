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

constexpr int kTraceListFull = 999;    // filling stops beyond this length
constexpr int kRectListFull = 3000;    // rectangle lists hold less
constexpr int16_t kEndOfList = 32767;

void Append(int16_t* list, int a, int b, int c, int d) {
  int16_t* r = list + list[0];
  r[0] = int16_t(a), r[1] = int16_t(b), r[2] = int16_t(c), r[3] = int16_t(d);
  list[0] = int16_t(list[0] + 4);
}

}  // namespace

bool CRecogRoutines::IntersectSegments(int a1, int a2, int b1, int b2) {
  const auto in = [](int v, int lo, int hi) { return v >= lo && v < hi; };
  return in(b1, a1, a2) || in(b2, a1, a2) || in(a1, b1, b2) || in(a2, b1, b2);
}

int CRecogRoutines::GetVertTraces(int threshold, const QZRECT* rect, const int16_t* projection, int16_t* list) {
  const int n = rect->right - rect->left;
  const int y = (rect->top + rect->bottom) / 2;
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

int CRecogRoutines::SubtractProjections(const QZRECT* rect, int16_t* projection, const QZRECT* part,
                                        const int16_t* partProjection) {
  const int from = std::max(rect->left, part->left), to = std::min(rect->right, part->right);
  if (from >= to) return 0;
  for (int x = from; x < to; ++x) projection[x - rect->left] = int16_t(projection[x - rect->left] - partProjection[x - part->left]);
  return 1;
}

int CRecogRoutines::InsertNewTrace(const QZRECT* r, int16_t* list) {
  if (list[0] >= kRectListFull) return 0;
  int at = 4;
  for (; at < list[0]; at += 4) {
    const int16_t left = list[at], top = list[at + 1];
    if (left > r->left || (left == r->left && top >= r->top)) break;
  }
  std::copy_backward(list + at, list + list[0], list + list[0] + 4);
  list[at] = r->left, list[at + 1] = r->top, list[at + 2] = r->right, list[at + 3] = r->bottom;
  list[0] = int16_t(list[0] + 4);
  list[1] = int16_t(at);
  return 1;
}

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
      if (a[0] > b[0] || (a[0] == b[0] && a[1] > b[1])) {
        std::swap_ranges(a, a + 4, b);
        swapped = true;
      }
    }
  }
}

int CRecogRoutines::MergeTraces(int16_t* out, int16_t* above, int16_t* stave, int16_t* below) {
  const int u = fineUnit;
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
    int16_t* last = out[0] > start ? out + out[0] - 4 : nullptr;
    if (!last || t[0] > (last[0] + last[1] - u) + g) {
      Append(out, t[0] - u / 2, t[1] + even, std::max(t[2] / 4, 2 * u), t[3]);
      ++merged;
    } else {
      last[0] = int16_t(std::min(int(last[0]), t[0] - u / 2));
      last[1] = int16_t(std::max(int(last[1]), t[0] + t[1] + even - last[0]));
      last[2] = int16_t(std::max(int(last[2]), t[2] / 4));
    }
  }
  return merged;
}

int CRecogRoutines::SetStaveRectangles(StaveDescr* staves[3], StaveVCut* cuts[3], QZRECT* rects) {
  const StaveDescr& S = *staves[1];
  const int H = m_page.height;
  StaveVCut& L = *cuts[0];
  StaveVCut& R = *cuts[2];
  L.x = S.w[StaveDescr::kLeftX];
  R.x = S.w[StaveDescr::kRightX];
  m_cuts.GetStaveCutForDescr(L, S);
  m_cuts.GetStaveCutForDescr(R, S);
  const auto top = [](const StaveVCut& c) { return c.y[0]; };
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
  bandTop = staves[0] ? std::max(bandTop, P + (bandTop + h - P) / 4) : std::max(bandTop, 0);
  if (!staves[2]) bandBottom = std::min(bandBottom, H);
  int aboveTop = m - h - 2 * staffH;
  aboveTop = staves[0] ? std::max(aboveTop, P + staffH / 4) : std::max(aboveTop, 0);
  int belowBottom = m + h + 2 * staffH;
  belowBottom = staves[2] ? std::min(belowBottom, N - staffH / 4) : std::min(belowBottom, H);
  const int16_t left = int16_t(L.x), right = int16_t(R.x);
  rects[1] = QZRECT{left, int16_t(aboveTop), right, int16_t(m - h)};
  rects[2] = QZRECT{left, int16_t(bandTop), right, int16_t(bandBottom)};
  rects[3] = QZRECT{left, int16_t(m + h), right, int16_t(belowBottom)};
  return 1;
}
