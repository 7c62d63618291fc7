// Systems, piano scores and skew: which staves are joined at their
// beginnings (system line, bracket, brace) and at their ends (barlines),
// which pairs make a piano score, and how far the page's lines drift.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/foundation/Win32Memory.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogAlert.h"

namespace {

constexpr UINT kStop = 0x10;
using W = StaveDescr;

// The count is clamped first, so a cut with no lines gives y[0] and an oversized count stays
// inside the array. Line below likewise falls back to the last line there is when j lies beyond
// it.
int Last(const StaveVCut& c) { return c.y[std::clamp(c.lineCount, 1, kMaxCutLines) - 1]; }
int Line(const StaveVCut& c, int j) { return c.y[std::clamp(std::min(j, c.lineCount - 1), 0, kMaxCutLines - 1)]; }
const StaveVCut& FirstCut(const StaveDescr& s) { return s.cut[0]; }
const StaveVCut& LastCut(const StaveDescr& s) { return s.cut[std::clamp(s.w[W::kCutCount], 1, kMaxCuts) - 1]; }
// Keeps the stave's left end and the x of its first cut equal. The y values of the cut stay as
// they were, so rectangles built from them remain valid after the beginning is moved.
void SetLeft(StaveDescr& s, int x) { s.w[W::kLeftX] = s.cut[0].x = x; }

}  // namespace

// Column projection of the rectangle (clipped to the page) into proj; its
// maximum, 0 for an empty rectangle. r is left clipped.
int16_t CRecogRoutines::ColumnMax(QZRECT& r, int16_t* proj, int16_t* minOut) {
  // proj[0] belongs to column r.left after clipping, which is why r is changed in place: callers
  // turn columns into indexes with the clipped left.
  m_rle.VerifyRectOnPage(r);
  int16_t mn = 0, mx = 0, mean = 0;
  // An empty rectangle leaves proj untouched, still holding the previous projection. Callers that
  // read proj afterwards have to test the rectangle or the returned 0 first.
  if (IsQZRectEmpty(&r)) {
    if (minOut) *minOut = 0;
    return 0;
  }
  m_rle.GetVerticalProjection(&r, &mn, &mx, &mean, proj, m_rle.ColBuffer(), nullptr);
  if (minOut) *minOut = mn;
  return mx;
}

// Works in passes that depend on their order: beginnings of the single staves, joins at the
// beginnings, joins at the ends, then whole systems. In kConnection and kSystem, bit 4 means
// joined to the stave below and bit 8 joined to the one above. Returns 0 without a page, without
// the buffer or when a gap rectangle is too wide, otherwise 1. Changes made to staves before such
// a late exit remain.
int CRecogRoutines::GetSystems() {
  PageDescr* page = m_pageDescr;
  if (!page) return 0;
  const int Wd = m_page.width, u = fineUnit;
  // One 16-bit value for each page column, enough for any rectangle clipped to the page. The
  // memory is movable, so it has to be locked before use, and every exit from here on goes through
  // release.
  HLOCAL handle = m_failSystemsBuffer ? nullptr : LocalAlloc(LHND, size_t(2) * size_t(Wd));
  int16_t* proj = handle ? static_cast<int16_t*>(LocalLock(handle)) : nullptr;
  auto release = [&] {
    if (handle) {
      LocalUnlock(handle);
      LocalFree(handle);
    }
  };
  if (!proj) {
    RecogAlert(24641, 24642, kStop);
    release();
    return 0;
  }
  const int n = std::clamp(page->staveCount, 0, kMaxStaves);
  StaveDescr* st = page->stave;

  // Beginnings of the staves.
  for (int i = 0; i < n; ++i) {
    StaveDescr& S = st[i];
    const StaveVCut& c0 = FirstCut(S);
    const int d = S.w[W::kSpacing];
    S.w[W::kConnection] = S.w[W::kSystem] = S.w[W::kBarFlags] = 0;
    QZRECT r = {int16_t(std::max(0, c0.x - d)), int16_t(std::max(0, c0.y[0] - 2 * d)),
                int16_t(std::min(Wd, c0.x + d)), int16_t(std::min<int>(m_page.height, Line(c0, 3)))};
    const int m = ColumnMax(r, proj);
    // Two and a half spacings: with a spacing of 20 this is 40 + 10 = 50 rows, in a rectangle
    // reaching from 40 rows above the top line to the fourth line.
    const int tall = 2 * d + ((2 * d) >> 2);
    if (IsQZRectEmpty(&r)) continue;
    // A tall stroke counts only when it reaches above the stave: a clef
    // standing on the lines at the beginning is as tall but stays inside.
    const int stroke = m < tall ? -1 : CRLE::GetRightMax(tall, &r, proj);
    // More than half a spacing of ink is required between two spacings above the top line and just
    // short of it. With a spacing of 20 that means at least 11 black rows.
    const bool above = stroke >= 0 && m_rle.ColumnInk(stroke, std::max(0, c0.y[0] - 2 * d), c0.y[0] - u) > d / 2;
    if (!above) {
      // The white column just left of the lines, looked for no further
      // right than the first cut: thin lines alone stay below the paper
      // threshold, so where the cut's own column passes for paper the
      // search takes empty columns only.
      QZRECT left = r;
      // Only the right side is narrowed. The left side stays that of r, so the projection already
      // in proj still matches this rectangle.
      left.right = int16_t(std::clamp<int>(c0.x + 1, r.left, r.right));
      int x = CRLE::GetRightMin(std::max<int>(u, 2), &left, proj);
      if (x >= c0.x) x = CRLE::GetRightMin(1, &left, proj);
      if (x >= left.left) S.w[W::kLeftX] = x;
    } else {
      // The value 10 is bit 2 for the stroke plus bit 8 for a join upwards, given when the stroke
      // exceeds four spacings. Bit 8 is provisional here, as is bit 4 below: the pass over
      // neighbouring pairs sets or clears both.
      S.w[W::kConnection] = m > 4 * d ? 10 : 2;
      SetLeft(S, stroke - u);
    }
    const int x = S.w[W::kLeftX];
    QZRECT r2 = {int16_t(std::max(0, x - d)), int16_t(Line(c0, 1)), int16_t(std::min(Wd, x + d)),
                 int16_t(std::min<int>(m_page.height, Last(c0) + 2 * d))};
    if (ColumnMax(r2, proj) > 4 * d) {
      // The beginning is moved only if the stroke above the stave has not already placed it.
      if (S.w[W::kConnection] == 0) SetLeft(S, CRLE::GetRightMax(4 * d, &r2, proj) - u);
      S.w[W::kConnection] |= 4;
    }
  }
  if (n > 0) {
    // The first stave has nothing above and the last nothing below. No pair in the next loop
    // covers these two bits, so they are cleared here.
    st[0].w[W::kConnection] &= ~8;
    st[n - 1].w[W::kConnection] &= ~4;
  }

  // Joins at the beginnings.
  int run = 1;
  int join1 = n > 0 ? st[0].w[W::kLeftX] : 0, join2 = join1;
  for (int i = 1; i < n; ++i) {
    StaveDescr& P = st[i - 1];
    StaveDescr& C = st[i];
    const int dm = std::max(P.w[W::kSpacing], C.w[W::kSpacing]);
    const int pl = P.w[W::kLeftX], cl = C.w[W::kLeftX];
    const int left = std::max<int>(u, std::min(pl, cl) - 2 * dm);
    const int right = std::min(Wd, std::max(pl, cl) + 2 * dm);
    const int pLast = Last(FirstCut(P)), cFirst = FirstCut(C).y[0];
    // Trims the strip at both staves so that ink close to them does not count. A gap of 120 with
    // spacing 20 gives (120 - 40) / 4 = 20, leaving 80 rows; gaps up to two spacings are not
    // trimmed.
    const int g = std::max(0, (cFirst - pLast) - 2 * dm) >> 2;
    // Both sides are sizes in bytes: the projection of the strip against the buffer allocated
    // above.
    if (2 * (right - left) >= 2 * Wd) {
      RecogAlert(24641, 24642, kStop);
      release();
      return 0;
    }
    QZRECT r = {int16_t(left), int16_t(pLast + g), int16_t(right), int16_t(cFirst - g)};
    const int m = ColumnMax(r, proj);
    const int h = r.bottom - r.top;
    // Looks for a column black over three quarters of the strip, while the test below accepts a
    // maximum above five eighths: for 80 rows, 60 and 50. xj0 keeps this first position, because
    // xj may be adjusted.
    const int xj0 = CRLE::GetRightMax((h >> 1) + (h >> 2), &r, proj) - u;
    int xj = xj0;
    if (!IsQZRectEmpty(&r) && m > (h >> 1) + (h >> 3) && xj > left + u && xj - left < 4 * h) {
      ++run;
      // A stroke well left of both staves is sought again at half the height, which can only admit
      // columns further right. One well right of both is sought at seven eighths, to drop weaker
      // columns on the right. For 80 rows the levels are 40 and 70.
      if (xj + 2 * u < std::min(pl, cl)) {
        const int x = CRLE::GetRightMax(h >> 1, &r, proj) - u;
        if (x < right - 2 * u) xj = x;
      } else if (std::max(pl, cl) < xj - 2 * u) {
        const int x = CRLE::GetRightMax(h - (h >> 3), &r, proj) - u;
        if (x > left + 2 * u) xj = x;
      }
      // pl and cl are the beginnings from before the join, so the distance to the stroke is still
      // visible here although SetLeft then moves both staves. For 80 rows, a stave starting more
      // than 10 columns right of the stroke marks the pair.
      if (pl > xj + ((h + 4) >> 3) || cl > xj + ((h + 4) >> 3)) {
        P.w[W::kBracket] |= 8;
        C.w[W::kBracket] |= 4;
      }
      SetLeft(P, xj);
      SetLeft(C, xj);
      const int tol = std::max(2 * u, 4);
      // The stroke has shifted against the previous join. From the fourth stave on it must also
      // agree with the join before that; at run 3 join2 does not yet describe a join of this row,
      // so it is not consulted.
      if (run >= 3 && std::abs(xj - join1) > tol && (run == 3 || std::abs(xj - join2) <= tol)) {
        StaveDescr& A = st[i - 2];
        if (A.w[W::kLeftX] >= xj - 2 * u) {
          SetLeft(A, xj);
          A.w[W::kBracket] = 4;
        }
      }
      P.w[W::kConnection] |= 4;
      C.w[W::kConnection] |= 8;
      // Refine both beginnings where the lines meet the joining stroke.
      const int dP = P.w[W::kSpacing], dC = C.w[W::kSpacing];
      // The window runs from the third line down past the stave, where the joining stroke leaves
      // it. A column found there shifts the stave by less than 2u only, but its position centres
      // the lower stave's window in either case.
      const StaveVCut& pc = FirstCut(P);
      QZRECT rp = {int16_t(std::max(0, xj - dP / 2)), int16_t(Line(pc, 2)), int16_t(std::min(Wd, xj0 + dP / 2)),
                   int16_t(std::min<int>(m_page.height, Last(pc) + 2 * dP))};
      int x = xj;
      if (ColumnMax(rp, proj) >= 3 * dP) {
        const int v = CRLE::GetRightMax(3 * dP, &rp, proj) - u;
        if (std::abs(v - P.w[W::kLeftX]) < 2 * u) SetLeft(P, v);
        x = v;
      }
      const StaveVCut& cc = FirstCut(C);
      QZRECT rc = {int16_t(std::max(0, x - dC / 2)), int16_t(std::max(0, cc.y[0] - 2 * dC)),
                   int16_t(std::min(Wd, x + dC / 2)), int16_t(Line(cc, 2))};
      if (ColumnMax(rc, proj) >= 3 * dC) {
        const int v = CRLE::GetRightMax(3 * dC, &rc, proj) - u;
        if (std::abs(v - C.w[W::kLeftX]) < 2 * u) SetLeft(C, v);
      }
      join2 = join1;
      join1 = xj0;
    } else {
      // Also removes the provisional bits from the first pass, so a tall stroke at one stave alone
      // does not make a join.
      P.w[W::kConnection] &= ~4;
      C.w[W::kConnection] &= ~8;
      run = 1;
      join1 = join2 = 0;
    }
  }

  // Joins at the ends: barlines through the gap between two staves.
  for (int i = 1; i < n; ++i) {
    StaveDescr& P = st[i - 1];
    StaveDescr& C = st[i];
    const int dP = P.w[W::kSpacing], dC = C.w[W::kSpacing], dm = std::max(dP, dC);
    const StaveVCut& pc = LastCut(P);
    const StaveVCut& cc = LastCut(C);
    int left = std::max(0, std::min(P.w[W::kRightX], C.w[W::kRightX]) - 4 * dm);
    int right = std::min(Wd, std::max(P.w[W::kRightX], C.w[W::kRightX]) + dm / 2);
    // A black area recorded for either stave limits the search to its middle, rounded up, so that
    // a barline is not sought further right.
    for (const StaveDescr* S : {&P, &C})
      if (S->w[W::kBlackStart] > 0) right = std::min(right, (S->w[W::kBlackStart] + S->w[W::kBlackEnd] + 1) >> 1);
    QZRECT gap{};
    int gmax = 0, gmin = 0, h = 0;
    // Returns 0 to 2 votes, one for each stave that has a column black over more than half of a
    // strip reaching into the gap. The gap is projected last on purpose: proj must hold its
    // columns when v, rightEnd and GetRightMax read them later.
    auto measure = [&]() {
      int votes = 0;
      QZRECT a = {int16_t(left), int16_t(Line(pc, 3)), int16_t(right), int16_t(Line(pc, 3) + 3 * dP)};
      int m = ColumnMax(a, proj);
      if (!IsQZRectEmpty(&a) && m > (a.bottom - a.top) / 2) ++votes;
      QZRECT b = {int16_t(left), int16_t(Line(cc, 1) - 3 * dC), int16_t(right), int16_t(Line(cc, 1))};
      m = ColumnMax(b, proj);
      if (!IsQZRectEmpty(&b) && m > (b.bottom - b.top) / 2) ++votes;
      gap = {int16_t(left), int16_t(Last(pc)), int16_t(right), int16_t(cc.y[0])};
      int16_t mn = 0;
      gmax = ColumnMax(gap, proj, &mn);
      gmin = mn;
      h = gap.bottom - gap.top;
      return votes;
    };
    int votes = measure();
    // Half the gap height, plus a sixteenth above 192 dpi: 160 rows need more than 80, or more
    // than 90 at the higher resolution.
    int t = (h >> 1) + (dpi > 192 ? h >> 4 : 0);
    int xb = -1, e0 = 0, e1 = 0;
    bool stroke = false;
    const bool joined = (P.w[W::kConnection] & 4) && (C.w[W::kConnection] & 8);
    const int cols = gap.right - gap.left;
    auto v = [&](int x) { return x >= gap.left && x < gap.right ? int(proj[x - gap.left]) : 0; };
    auto rightEnd = [&] {
      int x = xb;
      while (x < gap.right && v(x) >= dC) ++x;
      return x;
    };
    if (votes < 2 || gmax <= t) {
      // Nothing found near the ends, so the search reaches eight spacings further left. Above 192
      // dpi it then asks for more than three quarters of the gap, 120 of 160 rows, since a wider
      // range holds more chance ink.
      left = std::max(0, left - 8 * dm);
      votes = measure();
      t = dpi > 192 ? h - (h >> 2) : h - (h >> 1);
      if (votes >= 2 && gmax > t && cols > 0) {
        xb = CRLE::GetRightMax((t >> 1) + (t >> 2), &gap, proj);
        if (joined) {
          e1 = rightEnd();
          e0 = xb;
          while (e0 - 1 >= gap.left && v(e0 - 1) >= 2 * dC) --e0;
          stroke = e1 - e0 < dC + u;
        }
      }
    } else if (cols > 0) {
      xb = CRLE::GetRightMax((t >> 1) + (t >> 2), &gap, proj);
      if (joined) {
        e1 = rightEnd();
        // The left edge follows the darkness of the stroke: a maximum of 150 and a minimum of 30
        // give a level of 110, but never less than two spacings. Looking at e0 - 2 as well lets
        // the walk cross a single lighter column.
        const int level = std::max(2 * dC, gmax - (gmax - gmin) / 3);
        e0 = xb;
        while (e0 - 1 >= gap.left && (v(e0 - 1) >= level || v(e0 - 2) >= level)) --e0;
        if (e1 - e0 < dC + u) {
          stroke = true;
          const int after = C.w[W::kRightX] - e1;
          // Lines running slightly past the barline are cut back to it. The last cut moves with
          // the right end so that the two agree.
          if (u < after && after < dC + u) C.w[W::kRightX] = C.cut[std::clamp(C.w[W::kCutCount], 1, kMaxCuts) - 1].x = e1;
        }
      }
    }
    // Covers xb still at -1, when no barline was found, because the clipped left side is not
    // negative.
    if (xb < gap.left) continue;
    if (stroke) {
      int ok[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        StaveDescr& S = k == 0 ? P : C;
        // GetStaveCut is handed only an x, so the stave has to be selected on the page first.
        page->currentStave = i - 1 + k;
        StaveVCut at{};
        at.x = xb;
        m_cuts.GetStaveCut(at);
        // The window keeps at least 2u on each side of xb, which gives the balance test some
        // columns beside a thin stroke.
        QZRECT win = {int16_t(std::max(0, std::min(e0 - u / 2, xb - 2 * u))), int16_t(at.y[0]),
                      int16_t(std::min(Wd, std::max(e1 + u / 2, xb + 2 * u))), int16_t(Last(at) + 1)};
        m_rle.VerifyRectOnPage(win);
        if (!IsQZRectEmpty(&win) &&
            AnalyseSpaceBarSidesBalance(&S, &win, int16_t(S.w[W::kSpacing] + (S.w[W::kLineThickness] >> 3))) > 0) {
          S.w[W::kSystem] |= 2;
          ok[k] = 1;
        }
      }
      // Bit 2 is given to each stave by itself, but the join bits need the barline confirmed in
      // both.
      if (ok[0] && ok[1]) {
        P.w[W::kSystem] |= 4;
        C.w[W::kSystem] |= 8;
      }
    }
    // A barline right of a stave's end: its lines may go on to it.
    for (int k = 0; k < 2; ++k) {
      StaveDescr& S = k == 0 ? P : C;
      // From the second pair on, the upper stave was already treated as the lower one of the pair
      // before. Only the very first stave needs its turn as upper.
      if (k == 0 && i != 1) continue;
      const int sr = S.w[W::kRightX];
      if (xb <= sr) continue;
      const StaveVCut& lc = LastCut(S);
      QZRECT r = {int16_t(std::max(0, sr - u)), int16_t(lc.y[0]), int16_t(std::min(Wd, sr + 2 * dm)), int16_t(Last(lc))};
      ColumnMax(r, proj);
      if (IsQZRectEmpty(&r)) continue;
      const int rh = r.bottom - r.top;
      // The column must be black over seven eighths of the stave's height, 70 of 80 rows, and lie
      // beyond the present end; otherwise the end stays.
      const int x = CRLE::GetRightMax(rh - (rh >> 3), &r, proj);
      if (x > sr) S.w[W::kRightX] = x;
    }
  }

  // Systems.
  for (int i = 0; i < n; ++i) {
    // A system starts at a stave not joined upwards and runs on while bit 4 is set. A single stave
    // leaves both flags true and j equal to i, so nothing is set for it.
    if (st[i].w[W::kConnection] & 8) continue;
    int j = i;
    while (j < n - 1 && (st[j].w[W::kConnection] & 4)) ++j;
    bool allBar = true, allJoined = true;
    for (int k = i; k < j; ++k) {
      allBar = allBar && (st[k].w[W::kSystem] & 2);
      allJoined = allJoined && (st[k].w[W::kSystem] & 4);
    }
    // A stave lacking its confirmed barline makes the joins at the beginnings decide: each pair of
    // the system gets the end bits too, with 16 added. allJoined was worked out before this and
    // does not see the new bits.
    if (!allBar)
      for (int k = i; k < j; ++k) {
        st[k].w[W::kSystem] |= 4 | 16;
        st[k + 1].w[W::kSystem] |= 8 | 16;
      }
    if (j > i && allJoined && j - i + 1 >= 3)
      for (int k = i; k <= j; ++k) st[k].w[W::kSystem] |= 16;
    i = j;
  }
  release();
  if (n > 0 && n % 2 == 0) CheckSystemsInPianoScore();
  return 1;
}

// Even staves should be joined only downwards and odd ones only upwards. a counts the staves that
// fit at their beginnings, b those that fit at their ends.
void CRecogRoutines::CheckSystemsInPianoScore() {
  PageDescr* page = m_pageDescr;
  if (!page) return;
  const int n = std::clamp(page->staveCount, 0, kMaxStaves);
  if (n == 0 || n % 2) return;
  int a = 0, b = 0;
  for (int i = 0; i < n; ++i) {
    const int c = page->stave[i].w[W::kConnection], s = page->stave[i].w[W::kSystem];
    const int mine = i % 2 == 0 ? 4 : 8, other = i % 2 == 0 ? 8 : 4;
    if ((c & mine) && !(c & other)) ++a;
    if ((s & mine) && !(s & other)) ++b;
  }
  // All beginnings must fit and more than half of the ends. With 6 staves, b = 4 passes since 2 <
  // 3, while b = 3 does not. The missing end bits are then added; no bit is cleared.
  if (a != n || a - b >= a / 2) return;
  for (int i = 0; i < n; ++i) page->stave[i].w[W::kSystem] |= i % 2 == 0 ? 4 : 8;
}

// Changes no pixels: it stores and returns the skew as columns per row of drift, positive when
// lines fall to the right, negative when they rise, and 0 when the staves give no clear answer.
int CRecogRoutines::CorrectImageSkew() {
  PageDescr* page = m_pageDescr;
  if (!page) return 0;
  const int n = std::clamp(page->staveCount, 0, kMaxStaves);
  int strongFall = 0, fall = 0, level = 0, rise = 0, strongRise = 0;
  int fallSum = 0, fallN = 0, riseSum = 0, riseN = 0;
  for (int i = 0; i < n; ++i) {
    StaveDescr& S = page->stave[i];
    const int width = S.w[W::kRightX] - S.w[W::kLeftX];
    // A short stave says too little about the slope. It counts as level, which weighs against a
    // verdict, and its kDrift is not written.
    if (width <= 16 * coarseUnit) {
      ++level;
      continue;
    }
    const int D = LastCut(S).y[0] - FirstCut(S).y[0];
    S.w[W::kDrift] = D;
    if (D >= 41) ++strongFall;
    else if (D >= 16) ++fall;
    else if (D >= -15) ++level;
    else if (D >= -40) ++rise;
    else ++strongRise;
    // Rounded width per row of drift: 2000 columns and a drift of 20 give 2010 / 20 = 100, and a
    // drift of -20 gives -100. Drifts within 15 rows are left out, so there is no division by
    // zero.
    if (D >= 16) fallSum += (width + std::abs(D >> 1)) / D, ++fallN;
    if (D <= -16) riseSum += (width + std::abs(D >> 1)) / D, ++riseN;
  }
  const int F = fall + strongFall, R = rise + strongRise, Lv = level;
  bool rises = false, falls = false;
  // When all staves lean the same way, even one is enough. Otherwise at most two may disagree: up
  // to one against at least 4, or two against at least 7.
  if (Lv == 0 && F == 0 && R > 0) {
    rises = true;
  } else if (Lv == 0 && R == 0 && F > 0) {
    falls = true;
  } else {
    rises = (Lv + F < 2 && R > 3) || (Lv + F == 2 && R > 6);
    falls = (Lv + R <= 1 && F >= 4) || (Lv + R == 2 && F >= 7);
  }
  const int fallAvg = falls && fallN ? (fallSum + fallN / 2) / fallN : 0;
  // The sum is negative here, so half the count is subtracted to round away from zero: -301 over 2
  // staves gives -302 / 2 = -151.
  const int riseAvg = rises && riseN ? (riseSum - riseN / 2) / riseN : 0;
  page->skew = fallAvg != 0 ? fallAvg : riseAvg;
  return page->skew;
}

// Tells a barline from other upright strokes by comparing the ink on its two sides. Returns 1 for
// a barline, 0 for an empty window or a failed comparison, and -1 or -2 when there is too much
// uneven ink beside it. It projects into m_barProjection, so the caller's own projection survives.
int CRecogRoutines::AnalyseSpaceBarSidesBalance(StaveDescr* S, QZRECT* win, int16_t width) {
  const int u = fineUnit, Wd = m_page.width, Ht = m_page.height;
  const int d = S->w[W::kSpacing];
  QZRECT r = *win;
  m_rle.VerifyRectOnPage(r);
  if (IsQZRectEmpty(&r)) return 0;
  m_barProjection.assign(size_t(std::max(Wd, 1)), 0);
  int16_t* proj = m_barProjection.data();
  int16_t mn = 0, mx = 0, me = 0;
  m_rle.GetVerticalProjection(&r, &mn, &mx, &me, proj, m_rle.ColBuffer(), nullptr);
  // Halfway between maximum and mean, rounded up: 80 and 20 give 50. Columns at or above this
  // belong to the stroke.
  const int lvl = (mx + me + 1) / 2;
  auto p = [&](int x) { return int(proj[x - r.left]); };
  const int centre = (r.left + r.right) / 2;
  int seed = centre;
  // Goes outwards from the centre to the nearest column with the maximum, the right one first at
  // equal distance.
  for (int dist = 0; dist < r.right - r.left; ++dist) {
    if (centre + dist < r.right && p(centre + dist) >= mx) {
      seed = centre + dist;
      break;
    }
    if (centre - dist >= r.left && p(centre - dist) >= mx) {
      seed = centre - dist;
      break;
    }
  }
  // e ends as the first column right of the stroke, and s as the first one left of it unless the
  // window ends earlier.
  int e = seed;
  while (e < r.right && p(e) >= lvl) ++e;
  int s = seed;
  while (s > r.left && p(s) >= lvl) --s;
  const int rx = S->w[W::kRightX], lx = S->w[W::kLeftX];
  const int mid = (s + e + 1) / 2;
  const int tolR = 2 * u + u / 2, tolL = u + u / 2;
  // At the stave's end or beginning the lines lie on one side only, so a comparison of sides would
  // reject a real barline. With u = 4 the tolerances are 10 columns at the right end and 6 at the
  // left.
  for (int x : {s, e, mid}) {
    if (std::abs(x - rx) <= tolR) return 1;
    if (std::abs(x - lx) <= tolL) return 1;
  }
  const int top = r.top, bottom = r.bottom;
  // Returns the lightest column of a strip, which is close to the ink of the stave lines alone,
  // since a note or sign touches only some columns. It overwrites proj, so p must not be used
  // after this point.
  auto stripMin = [&](int x0, int y0, int x1, int y1, int* maxOut = nullptr) {
    QZRECT q = {int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1)};
    m_rle.VerifyRectOnPage(q);
    int16_t a = 0, b = 0, c = 0;
    if (IsQZRectEmpty(&q)) {
      if (maxOut) *maxOut = 0;
      return 0;
    }
    m_rle.GetVerticalProjection(&q, &a, &b, &c, proj, m_rle.ColBuffer(), nullptr);
    if (maxOut) *maxOut = b;
    return int(a);
  };
  int lm = stripMin(std::max(s - 2 * u, 0), top + u, s, std::min(bottom - u, Ht));
  int rm = stripMin(std::min(e, Wd), top + u, std::min(e + 2 * u, Wd), bottom - u);
  int M = std::max(lm, rm), delta = std::abs(lm - rm);
  // With d = 20, u = 2 and thinner lines, a heavier side of 23 or 24 gives -2 and anything from 25
  // up gives -1, provided the sides differ by more than 1.
  if (M > std::max(d, int(S->w[W::kLineThickness])) + u && delta > (u + 1) / 2) return M < d + (d + 2) / 4 ? -2 : -1;
  if (delta >= std::max(u, std::min(lm, rm))) {
    if (std::abs(e - rx) < 2 * u) {
      int high = 0;
      stripMin(std::max(s - u / 2, 0), top, std::min(e + u / 2, Wd), bottom, &high);
      return high > width + d + d / 2 ? 1 : 0;
    }
    if (delta > u + u / 2 && M > d - u - delta / 4) return 0;
  }
  const int half = (top + bottom) / 2;
  // Each half of the height is tested by itself, so a stroke that fills only the upper or lower
  // half fails. In both, the sides may differ by at most d / 2 and the stroke must exceed the
  // heavier side by more than that.
  for (const auto& rows : {std::pair<int, int>{top, half}, std::pair<int, int>{half, bottom}}) {
    lm = stripMin(std::max(s - 4 * u, 0), rows.first, s, rows.second);
    rm = stripMin(std::min(e, Wd), rows.first, std::min(e + 4 * u, Wd), rows.second);
    int line = 0;
    stripMin(s, rows.first, e, rows.second, &line);
    if (std::abs(lm - rm) > d / 2) return 0;
    if (line - std::max(lm, rm) <= d / 2) return 0;
  }
  return 1;
}

// Looks for a white gap across a whole system, as when two systems stand side by side, and splits
// the staves there. At most one system is split in a call. Returns 1 whether or not a split was
// made, and 0 without a page or buffer.
int CRecogRoutines::FindBrokenSystems() {
  PageDescr* page = m_pageDescr;
  if (!page) return 0;
  HLOCAL handle = m_failSystemsBuffer ? nullptr : LocalAlloc(LHND, 20000);
  int16_t* proj = handle ? static_cast<int16_t*>(LocalLock(handle)) : nullptr;
  if (!proj) {
    if (handle) LocalFree(handle);
    return 0;
  }
  // The buffer has a fixed size and serves for rows as well as columns, so both the system height
  // and the width of a column range are checked against this count.
  constexpr int kValues = 20000 / 2;
  const int u = fineUnit, U = coarseUnit, Ht = m_page.height;
  const int n = std::clamp(page->staveCount, 0, kMaxStaves);
  StaveDescr* st = page->stave;
  int split = 0;
  for (int f = 0; f < n && !split; ++f) {
    if (st[f].w[W::kConnection] & 8) continue;
    int l = f;
    while (l < n - 1 && (st[l].w[W::kConnection] & 4)) ++l;
    // The span common to the first and last stave, so that an indented beginning or a short end is
    // not taken for a gap.
    const int L = std::max(st[f].w[W::kLeftX], st[l].w[W::kLeftX]);
    const int R = std::min(st[f].w[W::kRightX], st[l].w[W::kRightX]);
    int top = Ht, bottom = 0;
    for (int k = 0; k < std::clamp(st[f].w[W::kCutCount], 1, kMaxCuts); ++k) top = std::min(top, st[f].cut[k].y[0]);
    for (int k = 0; k < std::clamp(st[l].w[W::kCutCount], 1, kMaxCuts); ++k) bottom = std::max(bottom, Last(st[l].cut[k]));
    top = std::max(0, top - u);
    bottom = std::min(Ht, bottom + u);
    if (bottom - top > kValues || R - L <= 0) {
      f = l;
      continue;
    }
    // Windows 4U wide from the left: a row black across tells the lines go on.
    int candLeft = -1, candMax = 0, g0 = -1, g1 = -1;
    // The first window is taken even if the system is narrower than 4U; later ones only while they
    // fit before R.
    for (int x0 = L; x0 == L || x0 + 4 * U < R; x0 += 4 * U) {
      QZRECT r = {int16_t(x0), int16_t(top), int16_t(std::min(R, x0 + 4 * U)), int16_t(bottom)};
      m_rle.VerifyRectOnPage(r);
      if (IsQZRectEmpty(&r)) break;
      int16_t mn = 0, mx = 0, mean = 0;
      m_rle.GetHorizontalProjection(&r, &mn, &mx, &mean, proj, m_rle.RowBuffer());
      const int width = r.right - r.left;
      // No row is black across to within u columns: at width 64 and u = 4, a maximum of 60 or
      // less.
      const bool open = mx <= width - u;
      if (candLeft >= 0) {
        // The candidate and the window after it must together lack at least 8u columns. With width
        // 64 and u = 4 their maxima may add up to 96 at most. The second window joins the column
        // search only if it is open itself.
        if (2 * width - (candMax + mx) >= 8 * u) {
          const int rangeEnd = open ? r.right : r.left;
          QZRECT c = {int16_t(candLeft), int16_t(top), int16_t(rangeEnd), int16_t(bottom)};
          int M = c.right > c.left && c.right - c.left <= kValues ? ColumnMax(c, proj) : 0;
          auto v = [&](int x) { return int(proj[x - c.left]); };
          // Finds a run of empty columns a to b that has ink on both its sides or starts at the
          // range's left; a run reaching the right end of the range is not used.
          for (int pos = c.left; M > 0 && pos < c.right;) {
            int a = pos;
            while (a < c.right && v(a) != 0) ++a;
            if (a >= c.right) break;
            int b = a;
            while (b < c.right && v(b) == 0) ++b;
            if (b >= c.right) break;
            int tall = b;
            while (tall < c.right && v(tall) <= M - M / 4) ++tall;
            // If a tall column follows within 16u, the gap is stretched to that column's left
            // edge, so that small marks before the new system's opening stroke fall into the gap.
            // With M = 100, tall means above 75 and its edge is where values drop to 50.
            if (tall < c.right && tall - b < 16 * u) {
              int x = tall;
              while (x - 1 >= b && v(x - 1) > M / 2) --x;
              b = x;
            }
            g0 = a;
            g1 = b;
            if (g1 - g0 >= 2 * u) break;
            pos = b;
          }
          // Both parts must keep at least 4U of width and the gap must be 2U wide. Otherwise g0 is
          // reset, because a value left in it would trigger the split below.
          if (g0 >= 0 && g0 - L >= 4 * U && R - g1 >= 4 * U && g1 - g0 >= 2 * U) break;
          g0 = g1 = -1;
          candLeft = -1;
          continue;
        }
        candLeft = -1;
      }
      if (open) {
        candLeft = r.left;
        candMax = mx;
      }
    }
    if (g0 >= 0) {
      const int size = l - f + 1;
      if (n + size <= kMaxStaves) {
        // Makes room behind the system for its right halves. With f = 2, l = 3 and 6 staves,
        // staves 4 and 5 move to 6 and 7, the copies go to 4 and 5, and the count becomes 8.
        std::memmove(&st[l + 1 + size], &st[l + 1], sizeof(StaveDescr) * size_t(n - l - 1));
        for (int k = 0; k < size; ++k) {
          StaveDescr& A = st[f + k];
          StaveDescr& B = st[l + 1 + k];
          B = A;
          // Marks the first and last stave of the system, both for a single one. The left half
          // stores this above bit 1, the right half the same bits shifted by four above 16: for
          // two staves 3 and 5, then 48 and 80.
          const int flags = (k == 0 ? 2 : 0) | (k == size - 1 ? 4 : 0);
          // The left half ends at the gap.
          const int cuts = std::clamp(A.w[W::kCutCount], 1, kMaxCuts);
          int e = 0;
          while (e < cuts - 1 && A.cut[e].x < g0) ++e;
          // The first cut at or beyond the gap is pulled back to it and becomes the last. With
          // cuts at 100, 500 and 900 and g0 = 600, the left half keeps 100, 500 and 600.
          A.cut[e].x = g0;
          A.w[W::kCutCount] = e + 1;
          A.w[W::kRightX] = g0;
          A.w[W::kBroken] = 1 | flags;
          // The right half begins after it.
          int s = 0;
          while (s < cuts - 1 && B.cut[s].x < g1) ++s;
          // Copied before the move, which can overwrite the original. The copy becomes an extra
          // cut at g1, so one place is kept free: with the same cuts and g1 = 700, the right half
          // has 700 and 900.
          StaveVCut first = B.cut[s];
          first.x = g1;
          const int keep = std::min(cuts - s, kMaxCuts - 1);
          std::memmove(&B.cut[1], &B.cut[s], sizeof(StaveVCut) * size_t(keep));
          B.cut[0] = first;
          B.w[W::kCutCount] = std::min(keep + 1, kMaxCuts);
          B.w[W::kLeftX] = g1;
          B.w[W::kBroken] = 16 | (flags << 4);
        }
        page->staveCount = n + size;
        split = 1;
      }
    }
    f = l;
  }
  LocalUnlock(handle);
  LocalFree(handle);
  return 1;
}
