// Whole notes in bands of a stave; see WholeNotesRecognizer.h.
#include "recognition/recognizers/WholeNotesRecognizer.h"

#include <algorithm>
#include <cstdlib>

#include "framework/foundation/CRect.h"
#include "recognition/driver/CRLE.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/recognizers/StaveCutGeometry.h"
#include "varnok/Varnok.h"

namespace {

// Turns a rectangle on a stave into bands, slides windows over them and appends those a network
// confirms as notes. Recognize takes its bands from a stave cut at the area's middle column, while
// RecognizeUsingMiddle centres one band on the given line. Even levels go to the on-line search,
// odd ones to the in-space search. Ink is counted through one scratch buffer that the const
// methods share and grow, so calls on one recognizer must not overlap. A stave without a
// descriptor gives a cut of 0 lines, which ends the search.
StaveVCut CutAt(const CLocStave& stave, int x) {
  StaveVCut cut{};
  cut.x = x;
  cut.lineCount = 5;
  const StaveDescr* descr = stave.GetParams().GetStaveDescr();
  if (!descr) {
    cut.lineCount = 0;
    return cut;
  }
  PageDescr* none = nullptr;
  CStaffCuts(none).GetStaveCutForDescr(cut, *descr);
  return cut;
}

int LineDistance(const CLocStave& stave) { return stave.GetParams().GetLineDistance(); }
// Halves round up: a line distance of 10 gives 15 columns, 11 gives 17.
int WindowWidth(const CLocStave& stave) { return (3 * LineDistance(stave) + 1) / 2; }
int Lines(const StaveVCut& cut) { return std::clamp<int>(cut.lineCount, 1, kMaxCutLines); }

}  // namespace

varnok::Rect ComputeWhiteSpaceRect(const varnok::Rect& r) {
  // Both edges are rounded separately, so the hole may differ by a column from an exact third. A
  // window of 15 columns at x 0 gives from 5 and to 10, five columns.
  const int from = r.x + (2 * r.width + 3) / 6, to = r.x + (4 * r.width + 3) / 6;
  return varnok::Rect(from, r.y, std::max(0, to - from), r.height);
}

bool PairComparator(const std::pair<varnok::Rect, int>& a, const std::pair<varnok::Rect, int>& b) {
  // Strictly greater, as a sort needs; windows of equal ink count as equivalent and the stable
  // sort leaves them in left-to-right order.
  return a.second > b.second;
}

void WholeNotesRecognizer::ComputeColumnSums(const CRLE& rle, const varnok::Rect& r, int k,
                                             Array<int, kMaxTriples>& sums, short* buffer) {
  if (k <= 0 || r.width < k || r.height <= 0) return;
  // One projection of r's columns; each strip sums k of them.
  if (rle.GetVerticalProjection(r, buffer) <= 0) std::fill(buffer, buffer + r.width, short(0));
  // The strip's sum is carried along instead of being added up anew: with k 2, columns 1, 2, 3, 4
  // give 3, then 5, then 7.
  int strip = 0;
  for (int c = 0; c < k; ++c) strip += buffer[c];
  for (int i = 0; i <= r.width - k; ++i) {
    if (!sums.push_back(strip)) return;
    // The last strip has no column after it; without the test this would read past the r.width
    // entries of the buffer.
    if (i + k < r.width) strip += buffer[i + k] - buffer[i];
  }
}

int WholeNotesRecognizer::Ink(const varnok::Rect& r) const {
  if (r.width <= 0 || r.height <= 0) return 0;
  if (m_buffer.size() < size_t(r.width)) m_buffer.resize(size_t(r.width));
  return std::max(0, m_page.GetRLE()->GetVerticalProjection(r, m_buffer.data()));
}

int WholeNotesRecognizer::PartScore(const varnok::Rect& r, int from, int to, bool side, int* total) const {
  const int h = r.height;
  int sum = 0;
  for (int q = 0; q < 4; ++q) {
    // Cutting at h * q / 4 leaves no row out when h is not a multiple of 4: height 10 is cut at 0,
    // 2, 5, 7 and 10.
    const int top = r.y + h * q / 4, bottom = r.y + h * (q + 1) / 4;
    const varnok::Rect strip(from, top, to - from, bottom - top);
    Array<int, kMaxTriples> sums;
    if (strip.width >= 2 && strip.height > 0) {
      if (m_buffer.size() < size_t(strip.width)) m_buffer.resize(size_t(strip.width));
      ComputeColumnSums(*m_page.GetRLE(), strip, 2, sums, m_buffer.data());
    }
    if (sums.empty()) continue;
    // Each quarter picks its own two columns, so a curved or leaning side still scores high. A
    // part less than two columns wide has no sums and adds 0.
    sum += side ? *std::max_element(sums.begin(), sums.end()) : *std::min_element(sums.begin(), sums.end());
  }
  if (total) *total = sum;
  // Two fully black columns in every quarter add up to 2 * h, which is 1000; with h 10, a sum of
  // 16 gives 800. The callers rule out a height of 0.
  return sum * 1000 / (2 * h);
}

int WholeNotesRecognizer::FindBlackSpaceBlack(const varnok::Rect& r, CLocStave&, int* split) const {
  const int w = r.width, h = r.height;
  if (h <= 3 || w <= 1) {
    if (split) *split = r.x + 1;
    return 0;
  }
  int leftTotal = 0, middleTotal = 0, rightTotal = 0;
  const int left = PartScore(r, r.x, r.x + (2 * w + 3) / 6, true, &leftTotal);
  // Returning here saves the projections of the other parts, as most of the cost is in reading the
  // page.
  if (left < 700) return 0;
  const int right = PartScore(r, r.x + (4 * w + 3) / 6, r.x + w, true, &rightTotal);
  if (right < 700) return 0;
  // The middle is measured over the central half, wider than the hole: at width 15 it is columns 4
  // to 10, while the sides are 0 to 4 and 10 to 14. The lightest column pair of each quarter
  // counts, so overlapping the sides does no harm.
  const int middle = PartScore(r, r.x + (w + 2) / 4, r.x + (3 * w + 2) / 4, false, &middleTotal);
  if (middle >= 500 || middleTotal > leftTotal || middleTotal > rightTotal) return 0;
  if (split) *split = r.x + (4 * w + 3) / 6;
  // Both sides have reached 700 by now, so a positive result means a match and 0 can stand for
  // none.
  return (left + right) / 2;
}

bool WholeNotesRecognizer::IsBlackBlack(const varnok::Rect& r, CLocStave&) const {
  const int w = r.width;
  if (r.height < 4 || w < 2) return false;
  return PartScore(r, r.x, r.x + (2 * w + 3) / 6, true, nullptr) >= 700 &&
         PartScore(r, r.x + (4 * w + 3) / 6, r.x + w, true, nullptr) >= 700;
}

void WholeNotesRecognizer::UpdateTriples(Triples& triples) const {
  if (triples.size() < 2) return;
  const int newest = triples.size() - 1;
  // A copy, because erasing may move the elements a reference would point to.
  const Triple n = triples[newest];
  // The windows of a band are equally wide, so the first one gives the distance for all: at width
  // 15, starts up to 4 columns apart are close.
  const int near = ComputeWhiteSpaceRect(triples[0].rect).width;
  auto close = [&](const Triple& t) { return std::abs(t.rect.x - n.rect.x) < near; };
  for (int i = 0; i < newest; ++i) {
    const Triple& t = triples[i];
    // On equal scores the one with less ink in its hole wins, and on a full tie the earlier one
    // stays.
    if (close(t) && (t.score > n.score || (t.score == n.score && t.middleBlack <= n.middleBlack))) {
      triples.erase(&triples[newest]);
      return;
    }
  }
  // The newest has beaten every close one, so those go. The index stays put after an erase since
  // the next triple has moved into its place.
  for (int i = 0; i < triples.size() - 1;) {
    if (close(triples[i])) triples.erase(&triples[i]);
    else ++i;
  }
}

bool WholeNotesRecognizer::PrepareBand(varnok::Rect& band, const CLocStave& stave) const {
  const int ww = WindowWidth(stave);
  // The band grows about its centre: 8 columns widened to 15 start 3 further left. This can push
  // it off the page, so the page test follows.
  if (band.width < ww) {
    band.x -= (ww - band.width) / 2;
    band.width = ww;
  }
  return ww > 0 && band.height > 0 && m_page.IsWithinPageBoundaries(band);
}

void WholeNotesRecognizer::RecognizeOnSpace(const varnok::Rect& area, CLocStave& stave, int level,
                                            std::vector<WholeNote>& found) const {
  varnok::Rect band = area;
  if (!PrepareBand(band, stave)) return;
  const int ww = WindowWidth(stave);
  // Ten thousand triples are too large for a worker's stack: one block per band.
  auto triples = std::make_unique<Triples>();
  for (int x = band.x; x + ww <= band.xEnd(); ++x) {
    const varnok::Rect window(x, band.y, ww, band.height);
    const int score = FindBlackSpaceBlack(window, stave, nullptr);
    if (score <= 0) continue;
    Triple t;
    t.rect = window;
    t.score = score;
    t.middleBlack = Ink(ComputeWhiteSpaceRect(window));
    if (!triples->push_back(t)) break;
    UpdateTriples(*triples);
  }
  // The network sees only the thinned-out windows, not every column's.
  for (const Triple& t : *triples) {
    const WholeNote note = RecognizeByNet(t.rect, level, stave, false);
    if (!note.empty()) found.push_back(note);
  }
}

void WholeNotesRecognizer::RecognizeOnLine(const varnok::Rect& area, CLocStave& stave, int level,
                                           std::vector<WholeNote>& found) const {
  varnok::Rect band = area;
  if (!PrepareBand(band, stave)) return;
  const int ww = WindowWidth(stave);
  std::vector<std::pair<varnok::Rect, int>> windows;
  for (int x = band.x; x + ww <= band.xEnd(); ++x) {
    const varnok::Rect window(x, band.y, ww, band.height);
    windows.emplace_back(window, Ink(window));
  }
  std::stable_sort(windows.begin(), windows.end(), PairComparator);
  std::vector<int> chosen;
  for (const auto& [window, ink] : windows) {
    bool near = false;
    for (int x : chosen) near = near || std::abs(window.x - x) <= ww / 2;
    // A dark window without two black sides is passed over before it is chosen, so it does not
    // block its neighbours.
    if (near || !IsBlackBlack(window, stave)) continue;
    // Chosen before the network answers: even a refused window keeps others within ww / 2 columns
    // from being tried.
    chosen.push_back(window.x);
    const WholeNote note = RecognizeByNet(window, level, stave, true);
    if (!note.empty()) found.push_back(note);
  }
}

WholeNotesRecognizer::WholeNote WholeNotesRecognizer::RecognizeByNet(const varnok::Rect& r, int level,
                                                                     const CLocStave& stave, bool onLine) const {
  // The network gets its own square cut around the window; the note keeps the window itself as its
  // rectangle.
  const varnok::Rect square = CLocNote::CreateRectForNet(r, LineDistance(stave));
  const varnok::Varnok* library = m_page.GetVarnok();
  if (!library || !m_page.IsWithinPageBoundaries(square)) return WholeNote();
  const varnok::SymbolData answer =
      onLine ? library->recognizeWholeNoteOnLine(square) : library->recognizeWholeNoteOnSpace(square);
  if (answer.type != varnok::Note1) return WholeNote();
  WholeNote note;
  note.rect = r;
  note.position = 136 - level;
  note.stave = stave.GetIndex();
  return note;
}

void WholeNotesRecognizer::Recognize(const varnok::Rect& input, std::vector<WholeNote>& found) {
  int index = -1;
  CLocStave* stave = m_page.GetLocStave(CRect(input.x, input.y, input.xEnd(), input.yEnd()), &index);
  if (!stave) return;
  const int d = LineDistance(*stave);
  // Tested before the area is widened, so the margin cannot lift a narrow speck over the limit, 8
  // columns at distance 10.
  if (input.width < (3 * d + 2) / 4) return;
  varnok::Rect area = input;
  const int dx = (d + 2) / 4, dy = (d + 4) / 8;
  area.x -= dx;
  area.width += 2 * dx;
  area.y -= dy;
  area.height += 2 * dy;
  m_page.FitToBoundaries(area);
  if (area.width <= 0 || area.height <= 0) return;
  const StaveVCut cut = CutAt(*stave, (2 * area.x + area.width - 1) / 2);
  if (cut.lineCount <= 0) return;
  // From the space above the top line to the space below the bottom one: levels -1 to 9 for five
  // lines.
  for (int level = -1; level <= 2 * Lines(cut) - 1; ++level) {
    const int y = stavecut::GetLevel(cut, level);
    if (y < area.y || y > area.bottom()) continue;
    const int top = stavecut::GetLevel(cut, level - 1), bottom = stavecut::GetLevel(cut, level + 1);
    // The band reaches from the level above to the level below, both rows included: with lines at
    // 100 and 110, level 1 gets rows 100 to 110, 11 high.
    const varnok::Rect band(area.x, top, area.width, bottom - top + 1);
    if (level % 2 == 0) RecognizeOnLine(band, *stave, level, found);
    else RecognizeOnSpace(band, *stave, level, found);
  }
}

void WholeNotesRecognizer::RecognizeUsingMiddle(const varnok::Rect& line, CLocStave& stave, int level,
                                                std::vector<WholeNote>& found) {
  const int d = LineDistance(stave);
  if (line.width < (3 * d + 2) / 4) return;
  const StaveVCut cut = CutAt(stave, (2 * line.x + line.width - 1) / 2);
  if (cut.lineCount <= 0) return;
  // The cut supplies only the height here; the rows come from the line itself, and level decides
  // just the kind of search and the note's position.
  const int height = stavecut::GetLevel(cut, 2) - stavecut::GetLevel(cut, 0) + 1;
  const int middle = (2 * line.y + line.height - 1) / 2;
  const varnok::Rect band(line.x, middle - height / 2, line.width, height);
  if (level % 2 == 0) RecognizeOnLine(band, stave, level, found);
  else RecognizeOnSpace(band, stave, level, found);
}
