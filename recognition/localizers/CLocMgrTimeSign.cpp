#include "recognition/localizers/CLocMgrTimeSign.h"

#include <algorithm>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocRemover.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"

namespace {
CRect ToCRect(const varnok::Rect& r) { return CRect(r.x, r.y, r.xEnd(), r.yEnd()); }
bool ColumnsOverlap(const CRect& a, const CRect& b) {
  return ToVarnokRect(a).horizontalIntersection(ToVarnokRect(b)) > 0;
}
bool Meets(const CRect& a, const CRect& b) { return ToVarnokRect(a).intersects(ToVarnokRect(b)); }
}  // namespace

CLocMgrTimeSign::TLocMgrTimeSignData::TLocMgrTimeSignData(int s, const CRect& r, int num, int den, bool byLibrary)
    : TLocMgrData(s, r), numerator(num), denominator(den) {
  occurrences.emplace_back(r, byLibrary);
}

void CLocMgrTimeSign::TLocMgrTimeSignData::AddTime(const Occurrence& occurrence) {
  if (occurrences.empty()) rect = occurrence.first;
  else rect.UnionRect(&rect, &occurrence.first);
  occurrences.push_back(occurrence);
}

CLocMgrTimeSign::TLocMgrTimeSignData& CLocMgrTimeSign::TLocMgrTimeSignData::operator+=(
    const TLocMgrTimeSignData& other) {
  for (const Occurrence& o : other.occurrences)
    if (!AnySymbolIntersects(o.first)) AddTime(o);
  return *this;
}

bool CLocMgrTimeSign::TLocMgrTimeSignData::AnySymbolIntersects(const CRect& r) const {
  for (const Occurrence& o : occurrences)
    if (Meets(o.first, r)) return true;
  return false;
}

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
  TLocMgrTimeSignData* last = Get(GetSize() - 1);
  if (last->numerator == numerator && last->denominator == denominator) last->AddTime({rect, false});
}

int CLocMgrTimeSign::SystemOf(int stave) const {
  const CLocPage& page = m_page;
  int s = stave;
  while (s > 0) {
    const CLocStave* st = page.GetLocStave(s);
    const StaveDescr* descr = st ? st->GetParams().GetStaveDescr() : nullptr;
    if (!descr || !(descr->w[StaveDescr::kSystem] & 8)) break;
    --s;
  }
  return s;
}

void CLocMgrTimeSign::InsertVarnokTimeSign(std::vector<TLocMgrTimeSignData*>& found, int stave, const CRect& rect,
                                           int numerator, int denominator) const {
  const int system = SystemOf(stave);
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
    std::vector<TLocMgrTimeSignData*> found;
    std::vector<ITimeSignRecognizer::Found> finds;
    const CLocPage& page = m_page;
    try {
      for (int s = 0; s < CLocPage::kMaxStaves && page.GetLocStave(s); ++s) {
        finds.clear();
        search->RecognizeInStave(page, s, finds);
        for (const ITimeSignRecognizer::Found& f : finds)
          InsertVarnokTimeSign(found, s, ToCRect(f.rect), f.numerator, f.denominator);
      }
    } catch (...) {
      for (TLocMgrTimeSignData* record : found) delete record;
      throw;
    }
    for (TLocMgrTimeSignData* record : found) Append(record);
  }
  ResolveConflicts();
}

void CLocMgrTimeSign::ResolveConflicts() {
  for (int i = 0; i < GetSize(); ++i) {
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
    RemoveSymbol(j);
    return kLaterRemoved;
  }
  const bool libA = a->IsFullyRecognizedByVarnok(), libB = b->IsFullyRecognizedByVarnok();
  const bool removeA = libA != libB ? libB : a->occurrences.size() < b->occurrences.size();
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
    for (int i = 0; i < stave->GetStemCount();) {
      const CRect& stem = stave->GetLocStem(i).m_rcStem;
      bool meets = false;
      for (int r = 0; r < GetSize() && !meets; ++r) meets = Get(r)->AnySymbolIntersects(stem);
      if (meets) page.RemoveStem(s, i);
      else ++i;
    }
  }
}

void CLocMgrTimeSign::RemoveFromImage(CLocRemover& remover) const {
  for (int r = 0; r < GetSize(); ++r)
    for (const auto& o : Get(r)->occurrences) remover.RemoveRect(o.first);
}

int CLocMgrTimeSign::FindExtremeTimeSignatureInSystem(int system) const {
  int best = -1;
  for (int r = 0; r < GetSize(); ++r) {
    if (SystemOf(Get(r)->stave) != system) continue;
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
  return Meets(record->rect, CRect(right - H, top, right, top + H));
}

void CLocMgrTimeSign::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  if (IsTimeSignatureAtEndOfSystem(i)) return;
  const TLocMgrTimeSignData* record = Get(i);
  creator.InsertTimeSignatureToCurrentSystem(ctx, record->rect, record->numerator, record->denominator);
}
