// CStaff: the operations on a whole staff: clef and key-signature upkeep,
// ossia staves, removal and clearing, spanners, distances and visibility of
// the measures, and the operations handed on to every measure.
#include <algorithm>
#include <vector>

#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpStaffDel.h"
#include "score-model/atoms/COpStaffIns.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CCrescendoChunkData.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CRemovedObjectList.h"
#include "score-model/structure/CSpannerIndex.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "services/PathUtils.h"

namespace {

const unsigned int IDS_UNDO_REMOVE_STAFF = 44004;
// Type looked up in the staff's spanner list: IsUsefull keeps an ossia staff only while
// GetFirstLongChunk finds a spanner of this type.
const unsigned long kOssiaType = MakeTypeCode("oss-");
// Type looked up inside single measures: ManageOssiaStaff shows the ossia measures that hold a
// chunk of this type and hides the others.
const unsigned long kOssiaPieceType = MakeTypeCode("oss~");
// These two values go into COpStaffIns when an ossia is created and are compared with
// GetStaffType() in Remove, so both places must go on using the same numbers.
const int kOssiaAbove = 1;
const int kOssiaBelow = 2;

// Compares pointers only and never dereferences data. Callers can therefore ask about a spanner
// from an older copy of the list even if an earlier removal has destroyed it.
bool ListsData(const CPooledList<CLongChunkData*>& list, const CLongChunkData* data) {
  return std::find(list.begin(), list.end(), data) != list.end();
}

// The spanners of one type, on a copy of the list.
std::vector<CLongChunkData*> DataOfType(const CPooledList<CLongChunkData*>& list, unsigned long type) {
  // Type 0 selects every spanner. Because the result is a copy, callers may remove spanners while
  // walking it, but they must check with ListsData before touching an entry that an earlier step
  // may have removed.
  std::vector<CLongChunkData*> out;
  for (CLongChunkData* data : list)
    if (type == 0 || data->GetType() == type) out.push_back(data);
  return out;
}

// The measures up to and including the first shown one, stopping at a
// missing one, from index 1.
std::vector<CMeasure*> MeasuresUpToFirstShown(const CStaff* staff) {
  // Index 0 is left out because the caller already holds that measure as the target. With measures
  // 0 and 1 hidden and 2 shown the result is 1 and 2; if none is shown, it runs to the end of the
  // staff or to the first missing measure.
  std::vector<CMeasure*> out;
  for (int i = 1; i < staff->GetNumOfMeasures(); ++i) {
    CMeasure* measure = staff->GetMeasure(i);
    if (measure == nullptr) break;
    out.push_back(measure);
    if (measure->IsShown()) break;
  }
  return out;
}

// Calls change on every measure (each one, even after a change) and answers
// whether any of them changed.
template <class Change>
bool AnyMeasureChanged(const std::vector<CMeasure*>& measures, Change change) {
  bool changed = false;
  // The loop has no early exit, so a measure that reports a change does not keep the later ones
  // from being processed. Missing measures count as unchanged.
  for (CMeasure* measure : measures)
    if (measure != nullptr && change(measure)) changed = true;
  return changed;
}

}  // namespace

// Clefs, key signatures and dynamics.

void CStaff::TurnOnClefRecalculationAndSignatures() {
  // Counterpart of TurnOffClefRecalculationAndSignatures: sets the flag again and brings the clef
  // information up to date in one pass. Key signatures are a separate matter, handled by
  // CheckKeySignatures.
  m_bClefRecalculation = true;
  RecalculateClefInfo();
}

void CStaff::RemoveDuplicateSignatures(CScoreOperator* op) {
  // The last signature that was kept, which is what the next one is compared with. Counts of 2, 2,
  // 3, 2 in one kind become 2, 3, 2: the second goes, while the last stays because it differs from
  // the 3 before it.
  CKeySignatureChunk* previous = nullptr;
  // The walk is over a copy of the list, so a change to m_Measures during the removals cannot
  // upset the iteration. Other methods here that remove or rebuild content do the same.
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures)) {
    if (measure == nullptr) continue;
    CKeySignatureChunk* key = measure->GetKeySignature();
    // A measure may answer the very object that was just kept. Without the pointer test that
    // signature would match itself in count and kind and be removed.
    if (key == nullptr || key == previous) continue;
    if (previous != nullptr && key->GetCount() == previous->GetCount() && key->GetKind() == previous->GetKind())
      key->Remove(op, nullptr);
    else
      previous = key;
  }
  CheckKeySignatures();
}

// Does not call CheckKeySignatures itself. UnifyKeySignatures_BasedOnFirstMeasure does so once the
// replacement signature is in place.
void CStaff::RemoveAllKeySignatures(CScoreOperator* op) {
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures))
    if (measure != nullptr && measure->GetKeySignature() != nullptr) measure->GetKeySignature()->Remove(op, nullptr);
}

void CStaff::RemoveAllBegClefs(CScoreOperator* op) {
  // Limits the removal to the range 0 to 0, whereas RemoveAllClefs hands each measure the clef
  // type with no range at all.
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures))
    if (measure != nullptr) measure->RemoveAllFromRange(op, CClefChunk::kType, 0, 0, false, true);
}

void CStaff::RemoveAllClefs(CScoreOperator* op) {
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures))
    if (measure != nullptr) measure->RemoveAll(op, CClefChunk::kType, false);
}

void CStaff::UnifyClefSigns_BasedOnFirstMeasure(CScoreOperator* op, bool beginningOnly) {
  // The clef type is read before anything is removed, because the clef it comes from may be among
  // those that go. Treble stands in when there is no visible measure or it has no beginning clef.
  CMeasure* shown = GetFirstVisibleMeasure();
  ClefType type = CLEF_TREBLE;
  if (shown != nullptr && shown->GetBeginingClef() != nullptr) type = shown->GetBeginingClef()->GetClefType();
  if (beginningOnly)
    RemoveAllBegClefs(op);
  else
    RemoveAllClefs(op);
  // Inserting needs measure 0 to hold the clef and the operator to supply its ID. Without either,
  // the method ends after the removal.
  if (GetMeasure(0) == nullptr || op == nullptr) return;
  // The new clef goes into measure 0 even if the first visible measure comes later, so hidden
  // leading measures get it too. Its type is changed only if the inserted clef does not already
  // have the wanted one.
  if (CClefChunk* clef = CClefChunk::InsertClef(op, GetMeasure(0), 0, op->GetNewID()))
    if (clef->GetClefType() != type) clef->SetClefType(op, type);
  RecalculateClefInfo();
}

void CStaff::UnifyKeySignatures_BasedOnFirstMeasure(CScoreOperator* op) {
  CMeasure* shown = GetFirstVisibleMeasure();
  // Values used when the first visible measure has no signature. Count and kind are copied out
  // here because RemoveAllKeySignatures takes away the object they are read from.
  int count = 0;
  unsigned char kind = 128;
  if (shown != nullptr && shown->GetKeySignature() != nullptr) {
    count = shown->GetKeySignature()->GetCount();
    kind = shown->GetKeySignature()->GetKind();
  }
  RemoveAllKeySignatures(op);
  if (GetMeasure(0) == nullptr || op == nullptr) return;
  if (CKeySignatureChunk* key = CKeySignatureChunk::InsertKeySignature(op, op->GetNewID(), GetMeasure(0)))
    key->Set(op, count, kind, true);
  CheckKeySignatures();
}

void CStaff::SetupClefKeyInFirstHiddenMeasure(CScoreOperator* op) {
  CMeasure* first = GetMeasure(0);
  // Only a hidden measure 0 needs this: the clef and key found further on, up to the first shown
  // measure, are brought forward to it.
  if (first == nullptr || first->IsShown() || op == nullptr) return;
  op->BeginOperation(0);
  if (first->GetBeginingClef() == nullptr) {
    // Only the nearest measure that has a beginning clef is considered; the walk ends there
    // whether or not the clef is moved. With measures 0 and 1 hidden and a clef only in shown
    // measure 2, that clef moves from 2 to 0.
    for (CMeasure* measure : MeasuresUpToFirstShown(this)) {
      CClefChunk* clef = measure->GetBeginingClef();
      if (clef == nullptr) continue;
      // The clef a measure begins with may belong to another measure, so it is moved only if it
      // sits in this one, at position 0.
      if (clef->GetMeasure() == measure && clef->GetLogicalPos() == 0) clef->ChangeMeasure(op, first);
      break;
    }
  }
  for (CMeasure* measure : MeasuresUpToFirstShown(this)) {
    // Ends the walk as soon as measure 0 has a signature, whether it had one from the start or
    // received it in the previous round.
    if (first->GetKeySignature() != nullptr) break;
    CKeySignatureChunk* found = measure->GetKeySignature();
    if (found == nullptr) continue;
    // The signature is recreated in measure 0 rather than moved, so its three values are read
    // before the insertion and the removal can affect the old object.
    const int count = found->GetCount();
    const unsigned char kind = found->GetKind();
    const bool shown = found->GetShowChange();
    if (CKeySignatureChunk* key = CKeySignatureChunk::InsertKeySignature(op, op->GetNewID(), first))
      key->Set(op, count, kind, shown);
    // The insertion may change which signature this measure answers, so the old one is removed
    // only if the measure still reports it.
    if (measure->GetKeySignature() == found) found->Remove(op, nullptr);
  }
  RecalculateClefInfo();
  CheckKeySignatures();
  op->FinishOperation();
}

void CStaff::RemoveUselessClefs(CScoreOperator* op) {
  // Recalculation is switched off for the walk and done once afterwards. The closing call must be
  // reached on every path, since it is what sets the flag again.
  TurnOffClefRecalculationAndSignatures();
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures))
    if (measure != nullptr) measure->RemoveUselessClefs(op);
  TurnOnClefRecalculationAndSignatures();
}

void CStaff::SetupDynamicsInfo() {
  // Carries the dynamic mark from measure to measure: SetupDyna receives what the measure begins
  // with and returns what the next one is to begin with. It is null until a measure returns a
  // mark.
  CDynaSymbolChunk* inForce = nullptr;
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) inForce = measure->SetupDyna(inForce);
}

void CStaff::RecalculateDynamicsInfo() {
  // Old beginning and ending marks are cleared first, so none from before the change is left when
  // the new ones are set up.
  RemoveDynamicsInfo();
  SetupDynamicsInfo();
}

void CStaff::RecalculateDynamicsInfoFrom(const CMeasure* measure) {
  const int pos = FindMeasure(measure);
  // A measure that is not on this staff gives no starting point, so the whole staff is
  // recalculated instead.
  if (pos < 0) {
    RecalculateDynamicsInfo();
    return;
  }
  CDynaSymbolChunk* inForce = nullptr;
  // Takes the ending dynamics of the nearest existing measure before pos, even if that is null.
  // For pos 5 with measure 4 missing, the value comes from measure 3.
  for (int i = pos - 1; i >= 0; --i) {
    if (m_Measures[static_cast<size_t>(i)] == nullptr) continue;
    inForce = m_Measures[static_cast<size_t>(i)]->GetEndingDynamics();
    break;
  }
  // The measure at pos never ends the walk, even with a mark of its own, because its new ending
  // must reach the next one. Starting at 3 with the next own mark in 6, measures 3 to 6 are set up
  // and 7 onwards are left alone.
  for (size_t i = static_cast<size_t>(pos); i < m_Measures.size(); ++i) {
    CMeasure* current = m_Measures[i];
    if (current == nullptr) continue;
    inForce = current->SetupDyna(inForce);
    // A later measure with a mark of its own ends what it begins with: the
    // measures after it keep theirs.
    if (i > static_cast<size_t>(pos) && inForce != nullptr && inForce->GetMeasure() == current) break;
  }
}

// Only drops the references held by the measures; the dynamic marks themselves are not removed.
void CStaff::RemoveDynamicsInfo() {
  for (CMeasure* measure : m_Measures) {
    if (measure == nullptr) continue;
    measure->SetBeginingDynamics(nullptr);
    measure->SetEndingDynamics(nullptr);
  }
}

// Ossia staves.

CStaff* CStaff::GetCreateTopOssia(CScoreOperator* op, int i, CStaff* model) {
  // An index equal to the count means "create one more", and a larger one is refused so that no
  // gap can arise. With 2 top ossias, 0 and 1 return existing staves, 2 creates a third and 3
  // gives null. An ossia cannot have ossias of its own.
  if (IsOssia() || i < 0 || i > GetTopOssiasCount() || m_pManager == nullptr) return nullptr;
  if (i < GetTopOssiasCount()) return GetTopOssia(i);
  const unsigned int id = m_pManager->GetIDGen().GetNewID();
  // The ossia is inserted at this staff's own position, which places it directly above.
  if (!CScoreAtomOperation::ExecuteThrough(op, new COpStaffIns(GetPart(), GetPosition(), id, kOssiaAbove)))
    return nullptr;
  // The ID ties the two steps together: the insertion gives it to the new staff, and this call
  // uses it to find that staff and fill it with measures.
  CStaff* ossia = m_pManager->CreateMeasuresForNewStaff(op, id, nullptr);
  if (ossia != nullptr && model != nullptr && model->GetMeasure(0) != nullptr) {
    // Measure 0 of the model stands for the whole model staff: its three distances are applied to
    // every measure of the ossia.
    CMeasure* m = model->GetMeasure(0);
    ossia->SetFavouriteMeasureDistances(op, m->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE),
                                        m->GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE),
                                        m->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));
  }
  return ossia;
}

CStaff* CStaff::GetCreateBottomOssia(CScoreOperator* op, int i, CStaff* model) {
  if (IsOssia() || i < 0 || i > GetBottomOssiasCount() || m_pManager == nullptr) return nullptr;
  if (i < GetBottomOssiasCount()) return GetBottomOssia(i);
  const unsigned int id = m_pManager->GetIDGen().GetNewID();
  // Places the new staff after the bottom ossias that already exist. For a staff at position 4
  // with 2 of them, this gives 4 + 2 + 1 = 7.
  const int position = GetPosition() + GetBottomOssiasCount() + 1;
  if (!CScoreAtomOperation::ExecuteThrough(op, new COpStaffIns(GetPart(), position, id, kOssiaBelow))) return nullptr;
  CStaff* ossia = m_pManager->CreateMeasuresForNewStaff(op, id, nullptr);
  if (ossia != nullptr && model != nullptr && model->GetMeasure(0) != nullptr) {
    CMeasure* m = model->GetMeasure(0);
    ossia->SetFavouriteMeasureDistances(op, m->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE),
                                        m->GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE),
                                        m->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));
  }
  return ossia;
}

bool CStaff::IsUsefull() const { return !IsOssia() || GetFirstLongChunk(kOssiaType) != nullptr; }

bool CStaff::ManageOssiaStaff(CScoreOperator* op) {
  if (!IsOssia()) return true;
  // Becomes true once a measure with an ossia piece is found. The method only reports this and
  // does not remove the staff; an ordinary staff answers true without being examined.
  bool carries = false;
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures)) {
    if (measure == nullptr) continue;
    if (measure->HasChunkType(kOssiaPieceType)) {
      carries = true;
      if (!measure->IsShown()) measure->Show(op, true);
    } else if (measure->IsShown()) {
      // A shown measure without an ossia piece loses everything but its clefs and is then hidden.
      // Measures that are already hidden are not touched.
      std::list<unsigned long> keep{CClefChunk::kType};
      measure->RemoveChunksExcept(op, keep);
      measure->Show(op, false);
    }
  }
  return carries;
}

// Removal and clearing.

void CStaff::Remove(CScoreOperator* op) {
  if (op == nullptr) return;
  // Each ossia removed below opens and finishes an operation of its own inside this one, so the
  // begin and finish calls must stay paired.
  op->BeginOperation(IDS_UNDO_REMOVE_STAFF);
  if (!IsOssia()) {
    // Each removal destroys the ossia; one that stays ends the walk.
    for (CStaff* above = GetPrevStaff(); above != nullptr && above->GetStaffType() == kOssiaAbove;) {
      above->Remove(op);
      CStaff* next = GetPrevStaff();
      above = next != above ? next : nullptr;
    }
    for (CStaff* below = GetNextStaff(); below != nullptr && below->GetStaffType() == kOssiaBelow;) {
      below->Remove(op);
      CStaff* next = GetNextStaff();
      below = next != below ? next : nullptr;
    }
  }
  // Fetched now because the part is needed after the staff is gone, when GetPart() can no longer
  // be called.
  CPart* part = GetPart();
  // Spanners go before the measures that hold their markers, the same order RemoveSelf keeps.
  RemoveAllLongSymbols(op);
  RemoveAllMeasures(op);
  SetBracketing(op, m_nBracketing);
  SetDrumSet(op, CDrumSet(m_DrumSet));
  // The staff is destroyed here.
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpStaffDel(this));
  else if (m_pManager != nullptr)
    m_pManager->RemoveEmptyStaff(this);
  // Only the locals part and op may be used from here on; reading a member would touch a destroyed
  // staff.
  if (part != nullptr) part->CorrectBracketing(op);
  op->FinishOperation();
}

void CStaff::RemoveAllChunkAndHideMeasures(CScoreOperator* op) {
  // The ossias are emptied and hidden first but, unlike in Remove, they stay as staves. The test
  // also ends the recursion, since an ossia does not look for further ones.
  if (!IsOssia()) {
    for (int i = 0; i < GetTopOssiasCount(); ++i)
      if (CStaff* ossia = GetTopOssia(i)) ossia->RemoveAllChunkAndHideMeasures(op);
    for (int i = 0; i < GetBottomOssiasCount(); ++i)
      if (CStaff* ossia = GetBottomOssia(i)) ossia->RemoveAllChunkAndHideMeasures(op);
  }
  RemoveAllLongSymbols(op);
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures))
    if (measure != nullptr) measure->RemoveChunksAndHide(op, true);
}

void CStaff::RemoveAllLongSymbols(CScoreOperator* op) {
  // Takes the front entry each time instead of iterating, because removing one spanner may change
  // the list in ways that would invalidate an iterator.
  while (!m_LongChunks.empty()) {
    CLongChunkData* data = m_LongChunks.front();
    data->Remove(op, nullptr);
    // A spanner that did not leave the list is taken out, so that the walk
    // ends.
    if (!m_LongChunks.empty() && m_LongChunks.front() == data) {
      // The spanner must leave the list, the set and the index before it is deleted, or one of
      // them would keep a dangling pointer.
      m_LongChunks.pop_front();
      m_LongChunkSet.erase(data);
      if (m_pSpannerIndex != nullptr) m_pSpannerIndex->Forget(data);
      data->SetStaffDirect(nullptr);
      delete data;
    }
  }
  // The pages are rearranged once, after the last spanner is gone, not once per spanner.
  if (CPart* part = GetPart()) part->RearrangePages();
}

void CStaff::RemoveAllMeasures(CScoreOperator* op) {
  // Runs from the last measure to the first, so that a removal which shortens the list does not
  // shift the indices still to be visited.
  for (int i = GetNumOfMeasures() - 1; i >= 0; --i)
    if (CMeasure* measure = GetMeasure(i)) measure->Remove(op);
}

void CStaff::RemoveSelf(CRemovedObjectList* removed) {
  // The spanners go before their measures, while their markers still exist.
  while (!m_LongChunks.empty()) {
    // ID and type are noted before the removal, because the spanner may not exist afterwards. The
    // list of removed objects is optional and may be null.
    CLongChunkData* data = m_LongChunks.front();
    if (removed != nullptr) removed->Add(data->GetID(), data->GetType());
    // The cast picks the overload that takes an object list. No operator is involved in this whole
    // method, unlike in Remove.
    data->Remove(static_cast<CScoreObjectList*>(nullptr));
    if (!m_LongChunks.empty() && m_LongChunks.front() == data) {
      m_LongChunks.pop_front();
      m_LongChunkSet.erase(data);
      if (m_pSpannerIndex != nullptr) m_pSpannerIndex->Forget(data);
    }
  }
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures)) {
    if (measure == nullptr) continue;
    // The contents of a measure are taken out before the measure itself is removed.
    measure->RemoveAllDirect(0);
    measure->RemoveSelf(removed);
  }
  if (removed != nullptr) removed->Add(GetID(), GetType());
  // Must stay the last step: the staff may be destroyed by this call, so no member can be used
  // after it.
  if (m_pManager != nullptr) m_pManager->RemoveEmptyStaff(this);
}

void CStaff::RemoveSelfIfEmpty(CRemovedObjectList* removed) {
  if (IsEmpty()) RemoveSelf(removed);
}

void CStaff::RemoveVoice(CScoreOperator* op, CMeasure* from, CMeasure* to, int voice) {
  // A null from means the first measure and a null to means the last. A measure that belongs to
  // another staff makes the call do nothing, and so does a from that lies after to.
  const int first = from != nullptr ? FindMeasure(from) : 0;
  const int last = to != nullptr ? FindMeasure(to) : GetNumOfMeasures() - 1;
  if (first < 0 || last < 0) return;
  for (int i = first; i <= last; ++i)
    if (CMeasure* measure = GetMeasure(i)) measure->RemoveVoice(op, voice);
}

// Spanners.

void CStaff::RemoveUnusedLongs(CScoreOperator* op) {
  for (CLongChunkData* data : DataOfType(m_LongChunks, 0)) {
    // An earlier removal in this loop may have taken this spanner along, so the copy is checked
    // against the live list before the pointer is used.
    if (!ListsData(m_LongChunks, data)) continue;
    // The measures are checked first, so that IsUsefull judges the spanner in its current state.
    data->CheckMeasures();
    if (!data->IsUsefull()) data->Remove(op, nullptr);
  }
}

void CStaff::RemoveIncompleteSymbols(CScoreOperator* op) {
  // The order of the tests matters: IsComplete may be called only on a spanner that is still
  // listed.
  for (CLongChunkData* data : DataOfType(m_LongChunks, 0))
    if (ListsData(m_LongChunks, data) && !data->IsComplete()) data->Remove(op, nullptr);
}

void CStaff::TrimLongSymbols(CScoreOperator* op, CScoreObjectList* removed) {
  // Trims from the left up to and including the first measure with VEs, then from the right in the
  // same way. With VEs in measures 2 and 3 of 0 to 5, the left pass covers 0, 1, 2 and the right
  // pass 5, 4, 3. If no measure has any, both passes cover the whole staff.
  for (int i = 0; i < GetNumOfMeasures(); ++i) {
    CMeasure* measure = GetMeasure(i);
    if (measure == nullptr) continue;
    measure->LeftTrimLongSymbols(op, removed);
    if (measure->GetNumVEs() > 0) break;
  }
  for (int i = GetNumOfMeasures() - 1; i >= 0; --i) {
    CMeasure* measure = GetMeasure(i);
    if (measure == nullptr) continue;
    measure->RightTrimLongSymbols(op, removed);
    if (measure->GetNumVEs() > 0) break;
  }
}

void CStaff::PostRecog_ManageLongChunks(CScoreOperator*) {
  // The static casts here and in the methods below rely on DataOfType having filtered by the
  // matching type.
  for (CLongChunkData* data : DataOfType(m_LongChunks, CTrillChunkData::kType))
    static_cast<CTrillChunkData*>(data)->PostRecog_SetupPosition();
  for (CLongChunkData* data : DataOfType(m_LongChunks, CTupletChunkData::kType))
    static_cast<CTupletChunkData*>(data)->PostRecog_SetupPositionAndVoice();
}

void CStaff::SetupSubsequentTupletsVisibility(CScoreOperator* op, int a, int b, CTupletChunkData* tuplet,
                                              bool hidden) {
  if (tuplet == nullptr || tuplet->GetStartEnd() == nullptr) return;
  // Starts at the given tuplet's own start marker and looks only at the ones after it, so that
  // tuplet is not changed here.
  CMeasureChunk* marker = tuplet->GetStartEnd();
  CMeasure* current = marker->GetMeasure();
  while ((marker = GetNextChunk(marker, CTupletChunkData::kStartType)) != nullptr) {
    CMeasure* measure = marker->GetMeasure();
    // The run goes on while the next start marker lies in the measure of the last match or the one
    // right after. With matches in 3 and 4, a marker in 6 ends it, because only 4 and 5 are
    // allowed.
    if (measure != current && measure != GetNextMeasure(current)) break;
    auto* end = static_cast<CLongChunkEnd*>(marker);
    auto* data = dynamic_cast<CTupletChunkData*>(end->GetLongChunkData());
    // Tuplets with other numbers are passed over without moving current, so they cannot stretch
    // the run into further measures.
    if (data != nullptr && data->GetActual() == a && data->GetNormal() == b) {
      data->SetHidden(op, hidden);
      current = measure;
    }
  }
}

namespace {

// Subtypes 1 and 2 select their spanners; any other selects none.
bool SubTypeMatches(const CLongChunkData* data, int subType) {
  return (subType == 1 || subType == 2) && data->GetSubType() == subType;
}

}  // namespace

// Hairpins and crescendos are both changed through CDynamicsChunkData, so these two methods differ
// only in the type they select.
void CStaff::ChangeAllHearpins(CScoreOperator* op, int begin, int end, int subType) {
  for (CLongChunkData* data : DataOfType(m_LongChunks, CHairpinChunkData::kType))
    if (SubTypeMatches(data, subType)) static_cast<CDynamicsChunkData*>(data)->ChangeBeginEndVelocity(op, begin, end);
}

void CStaff::ChangeAllCrescendos(CScoreOperator* op, int begin, int end, int subType) {
  for (CLongChunkData* data : DataOfType(m_LongChunks, CCrescendoChunkData::kType))
    if (SubTypeMatches(data, subType)) static_cast<CDynamicsChunkData*>(data)->ChangeBeginEndVelocity(op, begin, end);
}

void CStaff::ChangeAllAccelDescelValues(CScoreOperator* op, int begin, int end, int subType) {
  // Compares the subtype directly instead of through SubTypeMatches, so values other than 1 and 2
  // can select spanners too.
  for (CLongChunkData* data : DataOfType(m_LongChunks, CAccelerandoChunkData::kType))
    if (data->GetSubType() == subType) static_cast<CAccelerandoChunkData*>(data)->ChangeBeginEndValues(op, begin, end);
}

void CStaff::ChangeAllSlurs(CScoreOperator* op, int value, bool flag) {
  for (CLongChunkData* data : DataOfType(m_LongChunks, CSlurChunkData::kType))
    static_cast<CSlurChunkData*>(data)->ChangeExtendDurationValue(op, value, flag);
}

void CStaff::ChangeAllTrillsProp(CScoreOperator* op, int value) {
  for (CLongChunkData* data : DataOfType(m_LongChunks, CTrillChunkData::kType))
    static_cast<CTrillChunkData*>(data)->ChangeValue(op, value);
}

void CStaff::ChangeAllTupletsText(CScoreOperator* op, int a, int b, const CString& text) {
  for (CLongChunkData* data : DataOfType(m_LongChunks, CTupletChunkData::kType)) {
    auto* tuplet = static_cast<CTupletChunkData*>(data);
    // The numbers passed on equal those just compared, so only the text is new. With a = 3 and b =
    // 2, a 3:2 tuplet gets the text and a 5:4 tuplet is left alone.
    if (tuplet->GetActual() == a && tuplet->GetNormal() == b)
      tuplet->SetData(op, a, b, std::string(text.GetString()));
  }
}

// Distances and visibility.

void CStaff::SetDistances(CScoreOperator* op, int top, int bottom, int line) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetFavouriteDistances(op, top, bottom, line);
}

void CStaff::SetFavouriteMeasureDistances(CScoreOperator* op, int top, int bottom, int line) {
  SetDistances(op, top, bottom, line);
}

// Takes no operator and sets one distance directly, as the next two methods do, whereas
// SetDistances hands all three to the measures together with an operator.
void CStaff::SetMeasuresTopDistance(int distance) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetFavouriteMeasureParamDirect(MEASURE_TOP_DISTANCE, distance);
}

void CStaff::SetMeasuresBottomDistance(int distance) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetFavouriteMeasureParamDirect(MEASURE_BOTTOM_DISTANCE, distance);
}

void CStaff::SetMeasuresLineDistance(int distance) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetFavouriteMeasureParamDirect(MEASURE_LINE_DISTANCE, distance);
}

void CStaff::ShowMeasures(CScoreOperator* op, int from, int to, bool withRest) {
  // The range is cut to the measures that exist: from -2 to 10 on a staff of 4 measures covers 0
  // to 3.
  for (int i = std::max(from, 0); i <= to && i < GetNumOfMeasures(); ++i) {
    CMeasure* measure = GetMeasure(i);
    // Measures already shown are skipped, so withRest adds a whole-measure rest only to those that
    // this call makes visible.
    if (measure == nullptr || measure->IsShown()) continue;
    measure->Show(op, true);
    if (withRest) measure->InsertWholeMeasureRest(op);
  }
}

void CStaff::ShowAll(CScoreOperator* op) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->Show(op, true);
}

void CStaff::HideAllMeasures(CScoreOperator* op) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->Show(op, false);
}

bool CStaff::HasShouldBeVisibleMeasure() const {
  // Asks IsShown, the same state that ShowMeasures and ManageOssiaStaff test before calling Show.
  // HasVisibleMeasure asks about the layout instead, so the two answers can differ.
  return std::any_of(m_Measures.begin(), m_Measures.end(), [](const CMeasure* m) { return m != nullptr && m->IsShown(); });
}

bool CStaff::HasVisibleMeasure() const {
  return std::any_of(m_Measures.begin(), m_Measures.end(),
                     [](const CMeasure* m) { return m != nullptr && m->IsVisibleInLayout(); });
}

// Operations handed on to the measures.

int CStaff::GetMinPitchexForChunks(unsigned long type, bool selectedOnly) const {
  // The largest 32-bit int, so that any real pitch replaces it. It is also the answer for a staff
  // without measures, and callers have to expect it.
  int lowest = 0x7fffffff;
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) lowest = std::min(lowest, measure->GetMinPitchexForChunks(type, selectedOnly));
  return lowest;
}

void CStaff::SetPitchexForChunks(CScoreOperator* op, unsigned long type, bool selectedOnly, int value) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetPitchexForChunks(op, type, selectedOnly, value);
}

// All measures write into the same array, which the caller provides. It is not cleared here, so
// one array can be passed through several staves.
void CStaff::GetAllMIDIPitches(char* used) const {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->GetAllMIDIPitches(used);
}

int CStaff::CalculateOptimalDurationDivision() const {
  // Starts at 1, which leaves a least common multiple unchanged and is the answer for an empty
  // staff. Measures that need 4 and 6 give 12, the smallest division that suits both.
  int division = 1;
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) division = LCM(division, measure->CalculateOptimalDurationDivision());
  return division;
}

void CStaff::MassPitchChange(CScoreOperator* op, int from, int to) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->MassPitchChange(op, from, to);
}

void CStaff::RecalculateAllVEs() {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->RecalculateAllVEs();
}

void CStaff::SetupTimePositions() {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetupTimePositions(false);
}

void CStaff::UnhighlightAll() {
  // Only the spanners owned by the staff are reached; the measures are not visited.
  for (CLongChunkData* spanner : m_LongChunks) spanner->Unhighlight();
}

bool CStaff::ContainsVoice(int voice) const {
  return std::any_of(m_Measures.begin(), m_Measures.end(),
                     [voice](const CMeasure* m) { return m != nullptr && m->ContainsVoice(voice); });
}

bool CStaff::HasSelected(unsigned long type) const {
  return std::any_of(m_Measures.begin(), m_Measures.end(),
                     [type](const CMeasure* m) { return m != nullptr && m->HasSelected(type); });
}

void CStaff::StoreMidiPitches() {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->StoreMidiPitches();
}

void CStaff::GeneratePitchesList(std::vector<std::list<MidiPitchesList>>& lists) const {
  // Replaces earlier content with one list per measure, so that lists[i] belongs to measure i. A
  // missing measure leaves its list empty rather than shifting the ones after it.
  lists.assign(m_Measures.size(), std::list<MidiPitchesList>());
  for (size_t i = 0; i < m_Measures.size(); ++i)
    if (m_Measures[i] != nullptr) m_Measures[i]->GeneratePitchesList(lists[i]);
}

// This and the next three methods answer true if at least one measure changed, so a caller can
// tell whether there was anything to do.
bool CStaff::NormalizeVelocity(CScoreOperator* op, double fraction) {
  return AnyMeasureChanged(m_Measures, [&](CMeasure* measure) { return measure->NormalizeVelocity(op, fraction); });
}

bool CStaff::ClearVelocity(CScoreOperator* op) {
  return AnyMeasureChanged(m_Measures, [&](CMeasure* measure) { return measure->ClearVelocity(op); });
}

bool CStaff::NormalizeTempo(CScoreOperator* op, double fraction) {
  return AnyMeasureChanged(m_Measures, [&](CMeasure* measure) { return measure->NormalizeTempo(op, fraction); });
}

bool CStaff::ClearTempo(CScoreOperator* op) {
  return AnyMeasureChanged(m_Measures, [&](CMeasure* measure) { return measure->ClearTempo(op); });
}

// The kind is passed on unchanged; each measure decides which of its symbols it selects.
void CStaff::ChangeAllDynamicSymbolsVolumes(CScoreOperator* op, int volume, int kind) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->ChangeAllDynamicSymbolsVolumes(op, volume, kind);
}

void CStaff::ChangeAllTempos(CScoreOperator* op, int value, int kind) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->ChangeAllTempos(op, value, kind);
}

void CStaff::ChangeAllArpeggioProperties(CScoreOperator* op, unsigned char value) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->ChangeAllArpeggioProperties(op, value);
}

void CStaff::ChangeAllStemsProperty(CScoreOperator* op, StemParamType type, int value, bool stems, bool rests) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->ChangeAllStemsProperty(op, type, value, stems, rests);
}

void CStaff::PostRecog_ManageTies(CScoreOperator* op) {
  // Walks a copy of the list, unlike the plain passes around it, so the tie handling may alter
  // m_Measures without upsetting the loop.
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures))
    if (measure != nullptr) measure->PostRecog_ManageTies(op);
}

void CStaff::InsertArticulationToSelectedStems(CScoreOperator* op, int articulation, bool above) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->InsertArticulationToSelectedStems(op, articulation, above);
}

void CStaff::DeleteSelectedArticulations(CScoreOperator* op) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->DeleteSelectedArticulations(op);
}

void CStaff::HalfBeamDirection(CScoreOperator* op) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->HalfBeamDirection(op);
}

void CStaff::SwapStems(CScoreOperator* op) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SwapStems(op);
}

void CStaff::VerticalAlignment_join(CScoreOperator* op) {
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures))
    if (measure != nullptr) measure->VerticalAlignment_join(op);
  // Called once, on measure 0, and only after every measure has been joined, so the reordering
  // starts from the finished voices. The split below follows the same order.
  if (CMeasure* first = GetMeasure(0)) first->ReorderVoices(op, false, false);
}

void CStaff::VerticalAlignment_split(CScoreOperator* op) {
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures))
    if (measure != nullptr) measure->VerticalAlignment_split(op);
  if (CMeasure* first = GetMeasure(0)) first->ReorderVoices(op, false, false);
}

void CStaff::MassSetNoteheads(CScoreOperator* op, CNoteChunk* like, int shape) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->MassSetNoteheads(op, like, shape);
}

// The selection is tested inside each measure, and nothing is returned; HasSelected can be asked
// beforehand whether there is anything to change.
void CStaff::SetNoteheadsInSelected(CScoreOperator* op, int shape) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetNoteheadsInSelected(op, shape);
}
