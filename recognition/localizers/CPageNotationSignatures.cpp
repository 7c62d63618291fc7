// The walk over the signature table's measure columns: key changes and time
// signatures inside the systems.
#include <algorithm>
#include <cstring>

#include "framework/foundation/Win32Memory.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/SignatureTable.h"

namespace {

constexpr int kSignatureStaveRecordBytes = 2048;

// An empty box at column x over the stave's first cut.
QZRECT EmptyBoxAt(const StaveDescr& stave, int x) {
  const StaveVCut& cut = stave.cut[0];
  const int lines = std::clamp<int>(cut.lineCount, 1, kMaxCutLines);
  return {int16_t(x), int16_t(cut.y[0]), int16_t(x), int16_t(cut.y[lines - 1])};
}

// The vertical strokes right of a barline at column x, as the stroke list
// that the search for the naturals before a key change reads: the header's
// first short counts the shorts in use (four of them the header), then one
// box per stroke in ascending order of left edges. A stroke is a run of
// neighbouring columns that each hold a black vertical run of at least one
// and a half line distances in the band from half a stave above the top
// line to half a stave below the bottom line (a natural's strokes cross
// the lines they stand on in one run; the lines and a natural's bars give
// short runs only); its box spans those columns and the runs' rows. The
// window reaches four stave heights, room for seven naturals, and at most
// 250 strokes are kept.
void GatherStrokesRightOfBarline(const CRecogRoutines& routines, const StaveDescr& stave, int x, int16_t* list) {
  list[0] = list[1] = 4;
  StaveVCut cut{};
  cut.x = x;
  routines.m_cuts.GetStaveCutForDescr(cut, stave);
  if (cut.lineCount != 5) return;
  const int H = cut.y[4] - cut.y[0];
  if (H <= 0) return;
  const int width = routines.m_page.width, height = routines.m_page.height;
  const int top = std::max(cut.y[0] - H / 2, 0), bottom = std::min(cut.y[4] + H / 2, height);
  const int right = std::min({x + 4 * H, int(stave.w[StaveDescr::kRightX]), width});
  const int least = std::max((3 * H) / 8, 2);
  QZRECT* strokes = reinterpret_cast<QZRECT*>(list + 4);
  int count = 0;
  bool open = false;
  for (int col = std::max(x, 0); col < right && count < 250; ++col) {
    // The longest black run of the column inside the band.
    int runTop = 0, runBottom = 0;
    for (int y = top; y < bottom;) {
      int16_t from = int16_t(y), to = int16_t(y);
      const int paper = routines.m_rle.GetYSectionForPoint(col, &from, &to);
      if (to <= y) break;
      const int a = std::max<int>(from, top), b = std::min<int>(to, bottom);
      if (!paper && b - a > runBottom - runTop) runTop = a, runBottom = b;
      y = to;
    }
    if (runBottom - runTop >= least) {
      if (!open) strokes[count] = {int16_t(col), int16_t(runTop), int16_t(col + 1), int16_t(runBottom)};
      QZRECT& r = strokes[count];
      r.right = int16_t(col + 1);
      r.top = std::min<int16_t>(r.top, int16_t(runTop));
      r.bottom = std::max<int16_t>(r.bottom, int16_t(runBottom));
      open = true;
    } else if (open) {
      open = false;
      ++count;
    }
  }
  if (open && count < 250) ++count;
  list[0] = list[1] = int16_t(4 + 4 * count);
}

}  // namespace

void RecordStaveStart(SignatureColumn& c, int stave, int clefKind, const QZRECT& clefBox, int key,
                      const QZRECT* keyBoxes) {
  if (stave < 0 || stave >= 100) return;
  c.clefs[stave] = int16_t(clefKind);
  c.keys[stave] = int16_t(key);
  c.times[stave] = 0;
  c.rects[stave][0] = clefBox;
  const int count = key > 0 && keyBoxes ? std::min(key & 255, 7) : 0;
  for (int i = 0; i < 7; ++i) c.rects[stave][1 + i] = i < count ? keyBoxes[i] : clefBox;
  c.rects[stave][8] = count > 0 ? keyBoxes[count - 1] : clefBox;
}

void FindStartTimeSignatures(CRecogRoutines& routines, SignatureColumn* columns, PageDescr* page,
                             int16_t* (*buffers)[11]) {
  if (!columns || !page || !buffers) return;
  StaveDescr *previous = nullptr, *current = nullptr, *next = nullptr;
  StaveDescr** triple[3] = {&previous, &current, &next};
  routines.TimeSign2QVF(0, &triple, buffers, &columns[0].rects, &columns[0].keys, &columns[0].times, page);
}

int StartSymbolsRight(const SignatureColumn& start, int stave) {
  if (stave < 0 || stave >= 100) return 0;
  if (start.times[stave] != 0) return start.rects[stave][8].right;
  const int key = start.keys[stave];
  if (key > 0) return start.rects[stave][std::clamp(key & 255, 1, 7)].right;
  return start.clefs[stave] != 0 ? start.rects[stave][0].right : 0;
}

void SetSystemStarts(const SignatureColumn& start, PageDescr* page, BarlineRow* staveBars) {
  if (!page || !staveBars) return;
  const int staves = std::clamp<int>(page->staveCount, 0, 100);
  for (int first = 0; first < staves;) {
    // A system runs on while the next stave is joined to the one above it.
    int end = first + 1;
    while (end < staves && (page->stave[end].w[StaveDescr::kSystem] & 8)) ++end;
    int right = 0;
    for (int s = first; s < end; ++s) right = std::max(right, StartSymbolsRight(start, s));
    for (int s = first; s < end; ++s) {
      BarlineRow& row = staveBars[s];
      const int count = std::clamp<int>(row[0][0], 0, kBarEntries);
      row[0][3] = int16_t(row[0][2] + 1);
      // The opening barline's right edge moves to the end of the start
      // symbols, never left of where it stands nor onto the next barline.
      if (count < 2 || right <= row[1][2]) continue;
      if (count > 2 && right >= row[2][0]) continue;
      row[1][2] = int16_t(right);
    }
    first = end;
  }
}

void FindSignatureChanges(CRecogRoutines& routines, SignatureColumn* columns, int columnCount, PageDescr* page,
                          BarlineRow* staveBars, int16_t* (*buffers)[11], bool withStarts) {
  if (!columns || columnCount < 1 || !page || !buffers) return;
  const int staves = std::clamp<int>(page->staveCount, 0, 100);
  StaveDescr *previous = nullptr, *current = nullptr, *next = nullptr;
  StaveDescr** triple[3] = {&previous, &current, &next};

  // Time signatures at the stave starts, voted per system.
  if (withStarts) FindStartTimeSignatures(routines, columns, page, buffers);
  if (!staveBars) return;

  // Each column starts from the one before it (the key the last change
  // found, a cancelled key none). A stave with no such measure, or not of
  // five lines, leaves its column empty at its right end.
  int widest = 0;
  for (int s = 0; s < staves; ++s) widest = std::max<int>(widest, std::clamp<int>(staveBars[s][0][0], 0, kBarEntries));
  const int last = std::min(widest - 1, columnCount - 1);
  for (int k = 1; k <= last; ++k) {
    SignatureColumn& c = columns[k];
    const SignatureColumn& before = columns[k - 1];
    for (int s = 0; s < staves; ++s) {
      c.clefs[s] = before.clefs[s];
      c.times[s] = before.times[s];
      int key = 0;
      for (int j = k - 1; j >= 0 && key == 0; --j) key = columns[j].keys[s];
      c.keys[s] = int16_t(std::max(key, 0));
      std::memcpy(c.rects[s], before.rects[s], sizeof c.rects[s]);
      if (k < 2) continue;
      StaveDescr& stave = page->stave[s];
      const BarlineRow& row = staveBars[s];
      const int count = std::clamp<int>(row[0][0], 1, kBarEntries);
      const bool measure = k + 1 < count && stave.cut[0].lineCount == 5;
      const int x = measure ? row[k][2] : int(stave.w[StaveDescr::kRightX]);
      bool found = false;
      if (measure) {
        page->currentStave = s;
        page->current = &stave;
        previous = s > 0 ? &page->stave[s - 1] : nullptr;
        current = &stave;
        next = s + 1 < staves ? &page->stave[s + 1] : nullptr;
        // The time-signature vote leaves the triple empty.
        triple[0] = &previous, triple[1] = &current, triple[2] = &next;
        // The strokes after the barline, where naturals may cancel the key.
        GatherStrokesRightOfBarline(routines, stave, x, (*buffers)[0]);
        (*buffers)[10] = (*buffers)[8] + s * kSignatureStaveRecordBytes / 2;
        found = routines.GetSgnClfChange(int16_t(s), int16_t(x), &c.clefs, &c.keys, &c.times, &c.rects, &triple,
                                         buffers);
        previous = current = next = nullptr;
      }
      if (!found) {
        c.keys[s] = c.times[s] = 0;
        c.rects[s][0] = c.rects[s][8] = EmptyBoxAt(stave, x);
      }
    }
    // The systems vote on the column's time signatures. A signature right
    // of a barline leaves the measure's start where it is: moving it past
    // the signature cost a half note on a corpus page, and nothing records
    // the signatures yet.
    routines.TimeSign2QVF(0, &triple, buffers, &c.rects, &c.keys, &c.times, page);
  }
}

SignatureColumn* CPageNotation::SignatureColumns() const {
  return m_signatures ? static_cast<SignatureColumn*>(LocalLock(m_signatures)) : nullptr;
}
