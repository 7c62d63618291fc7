#include "score-model/elements/CEditShapePoint.h"

#include "score-model/elements/CChunk.h"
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
  Unpair();
  partner->Unpair();
  m_nPair = other;
  partner->m_nPair = m_nIndex;
}
