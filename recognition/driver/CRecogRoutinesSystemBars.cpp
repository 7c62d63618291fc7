// The system pass of barline finding: the line pieces found in the gaps
// between the staves of a system are merged into one list of candidate
// x positions, and each candidate is followed down through every stave of
// the system. A candidate the staves confirm becomes an entry at the same
// index in every stave's row of the stave barline table; the staves settled
// here are left alone by the stave pass.
#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CRecogRoutines.h"

namespace {
using W = StaveDescr::Word;
// Stands for a top line with no drift. SlopeCorrection then divides by 32767, so any height
// difference found on a page gives 0: for 400 rows, (400 + 16383) / 32767 = 0.
constexpr int kNoDrift = 32767;

int TopLine(const StaveVCut& c) { return c.y[0]; }

// The inverse slope of the stave's top line: x pixels per pixel of drift.
int InverseSlope(const StaveDescr& S, bool firstOfSystem) {
  // The clamp keeps cut[n - 1] inside the array even when the stave has no cuts. A count of 0 or 1
  // compares cut 0 with itself, which gives a drift of 0.
  const int n = std::clamp<int>(S.w[W::kCutCount], 1, kMaxCuts);
  const int drift = TopLine(S.cut[n - 1]) - TopLine(S.cut[0]);
  if (drift == 0) return firstOfSystem ? 0 : kNoDrift;
  // Half the drift is added for rounding, and the sign of the drift is kept. A stave 2000 wide
  // that drifts 10 rows gives (5 + 2000) / 10 = 200; a drift of -10 gives -200.
  return (std::abs(drift / 2) + (S.w[W::kRightX] - S.w[W::kLeftX])) / drift;
}

// The x correction from a stave's frame to its system's first stave's
// frame: x in the first stave's frame is x - ShiftCorrection.
int ShiftCorrection(int x, int left, int right, int leftShift, int rightShift) {
  // A stave without width would divide by zero below.
  if (right <= left) return 0;
  // Interpolates between the shifts of the two stave ends. With left 100, right 1100, leftShift 10
  // and rightShift 20, x = 600 gives (500 * 20 + 500 * 10) / 1000 = 15.
  return (std::max(x - left, 0) * rightShift + std::max(right - x, 0) * leftShift) / (right - left);
}

// Turns a height difference into an x offset, rounded by half the slope: dy 400 at slope 200 gives
// (400 + 100) / 200 = 2. Slope 0 means no correction and must be caught before the division.
int SlopeCorrection(int dy, int slope) {
  if (slope == 0) return 0;
  return (dy + std::abs(slope / 2)) / slope;
}
}  // namespace

// Works system by system. It first stores each stave's edge shifts, slope and alignment state,
// then merges the gap rows of the staves below the first into the first stave's row. A gap row
// holds the next free index in [0], a cursor in [1], and from index 1 on five values per piece:
// left, top, right, bottom, kind. FindSystemBarLinesOnPage reads the merged row and the stored
// corrections, so this must run first.
void CRecogRoutines::MergeSpaceBarTraces() {
  if (!m_pageDescr) return;
  PageDescr* page = m_pageDescr;
  const int u = fineUnit, count = std::min<int>(page->staveCount, kMaxStaves);
  for (int s = 0; s < count - 1;) {
    // Bit 8 of kConnection ties a stave to the one above it, so a system runs until the first
    // stave without it.
    int end = s + 1;
    while (end < count && (page->stave[end].w[W::kConnection] & 8)) ++end;
    const StaveDescr& S = page->stave[s];
    m_barLeftShift[s] = m_barRightShift[s] = 0;
    m_barSlope[s] = InverseSlope(S, true);
    // State 2 corrects x by interpolating the edge shifts, state 1 by the slope of each stave's
    // top line. State 2 holds unless the stave edges jump.
    m_barAlignment[s] = 2;
    if (end - s < 2) {
      s = end;
      continue;
    }
    // True while a stave's gap row still has pieces to offer. Row s is not among the sources, so
    // the merged list can be written into it.
    bool member[kMaxStaves] = {};
    int prevL = 0, prevR = 0, maxL = 0, maxR = 0, posL = 0, negL = 0, posR = 0, negR = 0;
    for (int t = s + 1; t < end; ++t) {
      const StaveDescr& T = page->stave[t];
      member[t] = true;
      GapBarRow(t)[1] = 1;
      m_barLeftShift[t] = T.w[W::kLeftX] - S.w[W::kLeftX];
      m_barRightShift[t] = T.w[W::kRightX] - S.w[W::kRightX];
      // The step of each edge from the stave above to this one, both measured against the first
      // stave. A step of two fineUnits or more makes interpolation unreliable, so the whole system
      // changes to state 1.
      const int cL = prevL - m_barLeftShift[t], cR = prevR - m_barRightShift[t];
      prevL = m_barLeftShift[t];
      prevR = m_barRightShift[t];
      maxL = std::max(maxL, std::abs(cL));
      maxR = std::max(maxR, std::abs(cR));
      posL += cL > 0, negL += cL < 0, posR += cR > 0, negR += cR < 0;
      if (std::abs(cL) >= 2 * u || std::abs(cR) >= 2 * u) m_barAlignment[s] = 1;
      m_barSlope[t] = InverseSlope(T, false);
    }
    // Systems of three or more staves get a wider tolerance: with fineUnit 4, pieces less than 6
    // apart count as one line instead of less than 4.
    const int bonus = end - s >= 3 ? u / 2 : 0;
    const int q = std::max(end / 4, 1);
    if (posL > q && negL > q && maxL > 2 * u) m_barAlignment[s] = 1;
    else if (posR > q && negR > q && maxR > 2 * u) m_barAlignment[s] = 1;
    const int state = m_barAlignment[s];

    // Merged pieces are all moved to this height, so that their x positions can be compared.
    const int referenceTop = TopLine(S.cut[0]) - u;
    int16_t* out = GapBarRow(s);
    out[1] = 0;
    const int tol = u + bonus;
    int best = 32767, lastMerged = 32767, merged = 0, lastSlope = 0;
    auto frameX = [&](int t, const int16_t* e, int* slopeUsed) {
      const StaveDescr& T = page->stave[t];
      if (state == 2)
        return e[0] - ShiftCorrection(e[0], T.w[W::kLeftX], T.w[W::kRightX], m_barLeftShift[t], m_barRightShift[t]);
      *slopeUsed = m_barSlope[t];
      return e[0] + SlopeCorrection(e[1] - referenceTop, m_barSlope[t]);
    };
    // Each pass takes the leftmost piece not yet merged; pieces within the
    // tolerance of the last merged one are passed over.
    for (int guard = 0; guard < 4 * kMaxStaves * kBarRowEntries; ++guard) {
      // Stays false once every gap row is used up, which ends the merge.
      bool looked = false;
      int bestStave = -1, bestCursor = 0;
      for (int t = s + 1; t < end; ++t) {
        while (member[t]) {
          int16_t* row = GapBarRow(t);
          looked = true;
          const int cursor = row[1];
          if (cursor >= row[0] || cursor >= kBarRowEntries) {
            member[t] = false;
            break;
          }
          const int16_t* e = row + 5 * cursor;
          // Pieces that end left of the stave, or whose kind is 0, are stepped over.
          if (e[2] >= page->stave[t].w[W::kLeftX] && e[4] != 0) {
            const int x = frameX(t, e, &lastSlope);
            // A piece near the last merged one, or near the best one of this pass, is the same
            // line seen in another gap, so its cursor moves on. A piece that is far enough away
            // stays under its cursor for a later pass, even if it loses to a piece further left.
            if (std::abs(x - lastMerged) >= tol && std::abs(x - best) >= tol) {
              if (x < best) best = x, bestStave = t, bestCursor = cursor;
              break;
            }
          }
          row[1] = int16_t(cursor + 1);
        }
      }
      if (!looked) break;
      // After a merge, best still holds the merged x, so the next pass steps over the duplicates,
      // including the merged piece itself, whose cursor was not moved. Finding nothing further
      // left, it resets best here and the following pass picks the next piece.
      if (bestStave < 0) {
        best = 32767;
        continue;
      }
      // Entry merged + 1 is written next and must lie inside the row.
      if (merged + 1 >= kBarRowEntries) break;
      const StaveDescr& T = page->stave[bestStave];
      const int16_t* src = GapBarRow(bestStave) + 5 * bestCursor;
      int16_t* e = out + 5 * (merged + 1);
      std::copy(src, src + 5, e);
      int g = state == 2 ? ShiftCorrection(e[0], T.w[W::kLeftX], T.w[W::kRightX], m_barLeftShift[bestStave],
                                           m_barRightShift[bestStave])
                         : -SlopeCorrection(e[1] - referenceTop, lastSlope);
      // The entry is widened by the correction on both sides instead of being moved, so it covers
      // the piece's own x as well as its corrected x. A piece at 500..506 with a correction of 3
      // becomes 497..509.
      e[0] = int16_t(e[0] - std::abs(g));
      e[2] = int16_t(e[2] + std::abs(g));
      // The bottom moves by the same amount as the top, which keeps the height. It has to come
      // before the top is overwritten: top 300, bottom 380 and reference 200 give bottom 280, then
      // top 200.
      e[3] = int16_t(e[3] - (e[1] - referenceTop));
      e[1] = int16_t(referenceTop);
      e[4] = 4;
      if (merged > 0) {
        int16_t* prev = out + 5 * merged;
        // The widening can bring neighbours closer together, so entries less than 8 fineUnits
        // apart are moved one fineUnit away from each other, on the side the correction points to.
        if (e[0] - prev[0] < 8 * u) {
          if (g < 0) prev[0] = int16_t(prev[0] - u), prev[2] = int16_t(prev[2] - u);
          if (g > 0) e[0] = int16_t(e[0] + u), e[2] = int16_t(e[2] + u);
        }
      }
      ++merged;
      lastMerged = best;
    }
    out[1] = int16_t(merged);
    if (merged > 0) out[0] = int16_t(merged + 1);
    s = end;
  }
}

// Splits the page into systems and empties their stave rows; a row's [0] is the next free index,
// so 1 means no lines. It needs the merged rows and corrections left by MergeSpaceBarTraces.
void CRecogRoutines::FindSystemBarLinesOnPage() {
  if (!m_pageDescr) return;
  PageDescr* page = m_pageDescr;
  const int count = std::min<int>(page->staveCount, kMaxStaves);
  auto clearFlags = [&](int first, int end) {
    for (int t = first; t < end; ++t) {
      page->stave[t].w[W::kSystem] &= ~(16 | 8 | 4);
      page->stave[t].w[W::kBarFlags] &= ~(2 | 8 | 4);
    }
  };
  for (int s = 0; s < count - 1;) {
    const int first = s;
    page->currentStave = first;
    page->current = &page->stave[first];
    StaveBarRow(first)[0] = 1;
    bool crossed = false;
    int t = first + 1;
    for (; t < count; ++t) {
      page->currentStave = t;
      page->current = &page->stave[t];
      if (!(page->stave[t].w[W::kConnection] & 8)) break;
      StaveBarRow(t)[0] = 1;
      // In kBarFlags, bit 8 says that lines run on into the gap above the stave and bit 4 into the
      // gap below. One such stave under the first is enough to treat the system as crossed.
      if (page->stave[t].w[W::kBarFlags] & 8) crossed = true;
    }
    const int end = t;
    if (crossed) {
      FindSystemBarLines(int16_t(first), int16_t(end), 0);
      // Mode 0 sets bit 2 on every stave it visits. A row with a next free index of 3 or less
      // holds at most two lines, and its stave loses the mark again.
      for (int k = first; k < end; ++k)
        if (StaveBarRow(k)[0] <= 3) page->stave[k].w[W::kBarFlags] &= ~2;
    } else {
      clearFlags(first, end);
      // Without crossing lines, a search is made just for the system that ends the page. Its flags
      // were cleared a moment ago, and mode 1 does not set bit 2 while it looks for lines.
      if (end == count && end - first >= 2 && (page->stave[end - 1].w[W::kConnection] & 8))
        FindSystemBarLines(int16_t(first), int16_t(end), 1);
    }
    s = end;
  }
}

// Runs every merged candidate of one system through FindVerticalBarLinesInSystem, then lets the
// accepted lines vote on whether the staves are really joined across each gap.
void CRecogRoutines::FindSystemBarLines(int16_t first, int16_t end, int16_t mode) {
  PageDescr* page = m_pageDescr;
  if (!page || first < 0 || end > std::min<int>(page->staveCount, kMaxStaves) || first >= end) return;
  const int16_t* merged = GapBarRow(first);
  page->currentStave = first;
  page->current = &page->stave[first];
  StaveVCut cut{};
  // The reference height is taken at the first candidate, or at the stave's left edge when there
  // is none.
  cut.x = merged[0] > 1 ? merged[5] : page->stave[first].w[W::kLeftX];
  m_cuts.GetStaveCutForDescr(cut, page->stave[first]);
  const int referenceTop = cut.lineCount > 0 ? cut.y[0] : 0;
  // These count the accepted lines that stop at the top ([1]) and at the bottom ([2]) of each
  // stave. They grow with each accepted candidate and are weighed below.
  for (int t = first; t < end; ++t) StaveBarRow(t)[1] = StaveBarRow(t)[2] = 0;
  for (int k = 1; k < merged[0] && k < kBarRowEntries; ++k)
    if (merged[5 * k + 4] != 0) FindVerticalBarLinesInSystem(int16_t(k), first, end, int16_t(referenceTop), mode);
  if (page->stave[first].w[W::kSystem] & 16) {
    for (int t = first; t < end; ++t) {
      StaveDescr& T = page->stave[t];
      int16_t* row = StaveBarRow(t);
      // The row's next free index is one more than its number of lines, and it is lowered by one
      // for each of the two flag words that is set. With five lines and both words set, 6 becomes
      // 4 and h is 2, so three lines that stop at the gap undo the join.
      int n = row[0];
      if (T.w[W::kConnection] != 0) T.w[W::kBarFlags] |= 2, --n;
      if (T.w[W::kSystem] != 0) T.w[W::kBarFlags] |= 2, --n;
      if (n < 1) {
        // With nothing left to vote on, the whole system gives up its join flags, and the width
        // pass at the end is skipped.
        for (int k = first; k < end; ++k) {
          page->stave[k].w[W::kSystem] &= ~(16 | 8 | 4);
          page->stave[k].w[W::kBarFlags] &= ~(2 | 8 | 4);
        }
        return;
      }
      const int h = n / 2;
      if (row[1] > h) {
        T.w[W::kBarFlags] &= ~8, T.w[W::kSystem] &= ~8;
        // Bit 8 of this stave and bit 4 of the stave above describe the same gap, so they are
        // cleared together.
        if (t != first) page->stave[t - 1].w[W::kBarFlags] &= ~4, page->stave[t - 1].w[W::kSystem] &= ~8;
      }
      if (row[2] > h) {
        T.w[W::kBarFlags] &= ~4, T.w[W::kSystem] &= ~4;
        if (t + 1 < end) page->stave[t + 1].w[W::kBarFlags] &= ~8, page->stave[t + 1].w[W::kSystem] &= ~4;
      }
    }
  }
  // The system's lines classed thin or thick against each other.
  m_correctedBars = reinterpret_cast<BarlineRow*>(m_staveBars.data());
  UnifyBarsWidthInSystem(first, end);
}

// Follows merged candidate k through staves first..end - 1 in three phases: find it in each stave,
// compare the x positions, then check its ends. Results go into entry j of every row, but the
// entry counts only once row[0] is raised at the end. A rejected candidate leaves j free for the
// next one to overwrite.
void CRecogRoutines::FindVerticalBarLinesInSystem(int16_t k, int16_t first, int16_t end, int16_t referenceTop,
                                                  int16_t mode) {
  PageDescr* page = m_pageDescr;
  const int16_t* M = GapBarRow(first);
  const int mCount = M[0];
  const int u = fineUnit, Wd = m_page.width, Ht = m_page.height;
  const int A = m_barAlignment[first];
  const int16_t* c = M + 5 * k;
  int shift[kMaxStaves] = {};
  int prevShift = 0, D = page->stave[first].w[W::kSpacing];
  const int j = StaveBarRow(first)[0];
  if (j >= kBarRowEntries) return;
  for (int t = first; t < end; ++t)
    if (StaveBarRow(t)[0] != j) return;  // the rows of a system advance together

  // Phase 1: the line in every stave.
  for (int t = first; t < end; ++t) {
    StaveDescr& T = page->stave[t];
    page->currentStave = t;
    page->current = &T;
    if (mode == 0) T.w[W::kBarFlags] |= 2;
    const int d = T.w[W::kSpacing], Th = T.w[W::kLineThickness], left = T.w[W::kLeftX], right = T.w[W::kRightX];
    // After the loop D holds the last stave's line distance, and phases 2 and 3 use it for the
    // whole system.
    D = d;
    int16_t* e = StaveBarRow(t) + 5 * j;
    // Every early continue below relies on this: a stave without a trace keeps x = 0, which phase
    // 2 skips.
    std::fill(e, e + 5, int16_t(0));
    StaveVCut cut{};
    cut.x = c[0];
    m_cuts.GetStaveCutForDescr(cut, T);
    if (cut.lineCount <= 0) continue;
    int base = left;
    // Predicts the line's x in this stave by undoing the correction of the merge, so the signs are
    // opposite to those there. A candidate within one line distance of the left edge is expected
    // at the edge itself.
    if (c[0] - left >= d) {
      if (A == 1) base = c[0] - SlopeCorrection(cut.y[0] - referenceTop, m_barSlope[t]);
      else base = c[0] + ShiftCorrection(c[0], left, right, m_barLeftShift[t], m_barRightShift[t]);
    }
    // The window reaches half a line distance to each side of the prediction, moved by the offset
    // found in the stave above, and still covers the candidate's own range. For a candidate at
    // 600..606, base 615, d 20 and prevShift 2 it is 600..633.
    int xl = std::max(std::min(base - d / 2 + prevShift, int(c[0])), 0);
    int xr = std::min(std::max(int(c[2]), c[2] + base - c[0] + d / 2 + prevShift), Wd);
    if (k + 1 < mCount && xr > M[5 * (k + 1)]) {
      // A window that reaches into the next candidate moves left by half the overlap: with a right
      // edge of 633 and the next candidate at 621, it moves by 6.
      const int o = (xr - M[5 * (k + 1)] + 1) / 2;
      xl = std::max(xl - o, 0);
      xr = std::max(xr - o, 0);
    } else if (k > 1 && xl < M[5 * (k - 1) + 2]) {
      const int prevRight = M[5 * (k - 1) + 2];
      xl = std::min(xl + (prevRight - xl + 1) / 2, Wd);
      xr = std::min(xr + (prevRight - xl + 1) / 2, Wd);
    }
    const int top = cut.GetTop(d) - u, bottom = cut.GetBottom(d) + u;
    QZRECT win{int16_t(xl), int16_t(std::max(top, 0)), int16_t(xr), int16_t(std::min(bottom, Ht))};
    int16_t mn = 0, mx = 0, me = 0;
    // The projection leaves the column counts in m_barWork, where AnalyseSystemBarlineTrace reads
    // them, so no other projection may come between the two calls.
    if (!Project(win, &mn, &mx, &me)) continue;
    const int s = dpi > 192 ? d / 2 : -(d / 2);
    // A tall column sets a threshold close to its own height; otherwise one and a half line
    // distances must do. At more than 192 dpi with d 20 and fineUnit 3, mx 84 exceeds 50 and gives
    // 84 - 5 - 3 = 76, while mx 45 gives 30.
    const int threshold = mx > 2 * d + s ? mx - mx / 16 - u : d + d / 2;
    int16_t x = 0, w = 0;
    int kind = AnalyseSystemBarlineTrace(&win, threshold, &x, &w, m_barWork.data());
    e[4] = int16_t(kind);
    // A trace of middling width must also be at least three and a half line distances tall.
    if (kind == 0 || (kind == 4 && mx < 4 * d - d / 2)) continue;
    // e[-5] is the x of the line accepted before this one in the same row. A trace this close to
    // it is that line again.
    if (j > 1 && std::abs(x - e[-5]) < u / 2) continue;
    // A trace that starts more than a fineUnit left of the stave is moved to the stave's edge and
    // given the thin kind.
    if (x + u < left) kind = 2, x = int16_t(left), w = int16_t(std::max(u, 3));
    e[0] = x, e[1] = int16_t(top), e[2] = int16_t(x + w), e[3] = int16_t(bottom), e[4] = int16_t(kind);
    // The balance test is for lines well inside the stave, on staves whose system bits 8 and 4 are
    // clear. A neighbour less than two fineUnits away would fall into the side strips it measures,
    // so close candidates skip it.
    if (x - left >= d && right - (x + w) >= d && !(T.w[W::kSystem] & (8 | 4))) {
      const bool close = (k > 1 && c[0] - M[5 * (k - 1) + 2] < 2 * u) || (k + 1 < mCount && M[5 * (k + 1)] - c[2] < 2 * u);
      if (!close) {
        const QZRECT line{x, int16_t(cut.GetTop(d)), int16_t(x + w), int16_t(cut.GetBottom(d))};
        const int r = AnalyseStaveBarBalance(&T, &line, d + Th / 8);
        // -2 (a side heavier than a line distance) is a rejection too: its
        // bits would read as other kinds.
        if (r <= 0) {
          e[4] = 0;
          continue;
        }
        // A pass adds bit 1 to the width kind, so 2 becomes 3 and 4 becomes 5.
        kind |= r;
        e[4] = int16_t(kind);
      }
    }
    // Kind 8 replaces the width kind for a line at the stave's left edge.
    if (x < left + 2 * u && kind != 0) e[4] = 8;
    // How far the line lies from its prediction. The next stave's window starts from this offset,
    // so a steady lean is followed downwards.
    shift[t] = x - base;
    prevShift = shift[t];
  }

  // Phase 2: the line's x in every stave must agree with the first stave's.
  const int n = end - first, q = n / 4;
  int sum = 0;
  for (int t = first + 1; t < end; ++t) sum += shift[t];
  // Takes the common offset out of the shifts: 3, 4 and 5 in a system of four staves give an
  // average of 12 / 4 = 3 and leave 0, 1 and 2.
  const int avg = sum / n;
  for (int t = first + 1; t < end; ++t) shift[t] -= avg;
  const int16_t* e0 = StaveBarRow(first) + 5 * j;
  const int x0 = e0[0], y0 = e0[1];
  int deviation = 0;
  for (int t = first + 1; t < end; ++t) {
    const int16_t* e = StaveBarRow(t) + 5 * j;
    if (e[0] == 0) continue;
    const StaveDescr& T = page->stave[t];
    const int xt = A == 1 ? e[0] + SlopeCorrection(e[1] - y0, m_barSlope[t])
                          : e[0] - ShiftCorrection(e[0], T.w[W::kLeftX], T.w[W::kRightX], m_barLeftShift[t],
                                                   m_barRightShift[t]);
    deviation = std::max(deviation, std::abs(xt - x0 - shift[t]));
  }
  // Slots 3 and 4 of a row hold the marks of the current candidate and must be 0 before the next
  // one.
  auto resetMarks = [&] {
    for (int t = first; t < end; ++t) StaveBarRow(t)[3] = StaveBarRow(t)[4] = 0;
  };
  // The limit is three quarters of a line distance: with D 20, a deviation of 14 passes and 15
  // rejects the candidate in all staves.
  if (deviation >= D / 2 + D / 4) {
    resetMarks();
    return;
  }

  // Phase 3: the line stops at the system's outer lines and stands on every
  // stave.
  bool allEnds = true;
  // About a quarter of the staves may fail. With eight staves both votes start at 2, so two
  // failures leave 0, which still passes, and a third gives -1. Bit 16 of a stave's kSystem raises
  // the allowance of voteA.
  int voteA = q, voteB = q;
  for (int t = first; t < end; ++t) {
    StaveDescr& T = page->stave[t];
    page->currentStave = t;
    page->current = &T;
    int16_t* row = StaveBarRow(t);
    const int16_t* r = row + 5 * j;
    const int d = T.w[W::kSpacing], Th = T.w[W::kLineThickness], left = T.w[W::kLeftX], right = T.w[W::kRightX];
    const int th = Th + Th / 4;
    const int16_t xl = int16_t(std::max(r[0] - D / 2, 0)), xr = int16_t(std::min(r[2] + D / 2, Wd));
    // Gives the tallest column between two rows, along with the window used. The column counts
    // stay in m_barWork for the trace check that follows.
    auto colMax = [&](int top, int bottom) {
      QZRECT w{xl, int16_t(std::clamp(top, 0, Ht)), xr, int16_t(std::clamp(bottom, 0, Ht))};
      int16_t a = 0, b = 0, cc = 0;
      if (!Project(w, &a, &b, &cc)) return std::pair<int, QZRECT>(0, w);
      return std::pair<int, QZRECT>(b, w);
    };
    const bool nearRight = right - r[0] < 4 * D;
    const bool nextToPrevious = j > 2 && r[0] - row[5 * (j - 1) + 2] <= u;
    // A line runs through when its tallest column misses less than one and a half fineUnits of the
    // height; with fineUnit 4 and 100 rows it needs more than 94. The trace must also look like a
    // line, unless it lies near the right end or right beside the previous line, where neighbours
    // disturb its shape.
    auto runThrough = [&](int top, int bottom) {
      auto [m, w] = colMax(top, bottom);
      const int height = w.bottom - w.top;
      if (!(m > height - u - u / 2)) return false;
      return PreAnalyseSystemBarlineTrace(&w, th, m, m_barWork.data()) != 0 || nearRight || nextToPrevious;
    };
    if (T.w[W::kSystem] & 16) {
      voteA = n / 2 + q;
      auto [m, w] = colMax(r[1], r[3]);
      if (m > (r[3] - r[1]) - 2 * u && PreAnalyseSystemBarlineTrace(&w, th, m, m_barWork.data()) == 0) --voteA;
    }
    // A line at the stave's left edge takes no part in the end tests and adds nothing to the
    // counts of lines that stop.
    const bool opening = std::abs(r[0] - left) <= 2 * D;
    row[3] = row[4] = 0;
    if (!opening) {
      // Marks a line that does not reach one line distance beyond the stave, above in [3] and
      // below in [4].
      row[3] = runThrough(r[1] - D, r[3]) ? 0 : 1;
      row[4] = runThrough(r[1], r[3] + D) ? 0 : 1;
    }
    if (opening) continue;
    const int f = T.w[W::kBarFlags];
    const bool aboveBusy = colMax(r[1] - D - u, r[1] - u).first >= u;
    const bool belowBusy = colMax(r[3] + u, r[3] + D + u).first >= u;
    const QZRECT line{r[0], r[1], r[2], r[3]};
    bool pass = true, checked = false;
    // The flags tell which ends should be free. Joined on both sides, there is no end to test;
    // joined above, the bottom is tested; joined below, the top; joined to neither, both. The
    // costlier check is skipped when the free side is empty and the line runs as expected.
    if ((f & 8) && (f & 4)) {
    } else if (f & 8) {
      if (belowBusy || !runThrough(r[1] - D, r[3])) checked = true, pass = CheckThisBarline_DOWN(&line);
    } else if (f & 4) {
      if (aboveBusy || !runThrough(r[1], r[3] + D)) checked = true, pass = CheckThisBarline_UP(&line);
    } else if (!(!aboveBusy && !belowBusy && runThrough(r[1] - u, r[3] + u))) {
      checked = true;
      pass = CheckThisBarline_UP(&line) && CheckThisBarline_DOWN(&line);
    }
    if (checked && !pass) --voteA, allEnds = false;
    if (dpi > 192) {
      QZRECT w{int16_t(std::max(r[0] - u, 0)), r[1], int16_t(std::min(r[2] + u, Wd)), r[3]};
      int16_t a = 0, b = 0, cc = 0;
      if (!Project(w, &a, &b, &cc)) b = 0;
      // At higher resolution a column must also be tall enough: with d 20, thickness 4 and five
      // lines the limit is 44 * 5 / 5 = 44, and 44 or less costs a vote.
      if (b <= (Th + 2 * d) * T.cut[0].lineCount / 5) --voteB;
    }
    (void)d;
  }
  // All rows advance in the same step, which keeps entry j the same line in every stave. The marks
  // of the accepted line are added to the totals that FindSystemBarLines weighs.
  if ((allEnds || voteA >= 0) && voteB >= 0) {
    for (int t = first; t < end; ++t) {
      int16_t* row = StaveBarRow(t);
      row[0] = int16_t(j + 1);
      row[1] = int16_t(row[1] + row[3]);
      row[2] = int16_t(row[2] + row[4]);
    }
  }
  resetMarks();
}

// Finds the trace nearest the middle of the window and classes it by width. p holds one count per
// window column. Both sides are searched outwards from the centre, so a stronger line near the
// window's edge does not win over one near the prediction.
int CRecogRoutines::AnalyseSystemBarlineTrace(const QZRECT* win, int t, int16_t* x, int16_t* width,
                                              const int16_t* p) {
  const int u = fineUnit, n = win->right - win->left;
  int seed = -1;
  for (int a = n / 2, b = n / 2; a >= 0 && b < n && seed < 0; --a, ++b) {
    if (p[a] >= t) seed = a;
    else if (p[b] >= t) seed = b;
  }
  if (seed < 0) {
    *x = int16_t(win->left + n / 2);
    *width = 0;
    // Kind 0 tells the caller that no column reached the threshold.
    return 0;
  }
  int s = seed, e = seed + 1;
  while (s > 0 && p[s - 1] >= t) --s;
  while (e < n && p[e] >= t) ++e;
  // Low resolution blurs the line's flanks, so the trace may grow over columns up to a sixteenth
  // weaker: a threshold of 40 becomes 38.
  if (dpi <= 192) {
    const int t2 = t - t / 16;
    while (s > 0 && p[s - 1] >= t2) --s;
    while (e < n && p[e] >= t2) ++e;
  }
  *x = int16_t(win->left + s);
  *width = int16_t(e - s);
  // With fineUnit 4, a is 8 and the upper limit is 4 + 16 = 20, so width 6 gives kind 2, 15 gives
  // 4 and 21 gives 32.
  const int w = e - s, a = std::max(2 * u, 4);
  if (w <= a) return 2;
  if (w > std::max(u, 3) + 2 * a) return 32;
  return 4;
}

int CRecogRoutines::PreAnalyseSystemBarlineTrace(const QZRECT* win, int low, int maximum, const int16_t* p) {
  const int u = fineUnit;
  int left = 0, hw = 0, lw = 0;
  // A trace whose two widths differ by one and a half fineUnits or more has no steep flanks and
  // gives 0, as does one four fineUnits wide or more. The callers here test just for 0 or not 0.
  if (!SeedTraceWidths(win, low, maximum, p, left, hw, lw) || lw - hw >= u + u / 2) return 0;
  return lw < 2 * u ? 2 : lw < 4 * u ? 4 : 0;
}

// Compares the columns on both sides of a line. 1 means it stands out evenly and 0 that it does
// not; -1 and -2 report sides heavier than a stave line is thick.
int CRecogRoutines::AnalyseStaveBarSidesBalance(StaveDescr* S, const QZRECT* r, int D) {
  const int u = fineUnit, Wd = m_page.width, Ht = m_page.height;
  const int T = S->w[W::kLineThickness], d = S->w[W::kSpacing];
  int16_t lm = 0, rm = 0, a = 0, b = 0;
  QZRECT ls{int16_t(std::max(r->left - 2 * u, 0)), int16_t(r->top + u), r->left, int16_t(std::min(r->bottom - u, Ht))};
  QZRECT rs{int16_t(std::min<int>(r->right, Wd)), int16_t(r->top + u), int16_t(std::min(r->right + 2 * u, Wd)),
            int16_t(r->bottom - u)};
  Project(ls, &lm, &a, &b);
  Project(rs, &rm, &a, &b);
  int M = std::max(lm, rm), delta = std::abs(lm - rm);
  if (M > T) {
    // With thickness 4, a side count of 5 gives -2. From 6 on the result is -1 if both sides are
    // about equally heavy.
    if (M < T + (T + 1) / 2) return -2;
    if (delta < u) return -1;
  }
  if (delta >= u) {
    // Close to the stave's right end the two sides differ by nature, so the height of the line
    // decides instead.
    if (S->w[W::kRightX] - r->right < 2 * u) {
      QZRECT w{int16_t(std::max(r->left - u / 2, 0)), int16_t(std::max<int>(r->top, 0)),
               int16_t(std::min(r->right + u / 2, Wd)), int16_t(std::min<int>(r->bottom, Ht))};
      int16_t m1 = 0, m2 = 0, m3 = 0;
      Project(w, &m1, &m2, &m3);
      return m2 > D + T + T / 2 ? 1 : 0;
    }
    if (delta > u + u / 2 && M > T - u - delta / 4) return 0;
  }
  const int mid = (r->top + r->bottom) / 2;
  auto halves = [&](int from, int to, int16_t& l, int16_t& rr) {
    int16_t x1 = 0, x2 = 0, lineMax = 0;
    QZRECT l1{int16_t(std::max(r->left - u, 0)), int16_t(from), r->left, int16_t(to)};
    QZRECT r1{r->right, int16_t(from), int16_t(std::min(r->right + u, Wd)), int16_t(to)};
    QZRECT ln{r->left, int16_t(from), r->right, int16_t(to)};
    Project(l1, &l, &x1, &x2);
    Project(r1, &rr, &x1, &x2);
    Project(ln, &x1, &lineMax, &x2);
    return int(lineMax);
  };
  int16_t l = 0, rr = 0;
  int L = halves(r->top, mid, l, rr);
  delta = std::abs(l - rr);
  if (delta > 3 * u) return 0;
  // A moderate difference is forgiven if the tallest column is within a fineUnit of four line
  // distances, as for a line spanning a five-line stave.
  if (delta > 2 * u) {
    QZRECT w{int16_t(std::max(r->left - u / 2, 0)), int16_t(std::max(r->top - 2 * u, 0)),
             int16_t(std::min(r->right + u / 2, Wd)), int16_t(std::min(r->bottom + 2 * u, Ht))};
    int16_t m1 = 0, m2 = 0, m3 = 0;
    Project(w, &m1, &m2, &m3);
    if (std::abs(m2 - 4 * d) > u) return 0;
    l = m1;
  }
  if (L - std::max(l, rr) < 2 * u) return 0;
  L = halves(mid, r->bottom, l, rr);
  if (std::abs(l - rr) > T / 2) return 0;
  return L - std::max(l, rr) > T / 2 ? 1 : 0;
}

// Checks that a line ends at the stave's outer lines and stands out from what surrounds it. Just a
// result above 0 lets the caller keep the line.
int CRecogRoutines::AnalyseStaveBarBalance(StaveDescr* S, const QZRECT* r, int dist) {
  const int u = fineUnit, Wd = m_page.width, Ht = m_page.height;
  const int d = S->w[W::kSpacing], T = S->w[W::kLineThickness];
  const int16_t sl = int16_t(std::max(r->left - u, 0)), sr = int16_t(std::min(r->right + std::max(u / 2, 2), Wd));
  if (RowMin({sl, int16_t(std::max(r->top - 8 * u, 0)), sr, int16_t(r->top + u)}) != 0) return -1;
  if (RowMin({sl, int16_t(r->bottom - u), sr, int16_t(std::min(r->bottom + 8 * u, Ht))}) != 0) return -1;
  if (dpi <= 192) return 1;
  int16_t a = 0, fa = 0, fb = 0, c = 0;
  QZRECT above{r->left, int16_t(std::max(r->top - d - u, 0)), int16_t(std::min<int>(r->right, Wd)), r->top};
  QZRECT below{r->left, int16_t(std::min<int>(r->bottom, Ht)), int16_t(std::min<int>(r->right, Wd)),
               int16_t(std::min(r->bottom + d + u, Ht))};
  Project(above, &a, &fa, &c);
  // The rows that the tallest column leaves open beyond the line's end. With d 20 and fineUnit 4
  // the strip has 24 rows; a column of 21 leaves 3, which is too few.
  const int freeAbove = (above.bottom - above.top) - fa;
  Project(below, &a, &fb, &c);
  const int freeBelow = (below.bottom - below.top) - fb;
  if (std::min(freeAbove, freeBelow) <= u) return 0;
  const int s = AnalyseStaveBarSidesBalance(S, r, dist);
  // A result of -2 is not stopped here and can be returned at the end, where the caller rejects it
  // as well.
  if (s == 0 || s == -1) return 0;
  const int mid = (r->top + r->bottom) / 2;
  auto sideMins = [&](int from, int to, int16_t& l, int16_t& rr) {
    int16_t x1 = 0, x2 = 0;
    QZRECT l1{int16_t(std::max(r->left - u, 0)), int16_t(from), r->left, int16_t(to)};
    QZRECT r1{r->right, int16_t(from), int16_t(std::min(r->right + u, Wd)), int16_t(to)};
    Project(l1, &l, &x1, &x2);
    Project(r1, &rr, &x1, &x2);
  };
  int16_t l = 0, rr = 0;
  sideMins(std::max(r->top - d, 0), mid + d / 2, l, rr);
  if (std::abs(l - rr) > T + T / 2 &&
      RowMin({int16_t(std::max(r->left - u, 0)), int16_t(std::max(r->top - d / 2, 0)),
              int16_t(std::min(r->right + u, Wd)), int16_t(r->top + u)}) != 0)
    return 0;
  int X = freeBelow;
  sideMins(mid + d / 2, std::min(r->bottom + d, Ht), l, rr);
  if (std::abs(l - rr) > u) {
    QZRECT below2{int16_t(std::max(r->left - u, 0)), r->bottom, int16_t(std::min(r->right + u, Wd)),
                  int16_t(std::min(r->bottom + d, Ht))};
    std::vector<int16_t> rows(size_t(std::max(below2.bottom - below2.top, 1)));
    int16_t mn = 0, mx = 0, me = 0;
    // The rectangle is clipped before the projection, and an empty one is skipped, leaving X as it
    // was.
    m_rle.VerifyRectOnPage(below2);
    if (!IsQZRectEmpty(&below2)) {
      m_rle.GetHorizontalProjection(&below2, &mn, &mx, &me, rows.data(), m_rle.RowBuffer());
      if (mn != 0) return 0;
      X = mx;
    }
  }
  // Quarter tests: the line stands out of its surroundings at both ends.
  const int h = r->bottom - r->top;
  auto quarter = [&](int from, int to, int* value) {
    QZRECT w{int16_t(std::max(r->left - u / 2, 0)), int16_t(from), int16_t(std::min(r->right + u / 2, Wd)), int16_t(to)};
    const int height = to - from;
    // A quarter much taller than X passes without being measured; otherwise its darkest column
    // must exceed its lightest by a fineUnit.
    if (height - X > 2 * u) {
      *value = height;
      return true;
    }
    int16_t m1 = 0, m2 = 0, m3 = 0;
    Project(w, &m1, &m2, &m3);
    *value = m2 - m1;
    return *value >= u;
  };
  int v1 = 0, v2 = 0;
  if (!quarter(r->bottom - h / 4, r->bottom, &v1) || !quarter(r->top, r->top + h / 4, &v2)) return 0;
  if (v1 + v2 < u) return 0;
  return s;
}

// Tests whether the line's top end is free. It reads the stave from m_pageDescr->current, so the
// caller must set that first, as phase 3 does.
bool CRecogRoutines::CheckThisBarline_UP(const QZRECT* r) {
  const StaveDescr* S = m_pageDescr->current;
  const int u = fineUnit, d = S->w[W::kSpacing];
  if (dpi <= 192) {
    if (RowMin(ClipToPage(r->left - d, r->top - 2 * u, r->right + d, r->top)) == 0) return true;
    const QZRECT w = ClipToPage(r->left - u, r->top - 2 * d - u, r->right + u, r->top - u);
    return ColumnMax(w) <= (w.bottom - w.top) / 4;
  }
  bool pass = false;
  // One window that is at most half filled is enough. With d 20 the windows are 20, 40 and 80 rows
  // high, so a column of 10, 20 or 40 still passes.
  for (const QZRECT& w : {ClipToPage(r->left - u, r->top - d, r->right + u, r->top),
                          ClipToPage(r->left - u, r->top - 2 * d - u, r->right + u, r->top - u),
                          ClipToPage(r->left - u, r->top - 4 * d - u, r->right + u, r->top - u)})
    if (!pass && ColumnMax(w) <= (w.bottom - w.top) / 2) pass = true;
  int16_t lm = 0, rm = 0;
  bool halves = false;
  if (!pass) {
    pass = RowMin(ClipToPage(r->left - d, r->top - 2 * u, r->right + d, r->top + 2 * u)) == 0;
    halves = !pass;
  }
  if (pass && !halves) {
    // If lines should run on below, a clear top is not enough: the line must also fill about five
    // eighths of the window downwards. For 120 rows the limit is 120 - 30 - 15 = 75.
    if (!(S->w[W::kBarFlags] & 4)) return true;
    const QZRECT w = ClipToPage(r->left - u, r->top + d, r->right + u, r->bottom + 3 * d);
    const int h = w.bottom - w.top;
    if (ColumnMax(w) >= h - (h + 2) / 4 - (h + 4) / 8) return true;
    pass = false;
    const int centre = (r->left + r->right) / 2;
    int16_t a = 0, b = 0;
    QZRECT l = ClipToPage(r->left - 2 * u, r->top - d / 2, centre, r->bottom + d / 2);
    QZRECT rr = ClipToPage(centre, r->top - d / 2, r->right + 2 * u, r->bottom + d / 2);
    Project(l, &lm, &a, &b);
    Project(rr, &rm, &a, &b);
  }
  // If the top was not clear, lm and rm are still 0 and this last test is reached: a nearly
  // unbroken column from the top to four line distances below the stave. With 160 rows it needs
  // 150.
  if (std::abs(lm - rm) <= 4 * u) {
    const QZRECT w = ClipToPage(r->left - u, r->top - u, r->right + u, r->bottom + 4 * d);
    const int h = w.bottom - w.top;
    if (ColumnMax(w) >= h - h / 16) pass = true;
  }
  return pass;
}

// The counterpart of CheckThisBarline_UP for the bottom end, reading the same current stave. At
// higher resolution it has no blank-row test and no comparison of left and right; what fails the
// windows goes straight to the long column test.
bool CRecogRoutines::CheckThisBarline_DOWN(const QZRECT* r) {
  const StaveDescr* S = m_pageDescr->current;
  const int u = fineUnit, d = S->w[W::kSpacing];
  if (dpi <= 192) {
    if (RowMin(ClipToPage(r->left - d, r->bottom + u, r->right + d, r->bottom + 2 * u)) == 0) return true;
    const QZRECT w = ClipToPage(r->left - u, r->bottom + u, r->right + u, r->bottom + 2 * d + u);
    return ColumnMax(w) <= (w.bottom - w.top) / 4;
  }
  bool pass = false;
  for (const QZRECT& w : {ClipToPage(r->left - u, r->bottom, r->right + u, r->bottom + d),
                          ClipToPage(r->left - u, r->bottom + u, r->right + u, r->bottom + 2 * d + u),
                          ClipToPage(r->left - u, r->bottom + u, r->right + u, r->bottom + 4 * d + u)})
    if (!pass && ColumnMax(w) <= (w.bottom - w.top) / 2) pass = true;
  if (pass) {
    // Bit 8 asks that the line also runs on into the gap above.
    if (!(S->w[W::kBarFlags] & 8)) return true;
    const QZRECT w = ClipToPage(r->left - 2 * u, r->top - 3 * d, r->right + u, r->bottom - d);
    const int h = w.bottom - w.top;
    if (ColumnMax(w) >= h - (h + 2) / 4 - (h + 4) / 8) return true;
  }
  // The last chance is a nearly unbroken column from four line distances above the stave to just
  // below it.
  const QZRECT w = ClipToPage(r->left - u, r->top - 4 * d, r->right + u, r->bottom + u);
  const int h = w.bottom - w.top;
  return ColumnMax(w) >= h - h / 16;
}

// Clamping happens in int before the narrowing to int16_t. A window wholly off the page collapses
// to zero width or height.
QZRECT CRecogRoutines::ClipToPage(int left, int top, int right, int bottom) const {
  const int w = m_page.width, h = m_page.height;
  return QZRECT{int16_t(std::clamp(left, 0, w)), int16_t(std::clamp(top, 0, h)), int16_t(std::clamp(right, 0, w)),
                int16_t(std::clamp(bottom, 0, h))};
}

// A failed projection counts as 0, so the tests that ask for an empty window pass and those that
// ask for a long column fail, unless the window has no height.
int CRecogRoutines::ColumnMax(QZRECT r) {
  int16_t least = 0, most = 0, mean = 0;
  return Project(r, &least, &most, &mean) ? int(most) : 0;
}
