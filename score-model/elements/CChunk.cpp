#include "score-model/elements/CChunk.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CStaffRect.h"

namespace {

bool Lists(const std::list<int>& indices, int index) {
  return std::find(indices.begin(), indices.end(), index) != indices.end();
}

}  // namespace

CChunk::CChunk(unsigned long type, unsigned int id)
    : CScoreObject(type, id), m_bHidden(FALSE), m_pRectPool(nullptr), m_pPointPool(nullptr) {}

CChunk::CChunk(const CChunk& other)
    : CScoreObject(other),
      m_Rects(other.m_Rects),
      m_EditShapePoints(other.m_EditShapePoints),
      m_bHidden(other.m_bHidden),
      m_pRectPool(other.m_pRectPool),
      m_pPointPool(other.m_pPointPool) {}

CChunk& CChunk::operator=(const CChunk& other) {
  if (this == &other) return *this;
  ReleaseItemsNotIn(other);
  CScoreObject::operator=(other);
  m_Rects = other.m_Rects;
  m_EditShapePoints = other.m_EditShapePoints;
  m_bHidden = other.m_bHidden;
  m_pRectPool = other.m_pRectPool;
  m_pPointPool = other.m_pPointPool;
  return *this;
}

CChunk::~CChunk() {
  // Each call takes the first index off its list, so both loops end.
  while (!m_Rects.empty()) CChunk::RemoveRect(m_Rects.front(), true);
  while (!m_EditShapePoints.empty()) CChunk::RemoveEditShapePoint(m_EditShapePoints.front(), true);
}

void CChunk::ReleaseItemsNotIn(const CChunk& other) {
  const std::list<int> rects = m_Rects;
  for (int index : rects)
    if (other.m_pRectPool != m_pRectPool || !Lists(other.m_Rects, index))
      CChunk::RemoveRect(index, true);
  const std::list<int> points = m_EditShapePoints;
  for (int index : points)
    if (other.m_pPointPool != m_pPointPool || !Lists(other.m_EditShapePoints, index))
      CChunk::RemoveEditShapePoint(index, true);
}

bool CChunk::Load(CQVFLoader&) {
  PrepareLoadData();
  return true;
}

bool CChunk::IsHidden() const { return m_bHidden != FALSE; }
void CChunk::SetHiddenDirect(bool hidden) { m_bHidden = hidden ? TRUE : FALSE; }
unsigned int CChunk::GetImportantID() const { return GetID(); }

void CChunk::AddEditShapePoint(CRectManager<CEditShapePoint>* pool, int index) {
  m_pPointPool = pool;
  m_EditShapePoints.push_back(index);
}

void CChunk::RemoveEditShapePoint(int index, bool free) {
  if (!Lists(m_EditShapePoints, index)) return;
  m_EditShapePoints.remove(index);
  if (!free || m_pPointPool == nullptr) return;
  // A point that names another chunk (this chunk is a copy, or the index is
  // stale) is not this chunk's to give back.
  CEditShapePoint* point = m_pPointPool->GetAt(index);
  if (point != nullptr && point->GetOwner() == this) m_pPointPool->FreeRect(index);
}

void CChunk::RealizeMoveTo(CEditShapePoint*, int, int, CScoreOperator*) {}

void CChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>*, std::list<int>&, CStaffRect*) {}

bool CChunk::Remove(CScoreOperator*, CStaffRect*) { return false; }

void CChunk::RemoveRect(int index, bool free) {
  if (!Lists(m_Rects, index)) return;
  m_Rects.remove(index);
  CStaffRect* rect = m_pRectPool != nullptr ? m_pRectPool->GetAt(index) : nullptr;
  // Only the chunk the rectangle names detaches it and gives it back.
  if (rect == nullptr || rect->GetChunk() != this) return;
  rect->SetChunk(nullptr);
  if (free) m_pRectPool->FreeRect(index);
}

void CChunk::RemoveAllRects() { m_Rects.clear(); }

void CChunk::AddRect(CRectManager<CStaffRect>* pool, int index) {
  m_pRectPool = pool;
  m_Rects.push_back(index);
}

void CChunk::ChangeVoice(CScoreOperator*, int) {}
bool CChunk::IsComplete() const { return true; }
int CChunk::GetVoice() const { return -1; }
CChunk* CChunk::FindSubChunkByID(unsigned int) { return nullptr; }

bool CChunk::IsOperationRealizable(CStaffRect*, int, unsigned int, unsigned long) { return false; }

unsigned int CChunk::GetSubCommand1(CStaffRect*) { return 0; }
unsigned int CChunk::GetSubCommand2(CStaffRect*) { return 0; }
unsigned int CChunk::GetSubCommand3(CStaffRect*) { return 0; }
unsigned int CChunk::GetSubCommand4(CStaffRect*) { return 0; }

bool CChunk::IsSimpleMeasureChunk() const { return false; }
bool CChunk::IsMeasureChunk() const { return false; }

void CChunk::Save(CQVFSaver& saver, bool flag) {
  saver.StartObject(GetType(), GetID());
  SaveContents(saver, flag);
  saver.FinishObject();
  // Owned sub-objects follow as records of their own, after this record is
  // closed.
  SaveSubChunks(saver, flag);
}

void CChunk::SaveSubChunks(CQVFSaver&, bool) {}

void CChunk::PrepareLoadData() { m_LoadIDs.Reset(3); }

bool CChunk::ReadyToMultiMove() { return IsSelected(); }
bool CChunk::IsLongChunkEnd() const { return false; }
void CChunk::SaveContents(CQVFSaver&, bool) {}

CStaffRect* CChunk::GetSingleStaffRect() const {
  if (m_Rects.empty() || m_pRectPool == nullptr) return nullptr;
  return m_pRectPool->GetAt(m_Rects.front());
}

CStaffRect* CChunk::GetRectForStaff(ILaidOutStaff* staff) const {
  if (m_pRectPool == nullptr) return nullptr;
  for (int index : m_Rects) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect != nullptr && (staff == nullptr || rect->GetStaff() == staff)) return rect;
  }
  return nullptr;
}

void CChunk::DrawAll(CScoreDC* dc, void* staff, unsigned long flags, bool b) {
  if (dc == nullptr || m_pRectPool == nullptr) return;
  void* previous = dc->GetCurrentStaff();
  for (int index : m_Rects) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect == nullptr) continue;
    void* rectStaff = rect->GetStaff();
    dc->SetCurrentStaff(rectStaff);
    dc->SetupDrawingPositionForStaff();
    if (staff == nullptr || rectStaff == staff)
      flags |= DRAW_ON_STAFF;
    else
      flags &= ~DRAW_ON_STAFF;
    rect->Draw(dc, flags, nullptr, b);
  }
  dc->SetCurrentStaff(previous);
}

void CChunk::DrawAllOnStaff(void* staff, CScoreDC* dc, void* currentStaff, unsigned long flags,
                            bool b) {
  if (dc == nullptr || m_pRectPool == nullptr) return;
  void* previous = dc->GetCurrentStaff();
  dc->SetCurrentStaff(currentStaff);
  if (staff == currentStaff)
    flags |= DRAW_ON_STAFF;
  else
    flags &= ~DRAW_ON_STAFF;
  for (int index : m_Rects) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect != nullptr && static_cast<void*>(rect->GetStaff()) == staff)
      rect->Draw(dc, flags, nullptr, b);
  }
  dc->SetCurrentStaff(previous);
}
