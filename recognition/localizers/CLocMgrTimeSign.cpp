/*
 * Collects candidate time signatures from several sources, groups the boxes seen on the staves of
 * one system into records, and settles which reading of a place on the page survives. Candidates
 * enter through the two Add overloads or through Recognize, which gathers the installed search's
 * finds apart, appends them and then weighs the records pairwise. The geometry leans on CutAt,
 * which gives a stave's line rows at one column, and on SystemOf, which maps a stave to the first
 * of its system so that records are compared per system. Stem removal, erasing and score output
 * read the settled records, so they belong after Recognize.
 */
#include "recognition/localizers/CLocMgrTimeSign.h"

#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocRemover.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "varnok/Image.h"
#include "varnok/SymbolTypeQuery.h"
#include "varnok/Varnok.h"

namespace {
CRect TimeSignRectOf(const varnok::Rect& r) { return CRect(r.x, r.y, r.xEnd(), r.yEnd()); }
// Rows play no part, so boxes on different staves of a system can be compared.
bool ColumnsOverlap(const CRect& a, const CRect& b) {
  return ToVarnokRect(a).horizontalIntersection(ToVarnokRect(b)) > 0;
}
bool TimeSignMeets(const CRect& a, const CRect& b) { return ToVarnokRect(a).intersects(ToVarnokRect(b)); }
// The page's black-and-white image (ink 0) when it has one, else the
// library facade's page image.
const varnok::Image* PageImage(const CLocPage& page) {
  // A flood-fill image of zero size ends the lookup with null; the facade's image is tried only
  // when the page has no flood-fill image at all.
  if (const varnok::Image* image = page.GetFloodFillImage())
    return image->getWidth() > 0 && image->getHeight() > 0 ? image : nullptr;
  const varnok::Varnok* facade = page.GetVarnok();
  if (!facade || facade->sourceImages().empty()) return nullptr;
  const varnok::Image* image = facade->sourceImages().front().get();
  return image && image->getWidth() > 0 && image->getHeight() > 0 ? image : nullptr;
}
// Pixels outside the image count as paper, so callers may probe rows past the page edge, as
// AntiStemTest2 can for a stave near the top or bottom.
bool Ink(const varnok::Image& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.getWidth() && y < image.getHeight() && *image.data(x, y, 0) == 0;
}
}  // namespace

CLocMgrTimeSign::TLocMgrTimeSignData::TLocMgrTimeSignData(int s, const CRect& r, int num, int den, bool byLibrary)
    : TLocMgrData(s, r), numerator(num), denominator(den) {
  // Seeds the list with the record's own box, so a new record already has an occurrence and rect
  // starts as the union that AddTime then widens.
  occurrences.emplace_back(r, byLibrary);
}

void CLocMgrTimeSign::TLocMgrTimeSignData::AddTime(const Occurrence& occurrence) {
  if (occurrences.empty()) rect = occurrence.first;
  else rect.UnionRect(&rect, &occurrence.first);
  occurrences.push_back(occurrence);
}

CLocMgrTimeSign::TLocMgrTimeSignData& CLocMgrTimeSign::TLocMgrTimeSignData::operator+=(
    const TLocMgrTimeSignData& other) {
  // The test runs against the growing list, so of two boxes in other that meet each other only the
  // first is taken.
  for (const Occurrence& o : other.occurrences)
    if (!AnySymbolIntersects(o.first)) AddTime(o);
  return *this;
}

bool CLocMgrTimeSign::TLocMgrTimeSignData::AnySymbolIntersects(const CRect& r) const {
  for (const Occurrence& o : occurrences)
    if (TimeSignMeets(o.first, r)) return true;
  return false;
}

// One box from the driver's routine is enough to make the whole record count as not the library's,
// which decides its rank in ResolveConflicts.
bool CLocMgrTimeSign::TLocMgrTimeSignData::IsFullyRecognizedByVarnok() const {
  for (const Occurrence& o : occurrences)
    if (!o.second) return false;
  return true;
}

void CLocMgrTimeSign::Add(int startNew, int stave, const CRect& rect, int numerator, int denominator) {
  if (startNew || GetSize() == 0) {
    Append(new TLocMgrTimeSignData(stave, rect, numerator, denominator, false));
    return;
  }
  // Only the last record is considered and position is not checked, so calls have to come system
  // by system, with startNew set on the first stave of each. After a 3/4 record, a 3/4 box on the
  // next stave joins it and a 4/4 box is dropped.
  TLocMgrTimeSignData* last = Get(GetSize() - 1);
  if (last->numerator == numerator && last->denominator == denominator) last->AddTime({rect, false});
}

void CLocMgrTimeSign::Add(const varnok::Rect& rect, int numerator, int denominator) {
  const CRect box = TimeSignRectOf(rect);
  const int stave = StaveOf(box);
  // When no stave has lines at the box's centre column, the sign is dropped silently.
  if (stave < 0) return;
  const int system = SystemOf(stave);
  for (int r = 0; r < GetSize(); ++r) {
    TLocMgrTimeSignData* record = Get(r);
    if (SystemOf(record->stave) != system || record->numerator != numerator || record->denominator != denominator)
      continue;
    const varnok::Rect held = ToVarnokRect(record->rect);
    const int narrower = std::min(held.width, rect.width);
    // Overlap is measured in whole numbers against the narrower width: for widths 20 and 30 the
    // limit is 12000, so 12 shared columns join and 11 do not. The zero-width check is needed
    // because 0 < 0 is false and would let an empty box join.
    if (narrower <= 0 || held.horizontalIntersection(rect) * 1000 < 600 * narrower) continue;
    // A record already holding a box here is passed over, not treated as success: if no other
    // record fits, the sign starts a record of its own, which a later ResolveConflicts can fold
    // back in.
    if (record->AnySymbolIntersects(box)) continue;
    record->AddTime({box, true});
    return;
  }
  Append(new TLocMgrTimeSignData(system, box, numerator, denominator, true));
}

bool CLocMgrTimeSign::CutAt(int stave, int x, StaveVCut& cut) const {
  const CLocStave* st = m_page.GetLocStave(stave);
  const StaveDescr* descr = st ? st->GetParams().GetStaveDescr() : nullptr;
  if (!descr || !m_page.GetStaffCuts()) return false;
  // x is the input to the lookup, set on a zeroed cut so that no lines linger from an earlier
  // column. The range check on lineCount is what lets callers loop over cut.y up to lineCount.
  cut = StaveVCut{};
  cut.x = x;
  m_page.GetStaffCuts()->GetStaveCutForDescr(cut, *descr);
  return cut.lineCount > 0 && cut.lineCount <= kMaxCutLines;
}

int CLocMgrTimeSign::StaveOf(const CRect& rect) const {
  const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  int best = -1, bestDistance = 0;
  for (int s = 0; s < CLocPage::kMaxStaves && m_page.GetLocStave(s); ++s) {
    StaveVCut cut;
    if (!CutAt(s, cx, cut)) continue;
    const int top = cut.GetTop(0), bottom = cut.GetBottom(0);
    const int distance = cy < top ? top - cy : cy > bottom ? cy - bottom : 0;
    // The strict comparison keeps the upper stave on a tie: with lines from row 100 to 140 and
    // from 240 to 280, a centre at 190 is 50 away from both and goes to the first.
    if (best < 0 || distance < bestDistance) best = s, bestDistance = distance;
  }
  return best;
}

bool CLocMgrTimeSign::RecognizeNumeratorAndDenominator(const CRect& rect, int stave, int numerator,
                                                       int denominator) const {
  const varnok::Varnok* facade = m_page.GetVarnok();
  StaveVCut cut;
  if (!facade || !PageImage(m_page) || !CutAt(stave, (rect.left + rect.right) / 2, cut) || cut.lineCount < 3)
    return false;
  // With five lines this is index 2, the centre line. A box that does not straddle it would leave
  // one half without height, so it is refused before any network is asked.
  const int middle = cut.y[cut.lineCount / 2];
  if (middle <= rect.top || middle >= rect.bottom) return false;
  // Confirms an expected value instead of discovering one: the digit network is asked only when
  // the text-symbol network did not give that value, and the denominator is read only once the
  // numerator agrees.
  auto reads = [&](const CRect& half, int value) {
    const varnok::Rect r = ToVarnokRect(half);
    if (varnok::SymbolTypeQuery::toDigit(facade->recognizeTextSymbol(r)->type) == value) return true;
    return varnok::SymbolTypeQuery::toDigit(facade->recognizeDigit(r)->type) == value;
  };
  return reads(CRect(rect.left, rect.top, rect.right, middle), numerator) &&
         reads(CRect(rect.left, middle, rect.right, rect.bottom), denominator);
}

bool CLocMgrTimeSign::IsAlreadyRecognized(const CRect& rect) const {
  for (int r = 0; r < GetSize(); ++r)
    if (Get(r)->AnySymbolIntersects(rect)) return true;
  return false;
}

CRect CLocMgrTimeSign::FindBoundaries(int stave, const CRect& area) const {
  const varnok::Image* image = PageImage(m_page);
  const CLocStave* st = m_page.GetLocStave(stave);
  if (!image || !st) return CRect(0, 0, 0, 0);
  // Rows this close to a line are ignored as staff line: thickness 3 gives 2, so rows y-2 to y+2.
  // Ink of the sign inside these bands does not count either, so the box can end slightly short
  // where a digit touches an outer line.
  const int half = (st->GetParams().GetLineThickness() + 1) / 2;
  const int x0 = std::max<int>(area.left, 0), x1 = std::min<int>(area.right, image->getWidth());
  const int y0 = std::max<int>(area.top, 0), y1 = std::min<int>(area.bottom, image->getHeight());
  // The edges start inverted, so the first ink pixel sets all four. Right and bottom hold the last
  // inked column and row until 1 is added on return.
  int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
  for (int x = x0; x < x1; ++x) {
    StaveVCut cut;
    if (!CutAt(stave, x, cut)) continue;
    for (int y = y0; y < y1; ++y) {
      if (!Ink(*image, x, y)) continue;
      bool onLine = false;
      for (int l = 0; l < cut.lineCount && !onLine; ++l) onLine = std::abs(y - cut.y[l]) <= half;
      if (onLine) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < left || bottom < top) return CRect(0, 0, 0, 0);
  return CRect(left, top, right + 1, bottom + 1);
}

bool CLocMgrTimeSign::AntiStemTest(int stave, const CRect& box) const {
  const CLocStave* st = m_page.GetLocStave(stave);
  if (!st) return true;
  // A fifth of the line distance, rounded to the nearest row: 17 gives 39 / 10 = 3, 18 gives 41 /
  // 10 = 4.
  const int reach = (2 * st->GetParams().GetLineDistance() + 5) / 10;
  for (int i = 0; i < st->GetStemCount(); ++i) {
    const CRect& stem = st->GetLocStem(i).m_rcStem;
    StaveVCut cut;
    // A stem whose centre column has no cut cannot be measured and does not speak against the box.
    if (!TimeSignMeets(stem, box) || !CutAt(stave, (stem.left + stem.right) / 2, cut)) continue;
    if (stem.top < cut.GetTop(0) - reach || stem.bottom > cut.GetBottom(0) + reach) return false;
  }
  return true;
}

bool CLocMgrTimeSign::AntiStemTest2(int stave, const CRect& box) const {
  const varnok::Image* image = PageImage(m_page);
  const CLocStave* st = m_page.GetLocStave(stave);
  if (!image || !st) return true;
  const int out = st->GetParams().GetLineDistance() / 2;
  auto unbroken = [&](int x, int from, int to) {
    for (int y = from; y <= to; ++y)
      if (!Ink(*image, x, y)) return false;
    return true;
  };
  for (int x = box.left; x < box.right; ++x) {
    StaveVCut cut;
    if (!CutAt(stave, x, cut)) continue;
    const int top = cut.GetTop(0), bottom = cut.GetBottom(0);
    // Ink that merely spans the stave's own height passes, as a tall digit may do; the run has to
    // continue half a space past an outer line to count as a stem.
    if (unbroken(x, top - out, bottom) || unbroken(x, top, bottom + out)) return false;
  }
  return true;
}

CRect CLocMgrTimeSign::FindBestRect(int stave, const CRect& area) const {
  // The boundaries come first because the later tests judge the box of the ink, not the searched
  // area. A stem inside the area widens that box and can so fail the sign beside it.
  const CRect box = FindBoundaries(stave, area);
  if (box.IsRectEmpty() || !AntiStemTest(stave, box) || !AntiStemTest2(stave, box) || IsAlreadyRecognized(box))
    return CRect(0, 0, 0, 0);
  return box;
}

int CLocMgrTimeSign::SystemOf(int stave) const {
  const CLocPage& page = m_page;
  int s = stave;
  while (s > 0) {
    const CLocStave* st = page.GetLocStave(s);
    const StaveDescr* descr = st ? st->GetParams().GetStaveDescr() : nullptr;
    // Bit 8 of the kSystem word marks a stave joined to the one above. With the bit set on staves
    // 1 and 2 but not on 3, stave 2 walks back to 0 and stave 3 stays at 3. A stave without a
    // description also ends the walk.
    if (!descr || !(descr->w[StaveDescr::kSystem] & 8)) break;
    --s;
  }
  return s;
}

void CLocMgrTimeSign::InsertVarnokTimeSign(std::vector<TLocMgrTimeSignData*>& found, int stave, const CRect& rect,
                                           int numerator, int denominator) const {
  const int system = SystemOf(stave);
  // One shared column is enough here, against 600 per mille in Add. An overlapping find with other
  // values becomes a separate record for ResolveConflicts to judge.
  for (TLocMgrTimeSignData* record : found) {
    if (SystemOf(record->stave) != system || !ColumnsOverlap(record->rect, rect)) continue;
    if (record->numerator != numerator || record->denominator != denominator) continue;
    record->AddTime({rect, true});
    return;
  }
  found.push_back(new TLocMgrTimeSignData(stave, rect, numerator, denominator, true));
}

void CLocMgrTimeSign::Recognize() {
  const ITimeSignRecognizer* search = m_page.GetTimeSignRecognizer();
  if (search) {
    // The finds are grouped in a local list, so they join each other but not the records from Add
    // until ResolveConflicts merges them. Until Append takes them this method owns the raw
    // pointers; if the search throws, it deletes them and the manager's records stay as they were.
    std::vector<TLocMgrTimeSignData*> found;
    std::vector<ITimeSignRecognizer::Found> finds;
    const CLocPage& page = m_page;
    try {
      for (int s = 0; s < CLocPage::kMaxStaves && page.GetLocStave(s); ++s) {
        finds.clear();
        search->RecognizeInStave(page, s, finds);
        for (const ITimeSignRecognizer::Found& f : finds)
          InsertVarnokTimeSign(found, s, TimeSignRectOf(f.rect), f.numerator, f.denominator);
      }
    } catch (...) {
      for (TLocMgrTimeSignData* record : found) delete record;
      throw;
    }
    for (TLocMgrTimeSignData* record : found) Append(record);
  }
  // Runs even when no search is installed, since records from Add can conflict among themselves.
  ResolveConflicts();
}

void CLocMgrTimeSign::ResolveConflicts() {
  for (int i = 0; i < GetSize(); ++i) {
    // Later records shift down when one is removed, so j advances only when both stay. If record 0
    // loses to record 2, the former record 1 is now at 0 and j restarts at 1. Each repeat without
    // an advance shortens the list, so the loop ends.
    for (int j = i + 1; j < GetSize();) {
      switch (ResolveConflicts(i, j)) {
        case kKept: ++j; break;
        case kLaterRemoved: break;               // the record now at j is next
        case kEarlierRemoved: j = i + 1; break;  // the record now at i from the start
      }
    }
  }
}

CLocMgrTimeSign::Outcome CLocMgrTimeSign::ResolveConflicts(int i, int j) {
  TLocMgrTimeSignData* a = Get(i);
  TLocMgrTimeSignData* b = Get(j);
  if (SystemOf(a->stave) != SystemOf(b->stave) || !ColumnsOverlap(a->rect, b->rect)) return kKept;
  if (a->numerator == b->numerator && a->denominator == b->denominator) {
    *a += *b;
    // The merge has to come first, because b's occurrences are read from the record that is taken
    // out here.
    RemoveSymbol(j);
    return kLaterRemoved;
  }
  const bool libA = a->IsFullyRecognizedByVarnok(), libB = b->IsFullyRecognizedByVarnok();
  // The library's networks outrank the classic routine, except that the
  // semicircle network's common or cut time does not outrank two numbers:
  // digits stacked in the stave (a 1 beside a 2 over an 8) can look like a
  // C to it, while the classic routine read each number.
  const bool guessA = libA && !libB && a->numerator == 0 && b->numerator > 0;
  const bool guessB = libB && !libA && b->numerator == 0 && a->numerator > 0;
  // A guessed symbol loses first, then the side not wholly the library's, then the one with fewer
  // boxes. A library 0/4 loses to a classic 12/8, a library 3/4 seen once beats a classic 4/4 seen
  // twice, and of two library records with 1 and 2 boxes the second stays.
  const bool removeA = guessA || guessB ? guessA : libA != libB ? libB : a->occurrences.size() < b->occurrences.size();
  if (removeA) {
    RemoveSymbol(i);
    return kEarlierRemoved;
  }
  RemoveSymbol(j);
  return kLaterRemoved;
}

void CLocMgrTimeSign::RemoveCollidingStems(CLocPage& page) const {
  for (int s = 0; s < CLocPage::kMaxStaves; ++s) {
    const CLocStave* cstave = static_cast<const CLocPage&>(page).GetLocStave(s);
    if (!cstave) break;
    CLocStave* stave = page.GetLocStave(s);
    // After a removal the next stem moves into index i, so i stays put. The reference to the stem
    // is not used once RemoveStem has run.
    for (int i = 0; i < stave->GetStemCount();) {
      const CRect& stem = stave->GetLocStem(i).m_rcStem;
      bool meets = false;
      for (int r = 0; r < GetSize() && !meets; ++r) meets = Get(r)->AnySymbolIntersects(stem);
      if (meets) page.RemoveStem(s, i);
      else ++i;
    }
  }
}

// Works box by box, not on the record's rect, which for several staves also spans the gap between
// them and whatever is printed there.
void CLocMgrTimeSign::RemoveFromImage(CLocRemover& remover) const {
  for (int r = 0; r < GetSize(); ++r)
    for (const auto& o : Get(r)->occurrences) remover.RemoveRect(o.first);
}

int CLocMgrTimeSign::FindExtremeTimeSignatureInSystem(int system) const {
  int best = -1;
  for (int r = 0; r < GetSize(); ++r) {
    if (SystemOf(Get(r)->stave) != system) continue;
    // Strictly greater, so of two records with the same right edge the earlier one is the extreme,
    // and only that one can count as the sign at the end of the line.
    if (best < 0 || Get(r)->rect.right > Get(best)->rect.right) best = r;
  }
  return best;
}

bool CLocMgrTimeSign::IsTimeSignatureAtEndOfSystem(int i) const {
  const TLocMgrTimeSignData* record = Get(i);
  if (FindExtremeTimeSignatureInSystem(SystemOf(record->stave)) != i) return false;
  const CLocStave* stave = static_cast<const CLocPage&>(m_page).GetLocStave(record->stave);
  const StaveDescr* descr = stave ? stave->GetParams().GetStaveDescr() : nullptr;
  if (!descr || !m_page.GetStaffCuts()) return false;
  const int right = descr->w[StaveDescr::kRightX];
  StaveVCut cut{};
  cut.x = right - 10;
  m_page.GetStaffCuts()->GetStaveCutForDescr(cut, *descr);
  if (cut.lineCount <= 0) return false;
  const int top = cut.GetTop(0), H = cut.GetBottom(0) - top;
  if (H <= 0) return false;
  // With the stave's right end at 1000 and its lines from row 200 to 280, H is 80 and the square
  // covers columns 920 to 1000 on those rows.
  return TimeSignMeets(record->rect, CRect(right - H, top, right, top + H));
}

void CLocMgrTimeSign::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  if (IsTimeSignatureAtEndOfSystem(i)) return;
  const TLocMgrTimeSignData* record = Get(i);
  // A symbol sign is passed on unchanged, with numerator 0 and its denominator telling common from
  // cut time.
  creator.InsertTimeSignatureToCurrentSystem(ctx, record->rect, record->numerator, record->denominator);
}
