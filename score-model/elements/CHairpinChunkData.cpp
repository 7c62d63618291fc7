/*
 * Keeps the data of an opening or closing wedge and handles its pieces, from storage and undoable
 * edits to drawing and dragging. The data object holds the height, velocities and base height, and
 * the pieces read them through m_pData. Layout gives each piece a rectangle that may stand away
 * from the stored base height, so drawing, edit points and drags all work from the rectangle's
 * middle. A drag comes back through the number its edit point was given and ends in changes run
 * through the score operator.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CHairpinChunkData.h"

#include <cstdlib>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpDynamicsBeginEndVelocity.h"
#include "score-model/atoms/COpLongChunkBasePitchEx.h"
#include "score-model/atoms/COpLongChunkVoice.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CMeasure.h"
#include "services/CGProperties.h"

namespace {

const unsigned int kSoftSetting = 1025;
const unsigned int kLoudSetting = 1026;
const unsigned int kCrescendoCommand = 16504;
const unsigned int kDecrescendoCommand = 16505;

// What a drag of a point moves, by the bits of its number.
const int kMovesStart = 1;
// End and start bits exclude each other in the numbers given out here, as do base and height: a
// crescendo's points are 5 (1+4), 26 (2+8+16) and 42 (2+8+32), a decrescendo's 25, 41 and 6.
const int kMovesEnd = 2;
const int kMovesBase = 4;
const int kMovesHeight = 8;
const int kUpperRim = 16;
const int kLowerRim = 32;
// A quarter of a line distance, on the scale where the default height 341 is two thirds of one; it
// keeps a drag from closing the wedge.
const int kSmallestHeight = 128;
const ESMoveType kMoveStaffRelative = static_cast<ESMoveType>(3);
const unsigned long kStaffRelativePoint = 1;

using score_atom_steps::Execute;

}  // namespace

CHairpinChunkData::CHairpinChunkData(unsigned int id, LongChunkSubType subtype)
    : CDynamicsChunkData(kType, id, subtype), m_nHeight(kDefaultHeight) {
  m_nBasePitchEx = kDefaultPitchEx;
  // The settings are read once, here, so later changes to them leave existing hairpins alone.
  // g_Properties must exist before the first hairpin is made.
  const int soft = g_Properties->GetHiddenPropertyValue_int(kSoftSetting);
  const int loud = g_Properties->GetHiddenPropertyValue_int(kLoudSetting);
  // Only the decrescendo subtype is tested, so every other value gets the soft to loud order.
  const bool decrescendo = subtype == LONG_SUBTYPE_DECRESCENDO;
  m_nBeginVelocity = decrescendo ? loud : soft;
  m_nEndVelocity = decrescendo ? soft : loud;
}

CHairpinChunkData* CHairpinChunkData::Create(CScoreOperator* op, CMeasure* start, int startPos, CMeasure* end,
                                             int endPos, LongChunkSubType subtype) {
  return static_cast<CHairpinChunkData*>(CreateWithMarkers(op, kType, subtype, start, startPos, end, endPos));
}

CLongChunkPiece* CHairpinChunkData::MakePiece(unsigned int id) { return new CHarpinChunk(id, this); }

bool CHairpinChunkData::Load(CQVFLoader& loader) {
  CDynamicsChunkData::Load(loader);
  // The height follows the dynamics body, in the order SaveContents writes it. The single check at
  // the end also covers reads made by the base class; on false the fields have already been
  // overwritten.
  m_nHeight = static_cast<int>(loader.GetValue(4));
  return !loader.HasReadPastEnd();
}

void CHairpinChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CDynamicsChunkData::SaveContents(saver, onlyMarked);
  saver.AddValue(static_cast<unsigned int>(m_nHeight), 4);
}

bool CHairpinChunkData::Remove(CScoreOperator* op, CStaffRect*) {
  // Without an operator nothing is recorded and the markers and the hairpin go directly.
  if (op == nullptr) return RemoveMarkersAndSelf(nullptr);
  op->BeginOperation(m_nSubType == LONG_SUBTYPE_CRESCENDO ? IDS_UNDO_DELETE_CRESCENDO : IDS_UNDO_DELETE_DECRESCENDO);
  ChangeVoice(op, -1);
  SetHidden(op, false);
  if (CScoreAtomOperation::Records(op)) {
    // These steps set the values the hairpin already has. They change nothing visible, but leave
    // the present values in the undo record, so they must run before the removal.
    Execute(op, new COpDynamicsBeginEndVelocity(this, m_nBeginVelocity, m_nEndVelocity));
    SetBasePitchExOp(op, m_nBasePitchEx);
    SetHeight(op, m_nHeight);
    SetHidden(op, false);
  }
  // The hairpin is gone after this, so the result is kept in a local and no member is touched
  // below.
  const bool removed = RemoveMarkersAndSelf(op);
  op->FinishOperation();
  return removed;
}

void CHairpinChunkData::CopyParametersFrom(CScoreOperator* op, CLongChunkData* source) {
  // A null source or one of another class fails the cast and leaves this hairpin unchanged.
  // Subtype, hidden state and markers are not taken over.
  auto* other = dynamic_cast<CHairpinChunkData*>(source);
  if (other == nullptr) return;
  Execute(op, new COpLongChunkBasePitchEx(this, other->GetBasePitchEx()));
  SetHeight(op, other->GetHeight());
  Execute(op, new COpLongChunkVoice(this, other->GetVoice()));
  Execute(op, new COpDynamicsBeginEndVelocity(this, other->GetBeginVelocity(), other->GetEndVelocity()));
}

// Pieces.

void CHarpinChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  auto* data = static_cast<CHairpinChunkData*>(m_pData);
  if (rect == nullptr || data == nullptr) return;
  const CRect& r = rect->GetRect();
  const int extra = IsLast() ? 0 : data->GetEndOffset(rect->GetLineDistance());
  // Both edges lie near 0x08800000 in pitchEx, so their sum still fits an int.
  const int base = (r.top + r.bottom) / 2;
  // The first and last pieces' rectangles already stand where the layout
  // draws the ends; the others draw the wedge to those ends, so that it
  // does not bend at a barline.
  const int start = r.left - GetLengthBefore() + (IsFirst() ? 0 : data->GetDrawnStartInset());
  // For a middle piece with its rectangle from 500 to 900, 300 before it, 400 after it, insets 20
  // and 30 and an end offset of 10, the wedge runs from 500 - 300 + 20 = 220 to 900 + 400 + 10 -
  // 30 = 1280. DrawHarpin also gets 500 and 900, the part that belongs to this piece.
  const int end = r.right + GetLengthAfter() + extra - (IsLast() ? 0 : data->GetDrawnEndInset());
  DrawColoured(dc, flags, GetVoice(), [&] {
    dc->DrawHarpin(start, r.left, r.right, end,
                   data->GetSubType() == LONG_SUBTYPE_CRESCENDO, base + data->GetHeight(), base - data->GetHeight());
  });
}

unsigned int CHarpinChunk::GetMainCommand(CStaffRect*) {
  return m_pData != nullptr && m_pData->GetSubType() == LONG_SUBTYPE_DECRESCENDO ? kDecrescendoCommand
                                                                                 : kCrescendoCommand;
}

bool CHarpinChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  // Bit 0 of flags accepts everything. Otherwise one matching group is enough: 0x40 with no
  // command or a hairpin command, any of the three bits tested next whatever the command, or 0x10
  // and 0x10000 together with no command.
  if (flags & 1) return true;
  if ((operation & 0x40) && (command == 0 || command == kCrescendoCommand || command == kDecrescendoCommand))
    return true;
  if (operation & (0x100 | 0x400 | 0x100000)) return true;
  return (operation & 0x10) && (operation & 0x10000) && command == 0;
}

void CHarpinChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                            unsigned long) {
  // The rectangle starts about the stored base height, as tall as the wide end even where the
  // wedge is narrow: 682 for the default height. Without data it is flat.
  const int height = m_pData != nullptr ? m_pData->GetHeight() : 0;
  AddRect(pool, x, unit, rects, GetBasePitchEx() - height, GetBasePitchEx() + height);
}

int CHarpinChunk::GetDrawnBasePitchEx() const {
  const CStaffRect* rect = GetSingleStaffRect();
  return rect != nullptr ? (rect->GetRect().top + rect->GetRect().bottom) / 2 : GetBasePitchEx();
}

void CHarpinChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                         CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr || m_pData == nullptr) return;
  const int base = (rect->GetRect().top + rect->GetRect().bottom) / 2;
  const int height = m_pData->GetHeight();
  const int offset = m_pData->GetEndOffset(rect->GetLineDistance());
  // The list receives the pool index, not the pointer. Offset and staff are stored in the point
  // because RealizeMoveTo needs them to place the marker.
  auto add = [&](int x, int y, int number, int pointOffset) {
    const int index = pool->GetNew();
    CEditShapePoint* point = pool->GetAt(index);
    point->Set(x, y, kMoveStaffRelative, this, number);
    point->SetOffset(pointOffset);
    point->SetFlags(kStaffRelativePoint);
    point->SetStaff(rect->GetStaff());
    points.push_back(index);
  };
  const int left = rect->GetRect().left;
  const int right = rect->GetRect().right;
  // Only the pieces holding an end get points, so a middle piece adds none and a hairpin within
  // one measure gets all three from its single piece.
  if (m_pData->GetSubType() == LONG_SUBTYPE_CRESCENDO) {
    if (IsFirst()) add(left, base, kMovesStart | kMovesBase, 0);
    if (IsLast()) {
      add(right, base + height, kMovesEnd | kMovesHeight | kUpperRim, offset);
      add(right, base - height, kMovesEnd | kMovesHeight | kLowerRim, offset);
    }
  } else {
    if (IsFirst()) {
      add(left, base + height, kMovesStart | kMovesHeight | kUpperRim, 0);
      add(left, base - height, kMovesStart | kMovesHeight | kLowerRim, 0);
    }
    if (IsLast()) add(right, base, kMovesEnd | kMovesBase, offset);
  }
}

void CHarpinChunk::RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) {
  if (point == nullptr || m_pData == nullptr) return;
  const int number = point->GetKind();
  if (number & kMovesHeight) {
    // Measured from the drawn middle, since the stored base may lie elsewhere once layout has
    // moved the wedge. The absolute value makes both rims act alike: 200 above or below gives 200,
    // while 50 gives the minimum of 128.
    int height = std::abs(y - GetDrawnBasePitchEx());
    if (height < kSmallestHeight) height = kSmallestHeight;
    m_pData->SetHeight(op, height);
  }
  if (number & kMovesBase) Execute(op, new COpLongChunkBasePitchEx(m_pData, y));
  CLongChunkEnd* marker = nullptr;
  if (number & kMovesEnd)
    marker = m_pData->GetEndEnd();
  else if (number & kMovesStart)
    marker = m_pData->GetStartEnd();
  // The end points stand at the rectangle's edge, which includes the end offset, so it is taken
  // off again: with an offset of 10, a drop at 950 sends the marker to 940. Start points carry 0.
  if (marker != nullptr) marker->MoveToScreenPos(x - point->GetOffset(), point->GetStaff(), op);
}
