/*
 * Keeps the pieces that show a spanner in step with its data and links the two both ways. For
 * kinds bounded by two markers, a check rebuilds the piece list between the markers,
 * re-associates, and then lays the pieces out to get the total length. Creation, removal and paste
 * run as atoms through the operator: the data is made before its markers and deleted after them.
 * Each piece points back to the data and forwards its questions there; the data cuts that pointer
 * before it destroys a piece, while a piece destroyed in another way takes itself off the list.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CLongChunkPiecedData.h"

#include <algorithm>

#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/atoms/COpLongChunkDel.h"
#include "score-model/atoms/COpLongChunkEndCreate.h"
#include "score-model/atoms/COpLongChunkEndDel.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"

namespace {

// Logical length of a measure. A position equal to it still belongs to the measure; only a larger
// one carries over into the next.
const int kPiecedMeasureEnd = 32768;

using score_atom_steps::Execute;

// Where a marker of the copy lands: its measure through the map at its
// position, then on into the following measures while the shifted
// position passes the measure's end. Null when no measure is found.
CMeasure* PastedMeasure(const CLongChunkEnd* marker, CPasteAssociationsMap* map, int offset, int& pos) {
  // The caller's position is written even when null is returned, so it means something only
  // together with a measure.
  pos = offset + marker->GetLogicalPos();
  const CMeasure* source = marker->GetMeasure();
  if (map == nullptr || source == nullptr) return nullptr;
  // The map is asked with the marker's unshifted position; the offset takes effect only in the
  // walk below.
  CMeasure* measure = map->findMeasure(static_cast<int>(source->GetID()), marker->GetLogicalPos());
  // Each step forward takes one measure length off. With offset 40000 and a marker at 30000, pos
  // starts at 70000, becomes 37232, then 4464, two measures after the mapped one. Running out of
  // measures ends the walk with null.
  while (measure != nullptr && pos > kPiecedMeasureEnd) {
    pos -= kPiecedMeasureEnd;
    measure = measure->GetNextMeasure();
  }
  return measure;
}

}  // namespace

CLongChunkPiecedData::CLongChunkPiecedData(unsigned long type, unsigned int id)
    : CLongChunkData(type, id), m_nTotalLength(1) {}

CLongChunkPiecedData::~CLongChunkPiecedData() {
  // A derived destructor may already have destroyed the pieces; this call then finds an empty
  // list.
  DestroyPieces();
  DetachMarkers();
}

void CLongChunkPiecedData::DestroyPieces() {
  CPooledList<CLongChunk*> pieces;
  // The member list is emptied before any piece goes, so the loop runs over a local list that
  // nothing reached from a piece can change.
  pieces.swap(m_Pieces);
  NoteReachChanged();
  for (CLongChunk* piece : pieces) {
    // Without this the piece's destructor would call RemoveMeasureAssociation on the data in the
    // middle of the teardown.
    static_cast<CLongChunkPiece*>(piece)->DetachFromData();
    // A piece that stands in a measure has to leave through it, or the measure's chunk list would
    // keep a dangling pointer. Only a piece with no measure is deleted here directly.
    if (piece->GetMeasure() != nullptr)
      piece->RemoveSelfFromMeasure(piece->GetMeasure(), true, nullptr);
    else
      delete piece;
  }
}

namespace {

// The vertical events of the staff after start and before end, in the order
// the staff's chunks stand. Each measure's list is walked once; a chunk that
// names another measure than the one whose list holds it (never so in a
// sound score) continues the walk from its own place, as a step by step
// search of the staff would.
template <class Visit>
void WalkEventsBetween(const CStaff* staff, const CMeasureChunk* start, const CMeasureChunk* end, Visit&& visit) {
  const CMeasureChunk* from = start;
  int index = staff->FindMeasure(from->GetMeasure());
  // A start whose measure is not on this staff yields no visits at all.
  if (index < 0) return;
  while (index < staff->GetNumOfMeasures()) {
    const CMeasure* measure = staff->GetMeasure(index);
    // An empty measure slot is passed over, and the next measure is then read from its beginning.
    if (measure == nullptr) {
      ++index;
      from = nullptr;
      continue;
    }
    const CMeasureChunksStorageType& chunks = measure->GetChunks();
    auto it = chunks.begin();
    if (from != nullptr) {
      // The walk resumes one past the chunk it came from, so the start itself is not visited. If
      // the chunk is not in this list, the rest of the measure counts as exhausted and the walk
      // goes on with the next one.
      it = std::find(chunks.begin(), chunks.end(), from);
      if (it != chunks.end()) ++it;
    }
    from = nullptr;
    for (; it != chunks.end(); ++it) {
      CMeasureChunk* chunk = *it;
      // Tested before the visit, so the end is excluded. If the end is never met, the walk runs on
      // to the last measure of the staff.
      if (chunk == end) return;
      if (chunk->GetType() == CVerticalEventChunk::kType) visit(static_cast<CVerticalEventChunk*>(chunk));
      // The chunk has already had its visit; only the place to continue from changes, to just
      // after it in the measure it names.
      if (chunk->GetMeasure() != measure) {
        from = chunk;
        break;
      }
    }
    if (from != nullptr) {
      index = staff->FindMeasure(from->GetMeasure());
      if (index < 0) return;
    } else {
      ++index;
    }
  }
}

}  // namespace

void CLongChunkPiecedData::ForEachEventBetweenMarkers(
    const std::function<void(CVerticalEventChunk*)>& visit) const {
  CLongChunkEnd* start = GetStartEnd();
  CLongChunkEnd* end = GetEndEnd();
  CStaff* staff = GetStaff();
  if (start == nullptr || end == nullptr || staff == nullptr) return;
  WalkEventsBetween(staff, start, end, visit);
}

void CLongChunkPiecedData::ForEachStemBetweenMarkers(int voice,
                                                     const std::function<void(CStemChunk*)>& visit) const {
  CLongChunkEnd* start = GetStartEnd();
  CLongChunkEnd* end = GetEndEnd();
  CStaff* staff = GetStaff();
  if (start == nullptr || end == nullptr || staff == nullptr) return;
  WalkEventsBetween(staff, start, end, [&](CVerticalEventChunk* event) {
    // A voice of 2 lets only slot 2 through and -1 lets all through. Any other number that is not
    // a slot matches nothing, so there are no visits.
    for (int slot = 0; slot < VE_VOICE_COUNT; ++slot) {
      if (voice != -1 && slot != voice) continue;
      CDurationChunk* chunk = event->GetStem(slot);
      if (chunk != nullptr && chunk->GetType() == CStemChunk::kType) visit(static_cast<CStemChunk*>(chunk));
    }
  });
}

void CLongChunkPiecedData::AddAllTemporaryChunks(CScoreObjectList* list) {
  if (list == nullptr) return;
  for (CLongChunk* piece : m_Pieces) list->push_back(piece);
}

CLongChunk* CLongChunkPiecedData::GetFirstMeasureAssociation() {
  return m_Pieces.empty() ? nullptr : m_Pieces.front();
}

CLongChunk* CLongChunkPiecedData::GetLastMeasureAssociation() { return m_Pieces.empty() ? nullptr : m_Pieces.back(); }

// Also called from the destructor of a piece that is still attached, so the pointer is only
// compared and not followed here.
void CLongChunkPiecedData::RemoveMeasureAssociation(CLongChunk* piece) {
  m_Pieces.remove(piece);
  NoteReachChanged();
}

bool CLongChunkPiecedData::IsFirst(const CLongChunk* piece) const {
  return !m_Pieces.empty() && m_Pieces.front() == piece;
}

bool CLongChunkPiecedData::IsLast(const CLongChunk* piece) const {
  return !m_Pieces.empty() && m_Pieces.back() == piece;
}

// The shared rebuild does not know the kind of piece; the callback lets it make new ones through
// the virtual MakePiece.
void CLongChunkPiecedData::RebuildPiecesBetween(CMeasure* first, CMeasure* last) {
  RebuildPieces(m_Pieces, first, last, [this](unsigned int id) -> CLongChunk* { return MakePiece(id); });
}

void CLongChunkPiecedData::CheckMeasures() {
  CheckMarkerPieces();
  RecalculateSelf();
}

void CLongChunkPiecedData::CheckMarkerPieces() {
  CheckMarkerMeasures(m_Pieces, [this](unsigned int id) -> CLongChunk* { return MakePiece(id); });
  Reassociate();
}

// With no pieces there is nothing to lay out, and the total length keeps its last value.
void CLongChunkPiecedData::RecalculateSelf() {
  if (m_Pieces.empty()) return;
  m_nTotalLength = LayOutBetweenMarkers(m_Pieces);
}

CLongChunkData* CLongChunkPiecedData::CreateWithMarkers(CScoreOperator* op, unsigned long type, int subtype,
                                                       CMeasure* start, int startPos, CMeasure* end, int endPos) {
  if (op == nullptr || start == nullptr || end == nullptr || start->GetStaff() == nullptr) return nullptr;
  CStaff* staff = start->GetStaff();
  // The identifier is taken first because the atom reports only success; the new data is then
  // looked up on the staff by it.
  const unsigned int id = op->GetNewID();
  if (!Execute(op, new COpLongChunkCreate(staff, type, id, subtype))) return nullptr;
  CLongChunkData* data = staff->FindLongChunkByID(id);
  if (data == nullptr) return nullptr;
  Execute(op, new COpLongChunkEndCreate(data, start, StartCode(type), op->GetNewID(), startPos));
  Execute(op, new COpLongChunkEndCreate(data, end, EndCode(type), op->GetNewID(), endPos));
  return data;
}

bool CLongChunkPiecedData::RemoveMarkersAndSelf(CScoreOperator* op) {
  // Both marker pointers are read into the list before the first deletion, so deleting the start
  // cannot affect which end is taken.
  for (CLongChunkEnd* marker : {GetStartEnd(), GetEndEnd()})
    if (marker != nullptr) {
      if (op != nullptr)
        Execute(op, new COpLongChunkEndDel(marker));
      else
        COpLongChunkEndDel::DoIt(marker);
    }
  // Without an operator the same steps are done directly and no atom is executed. The result
  // speaks for the data alone, not for the markers.
  if (op == nullptr) return COpLongChunkDel::DoIt(this);
  return Execute(op, new COpLongChunkDel(this));
}

CLongChunkData* CLongChunkPiecedData::PasteWithMarkers(CStaff* target, CScoreOperator* op,
                                                       CPasteAssociationsMap* map, int offset, int subtype) {
  if (target == nullptr || op == nullptr || GetStartEnd() == nullptr || GetEndEnd() == nullptr) return nullptr;
  // Both target measures are resolved before anything is made, so that a
  // paste that cannot place its markers leaves no spanner without them.
  int startPos = 0;
  int endPos = 0;
  CMeasure* startMeasure = PastedMeasure(GetStartEnd(), map, offset, startPos);
  CMeasure* endMeasure = PastedMeasure(GetEndEnd(), map, offset, endPos);
  if (startMeasure == nullptr || endMeasure == nullptr) return nullptr;
  // Start 20000 and end 6000 in one measure would make a reversed spanner, so the end becomes
  // 32768. Equal positions are left as they are.
  if (startMeasure == endMeasure && startPos > endPos) endPos = kPiecedMeasureEnd;
  const unsigned int id = op->GetNewID();
  if (!Execute(op, new COpLongChunkCreate(target, GetType(), id, subtype))) return nullptr;
  CLongChunkData* copy = target->FindLongChunkByID(id);
  if (copy == nullptr) return nullptr;
  CScoreIdGenerator* generator = target->GetIDGen();
  // Marker identifiers come from the target staff's generator when it has one, otherwise from the
  // operator, which also supplied the data's identifier.
  auto newId = [&]() { return generator != nullptr ? generator->GetNewID() : op->GetNewID(); };
  Execute(op, new COpLongChunkEndCreate(copy, startMeasure, StartCode(GetType()), newId(), startPos));
  Execute(op, new COpLongChunkEndCreate(copy, endMeasure, EndCode(GetType()), newId(), endPos));
  // Runs last, on a copy that already has its subtype and has been given its markers.
  copy->CopyParametersFrom(op, this);
  return copy;
}

// Pieces.

CLongChunkPiece::CLongChunkPiece(unsigned int id, unsigned long type, CLongChunkPiecedData* data)
    : CLongChunk(id, type), m_pData(data) {}

CLongChunkPiece::~CLongChunkPiece() {
  if (m_pData != nullptr) m_pData->RemoveMeasureAssociation(this);
}

// Selection lives in the data alone, so all pieces of a spanner show as selected together. A
// detached piece counts as unselected.
bool CLongChunkPiece::IsSelected() const { return m_pData != nullptr ? m_pData->IsSelected() : false; }

void CLongChunkPiece::Select() {
  if (m_pData != nullptr) m_pData->Select();
}

void CLongChunkPiece::Unselect() {
  if (m_pData != nullptr) m_pData->Unselect();
}

// Pieces are rebuilt and their own identifiers change with them, so the data's identifier stands
// for the spanner. The own one serves only a detached piece.
unsigned int CLongChunkPiece::GetImportantID() const { return m_pData != nullptr ? m_pData->GetID() : GetID(); }

// Removing any one piece removes the whole spanner; a detached piece has nothing to remove and
// reports false.
bool CLongChunkPiece::Remove(CScoreOperator* op, CStaffRect* rect) {
  return m_pData != nullptr && m_pData->Remove(op, rect);
}

int CLongChunkPiece::GetVoice() const { return m_pData != nullptr ? m_pData->GetVoice() : -1; }

bool CLongChunkPiece::IsFirst() const { return m_pData != nullptr && m_pData->IsFirst(this); }

bool CLongChunkPiece::IsLast() const { return m_pData != nullptr && m_pData->IsLast(this); }

int CLongChunkPiece::GetBasePitchEx() const { return m_pData != nullptr ? m_pData->GetBasePitchEx() : 0; }

// The colour set here holds for whatever the callback draws and is restored afterwards. Without a
// drawing context the callback is not run.
void CLongChunkPiece::DrawColoured(CScoreDC* dc, unsigned long flags, int voice, const std::function<void()>& draw) {
  if (dc == nullptr) return;
  dc->SetDefaultColor(IsSelected() ? flags | DRAW_SELECTED : flags, voice, 0);
  draw();
  dc->RestoreColor(1);
}

void CLongChunkPiece::AddRect(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects, int bottom,
                              int top) {
  if (pool == nullptr) return;
  const int index = pool->GetNew();
  // With x 100, begin 20, end 180 and an end offset of 5, the rectangle runs from 120 to 285 and
  // is anchored at 120.
  const int left = x + GetBeginX();
  pool->GetAt(index)->Set(this, left, bottom, x + GetEndX() + GetEndOffset(unit), top, left);
  // The pool keeps the rectangle; the caller's list receives only its index.
  rects.push_back(index);
}
