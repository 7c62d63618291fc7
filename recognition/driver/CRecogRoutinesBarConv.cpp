// Barline correction: widths, alignment across the staves of a system and
// the kind vote, on the stave barline table.
#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CQVF1xChunk.h"
#include "varnok/Rect.h"

namespace {
// Indices into one five-number entry. Entry 0 of a row is a header, not a line: its first number
// is the entry count with the header included, and its third holds the index of the first line
// kept by ConvertBarlinesToEmf. Real lines start at entry 1.
enum { kLeft, kTop, kRight, kBottom, kKind };

// The clamp makes a zeroed row read as 1, the header alone, so loops starting at k = 1 do nothing
// on it.
int Count(const BarlineRow& row) { return std::clamp<int>(row[0][0], 1, kBarEntries); }

// Inserts an entry at k (the entries from k move up), when the row has room.
void InsertEntry(BarlineRow& row, int k, const int16_t (&entry)[5]) {
  const int count = Count(row);
  // A full row or a k past the end leaves the row as it was, without any signal to the caller.
  if (count >= kBarEntries || k > count) return;
  // Copies from the top down, so no entry is overwritten before it has moved.
  for (int i = count; i > k; --i) std::copy(row[i - 1], row[i - 1] + 5, row[i]);
  std::copy(entry, entry + 5, row[k]);
  row[0][0] = int16_t(count + 1);
}

void RemoveEntry(BarlineRow& row, int k) {
  const int count = Count(row);
  // Entry 0 is refused because it carries the row's count.
  if (k <= 0 || k >= count) return;
  for (int i = k; i + 1 < count; ++i) std::copy(row[i + 1], row[i + 1] + 5, row[i]);
  std::fill(row[count - 1], row[count - 1] + 5, int16_t(0));
  row[0][0] = int16_t(count - 1);
}

int MaxCount(BarlineRow* rows, int first, int end) {
  int m = 1;
  for (int s = first; s < end; ++s) m = std::max(m, Count(rows[s]));
  return m;
}
}  // namespace

// Sorts the line widths of staves first to end - 1 into clusters, decides whether the system has
// two distinct widths, and rewrites each column's kind as thin (2) or thick (4). It works on
// m_correctedBars, which CorrectBarlineRecognition points at the table, so that call comes first.
void CRecogRoutines::UnifyBarsWidthInSystem(int16_t first, int16_t end) {
  BarlineRow* rows = m_correctedBars;
  if (!rows || first < 0 || end > kMaxStaves || first >= end) return;
  const int u = fineUnit;
  const int tol1 = std::min((u + 1) / 2, 2);
  const int t = u - (u + 2) / 4;
  // The folding tolerance is at least as wide as the collecting one: with u = 4, tol1 is 2, t is 4
  // - 1 = 3 and tol2 is 3.
  const int tol2 = t <= 1 ? 2 : std::min(t, 3);
  int mean[10], count[10], n = 0;
  for (int s = first; s < end; ++s)
    for (int k = 1; k < Count(rows[s]); ++k) {
      if (rows[s][k][kKind] == 0) continue;
      const int w = rows[s][k][kRight] - rows[s][k][kLeft];
      int c = 0;
      while (c < n && std::abs(mean[c] - w) >= tol1) ++c;
      if (c < n) {
        // Running mean rounded to nearest, taken before the count goes up: mean 4 seen once and a
        // new width 5 give (5 + 4 + 1) / 2 = 5.
        mean[c] = (w + count[c] * mean[c] + (count[c] + 1) / 2) / (count[c] + 1);
        ++count[c];
        continue;
      }
      if (n == 10) {
        // The rarest width gives way (the last of equally rare ones).
        int rare = 0;
        for (int i = 1; i < n; ++i)
          if (count[i] <= count[rare]) rare = i;
        std::copy(mean + rare + 1, mean + n, mean + rare);
        std::copy(count + rare + 1, count + n, count + rare);
        --n;
      }
      mean[n] = w;
      count[n++] = 1;
    }
  auto remove = [&](int i) {
    std::copy(mean + i + 1, mean + n, mean + i);
    std::copy(count + i + 1, count + n, count + i);
    --n;
  };
  // Folds into cluster `into` every other one of about its width; the
  // index of `into` afterwards, or -1 when nothing was folded.
  auto fold = [&](int into) {
    // The result only tells whether anything was folded. Removing an earlier cluster shifts the
    // local index, so the caller's i1 and i2 are stale after a fold and must be chosen again.
    bool folded = false;
    for (int j = 0; j < n;) {
      if (j != into && std::abs(mean[j] - mean[into]) < tol2) {
        // Only the count is taken over; the target keeps its own mean.
        count[into] += count[j];
        remove(j);
        if (j < into) --into;
        folded = true;
      } else {
        ++j;
      }
    }
    return folded;
  };
  int i1 = -1, i2 = -1;
  // Each fold removes at least one cluster, so the loop ends, at the latest when no second cluster
  // is left. On equal counts the earlier cluster is chosen.
  for (;;) {
    i1 = i2 = -1;
    for (int i = 0; i < n; ++i)
      if (i1 < 0 || count[i] > count[i1]) i1 = i;
    for (int i = 0; i < n; ++i)
      if (i != i1 && (i2 < 0 || count[i] > count[i2])) i2 = i;
    if (i2 < 0 || count[i2] == 0) break;
    if (fold(i1)) continue;
    if (fold(i2)) continue;
    break;
  }
  const int maxCount = MaxCount(rows, first, end);
  const int staves = end - first;
  bool twoWidths = false;
  int split = 0;
  if (i1 >= 0 && i2 >= 0 && count[i2] > 0) {
    const int m1 = mean[i1], m2 = mean[i2];
    const int low = 3 * std::min(m1, m2);
    // Widths 3 and 8 give low = 9 and lim = 3; they differ by 5, so there are two widths, split at
    // (3 + 8 + 1) / 2 = 6. Widths 5 and 7 also get lim = 3 but differ by only 2 and count as one.
    const int lim = low <= 11 ? 3 : low / 4;
    twoWidths = std::abs(m1 - m2) >= lim;
    split = (m1 + m2 + 1) / 2;
  }
  for (int k = 1; k < maxCount; ++k) {
    int empty = 0, wide = 0;
    for (int s = first; s < end; ++s) {
      if (k >= Count(rows[s]) || rows[s][k][kKind] == 0) ++empty;
      else if (rows[s][k][kRight] - rows[s][k][kLeft] > split) ++wide;
    }
    if (empty == staves) continue;
    for (int s = first; s < end; ++s) {
      if (k >= Count(rows[s])) continue;
      int16_t& kind = rows[s][k][kKind];
      // Thick needs a strict majority of all staves, so a stave lacking the line counts against
      // it: of four staves, three must be wide.
      const int thick = twoWidths && wide >= staves / 2 + 1 ? 4 : 2;
      // The mask clears the low six bits, repeat-dot bits included, and keeps those from 64 up.
      kind = int16_t((kind & 0xFFC0) | thick);
    }
  }
}

// Edits the table in place, one system at a time: column k is either completed on all staves or
// dropped as stray, then the rows are cut to a common length and the kinds voted on. Later steps
// rely on that equal length.
int CRecogRoutines::CorrectBarlineRecognition(PageDescr* page, int16_t (*table)[kMaxStaves][kBarEntries][5]) {
  if (!page || !table) return 1;
  BarlineRow* rows = *table;
  m_correctedBars = rows;
  const int u = fineUnit;
  const int staves = std::min<int>(page->staveCount, kMaxStaves);
  int tol = 5 * u;
  for (int first = 0; first < staves;) {
    // A system runs to the first stave not joined to the next one.
    int end = first;
    while (end + 1 < staves && (page->stave[end].w[StaveDescr::kConnection] & 4)) ++end;
    ++end;
    const int n = end - first, q = n / 4;
    // The second term takes over from eight staves on, where 8 / 2 + 8 / 4 gives 6 units. A
    // widened tolerance also stays in force for the systems that follow.
    tol = std::max(tol, u * (n / 2 + q));
    int maxCount = MaxCount(rows, first, end);
    for (int k = 1; k < maxCount;) {
      int minX = 32767, minGap = 32767, gapSum = 0;
      for (int s = first; s < end; ++s) {
        if (k >= Count(rows[s])) continue;
        minX = std::min<int>(minX, rows[s][k][kLeft]);
        if (k > 1) {
          minGap = std::min(minGap, std::abs(minX - rows[s][k - 1][kLeft]));
          gapSum += rows[s][k][kLeft] - rows[s][k - 1][kRight];
        }
      }
      // Half the mean gap to the previous line, rounded: two staves with gaps adding up to 40 give
      // (2 + 40 + 1) / 2 = 21, then 21 / 2 = 10.
      const int halfGap = ((n + gapSum + 1) / 2) / n;
      auto near = [&](int s) { return k < Count(rows[s]) && std::abs(rows[s][k][kLeft] - minX) < tol; };
      int agree = 0, donor = -1;
      for (int s = first; s < end; ++s)
        if (near(s)) {
          ++agree;
          if (donor < 0) donor = s;
        }
      // Four staves need (4 + 1) / 2 = 2 in agreement and eight need 5; a lone stave passes by
      // itself. The last test rejects a column when the tolerance exceeds the smallest distance to
      // the previous line while the gaps are still wide. It can't fail at k = 1, where minGap
      // keeps its start value.
      if (agree >= (n + q) / 2 && !(n > 1 && agree <= 1) && !(tol > minGap && halfGap > tol / 2)) {
        if (n > agree || minX <= 0) {
          if (minX > 0 && donor >= 0) {
            // Supplied where the other staves lack it: one unit wide at the
            // agreed x.
            for (int s = first; s < end; ++s) {
              if (near(s)) continue;
              // A row with a line farther right lends its own top, bottom and kind; a shorter row
              // borrows the donor's.
              const int16_t(&like)[5] = k < Count(rows[s]) ? rows[s][k] : rows[donor][k];
              // The values are copied out first because `like` may refer to the very slot that
              // InsertEntry is about to shift.
              const int16_t entry[5] = {int16_t(minX), like[kTop], int16_t(minX + u), like[kBottom], like[kKind]};
              InsertEntry(rows[s], std::min(k, Count(rows[s])), entry);
            }
          } else if (minX <= 0) {
            for (int s = first; s < end; ++s) RemoveEntry(rows[s], k);
          }
          maxCount = MaxCount(rows, first, end);
        }
        ++k;
      } else {
        // Too few staves see it: a stray line.
        for (int s = first; s < end; ++s)
          if (near(s)) RemoveEntry(rows[s], k);
        // k stays put, since the removal has moved the next entry into its place.
        maxCount = MaxCount(rows, first, end);
      }
    }
    int common = kBarEntries;
    for (int s = first; s < end; ++s) common = std::min(common, Count(rows[s]));
    for (int s = first; s < end; ++s) rows[s][0][0] = int16_t(common);
    // The kind vote: thin, thick and the repeat-dot bits follow the
    // system's majority; bits 4, 8, 64 and 128 stay per stave.
    for (int k = 1; k < common; ++k) {
      uint16_t votes[256] = {};
      for (int s = first; s < end; ++s) ++votes[(rows[s][k][kKind] & ~12) & 0xFF];
      int vote = 0;
      // The strict comparison lets the lower value win a tie.
      for (int v = 1; v < 256; ++v)
        if (votes[v] > votes[vote]) vote = v;
      // Kinds 2, 2 and 4 vote as 2, 2 and 0; 2 wins and they become 2, 2 and 6.
      for (int s = first; s < end; ++s) rows[s][k][kKind] = int16_t((rows[s][k][kKind] & 0xCC) | vote);
    }
    first = end;
  }
  return 1;
}

namespace {
// The barline code of the 1.x generation for a single line, a close pair and
// a close triple of lines; a group no rule names is one barline spanning
// its lines.
int PairCode(int p, int c, int gap, int u) {
  // The order of the rules matters: a kind with both the thin and the thick bit satisfies several
  // of them, and the first match decides.
  if ((p & 4) && (c & 2)) return c & 16 ? 136 : 131;
  if ((p & 2) && (c & 4)) return p & 16 ? 137 : 132;
  if ((p & 4) && (c & 4)) return p & 16 ? (c & 16 ? 145 : 144) : (c & 16 ? 143 : 131);
  if ((p & 2) && (c & 2) && gap < 4 * u + u / 2) return !(p & 16) ? 131 : (c & 16 ? 139 : 131);
  return 128;
}
}  // namespace

// Corrects the table, then packs each system's rows in place: close lines become one widened
// entry, whose code goes to m_notation if there is one. InitialBarlineCorrection then settles the
// opening lines.
int CRecogRoutines::ConvertBarlinesToEmf(PageDescr* page, int16_t (*table)[kMaxStaves][kBarEntries][5], int) {
  CorrectBarlineRecognition(page, table);
  if (!page || !table) return 1;
  BarlineRow* rows = *table;
  const int u = fineUnit;
  const int staves = std::min<int>(page->staveCount, kMaxStaves);
  auto sx = [&](int s) { return int(page->stave[s].w[StaveDescr::kLeftX]); };
  for (int s0 = 0; s0 < staves;) {
    int end = s0;
    while (end + 1 < staves && (page->stave[end].w[StaveDescr::kConnection] & 4)) ++end;
    ++end;
    const int n = end - s0;
    // The correction has given all rows of a system the same count, so the first stave's count
    // serves for all.
    const int count = Count(rows[s0]);
    // Lines left of the staves' beginnings are not barlines of the system.
    int k = 1;
    for (bool lead = true; lead && k < count;) {
      lead = false;
      for (int s = s0; s < end; ++s)
        if (k < Count(rows[s]) && sx(s) - rows[s][k][kRight] > 2 * u) lead = true;
      if (lead) ++k;
    }
    for (int s = s0; s < end; ++s) rows[s][0][2] = int16_t(k);
    int w = k;
    // The opening line at the staves' beginning.
    if (count > 1 && w < count && rows[s0][1][kLeft] - sx(s0) < 4 * u) {
      for (int s = s0; s < end; ++s) {
        if (Count(rows[s]) < 2 || w >= Count(rows[s])) continue;
        const int b = rows[s][w][kRight] - rows[s][w][kLeft] + 1;
        int from = 0, to = b;
        if (b < 2 * u) {
          // With u = 4 and b = 2, e is 3, so the line runs from 7 left of the stave's start to 5
          // right of it.
          const int e = (2 * u - b + 1) / 2;
          from = -(e + u);
          to = b + e;
        }
        const int16_t top = rows[s][1][kTop], bottom = rows[s][1][kBottom];
        rows[s][w][kLeft] = int16_t(sx(s) + from);
        rows[s][w][kTop] = top;
        rows[s][w][kRight] = int16_t(sx(s) + to);
        rows[s][w][kBottom] = bottom;
      }
      ++w;
    }
    // Lines close after the opening one belong to it.
    while (w < count) {
      int most = 0, wide = 0;
      for (int s = s0; s < end; ++s) {
        if (w >= Count(rows[s])) continue;
        const int g = std::abs(rows[s][w][kLeft] - rows[s][w - 1][kRight]);
        most = std::max(most, g);
        wide += g >= 3 * u;
      }
      // A gap of 5 units on one stave is enough to stop; gaps of 3 units must occur on more than
      // (n + 2) / 4 staves, which is two out of four.
      if (most >= 3 * u && (most >= 5 * u || wide > (n + 2) / 4)) break;
      ++w;
    }
    // r reads and w writes. A group yields one entry, so w never passes r and no unread line is
    // overwritten.
    int r = w;
    while (r + 1 < count) {
      const auto& e = rows[s0];
      int lines = 1;
      // Distances run from left edge to left edge: with u = 4, lines at 100, 120 and 140 are 20
      // apart, under 32, and form a triple.
      if (r >= 2 && r + 2 < count && e[r + 1][kLeft] - e[r][kLeft] < 8 * u && e[r + 2][kLeft] - e[r + 1][kLeft] < 8 * u)
        lines = 3;
      else if (e[r + 1][kLeft] - e[r][kLeft] < 8 * u)
        lines = 2;
      const int last = r + lines - 1;
      int code;
      if (lines == 3)
        code = (e[r][kKind] & 2) && (e[r + 1][kKind] & 4) && (e[r + 2][kKind] & 2) ? 140 : 128;
      else if (lines == 2)
        code = PairCode(e[r][kKind], e[r + 1][kKind], e[r + 1][kLeft] - e[r][kRight], u);
      else
        code = e[r][kKind] & 6 ? 129 : 128;
      for (int s = s0; s < end; ++s) {
        if (last >= Count(rows[s])) continue;
        int x0 = rows[s][r][kLeft] - sx(s), x1 = rows[s][last][kRight] - sx(s);
        // Handed over once per group, from the system's first stave, with x relative to the
        // stave's left end and taken before the widening below.
        if (s == s0 && m_notation) {
          QZRECT at = {int16_t(x0), 0, 0, 0};
          m_notation->AddBarline(s0, &at, false, CQVF1xChunk::BarlineTypeOfCode(code));
        }
        if (x1 - x0 < 2 * u) {
          const int grow = (2 * u - (x1 - x0) + 1) / 2;
          x1 += grow;
          x0 -= grow + u;
        }
        const int from = lines == 3 ? r + 1 : r;
        // Read before the writes, since slot w can be the same entry as r.
        const int16_t top = rows[s][from][kTop], bottom = rows[s][from][kBottom];
        rows[s][w][kLeft] = int16_t(sx(s) + x0);
        rows[s][w][kTop] = top;
        rows[s][w][kRight] = int16_t(sx(s) + x1);
        rows[s][w][kBottom] = bottom;
      }
      ++w;
      r += lines;
    }
    // The closing line, centred on the staves' right end when it is there.
    if (r == count - 1) {
      for (int s = s0; s < end; ++s) {
        if (r >= Count(rows[s])) continue;
        int16_t entry[5];
        std::copy(rows[s][r], rows[s][r] + 5, entry);
        const StaveVCut& c = page->stave[s].cut[0];
        // A cut with a single line gives height 0, and the test below then never centres the line.
        const int height = c.y[std::clamp(c.lineCount, 1, kMaxCutLines) - 1] - c.y[0];
        const int right = page->stave[s].w[StaveDescr::kRightX];
        if (std::abs(entry[kRight] - right) < height / 8) {
          const int half = (entry[kRight] - entry[kLeft]) / 2;
          entry[kLeft] = int16_t(right - half);
          entry[kRight] = int16_t(right + half);
        }
        std::copy(entry, entry + 5, rows[s][w]);
      }
      ++w;
    }
    for (int s = s0; s < end; ++s) rows[s][0][0] = int16_t(std::min(w, kBarEntries));
    s0 = end;
  }
  InitialBarlineCorrection(table);
  return 1;
}

// The first pass adds an opening line where a stave's first line stands more than a sixth of an
// inch to the right of its start, 50 pixels at 300 dpi. The second drops entry 1 where entry 2
// also lies near the start.
int CRecogRoutines::InitialBarlineCorrection(int16_t (*table)[kMaxStaves][kBarEntries][5]) {
  if (!m_pageDescr || !table) return 0;
  BarlineRow* rows = *table;
  const int u = fineUnit;
  const int staves = std::min<int>(m_pageDescr->staveCount, kMaxStaves);
  for (int s = 0; s < staves; ++s) {
    const int sx = m_pageDescr->stave[s].w[StaveDescr::kLeftX];
    BarlineRow& row = rows[s];
    if (Count(row) < 2 || row[1][kLeft] - sx <= dpi / 6) continue;
    const int16_t entry[5] = {int16_t(sx), row[1][kTop], int16_t(sx + u), row[1][kBottom], row[1][kKind]};
    InsertEntry(row, 1, entry);
    ++row[0][2];
  }
  for (int s = 0; s < staves; ++s) {
    BarlineRow& row = rows[s];
    const int sx = m_pageDescr->stave[s].w[StaveDescr::kLeftX];
    if (Count(row) > 2 && row[2][kLeft] - sx < 4 * u) RemoveEntry(row, 1);
  }
  return 1;
}

// Tells whether the rectangle meets the right edge of a measure in the current system. The first
// measure is fetched before the search for the next system moves the creator's contexts.
bool CRecogRoutines::IsBarlineInEmf(const varnok::Rect& rect, int context) {
  CLocScoreCreator* creator = GetScoreCreator();
  if (!creator) return false;
  CMeasure* measure = creator->GetFirstMeasureOfCurrentStaff(context);
  if (!measure) return false;
  // The walk ends where the next system begins: at the bar that holds the
  // first measure of its staffs (a staff hidden there has a measure in that
  // bar too).
  const CSystem* nextStart = nullptr;
  creator->SaveContexts();
  if (creator->SetCurrentSystem(context, 32767))
    for (int k = 0; !nextStart && creator->SetCurrentStave(context, k); ++k)
      if (const CMeasure* first = creator->GetFirstMeasureOfCurrentStaff(context)) nextStart = first->GetSystem();
  const int u = std::max<int>(fineUnit, 1);
  bool found = false;
  for (; measure && !found; measure = measure->GetNextMeasure()) {
    if (nextStart && measure->GetSystem() == nextStart) break;
    const CRect& r = measure->GetRecogRect().GetRect();
    // A strip two units wide centred on the measure's right edge.
    const varnok::Rect end(r.left + (r.right - r.left) - 1 - u, r.top, 2 * u, r.bottom - r.top);
    found = end.intersects(rect);
  }
  // The loop above leaves only by break or by its condition, so the saved contexts are restored on
  // every path.
  creator->RestoreContexts();
  return found;
}
