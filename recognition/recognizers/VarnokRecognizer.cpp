/*
 * Sorts rectangles of ink into text, badly sized and recognisable ones, asks the library's network
 * about the last kind, and puts the sure answers on the page as rests, accidentals and pedal
 * marks. run() passes the rectangles from list to list, and most of these lists hold pointers into
 * m_input, m_corrected or the symbols owned by m_sure, so an owning list must not change once a
 * later stage has read it. insertSymbolsToLocPage() works on m_sure and so comes after run(). The
 * note and time signature operations check a symbol against its stave in the same way but are not
 * called by either. LibraryPass::Run shows the whole order: staff lines, setters, run, insertion.
 */
#include "recognition/recognizers/VarnokRecognizer.h"

#include <algorithm>
#include <cmath>

#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/recognizers/FloodFill.h"
#include "recognition/recognizers/StaffLinesLocalizer.h"
#include "recognition/recognizers/StaveCutGeometry.h"
#include "recognition/recognizers/VarnokUtil.h"
#include "varnok/Varnok.h"

namespace {

constexpr unsigned char kInk = 0, kPaper = 255;
// The lowest surety that counts as sure; exactly 0.5 is enough.
constexpr float kSure = 0.5f;

// Sets the samples of the rectangle that lie on the image.
void Paint(varnok::Image& image, const varnok::Rect& r, unsigned char value) {
  // Clipping to the image lets callers pass rectangles that hang over an edge. One wholly outside
  // leaves an empty range, and nothing is written.
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.xEnd(), image.getWidth()), y1 = std::min(r.yEnd(), image.getHeight());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) *image.data(x, y, 0) = value;
}

bool SameRect(const varnok::Rect& a, const varnok::Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

// The page, the images and the staff lines are given through the setters before run(); without
// them the stages fall back to weaker behaviour, such as skipping the text tests.
VarnokRecognizer::VarnokRecognizer(const varnok::Varnok* library) : m_library(library) {}

VarnokRecognizer::VarnokRecognizer(const varnok::Varnok* library, std::shared_ptr<varnok::Image> source,
                                   const varnok::Image* symbols, CLocPage* page, const CQZOcr* ocr)
    : m_library(library), m_source(std::move(source)), m_symbols(symbols), m_page(page), m_ocr(ocr) {}

VarnokRecognizer::~VarnokRecognizer() = default;

// Empties the results and the call counter but keeps the library, page, images and staff lines, so
// one object can run again with the same setup.
void VarnokRecognizer::clear() {
  m_input.clear();
  m_inside.clear();
  m_earlyText.clear();
  m_candidates.clear();
  m_corrected.clear();
  m_lateText.clear();
  m_sizeRejected.clear();
  m_toRecognise.clear();
  m_unsure.clear();
  m_sure.clear();
  m_rejected.clear();
  m_inserted.clear();
  m_networkCalls = 0;
}

// Each stage reads the list the one before it filled, so the order is fixed. previous must be
// another object: clear() has emptied this one's results before process() looks for answers to
// reuse.
void VarnokRecognizer::run(const std::vector<varnok::Rect>& rects, const VarnokRecognizer* previous) {
  clear();
  m_input = rects;
  removeOutside();
  removeRecognizedAsText();
  correct();
  preprocess();
  process(previous);
}

void VarnokRecognizer::removeOutside() {
  // Without a source image both limits are 0, and every rectangle of positive size is dropped.
  const int w = m_source ? m_source->getWidth() : 0, h = m_source ? m_source->getHeight() : 0;
  // The pointers kept are to the elements of m_input, which therefore stays untouched until the
  // next clear().
  for (const varnok::Rect& r : m_input)
    if (r.x >= 0 && r.y >= 0 && r.x + r.width <= w && r.y + r.height <= h) m_inside.push_back(&r);
}

// Without a page nothing counts as text and all rectangles become candidates.
void VarnokRecognizer::removeRecognizedAsText() {
  for (const varnok::Rect* r : m_inside)
    (m_page && m_page->IsText(*r) ? m_earlyText : m_candidates).push_back(r);
}

void VarnokRecognizer::correct() {
  // Without staff lines or a symbols image there is nothing to erase or to grow in, so the
  // candidates pass unchanged, in their input order and with any duplicates.
  if (!m_staffLines || !m_symbols) {
    for (const varnok::Rect* r : m_candidates) m_corrected.push_back(*r);
    return;
  }
  // What the clean-up left of the staff lines goes from a private copy, so
  // that only the lines painted back round a symbol join its parts.
  varnok::Image image(*m_symbols);
  for (int s = 0; s < CLocPage::kMaxStaves; ++s)
    for (int l = 0; l < m_staffLines->getNStaffLines(s); ++l)
      for (const varnok::Rect& segment : m_staffLines->getLine(s, l)) Paint(image, segment, kPaper);
  // The fill works on the copy from which the lines are gone. findMbr paints pieces of line back
  // into that same copy, and they stay there for the candidates that follow.
  orkenna::FloodFill fill(image);
  // m_corrected is kept sorted by this order throughout, which the binary search below depends on.
  const auto byXThenY = [](const varnok::Rect& a, const varnok::Rect& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  };
  for (const varnok::Rect* r : m_candidates) {
    const varnok::Rect mbr = findMbr(*r, fill, image);
    // Finds the first entry not before mbr: with (8,9), (10,2) and (12,0) in the list, a corner at
    // (10,5) goes in front of (12,0).
    auto at = std::lower_bound(m_corrected.begin(), m_corrected.end(), mbr, byXThenY);
    // Rectangles with the same corner lie together; one equal in all four
    // fields makes the new one a duplicate.
    bool duplicate = false;
    for (auto it = at; it != m_corrected.end() && it->x == mbr.x && it->y == mbr.y; ++it)
      if (SameRect(*it, mbr)) duplicate = true;
    // An insertion can move the elements, so pointers into m_corrected are first taken in
    // preprocess(), when the list is complete.
    if (!duplicate) m_corrected.insert(at, mbr);
  }
}

// Grows a candidate to the whole connected symbol by turns of filling and painting back the staff
// lines it touches, since erasing the lines may have split it.
varnok::Rect VarnokRecognizer::findMbr(const varnok::Rect& rect, orkenna::FloodFill& floodFill,
                                       varnok::Image& image) const {
  const varnok::Point seed = orkenna::FloodFill::FindBlackPointFromTop(image, rect);
  // No ink is left in the rectangle once the lines are gone. The negative size falls under the
  // minimum in isTooSmallOrTooLarge, so the marker is not sent to the network, and several of them
  // collapse into one as duplicates.
  if (seed.x < 0 || seed.y < 0) return varnok::Rect(-1, -1, -1, -1);
  const CLocStave* stave = staveOf(VarnokUtil::toCRect(rect), nullptr);
  const int H = stave ? stave->GetParams().GetStaveHeight() : 0;
  // Without a stave there is no measure for the search area, so the rectangle stays as it came.
  if (H <= 0) return rect;
  // A stave height wide and two high round the seed, kept on the image
  // sideways.
  int left = seed.x - H / 2, right = left + H - 1;
  // With the seed at x = 100 and H = 41 the columns run from 80 to 120. Near an edge the area gets
  // narrower; it is not shifted.
  left = std::max(left, 0);
  right = std::min(right, image.getWidth() - 1);
  const varnok::Rect area(left, seed.y - H, right - left + 1, 2 * H);
  varnok::Rect current = rect;
  // Painted lines can connect more ink, so the fill is repeated until its rectangle stops changing
  // or touches no line. The first pass must redraw even when the fill returns the input rectangle,
  // because no line has been painted for it yet. The growth ends because ink is only added and the
  // area is fixed.
  for (bool first = true;; first = false) {
    const varnok::Rect found = floodFill.run(seed, &area);
    const bool redrawn = (first || !SameRect(found, current)) && redrawAdjacentLines(found, image);
    current = found;
    if (!redrawn) break;
  }
  return current;
}

// Returns whether a line segment touches the rectangle, not whether a sample changed. A second
// call on the same rectangle gives true again, which is why findMbr compares rectangles before
// calling.
bool VarnokRecognizer::redrawAdjacentLines(const varnok::Rect& rect, varnok::Image& image) const {
  if (!m_staffLines) return false;
  // One row more above and below catches lines that lie directly against the symbol: rows 50 to 59
  // are tested as 49 to 60.
  const varnok::Rect grown(rect.x, rect.y - 1, rect.width, rect.height + 2);
  bool any = false;
  const auto staves = m_staffLines->findStavesIntersectedByRect(grown);
  // Both ends of the range count, here and in the segment loop below; a range whose first exceeds
  // its second runs no pass.
  for (int s = staves.first; s <= staves.second; ++s)
    for (int l = 0; l < m_staffLines->getNStaffLines(s); ++l) {
      const std::vector<varnok::Rect>& line = m_staffLines->getLine(s, l);
      const auto part = StaffLinesLocalizer::getLinePart(line, {grown.x, grown.right()});
      for (int i = part.first; i <= part.second; ++i) {
        const varnok::Rect& segment = line[size_t(i)];
        // The part of the line was chosen by columns alone, so its rows are still to be tested; a
        // sloping or distant line can miss the rectangle.
        if (!segment.intersects(grown)) continue;
        // Only the columns of the symbol's rectangle are painted.
        const int x0 = std::max(segment.x, rect.x), x1 = std::min(segment.xEnd(), rect.xEnd());
        if (x1 > x0) Paint(image, varnok::Rect(x0, segment.y, x1 - x0, segment.height), kInk);
        any = true;
      }
    }
  return any;
}

void VarnokRecognizer::preprocess() {
  for (const varnok::Rect& r : m_corrected) {
    // Text is tested a second time because a corrected rectangle can differ from the candidate
    // that passed the first test.
    if (m_page && m_page->IsText(r))
      m_lateText.push_back(&r);
    else if (isTooSmallOrTooLarge(r))
      m_sizeRejected.push_back(&r);
    else
      m_toRecognise.push_back(&r);
  }
}

// With a line distance of 10, widths from 6 to 54 and heights from 6 to 99 pass. Without a stave d
// is 0 and the width tests reject every rectangle.
bool VarnokRecognizer::isTooSmallOrTooLarge(const varnok::Rect& rect) const {
  const CLocStave* stave = staveOf(VarnokUtil::toCRect(rect), nullptr);
  const int d = stave ? stave->GetParams().GetLineDistance() : 0;
  return int(0.5 * d) >= rect.height || int(0.5 * d) >= rect.width || int(5.5 * d) <= rect.width ||
         10 * d <= rect.height;
}

// Gives each rectangle exactly one entry, in m_sure or m_unsure, and keeps the order of
// m_toRecognise.
void VarnokRecognizer::process(const VarnokRecognizer* previous) {
  for (const varnok::Rect* r : m_toRecognise) {
    if (previous) {
      bool reused = false;
      // An answer is reused only for a rectangle equal in all four fields; a shift of one sample
      // means a new network call.
      for (const auto* list : {&previous->m_sure, &previous->m_unsure}) {
        for (const auto& s : *list)
          if (SameRect(s->rect, *r)) {
            // A copy of its own keeps the two recognisers' results independent, and it goes into
            // the same list it had before, without a new test of its surety.
            auto copy = std::make_shared<varnok::SymbolData>(s->rect, s->type, s->surety);
            (list == &previous->m_sure ? m_sure : m_unsure).push_back(copy);
            reused = true;
            break;
          }
        if (reused) break;
      }
      if (reused) continue;
    }
    std::shared_ptr<varnok::SymbolData> result;
    if (m_library) {
      // Counts the questions put to the network; reused answers do not add to it.
      ++m_networkCalls;
      result = m_library->recognizeSymbol(*r);
    }
    // No library or no answer becomes an unsure "no symbol", so the lists below never hold a null
    // pointer.
    if (!result) result = std::make_shared<varnok::SymbolData>(*r, varnok::NoSymbol, 0.0f);
    // A NaN surety is not sure either.
    (result->surety >= kSure ? m_sure : m_unsure).push_back(result);
  }
}

// Null without a page or a stave, and index is then -1 whatever the page wrote. A result that is
// not null therefore also proves that m_page is set.
CLocStave* VarnokRecognizer::staveOf(const CRect& rect, int* index) const {
  int i = -1;
  CLocStave* stave = m_page ? m_page->GetLocStave(rect, &i) : nullptr;
  if (index) *index = stave ? i : -1;
  return stave;
}

// False means the stave has no description or the page no cuts. True does not promise that lines
// were found at the column, which is why the rest and pedal tests look at lineCount themselves.
bool VarnokRecognizer::cutAt(const CLocStave& stave, int x, StaveVCut& cut) const {
  const StaveDescr* descr = stave.GetParams().GetStaveDescr();
  if (!descr || !m_page || !m_page->GetStaffCuts()) return false;
  cut = StaveVCut{};
  // The column is the question put to the cuts, so it must be set after the reset and before the
  // call.
  cut.x = x;
  m_page->GetStaffCuts()->GetStaveCutForDescr(cut, *descr);
  return true;
}

// Each symbol of m_sure ends up in either m_inserted or m_rejected. Rests and pedal marks are
// settled at once; accidentals are collected and placed after the loop.
void VarnokRecognizer::insertSymbolsToLocPage() {
  m_rejected.clear();
  m_inserted.clear();
  std::vector<AccidentalRecord> accidentals;
  for (const auto& s : m_sure) {
    const varnok::Rect& r = s->rect;
    // Both anchors lie on the right edge, the side of the note. For y = 100 and height 30 the
    // middle is row 114 and the two-thirds point row 119; flats use the lower one because their
    // bowl, which marks the pitch, sits low in the sign.
    const CPoint middle(r.x + r.width - 1, (2 * r.y + r.height - 1) / 2);
    const CPoint twoThirds(r.x + r.width - 1, r.y + (2 * r.height) / 3 - 1);
    bool done = false;
    switch (s->type) {
      case varnok::Rest1:
      case varnok::Rest2:
      case varnok::Rest4:
      case varnok::Rest8:
      case varnok::Rest16:
      case varnok::Rest32:
      case varnok::Rest64:
      case varnok::Rest128:
        done = insertRestToLocPage(*s);
        break;
      case varnok::AccSharp:
        accidentals.emplace_back(s.get(), 0x80ul, middle);
        // Leaves the loop body early, because insertAccidentals files the symbol; falling through
        // would list it as rejected as well.
        continue;
      case varnok::AccFlat:
        accidentals.emplace_back(s.get(), 0x20ul, twoThirds);
        continue;
      case varnok::AccNatural:
        accidentals.emplace_back(s.get(), 0x08ul, middle);
        continue;
      case varnok::AccDoubleFlat:
        accidentals.emplace_back(s.get(), 0x30ul, twoThirds);
        continue;
      case varnok::AccDoubleSharp:
        accidentals.emplace_back(s.get(), 0xC0ul, middle);
        continue;
      case varnok::PedalDown:
        done = insertPedalDownToLocPage(*s);
        break;
      case varnok::PedalUp:
        done = insertPedalUpToLocPage(*s);
        break;
      // Types without a case, notes and time signatures among them, are left as not done and go to
      // m_rejected.
      default:
        break;
    }
    (done ? m_inserted : m_rejected).push_back(s.get());
  }
  insertAccidentals(accidentals);
}

// Whole and half rests are both small blocks, so the place between two staff lines decides which
// one it is. info is filled only on success.
bool VarnokRecognizer::verifyRest1OrRest2(const varnok::SymbolData& symbol, RestInfo& info) const {
  const varnok::Rect& r = symbol.rect;
  int index = -1;
  const CLocStave* stave = staveOf(VarnokUtil::toCRect(r), &index);
  if (!stave) return false;
  StaveVCut cut;
  if (!cutAt(*stave, (2 * r.x + r.width - 1) / 2, cut) || cut.lineCount != 5) return false;
  const int l1 = stavecut::GetLine(cut, 1), l2 = stavecut::GetLine(cut, 2);
  // The two lines must be in order, or the gap measured below has no meaning.
  if (!(l1 < l2)) return false;
  const int d = stave->GetParams().GetLineDistance();
  const int top = r.y, bottom = r.bottom();
  // Rows shared by the block and the space, both ends counted. Lines at 110 and 120 and a block on
  // rows 108 to 115 share 6 of 8 rows, 0.75, which passes the limit of 0.7.
  const int overlap = std::max(0, std::min(bottom, l2) - std::max(top, l1) + 1);
  if (d < r.height || 2 * d < r.width || r.height >= r.width || double(overlap) / r.height < 0.7) return false;
  info.stave = index;
  info.rect = VarnokUtil::toCRect(r);
  // Sitting on the middle line is a half rest, hanging from the line above
  // it a whole rest, whatever the network named.
  info.duration = l2 - bottom <= top - l1 ? 3 : 2;
  return true;
}

// Checks the size in line distances and the place in the stave before adding. The duration codes
// go up by one per halving, from 2 for a whole rest to 9 for a 128th.
bool VarnokRecognizer::insertRestToLocPage(const varnok::SymbolData& symbol) {
  if (!m_page) return false;
  const CRect rect = VarnokUtil::toCRect(symbol.rect);
  int index = -1;
  const CLocStave* stave = staveOf(rect, &index);
  if (!stave) return false;
  const int d = stave->GetParams().GetLineDistance();
  const int height = symbol.rect.height, width = symbol.rect.width;
  int duration = 0;
  switch (symbol.type) {
    case varnok::Rest1:
    case varnok::Rest2: {
      RestInfo info;
      if (!verifyRest1OrRest2(symbol, info)) return false;
      // The code comes from the block's position, so a symbol named Rest1 can be added as a half
      // rest and the other way round.
      duration = info.duration;
      break;
    }
    case varnok::Rest4:
      if (!(height > 1.5 * d && width > d / 2 && stave->Contains(rect, d / 2))) return false;
      duration = 4;
      break;
    case varnok::Rest8:
      if (!(height > 1.5 * d && stave->Contains(rect, d / 2))) return false;
      duration = 5;
      break;
    case varnok::Rest16:
      if (!(stave->Contains(rect, d / 2) && height > 2 * d)) return false;
      duration = 6;
      break;
    case varnok::Rest32:
    case varnok::Rest64:
    case varnok::Rest128:
      if (!(stave->Contains(rect, 0) && height > 2 * d)) return false;
      // Needs the three types to follow each other in the enumeration: Rest32 gives 7, Rest64
      // gives 8, Rest128 gives 9.
      duration = 7 + (symbol.type - varnok::Rest32);
      break;
    default:
      return false;
  }
  m_page->m_mgrRest.Add(index, rect, duration, varnok::NoSymbol);
  return true;
}

namespace {

// The pedal mark's place and size against its stave: below the bottom line
// at its centre column, narrower and lower than the stave, taller than a
// space.
bool PedalFits(const varnok::Rect& r, const StaveVCut& cut, int d, int H) {
  if (cut.lineCount <= 0) return false;
  // The count is capped at the size of the cut's array before it is used as an index; five lines
  // read entry 4.
  const int bottomLine = cut.y[std::min<int>(cut.lineCount, kMaxCutLines) - 1];
  return r.y > bottomLine && r.width < H && r.height < H && r.height > d;
}

}  // namespace

bool VarnokRecognizer::insertPedalDownToLocPage(const varnok::SymbolData& symbol) {
  if (!m_page) return false;
  const CRect rect = VarnokUtil::toCRect(symbol.rect);
  int index = -1;
  const CLocStave* stave = staveOf(rect, &index);
  StaveVCut cut;
  // For an even width this is the left of the two middle columns: x = 100 and width 10 give 104.
  if (!stave || !cutAt(*stave, (2 * symbol.rect.x + symbol.rect.width - 1) / 2, cut)) return false;
  const CLocStaveParams& p = stave->GetParams();
  if (!PedalFits(symbol.rect, cut, p.GetLineDistance(), p.GetStaveHeight())) return false;
  m_page->m_pedalPed.Add(index, rect);
  return true;
}

bool VarnokRecognizer::insertPedalUpToLocPage(const varnok::SymbolData& symbol) {
  if (!m_page) return false;
  const CRect rect = VarnokUtil::toCRect(symbol.rect);
  int index = -1;
  const CLocStave* stave = staveOf(rect, &index);
  StaveVCut cut;
  if (!stave || !cutAt(*stave, (2 * symbol.rect.x + symbol.rect.width - 1) / 2, cut)) return false;
  const CLocStaveParams& p = stave->GetParams();
  if (!PedalFits(symbol.rect, cut, p.GetLineDistance(), p.GetStaveHeight())) return false;
  m_page->m_pedalStar.Add(index, rect);
  return true;
}

// Gives each accidental to the note the stave finds for its anchor. Without a stave, a sufficient
// width or a free note, the symbol is rejected.
void VarnokRecognizer::insertAccidentals(const std::vector<AccidentalRecord>& records) {
  for (const auto& [symbol, code, anchor] : records) {
    bool placed = false;
    const CRect rect = VarnokUtil::toCRect(symbol->rect);
    if (CLocStave* stave = staveOf(rect, nullptr)) {
      const int d = stave->GetParams().GetLineDistance();
      if (symbol->rect.width > d / 2) {
        // The note belongs to this stave's stems; the stave is not const.
        auto* note = const_cast<CLocNote*>(stave->FindNoteForAccidental(anchor));
        // A note keeps the first accidental it receives; a later record for the same note is
        // rejected and does not overwrite it.
        if (note && !note->HasAccidental()) {
          note->SetAccidental(uint32_t(code), VarnokUtil::toQZRECT(rect), 0);
          placed = true;
        }
      }
    }
    (placed ? m_inserted : m_rejected).push_back(symbol);
  }
}

// Operations no stage runs.

bool VarnokRecognizer::checkIfAlreadyRecognized(const varnok::SymbolData&, const StemInfo&) const { return false; }

// Uses the same codes as the insert operations; 0 stands for a type without a duration.
int VarnokRecognizer::toQvfDuration(varnok::SymbolType type) {
  switch (type) {
    case varnok::Note0:
      return 1;
    case varnok::Note1:
    case varnok::Rest1:
      return 2;
    default:
      break;
  }
  // Halving the offset gives an up and a down type the same code, so the two must be neighbours in
  // the enumeration: offsets 0 and 1 give 3, offsets 2 and 3 give 4.
  if (type >= varnok::Note2Up && type <= varnok::Note128Down) return 3 + (type - varnok::Note2Up) / 2;
  if (type >= varnok::Rest2 && type <= varnok::Rest128) return 3 + (type - varnok::Rest2);
  return 0;
}

CLocStave* VarnokRecognizer::findStaveForSymbol(const varnok::SymbolData& symbol, int* index) const {
  return staveOf(VarnokUtil::toCRect(symbol.rect), index);
}

// Common start of the note checks. rect and stave are written even when the result is false, while
// cut and headSize may be used only after true.
bool VarnokRecognizer::gatherNoteInfo(const varnok::SymbolData& symbol, CRect& rect, CLocStave*& stave,
                                      StaveVCut& cut, CSize& headSize) const {
  rect = VarnokUtil::toCRect(symbol.rect);
  stave = staveOf(rect, nullptr);
  if (!stave || !cutAt(*stave, (2 * symbol.rect.x + symbol.rect.width - 1) / 2, cut)) return false;
  CLocStem::CalculateNoteHeadSize(stave->GetParams(), cut, headSize);
  return true;
}

// With a head of 12 by 10, H = 41 and d = 10, the width must be 7 to 23 and the height 16 to 51.
// The height must also exceed 1.8 times the width, so a width of 20 needs a height of at least 37.
bool VarnokRecognizer::checkHalfAndQuarterNoteDimensions(const CRect& rect, const CSize& headSize,
                                                         const CLocStaveParams& params) {
  const int width = rect.Width(), height = rect.Height();
  const int hw = headSize.cx, hh = headSize.cy;
  const int H = params.GetStaveHeight(), d = params.GetLineDistance();
  if (!(hw / 2 < width && width < 2 * hw)) return false;
  if (!(int(1.5 * hh) < height && height <= H + d)) return false;
  const double ratio = double(height) / width;
  return std::isnan(ratio) || ratio > 1.8;
}

// A stem pointing down has the head at the top of the rectangle and the stem at its left edge, and
// both are cut out from there.
bool VarnokRecognizer::verifyNoteDown(const varnok::SymbolData& symbol, StemInfo& info) const {
  CRect rect;
  StaveVCut cut;
  CSize head;
  if (!gatherNoteInfo(symbol, rect, info.stave, cut, head)) return false;
  if (!checkHalfAndQuarterNoteDimensions(rect, head, info.stave->GetParams())) return false;
  // Half a head plus half a sample: for a head height of 10 this is 5.5, so the head reaches 11
  // below the top and the pitch is read 5 below it.
  const double half = 0.5 * head.cy + 0.5;
  info.head = CRect(rect.left, rect.top, rect.right, int(rect.top + 2 * half));
  info.stem = CRect(rect.left, rect.top, rect.left + 5, rect.bottom);
  info.pitch = CLocStem::CalculatePitch(info.stave->GetParams(), cut, int(rect.top + half));
  return true;
}

// The mirror of verifyNoteDown, with the head at the bottom and the stem at the right edge.
// checkDimensions = false replaces the test of the proportions by a minimum of one head height.
bool VarnokRecognizer::verifyNoteUp(const varnok::SymbolData& symbol, StemInfo& info, bool checkDimensions) const {
  CRect rect;
  StaveVCut cut;
  CSize head;
  if (!gatherNoteInfo(symbol, rect, info.stave, cut, head)) return false;
  if (checkDimensions ? !checkHalfAndQuarterNoteDimensions(rect, head, info.stave->GetParams())
                      : rect.Height() < head.cy)
    return false;
  const double half = 0.5 * head.cy + 0.5;
  info.head = CRect(rect.left, int(rect.bottom - 2 * half), rect.right, rect.bottom);
  info.stem = CRect(rect.right - 5, rect.top, rect.right, rect.bottom);
  info.pitch = CLocStem::CalculatePitch(info.stave->GetParams(), cut, int(rect.bottom - half));
  return true;
}

bool VarnokRecognizer::verifyNote4Down(const varnok::SymbolData& s, StemInfo& i) const { return verifyNoteDown(s, i); }
bool VarnokRecognizer::verifyNote8Down(const varnok::SymbolData& s, StemInfo& i) const { return verifyNoteDown(s, i); }
bool VarnokRecognizer::verifyNote16Down(const varnok::SymbolData& s, StemInfo& i) const {
  return verifyNoteDown(s, i);
}
bool VarnokRecognizer::verifyNote4Up(const varnok::SymbolData& s, StemInfo& i) const { return verifyNoteUp(s, i, true); }
bool VarnokRecognizer::verifyNote8Up(const varnok::SymbolData& s, StemInfo& i) const {
  return verifyNoteUp(s, i, false);
}
bool VarnokRecognizer::verifyNote16Up(const varnok::SymbolData& s, StemInfo& i) const {
  return verifyNoteUp(s, i, false);
}

// quarterLike matters for stems up only; verifyNoteDown always tests the proportions. The
// direction passed on is 0 for up and 1 for down.
bool VarnokRecognizer::insertVerifiedNote(const varnok::SymbolData& symbol, bool up, bool quarterLike, int duration) {
  StemInfo info;
  const bool ok = up ? verifyNoteUp(symbol, info, quarterLike) : verifyNoteDown(symbol, info);
  return ok && insertNoteToLocPage(info.stave, info.head, info.pitch, duration, VarnokUtil::toCRect(symbol.rect),
                                   up ? 0 : 1);
}

bool VarnokRecognizer::insertNote2UpToLocPage(const varnok::SymbolData& s) { return insertVerifiedNote(s, true, true, 3); }
bool VarnokRecognizer::insertNote2DownToLocPage(const varnok::SymbolData& s) {
  return insertVerifiedNote(s, false, true, 3);
}
bool VarnokRecognizer::insertNote4UpToLocPage(const varnok::SymbolData& s) { return insertVerifiedNote(s, true, true, 4); }
bool VarnokRecognizer::insertNote4DownToLocPage(const varnok::SymbolData& s) {
  return insertVerifiedNote(s, false, true, 4);
}
bool VarnokRecognizer::insertNote8UpToLocPage(const varnok::SymbolData& s) { return insertVerifiedNote(s, true, false, 5); }
bool VarnokRecognizer::insertNote8DownToLocPage(const varnok::SymbolData& s) {
  return insertVerifiedNote(s, false, true, 5);
}
bool VarnokRecognizer::insertNote16UpToLocPage(const varnok::SymbolData& s) {
  return insertVerifiedNote(s, true, false, 6);
}
bool VarnokRecognizer::insertNote16DownToLocPage(const varnok::SymbolData& s) {
  return insertVerifiedNote(s, false, true, 6);
}
bool VarnokRecognizer::insertNote32UpToLocPage(const varnok::SymbolData&) { return false; }
bool VarnokRecognizer::insertNote32DownToLocPage(const varnok::SymbolData&) { return false; }
bool VarnokRecognizer::insertNote64UpToLocPage(const varnok::SymbolData&) { return false; }
bool VarnokRecognizer::insertNote64DownToLocPage(const varnok::SymbolData&) { return false; }
bool VarnokRecognizer::insertNote128UpToLocPage(const varnok::SymbolData&) { return false; }
bool VarnokRecognizer::insertNote128DownToLocPage(const varnok::SymbolData&) { return false; }

bool VarnokRecognizer::insertNote1ToLocPage(const varnok::SymbolData& symbol) {
  CRect rect;
  CLocStave* stave = nullptr;
  StaveVCut cut;
  CSize head;
  if (!gatherNoteInfo(symbol, rect, stave, cut, head)) return false;
  const int w = rect.Width(), h = rect.Height();
  // For a head of 12 by 10 this leaves heights of 7 to 14 and widths of 8 to 20.
  if (h >= int(1.5 * head.cy) || h <= int(0.6 * head.cy) || w >= int(1.8 * head.cx) || w <= int(0.6 * head.cx))
    return false;
  // There is no stem, so the whole rectangle is the head and its middle row gives the pitch.
  const int pitch = CLocStem::CalculatePitch(stave->GetParams(), cut, (2 * symbol.rect.y + symbol.rect.height - 1) / 2);
  return insertNoteToLocPage(stave, rect, pitch, 2, rect, 0);
}

// Builds a stem with a single note and hands it to the stave. Each false return comes before the
// insertion, so the stave has gained no stem then.
bool VarnokRecognizer::insertNoteToLocPage(CLocStave* stave, const CRect& headRect, int pitch, int duration,
                                           const CRect& symbolRect, int direction) {
  if (!stave || !m_page) return false;
  CLocNote note(m_page, headRect, pitch, 255, 0);
  CLocStem stem(m_page, duration, direction ? CLocStem::kDown : CLocStem::kUp);
  stem.m_rcStem = stem.m_rcFull = stem.m_rcNotes = stem.m_rcNotesExt = symbolRect;
  try {
    stem.InsertNote(note, false);
  } catch (const CLocExc&) {
    return false;
  }
  // Asked after the note is in the stem and before the insertion, so that a position already taken
  // does not receive a second stem.
  if (stave->IsPositionOccupied(stem)) return false;
  stave->InsertExternalStem(stem);
  return true;
}

// Runs over the same m_sure as insertSymbolsToLocPage and resets the same two lists, so these
// describe whichever of the two ran last. Only the stem rectangle is stored; the head and pitch
// from the checks are not passed on.
void VarnokRecognizer::insertStemsToStaves() {
  m_rejected.clear();
  m_inserted.clear();
  for (const auto& s : m_sure) {
    StemInfo info;
    bool ok = false;
    switch (s->type) {
      case varnok::Note4Up:
        ok = verifyNote4Up(*s, info);
        break;
      case varnok::Note4Down:
        ok = verifyNote4Down(*s, info);
        break;
      case varnok::Note8Up:
        ok = verifyNote8Up(*s, info);
        break;
      case varnok::Note8Down:
        ok = verifyNote8Down(*s, info);
        break;
      case varnok::Note16Up:
        ok = verifyNote16Up(*s, info);
        break;
      case varnok::Note16Down:
        ok = verifyNote16Down(*s, info);
        break;
      default:
        break;
    }
    if (ok) {
      // A stem the stave refuses by exception counts as rejected, and the loop goes on with the
      // next symbol.
      try {
        info.stave->StoreStem(info.stem);
      } catch (const CLocExc&) {
        ok = false;
      }
    }
    (ok ? m_inserted : m_rejected).push_back(s.get());
  }
}

namespace {

// A time signature's shape and place against its stave.
bool TimeSignFits(const CLocStave& stave, const CRect& rect, bool twelveEight) {
  const CLocStaveParams& p = stave.GetParams();
  const int d = p.GetLineDistance(), H = p.GetStaveHeight();
  const int w = rect.Width(), h = rect.Height();
  // Twelve-eight has a numerator of two digits, so it need only be higher than wide; the others
  // must be more than twice as high as wide.
  if (twelveEight ? !(w < h) : !(2 * w < h)) return false;
  return h >= H - d && stave.Contains(rect, d / 2);
}

}  // namespace

// The signature is added with the stave's index and a flag that is true for stave 0. A stave was
// found, so m_page needs no test of its own.
bool VarnokRecognizer::insertTimeSignature(const varnok::SymbolData& symbol, int numerator, int denominator) {
  const CRect rect = VarnokUtil::toCRect(symbol.rect);
  int index = -1;
  const CLocStave* stave = staveOf(rect, &index);
  if (!stave || !TimeSignFits(*stave, rect, false)) return false;
  m_page->m_mgrTimeSign.Add(index == 0, index, rect, numerator, denominator);
  return true;
}

bool VarnokRecognizer::insertTimeSignature128(const varnok::SymbolData& symbol) {
  const CRect rect = VarnokUtil::toCRect(symbol.rect);
  int index = -1;
  const CLocStave* stave = staveOf(rect, &index);
  if (!stave || !TimeSignFits(*stave, rect, true)) return false;
  m_page->m_mgrTimeSign.Add(index == 0, index, rect, 12, 8);
  return true;
}

void VarnokRecognizer::dumpRects(const std::vector<varnok::Rect>& rects, varnok::Image& image, unsigned colour,
                                 varnok::Image::PenStyle style) {
  for (const varnok::Rect& r : rects) image.drawRect(r.x, r.y, r.width, r.height, colour, style, 1);
}

void VarnokRecognizer::dumpRects(const std::vector<const varnok::Rect*>& rects, varnok::Image& image,
                                 unsigned colour, varnok::Image::PenStyle style) {
  for (const varnok::Rect* r : rects) image.drawRect(r->x, r->y, r->width, r->height, colour, style, 1);
}

// Runs the recogniser once over the leftovers, with no earlier results to reuse. The recogniser
// keeps pointers to the page, the symbols image and the local staff lines, so it must not outlive
// this call.
void LibraryPass::Run(CLocPage& page, const varnok::Varnok& library, const std::shared_ptr<varnok::Image>& source,
                      const varnok::Image& symbols, const CRLE& rle,
                      const std::vector<varnok::Rect>& leftovers) const {
  StaffLinesLocalizer lines(page);
  VarnokRecognizer recognizer(&library);
  // A CLocExc from any step ends the pass quietly. Symbols added to the page before it stay there,
  // and the caller gets no sign of the early end.
  try {
    // The staff lines must be read from the run-length page before run(), since correct() erases
    // and repaints them.
    lines.set(rle);
    recognizer.setStaffLinesLocalizer(&lines);
    recognizer.setSourceImage(source);
    recognizer.setSymbolsImage(&symbols);
    recognizer.setLocPage(&page);
    recognizer.run(leftovers, nullptr);
    recognizer.insertSymbolsToLocPage();
  } catch (const CLocExc&) {
  }
}
