/*
 * Turns loose vertical sticks into barlines and puts them into the score beside the barlines
 * received as records. Manage gathers the sticks by column band, tests each band stave by stave
 * against the page image, and replaces it with one full-height barline per system that passes. It
 * then sorts by stave, which InsertToEMF relies on when it walks the creator's systems with a
 * single cursor. Sticks must be added before Manage, and the creator must already hold the page's
 * systems, since without them no gathered barline survives.
 */
#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogPage.h"
#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocMgr.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocRemover.h"
#include "score-model/elements/CBarlineChunk.h"

void CLocMgrBarline::Add(int stave, CRect& rect, bool skip, int type) {
  int at = 0;
  // Searches from the back for the last record that goes before the new one; with none, the new
  // one goes to the front. With left edges 10, 50, 50 on the stave, another 50 is inserted at
  // index 1.
  for (int i = m_records.GetSize() - 1; i >= 0; --i) {
    const TLocMgrData* r = m_records[i];
    if (r->stave < stave || (r->stave == stave && r->rect.left < rect.left)) {
      at = i + 1;
      break;
    }
  }
  m_records.InsertAt(at, new TLocMgrBarlineData(stave, rect, skip, type));
}

void CLocMgrBarline::Barline::insertStick(const varnok::Rect& r, int s) {
  // A stick beyond the limit leaves the bounds and the stave unchanged too.
  if (count >= kMaxSticks) return;
  sticks[count++] = r;
  stave = std::min(stave, s);
  bounds = bounds.width == 0 || bounds.height == 0 ? r : bounds + r;
}

void CLocMgrBarline::Clear() {
  CLocMgr::Clear();
  m_sticks.clear();
  m_barlines.clear();
}

void CLocMgrBarline::RemoveFromImage(CLocRemover& remover) const {
  CLocMgr::RemoveFromImage(remover);
  // After Manage a barline holds a single rectangle running the height of its system, so that
  // whole strip is erased, not just the sticks first found.
  for (const Barline& b : m_barlines)
    for (int i = 0; i < b.count; ++i) {
      const varnok::Rect& r = b.sticks[i];
      remover.RemoveRect(CRect(r.x, r.y, r.x + r.width, r.y + r.height));
    }
}

int CLocMgrBarline::MaxIntersectionArea(const varnok::Rect& r) const {
  int best = CLocMgr::MaxIntersectionArea(r);
  // Compares with the sticks rather than the bounds, so the space between two sticks does not
  // count as overlap.
  for (const Barline& b : m_barlines)
    for (int i = 0; i < b.count; ++i) best = std::max(best, r.intersectionArea(b.sticks[i]));
  return best;
}

CLocMgrBarline::Barline* CLocMgrBarline::IntersectsHorizontallyWithBarline(const varnok::Rect& r) {
  // The last column is x + width - 1, hence the + 1 for a margin of 2: a stick at 100 of width 3
  // looks from 98 to 104.
  const int from = r.x - 2, to = r.x + r.width + 1;
  for (Barline& b : m_barlines)
    if (b.bounds.x <= to && b.bounds.right() >= from) return &b;
  return nullptr;
}

void CLocMgrBarline::GatherSticks() {
  // Sticks off the staves wait for a second pass, because the barline they belong to may come from
  // a stick later in the list. The bounds grow with each stick taken in, so the order of the
  // sticks can affect the grouping.
  std::vector<varnok::Rect> between;
  int staves[64];
  for (const varnok::Rect& stick : m_sticks) {
    if (m_page.GetIntersectedStaves(stick, staves) <= 0) {
      between.push_back(stick);
    } else if (Barline* b = IntersectsHorizontallyWithBarline(stick)) {
      b->insertStick(stick, staves[0]);
    } else {
      m_barlines.emplace_back(staves[0], stick, 1);
    }
  }
  for (const varnok::Rect& stick : between)
    if (Barline* b = IntersectsHorizontallyWithBarline(stick)) b->insertStick(stick, Barline::kBetweenStaves);
}

void CLocMgrBarline::RemoveArpeggiosBarlines(const std::vector<QZRECT>& arpeggios) {
  for (const QZRECT& q : arpeggios) {
    // The source rectangle's right and bottom are inclusive, hence the + 1. The erase ends the
    // inner loop at once because it invalidates the iterator.
    const varnok::Rect a(q.left, q.top, q.right - q.left + 1, q.bottom - q.top + 1);
    for (auto it = m_barlines.begin(); it != m_barlines.end(); ++it)
      if (it->bounds.intersects(a)) {
        m_barlines.erase(it);
        break;
      }
  }
}

int CLocMgrBarline::Difference(const Range& range, const varnok::Rect* sticks, int count, Range* gaps) {
  constexpr int kMax = Barline::kMaxSticks;
  if (count <= 0) {
    gaps[0] = range;
    return 1;
  }
  varnok::Rect sorted[kMax];
  const int n = std::min(count, kMax);
  std::copy(sticks, sticks + n, sorted);
  // Sorted by top row, so that the grouping below need only compare a stick with the last group.
  std::sort(sorted, sorted + n, varnok::Rect::ComparatorYX());
  // Groups of sticks whose rows overlap (touching rows start a new group).
  varnok::Rect groups[kMax];
  int g = 0;
  groups[g++] = sorted[0];
  for (int i = 1; i < n; ++i) {
    if (sorted[i].y < groups[g - 1].yEnd())
      groups[g - 1] = groups[g - 1] + sorted[i];
    else
      groups[g++] = sorted[i];
  }
  int found = 0;
  if (range.first < groups[0].y) gaps[found++] = Range{range.first, std::min(range.last, groups[0].y - 1)};
  for (int i = 0; i + 1 < g && found < kMax; ++i) {
    const int from = groups[i].yEnd(), to = groups[i + 1].y - 1;
    if (from > to) continue;
    // For rows 100 to 140 and groups ending at 110 and starting at 125, the break 110 to 124 holds
    // neither end row and is not reported. ResolveBarlines leaves such breaks to HasWhiteBreak.
    const bool holdsFirst = from <= range.first && range.first <= to;
    const bool holdsLast = from <= range.last && range.last <= to;
    if (holdsFirst || holdsLast) gaps[found++] = Range{std::max(from, range.first), std::min(to, range.last)};
  }
  if (range.last >= groups[g - 1].yEnd() && found < kMax)
    gaps[found++] = Range{std::max(groups[g - 1].yEnd(), range.first), range.last};
  return found;
}

bool CLocMgrBarline::TryFindStickInGap(const CRLE& rle, int pageWidth, int centre, const Range& range,
                                       const Range* gaps, int count) {
  if (count != 1) return false;
  const int g0 = gaps[0].first, g1 = gaps[0].last;
  const int rows = g1 - g0 + 1;
  // The right side is the number of rows outside the gap. Of 40 rows, a gap of 20 is accepted and
  // one of 21 is refused, as only 19 remain.
  if (rows <= 0 || rows > (range.last - range.first) - (g1 - g0)) return false;
  for (int x = centre - 3; x <= centre + 3; ++x) {
    if (x < 0 || x >= pageWidth) continue;
    if (rle.ColumnInk(x, g0, g1 + 1) * 1000 / rows > 900) return true;
  }
  return false;
}

// Whether the rows hold a stretch of at least `least` rows with no ink in any
// of the sticks' columns. The stick finder bridges short white gaps, so two
// strokes of a printed figure standing one above the other (a time
// signature's digits) can make one stick through the stave; a drawn barline
// has ink on every row across its width. A page without pixels shows none.
bool CLocMgrBarline::HasWhiteBreak(const CRLE& rle, const varnok::Rect& bounds, const Range& rows, int least) {
  const int n = rows.last - rows.first + 1;
  if (n < least || bounds.width <= 0) return false;
  // One flag per row, shared by all columns: ink in a single column is enough to make the row not
  // white.
  std::vector<char> ink(size_t(n), 0);
  bool seen = false;
  for (int x = bounds.x; x < bounds.x + bounds.width; ++x) {
    if (x < 0 || !rle.GetColPointer(x)) continue;
    seen = true;
    for (int y = rows.first; y <= rows.last;) {
      int16_t from = int16_t(y), end = 0;
      const int colour = rle.GetYSectionForPoint(x, &from, &end);
      if (end <= y) break;
      // The run may begin above the rows or end below them, so it is clipped before the flags are
      // set.
      if (colour != 1)
        for (int k = std::max<int>(from, rows.first); k < std::min<int>(end, rows.last + 1); ++k)
          ink[size_t(k - rows.first)] = 1;
      y = end;
    }
  }
  if (!seen) return false;
  int run = 0;
  for (char c : ink) {
    run = c ? 0 : run + 1;
    if (run >= least) return true;
  }
  return false;
}

std::vector<CLocMgrBarline::Range> CLocMgrBarline::RetrieveSystems() const {
  std::vector<Range> systems;
  CLocScoreCreator* creator = m_page.GetOwner() ? m_page.GetOwner()->m_pCreator : nullptr;
  if (!creator) return systems;
  // Counts staves across the systems: systems of 2 and 3 staves give the ranges 0 to 1 and 2 to 4.
  // The walk moves the creator's current system.
  int stave = 0;
  for (int ok = creator->SetCurrentSystem(0, 0); ok; ok = creator->SetCurrentSystem(0, 32767)) {
    const int n = creator->GetNumberOfStavesInSystem(0);
    if (n > 0) systems.push_back(Range{stave, stave + n - 1});
    stave += n;
  }
  return systems;
}

void CLocMgrBarline::Manage() {
  GatherSticks();
  ResolveBarlines(RetrieveSystems());
  SortBarlines();
}

void CLocMgrBarline::SortBarlines() {
  // Barlines of one stave keep no particular order; insertion places each by
  // its own column.
  std::sort(m_barlines.begin(), m_barlines.end(), Barline::Comparator());
}

std::vector<CLocMgrBarline::Range> CLocMgrBarline::RetrieveQvfSystemsRanges(const std::vector<Range>& systems,
                                                                           const int* staves, int n) {
  std::vector<Range> crossed;
  for (const Range& system : systems) {
    // With staves 1, 2 and 3 crossed, a system of staves 2 to 3 is kept and one of 3 to 4 is not.
    bool all = system.first <= system.last;
    for (int s = system.first; all && s <= system.last; ++s) all = std::find(staves, staves + n, s) != staves + n;
    if (all) crossed.push_back(system);
  }
  return crossed;
}

bool CLocMgrBarline::GetStavesRange(int x, int first, int last, Range& rows) const {
  const CLocPage& page = m_page;
  if (first < 0 || last < 0 || first >= CLocPage::kMaxStaves || last >= CLocPage::kMaxStaves) return false;
  const CLocStave* a = page.GetLocStave(first);
  const CLocStave* b = page.GetLocStave(last);
  int unused;
  // Takes the top from the first stave and the bottom from the last. On false, rows may be half
  // written and must not be used.
  return a && b && a->GetCrossSection(x, rows.first, unused) && b->GetCrossSection(x, unused, rows.last);
}

bool CLocMgrBarline::HasSomeNotes(const varnok::Rect& r, int stave) const {
  const CLocPage& page = m_page;
  if (stave < 0 || stave >= CLocPage::kMaxStaves || !page.GetLocStave(stave)) return false;
  CLocStave* s = m_page.GetLocStave(stave);
  CLocStem stem(&m_page, true);
  stem.m_rcStem = CRect(r.x, r.y, r.x + r.width - 1, r.y + r.height - 1);
  stem.m_rcFull = stem.m_rcStem;
  try {
    // An exception from the recognition counts as no notes. The stem is local, so the trial leaves
    // no record behind.
    stem.RecognizeQuick(s->GetParams());
  } catch (const CLocExc&) {
    return false;
  }
  return stem.GetNoteCount() > 0;
}

bool CLocMgrBarline::OverlapsWholeStaves(const varnok::Rect& r, const Range& staves) const {
  const int x = (2 * r.x + r.width - 1) / 2;
  Range rows;
  if (!GetStavesRange(x, staves.first, staves.last, rows)) return false;
  const CLocStave* first = static_cast<const CLocPage&>(m_page).GetLocStave(staves.first);
  const int tolerance = first->GetParams().GetLineDistance() / 4;
  // Both ends must be near: with a line distance of 20, a rectangle reaching more than 5 rows past
  // the staves fails just like one that stops short.
  return std::abs(r.y - rows.first) <= tolerance && std::abs(r.y + r.height - 1 - rows.last) <= tolerance;
}

bool CLocMgrBarline::IsFullyCoveredWithRects(const Range& rows, const varnok::Rect* rects, int count) {
  // Covered up to (not including) row `to`.
  int to = rows.first;
  // The rectangles may come in any order, so passes repeat until one adds nothing. For rows 10 to
  // 30 and rectangles over 20 to 30 and 5 to 19, the first pass reaches 20 and the second 31,
  // which covers the range.
  for (bool grew = true; grew && to <= rows.last;) {
    grew = false;
    for (int i = 0; i < count; ++i)
      if (rects[i].y <= to && rects[i].yEnd() > to) {
        to = rects[i].yEnd();
        grew = true;
      }
  }
  return to > rows.last;
}

void CLocMgrBarline::ResolveBarlines(const std::vector<Range>& systems) {
  std::vector<Barline> resolved;
  int staves[64];
  Range gaps[Barline::kMaxSticks];
  const CRLE* rle = m_page.GetRLE();
  for (const Barline& b : m_barlines) {
    const int centre = (2 * b.bounds.x + b.bounds.width - 1) / 2;
    const int n = m_page.GetIntersectedStaves(b.bounds, staves);
    // A line through a clef is the clef's own stroke (the C clef's bars, a
    // curl's edge drawn straight), never a barline.
    CRect stroke(b.bounds.x, b.bounds.y, b.bounds.x + b.bounds.width - 1, b.bounds.y + b.bounds.height - 1);
    if (m_page.IsClef(stroke)) continue;
    // Only systems the barline crosses completely.
    for (const Range& system : RetrieveQvfSystemsRanges(systems, staves, n)) {
      bool passes = true;
      for (int s = system.first; passes && s <= system.last; ++s) {
        const CLocStave* stave = m_page.GetLocStave(s);
        int top, bottom;
        if (!stave || !stave->GetCrossSection(centre, top, bottom)) {
          passes = false;
          break;
        }
        // Spares the outer edge of the stave: a line distance of 20 takes 5 rows off each end, so
        // a stick slightly short of the outer lines leaves no gap.
        const int margin = (stave->GetParams().GetLineDistance() + 2) / 4;
        const Range rows{top + margin, bottom - margin};
        const int count = Difference(rows, b.sticks, b.count, gaps);
        // A gap at an end needs ink in the page image to pass, so it fails without one. With no
        // such gap, the image can only refuse the stave, for a white break of at least 4 rows at a
        // line distance of 20.
        if (count > 0)
          passes = rle && TryFindStickInGap(*rle, m_page.GetWidth(), centre, rows, gaps, count);
        else if (rle)
          passes = !HasWhiteBreak(*rle, b.bounds, rows, std::max(2, stave->GetParams().GetLineDistance() / 5));
      }
      Range rows;
      if (!passes || !GetStavesRange(centre, system.first, system.last, rows)) continue;
      // The new barline keeps the band's columns but takes its rows from the staves. A band
      // crossing several systems can give one barline for each.
      resolved.emplace_back(system.first, varnok::Rect(b.bounds.x, rows.first, b.bounds.width,
                                                       rows.last - rows.first + 1), 1);
    }
  }
  m_barlines.swap(resolved);
}

void CLocMgrBarline::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  const TLocMgrBarlineData* record = Get(i);
  if (record->skip) return;
  const CLocPage& page = m_page;
  const CLocStave* stave = page.GetLocStave(record->stave);
  const int height = stave ? stave->GetParams().GetStaveHeight() : 0;
  if (CBarlineChunk* chunk = creator.InsertBarlineToCurrentSystem(ctx, record->rect.left, height))
    chunk->SetPropertyDirect(BARLINE_STYLE, record->type);
}

void CLocMgrBarline::InsertToEMF(CLocScoreCreator& creator, int ctx) {
  // The records go in first, so that the style test at the end can see the kinds they gave.
  CLocMgr::InsertToEMF(creator, ctx);
  // The creator's systems list the page's staves in order, so counting
  // staves across the systems gives the stave index.
  creator.CloseCurrentSystem(ctx);
  size_t next = 0;
  int stave = 0;
  while (creator.SetCurrentSystem(ctx, 32767)) {
    for (bool first = true; creator.SetCurrentStave(ctx, 32767); first = false, ++stave) {
      // The cursor only moves forward, so the barlines must be sorted by stave. In a system
      // starting at stave 2, a barline of stave 2 is inserted, while one of stave 3 is passed over
      // when the walk gets there.
      while (next < m_barlines.size() && m_barlines[next].stave <= stave) {
        const Barline& b = m_barlines[next++];
        const CRecogStaff* staff = creator.GetCurrentStaff(ctx);
        if (!first || b.stave != stave || !staff) continue;
        // Changes the centre from a page column to a distance from the staff's left edge, as the
        // records already have it.
        const int x = (2 * b.bounds.x + b.bounds.width - 1) / 2 - staff->m_rect.left;
        // A barline gathered from sticks says only that a line stands there:
        // where it lands on a barline the records gave a kind of its own (a
        // double or final bar, a repeat), that kind stays.
        CBarlineChunk* chunk = creator.InsertBarlineToCurrentSystem(ctx, x, -1);
        if (chunk && chunk->GetStyle() <= 1) chunk->SetPropertyDirect(BARLINE_STYLE, b.type);
      }
    }
  }
}
