#include "layout/CQVFStaff.h"

CQVFStaff::CQVFStaff(CRectManager<CStaffRect>* rectPool, CRectManager<CEditShapePoint>* pointPool)
    : m_pRectPool(rectPool), m_pPointPool(pointPool) {}

CQVFStaff::~CQVFStaff() {
  RemoveChunkRectangles(false);
  RemoveEditShapePoints();
}

void CQVFStaff::RemoveRect(int index) {
  CStaffRect* rect = m_pRectPool != nullptr ? m_pRectPool->GetAt(index) : nullptr;
  const unsigned long flags = rect != nullptr ? rect->GetFlags() : 0;
  if (flags & STAFFRECT_LYRIC)
    m_LyricRects.remove(index);
  else if (flags & STAFFRECT_BARLINE)
    m_BarlineRects.remove(index);
  else
    m_ObjectRects.remove(index);
}

void CQVFStaff::RemoveEditShapePoint(int index) { m_EditShapePoints.remove(index); }

void CQVFStaff::FreeRects(std::list<int>& rects) {
  // Detached first, a rectangle does not call back into the list being walked.
  const std::list<int> indices = rects;
  rects.clear();
  if (m_pRectPool == nullptr) return;
  for (int index : indices) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    // A free item, or one attached to another staff, is not this staff's.
    if (rect == nullptr || rect->GetPool() == nullptr) continue;
    if (rect->GetStaff() != nullptr && rect->GetStaff() != this) continue;
    rect->SetStaff(nullptr);
    m_pRectPool->FreeRect(index);
  }
}

void CQVFStaff::RemoveChunkRectangles(bool lyricsOnly) {
  if (!lyricsOnly) {
    FreeRects(m_ObjectRects);
    FreeRects(m_BarlineRects);
  }
  FreeRects(m_LyricRects);
}

void CQVFStaff::RemoveEditShapePoints() {
  const std::list<int> indices = m_EditShapePoints;
  m_EditShapePoints.clear();
  if (m_pPointPool == nullptr) return;
  for (int index : indices) {
    CEditShapePoint* point = m_pPointPool->GetAt(index);
    if (point == nullptr || point->GetPool() == nullptr) continue;
    if (point->GetStaff() != nullptr && point->GetStaff() != this) continue;
    point->SetStaff(nullptr);
    m_pPointPool->FreeRect(index);
  }
}
