/*
 * Acts as one measure's share of a spanner and passes on what concerns the whole spanner, such as
 * hiding, voice and highlighting, to the data object. GetLongChunkData may answer null, and then a
 * call does nothing or falls back on the piece's own values. Joining or leaving a measure first
 * tells the data that its reach has changed. CreateEditShapePoints puts handles on the outermost
 * pieces, and RealizeMoveTo turns a drag of one into changes to the spanner's height and markers.
 */
#include "score-model/elements/CLongChunk.h"

#include "score-model/atoms/COpLongChunkBasePitchEx.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CMeasure.h"

namespace {

const int kPointMovesHeight = 4;
const int kPointMovesEnd = 2;
const int kPointMovesStart = 1;
const ESMoveType kMoveStaffRelative = static_cast<ESMoveType>(3);
// The point's dragged x is measured from the staff line's left edge.
const unsigned long kStaffRelativePoint = 1;

}  // namespace

CLongChunk::CLongChunk(unsigned int id, unsigned long type)
    : CMeasureChunk(id, type), m_nBeginX(0), m_nEndX(0), m_nLengthBefore(0), m_nLengthAfter(0) {
  SetLogicalPos(LONG_CHUNK_PIECE_POS);
}

CLongChunk::~CLongChunk() = default;

// Called back by the measure, which the piece already names, it tells the
// spanner again and does nothing else: the measure leaves that call out for
// a piece CMeasure::InsertNewChunk is putting there.
bool CLongChunk::InsertSelfToMeasure(CMeasure* measure) {
  if (CLongChunkData* data = GetLongChunkData()) data->NoteReachChanged();
  return CMeasureChunk::InsertSelfToMeasure(measure);
}

bool CLongChunk::RemoveSelfFromMeasure(CMeasure* measure, bool deleteIt, CScoreObjectList* removed) {
  // Before the measure's step, which may destroy the piece.
  if (CLongChunkData* data = GetLongChunkData()) data->NoteReachChanged();
  return CMeasureChunk::RemoveSelfFromMeasure(measure, deleteIt, removed);
}

bool CLongChunk::IsHidden() const {
  const CLongChunkData* data = GetLongChunkData();
  return data != nullptr ? data->IsHidden() : CMeasureChunk::IsHidden();
}

void CLongChunk::SetHiddenDirect(bool hidden) {
  // The flag lives in the data, so without it the request is dropped rather than kept on the
  // piece.
  if (CLongChunkData* data = GetLongChunkData()) data->SetHiddenDirect(hidden);
}

void CLongChunk::ChangeVoice(CScoreOperator* op, int voice) {
  if (CLongChunkData* data = GetLongChunkData()) data->ChangeVoice(op, voice);
}

CScore* CLongChunk::GetScore() const { return GetMeasure() != nullptr ? GetMeasure()->GetScore() : nullptr; }

void CLongChunk::HighlightAssociated(bool on) {
  if (CLongChunkData* data = GetLongChunkData()) data->HighlightAssociated(on);
}

int CLongChunk::GetBegOffset(int lineDistance) const {
  const CLongChunkData* data = GetLongChunkData();
  // Only the first piece carries the begin offset; the pieces after it answer 0 here and account
  // for it in GetPrevLengthWithOffset.
  return data != nullptr && IsFirst() ? data->GetBegOffset(lineDistance) : 0;
}

int CLongChunk::GetEndOffset(int lineDistance) const {
  const CLongChunkData* data = GetLongChunkData();
  return data != nullptr && IsLast() ? data->GetEndOffset(lineDistance) : 0;
}

int CLongChunk::GetPrevLengthWithOffset(int lineDistance) const {
  const CLongChunkData* data = GetLongChunkData();
  if (IsFirst() || data == nullptr) return m_nLengthBefore;
  // A begin offset moves the spanner's start, so a negative one lengthens what lies before: 100
  // with an offset of -10 gives 110. The first piece has no earlier stretch to correct.
  return m_nLengthBefore - data->GetBegOffset(lineDistance);
}

int CLongChunk::GetNextLengthWithOffset(int lineDistance) const {
  const CLongChunkData* data = GetLongChunkData();
  if (IsLast() || data == nullptr) return m_nLengthAfter;
  // The end offset is added, since a positive one lengthens what follows: 100 with an offset of 10
  // gives 110.
  return m_nLengthAfter + data->GetEndOffset(lineDistance);
}

void CLongChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                       CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr) return;
  auto add = [&](int x, int number, int offset) {
    const int index = pool->GetNew();
    CEditShapePoint* point = pool->GetAt(index);
    point->Set(x, GetBasePitchEx(), kMoveStaffRelative, this, number);
    // The offset is kept in the point so that RealizeMoveTo can take it off the dragged x again.
    point->SetOffset(offset);
    point->SetFlags(kStaffRelativePoint);
    point->SetStaff(rect->GetStaff());
    points.push_back(index);
  };
  const int lineDistance = GetMeasure() != nullptr ? GetMeasure()->GetCurrentLineDistance() : 0;
  // A spanner lying within one measure has a single piece that is both first and last, and it gets
  // both handles.
  if (IsFirst()) add(rect->GetRect().left, LONG_POINT_START, GetBegOffset(lineDistance));
  if (IsLast()) add(rect->GetRect().right, LONG_POINT_END, GetEndOffset(lineDistance));
}

void CLongChunk::RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) {
  CLongChunkData* data = GetLongChunkData();
  if (point == nullptr || data == nullptr) return;
  const int number = point->GetKind();
  if (number & kPointMovesHeight) CScoreAtomOperation::ExecuteThrough(op, new COpLongChunkBasePitchEx(data, y));
  CLongChunkEnd* marker = nullptr;
  // At most one marker moves per drag, with the end bit tested first. Point 6 (4 + 2) moves the
  // height and the end, point 5 (4 + 1) the height and the start.
  if (number & kPointMovesEnd)
    marker = data->GetEndEnd();
  else if (number & kPointMovesStart)
    marker = data->GetStartEnd();
  // The marker's own position excludes the offset: a handle dragged to 250 with an offset of 10
  // puts the marker at 240.
  if (marker != nullptr) marker->MoveToScreenPos(x - point->GetOffset(), point->GetStaff(), op);
}
