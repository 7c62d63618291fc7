/*
 * Provides what the chunks share: the lists of staff rectangles and edit points that show a chunk,
 * and neutral defaults for the slots that derived chunks override. Both lists hold indices into
 * pools, and the pooled item names the chunk it belongs to. A chunk may therefore list an item it
 * doesn't own, and removal gives an item back only when it names this chunk. Drawing walks the
 * rectangle list and lets each rectangle draw itself.
 */
#include "score-model/elements/CChunk.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CStaffRect.h"

namespace {

template <class Indices>
bool Lists(const Indices& indices, int index) {
  return std::find(indices.begin(), indices.end(), index) != indices.end();
}

}  // namespace

const std::vector<int> CChunk::kNoRects;
const std::list<int> CChunk::kNoIndices;

CChunk::CChunk(unsigned long type, unsigned int id) : CScoreObject(type, id), m_bHidden(FALSE) {}

// The copy gets its own lists with the same indices, but the pooled items go on naming the
// original. Destroying the copy thus leaves them in their pools.
CChunk::CChunk(const CChunk& other)
    : CScoreObject(other),
      m_bHidden(other.m_bHidden),
      m_pPlaces(other.m_pPlaces != nullptr ? std::make_unique<Places>(*other.m_pPlaces) : nullptr) {}

CChunk& CChunk::operator=(const CChunk& other) {
  if (this == &other) return *this;
  // Must run before the lists are overwritten, or the items dropped from them could no longer be
  // found and freed. With 3 and 5 listed here and only 5 in other, from the same pool, 3 is given
  // back and 5 stays.
  ReleaseItemsNotIn(other);
  CScoreObject::operator=(other);
  if (other.m_pPlaces != nullptr)
    MadePlaces() = *other.m_pPlaces;
  else
    m_pPlaces.reset();
  m_bHidden = other.m_bHidden;
  return *this;
}

CChunk::~CChunk() {
  if (m_pPlaces == nullptr) return;
  // Each call takes the first index off its list, so both loops end.
  while (!m_pPlaces->rects.empty()) CChunk::RemoveRect(m_pPlaces->rects.front(), true);
  while (!m_pPlaces->points.empty()) CChunk::RemoveEditShapePoint(m_pPlaces->points.front(), true);
}

// The lists are made at the first add, so a chunk without any carries only a null pointer, which
// readers must expect.
CChunk::Places& CChunk::MadePlaces() {
  if (m_pPlaces == nullptr) m_pPlaces = std::make_unique<Places>();
  return *m_pPlaces;
}

void CChunk::ReleaseItemsNotIn(const CChunk& other) {
  if (m_pPlaces == nullptr) return;
  // A copy is walked because RemoveRect erases from the member list, which would invalidate the
  // iteration.
  const std::vector<int> rects = m_pPlaces->rects;
  // An index has meaning only within its pool, so when the pools differ every rectangle is
  // released, even where the numbers match.
  for (int index : rects)
    if (other.GetRectPool() != GetRectPool() || !Lists(other.GetRects(), index)) CChunk::RemoveRect(index, true);
  const std::list<int> points = m_pPlaces->points;
  for (int index : points)
    if (other.GetEditShapePointPool() != GetEditShapePointPool() || !Lists(other.GetEditShapePoints(), index))
      CChunk::RemoveEditShapePoint(index, true);
}

bool CChunk::Load(CQVFLoader&) {
  PrepareLoadData();
  return true;
}

bool CChunk::IsHidden() const { return m_bHidden != FALSE; }
void CChunk::SetHiddenDirect(bool hidden) { m_bHidden = hidden ? TRUE : FALSE; }
unsigned int CChunk::GetImportantID() const { return GetID(); }

// One pool pointer serves the whole list, so all points of a chunk must come from the same pool;
// the latest one given is used for every index.
void CChunk::AddEditShapePoint(CRectManager<CEditShapePoint>* pool, int index) {
  Places& places = MadePlaces();
  places.pointPool = pool;
  places.points.push_back(index);
}

// The index leaves the list in any case; free only decides whether the point also goes back to its
// pool.
void CChunk::RemoveEditShapePoint(int index, bool free) {
  if (m_pPlaces == nullptr || !Lists(m_pPlaces->points, index)) return;
  m_pPlaces->points.remove(index);
  CRectManager<CEditShapePoint>* pool = m_pPlaces->pointPool;
  if (!free || pool == nullptr) return;
  // A point that names another chunk (this chunk is a copy, or the index is
  // stale) is not this chunk's to give back.
  CEditShapePoint* point = pool->GetAt(index);
  if (point != nullptr && point->GetOwner() == this) pool->FreeRect(index);
}

void CChunk::RealizeMoveTo(CEditShapePoint*, int, int, CScoreOperator*) {}

void CChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>*, std::list<int>&, CStaffRect*) {}

bool CChunk::Remove(CScoreOperator*, CStaffRect*) { return false; }

void CChunk::RemoveRect(int index, bool free) {
  if (m_pPlaces == nullptr) return;
  // One walk: the first entry found, then any repeat of it after that.
  std::vector<int>& rects = m_pPlaces->rects;
  const auto listed = std::find(rects.begin(), rects.end(), index);
  if (listed == rects.end()) return;
  // Repeats go too: removing 4 from 4, 7, 4 leaves 7. The destructor's loop relies on at least one
  // entry going each time.
  rects.erase(std::remove(listed, rects.end(), index), rects.end());
  CRectManager<CStaffRect>* pool = m_pPlaces->rectPool;
  CStaffRect* rect = pool != nullptr ? pool->GetAt(index) : nullptr;
  // Only the chunk the rectangle names detaches it and gives it back.
  if (rect == nullptr || rect->GetChunk() != this) return;
  // The link is cut even when the rectangle is not freed, so it no longer points to a chunk that
  // has stopped listing it.
  rect->SetChunk(nullptr);
  if (free) pool->FreeRect(index);
}

// Only empties the list: the rectangles stay in their pool and keep naming this chunk, unlike with
// RemoveRect.
void CChunk::RemoveAllRects() {
  if (m_pPlaces != nullptr) m_pPlaces->rects.clear();
}

void CChunk::AddRect(CRectManager<CStaffRect>* pool, int index) {
  Places& places = MadePlaces();
  places.rectPool = pool;
  places.rects.push_back(index);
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

// Answers the first listed rectangle, whatever its staff. The list is read without a check of
// m_pPlaces, which relies on a pool being reported only when the lists exist.
CStaffRect* CChunk::GetSingleStaffRect() const {
  CRectManager<CStaffRect>* pool = GetRectPool();
  if (pool == nullptr || m_pPlaces->rects.empty()) return nullptr;
  return pool->GetAt(m_pPlaces->rects.front());
}

CStaffRect* CChunk::GetRectForStaff(ILaidOutStaff* staff) const {
  CRectManager<CStaffRect>* pool = GetRectPool();
  if (pool == nullptr) return nullptr;
  for (int index : m_pPlaces->rects) {
    CStaffRect* rect = pool->GetAt(index);
    // A null staff matches any, so the first index that still yields a rectangle wins.
    if (rect != nullptr && (staff == nullptr || rect->GetStaff() == staff)) return rect;
  }
  return nullptr;
}

// Draws every rectangle, whatever its staff; staff only decides which of them get DRAW_ON_STAFF.
// With rectangles on A and B and staff A, both are drawn but only A's has the flag; with null both
// have it.
void CChunk::DrawAll(CScoreDC* dc, void* staff, unsigned long flags, bool b) {
  CRectManager<CStaffRect>* pool = GetRectPool();
  if (dc == nullptr || pool == nullptr) return;
  void* previous = dc->GetCurrentStaff();
  for (int index : m_pPlaces->rects) {
    CStaffRect* rect = pool->GetAt(index);
    if (rect == nullptr) continue;
    void* rectStaff = rect->GetStaff();
    dc->SetCurrentStaff(rectStaff);
    // Comes after SetCurrentStaff, since the position is set up for the staff that is current.
    dc->SetupDrawingPositionForStaff();
    if (staff == nullptr || rectStaff == staff)
      flags |= DRAW_ON_STAFF;
    else
      flags &= ~DRAW_ON_STAFF;
    rect->Draw(dc, flags, nullptr, b);
  }
  dc->SetCurrentStaff(previous);
}

// Unlike DrawAll, draws only the rectangles lying on staff, while currentStaff is the current one
// throughout. The flag is therefore settled once, before the loop, and is set only when the two
// staves are the same.
void CChunk::DrawAllOnStaff(void* staff, CScoreDC* dc, void* currentStaff, unsigned long flags,
                            bool b) {
  CRectManager<CStaffRect>* pool = GetRectPool();
  if (dc == nullptr || pool == nullptr) return;
  void* previous = dc->GetCurrentStaff();
  dc->SetCurrentStaff(currentStaff);
  if (staff == currentStaff)
    flags |= DRAW_ON_STAFF;
  else
    flags &= ~DRAW_ON_STAFF;
  for (int index : m_pPlaces->rects) {
    CStaffRect* rect = pool->GetAt(index);
    if (rect != nullptr && static_cast<void*>(rect->GetStaff()) == staff)
      rect->Draw(dc, flags, nullptr, b);
  }
  dc->SetCurrentStaff(previous);
}
