/*
 * Holds a page's found symbols as heap records owned by their manager, then puts them into the
 * score or erases their ink. Records arrive through the kinds' Add methods, some of which merge or
 * refuse repeats. InsertToEMF sorts the list and gives the records one by one to the virtual
 * InsertSymbolToEMF, which the kinds override; RemoveFromImage passes their rectangles to the
 * remover. An index holds only until the next sort or removal, as both can move records.
 */
#include "recognition/localizers/CLocMgr.h"
#include "recognition/localizers/CLocRemover.h"

#include <algorithm>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStem.h"

// The records' virtual destructor lets the base free what a kind added to them. No override of
// Clear can run here, because the derived part is already gone.
CLocMgr::~CLocMgr() { CLocMgr::Clear(); }

int CLocMgr::SortCompareSymbols(int a, int b) {
  const TLocMgrData* ra = m_records[a];
  const TLocMgrData* rb = m_records[b];
  if (ra->stave != rb->stave) return ra->stave < rb->stave ? -1 : 1;
  if (ra->rect.left != rb->rect.left) return ra->rect.left > rb->rect.left ? -1 : 1;
  return 0;
}

void CLocMgr::SortSwapSymbols(int a, int b) { std::swap(m_records[a], m_records[b]); }

int CLocMgr::SortNumberSymbols() { return m_records.GetSize(); }

void CLocMgr::Clear() {
  for (int i = 0; i < m_records.GetSize(); ++i) delete m_records[i];
  m_records.RemoveAll();
}

void CLocMgr::Manage() { Sort(); }

int CLocMgr::MaxIntersectionArea(const varnok::Rect& r) const {
  int best = 0;
  for (int i = 0; i < m_records.GetSize(); ++i) best = std::max(best, r.intersectionArea(ToVarnokRect(m_records[i]->rect)));
  return best;
}

CLocMgr::TLocMgrData* CLocMgr::GetSymbol(int i) {
  if (i < 0 || i >= m_records.GetSize()) throw CLocExc_BadNum(i);
  return m_records[i];
}

const CLocMgr::TLocMgrData* CLocMgr::GetSymbol(int i) const {
  if (i < 0 || i >= m_records.GetSize()) throw CLocExc_BadNum(i);
  return m_records[i];
}

void CLocMgr::RemoveSymbol(int i) {
  // GetSymbol throws on a bad index before anything is freed. Later records move down by one, so a
  // removing loop should run backwards.
  delete GetSymbol(i);
  m_records.RemoveAt(i);
}

// A selection sort through the three virtual hooks, so a kind can replace the order alone. It
// swaps pointers, not records, and records with equal stave and left edge may change places.
void CLocMgr::Sort() {
  const int n = SortNumberSymbols();
  for (int i = 0; i + 1 < n; ++i) {
    int best = i;
    for (int j = i + 1; j < n; ++j)
      if (SortCompareSymbols(j, best) < 0) best = j;
    if (best != i) SortSwapSymbols(best, i);
  }
}

namespace {
bool OneOf(int t, int a, int b, int c) { return t == a || t == b || t == c; }
}  // namespace

void CLocMgrRest::Add(int stave, const CRect& rect, int duration, varnok::SymbolType type) {
  const CLocStave* s = static_cast<const CLocPage&>(m_page).GetLocStave(stave);
  const int d = s ? s->GetParams().GetLineDistance() : 0;
  const varnok::Rect nr = ToVarnokRect(rect);
  for (int i = 0; i < m_records.GetSize(); ++i) {
    TData* e = static_cast<TData*>(m_records[i]);
    const varnok::Rect er = ToVarnokRect(e->rect);
    const int dur = e->duration & 15;
    // Whole and half rests: the same block seen twice side by side.
    if ((type == varnok::Rest1 || type == varnok::Rest2) && (dur == 2 || dur == 3)) {
      if (nr.verticalDistance(er) == 0 && nr.horizontalDistance(er) <= d) {
        // With a line distance of 20, a listed block up to 10 wide is taken for a part and grows;
        // a wider one stays as it is. The new rest is not listed in either case.
        if (e->rect.Width() <= (d + 1) / 2) e->rect.UnionRect(&e->rect, &rect);
        return;
      }
    }
    // Quarter and eighth rests: a piece recognised apart from its other half.
    const bool quarters = OneOf(type, varnok::Rest4, varnok::Rest4UpperPart, varnok::Rest4LowerPart) &&
                          OneOf(e->type, varnok::Rest4, varnok::Rest4UpperPart, varnok::Rest4LowerPart);
    const bool eighths = OneOf(type, varnok::Rest8, varnok::Rest8UpperPart, varnok::Rest8LowerPart) &&
                         OneOf(e->type, varnok::Rest8, varnok::Rest8UpperPart, varnok::Rest8LowerPart);
    // The two pieces stand one above the other, at most half a line distance apart. The record
    // keeps its first type and duration; only its rectangle grows.
    if ((quarters || eighths) && nr.horizontalDistance(er) == 0 && nr.verticalDistance(er) <= (d + 1) / 2) {
      e->rect.UnionRect(&e->rect, &rect);
      return;
    }
  }
  for (int i = 0; i < m_records.GetSize(); ++i) {
    const TData* e = static_cast<const TData*>(m_records[i]);
    CRect common;
    if (e->duration == duration && common.IntersectRect(&e->rect, &rect)) return;
  }
  Append(new TData(stave, rect, duration, type));
}

bool CLocMgrRest::IsFermata(CRect& r) const {
  for (int i = 0; i < m_records.GetSize(); ++i) {
    CRect f = static_cast<const TData*>(m_records[i])->fermata;
    if (f.IsRectEmpty()) continue;
    // Grows a copy, so the record's fermata keeps its size. Columns 100 to 140 become 80 to 160,
    // and PtInRect leaves out the right and bottom edges, so a corner at 160 is outside.
    f.InflateRect(f.Width() / 2, f.Height() / 2);
    if (f.PtInRect(r.TopLeft()) && f.PtInRect(r.BottomRight())) return true;
  }
  return false;
}

bool CLocMgrTrill::IsCollision(const CRect& r) const {
  const varnok::Rect vr = ToVarnokRect(r);
  for (int i = 0; i < m_records.GetSize(); ++i)
    if (vr.intersects(ToVarnokRect(m_records[i]->rect))) return true;
  return false;
}

void CLocMgrFingering::Manage() {
  int counts[10] = {};
  for (int i = 0; i < m_records.GetSize(); ++i) {
    const int f = static_cast<const TData*>(m_records[i])->finger;
    if (f >= 0 && f <= 9) ++counts[f];
  }
  int frequent = 0;
  // Four 1s, three 2s and two 3s make two frequent numbers, so the whole list is cleared. The
  // digits 0 and 6 to 9 are counted but have no vote.
  for (int f = 1; f <= 5; ++f) frequent += counts[f] >= 3;
  if (frequent <= 2) Clear();
}

int CLocMgrFingering::ComputeAverageHeightForStave(int stave) const {
  int n = 0, sum = 0;
  for (int i = 0; i < m_records.GetSize(); ++i)
    if (m_records[i]->stave == stave) {
      ++n;
      sum += m_records[i]->rect.Height();
    }
  return n ? sum / n : 0;
}

bool CLocMgrFingering::IsOverlapping(const CRect& r) const {
  for (int i = 0; i < m_records.GetSize(); ++i) {
    const CRect& f = m_records[i]->rect;
    CRect common;
    const int area = f.Width() * f.Height();
    // Measured against the record, not against r: of a 10 by 20 box, 120 shared pixels give 600
    // and pass, while 119 give 595 and do not.
    if (area > 0 && common.IntersectRect(&r, &f) && common.Width() * common.Height() * 1000 / area > 599)
      return true;
  }
  return false;
}

void CLocMgr::InsertSymbolToEMF(int, CLocScoreCreator&, int) {}

void CLocMgrMultiMeasureRests::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  const TData* r = Get(i);
  creator.InsertMultiMeasureRest(ctx, r->rect, r->measures);
}

void CLocMgrGuitarChord::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  const TData* r = Get(i);
  creator.InsertGuitarToCurrentStaff(ctx, r->rect, r->chord, false, 0);
}

void CLocMgr::RemoveFromImage(CLocRemover& remover) const {
  for (int i = 0; i < GetSize(); ++i) remover.RemoveRect(GetSymbol(i)->rect);
}

void CLocMgrClef::RemoveFromImage(CLocRemover& remover) const {
  for (int i = 0; i < GetSize(); ++i) {
    CRect r = Get(i)->rect;
    if ((Get(i)->code & 15) == 1 && !(Get(i)->code & 128)) {
      const int grow = r.Height() / 6;
      r.top -= grow;
      r.bottom += grow;
    }
    remover.RemoveRect(r);
  }
}

// Call this before records of the new stave are added, or those would move down too.
void CLocMgr::ShiftStaves(int position) {
  for (int i = 0; i < m_records.GetSize(); ++i)
    if (m_records[i]->stave >= position) ++m_records[i]->stave;
}

void CLocMgr::InsertToEMF(CLocScoreCreator& creator, int ctx) {
  Sort();
  // No stave is current yet, so the first record selects its own. The sort has put a stave's
  // records together, so each stave is selected once.
  int stave = -1;
  for (int i = 0; i < GetSize(); ++i) {
    const int s = GetSymbol(i)->stave;
    if (s != stave) creator.SetStaveWithNumber(ctx, s);
    stave = s;
    InsertSymbolToEMF(i, creator, ctx);
  }
}

// Grace notes.

CLocMgrGraceNotes::TLocMgrGraceNoteData::TLocMgrGraceNoteData(int s, const CRect& r) : TLocMgrData(s, r) {}
// Defined here because the header only declares CLocStem, and destroying the vector of stems needs
// the full type.
CLocMgrGraceNotes::TLocMgrGraceNoteData::~TLocMgrGraceNoteData() = default;

CLocMgrGraceNotes::TLocMgrGraceNoteData* CLocMgrGraceNotes::Add(int stave, CRect& rect) {
  const varnok::Rect added = ToVarnokRect(rect);
  for (int i = 0; i < GetSize(); ++i) {
    const varnok::Rect listed = ToVarnokRect(m_records[i]->rect);
    if (added.width <= 0 || added.height <= 0 || listed.width <= 0 || listed.height <= 0) continue;
    const long long smaller = std::min<long long>(added.area(), listed.area());
    // Areas of 200 and 400 with 100 in common give 500, which is a repeat. The empty rectangles
    // skipped above would make the divisor zero.
    if (static_cast<long long>(added.intersectionArea(listed)) * 1000 / smaller > 499) return nullptr;
  }
  // The list owns the record. The caller's pointer survives sorting and ends with the record's
  // removal or Clear.
  auto* record = new TLocMgrGraceNoteData(stave, rect);
  Append(record);
  return record;
}

void CLocMgrGraceNotes::InsertSymbolToEMF(int index, CLocScoreCreator& creator, int ctx) {
  if (index < 0 || index >= GetSize()) return;
  const TLocMgrGraceNoteData* group = Get(index);
  if (group->stems.empty() || group->stems.front().GetNoteCount() <= 0) return;
  creator.InsertGraceNote(ctx, group->rect, group->stems.front().GetLocNote(0).m_step);
}
