/*
 * Builds, edits and lays out the shown stretch of an ossia staff. Create runs undoable steps for
 * the data and its two markers, and the markers' positions then define the stretch.
 * ValidateEnsPositions corrects those positions, and RecalculateSelf turns them into piece ends,
 * treating 0 and 32767 as the full edges of a measure. The pieces draw nothing and only supply
 * rectangles.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/COssiaChunkData.h"

#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/atoms/COpLongChunkEndCreate.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

namespace {

const int kLastPos = 32767;

using score_atom_steps::Execute;

}  // namespace

COssiaChunkData::COssiaChunkData(unsigned int id) : CLongChunkPiecedData(kType, id) {}

COssiaChunkData* COssiaChunkData::Create(CScoreOperator* op, CMeasure* start, int startPos, CMeasure* end,
                                         int endPos) {
  if (op == nullptr || start == nullptr || end == nullptr || start->GetStaff() == nullptr) return nullptr;
  const unsigned int dataId = op->GetNewID();
  const unsigned int startId = op->GetNewID();
  const unsigned int endId = op->GetNewID();
  CStaff* staff = start->GetStaff();
  // The data must exist in the staff before the markers, whose steps take a pointer to it; it is
  // therefore looked up again by its identifier.
  if (!Execute(op, new COpLongChunkCreate(staff, kType, dataId, 0))) return nullptr;
  auto* data = static_cast<COssiaChunkData*>(staff->FindLongChunkByID(dataId));
  if (data == nullptr) return nullptr;
  Execute(op, new COpLongChunkEndCreate(data, start, StartCode(kType), startId, startPos));
  Execute(op, new COpLongChunkEndCreate(data, end, EndCode(kType), endId, endPos));
  return data;
}

CLongChunkPiece* COssiaChunkData::MakePiece(unsigned int id) { return new COssiaChunk(id, this); }

// Without an operator the markers and the data are removed directly; with one, the removal is
// bracketed as a single operation.
bool COssiaChunkData::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) return RemoveMarkersAndSelf(nullptr);
  op->BeginOperation(0);
  const bool removed = RemoveMarkersAndSelf(op);
  op->FinishOperation();
  return removed;
}

void COssiaChunkData::ValidateEnsPositions(CScoreOperator* op) {
  for (CLongChunkEnd* marker : {GetStartEnd(), GetEndEnd()}) {
    if (marker == nullptr) continue;
    const int pos = marker->GetLogicalPos();
    // A marker at 1637 goes to 0 and one at 1638 stays; 31130 stays and 31131 goes to 32767.
    if (pos < kSnapStart)
      marker->MoveTo(op, 0);
    else if (pos >= kSnapEnd)
      marker->MoveTo(op, kLastPos);
  }
  CLongChunkEnd* start = GetStartEnd();
  CLongChunkEnd* end = GetEndEnd();
  if (start == nullptr || end == nullptr || start->GetMeasure() != end->GetMeasure()) return;
  // Both positions are read before either marker moves, so the new ones derive from the old. With
  // start 6000 and end 5000 the start goes to 4999 and the end to 6001, which restores the order.
  const int s = start->GetLogicalPos();
  const int e = end->GetLogicalPos();
  if (e > s) return;
  start->MoveTo(op, e - 1);
  end->MoveTo(op, s + 1);
}

void COssiaChunkData::PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int,
                                      int offset) {
  PasteWithMarkers(target, op, map, offset, 0);
}

void COssiaChunkData::RecalculateSelf() {
  if (m_Pieces.empty()) return;
  // The general layout comes first, since the edge corrections below overwrite its outer ends.
  LayOutBetweenMarkers(m_Pieces);
  if (GetStartEnd() != nullptr && GetStartEnd()->GetLogicalPos() == 0) m_Pieces.front()->SetBeginX(0);
  CLongChunk* last = m_Pieces.back();
  if (GetEndEnd() != nullptr && GetEndEnd()->GetLogicalPos() == kLastPos && last->GetMeasure() != nullptr)
    last->SetEndX(last->GetMeasure()->GetCurrentWidth());
  // The lengths before and after follow the corrected ends.
  LayOutPieces(m_Pieces, m_Pieces.front()->GetBeginX(), last->GetEndX());
}

bool COssiaChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int, unsigned long flags) {
  if (flags & 1) return false;
  return (operation & 0x100) != 0;
}

// The zone spans one step to either side of the base pitch, whatever the staff holds.
void COssiaChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                           unsigned long) {
  AddRect(pool, x, unit, rects, COssiaChunkData::kBasePitchEx - PITCHEX_UNITS_PER_STEP,
          COssiaChunkData::kBasePitchEx + PITCHEX_UNITS_PER_STEP);
}
