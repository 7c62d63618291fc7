// Barline finding on the staves of a page: the stave's line thickness,
// column traces cut from each stave's projection, and the tests that tell
// a barline (a straight line over the whole stave, with light and similar
// surroundings on both sides) from stems, beams and noteheads.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogPage.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogAlert.h"

namespace {
using W = StaveDescr::Word;
constexpr UINT kStop = 0x10;
constexpr int kMaxTraces = 99;
}  // namespace

bool CRecogRoutines::Project(QZRECT& r, int16_t* mn, int16_t* mx, int16_t* me) {
  m_rle.VerifyRectOnPage(r);
  *mn = *mx = *me = 0;
  if (IsQZRectEmpty(&r)) return false;
  if (m_barWork.size() < size_t(std::max(m_page.width, m_page.height)))
    m_barWork.resize(size_t(std::max(m_page.width, m_page.height)));
  m_rle.GetVerticalProjection(&r, mn, mx, me, m_barWork.data(), m_rle.ColBuffer(), nullptr);
  return true;
}

int CRecogRoutines::RowMin(QZRECT r) {
  m_rle.VerifyRectOnPage(r);
  if (IsQZRectEmpty(&r)) return 0;
  std::vector<int16_t> rows(size_t(r.bottom - r.top));
  int16_t mn = 0, mx = 0, me = 0;
  m_rle.GetHorizontalProjection(&r, &mn, &mx, &me, rows.data(), m_rle.RowBuffer());
  return mn;
}

int CRecogRoutines::GetBarTrace(int16_t threshold, const QZRECT* rect, const int16_t* projection, int16_t* traces) {
  const int n = rect->right - rect->left;
  int k = 0;
  for (int x = 0; x < n && k < kMaxTraces;) {
    if (projection[x] < threshold) {
      ++x;
      continue;
    }
    int e = x;
    while (e < n && projection[e] >= threshold) ++e;
    ++k;
    traces[2 * k] = int16_t(rect->left + x);
    traces[2 * k + 1] = int16_t(e - x);
    x = e;
  }
  traces[0] = int16_t(2 * k);
  return 2 * k;
}

int CRecogRoutines::PreAnalyseStaveBarlineTrace(const QZRECT* win, int low, int maximum, int16_t* x, int16_t* width,
                                                const int16_t* p) {
  const int u = fineUnit;
  *x = *width = 0;
  int left = 0, hw = 0, lw = 0;
  if (!SeedTraceWidths(win, low, maximum, p, left, hw, lw)) return 0;
  *x = int16_t(win->left + left);
  if (lw - hw >= u + u / 2) return 0;
  const int w = (lw + hw) / 2;
  *width = int16_t(w);
  return w < 2 * u ? 2 : w < 4 * u ? 4 : 0;
}

bool CRecogRoutines::SeedTraceWidths(const QZRECT* win, int low, int maximum, const int16_t* p, int& left,
                                     int& highWidth, int& lowWidth) const {
  const int n = win->right - win->left, high = maximum - 2 * fineUnit;
  int seed = -1;
  for (int a = n / 2, b = n / 2; a >= n / 4 && seed < 0; --a, ++b) {
    if (b < n && p[b] >= high) seed = b;
    else if (p[a] >= high) seed = a;
  }
  if (seed < 0) return false;
  int s = seed, e = seed + 1;
  while (s > 0 && p[s - 1] >= high) --s;
  while (e < n && p[e] >= high) ++e;
  left = s;
  highWidth = e - s;
  while (s > 0 && p[s - 1] >= low) --s;
  while (e < n && p[e] >= low) ++e;
  lowWidth = e - s;
  return true;
}

int CRecogRoutines::AnalyseStaveBarlineTrace(const QZRECT* win, int t, int mx, int me, int16_t* x, int16_t* width,
                                             const int16_t* p, bool single) {
  const int u = fineUnit, n = win->right - win->left, height = win->bottom - win->top;
  int seed = -1;
  for (int a = n / 2, b = n / 2; a >= 0 && b < n - 1 && seed < 0; --a, ++b) {
    if (p[b] >= t) seed = b;
    else if (p[a] >= t) seed = a;
  }
  if (seed < 0 && n == 1 && p[0] >= t) seed = 0;
  if (seed < 0) {
    *x = int16_t(win->left + n / 2);
    *width = 0;
    return single ? 0 : -1;
  }
  int s = seed, e = seed + 1;
  while (s > 0 && p[s - 1] >= t) --s;
  while (e < n && p[e] >= t) ++e;
  // A blob (a notehead or a chord beside the line) rather than a line.
  if (mx < height / 2 + 4 * u) {
    int a = 0, b = 0;
    for (int i = 0; i < n; ++i) a += p[i] >= mx - u / 2, b += p[i] >= me + u;
    if (b - a > u / 2) {
      *x = int16_t(win->left + s);
      *width = int16_t(b);
      return 0;
    }
  }
  const int t2 = dpi > 192 ? t - t / 16 : (t - t / 16) / 16;
  while (s > 0 && p[s - 1] >= t2) --s;
  while (e < n && p[e] >= t2) ++e;
  const int w = e - s;
  *x = int16_t(win->left + s);
  *width = int16_t(w);
  if (w < 2 * u) return 2;
  if (w >= 4 * u) return 0;
  int c = 0;
  for (int i = s; i < e; ++i) c += p[i] >= (height - 2 * u) - u;
  if (std::abs(w - c) > u) return 0;
  return c > 2 * u - u / 2 ? 4 : 0;
}

bool CRecogRoutines::CoversStave(int x, int width, int y0, int y4) {
  QZRECT line{int16_t(std::max(x, 0)), int16_t(std::max(y0, 0)), int16_t(std::min<int>(x + width, m_page.width)),
              int16_t(std::min<int>(y4 + 1, m_page.height))};
  int16_t mn = 0, mx = 0, me = 0;
  if (!Project(line, &mn, &mx, &me)) return false;
  return mx >= (y4 + 1 - y0) - (fineUnit >> 2);
}

int CRecogRoutines::AnalyseStaveBarTrace(int m, int j, int dd, int16_t* entry, bool up, bool down) {
  return StaveTraceTest(m, j, dd, entry, false, up, down);
}

int CRecogRoutines::AnalyseSingleStaveBarTrace(int m, int j, int dd, int16_t* entry) {
  return StaveTraceTest(m, j, dd, entry, true, false, false);
}

int CRecogRoutines::StaveTraceTest(int m, int j, int dd, int16_t* e, bool single, bool up, bool down) {
  StaveDescr* S = m_pageDescr->current;
  const int u = fineUnit, Wd = m_page.width, Ht = m_page.height;
  const int d = S->w[W::kSpacing], T = S->w[W::kLineThickness];
  const int left = S->w[W::kLeftX], right = S->w[W::kRightX];
  const int16_t* tr = barTrace;
  const int x = tr[m], w = tr[m + 1];
  const bool last = m >= tr[0];
  const int prevEnd = m > 2 ? tr[m - 2] + tr[m - 1] : -32768;
  const int next = last ? Wd : tr[m + 2];
  e[4] = 0;
  auto fail = [&] {
    e[4] = 0;
    return 0;
  };

  StaveVCut cut{};
  cut.x = x;
  m_cuts.GetStaveCutForDescr(cut, *S);
  if (cut.lineCount <= 0) return fail();
  const int y0 = cut.y[0], y4 = cut.y[cut.lineCount - 1];

  // The trace's window: half a line distance either side, not over the
  // neighbouring traces.
  const int half = dd / 2;
  int xl = std::max(x - half, 0), xr = std::min(x + w + half, Wd);
  if (m > 2 && prevEnd >= xl) xl = prevEnd;
  if (!last && next <= xr) xr = next;
  if (xr - xl < 1) {
    const int old = xl, g = std::max(u / 2, 1);
    xl = std::max(xr - g, 0);
    xr = std::min(old + g, Wd);
  }
  const int top = std::max(y0 - u, 0), bottom = std::min(y4 + u, Ht);
  const int h = bottom - top;
  int16_t mn = 0, mx = 0, me = 0, xp = 0, wp = 0;
  int quickMax = -1;

  // Quick path inside the stave: a line through the stave body that ends
  // near its top and bottom lines.
  if (x > left + 4 * dd) {
    QZRECT body{int16_t(std::max(x - dd / 2, 0)), int16_t(y0), int16_t(std::min(x + w + dd / 2, Wd)), int16_t(y4)};
    QZRECT outer{body.left, int16_t(std::max(y0 - dd, 0)), body.right, int16_t(std::min(y4 + dd, Ht))};
    int16_t m1 = 0, mx1 = 0, me1 = 0, m2 = 0, mx2 = 0, me2 = 0;
    if (Project(body, &m1, &mx1, &me1)) {
      quickMax = mx1;
      if (Project(outer, &m2, &mx2, &me2) && std::abs(mx2 - h) <= u + u / 2 && std::abs(mx1 - (h - 2 * u)) <= u) {
        const int low = single ? T + T / 4 : std::max<int>(T + T / 4, me2);
        const int c = single ? PreAnalyseSingleStaveBarlineTrace(&outer, low, mx2, &xp, &wp, m_barWork.data())
                             : PreAnalyseStaveBarlineTrace(&outer, low, mx2, &xp, &wp, m_barWork.data());
        if (c != 0) {
          e[0] = xp, e[1] = int16_t(top), e[2] = int16_t(xp + wp), e[3] = int16_t(bottom);
          if (j > 1 && std::abs(xp - e[-5]) < u) return fail();
          e[4] = int16_t(c);
          return c;
        }
      }
    }
  }

  if (xr - xl >= 2000) return fail();
  QZRECT win{int16_t(xl), int16_t(top), int16_t(xr), int16_t(bottom)};
  if (!Project(win, &mn, &mx, &me)) return fail();
  int t = 2 * T - T / 4 + (T > d ? u / 2 : 0);
  if (dpi > 192) t = std::max(2 * d, t);
  const int r = single ? AnalyseSingleStaveBarlineTrace(&win, t, mx, me, &xp, &wp, m_barWork.data())
                       : AnalyseStaveBarlineTrace(&win, t, mx, me, &xp, &wp, m_barWork.data());
  if (r < 0) return fail();
  e[0] = xp, e[1] = int16_t(top), e[2] = int16_t(xp + wp), e[3] = int16_t(top + mx);
  int kind = r;
  if (single && kind != 0) {
    // A single stave has no neighbour to confirm the line: it must be
    // straight over most of the stave.
    QZRECT fit{int16_t(std::max(xp - u, 0)), int16_t(top), int16_t(std::min(xp + wp + u, Wd)), int16_t(bottom)};
    tagQZPOINT a{}, b{};
    if (!m_rle.FindVerticalLine(fit, d / 2, &a, &b, nullptr) || b.y - a.y < 4 * d - d / 2) kind = 0;
  }
  if (!single && xp - 4 * u < left) {
    kind = wp < std::max(2 * u, T / 2) ? 2 : 4;
  } else if (single && xp - 2 * u < left) {
    if (wp >= 4 * u) kind = 4;
    if (kind == 0) return fail();
  } else if (kind == 0) {
    return fail();
  }

  if (xp - 2 * u < left) {
    // The line at the stave's start.
    if (mx < T + 2 * d) kind = 1;
    e[4] = int16_t(kind);
    return kind;
  }

  if (mx < d + T + d / 2) {
    if (kind != 2) return fail();
    kind = 1;
  }
  const int h2 = (bottom - top) / 2;
  if (mx < h2 - h2 / 4) return fail();
  if (left + d / 2 < xp && xp < left + 2 * d) return fail();
  // A barline stops at the stave's outer lines; a stem runs on.
  const int16_t sl = int16_t(std::max(xp - u, 0)), sr = int16_t(std::min(xp + wp + std::max(u / 2, 2), Wd));
  if ((single || !up) && RowMin({sl, int16_t(std::max(y0 - 8 * u, 0)), sr, int16_t(y0 + u)}) != 0) return fail();
  if ((single || !down) && RowMin({sl, int16_t(y4 - u), sr, int16_t(std::min(y4 + 8 * u, Ht))}) != 0) return fail();
  if (single && !CoversStave(xp, wp, y0, y4)) return fail();
  if (dpi <= 192) {
    e[4] = int16_t(kind);
    return kind;
  }

  const int T1 = T + T / 2;
  const int lim = std::max((6 * T + 3) / 5, (4 * d + 3) / 5);
  // The height the quarter tests compare their windows with: the line's
  // height over the lower half, else the free height below the stave, else
  // the line's height over the stave body on the quick path.
  int endHeight = quickMax;
  if (single || (!up && !down)) {
    // Free space just beyond the stave's top and bottom lines.
    int16_t a = 0, fa = 0, fb = 0, c = 0;
    QZRECT above{int16_t(std::max<int>(xp, 0)), int16_t(std::max(y0 - d - u, 0)), int16_t(std::min(xp + wp, Wd)),
                 int16_t(std::max(y0, 0))};
    QZRECT below{above.left, int16_t(std::min(y4, Ht)), above.right, int16_t(std::min(y4 + d + u, Ht))};
    Project(above, &a, &fa, &c);
    const int freeAbove = (above.bottom - above.top) - fa;
    Project(below, &a, &fb, &c);
    const int freeBelow = (below.bottom - below.top) - fb;
    if (std::min(freeAbove, freeBelow) <= u) return fail();
    endHeight = freeBelow;
  }
  // Side strips two units wide: their least and most ink.
  const int sTop = single ? std::max(y0 + u, 0) : std::max(y0 - (u + 1) / 2, 0);
  const int sBottom = single ? std::min(y4 - u, Ht) : std::min(y4 + (u + 1) / 2, Ht);
  int16_t lm = 0, lM = 0, rm = 0, rM = 0, c = 0;
  QZRECT ls{int16_t(std::max(xp - 2 * u, 0)), int16_t(sTop), int16_t(std::max<int>(xp, 0)), int16_t(sBottom)};
  QZRECT rs{int16_t(std::min(xp + wp, Wd)), int16_t(sTop), int16_t(std::min(xp + wp + 2 * u, Wd)), int16_t(sBottom)};
  Project(ls, &lm, &lM, &c);
  Project(rs, &rm, &rM, &c);
  const int delta = std::abs(lm - rm);
  auto endsTheTest = [&] {
    int16_t a = 0, b = 0, cc = 0;
    QZRECT body{int16_t(std::max(xp - u / 2, 0)), int16_t(std::max(y0, 0)), int16_t(std::min(xp + wp + u / 2, Wd)),
                int16_t(std::min(y4, Ht))};
    Project(body, &a, &b, &cc);
    return b > d + T1 ? kind : 0;
  };
  if (single) {
    if (std::max(lm, rm) > T1) return fail();
    if (delta >= u) {
      if (right - (xp + wp) < 2 * u) {
        kind = endsTheTest();
        e[4] = int16_t(kind);
        return kind;
      }
      if (delta <= u + u / 2) {
        if (std::max(lM, rM) < (y4 - y0) / 2) kind = 1;
      } else if (!(std::max<int>(lm, rm) <= T - u - delta / 4)) {
        return fail();
      }
    }
  } else {
    const int close = u + (u + 1) / 2;
    const bool prevClose = m > 2 && x - prevEnd < close;
    const bool nextClose = !last && next - (x + w) < close;
    if (lm > (prevClose ? std::max(T, d) : lim)) return fail();
    if (rm > (nextClose ? std::max(T, d) : lim)) return fail();
    if (prevClose) {
      if (rm - lm >= u && rm - lm < d) return fail();
    } else if (nextClose) {
      if (lm - rm >= u && lm - rm < d) return fail();
    } else {
      const int e0 = (T > 0 && T <= (d + 1) / 2) ? (T + 3) / 5 : 2 * u;
      if (delta >= std::max(u + u / 2, e0) && right - x > u && right - (x + w) > u) return fail();
      if (delta >= u) {
        if (right - (xp + wp) < 2 * u) {
          kind = endsTheTest();
          e[4] = int16_t(kind);
          return kind;
        }
        if (delta <= u + u / 2) {
          if (std::max(lM, rM) < (y4 - y0) / 2) kind = 1;
        } else if (!(std::max<int>(lm, rm) <= T - u - delta / 4)) {
          return fail();
        }
      }
    }
  }
  // Half tests: the line's two sides over the upper and the lower half
  // differ only where the line ends at a stave line.
  const int mid = (y0 + y4) / 2;
  auto sideMins = [&](int from, int to, int16_t& a, int16_t& b) {
    int16_t x1 = 0, x2 = 0;
    QZRECT l{int16_t(std::max(xp - u, 0)), int16_t(from), int16_t(std::max<int>(xp, 0)), int16_t(to)};
    QZRECT r2{int16_t(std::min(xp + wp, Wd)), int16_t(from), int16_t(std::min(xp + wp + u, Wd)), int16_t(to)};
    Project(l, &a, &x1, &x2);
    Project(r2, &b, &x1, &x2);
  };
  int16_t a = 0, b = 0;
  sideMins(std::max(y0 - d, 0), mid + d / 2, a, b);
  if (std::abs(a - b) > T / 2 &&
      RowMin({int16_t(std::max(xp - u, 0)), int16_t(std::max(y0 - d / 2, 0)), int16_t(std::min(xp + wp + u, Wd)),
              int16_t(y0 + u)}) != 0)
    return fail();
  if (single) {
    sideMins(mid + d / 2, std::min(y4 + d, Ht), a, b);
    if (std::abs(a - b) > u) return fail();
  } else {
    sideMins(mid - d / 2, std::min(y4 + d, Ht), a, b);
    if (std::abs(a - b) > T / 2 &&
        RowMin({int16_t(std::max(xp - u, 0)), int16_t(std::max(y4 - u, 0)), int16_t(std::min(xp + wp + u, Wd)),
                int16_t(std::min(y4 + d / 2, Ht))}) != 0)
      return fail();
  }
  // Line tests: the line stands well above its bare surroundings in the
  // upper half, and in the lower half too or with even sides near its end.
  if (single || !(last && right - (x + w) <= u)) {
    auto lineAndSides = [&](int from, int to, int16_t& a2, int16_t& b2) {
      sideMins(from, to, a2, b2);
      int16_t lo = 0, hi = 0, me2 = 0;
      QZRECT line{int16_t(std::max<int>(xp, 0)), int16_t(from), int16_t(std::min(xp + wp, Wd)), int16_t(to)};
      Project(line, &lo, &hi, &me2);
      return int(hi);
    };
    int L = lineAndSides(y0, mid, a, b);
    if (std::abs(a - b) > u || L - std::max(a, b) < 2 * u) return fail();
    L = lineAndSides(mid, y4, a, b);
    endHeight = L;
    if (!(std::abs(a - b) <= T / 2 && L - std::max(a, b) > T / 2)) {
      if (single) return fail();
      lineAndSides((mid + y4) / 2, y4, a, b);
      if (std::abs(a - b) > T / 2) return fail();
    }
  }
  if (endHeight < 0) {
    // Neither the line tests, the free ends nor the quick path measured the
    // line: its height over the lower half, measured now.
    int16_t lo = 0, hi = 0, me2 = 0;
    QZRECT line{int16_t(std::max<int>(xp, 0)), int16_t(mid), int16_t(std::min(xp + wp, Wd)), int16_t(y4)};
    Project(line, &lo, &hi, &me2);
    endHeight = hi;
  }
  if (!StandsOutAtBothEnds(xp, wp, y0, y4, endHeight)) return fail();
  e[4] = int16_t(kind);
  return kind;
}

bool CRecogRoutines::StandsOutAtBothEnds(int x, int width, int y0, int y4, int endHeight) {
  const int u = fineUnit, q = (y4 - y0) / 4;
  // Each end quarter of the line, half a unit wider on both sides: where the
  // line is as high as the quarter, its columns must not all be as dark as
  // the line (a line running through a blob of ink at its end).
  auto value = [&](int top, int* v) {
    if (q - endHeight > 2 * u) {
      *v = q;
      return true;
    }
    QZRECT w = ClipToPage(x - u / 2, top, x + width + u / 2, top + q);
    int16_t mn = 0, mx = 0, me = 0;
    if (!Project(w, &mn, &mx, &me)) return false;
    *v = mx - mn;
    return *v >= u;
  };
  int lower = 0, upper = 0;
  if (!value(y4 - q, &lower) || !value(y0, &upper)) return false;
  return lower + upper >= u;
}

int CRecogRoutines::GetBarLines() {
  if (!m_pageDescr) return 0;
  PageDescr* page = m_pageDescr;
  const int u = fineUnit, Wd = m_page.width, Ht = m_page.height;
  try {
    if (m_failBarlineBuffer) throw std::bad_alloc();
    m_barWork.resize(size_t(std::max(Wd, Ht)) + 1);
  } catch (...) {
    RecogAlert(24646, 24642, kStop);
    return 0;
  }
  auto extent = [&](const StaveDescr& S, QZRECT& r) {
    const int d = S.w[W::kSpacing];
    const int n = std::clamp<int>(S.w[W::kCutCount], 1, kMaxCuts);
    const StaveVCut& f = S.cut[0];
    const StaveVCut& l = S.cut[n - 1];
    int top, bottom;
    if (f.lineCount > 3) {
      top = std::max(int(std::min(f.y[0], l.y[0])) - u, 0);
      bottom = std::min(int(std::max(f.y[f.lineCount - 1], l.y[std::max(l.lineCount - 1, 0)])) + u, Ht);
    } else {
      top = std::max<int>(std::min(f.GetTop(d), l.GetTop(d)), 0);
      bottom = std::min<int>(std::max(f.GetBottom(d), l.GetBottom(d)), Ht);
    }
    r = {int16_t(std::max(int(f.x) - 4 * d, 0)), int16_t(top), int16_t(std::min(int(S.w[W::kRightX]) + 2 * d, Wd)),
         int16_t(bottom)};
  };

  // Line thickness of each stave from the histogram of its columns.
  int16_t* hist = localVhist;
  std::fill(std::begin(localVhist), std::end(localVhist), int16_t(0));
  for (int i = 0; i < page->staveCount; ++i) {
    StaveDescr& S = page->stave[i];
    S.w[W::kLineThickness] = std::max(u / 2, 2);
    QZRECT r{};
    extent(S, r);
    int16_t mn = 0, mx = 0, me = 0;
    if (r.bottom - r.top >= 2000 || !Project(r, &mn, &mx, &me)) continue;
    const int best = CRLE::GetVHistogram(&r, m_barWork.data(), hist);
    hist[6] = int16_t(S.w[W::kSpacing]);
    hist[7] = int16_t(best);
    S.w[W::kLineThickness] = std::max(CRLE::GetLineThickness(hist), 1);
  }

  // The barline pieces in the gaps between staves joined by barlines.
  GetGapBarTraces();
  // The system pass: the gap pieces merged per system and followed through
  // its staves.
  MergeSpaceBarTraces();
  FindSystemBarLinesOnPage();

  // Every stave's traces. At the last stave of a system of which at least
  // one stave was analysed here, the lines of its staves are aligned and
  // their kinds and widths settled across the system.
  auto* table = reinterpret_cast<int16_t(*)[kMaxStaves][kBarEntries][5]>(m_staveBars.data());
  int systemFirst = 0, analysed = 0;
  for (int i = 0; i < page->staveCount; ++i) {
    StaveDescr& S = page->stave[i];
    page->currentStave = i;
    page->current = &S;
    if (!(S.w[W::kConnection] & 8)) systemFirst = i, analysed = 0;
    const bool lastOfSystem = !(S.w[W::kConnection] & 4);
    auto settleSystem = [&] {
      if (!lastOfSystem || analysed == 0 || !m_settleSystemBarlines) return;
      CorrectBarlineRecognition(page, table);
      UnifyBarsWidthInSystem(int16_t(systemFirst), int16_t(i + 1));
    };
    int16_t* row = StaveBarRow(i);
    if (S.w[W::kBarFlags] & 2) {
      settleSystem();
      continue;
    }
    row[0] = 1;
    const int d = S.w[W::kSpacing], T = S.w[W::kLineThickness], left = S.w[W::kLeftX];
    QZRECT r{};
    extent(S, r);
    int16_t mn = 0, mx = 0, me = 0;
    if (!Project(r, &mn, &mx, &me)) continue;
    int t = 2 * T - T / 8;
    if (dpi > 192) t = std::max(2 * d, t);
    const int k2 = GetBarTrace(int16_t(t), &r, m_barWork.data(), barTrace);
    if (k2 == 0) continue;
    const int dd = d + T / 8;
    int j = 1, m = 2;
    const bool single = !(S.w[W::kConnection] & (4 | 8));
    auto test = [&](int mm, int jj, bool up, bool down) {
      int16_t* e = row + 5 * jj;
      return single ? AnalyseSingleStaveBarTrace(mm, jj, dd, e) : AnalyseStaveBarTrace(mm, jj, dd, e, up, down);
    };
    // Strokes left of the stave (braces, brackets, text): kept as empty entries.
    for (; m <= k2 && j < kBarRowEntries && barTrace[m] <= left - (u + 2) / 4 - 2 * u; m += 2) {
      if (barTrace[m + 1] <= 999) test(m, j, false, false);
      row[5 * j + 4] = 0;
      ++j;
    }
    // The opening line at the stave's left end.
    for (; m <= k2 && j < kBarRowEntries && barTrace[m] < left + u + u / 2 && barTrace[m + 1] < 4 * u; m += 2) {
      int16_t* e = row + 5 * j;
      const int res = test(m, j, false, false);
      if (res > 1) {
        e[4] = 8;
        if (barTrace[m + 1] > 2 * u) e[0] = int16_t(left), e[2] = int16_t(left + u);
      }
      if (res != 0) ++j;
    }
    for (; m <= k2 && j < kBarRowEntries; m += 2) {
      if (barTrace[m + 1] >= 4 * u) continue;
      // The stave's last trace (its closing line) may run on beyond the
      // stave: upward when the stave's side balance was seen, downward when
      // it is joined by barlines to the stave below. Any other trace of a
      // stave joined by barlines to a neighbour runs on into the gap only
      // where the gap pass found a line crossing that gap at its x.
      const bool lastTrace = m == k2;
      const int x = barTrace[m], w = barTrace[m + 1];
      const bool up = (lastTrace && (S.w[W::kSystem] & 2)) || ((S.w[W::kSystem] & 8) && CrossesGapAbove(i, x, w));
      const bool down = (lastTrace && (S.w[W::kSystem] & 4)) ||
                        ((S.w[W::kSystem] & 4) && i + 1 < page->staveCount && CrossesGapAbove(i + 1, x, w));
      const int res = test(m, j, up, down);
      if (res != 0) ++j;
    }
    row[0] = int16_t(j);
    ++analysed;
    settleSystem();
  }

  // Repeat dots beside the close pairs of lines of every stave, then the
  // braces and brackets left of the staves.
  m_correctedBars = reinterpret_cast<BarlineRow*>(m_staveBars.data());
  FindRepeatBarlines();
  FindBracesBrackets();
  return 1;
}

bool CRecogRoutines::CrossesGapAbove(int stave, int x, int width) {
  if (stave < 1 || stave >= std::min<int>(m_pageDescr->staveCount, kMaxStaves)) return false;
  const int u = fineUnit;
  const int16_t* row = GapBarRow(stave);
  for (int j = 1; j < std::min<int>(row[0], kBarRowEntries); ++j) {
    const int16_t* e = row + 5 * j;
    const int kind = e[4];
    if ((kind == 2 || kind == 4) && e[0] < x + width + u && e[2] + u > x) return true;
  }
  return false;
}

int CRecogRoutines::InsertFoundBarlines() {
  if (!m_pCreator || !m_pageDescr) return 0;
  const PageDescr* page = m_pageDescr;
  int handed = 0;
  auto isLine = [](const int16_t* e) { return (e[4] & 6) != 0 && (e[4] & 8) == 0; };
  for (int first = 0; first < page->staveCount;) {
    int end = first + 1;
    while (end < page->staveCount && (page->stave[end].w[W::kConnection] & 8)) ++end;
    const StaveDescr& S = page->stave[first];
    const int tol = std::max<int>(S.w[W::kSpacing], 4 * fineUnit);
    if (m_pCreator->SetStaveWithNumber(0, first)) {
      const int16_t* row = StaveBarRow(first);
      for (int j = 1; j < row[0]; ++j) {
        const int16_t* e = row + 5 * j;
        if (!isLine(e)) continue;
        // The line must stand on every stave of its system.
        bool everywhere = true;
        for (int t = first + 1; t < end && everywhere; ++t) {
          const int16_t* other = StaveBarRow(t);
          bool found = false;
          for (int k = 1; k < other[0] && !found; ++k)
            found = isLine(other + 5 * k) && std::abs(other[5 * k] - e[0]) <= tol;
          everywhere = found;
        }
        if (!everywhere) continue;
        CRecogSystem* system = m_pCreator->GetCurrentSystem(0);
        if (!system) break;
        const int x = (e[0] + e[2]) / 2 - system->m_rect.left;
        if (m_pCreator->InsertBarlineToCurrentSystem(0, x, 2 * S.w[W::kSpacing])) ++handed;
      }
    }
    first = end;
  }
  m_pCreator->CloseCurrentSystem(0);
  return handed;
}
