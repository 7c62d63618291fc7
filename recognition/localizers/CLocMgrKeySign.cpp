/*
 * Builds and maintains the key signature records of the page in the inherited m_records list.
 * Driver keys are appended as given, while searched candidates first compete with one another and
 * are then weighed against the records already present. Accidentals and naturals share one
 * enclosing rectangle per record, which the overlap tests read, so it has to grow with every
 * symbol added. The clean-up steps compare the finished records with the staves' stems, dropping
 * stems in one step and records in the other. Loops that remove an element leave their index where
 * it is, because the next element moves into that place.
 */
#include "recognition/localizers/CLocMgrKeySign.h"

#include <algorithm>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocRemover.h"

namespace {
CRect KeySignRectOf(const varnok::Rect& r) { return CRect(r.x, r.y, r.xEnd(), r.yEnd()); }
}  // namespace

const CRect& CLocMgrKeySign::TLocMgrKeySignData::GetAccRc(int i) const {
  if (i < 0 || i >= accCount) throw CLocExc_BadNum(i);
  return accs[i];
}

void CLocMgrKeySign::TLocMgrKeySignData::AddAcc(const CRect& r) {
  if (accCount >= kMaxSymbols) return;
  // Both counts are tested because naturals may already have set the rectangle. The first symbol
  // replaces the initial 0,0,0,0, which therefore never enters the union.
  if (accCount == 0 && naturalCount == 0) rect = r;
  else rect.UnionRect(&rect, &r);
  accs[accCount++] = r;
}

void CLocMgrKeySign::TLocMgrKeySignData::AddNatural(const CRect& r) {
  if (naturalCount >= kMaxSymbols) return;
  if (accCount == 0 && naturalCount == 0) rect = r;
  else rect.UnionRect(&rect, &r);
  naturals[naturalCount++] = r;
}

void CLocMgrKeySign::Add(int stave, int flats, int count, const QZRECT* rects) {
  // A key without accidentals has no rectangle to read.
  if (count <= 0 || !rects) return;
  auto* record = new TLocMgrKeySignData(stave, flats);
  record->rect = CRect(rects[0].left, rects[0].top, rects[0].right, rects[0].bottom);
  for (int i = 0; i < std::min(count, int(kMaxSymbols)); ++i)
    record->AddAcc(CRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom));
  Append(record);
}

void CLocMgrKeySign::Recognize() {
  const IKeySignRecognizers* searches = m_page.GetKeySignRecognizers();
  if (!searches) return;
  // Six tables of 128 candidates: about 70 kB, kept off the worker's stack.
  std::vector<KeySignature> storage(size_t(IKeySignRecognizers::kTables) * IKeySignRecognizers::kCapacity);
  // Views the flat storage as consecutive tables: table t begins at element t * kCapacity.
  auto* tables = reinterpret_cast<KeySignature(*)[IKeySignRecognizers::kCapacity]>(storage.data());
  int counts[IKeySignRecognizers::kTables] = {};
  searches->FindKeySignatures(m_page, tables, counts);
  // The clamp must come before the counts are used as loop and copy bounds, so that none runs past
  // its table.
  for (int& c : counts) c = std::clamp(c, 0, IKeySignRecognizers::kCapacity);
  ResolveConflicts(tables, counts, IKeySignRecognizers::kTables);
  // Candidates go in table by table, so naturals can join only a record that exists when their
  // turn comes.
  for (int t = 0; t < IKeySignRecognizers::kTables; ++t)
    for (int i = 0; i < counts[t]; ++i) AddConditionally(tables[t][i]);
}

void CLocMgrKeySign::ResolveConflicts(KeySignature (*tables)[IKeySignRecognizers::kCapacity], int* counts,
                                      int tableCount) {
  auto remove = [&](int t, int i) {
    std::copy(tables[t] + i + 1, tables[t] + counts[t], tables[t] + i);
    --counts[t];
  };
  for (int ta = 0; ta < tableCount; ++ta) {
    for (int ia = 0; ia < counts[ta];) {
      bool aRemoved = false;
      for (int tb = 0; tb < tableCount && !aRemoved; ++tb) {
        for (int ib = 0; ib < counts[tb];) {
          const KeySignature& a = tables[ta][ia];
          const KeySignature& b = tables[tb][ib];
          if ((tb == ta && ib == ia) || a.stave != b.stave) {
            ++ib;
            continue;
          }
          const varnok::Rect ua = a.getUnionRect(), ub = b.getUnionRect();
          const int narrower = std::min(ua.width, ub.width);
          // Candidates conflict from an overlap of 15 percent of the narrower width. With a
          // narrower width of 40, an overlap of 5 gives 5000 < 6000 and both stay; an overlap of 6
          // gives 6000 and one must go.
          if (ua.horizontalIntersection(ub) * 1000 < 150 * narrower) {
            ++ib;
            continue;
          }
          if (b.count < a.count || (b.count == a.count && ua.x < ub.x)) {
            remove(tb, ib);
            // Removing an earlier candidate of the same table shifts a down by one, so ia follows
            // it.
            if (tb == ta && ib < ia) --ia;
          } else {
            // Reached when b has more symbols, or equally many and does not start further right.
            // Once a is gone, ia already denotes the next candidate, which is compared with all
            // tables from the start.
            remove(ta, ia);
            aRemoved = true;
            break;
          }
        }
      }
      if (!aRemoved) ++ia;
    }
  }
}

void CLocMgrKeySign::AddConditionally(const KeySignature& candidate) {
  if (candidate.kind == KeySignature::Naturals || candidate.kind == KeySignature::Naturals2) {
    AddNaturals(candidate);
    return;
  }
  // Every kind other than Flats and the two naturals kinds is stored as sharps.
  AddConditionally(candidate.stave, candidate.kind == KeySignature::Flats, candidate.count, candidate.rects);
}

void CLocMgrKeySign::AddConditionally(int stave, int flats, int count, const varnok::Rect* rects) {
  auto* added = new TLocMgrKeySignData(stave, flats);
  added->conditional = 1;
  for (int i = 0; i < std::clamp(count, 0, KeySignature::kMaxRects); ++i) added->AddAcc(KeySignRectOf(rects[i]));
  const varnok::Rect area = ToVarnokRect(added->rect);
  const int n = added->accCount;
  for (int i = 0; i < GetSize();) {
    const auto* old = static_cast<const TLocMgrKeySignData*>(m_records[i]);
    if (old->stave != stave || !area.intersects(ToVarnokRect(old->rect))) {
      ++i;
      continue;
    }
    bool removeOld;
    // A key of the other accidental type replaces the old one whatever the counts; with the same
    // type, only a longer key does so outright. The old record's conditional flag is not
    // consulted, so a driver's key can be replaced too.
    if ((old->flats != 0) != (flats != 0) || old->accCount < n) {
      // Fewer than three accidentals give at most one gap, too little to judge spacing by, so the
      // old record stays.
      removeOld = true;
    } else if (old->accCount == n || n < 3) {
      removeOld = false;
    } else {
      // The new key is the start of the old one's accidentals: the old record
      // is taken for two keys run together when the gap after the new key's
      // last accidental is more than twice the widest gap before it.
      int widest = 0;
      for (int k = 0; k + 1 < n; ++k) widest = std::max(widest, old->accs[k + 1].left - old->accs[k].right);
      // accs[n] exists because the old record is longer here. For n = 3 with gaps of 4 and 5, the
      // old record goes only if the next gap is at least 11.
      removeOld = old->accs[n].left - old->accs[n - 1].right > 2 * widest;
    }
    if (!removeOld) {
      // The new record has not been appended yet, so it must be freed here.
      delete added;
      return;
    }
    RemoveSymbol(i);
  }
  Append(added);
}

void CLocMgrKeySign::AddNaturals(const KeySignature& candidate) {
  const varnok::Rect u = candidate.getUnionRect();
  // Three line distances at the naturals' right column.
  int span = 0;
  const CLocStave* stave = static_cast<const CLocPage&>(m_page).GetLocStave(candidate.stave);
  const StaveDescr* descr = stave ? stave->GetParams().GetStaveDescr() : nullptr;
  if (descr) {
    StaveVCut cut{};
    cut.x = u.right();
    cut.lineCount = 5;
    m_page.GetStaffCuts()->GetStaveCutForDescr(cut, *descr);
    span = cut.lineCount >= 4 ? cut.y[3] - cut.y[0] : 3 * descr->w[StaveDescr::kSpacing];
  }
  const int count = std::clamp(candidate.count, 0, KeySignature::kMaxRects);
  for (int i = 0; i < GetSize(); ++i) {
    auto* record = static_cast<TLocMgrKeySignData*>(m_records[i]);
    if (record->stave != candidate.stave) continue;
    const varnok::Rect r = ToVarnokRect(record->rect);
    // More than a quarter of the narrower width counts as lying over the record: at a width of 40,
    // an overlap of 10 passes and 11 drops the naturals.
    if (u.horizontalIntersection(r) * 1000 > 250 * std::min(u.width, r.width)) return;
    if (r.x >= u.x && r.x <= u.right() + span) {
      for (int k = 0; k < count; ++k) record->AddNatural(KeySignRectOf(candidate.rects[k]));
      return;
    }
  }
  auto* record = new TLocMgrKeySignData(candidate.stave, 1);
  record->conditional = 1;
  for (int k = 0; k < count; ++k) record->AddNatural(KeySignRectOf(candidate.rects[k]));
  Append(record);
}

void CLocMgrKeySign::RemoveKeySignStems() {
  for (int r = 0; r < GetSize(); ++r) {
    const auto* record = static_cast<const TLocMgrKeySignData*>(m_records[r]);
    // The const lookup comes first so that a stave the page lacks is skipped and not created by
    // the non-const call below.
    const CLocStave* cstave = static_cast<const CLocPage&>(m_page).GetLocStave(record->stave);
    if (!cstave) continue;
    CLocStave* stave = m_page.GetLocStave(record->stave);
    auto meets = [&](const CRect& stem) {
      const varnok::Rect s = ToVarnokRect(stem);
      for (int k = 0; k < record->accCount; ++k)
        if (s.intersects(ToVarnokRect(record->accs[k]))) return true;
      for (int k = 0; k < record->naturalCount; ++k)
        if (s.intersects(ToVarnokRect(record->naturals[k]))) return true;
      return false;
    };
    for (int i = 0; i < stave->GetStemCount();) {
      // Removal goes through the page, not the stave, so that stem numbers held elsewhere, as in
      // the beams, can be kept right.
      if (meets(stave->GetLocStem(i).m_rcStem)) m_page.RemoveStem(record->stave, i);
      else ++i;
    }
  }
}

void CLocMgrKeySign::RemoveKeySignThatAreAccidentals() {
  for (int s = 0; s < CLocPage::kMaxStaves; ++s) {
    const CLocStave* stave = static_cast<const CLocPage&>(m_page).GetLocStave(s);
    if (!stave) continue;
    const int d = stave->GetParams().GetLineDistance();
    for (int i = 0; i < stave->GetStemCount(); ++i) {
      const varnok::Rect full = ToVarnokRect(stave->GetLocStem(i).m_rcFull);
      for (int r = 0; r < GetSize();) {
        const auto* record = static_cast<const TLocMgrKeySignData*>(m_records[r]);
        varnok::Rect widened = ToVarnokRect(record->rect);
        widened.width += d;
        // Accidentals and naturals count together: one sharp with two naturals makes three and
        // stays.
        if (record->stave == s && record->conditional && record->accCount + record->naturalCount < 3 &&
            widened.intersects(full))
          RemoveSymbol(r);
        else
          ++r;
      }
    }
  }
}

void CLocMgrKeySign::RemoveFromImage(CLocRemover& remover) const {
  for (int r = 0; r < GetSize(); ++r) {
    const auto* record = static_cast<const TLocMgrKeySignData*>(m_records[r]);
    for (int k = 0; k < record->accCount; ++k) remover.RemoveRect(record->accs[k]);
    for (int k = 0; k < record->naturalCount; ++k) remover.RemoveRect(record->naturals[k]);
  }
}

void CLocMgrKeySign::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  const TLocMgrKeySignData* record = Get(i);
  CRect r = record->rect;
  if (record->naturalCount > 0) r.left = record->naturals[0].right + 5;
  creator.InsertKeySignToCurrentStaff(ctx, r, record->flats ? 0x20 : 0x80, record->accCount);
}
