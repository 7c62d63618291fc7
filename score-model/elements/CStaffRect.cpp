/*
 * Ties a pooled rectangle to the symbol that laid it down and to the staff it lies on, and passes
 * drawing, highlighting and editing questions on to that symbol. Initialize gives the item its
 * pool and index, Set then registers that index with the chunk, and Free cuts the links to chunk
 * and staff again. Without a chunk the forwarding methods do nothing or return a neutral value.
 */
#include "score-model/elements/CStaffRect.h"

#include <algorithm>
#include <cstdlib>

#include "score-model/elements/CChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-drawing/CScoreDC.h"

namespace {

// Barlines get no edit points on an ossia staff.
constexpr unsigned long kBarlineType = MakeTypeCode("brln");

}  // namespace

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
  // Pool items are handed out again, so values left by the last user must not survive here.
  m_nSpare[0] = m_nSpare[1] = 0;
}

void CStaffRect::Set(CChunk* chunk, int x1, int y1, int x2, int y2, int anchorX) {
  m_rect = CRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  m_nAnchorX = anchorX;
  // Comes last, so that the chunk's AddRect can already read the final corners and anchor.
  SetChunk(chunk);
}

void CStaffRect::SetChunk(CChunk* chunk) {
  m_pChunk = chunk;
  // Null skips the registration, which lets RemoveRect detach the rectangle without its being
  // added again.
  if (chunk != nullptr) chunk->AddRect(m_pPool, m_nIndex);
}

void CStaffRect::Free() {
  // The chunk's RemoveRect detaches the rectangle (SetChunk(null)).
  if (m_pChunk != nullptr) m_pChunk->RemoveRect(m_nIndex, false);
  m_pChunk = nullptr;
  // The staff is told while m_nIndex still names this item; its lists hold the index, not a
  // pointer.
  if (m_pStaff != nullptr) m_pStaff->RemoveRect(m_nIndex);
  m_pStaff = nullptr;
  m_pPool = nullptr;
  m_pClef = nullptr;
}

void CStaffRect::Draw(CScoreDC* dc, unsigned long flags, CRect* clip, bool b) {
  if (clip != nullptr && dc != nullptr && !dc->CheckLeftRight(&m_rect, clip)) return;
  if (m_pChunk == nullptr) return;
  // A tempo mark whose display flag is off stays on the staff (it still
  // plays) but is not drawn.
  if (m_pChunk->GetType() == CTempoMarkChunk::kType && !static_cast<CTempoMarkChunk*>(m_pChunk)->IsDisplayed()) return;
  // The state bits are added to the caller's flags, which stay set.
  if (m_pChunk->IsSelected()) flags |= 1;
  if (m_pChunk->IsHighlighted()) flags |= 2;
  if (m_pChunk->IsHidden()) flags |= 16;
  m_pChunk->Draw(dc, this, flags, b);
}

void CStaffRect::DrawAll(CScoreDC* dc, void* staff, unsigned long flags, bool b) {
  if (m_pChunk != nullptr) m_pChunk->DrawAll(dc, staff, flags, b);
}

void CStaffRect::DrawLyric(CScoreDC* dc, CStaffRect* previous, CStaffRect* next) {
  if (m_pChunk != nullptr && m_pChunk->GetType() == CVerticalEventChunk::kType)
    static_cast<CVerticalEventChunk*>(m_pChunk)->DrawLyric(dc, this, previous, next);
}

void CStaffRect::CalculateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points) {
  if (m_pStaff == nullptr || m_pChunk == nullptr) return;
  if (m_pChunk->GetType() == kBarlineType && m_pStaff->IsOssia()) return;
  m_pChunk->CreateEditShapePoints(pool, points, this);
}

void CStaffRect::Highlight() {
  if (m_pChunk != nullptr) m_pChunk->Highlight();
}

void CStaffRect::Unhighlight() {
  if (m_pChunk != nullptr) m_pChunk->Unhighlight();
}

int CStaffRect::GetVoice() const { return m_pChunk != nullptr ? m_pChunk->GetVoice() : -1; }

bool CStaffRect::IsOperationRealizable(int voice, unsigned int commandMask, unsigned long command) {
  return m_pChunk != nullptr && m_pChunk->IsOperationRealizable(this, voice, commandMask, command);
}

int CStaffRect::GetLineDistance() const { return m_pStaff != nullptr ? m_pStaff->GetLineDistance() : 0; }

unsigned int CStaffRect::GetSize() const {
  // Each side is capped so that the product fits 32 unsigned bits: 65535 x 65535 is 4294836225.
  const unsigned int w = unsigned(std::min(std::abs(m_rect.Width()), 65535));
  const unsigned int h = unsigned(std::min(std::abs(m_rect.Height()), 65535));
  return h * w;
}

bool CStaffRect::ClippingRects(const CRect* r) const {
  if (r == nullptr) return false;
  const int hw = std::abs(r->right - r->left) / 2, hh = std::abs(r->bottom - r->top) / 2;
  // Tests r's centre against this rectangle widened by half of r's size. With 0..10 here and r at
  // 10..20, the centre 15 is within 10 + 5. Taking absolute half sizes lets r come with its
  // corners swapped.
  const int cx = r->left + (r->right - r->left) / 2, cy = r->top + (r->bottom - r->top) / 2;
  return cx >= m_rect.left - hw && cx <= m_rect.right + hw && cy >= m_rect.top - hh &&
         cy <= m_rect.bottom + hh;
}
