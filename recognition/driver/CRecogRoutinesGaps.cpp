// Barline pieces in the gap between two staves of one system: the gap's
// column traces and the test that tells a piece of a barline crossing the
// gap (thin, thick, short or ragged) from stems, beams, text and arpeggio
// lines standing there.
#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IPageNotation.h"

namespace {
using W = StaveDescr::Word;

// The y of the stave's bottom (last) and top lines at column x.
bool LinesAt(CStaffCuts& cuts, const StaveDescr& S, int x, int& top, int& bottom) {
  StaveVCut cut{};
  cut.x = x;
  cuts.GetStaveCutForDescr(cut, S);
  if (cut.lineCount <= 0) return false;
  top = cut.y[0];
  bottom = cut.y[std::min(cut.lineCount, kMaxCutLines) - 1];
  return true;
}
}  // namespace

int CRecogRoutines::AnalyseSpaceBarTrace(int m, int j, int dd, int16_t* e) {
  (void)j;
  if (!m_pageDescr || !m_pageDescr->current) return 0;
  const int cs = m_pageDescr->currentStave;
  if (cs < 1 || cs >= m_pageDescr->staveCount) return 0;
  StaveDescr* S = m_pageDescr->current;
  const StaveDescr& P = m_pageDescr->stave[cs - 1];
  const int u = fineUnit, Wd = m_page.width;
  const int16_t* tr = barTrace;
  const int x = tr[m], w = tr[m + 1];
  const bool last = m >= tr[0];
  const int prevEnd = m > 2 ? tr[m - 2] + tr[m - 1] : -32768;
  const int next = last ? Wd : tr[m + 2];

  // The trace's window: half a line distance either side, not over the
  // neighbouring traces.
  const int half = dd >> 1;
  int xl = std::max(x - half, 0), xr = std::min(x + w + half, Wd);
  if (m > 2 && prevEnd >= xl) xl = prevEnd;
  if (!last && next <= xr) xr = next;
  if (xr - xl < 1) {
    const int old = xl, g = std::max(u >> 1, 1);
    xl = std::max(xr - g, 0);
    xr = std::min(old + g, Wd);
  }
  e[0] = int16_t(x);

  // The gap between the upper stave's bottom line and this stave's top line.
  int t0 = 0, upperBottom = 0, lowerTop = 0, b0 = 0;
  if (!LinesAt(m_cuts, P, x, t0, upperBottom) || !LinesAt(m_cuts, *S, x, lowerTop, b0)) return 0;
  const int top = upperBottom + u, bottom = lowerTop - u;
  QZRECT win{int16_t(xl), int16_t(top), int16_t(xr), int16_t(bottom)};

  // A line with ink on one side only is a stem or a beam end, unless a
  // neighbouring trace stands too close to measure the sides.
  const bool crowded = (m > 2 && x - prevEnd < 3) || (!last && next - (x + w) < 3);
  if (!crowded) {
    QZRECT sides = win;
    const int mean = (P.w[W::kSpacing] + S->w[W::kSpacing]) / 2;
    if (AnalyseSpaceBarSidesBalance(S, &sides, int16_t(mean)) < 1) return 0;
  }
  // An arpeggio line crossing the gap is no barline. The arpeggio test sits
  // above this module: the page notation answers it.
  if (m_notation && m_notation->IsArpeggioTrace(win)) return 0;
  int16_t mn = 0, mx = 0, me = 0;
  if (!Project(win, &mn, &mx, &me)) return 0;
  const auto p = [&](int col) { return int(m_barWork[size_t(col - win.left)]); };

  e[0] = int16_t(x), e[1] = int16_t(top), e[2] = int16_t(x + w), e[3] = int16_t(top + mx);
  const int gap = bottom - top;
  if (!((gap >> 2) <= mx && (mx >> 1) >= mn)) return 0;
  if (me > 2 * mn && me > 3 * mx / 4) return 0;
  if (dpi > 192 && mx < (gap >> 1) + (gap >> 3)) return 0;
  const int a = std::max(2 * u, 4);

  if (gap - mx >= (gap >> 2)) {
    // A short line: its profile over the columns round the trace.
    const int hi = mx - 2 * u;
    if (2 * u > hi - 2 * u) return 0;
    const int mid = (hi + 2 * u) >> 1;
    int total = 0, full = 0, halfCount = 0;
    const auto count = [&](int col) {
      if (p(col) <= 2 * u) return false;
      ++total;
      full += p(col) > hi;
      halfCount += p(col) > mid;
      return true;
    };
    for (int c = x + 1; c < win.right && c >= win.left && count(c); ++c) {
    }
    for (int c = x; c >= std::max<int>(xl, win.left) && c < win.right && count(c); --c) {
    }
    if (total - full > u) return 5;
    if (std::abs(full - halfCount) + std::abs(halfCount - total) + std::max(full - total, total - full) > 2 * u)
      return 5;
    if (2 * u >= halfCount && 2 * u >= full && 2 * u >= total) return 4 * u < w ? 3 : 1;
    if (!(2 * u < halfCount && 2 * u < full)) return 6;
    if (4 * u < full || 2 * u >= total) return 6;
    if (4 * u < total || 4 * u < halfCount) return 6;
    return 4 * u < w ? 3 : 2;
  }
  // A line over most of the gap: thin or thick by the columns above half
  // its height.
  int c = 0;
  for (int col = x + 1; col < win.right && col >= win.left && p(col) > (mx >> 1); ++col) ++c;
  for (int col = x; col >= std::max<int>(xl, win.left) && col < win.right && p(col) > (mx >> 1); --col) ++c;
  if (c <= a) return 2;
  if (c <= std::max(u, 3) + 2 * a) return 4;
  return 0;
}

int CRecogRoutines::GetGapBarTraces() {
  if (!m_pageDescr) return 0;
  PageDescr* page = m_pageDescr;
  const int u = fineUnit, Wd = m_page.width, Ht = m_page.height;
  if (m_barWork.size() < size_t(std::max(Wd, Ht)) + 1) m_barWork.resize(size_t(std::max(Wd, Ht)) + 1);
  for (int i = 1; i < page->staveCount; ++i) {
    StaveDescr& S = page->stave[i];
    StaveDescr& P = page->stave[i - 1];
    if (!(S.w[W::kSystem] & 8)) continue;
    page->currentStave = i;
    page->current = &S;
    int16_t* row = GapBarRow(i);
    row[0] = 1;
    const int d = S.w[W::kSpacing], T = S.w[W::kLineThickness], left = S.w[W::kLeftX];
    const int np = std::clamp<int>(P.w[W::kCutCount], 1, kMaxCuts), ns = std::clamp<int>(S.w[W::kCutCount], 1, kMaxCuts);
    const auto bottomLine = [](const StaveVCut& c) { return c.y[std::clamp(c.lineCount, 1, kMaxCutLines) - 1]; };
    const int pb0 = bottomLine(P.cut[0]), pb1 = bottomLine(P.cut[np - 1]);
    const int st0 = S.cut[0].y[0], st1 = S.cut[ns - 1].y[0];
    const int narrowest = std::min(st0, st1) - std::max(pb0, pb1);
    int top = std::max(std::min(pb0, pb1) - u, 0), bottom = std::min(std::max(st0, st1) + u, Ht);
    if (dpi > 192 && narrowest > 2 * d && bottom - top > 4 * d) {
      top += (bottom - top - 4 * d) >> 2;
      bottom -= (bottom - top - 4 * d) >> 2;
    }
    QZRECT r{int16_t(std::max(int(S.cut[0].x) - 4 * d, 0)), int16_t(top),
             int16_t(std::min(int(S.w[W::kRightX]) + 2 * d, Wd)), int16_t(bottom)};
    int16_t mn = 0, mx = 0, me = 0;
    if (!Project(r, &mn, &mx, &me)) continue;
    const int h = r.bottom - r.top;
    const int threshold = dpi <= 192 ? (me + (h >> 1)) >> 1 : h >> 1;
    const int k2 = GetBarTrace(int16_t(threshold), &r, m_barWork.data(), barTrace);
    const int dd = d + (T >> 3);
    int j = 1, m = 2;
    auto analyse = [&](int16_t* e) {
      e[1] = int16_t(r.top), e[3] = int16_t(r.bottom);
      return AnalyseSpaceBarTrace(m, j, dd, e);
    };
    // Pieces left of the stave's start.
    for (; m <= k2 && j < kBarRowEntries && barTrace[m] + barTrace[m + 1] <= left - (u >> 1); m += 2, ++j) {
      int16_t* e = row + 5 * j;
      const int res = analyse(e);
      e[4] = int16_t(res == 2 || res == 4 ? 32 : 0);
    }
    // The system's opening line, narrowed to a barline's width.
    if (m <= k2 && j < kBarRowEntries && barTrace[m] <= left + u) {
      const int a = std::max(2 * u, 6);
      if (barTrace[m + 1] > a) barTrace[m] = int16_t(left - (a >> 1)), barTrace[m + 1] = int16_t(a);
      int16_t* e = row + 5 * j;
      const int res = analyse(e);
      e[4] = int16_t(res != 0 ? res : 1);
      ++j;
      m += 2;
    }
    for (; m <= k2 && j < kBarRowEntries; m += 2) {
      if (barTrace[m + 1] >= d) continue;
      int16_t* e = row + 5 * j;
      const int res = analyse(e);
      e[4] = int16_t(res);
      if (res != 0 && e[0] > left + u) ++j;
    }
    row[0] = int16_t(j);
    if (j > 2) {
      P.w[W::kBarFlags] |= 4;
      S.w[W::kBarFlags] |= 8;
    }
  }
  return 1;
}
