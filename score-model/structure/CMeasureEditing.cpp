// CMeasure: dividing and joining measures, bulk removal of their content
// and the removal of a measure.
#include <algorithm>
#include <vector>

#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/atoms/COpKeySignatureChg.h"
#include "score-model/atoms/COpMeasureDel.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

const int kScale = 32768;
const unsigned long kVert = MakeTypeCode("vert");
const unsigned long kLongPedalStep = MakeTypeCode("ped^");
// Undo name of making a measure repeat the one before it.
const unsigned int kUndoRepeatLast = 44086;

// Spanner end markers keep their places when a measure's scale changes;
// the steps of a long pedal move with the music.
bool KeepsItsPlace(const CMeasureChunk* chunk) {
  return chunk->IsLongChunkEnd() && chunk->GetType() != kLongPedalStep;
}

std::vector<CMeasureChunk*> Copy(const CMeasureChunksStorageType& chunks) {
  return std::vector<CMeasureChunk*>(chunks.begin(), chunks.end());
}

}  // namespace

void CMeasure::DivideMeasure(int x, CMeasure* right, CScoreOperator* op) {
  if (right == nullptr) return;
  int d = ScreenToLogical(x);
  std::vector<CMeasureChunk*> chunks = Copy(m_Chunks);
  std::vector<int> positions;
  for (CMeasureChunk* chunk : chunks) positions.push_back(chunk->GetLogicalPos());
  for (size_t i = 0; i < chunks.size(); ++i)
    if (positions[i] >= d) chunks[i]->ChangeMeasure(op, right);
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (KeepsItsPlace(chunks[i])) continue;
    int p = positions[i];
    int target = p < d ? (d > 0 ? p * kScale / d : 0)
                       : (kScale - d > 0 ? static_cast<int>(static_cast<long long>(p - d) * kScale / (kScale - d)) : 0);
    chunks[i]->MoveTo(op, target);
  }
  if (m_RecogRect.GetPage() != -1 && GetSystem() != nullptr && GetSystem()->GetFavouriteWidth() > 0) {
    CRect rect = m_RecogRect.GetRect();
    int split = rect.left + static_cast<int>(static_cast<long long>(rect.right - rect.left) * x /
                                             GetSystem()->GetFavouriteWidth());
    CRecogRect left(m_RecogRect.GetPage(), CRect(rect.left, rect.top, split, rect.bottom));
    CRecogRect rest(m_RecogRect.GetPage(), CRect(split, rect.top, rect.right, rect.bottom));
    SetRecogRect(op, left);
    right->SetRecogRect(op, rest);
  }
}

void CMeasure::ScaleChunksPositions(int from, int to, CScoreOperator* op) {
  double factor = static_cast<double>(to - from) / kScale;
  for (CMeasureChunk* chunk : Copy(m_Chunks)) {
    if (KeepsItsPlace(chunk)) continue;
    chunk->MoveTo(op, from + static_cast<int>(chunk->GetLogicalPos() * factor));
  }
}

void CMeasure::JoinMeasureWith(CMeasure* right, CScoreOperator* op, bool keepPositions) {
  if (right == nullptr) return;
  if (!keepPositions) {
    int wl = GetSystem() != nullptr ? GetSystem()->GetFavouriteWidth() : 1;
    int wr = right->GetSystem() != nullptr ? right->GetSystem()->GetFavouriteWidth() : 1;
    int split = wl + wr > 0 ? static_cast<int>(static_cast<double>(wl) / (wl + wr) * kScale) : kScale / 2;
    ScaleChunksPositions(0, split, op);
    right->ScaleChunksPositions(split, kScale, op);
  }
  bool repeat = m_bRepeatLastMeasure && right->IsRepeatLastMeasure();
  if (repeat != m_bRepeatLastMeasure) SetRepeatLastMeasure(op, repeat);
  for (CMeasureChunk* chunk : Copy(right->GetChunks())) chunk->ChangeMeasure(op, this);
  const CRecogRect& a = m_RecogRect;
  const CRecogRect& b = right->GetRecogRect();
  CRecogRect joined;
  if (a.GetPage() != -1 && a.GetPage() == b.GetPage())
    joined = CRecogRect(a.GetPage(), CRect(std::min(a.GetRect().left, b.GetRect().left), std::min(a.GetRect().top, b.GetRect().top),
                                         std::max(a.GetRect().right, b.GetRect().right),
                                         std::max(a.GetRect().bottom, b.GetRect().bottom)));
  SetRecogRect(op, joined);
}

void CMeasure::RemoveChunksAndHide(CScoreOperator* op, bool hide) {
  while (!m_Chunks.empty()) {
    CMeasureChunk* first = m_Chunks.front();
    first->Remove(op, nullptr);
    // A chunk that would not leave must not hold the walk forever.
    if (!m_Chunks.empty() && m_Chunks.front() == first) break;
  }
  if (m_bRepeatLastMeasure) SetRepeatLastMeasure(op, false);
  if (hide) Show(op, false);
}

void CMeasure::MakeRepeatLast(CScoreOperator* op) {
  if (op == nullptr) return;
  op->BeginOperation(kUndoRepeatLast);
  RemoveChunksAndHide(op, false);
  Show(op, true);
  SetRepeatLastMeasure(op, true);
  op->FinishOperation();
}

void CMeasure::RemoveAllFromRange(CScoreOperator* op, unsigned long type, int from, int to, bool withSpanners,
                                  bool atZeroOnly) {
  int low = std::max(from, 0);
  int high = std::min(to, kScale);
  for (CMeasureChunk* chunk : Copy(m_Chunks)) {
    if (type != 0 && chunk->GetType() != type) continue;
    if (type == 0 && !ContainsChunk(chunk)) continue;
    int p = chunk->GetLogicalPos();
    if (p < low || p > high || (atZeroOnly && p != 0)) continue;
    if (!withSpanners && (chunk->IsLongChunkEnd() || chunk->IsDynaChunk())) continue;
    chunk->Remove(op, nullptr);
  }
}

void CMeasure::RemoveAllDirect(unsigned long type) {
  for (CMeasureChunk* chunk : Copy(m_Chunks))
    if ((type == 0 || chunk->GetType() == type) && ContainsChunk(chunk)) RemoveChunk(chunk, true, nullptr);
}

void CMeasure::RemoveDurationChunks(CScoreOperator* op) {
  for (CMeasureChunk* chunk : Copy(m_Chunks))
    if (chunk->GetType() == kVert && ContainsChunk(chunk)) chunk->Remove(op, nullptr);
}

void CMeasure::Remove(CScoreOperator* op) {
  bool records = CScoreAtomOperation::Records(op);
  CMeasure* next = GetNextMeasure();
  if (m_pKeySignature != nullptr && m_pKeySignature->IsFirst(this)) {
    int count = m_pKeySignature->GetCount();
    unsigned char kind = m_pKeySignature->GetKind();
    bool shown = m_pKeySignature->GetShowChange();
    m_pKeySignature->Remove(op, nullptr);
    bool nextHasOwn = next != nullptr && next->GetKeySignature() != nullptr && next->GetKeySignature()->IsFirst(next);
    if (next != nullptr && records && !nextHasOwn && op->GetIDGen() != nullptr) {
      CKeySignatureChunk* key = CKeySignatureChunk::InsertKeySignature(op, op->GetIDGen()->GetNewID(), next);
      if (key != nullptr) key->Set(op, count, kind, shown);
    }
  }
  CClefChunk* ending = m_pEndingClef;
  if (ending != nullptr && m_pBeginingClef != ending && next != nullptr && next->GetBeginingClef() == ending &&
      op != nullptr && op->GetIDGen() != nullptr) {
    CClefChunk* clef = CClefChunk::InsertClef(op, next, 0, op->GetIDGen()->GetNewID());
    if (clef != nullptr) clef->SetClefType(op, ending->GetClefType());
  }
  if (records) SetRecogRect(op, m_RecogRect);
  RemoveChunksAndHide(op, true);
  if (records) {
    SetFavouriteDistances(op, GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE),
                          GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE),
                          GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));
    for (measure_param p : {MEASURE_VERTICAL_OFFSET, MEASURE_FIRST_LINE_FIELD, MEASURE_NUM_LINES})
      SetFavouriteMeasureParam(op, p, GetFavouriteMeasureParam(p));
    CScoreAtomOperation::ExecuteThrough(op, new COpMeasureDel(this));
  } else {
    COpMeasureDel::DoIt(this);
  }
}

void CMeasure::RemoveSelf(CRemovedObjectList* removed) {
  if (m_pSystem != nullptr) {
    int slot = m_pSystem->FindMeasure(this);
    if (slot >= 0) m_pSystem->RemoveMeasureAtPos(slot);
  }
  m_pBeginingClef = nullptr;
  m_pEndingClef = nullptr;
  if (m_pKeySignature != nullptr) {
    CKeySignatureChunk* key = m_pKeySignature;
    m_pKeySignature = nullptr;
    key->DeassociateFromMeasure(this, true, removed);
  }
  if (removed != nullptr) removed->Add(GetID(), GetType());
  delete this;
}

// Key signatures.

CKeySignatureChunk* CMeasure::SetKeySignature(CScoreOperator* op, int count, unsigned char kind, int keepFollowing) {
  if (m_pKeySignature != nullptr && m_pKeySignature->GetCount() == count && m_pKeySignature->GetKind() == kind)
    return m_pKeySignature;
  CMeasure* next = GetNextMeasure();
  int nextCount = 0;
  unsigned char nextKind = 0;
  if (keepFollowing != 0 && next != nullptr && next->GetKeySignature() != nullptr) {
    nextCount = next->GetKeySignature()->GetCount();
    nextKind = next->GetKeySignature()->GetKind();
  }
  CKeySignatureChunk* key = m_pKeySignature;
  if (key == nullptr || !KeySignatureStartsHere())
    key = CKeySignatureChunk::InsertKeySignature(op, op != nullptr ? op->GetNewID() : 0, this);
  if (key == nullptr) return nullptr;
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpKeySignatureChg(key, count, kind, true));
  else
    COpKeySignatureChg::DoIt(key, count, kind, true);
  if (keepFollowing != 0 && next != nullptr && next->GetKeySignature() != nullptr &&
      (next->GetKeySignature()->GetCount() != nextCount || next->GetKeySignature()->GetKind() != nextKind))
    next->SetKeySignature(op, nextCount, nextKind, 0);
  return m_pKeySignature;
}
