// Stave descriptions: a finished stave trace turned into the page's stave
// record with its cuts, the cuts refined against the page's projections,
// the stave's beginning, end and a black scanner margin at the right found,
// and cuts out of order removed.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/foundation/Win32Memory.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogAlert.h"

namespace {

constexpr UINT kStop = 0x10;
enum {
  tFirstRow = 0, tEndRow = 1, tSpacing = 2, tLeftX = 4, tLeftCount = 5, tLeft2X = 8, tLeft2Count = 9,
  tRightX = 12, tRightCount = 13, tRight2X = 16, tRight2Count = 17
};
using W = StaveDescr;

}  // namespace

int16_t CRecogRoutines::GetVLinePosition(int16_t x, const int16_t* row) {
  const int fi = row[0], li = row[1] - 2;
  if (x <= row[fi]) return row[fi + 1];
  for (int k = fi; k < li; k += 2) {
    const int x1 = row[k], y1 = row[k + 1], x2 = row[k + 2], y2 = row[k + 3];
    if (x <= x2) return int16_t(x2 == x1 ? y1 : y1 + (x - x1) * (y2 - y1) / (x2 - x1));
  }
  return row[li + 1];
}

int CRecogRoutines::StaveWhiteGaps(const StaveDescr& S, int* widestPiece) const {
  *widestPiece = 0;
  const int n = std::clamp(S.w[W::kCutCount], 0, kMaxCuts);
  const int lines = n > 0 ? std::min(S.cut[0].lineCount, kMaxCutLines) : 0;
  if (n < 2 || lines <= 0) return 0;
  const int d = std::max(S.w[W::kSpacing], 1), margin = std::max<int>(fineUnit, d / 4);
  const int height = m_page.height;
  int gaps = 0, run = 0, pieceStart = -1, lastInk = -1;
  for (int k = 0; k + 1 < n; ++k) {
    const StaveVCut& a = S.cut[k];
    const StaveVCut& b = S.cut[k + 1];
    if (b.x <= a.x || a.lineCount < lines || b.lineCount < lines) continue;
    const int from = std::max(k == 0 ? a.x : a.x + 1, 0), to = std::min(b.x, int(m_page.width) - 1);
    for (int x = from; x <= to; ++x) {
      // The lines this column crosses, each taken straight from cut to cut
      // and looked for within a margin of its course.
      const int16_t* column = m_rle.GetColPointer(x);
      int crossed = 0;
      for (int j = 0; j < lines; ++j) {
        const int y = a.y[j] + (b.y[j] - a.y[j]) * (x - a.x) / (b.x - a.x);
        if (CRLE::GetRowColProjection(std::max(y - margin, 0), std::min(y + margin + 1, height), column) > 0)
          ++crossed;
      }
      // White when most of the lines do not cross it: between two frames
      // every fret line stops (a scan's dots may touch one or two), while
      // a stave's thin lines break or fade a line or two at a time, never
      // most of them together.
      if (2 * crossed < lines) {
        ++run;
        continue;
      }
      if (pieceStart < 0) {
        pieceStart = x;
      } else if (run > margin) {
        ++gaps;
        *widestPiece = std::max(*widestPiece, lastInk + 1 - pieceStart);
        pieceStart = x;
      }
      lastInk = x;
      run = 0;
    }
  }
  if (pieceStart >= 0) *widestPiece = std::max(*widestPiece, lastInk + 1 - pieceStart);
  return gaps;
}

int CRecogRoutines::FillStaveDescr(PageDescr* page, StaveTrace* tr) {
  StaveTrace& t = *tr;
  if (page->currentStave < 0 || page->currentStave >= kMaxStaves) return 0;
  StaveDescr& S = page->stave[page->currentStave];
  std::memset(&S, 0, sizeof S);
  const int first = t[0][tFirstRow], end = t[0][tEndRow];
  const int lines = std::min(end - first, kMaxCutLines);
  if (lines <= 0) return 0;
  const int d = t[0][tSpacing];
  const int L = t[0][tLeftCount] <= t[0][tLeft2Count] ? t[0][tLeft2X] : t[0][tLeftX];
  const int R = t[0][tRightCount] <= t[0][tRight2Count] ? t[0][tRight2X] : t[0][tRightX];
  int m = 0;
  for (int r = first; r < end; ++r) m = std::max(m, t[r][1] - t[r][0]);
  const int c = std::clamp(m >> 2, 1, 4);
  const int n = 2 * c + 1;
  int xs[kMaxCuts];
  const int s = (R - L) >> c;
  xs[0] = L;
  xs[2 * c] = R;
  for (int k = 1; k < c; ++k) {
    xs[k] = L + s * (1 << (k - 1));
    xs[2 * c - k] = R - s * (1 << (k - 1));
  }
  xs[c] = (L + R) >> 1;
  S.w[W::kSpacing] = d;
  S.w[W::kLeftX] = L;
  S.w[W::kRightX] = R;
  S.w[W::kCutCount] = n;
  for (int k = 0; k < n; ++k) {
    StaveVCut& cut = S.cut[k];
    cut.x = xs[k];
    cut.lineCount = lines;
    for (int j = 0; j < lines; ++j) {
      const int16_t* row = t[first + j];
      if (k == 0) cut.y[j] = row[row[0] + 1];
      else if (k == n - 1) cut.y[j] = row[row[1] - 1];
      else cut.y[j] = GetVLinePosition(int16_t(xs[k]), row);
    }
  }
  // Acceptance: wide enough, lines apart on the left half, not solid black,
  // lines that run through.
  if (R - L < (m_page.width >> 3)) return 0;
  const int minGap = std::min((d + 1) >> 1, 2 * fineUnit);
  for (int k = 0; k <= c; ++k)
    for (int j = 1; j < lines; ++j)
      if (S.cut[k].y[j] - S.cut[k].y[j - 1] < minGap) return 0;
  int black = 0;
  int16_t proj[2000];
  for (int k = 1; k < n - 1; ++k) {
    const StaveVCut& cut = S.cut[k];
    const int top = cut.y[0], bottom = cut.y[lines - 1], h = bottom - top;
    if (h > 1999) return 0;
    const QZRECT sq = {int16_t(std::max(cut.x - h, S.cut[k - 1].x)), int16_t(top),
                       int16_t(std::min(cut.x + h, S.cut[k + 1].x)), int16_t(bottom)};
    if (IsQZRectEmpty(&sq)) continue;
    int16_t mn, mx, mean;
    m_rle.GetHorizontalProjection(&sq, &mn, &mx, &mean, proj, m_rle.RowBuffer());
    long ink = 0;
    for (int i = 0; i < h; ++i) ink += proj[i];
    if (long(ink) > long(h) * (sq.right - sq.left) * 9 / 10) ++black;
  }
  if (black >= 1 && black >= 2 * c - 3) return 0;
  // Two or more white gaps across the lines with no piece between them as
  // wide as three staff heights: a row of frames (chord diagrams), not a
  // stave (the halves of a broken system are far wider).
  int widest = 0;
  if (StaveWhiteGaps(S, &widest) >= 2 && widest < 12 * d) return 0;
  ++page->staveCount;
  ++page->currentStave;
  return 1;
}

void CRecogRoutines::ImproveStaveVCut(QZRECT* win, int16_t max, int16_t d, StaveVCut* cut, int16_t* proj,
                                      int32_t* centres) {
  const int level = max - 4 * fineUnit;
  const int rows = win->bottom - win->top;
  int e = cut->y[0] - win->top;
  const int lines = std::min(cut->lineCount, 5);
  // The middle of the band of rows [a, b) in quarter rows of the page. A
  // band of an even number of rows has its middle between two rows. On a
  // slope a line's edge rows beside its band are part-filled: such a row
  // holds more ink than the row beyond it, by more than the level's margin,
  // and the line lies a quarter row towards the side where that is so and
  // not on the other (ink of notes and stems reaches on through both rows).
  // The cut's row is the nearest to that middle: of the two middle rows the
  // upper or the lower, the lower when neither side stands out.
  auto ink = [&](int r) { return r >= 0 && r < rows ? int(proj[r]) : 0; };
  auto middle = [&](int a, int b) {
    const int above = ink(a - 1) - ink(a - 2), below = ink(b) - ink(b + 1);
    const int lean = above - below > 4 * fineUnit ? -1 : below - above > 4 * fineUnit ? 1 : 0;
    return 4 * win->top + 2 * (a + b - 1) + lean;
  };
  auto place = [&](int j, int a, int b) {
    const int q = middle(a, b);
    cut->y[j] = (q + 2) >> 2;
    if (centres) centres[j] = q;
  };
  for (int j = 0; j < lines; ++j) {
    if (centres) centres[j] = -1;
    int hit = -1;
    for (int off = 0; off < (d >> 1) - 1 && hit < 0; ++off) {
      for (int r : {e - off, e + off}) {
        if (r >= 0 && r < rows && proj[r] > level) {
          hit = r;
          break;
        }
      }
    }
    if (hit >= 0) {
      int a = hit, b = hit + 1;
      while (a > 0 && proj[a - 1] >= level) --a;
      while (b < rows && proj[b] >= level) ++b;
      const int thick = b - a;
      if (thick > 0 && thick < 2 * fineUnit) place(j, a, b);
    } else {
      // On a turned page a line crosses the window's rows on a slope, so
      // its ink is shared by neighbouring rows and no single row reaches
      // the level. The fullest row of the search range still holds the
      // line when it and its fuller neighbour together reach the level:
      // the line is the rows holding at least half as much ink.
      int peak = -1;
      for (int off = 0; off < (d >> 1) - 1; ++off) {
        for (int r : {e - off, e + off}) {
          if (r >= 0 && r < rows && (peak < 0 || proj[r] > proj[peak])) peak = r;
        }
      }
      if (peak >= 0) {
        const int before = peak > 0 ? proj[peak - 1] : 0;
        const int after = peak + 1 < rows ? proj[peak + 1] : 0;
        if (proj[peak] + std::max(before, after) > level) {
          const int half = (proj[peak] + 1) >> 1;
          int a = peak, b = peak + 1;
          while (a > 0 && proj[a - 1] >= half) --a;
          while (b < rows && proj[b] >= half) ++b;
          const int thick = b - a;
          if (thick < 2 * fineUnit) place(j, a, b);
        }
      }
    }
    e = cut->y[j] + d - win->top;
  }
}

void CRecogRoutines::ImproveStaveBeg(QZRECT* win, int16_t max, StaveDescr* S, int16_t* proj) {
  const int level = max - ((fineUnit + 1) >> 1);
  const int n = win->right - win->left;
  auto v = [&](int i) { return i >= 0 && i < n ? int(proj[i]) : 0; };
  int a = 0;
  while (a < n && v(a) < level) ++a;
  if (a >= n) return;
  int b = a;
  while (b < n && !(v(b) < level && v(b + 1) < level && v(b + 2) < level)) ++b;
  if (b >= n) return;
  int e = b;
  while (e < n && v(e) != 0) ++e;
  if (e >= n) return;
  int g = e;
  while (g < n && v(g) <= 0) ++g;
  if (g >= n) return;
  if (a < b && b <= e && e < g && win->left + g < win->right - 1) {
    S->w[W::kLeftX] = win->left + g;
    S->cut[0].x = win->left + g;
  }
}

void CRecogRoutines::ImproveStaveEnd(QZRECT* win, int16_t max, StaveDescr* S, int16_t* proj) {
  const int u = fineUnit;
  const int level = max - u + ((u + 2) >> 2);
  const int n = win->right - win->left;
  auto v = [&](int i) { return i >= 0 && i < n ? int(proj[i]) : 0; };
  int a = n - 1;
  while (a >= 0 && v(a) < level) --a;
  if (a < 0) return;
  int b = a;
  while (b >= 0 && !(v(b) < level && v(b - 1) < level && v(b - 2) < level && v(b - 3) < level)) --b;
  if (b < 0) return;
  int e = b;
  while (e >= 0 && v(e) >= 1) --e;
  int g = -1;
  if (e >= 0) {
    const int t = std::max(1, (u + 1) >> 1);
    int sum = 0;
    for (int i = e; i >= 0; --i) {
      if (v(i) > t) sum += v(i);
      if (sum > 2 * u) {
        g = i;
        break;
      }
    }
  }
  const int last = std::clamp(S->w[W::kCutCount], 1, kMaxCuts) - 1;
  if (e >= 0 && g > 0 && g < e && e <= b && b < a) {
    S->w[W::kRightX] = win->left + g;
    S->cut[last].x = win->left + g;
  } else if (e < 0 && g < 0 && b < a && b > 0) {
    const int lim = std::max((S->w[W::kSpacing] + 2) >> 2, u);
    int end = a;
    for (int i = 0; i + 1 < n; ++i)
      if (v(i) <= lim && v(i + 1) <= lim) {
        end = std::max(a, i);
        break;
      }
    S->w[W::kRightX] = win->left + end;
    S->cut[last].x = win->left + end;
  }
}

int16_t CRecogRoutines::GetRightBlackMargin(StaveDescr* S, int16_t* buf, int16_t extra) {
  const int Wd = m_page.width, H = m_page.height, U = coarseUnit, u = fineUnit;
  const int last = std::clamp(S->w[W::kCutCount], 1, kMaxCuts) - 1;
  StaveVCut& CL = S->cut[last];
  const int d = S->w[W::kSpacing];
  const int lines = std::clamp(CL.lineCount, 1, kMaxCutLines);
  QZRECT win = {int16_t(std::max(0, CL.x - 4 * U)), int16_t(std::max(0, CL.y[0] - 2 * d)),
                int16_t(std::min(Wd, CL.x)), int16_t(std::min(H, CL.y[lines - 1] + 2 * d))};
  int16_t mn, mx, mean;
  for (int k = 0; k < 2; ++k) {
    m_rle.GetHorizontalProjection(&win, &mn, &mx, &mean, buf, m_rle.RowBuffer());
    if ((win.right - win.left) - mean >= ((d + 1) >> 1)) break;
    win.left = int16_t(std::max(0, win.left - 4 * U));
  }
  win.right = int16_t(std::min(Wd, CL.x + extra));
  if (IsQZRectEmpty(&win)) return 0;
  m_rle.GetVerticalProjection(&win, &mn, &mx, &mean, buf, m_rle.ColBuffer(), nullptr);
  S->w[W::kMargin15] = S->w[W::kMargin16] = S->w[W::kBlackStart] = S->w[W::kBlackEnd] = 0;
  const int height = win.bottom - win.top;
  const int n = win.right - win.left;
  const int k = std::min((u + 1) >> 1, 3);
  int x = n - 1, others = 0;
  while (x >= 0) {
    if (buf[x] + 1 < height && ++others >= k) break;
    --x;
  }
  const int x0 = win.left + std::max(x, 0);
  if (win.right - x0 > 2 * d) {
    S->w[W::kBlackStart] = x0;
    int c = x0 - win.left;
    auto nextMax = [&](int i) {
      int m = 0;
      for (int j = i + 1; j <= i + 3 && j < n; ++j) m = std::max<int>(m, buf[j]);
      return m;
    };
    while (c > 0 && buf[c - 1] <= nextMax(c - 1)) --c;
    const int endX = win.left + c + 1;
    S->w[W::kRightX] = endX;
    CL.x = endX;
    S->w[W::kBlackEnd] = endX;
    return 1;
  }
  if (extra == 0) {
    m_rle.GetHorizontalProjection(&win, &mn, &mx, &mean, buf, m_rle.RowBuffer());
    if (mn > 2 * d || mean > 4 * d) {
      win.left = int16_t(std::max(0, win.right - mean));
      m_rle.GetHorizontalProjection(&win, &mn, &mx, &mean, buf, m_rle.RowBuffer());
      const int width = win.right - win.left;
      win.left = int16_t(std::max(0, win.left + std::max(0, width - mean - d)));
      win.right = int16_t(win.right - d);
      if (IsQZRectEmpty(&win)) return 0;
      m_rle.GetHorizontalProjection(&win, &mn, &mx, &mean, buf, m_rle.RowBuffer());
      const int w2 = win.right - win.left;
      if (mean > w2 - ((w2 + 4) >> 3)) {
        S->w[W::kBlackStart] = win.right - ((mean + 1 + mn) >> 1);
        S->w[W::kBlackEnd] = win.right - ((mx + 1 + mean) >> 1);
        const int endX = std::max(S->w[W::kLeftX], std::min(S->w[W::kRightX], S->w[W::kBlackEnd] - 2 * d));
        S->w[W::kRightX] = endX;
        CL.x = endX;
        return 1;
      }
    }
    return 0;
  }
  S->w[W::kBlackStart] = win.right;
  S->w[W::kBlackEnd] = S->w[W::kRightX];
  return 1;
}

void CRecogRoutines::ImproveStaffLocaltion(PageDescr* page) {
  const int H = m_page.height, Wd = m_page.width, U = coarseUnit, u = fineUnit;
  // Projections of the refinement windows: rows up to the page's height,
  // columns up to 2U + 8u.
  const size_t values = size_t(std::max(H, 8 * U + 8 * u + 16));
  HLOCAL h = LocalAlloc(LHND, values * 2);
  if (!h) {
    RecogAlert(24649, 24648, kStop);
    return;
  }
  int16_t* buf = static_cast<int16_t*>(LocalLock(h));
  if (!buf) {
    RecogAlert(24649, 24648, 4);
    LocalFree(h);
    return;
  }
  int16_t mn, mx, mean;
  auto rows = [&](const StaveVCut& cut, int margin, QZRECT& r) {
    const int lines = std::clamp(cut.lineCount, 1, kMaxCutLines);
    r.top = int16_t(std::max(0, cut.y[0] - margin));
    r.bottom = int16_t(std::min(H, cut.y[lines - 1] + margin));
  };
  // The end cuts are refined on windows to one side of them: a line's band
  // there is the line at the window's middle column, which on a turned
  // page lies a slope away from the line at the cut. Each stave keeps the
  // middles of its lines' bands as measured (quarter rows, -1 where a line
  // was left as it was) and the columns of its end windows' middles, so
  // that once the ends have their final columns their lines are carried
  // along their slopes to them.
  struct Measured {
    int firstX = -1, lastX = -1;
    int32_t centres[kMaxCuts][5];
  };
  std::vector<Measured> measured(size_t(std::max(page->staveCount, 0)));
  for (int s = 0; s < page->staveCount; ++s) {
    StaveDescr& S = page->stave[s];
    page->currentStave = s;
    page->current = &S;
    const int n = std::clamp(S.w[W::kCutCount], 1, kMaxCuts);
    const int d = S.w[W::kSpacing];
    QZRECT r;
    Measured& M = measured[size_t(s)];
    std::fill(&M.centres[0][0], &M.centres[0][0] + kMaxCuts * 5, -1);
    StaveVCut& C0 = S.cut[0];
    rows(C0, 4 * u, r);
    r.left = int16_t(std::max(0, C0.x));
    r.right = int16_t(std::min(Wd, C0.x + 2 * U));
    m_rle.GetHorizontalProjection(&r, &mn, &mx, &mean, buf, m_rle.RowBuffer());
    if (!IsQZRectEmpty(&r)) {
      ImproveStaveVCut(&r, mx, int16_t(d), &C0, buf, M.centres[0]);
      M.firstX = (r.left + r.right - 1) >> 1;
    }
    rows(C0, 4 * u, r);
    r.left = int16_t(std::max(0, C0.x - 8 * u));
    r.right = int16_t(std::min(Wd, C0.x + 2 * U));
    m_rle.GetVerticalProjection(&r, &mn, &mx, &mean, buf, m_rle.ColBuffer(), nullptr);
    if (!IsQZRectEmpty(&r)) ImproveStaveBeg(&r, mx, &S, buf);
    // An inner cut's window reaches U to either side, and at least two
    // line spacings: on a page whose resolution is understated (one
    // without a resolution tag, taken for 200 dpi) U is short beside the
    // stave's own spacing, and a beam lying along a line fills the rows
    // beside it nearly as fully as the line in so narrow a window.
    const int reach = std::max<int>(U, 2 * d);
    for (int k = 1; k < n - 1; ++k) {
      StaveVCut& Ck = S.cut[k];
      rows(Ck, 4 * u, r);
      r.left = int16_t(std::max(0, Ck.x - reach));
      r.right = int16_t(std::min(Wd, Ck.x + reach));
      m_rle.GetHorizontalProjection(&r, &mn, &mx, &mean, buf, m_rle.RowBuffer());
      if (!IsQZRectEmpty(&r) && mx > (r.right - r.left) / 2) ImproveStaveVCut(&r, mx, int16_t(d), &Ck, buf, M.centres[k]);
    }
    StaveVCut& CL = S.cut[n - 1];
    rows(CL, 4 * u, r);
    r.left = int16_t(std::max(0, CL.x - 2 * U));
    r.right = int16_t(std::min(Wd, CL.x));
    m_rle.GetHorizontalProjection(&r, &mn, &mx, &mean, buf, m_rle.RowBuffer());
    if (!IsQZRectEmpty(&r)) {
      ImproveStaveVCut(&r, mx, int16_t(d), &CL, buf, M.centres[n - 1]);
      M.lastX = (r.left + r.right - 1) >> 1;
    }
    rows(CL, std::max((u + 1) >> 1, 2), r);
    r.left = int16_t(std::max(0, CL.x - 2 * U));
    r.right = int16_t(std::min(Wd, CL.x + 8 * u));
    m_rle.GetVerticalProjection(&r, &mn, &mx, &mean, buf, m_rle.ColBuffer(), nullptr);
    if (!IsQZRectEmpty(&r)) ImproveStaveEnd(&r, mx, &S, buf);
  }
  int margins = 0;
  for (int s = 0; s < page->staveCount; ++s) margins += GetRightBlackMargin(&page->stave[s], buf, 0);
  if (margins)
    for (int s = 0; s < page->staveCount; ++s)
      if (page->stave[s].w[W::kBlackStart] == 0) GetRightBlackMargin(&page->stave[s], buf, int16_t(2 * U));
  // Each end's lines from the window's middle to the end cut's column,
  // along the line through that middle and the same line at the next cut
  // inside (refined on a window about its own column; its band's middle
  // where it has one, so that a level line keeps one row from cut to cut).
  // Nothing is carried when that cut lies less than a window's width from
  // the middle.
  for (int s = 0; s < page->staveCount; ++s) {
    StaveDescr& S = page->stave[s];
    const Measured& M = measured[size_t(s)];
    const int n = std::clamp(S.w[W::kCutCount], 1, kMaxCuts);
    if (n < 3) continue;
    auto carry = [&](int x, int end, int next) {
      StaveVCut& E = S.cut[end];
      const StaveVCut& N = S.cut[next];
      if (x < 0 || std::abs(N.x - x) < 2 * U) return;
      const int lines = std::min({E.lineCount, N.lineCount, 5});
      for (int j = 0; j < lines; ++j) {
        if (M.centres[end][j] < 0) continue;
        const double y = M.centres[end][j] / 4.0;
        const double to = M.centres[next][j] >= 0 ? M.centres[next][j] / 4.0 : N.y[j];
        E.y[j] = int32_t(std::floor(y + (to - y) * double(E.x - x) / double(N.x - x) + 0.5));
      }
    };
    carry(M.firstX, 0, 1);
    carry(M.lastX, n - 1, n - 2);
  }
  LocalUnlock(h);
  LocalFree(h);
}

void CRecogRoutines::CorrectStaveCuts() {
  if (!m_pageDescr) return;
  for (int s = 0; s < m_pageDescr->staveCount; ++s) {
    StaveDescr& S = m_pageDescr->stave[s];
    int n = std::clamp(S.w[W::kCutCount], 0, kMaxCuts);
    for (int k = 1; k < n;) {
      if (S.cut[k].x <= S.cut[k - 1].x) {
        for (int j = k; j + 1 < n; ++j) S.cut[j] = S.cut[j + 1];
        std::memset(&S.cut[n - 1], 0, sizeof(StaveVCut));
        --n;
      } else {
        ++k;
      }
    }
    S.w[W::kCutCount] = n;
    if (n > 0) S.w[W::kRightX] = S.cut[n - 1].x;
  }
}
