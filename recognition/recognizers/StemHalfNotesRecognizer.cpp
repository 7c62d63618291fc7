// Open noteheads along a stem confirmed by the stem-note networks; see
// StemHalfNotesRecognizer.h.
#include "recognition/recognizers/StemHalfNotesRecognizer.h"

#include <algorithm>
#include <vector>

#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/recognizers/LedgerLinesRecognizer.h"
#include "recognition/recognizers/StaveCutGeometry.h"
#include "varnok/Varnok.h"

namespace {

// CRect keeps exclusive right and bottom edges while varnok::Rect keeps a size, so left 50 and
// right 54 become width 4, and ToCRect restores the same edges.
varnok::Rect ToVarnok(const CRect& r) { return varnok::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
CRect ToCRect(const varnok::Rect& r) { return CRect(r.x, r.y, r.xEnd(), r.yEnd()); }

}  // namespace

// Both orders must stay strict: std::nth_element requires that, and a <= here would break its
// contract on equal sizes.
bool CompareWidth(const CSize& a, const CSize& b) { return a.cx < b.cx; }
bool CompareHeight(const CSize& a, const CSize& b) { return a.cy < b.cy; }

StemHalfNotesRecognizer::StemHalfNotesRecognizer(const CLocStem& stem, const CLocStem::TNoteTry* first,
                                                 const CLocStem::TNoteTry* last, CLocStaveParams& params)
    : m_stem(stem), m_params(params), m_first(first), m_last(last) {}

int StemHalfNotesRecognizer::LineDistance() const { return m_params.GetLineDistance(); }

// With outer lines at y 100 and 140 the stem has to start above 60 and end below 180. A cut
// without five lines, which includes a missing stave, gives false, so the search goes on.
bool StemHalfNotesRecognizer::CrossesTheStaveFarOnBothSides() const {
  const CRect& stem = m_stem.m_rcStem;
  const StaveVCut cut = CutAt((stem.left + stem.right) / 2);
  if (cut.lineCount != 5) return false;
  const int height = cut.y[4] - cut.y[0];
  return stem.top < cut.y[0] - height && stem.bottom > cut.y[4] + height;
}

// A missing stave description is reported as 0 lines, which the callers test before they read
// cut.y.
StaveVCut StemHalfNotesRecognizer::CutAt(int x) const {
  StaveVCut cut{};
  cut.x = x;
  cut.lineCount = 5;
  const StaveDescr* stave = m_params.GetStaveDescr();
  if (!stave) {
    cut.lineCount = 0;
    return cut;
  }
  PageDescr* none = nullptr;
  CStaffCuts(none).GetStaveCutForDescr(cut, *stave);
  return cut;
}

// The sureties are cleared but the caller's list is not, so the two match index by index when the
// list comes in empty. The stave goes first; a pitch found there is refused on the ledger lines.
void StemHalfNotesRecognizer::Recognize(Found& found) {
  m_sureties.clear();
  if (CrossesTheStaveFarOnBothSides()) return;
  const Info info = ComputeInfo();
  RecognizeOnStaves(info, found);
  RecognizeOnLedgerLines(info, found);
}

StemHalfNotesRecognizer::Info StemHalfNotesRecognizer::ComputeInfo() const {
  Info info;
  const CSize median = ComputeMedianSize();
  info.medianWidth = median.cx;
  info.medianHeight = median.cy;
  CalculateBeamExcludeAreas(info.beamAreas);
  // Half a line distance, rounded up: 17 gives 9. A head's centre may lie that far past the stem's
  // end and still pass CheckYCorrectness.
  const int half = (LineDistance() + 1) / 2;
  info.stemArea = ToVarnok(m_stem.m_rcStem);
  info.stemArea.y -= half;
  info.stemArea.height += 2 * half;
  return info;
}

CSize StemHalfNotesRecognizer::ComputeMedianSize() const {
  std::vector<CSize> sizes;
  for (const CLocStem::TNoteTry* t = m_first; t != m_last && sizes.size() < size_t(CLocStem::kMaxNoteTries); ++t)
    sizes.emplace_back(t->m_rc.Width(), t->m_rc.Height());
  // A zero size makes empty boxes, which Recognize refuses, so the ledger line walk finds nothing
  // without candidates.
  if (sizes.empty()) return CSize(0, 0);
  const auto middle = sizes.begin() + ptrdiff_t(sizes.size() / 2);
  // The width has to be read before the second nth_element reorders the same vector, and the two
  // medians may come from different candidates. Widths 10, 12, 14 and 20 give index 2, so 14.
  std::nth_element(sizes.begin(), middle, sizes.end(), CompareWidth);
  const int width = middle->cx;
  std::nth_element(sizes.begin(), middle, sizes.end(), CompareHeight);
  return CSize(width, middle->cy);
}

// The direction is used as the index, so areas needs room for both ends. An end without a beam
// gets an empty rectangle, which CheckYCorrectness skips.
void StemHalfNotesRecognizer::CalculateBeamExcludeAreas(varnok::Rect* areas) const {
  const int half = (LineDistance() + 1) / 2;
  for (CLocStem::TVertDirection end : {CLocStem::kUp, CLocStem::kDown}) {
    varnok::Rect r = m_stem.GetStemPartAdjacentToBeam(end, CLocStem::THorzDirection(2));
    if (r.width != 0 && r.height != 0) {
      r.y -= half;
      r.height += 2 * half;
    } else {
      r = varnok::Rect(0, 0, 0, 0);
    }
    areas[end] = r;
  }
}

// Limits are inclusive and x plays no part: an area next to a beam bars its rows on both sides of
// the stem.
bool StemHalfNotesRecognizer::CheckYCorrectness(int y, const Info& info) const {
  for (const varnok::Rect& a : info.beamAreas)
    if (a.width > 0 && a.height > 0 && a.y <= y && y <= a.bottom()) return false;
  return info.stemArea.y <= y && y <= info.stemArea.bottom();
}

void StemHalfNotesRecognizer::RecognizeOnLevel(int level, int y, const Info& info, Found& found) const {
  if (!CheckYCorrectness(y, info)) return;
  const int w = info.medianWidth, h = info.medianHeight;
  const CRect& stem = m_stem.m_rcStem;
  const int top = y - h / 2;
  const varnok::Rect boxes[2] = {varnok::Rect(stem.left - w, top, w, h), varnok::Rect(stem.right, top, w, h)};
  for (int side = 0; side < 2; ++side) {
    varnok::Rect box = boxes[side];
    for (int attempt = 0; attempt < 2; ++attempt) {
      // With a stem from 50 to 54 and width 20, the left box 30 to 50 moves to 34 to 54 and the
      // right box 54 to 74 moves to 50 to 70.
      if (attempt == 1) {
        // Once more, moved by the stem's width onto the stem.
        if (2 * box.x + box.width < 2 * stem.left) box.x += stem.right - box.xEnd();
        else box.x -= box.x - stem.left;
      }
      CLocStem::TNoteTry candidate;
      candidate.m_rc = ToCRect(box);
      candidate.m_eSide = side;
      // Pitch falls as the level grows: the top line, level 0, is 136 and the bottom line, level
      // 8, is 128.
      candidate.m_nPitch = 136 - level;
      CLocNote note(m_stem.m_pLocPage);
      // Success ends this side even if the network refused the head. The other side still gets its
      // turn, but after a find its boxes are refused because the pitch is taken.
      if (Recognize(candidate, note, found)) break;
    }
  }
}

bool StemHalfNotesRecognizer::Recognize(const CLocStem::TNoteTry& candidate, CLocNote& note, Found& found) const {
  const CLocPage* page = m_stem.m_pLocPage;
  if (!page) return false;
  const varnok::Rect box = ToVarnok(candidate.m_rc);
  if (box.width <= 0 || box.height <= 0 || !page->IsWithinPageBoundaries(box)) return false;
  if (m_stem.HasNote(candidate.m_nPitch) || OverlapsOtherNote(box)) return false;
  // A position this run has already given a head is taken as well.
  for (const CLocStem::TNoteTry& f : found)
    if (f.m_nPitch == candidate.m_nPitch) return false;
  note.Recognize(1 - candidate.m_eSide, candidate.m_nPitch, candidate.m_rc, m_params);
  // Either flag is enough to go on, so a head that merely looked open still reaches the network.
  if (!note.m_recognized && !note.m_lookedOpen) return false;
  const varnok::Rect narrowed = AdjustRectWidth(ToVarnok(note.m_notehead));
  // The stem-note networks learnt half-note heads in windows of their own
  // size, so they are asked with the head's window, not a square three
  // spaces wide.
  const varnok::Rect window = note.HeadWindowForNet(m_params);
  if (!page->IsWithinPageBoundaries(window)) return true;
  double surety = 0;
  // 136 is even, so 136 - level keeps the level's parity: even pitches are lines, odd ones spaces.
  if (!RecognizeUsingNet(window, candidate.m_nPitch % 2 == 0, &surety)) return true;
  // Both lists hold kMaxFound entries and are filled together below, so one check keeps them
  // paired.
  if (found.full()) return true;
  CLocStem::TNoteTry head;
  head.m_rc = ToCRect(narrowed);
  // The side follows from where the narrowed head lies, not from the candidate, whose box may have
  // been moved onto the stem.
  head.m_eSide = narrowed.middlePoint().x >= m_stem.m_rcStem.left ? CLocStem::kRight : CLocStem::kLeft;
  head.m_nPitch = candidate.m_nPitch;
  found.push_back(head);
  m_sureties.push_back(surety);
  return true;
}

// The edge towards the stem stays fixed. With d 10 and a stem from 50 to 54, a head from 28 to 52
// becomes 42 to 52.
varnok::Rect StemHalfNotesRecognizer::AdjustRectWidth(const varnok::Rect& r) const {
  const int d = LineDistance();
  const CRect& stem = m_stem.m_rcStem;
  // Doubled coordinates: the centres of the head and the stem.
  if (2 * r.x + r.width >= stem.left + stem.right) return varnok::Rect(r.x, r.y, d, r.height);
  return varnok::Rect(r.xEnd() - d, r.y, d, r.height);
}

// An overlap of 20 in a smaller area of 100 gives 200 and counts; 19 gives 190 and does not. Empty
// rectangles are skipped, which also avoids dividing by zero.
bool StemHalfNotesRecognizer::OverlapsOtherNote(const varnok::Rect& r) const {
  for (int i = 0; i < m_stem.GetNoteCount(); ++i) {
    const varnok::Rect n = ToVarnok(m_stem.GetLocNote(i).m_notehead);
    const long smaller = std::min(long(n.width) * n.height, long(r.width) * r.height);
    if (smaller <= 0) continue;
    if (long(r.intersectionArea(n)) * 1000 / smaller > 199) return true;
  }
  return false;
}

// Without a library surety stays untouched; otherwise it is written before the type is checked, so
// a refusal sets it too.
bool StemHalfNotesRecognizer::RecognizeUsingNet(const varnok::Rect& square, bool onLine, double* surety) const {
  const varnok::Varnok* library = m_stem.m_pLocPage ? m_stem.m_pLocPage->GetVarnok() : nullptr;
  if (!library) return false;
  const varnok::SymbolData answer =
      onLine ? library->recognizeStemNoteOnLine(square) : library->recognizeStemNoteOnSpace(square);
  if (surety) *surety = answer.surety;
  return answer.type == varnok::NoteheadHalf;
}

// The candidates themselves are tried first, then the levels outside their span. Candidates on
// levels 2 and 4 leave the levels up to 1 and from 5 on to the two loops.
void StemHalfNotesRecognizer::RecognizeOnStaves(const Info& info, Found& found) const {
  if (m_first == m_last) return;
  const CRect& stem = m_stem.m_rcStem;
  const StaveVCut cut = CutAt((stem.left + stem.right) / 2);
  if (cut.lineCount != 5) return;
  int smallest = 10, largestPlusOne = -1;
  for (const CLocStem::TNoteTry* t = m_first; t != m_last; ++t) {
    // Pitches 137 to 127 are levels -1 to 9, the stave with one space beyond each outer line.
    if (t->m_nPitch < 127 || t->m_nPitch > 137) continue;
    CLocNote note(m_stem.m_pLocPage);
    Recognize(*t, note, found);
    const int level = 136 - t->m_nPitch;
    smallest = std::min(smallest, level);
    largestPlusOne = std::max(largestPlusOne, level + 1);
  }
  // The nearest level can lie just outside the widened stem; RecognizeOnLevel checks its row again
  // and drops it.
  const int top = std::max(-1, stavecut::GetNearestLevel(cut, info.stemArea.y));
  for (int level = top; level < smallest; ++level) RecognizeOnLevel(level, stavecut::GetLevel(cut, level), info, found);
  const int bottom = std::min(10, stavecut::GetNearestLevel(cut, info.stemArea.bottom()) + 1);
  for (int level = largestPlusOne; level < bottom; ++level)
    RecognizeOnLevel(level, stavecut::GetLevel(cut, level), info, found);
}

void StemHalfNotesRecognizer::RecognizeOnLedgerLines(const Info& info, Found& found) {
  const CLocPage* page = m_stem.m_pLocPage;
  if (!page) return;
  const CRect& stem = m_stem.m_rcStem;
  // A strip about three line distances wide: d 10 gives reach 15 and 31 columns, xTo being
  // exclusive. It is not clipped, so a strip leaving the page ends the ledger search.
  const int cx = (stem.left + stem.right) / 2, reach = (3 * LineDistance() + 1) / 2;
  const int xFrom = cx - reach, xTo = cx + reach + 1;
  if (xFrom < 0 || xTo > page->GetWidth()) return;
  const StaveVCut cut = CutAt(cx);
  const int lines = std::clamp<int>(cut.lineCount, 0, kMaxCutLines);
  if (lines < 1) return;
  const LedgerLinesRecognizer ledgers(*page);
  std::vector<LedgerGroup> groups;
  if (stem.top <= cut.y[0]) ledgers.Recognize(xFrom, xTo, true, m_params, groups);
  // The stem's bottom is exclusive, so its last row is bottom - 1.
  if (stem.bottom - 1 >= cut.y[lines - 1]) ledgers.Recognize(xFrom, xTo, false, m_params, groups);
  for (const LedgerGroup& g : groups) RecognizeOnLedgerGroupArea(g, cut, info, found);
}

void StemHalfNotesRecognizer::RecognizeOnLedgerGroupArea(const LedgerGroup& group, const StaveVCut& cut,
                                                         const Info& info, Found& found) {
  if (group.lines.empty()) return;
  const int lines = std::clamp<int>(cut.lineCount, 1, kMaxCutLines);
  auto row = [](const varnok::Rect& r) { return (2 * r.y + r.height - 1) / 2; };
  const int first = row(group.lines.front());
  const bool below = first > cut.y[0];
  const int step = below ? 1 : -1;
  // Half the gap between the outer stave line and the first ledger line, used for the space beyond
  // the last ledger line: 140 and 151 give 5.
  const int extra = below ? (first - cut.y[lines - 1]) / 2 : (cut.y[0] - first) / 2;
  // Starts on the space next to the outer line, which RecognizeOnStaves covers. On five lines the
  // first ledger line below becomes level 10 and its space 11; above they are -2 and -3.
  int level = below ? 2 * lines - 1 : -1;
  for (size_t i = 0; i < group.lines.size(); ++i) {
    const int y = row(group.lines[i]);
    level += step;
    RecognizeOnLevel(level, y, info, found);
    level += step;
    const int space = i + 1 < group.lines.size() ? y + (row(group.lines[i + 1]) - y) / 2 : y + step * extra;
    RecognizeOnLevel(level, space, info, found);
  }
}
