// CSystem: moving and unifying signatures, the removal of a bar and of its
// measures, and the operations a bar hands on to its measures.
#include <vector>

#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CRemovedObjectList.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// The ID comes from the operator's generator when it has one, otherwise from the generator of the
// bar's manager. A bar without a manager then yields 0, so the ID is a fresh one only when one of
// the two generators can be reached.
unsigned int NewBarID(CScoreOperator* op, const CSystem* bar) {
  if (op != nullptr && op->GetIDGen() != nullptr) return op->GetIDGen()->GetNewID();
  return bar->GetSystemManager() != nullptr ? bar->GetSystemManager()->GetIDGen().GetNewID() : 0;
}

// The measure's key signature when it starts there.
CKeySignatureChunk* OwnKey(CMeasure* measure) {
  CKeySignatureChunk* key = measure != nullptr ? measure->GetKeySignature() : nullptr;
  return key != nullptr && key->IsFirst(measure) ? key : nullptr;
}

}  // namespace

// A time signature that already starts in the other bar wins: this bar's signature then stays
// where it is.
void CSystem::MoveSignaturesTo(CScoreOperator* op, CSystem* other) {
  if (other == nullptr) return;
  if (TimeSignatureStartsHere() && !other->TimeSignatureStartsHere()) {
    // The three values are read before Remove, because the signature is not carried over but made
    // anew in the other bar from them.
    int num = m_pTimeSignature->GetNumerator();
    int den = m_pTimeSignature->GetDenominator();
    bool shown = m_pTimeSignature->GetShowChange();
    m_pTimeSignature->Remove(op, nullptr);
    if (CTimeSignatureChunk* moved = CTimeSignatureChunk::InsertTimeSignature(op, other, NewBarID(op, this)))
      moved->SetNumDenom(op, num, den, shown);
  }
  // Measures are paired by staff index: with 4 measures here and 3 there, only indexes 0 to 2 hand
  // on their signatures.
  int shared = std::min(GetNumOfMeasures(), other->GetNumOfMeasures());
  for (int i = 0; i < shared; ++i) {
    CMeasure* measure = GetMeasureRef(i);
    if (measure != nullptr) measure->MoveSignaturesTo(op, other->GetMeasureRef(i));
  }
}

// The reference is the first shown measure, or measure 0 when none is shown. Its own key is left
// as it is; the other measures are brought into line with it.
void CSystem::UnifyKeySignatures_BasedOnFirstStaff(CScoreOperator* op) {
  if (GetNumOfMeasures() == 0) return;
  CMeasure* reference = GetMeasureRef(0);
  for (int i = 0; i < GetNumOfMeasures(); ++i) {
    CMeasure* measure = GetMeasureRef(i);
    if (measure != nullptr && measure->IsShown()) {
      reference = measure;
      break;
    }
  }
  CKeySignatureChunk* model = OwnKey(reference);
  for (int i = 0; i < GetNumOfMeasures(); ++i) {
    CMeasure* measure = GetMeasureRef(i);
    if (measure == nullptr || measure == reference) continue;
    CKeySignatureChunk* own = OwnKey(measure);
    // No key starts in the reference, so keys starting in the other measures are removed. A key
    // that only continues from an earlier bar is not returned by OwnKey and is left alone.
    if (model == nullptr) {
      if (own != nullptr) own->Remove(op, nullptr);
      continue;
    }
    // A measure without a key of its own gets one first, so that inserted and existing keys take
    // the model's values through the same Set call.
    if (own == nullptr) own = CKeySignatureChunk::InsertKeySignature(op, NewBarID(op, this), measure);
    if (own != nullptr) own->Set(op, model->GetCount(), model->GetKind(), model->GetShowChange());
  }
}

// The bar leaves its manager first, which passes its barlines on to the neighbours, and deletes
// itself last. The caller must not use the bar after this call. The flag reaches RemoveEmptySystem
// as joinToPrevious.
void CSystem::RemoveSelf(bool flag, CRemovedObjectList* removed) {
  if (m_pSystemManager != nullptr) m_pSystemManager->RemoveEmptySystem(this, flag, removed);
  if (removed != nullptr) removed->Add(GetID(), GetType());
  // The loop runs over a copy of the list, so it stays valid even if a measure that removes itself
  // changes m_Measures.
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures)) {
    if (measure == nullptr) continue;
    measure->PushSelfToEmptyPointers(removed);
    measure->RemoveSelf(removed);
  }
  if (removed != nullptr && m_pTimeSignature != nullptr)
    removed->Add(m_pTimeSignature->GetID(), m_pTimeSignature->GetType());
  delete this;
}

void CSystem::RemoveAllMeasures(CScoreOperator* op, CRemovedObjectList* removed) {
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures)) {
    if (measure == nullptr) continue;
    // ID and type are noted before Remove, since the measure may not be there to ask afterwards.
    if (removed != nullptr) removed->Add(measure->GetID(), measure->GetType());
    measure->Remove(op);
  }
}

// A result of true means that the bar has deleted itself, so the caller must drop its pointer.
// Passing false to RemoveSelf lets the closing barline go and gives the opening one to the next
// bar.
bool CSystem::RemoveSelfIfEmpty(CRemovedObjectList* removed, bool onlyAtEnds) {
  if (!IsEmpty()) return false;
  // With onlyAtEnds one of the two tests is enough: the bar is kept only when both fail.
  if (onlyAtEnds && !IsEndingEmpty() && !IsBeginingEmpty()) return false;
  RemoveSelf(false, removed);
  return true;
}

// Works only on an empty bar and must run while the bar still stands between its neighbours,
// because it reads the measures before and after it.
void CSystem::UpdateNextMeasuresClefsBeforeRemoval(CScoreIdGenerator* generator) {
  if (generator == nullptr || !IsEmpty()) return;
  for (CMeasure* measure : m_Measures) {
    if (measure == nullptr || measure->GetEndingClef() == nullptr) continue;
    CMeasure* next = measure->GetNextMeasure();
    CMeasure* previous = measure->GetPrevMeasure();
    if (next == nullptr) continue;
    // The pointers are compared, not the clef types: when the previous measure ends with this very
    // clef, the change was not made in this bar and nothing needs to be passed on.
    if (previous != nullptr && previous->GetEndingClef() == measure->GetEndingClef()) continue;
    next->InsertBeginingClef(measure->GetEndingClef(), generator->GetNewID());
  }
}

void CSystem::RegenerateAutoBeams(CScoreOperator* op) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr && !measure->IsOssia()) measure->RegenerateAutoBeams(op);
}

// Returns true when at least one selected measure outside the ossia staves was beamed again, so a
// caller can tell that there was something to work on.
bool CSystem::ApplyAutoBeamsInSelectedMeasures(CScoreOperator* op) {
  bool any = false;
  for (CMeasure* measure : m_Measures) {
    if (measure == nullptr || measure->IsOssia() || !measure->IsMeasureSelected()) continue;
    measure->RegenerateAutoBeams(op);
    any = true;
  }
  return any;
}

void CSystem::ShowAllMeasures(CScoreOperator* op) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr && !measure->IsOssia()) measure->Show(op, true);
}

void CSystem::SetupRecogPosInMeasures(int n) {
  for (CMeasure* measure : m_Measures) {
    // Page -1 marks a measure without a recognised position and must not be shifted. Otherwise
    // only the page changes: page 2 with n = 3 becomes page 5, with the same rectangle.
    if (measure == nullptr || measure->GetRecogRect().GetPage() == -1) continue;
    CRecogRect rect = measure->GetRecogRect();
    measure->SetRecogRectDirect(CRecogRect(rect.GetPage() + n, rect.GetRect()));
  }
}

void CSystem::InsertWholeMeasureRest(CScoreOperator* op) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->InsertWholeMeasureRest(op);
}

void CSystem::RemoveIncompleteSymbols(CScoreOperator* op) {
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures))
    if (measure != nullptr) measure->RemoveIncompleteSymbols(op);
}

void CSystem::PostRecogRecalculation(CScoreOperator* op) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->PostRecogRecalculation(op);
}

int CSystem::CalculateNumVEsWithSelection() const {
  int count = 0;
  for (const CMeasure* measure : m_Measures)
    if (measure != nullptr) count += measure->CalculateNumVEsWithSelection();
  return count;
}

// A staff of -1 takes in every measure. Any other value is matched against the index, so staff 1
// visits only the second measure and an index out of range adds nothing.
void CSystem::FindAllChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures, int staff) {
  for (int i = 0; i < GetNumOfMeasures(); ++i)
    if (CMeasure* measure = m_Measures[static_cast<size_t>(i)]; measure != nullptr && (staff == -1 || staff == i))
      measure->FindAllChunks(chunks, measures);
}

void CSystem::FindAllMeasures(std::list<CMeasure*>& measures, int staff) {
  for (int i = 0; i < GetNumOfMeasures(); ++i)
    if (CMeasure* measure = m_Measures[static_cast<size_t>(i)]; measure != nullptr && (staff == -1 || staff == i))
      measures.push_back(measure);
}

void CSystem::FindSelectedChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->FindSelectedChunks(chunks, measures);
}

void CSystem::ReorderVoices(CScoreOperator* op, bool graceOnly) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->ReorderVoices(op, graceOnly, false);
}

// Deleting may change m_Measures, so the loop walks a copy.
void CSystem::DeleteSelected(CScoreOperator* op) {
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures))
    if (measure != nullptr) measure->DeleteSelected(op);
}

void CSystem::RemoveTextStyle(CScoreOperator* op, int style) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->RemoveTextStyle(op, style);
}

void CSystem::SetTextStyleToSelectedTexts(CScoreOperator* op, int style) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetTextStyleToSelectedTexts(op, style);
}

void CSystem::RenumberTextStylesInChunks(CScoreOperator* op, std::multimap<int, int>* map) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->RenumberTextStylesInChunks(op, map);
}
