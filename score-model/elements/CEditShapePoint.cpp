/*
 * Runs the life of a drag handle, from the pool handing it out to its return, and turns a drag
 * into a move of the owning chunk. Initialize must come before Set, since Set passes the pool and
 * index on to the owner. Owner, staff and partner refer to the point by its index, so Free has to
 * withdraw it from each of them. A drag enters through MovePointTo and reaches the owner through
 * RealizeMovePointTo, or goes to the staff for a multiple move.
 */
#include "score-model/elements/CEditShapePoint.h"

#include "score-model/elements/CChunk.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/ILaidOutStaff.h"

CEditShapePoint::CEditShapePoint()
    : m_pPool(nullptr),
      m_nIndex(-1),
      m_pStaff(nullptr),
      m_pOwner(nullptr),
      m_nKind(0),
      m_moveType(static_cast<ESMoveType>(0)),
      m_nPair(-1),
      m_nX(0),
      m_nY(0) {}

void CEditShapePoint::Initialize(CRectManager<CEditShapePoint>* pool, int index) {
  m_pPool = pool;
  m_nIndex = index;
  m_pStaff = nullptr;
  m_pOwner = nullptr;
  m_nPair = -1;
  m_nFlags = 0;
  m_nOffset = 0;
}

void CEditShapePoint::Set(int x, int y, ESMoveType type, CChunk* owner, int kind) {
  m_nX = x;
  m_nY = y;
  m_moveType = type;
  m_pOwner = owner;
  m_nKind = kind;
  if (owner != nullptr) owner->AddEditShapePoint(m_pPool, m_nIndex);
}

void CEditShapePoint::Free() {
  if (m_pOwner != nullptr) m_pOwner->RemoveEditShapePoint(m_nIndex, false);
  m_pOwner = nullptr;
  if (m_pStaff != nullptr) m_pStaff->RemoveEditShapePoint(m_nIndex);
  m_pStaff = nullptr;
  // Unpair finds the partner through m_pPool, so the pool is cleared only after it.
  Unpair();
  m_pPool = nullptr;
}

CEditShapePoint* CEditShapePoint::GetPair() const {
  return m_nPair >= 0 && m_pPool != nullptr ? m_pPool->GetAt(m_nPair) : nullptr;
}

void CEditShapePoint::Unpair() {
  if (CEditShapePoint* partner = GetPair()) {
    if (partner->m_nPair == m_nIndex) partner->m_nPair = -1;
  }
  m_nPair = -1;
}

void CEditShapePoint::ConnectWith(int other) {
  CEditShapePoint* partner = m_pPool != nullptr ? m_pPool->GetAt(other) : nullptr;
  if (partner == nullptr || partner == this) return;
  // Both sides drop their former partners first: if 3 is paired with 5 and now joins 8, then 5
  // goes back to -1 and does not keep pointing at 3.
  Unpair();
  partner->Unpair();
  m_nPair = other;
  partner->m_nPair = m_nIndex;
}

EditShapeKey CEditShapePoint::GetKey() const {
  EditShapeKey key;
  key.m_nID = m_pOwner != nullptr ? m_pOwner->GetImportantID() : 0;
  key.m_nMoveType = m_moveType;
  key.m_nKey = m_nKind;
  return key;
}

namespace {

// The spanner piece behind a chunk, or null.
CLongChunk* spannerPiece(CChunk* chunk) { return dynamic_cast<CLongChunk*>(chunk); }

void highlightAssociated(CChunk* chunk, bool on) {
  if (CLongChunk* piece = spannerPiece(chunk))
    if (CLongChunkData* data = piece->GetData()) data->HighlightAssociated(on);
}

}  // namespace

void CEditShapePoint::BeginDraging() { highlightAssociated(m_pOwner, true); }

bool CEditShapePoint::ReadyForMultiMove() const { return m_pOwner != nullptr && m_pOwner->ReadyToMultiMove(); }

void CEditShapePoint::MovePointTo(int x, int y, CScoreOperator* op) {
  if (ReadyForMultiMove()) {
    if (m_pStaff != nullptr) m_pStaff->DoMultiMoveBy(op, x - m_nX, y - m_nY, m_nKind);
    return;
  }
  RealizeMovePointTo(x, y, op);
}

// Skips the multi-move test of MovePointTo, so only this point's owner is asked to move.
void CEditShapePoint::MovePointBy(int dx, int dy, CScoreOperator* op) { RealizeMovePointTo(m_nX + dx, m_nY + dy, op); }

void CEditShapePoint::RealizeMovePointTo(int x, int y, CScoreOperator* op) {
  if (m_pOwner == nullptr || m_pStaff == nullptr) return;
  CChunk* owner = m_pOwner;
  // The highlight comes off before the move and goes on again after it, so symbols the move
  // detaches do not stay highlighted.
  highlightAssociated(owner, false);
  if (m_nFlags & EDITPOINT_FREE_ON_STAFF) {
    owner->RealizeMoveTo(this, x - m_pStaff->GetLeftScreenOffset(), y, op);
  } else {
    int offset = 0;
    bool found = false;
    // The offset of a measure chunk is taken in its own measure, that of other chunks in the
    // measure found at x. Without a result the move is dropped, yet the highlight still returns.
    if (owner->IsMeasureChunk()) {
      found = m_pStaff->GetLocalPosInMeasure(x, static_cast<CMeasureChunk*>(owner)->GetMeasure(), offset);
    } else {
      CMeasure* measure = nullptr;
      found = m_pStaff->FindMeasureForScreenX(x, measure, offset, false);
    }
    if (found) owner->RealizeMoveTo(this, offset, y, op);
  }
  highlightAssociated(owner, true);
}
