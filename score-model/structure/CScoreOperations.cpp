// What the score does across its parts: the undoable insertion and deletion
// of parts, scaling, merging another score's instrument templates and text
// styles, the tempo of a piece in cut time, and the work that turns the
// scores of recognised pages into one finished score.
#include <map>
#include <vector>

#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpPartIns.h"
#include "score-model/atoms/COpScoreTextStylesChange.h"
#include "score-model/atoms/COpScoreVoicesChange.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CProgressInterface.h"

namespace {

const unsigned int IDS_UNDO_INSERT_PART = 44121;
const unsigned int IDS_UNDO_DELETE_PART = 44124;

}  // namespace

CPart* CScore::InsertPart(CScoreOperator* op, int index) {
  const unsigned int partId = op->GetNewID();
  op->BeginOperation(IDS_UNDO_INSERT_PART);
  PartFrameIDs ids{index, partId, 0, 0, 0, 0, 0};
  ids.staff = op->GetNewID();
  ids.system = op->GetNewID();
  ids.measure = op->GetNewID();
  ids.openingBarline = op->GetNewID();
  ids.closingBarline = op->GetNewID();
  CScoreAtomOperation::ExecuteThrough(op, new COpPartIns(ids));
  CPart* part = FindPartByID(partId);
  op->FinishOperation();
  return part;
}

void CScore::DeletePart(CPart* part, CScoreOperator* op) {
  if (part == nullptr || GetPartNum(part) < 0) return;
  op->BeginOperation(IDS_UNDO_DELETE_PART);
  part->Delete(op);  // finishes the operation
  RenumberParts();
  RearrangePages(nullptr);
}

// Score-wide commands handed to every part's grid or every part, in score
// order; the caller brackets them.

void CScore::SetupClefsAndSignatures() {
  for (CPart* part : m_Parts) part->GetSystemManager()->SetupClefsAndSignatures();
}

void CScore::RenumberBarlines() {
  for (CPart* part : m_Parts) part->GetSystemManager()->RenumberBarlines();
}

bool CScore::HasOssia() const {
  for (const CPart* part : m_Parts)
    if (part->GetSystemManager()->HasOssia()) return true;
  return false;
}

void CScore::DeleteSelected(CScoreOperator* op) {
  for (CPart* part : m_Parts) part->DeleteSelected(op);
}

void CScore::StorePositionsFromFirst(CScoreOperator* op) {
  for (CPart* part : m_Parts) part->StorePositionsFromFirst(op);
}

void CScore::StorePositionsFromNext(CScoreOperator* op) {
  for (CPart* part : m_Parts) part->StorePositionsFromNext(op);
}

void CScore::Scale(CScoreOperator* op, int percent) {
  CETextStyleMgr styles(m_TextStyles);
  for (int i = CETextStyleMgr::kBuiltInStyles; i < styles.GetSize(); ++i) {
    LOGFONTA& font = styles.ElementAt(i).lf;
    font.lfHeight = static_cast<LONG>(static_cast<long long>(font.lfHeight) * percent / 100);
  }
  CScoreAtomOperation::ExecuteThrough(op, new COpScoreTextStylesChange(this, styles));
  for (CPart* part : m_Parts) part->Scale(op, percent);
}

void CScore::MergeSelfVoicesInto(CScore* target, CScoreOperator* op, int* map) {
  if (target == nullptr) return;
  CVoices merged(target->m_Voices);
  merged.AddNonExistVoices(&m_Voices, map);
  CScoreAtomOperation::ExecuteThrough(op, new COpScoreVoicesChange(target, merged));
}

void CScore::MergeSelfTextStylesInto(CScore* target, CScoreOperator* op, std::multimap<int, int>* map) {
  if (target == nullptr) return;
  CETextStyleMgr merged(target->m_TextStyles);
  merged.AddNonExistTextStyles(&m_TextStyles, map);
  CScoreAtomOperation::ExecuteThrough(op, new COpScoreTextStylesChange(target, merged));
}

void CScore::SetTempoAutomaticalyFor_2_2(CScoreOperator* op) {
  CPart* first = GetPart(0);
  CSystem* bar = first != nullptr ? first->GetSystemManager()->GetFirstSystem() : nullptr;
  const CTimeSignatureChunk* time = bar != nullptr ? bar->GetTimeSignature() : nullptr;
  if (time == nullptr || time->GetNumerator() != 2) return;
  if (time->GetDenominator() != 0 && time->GetDenominator() != 2) return;
  SetDefaultTempo(op, QVF_HALF, 0, 60);
}

void CScore::AddDataFromScore(CScore* page, bool asNewPart, bool merge) {
  if (page == nullptr || page == this || page->m_Parts.empty()) return;
  CPart* first = page->m_Parts.front();
  // Only the first part of a page takes part; the others are not the
  // page's to keep once its list is emptied, so they are destroyed here.
  for (size_t i = 1; i < page->m_Parts.size(); ++i) {
    if (page->m_pDrumPart == page->m_Parts[i]) page->m_pDrumPart = nullptr;
    delete page->m_Parts[i];
  }
  if (page->m_pDrumPart == first) page->m_pDrumPart = nullptr;
  page->m_Parts.clear();

  // Each of the page's own text styles has a recognition style of the same
  // size and slant in this score.
  for (int i = CETextStyleMgr::kBuiltInStyles; i < page->m_TextStyles.GetSize(); ++i) {
    const LOGFONTA& font = page->m_TextStyles.GetAt(i).lf;
    const int size = -font.lfHeight;
    const bool italic = font.lfItalic != 0;
    if (m_TextStyles.FindRecogStyle(size, italic) < 0) m_TextStyles.AddRecogStyle(size, italic);
  }

  if (!asNewPart && !m_Parts.empty()) {
    m_Parts.back()->AddDataFromPart(first, merge);
    delete first;
    return;
  }
  first->SetScore(this);
  m_Parts.push_back(first);
  RenumberParts();
}

void CScore::PostRecogRecalculation(ILyricDictionary* dictionary, CProgressInterface* progress) {
  if (progress != nullptr) progress->BeginSubproces(GetNumOfParts());
  for (CPart* part : m_Parts) {
    part->PostRecogRecalculation(dictionary, progress);
    if (progress != nullptr) progress->Step(1);
  }
  if (progress != nullptr) progress->EndSubproces();
  for (CPart* part : m_Parts) {
    CSystemManager* grid = part->GetSystemManager();
    for (int i = 0; i < grid->GetNumOfSystems(); ++i) {
      CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(i));
      for (int m = 0; m < bar->GetNumOfMeasures(); ++m)
        if (CMeasure* measure = bar->GetMeasureRef(m)) measure->SetupTimePositions(false);
    }
  }
  RearrangePages(nullptr);

  CScoreOperator op(m_pDocument, nullptr, GetIDGen());
  op.BeginOperation(0);
  StorePositionsFromNext(&op);
  for (CPart* part : m_Parts) {
    CSystemManager* grid = part->GetSystemManager();
    for (int i = 0; i < grid->GetNumOfStaffs(); ++i) grid->GetStaffRef(i)->SetupDistancesInHiddenMeasures(&op);
  }
  SetTempoAutomaticalyFor_2_2(&op);
  op.FinishOperation();
}
