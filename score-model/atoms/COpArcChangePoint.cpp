/*
 * Moves one point of an arc and lets a chain of such moves collapse into a single undo step.
 */
#include "score-model/atoms/COpArcChangePoint.h"

#include "score-model/elements/CArcChunkData.h"

COpArcChangePoint::COpArcChangePoint(CArcChunkData* arc, int index, CPoint point)
    : m_nIndex(index), m_New(point), m_Old(arc != nullptr ? arc->GetPoint(index) : CPoint(0, 0)) {
  m_nJoinKind = 6;
  SetLongChunkPath(arc);
}

COpArcChangePoint::COpArcChangePoint(const COpArcChangePoint& inverseOf, bool)
    : m_nIndex(inverseOf.m_nIndex), m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  m_nJoinKind = 6;
  CopyTargetOf(inverseOf);
}

bool COpArcChangePoint::Execute() { return DoIt(dynamic_cast<CArcChunkData*>(ResolveLongChunk()), m_nIndex, m_New); }

COperation* COpArcChangePoint::CreateInverted() { return new COpArcChangePoint(*this, true); }

// A move from (0,0) to (3,1) accepts a newer one from (3,1) to (5,2), but not one that starts at
// (4,1).
bool COpArcChangePoint::IsJoinableWith(COperation* newer) {
  auto* other = dynamic_cast<COpArcChangePoint*>(newer);
  return other != nullptr && IsTheSameKind(other) && other->m_nIndex == m_nIndex && other->m_Old.x == m_New.x &&
         other->m_Old.y == m_New.y;
}

// Only the new point is taken over, so undo still returns to the first start. On success the newer
// atom is deleted here; on false it stays with the caller.
bool COpArcChangePoint::JoinWith(COperation* newer) {
  if (!IsJoinableWith(newer)) return false;
  m_New = static_cast<COpArcChangePoint*>(newer)->m_New;
  delete newer;
  return true;
}

bool COpArcChangePoint::DoIt(CArcChunkData* arc, int index, CPoint point) {
  if (arc == nullptr || index < 0 || index > 3) return false;
  arc->SetPointDirect(index, point);
  return true;
}
