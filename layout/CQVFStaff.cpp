#include "layout/CQVFStaff.h"

#include <vector>

#include "score-model/elements/CChunk.h"
#include "score-model/elements/CMeasureChunk.h"

namespace {

// The per-measure piece of an ossia.
constexpr unsigned long kOssiaPieceType = MakeTypeCode("oss~");

bool contains(const CRect& r, int x, int y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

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

void CQVFStaff::RemoveAllRectsForChunk(CChunk* chunk) {
  if (m_pRectPool == nullptr) return;
  const std::list<int> indices = m_ObjectRects;
  for (int index : indices) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect != nullptr && rect->GetPool() != nullptr && rect->GetChunk() == chunk) {
      m_pRectPool->FreeRect(index);
      m_ObjectRects.remove(index);
    }
  }
}

void CQVFStaff::SortAndAttachObjectRects() {
  if (m_pRectPool == nullptr) return;
  auto size = [this](int index) {
    const CStaffRect* rect = m_pRectPool->GetAt(index);
    return rect != nullptr ? rect->GetSize() : 0u;
  };
  // std::list::sort is stable: equal areas keep the builders' order.
  m_ObjectRects.sort([&](int a, int b) { return size(a) < size(b); });
  for (const std::list<int>* list : {&m_ObjectRects, &m_BarlineRects})
    for (int index : *list)
      if (CStaffRect* rect = m_pRectPool->GetAt(index)) rect->SetStaff(this);
}

bool CQVFStaff::FindStaffRect(int x, int staffPosition, int voice, unsigned int commandMask,
                              unsigned long command, CStaffRect*& found) {
  found = nullptr;
  if (m_pRectPool == nullptr) return false;
  const int px = x - m_nLeft, py = staffPosition << 8;
  for (const std::list<int>* list : {&m_ObjectRects, &m_BarlineRects}) {
    for (int index : *list) {
      CStaffRect* rect = m_pRectPool->GetAt(index);
      if (rect == nullptr || !contains(rect->GetRect(), px, py)) continue;
      if (!rect->IsOperationRealizable(voice, commandMask, command)) continue;
      found = rect;
      return true;
    }
  }
  return false;
}

int CQVFStaff::FindStaffRectForVerticalEvent(CChunk* event) {
  if (m_pRectPool == nullptr || event == nullptr) return -1;
  for (int index : m_ObjectRects) {
    const CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect != nullptr && rect->GetChunk() == event) return index;
  }
  return -1;
}

std::list<int> CQVFStaff::FindRectsInBand(const CRect& band, int voice, unsigned int commandMask,
                                          unsigned long command) {
  std::list<int> hits;
  if (m_pRectPool == nullptr) return hits;
  for (int index : m_ObjectRects) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect == nullptr || !rect->IsOperationRealizable(voice, commandMask, command)) continue;
    if (rect->ClippingRects(&band)) hits.push_back(index);
  }
  return hits;
}

void CQVFStaff::CalculateOssiaZones() {
  m_OssiaZones.clear();
  if (m_pRectPool == nullptr) return;
  for (int index : m_ObjectRects) {
    const CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect != nullptr && rect->GetChunk() != nullptr && rect->GetChunk()->GetType() == kOssiaPieceType)
      m_OssiaZones.push_back({rect->GetRect().left, rect->GetRect().right});
  }
}

void CQVFStaff::RemoveOssiaInvisibleRectangles() {
  if (m_pRectPool == nullptr) return;
  std::vector<int> hidden;
  for (int index : m_ObjectRects) {
    const CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect == nullptr) continue;
    if (rect->GetChunk() != nullptr && rect->GetChunk()->GetType() == kOssiaPieceType) continue;
    const int l = rect->GetRect().left, r = rect->GetRect().right;
    bool touches = false;
    for (const auto& zone : m_OssiaZones) {
      touches = touches || (l >= zone.first && l <= zone.second) ||
                (r >= zone.first && r <= zone.second) || (l <= zone.first && r >= zone.second);
    }
    if (!touches) hidden.push_back(index);
  }
  for (int index : hidden) {
    m_pRectPool->FreeRect(index);
    m_ObjectRects.remove(index);
  }
}
