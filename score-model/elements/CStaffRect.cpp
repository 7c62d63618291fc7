#include "score-model/elements/CStaffRect.h"

#include <algorithm>

#include "score-model/elements/CChunk.h"
#include "score-model/elements/ILaidOutStaff.h"

CStaffRect::CStaffRect()
    : m_rect(0, 0, 0, 0),
      m_pStaff(nullptr),
      m_pChunk(nullptr),
      m_pPool(nullptr),
      m_nIndex(-1),
      m_nAnchorX(0),
      m_nFlags(0),
      m_pClef(nullptr) {}

void CStaffRect::Initialize(CRectManager<CStaffRect>* pool, int index) {
  m_rect = CRect(0, 0, 0, 0);
  m_pStaff = nullptr;
  m_pChunk = nullptr;
  m_pPool = pool;
  m_nIndex = index;
  m_nAnchorX = 0;
  m_nFlags = 0;
  m_pClef = nullptr;
}

void CStaffRect::Set(CChunk* chunk, int x1, int y1, int x2, int y2, int anchorX) {
  m_rect = CRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  m_nAnchorX = anchorX;
  SetChunk(chunk);
}

void CStaffRect::SetChunk(CChunk* chunk) {
  m_pChunk = chunk;
  if (chunk != nullptr) chunk->AddRect(m_pPool, m_nIndex);
}

void CStaffRect::Free() {
  // The chunk's RemoveRect detaches the rectangle (SetChunk(null)).
  if (m_pChunk != nullptr) m_pChunk->RemoveRect(m_nIndex, false);
  m_pChunk = nullptr;
  if (m_pStaff != nullptr) m_pStaff->RemoveRect(m_nIndex);
  m_pStaff = nullptr;
  m_pPool = nullptr;
  m_pClef = nullptr;
}

void CStaffRect::Draw(CScoreDC* dc, unsigned long flags, CRect*, bool b) {
  if (m_pChunk == nullptr) return;
  if (m_pChunk->IsSelected()) flags |= 1;
  if (m_pChunk->IsHighlighted()) flags |= 2;
  if (m_pChunk->IsHidden()) flags |= 16;
  m_pChunk->Draw(dc, this, flags, b);
}
