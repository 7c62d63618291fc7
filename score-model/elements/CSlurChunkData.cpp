/*
 * Holds a slur's shape, its playback extension and the stems it covers, and lays out, draws and
 * edits the pieces it is shown in. Points 0 and 3 carry the end heights as pitchEx values, while
 * points 1 and 2 are offsets from those ends, so moving an end carries its control point along.
 * Shape changes pass through COpArcChangePoint, recorded or direct. The stem links are kept on
 * both sides, in the slur's list and in each stem, and the order of the list decides which stem
 * counts as first and last.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CSlurChunkData.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpArcChangePoint.h"
#include "score-model/atoms/COpLongChunkDel.h"
#include "score-model/atoms/COpLongChunkEndDel.h"
#include "score-model/atoms/COpSlurExtendDurationValue.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "services/CGProperties.h"

namespace {

// The staff reference bits of a pitchEx, and the own staff's reference.
const int kReferenceBits = 0x2f000000;
const int kOwnStaffReference = 0x8000000;
// Own staff, step 0x800a: two steps above the top line.
const int kNewEndHeight = 0x8800a00;
const int kNewControlX = 600;
const int kNewControlY = 375;
const ESMoveType kMoveStaffRelative = static_cast<ESMoveType>(3);
const unsigned long kStaffRelativePoint = 1;

using score_atom_steps::Records;

using score_atom_steps::Execute;

}  // namespace

CSlurChunkData::CSlurChunkData(unsigned int id)
    : CArcChunkData(kType, id),
      m_nVoice(-1),
      m_nExtension(g_Properties->GetHiddenPropertyValue_int(HIDDEN_PROPERTY_SLUR_EXTENSION) & 0xff),
      m_bFlag(false) {
  // The ends are absolute heights; the two control points are offsets measured inward from their
  // own end, so equal values give a symmetrical curve. A positive y bends it upward.
  m_Points[0] = CPoint(0, kNewEndHeight);
  m_Points[3] = CPoint(0, kNewEndHeight);
  m_Points[1] = CPoint(kNewControlX, kNewControlY);
  m_Points[2] = CPoint(kNewControlX, kNewControlY);
}

// Each stem is told to drop this slur, so that none keeps a link to a destroyed object.
CSlurChunkData::~CSlurChunkData() { DeassociateAllStems(); }

void CSlurChunkData::ReleaseForDisposal() {
  // Empties the list without calling the stems. The destructor then finds nothing to detach and
  // touches no stem.
  m_Stems.clear();
  CArcChunkData::ReleaseForDisposal();
}

CSlurChunkData* CSlurChunkData::Create(CScoreOperator* op, CMeasure* m1, int pos1, CMeasure* m2, int pos2) {
  return dynamic_cast<CSlurChunkData*>(CreateWithMarkers(op, kType, 0, m1, pos1, m2, pos2));
}

CLongChunkPiece* CSlurChunkData::MakePiece(unsigned int id) { return new CSlurChunk(id, this); }

// Record.

bool CSlurChunkData::Load(CQVFLoader& loader) {
  CArcChunkData::Load(loader);
  // Only the ends carry a staff reference; points 1 and 2 are offsets and must not get one. The
  // reference bits are known to be clear here, so adding sets exactly the own-staff bit.
  for (int i : {0, 3})
    if ((m_Points[i].y & kReferenceBits) == 0) m_Points[i].y += kOwnStaffReference;
  // The cast through signed char brings back the voice -1, which SaveContents writes as 0xff.
  m_nVoice = static_cast<signed char>(loader.GetValue(1));
  m_nExtension = static_cast<int>(loader.GetValue(1) & 0xff);
  m_bFlag = loader.GetValue(1) != 0;
  return !loader.HasReadPastEnd();
}

void CSlurChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CArcChunkData::SaveContents(saver, onlyMarked);
  saver.AddValue(static_cast<unsigned int>(m_nVoice) & 0xff, 1);
  saver.AddValue(static_cast<unsigned int>(m_nExtension) & 0xff, 1);
  saver.AddValue(m_bFlag ? 1 : 0, 1);
}

void CSlurChunkData::RecalculateSelf() {
  CLongChunkPiecedData::RecalculateSelf();
  // The right end's x follows the total length, so the base calculation has to run first, and an x
  // stored in point 3 lasts only until the next recalculation.
  m_Points[3].x = m_nTotalLength;
}

// Playback lengthening.

void CSlurChunkData::SetExtendDurationValue(int value, bool extend) {
  // Bit 7 marks a value that does not extend: 20 is kept as 20 with extend set and as 148 without.
  // The value itself therefore has to stay within 7 bits.
  m_nExtension = (extend ? value : (value | 0x80)) & 0xff;
  RecalculateAllMidi();
}

void CSlurChunkData::ChangeExtendDurationValue(CScoreOperator* op, int value, bool extend) {
  if (op == nullptr) {
    SetExtendDurationValue(value, extend);
    return;
  }
  op->BeginOperation(IDS_UNDO_SLUR_EXTENSION);
  Execute(op, new COpSlurExtendDurationValue(this, value, extend));
  op->FinishOperation();
}

// Shape.

void CSlurChunkData::ChangePoint(CScoreOperator* op, int index, CPoint point) {
  // The shape setters of this class come through here, so each works the same with or without a
  // recording operator.
  if (Records(op))
    Execute(op, new COpArcChangePoint(this, index, point));
  else
    COpArcChangePoint::DoIt(this, index, point);
}

void CSlurChunkData::SetYPosition(CScoreOperator* op, bool left, int y) {
  const int index = left ? 0 : 3;
  ChangePoint(op, index, CPoint(m_Points[index].x, y));
}

void CSlurChunkData::SetDirection(CScoreOperator* op, bool up) {
  for (int index : {1, 2}) {
    // Only the sign changes; x and the size of the bend are kept. A bend of 0 has no sign to turn
    // and stays flat.
    const int y = std::abs(static_cast<int>(m_Points[index].y));
    ChangePoint(op, index, CPoint(m_Points[index].x, up ? y : -y));
  }
}

void CSlurChunkData::OptimizeShape(CScoreOperator* op) {
  const int left = m_Points[0].y, right = m_Points[3].y;
  // Read once before any point is moved, because the changes below rewrite the heights of the
  // control points.
  const bool smile = IsSmile();
  auto set = [&](int index, int y) { ChangePoint(op, index, CPoint(m_Points[index].x, y)); };
  // Ends less than three steps (768 units) apart get an even bend of three steps, each control
  // point keeping its own sign.
  if (std::abs(left - right) <= 767) {
    set(1, m_Points[1].y < 0 ? -768 : 768);
    set(2, m_Points[2].y < 0 ? -768 : 768);
  } else if (right > left + 767) {
    // The right end is higher by at least three steps. One control point takes three quarters of
    // the height difference and the other a shallow 375: at the higher end in a smile, at the
    // lower end otherwise. With a difference of 1024 and no smile, point 1 gets 768 and point 2
    // gets 375.
    if (smile) {
      set(2, (left - right) * 3 / 4);
      set(1, -375);
    } else {
      set(1, (right - left) * 3 / 4);
      set(2, 375);
    }
  } else {
    // The mirrored case with the left end higher; again the large offset sits at the higher end in
    // a smile and at the lower end otherwise.
    if (smile) {
      set(1, (right - left) * 3 / 4);
      set(2, -375);
    } else {
      set(2, (left - right) * 3 / 4);
      set(1, 375);
    }
  }
}

void CSlurChunkData::GetPositionFromStems(CScoreOperator* op, bool below) {
  if (GetStaff() != nullptr) GetStaff()->CheckLongSymbols();
  // Without stems there is nothing to measure, and the present shape stays.
  if (m_Stems.empty()) return;
  CVerticalEventChunk* first = m_Stems.front()->GetVerticalEvent();
  CVerticalEventChunk* last = m_Stems.back()->GetVerticalEvent();
  if (first == nullptr || last == nullptr) return;
  int left, right;
  // The bend is turned first and the ends are set next, two steps (512) clear of the outer stems'
  // events. OptimizeShape comes last, since it depends on the end heights and on the signs of the
  // control points.
  if (below) {
    SetDirection(op, false);
    left = first->GetDownEnd() - 512;
    right = last->GetDownEnd() - 512;
  } else {
    SetDirection(op, true);
    left = first->GetUpEnd() + 512;
    right = last->GetUpEnd() + 512;
  }
  SetYPosition(op, true, left);
  SetYPosition(op, false, right);
  OptimizeShape(op);
}

void CSlurChunkData::CopyParametersFrom(CScoreOperator* op, CLongChunkData* other) {
  auto* source = dynamic_cast<CSlurChunkData*>(other);
  if (source == nullptr) return;
  // All four points and the extension are copied, but the voice stays as it is. The x copied into
  // point 3 is replaced at the next RecalculateSelf.
  for (int i = 0; i < 4; ++i) ChangePoint(op, i, source->GetPoint(i));
  const int value = source->GetExtendDurationValue();
  const bool extend = !source->IsNoExtendDuration();
  if (Records(op))
    Execute(op, new COpSlurExtendDurationValue(this, value, extend));
  else
    SetExtendDurationValue(value, extend);
}

// Removal and paste.

bool CSlurChunkData::Remove(CScoreOperator* op, CStaffRect* rect) {
  if (op != nullptr) op->BeginOperation(IDS_UNDO_DELETE_SLUR);
  const bool records = Records(op);
  // While recording, voice and hidden state are reset as steps of the same action before anything
  // is deleted, so they belong to what undo reverses.
  if (records) {
    ChangeVoice(op, -1);
    SetHidden(op, false);
  }
  CArcChunkData::Remove(op, rect);
  // Either marker may be absent. Both go before the slur data itself, as the slur is still needed
  // to reach them.
  for (CLongChunkEnd* marker : {GetStartEnd(), GetEndEnd()}) {
    if (marker == nullptr) continue;
    if (records)
      Execute(op, new COpLongChunkEndDel(marker));
    else
      COpLongChunkEndDel::DoIt(marker);
  }
  if (records) Execute(op, new COpSlurExtendDurationValue(this, m_nExtension, m_bFlag));
  bool result = false;
  // The slur data goes last; after this step only op and local values are used, and no member may
  // be read. The result reports the recorded deletion and stays false on the direct path.
  if (records) {
    result = Execute(op, new COpLongChunkDel(this));
  } else {
    COpLongChunkDel::DoIt(this);
  }
  if (op != nullptr) op->FinishOperation();
  return result;
}

void CSlurChunkData::PasteCopyOfSelf(CStaff* staff, CScoreOperator* op, CPasteAssociationsMap* map, int,
                                     int shift) {
  if (staff == nullptr || staff->IsTabulature()) return;
  // A start that lands after the end in the staff is not pasted.
  auto* copy = dynamic_cast<CSlurChunkData*>(PasteWithMarkers(staff, op, map, shift, 0));
  if (copy == nullptr) return;
  if (copy->GetStartEnd() != nullptr && copy->GetEndEnd() != nullptr &&
      staff->FindMeasure(copy->GetStartEnd()->GetMeasure()) > staff->FindMeasure(copy->GetEndEnd()->GetMeasure())) {
    // The copy already exists at this point, so it is taken out again through the same operator.
    copy->Remove(op, nullptr);
    return;
  }
  // The copy's stems must be gathered before its first stem is asked for below.
  copy->ReassociateStems();
  CStemChunk* own = GetFirstStem();
  CStemChunk* theirs = copy->GetFirstStem();
  if (own == nullptr || theirs == nullptr || own->GetFirstNote2() == nullptr || theirs->GetFirstNote2() == nullptr)
    return;
  // The difference of the two first notes' pitches, with the NOTE_CLASS_MASK bits cleared, counts
  // as staff steps of 256 units: a copy that starts two steps higher moves up 512. Only the ends
  // are shifted, since the control points are relative to them. Without a stem or note on either
  // side the copy keeps its pasted heights.
  const int d = ((theirs->GetFirstNote2()->GetPitch() & ~NOTE_CLASS_MASK) -
                 (own->GetFirstNote2()->GetPitch() & ~NOTE_CLASS_MASK)) *
                256;
  copy->SetYPosition(op, true, m_Points[0].y + d);
  copy->SetYPosition(op, false, m_Points[3].y + d);
}

// Stems.

void CSlurChunkData::AssociateStem(CStemChunk* stem) {
  // A stem already in the list is ignored, which keeps both the list and the stem's link free of
  // duplicates. New stems go to the end, so they must be added in order along the slur for the
  // first and last stem to be right.
  if (stem == nullptr || std::find(m_Stems.begin(), m_Stems.end(), stem) != m_Stems.end()) return;
  m_Stems.push_back(stem);
  stem->AssociateSlur(this);
}

void CSlurChunkData::DeassociateStem(CStemChunk* stem) {
  if (stem == nullptr) return;
  // Removing a stem that is not in the list does nothing, but the stem is still told to drop the
  // slur.
  m_Stems.remove(stem);
  stem->DeassociateSlur(this);
}

// Drops only this side of the link and does not call the stem, unlike DeassociateStem. Returns
// whether the chunk was a stem of this slur.
bool CSlurChunkData::DeassociateChunkDirect(CChunk* chunk) {
  auto* stem = dynamic_cast<CStemChunk*>(chunk);
  if (stem == nullptr || std::find(m_Stems.begin(), m_Stems.end(), stem) == m_Stems.end()) return false;
  m_Stems.remove(stem);
  return true;
}

void CSlurChunkData::DeassociateAllStems() {
  // Works on a copy because DeassociateStem removes from m_Stems, which would invalidate the
  // iteration.
  const CStemChunkList stems = m_Stems;
  for (CStemChunk* stem : stems) DeassociateStem(stem);
}

void CSlurChunkData::ReassociateStems() {
  // The list is rebuilt from nothing, so stems no longer between the markers lose their link, and
  // the order becomes that of the walk.
  DeassociateAllStems();
  ForEachStemBetweenMarkers(m_nVoice, [this](CStemChunk* stem) { AssociateStem(stem); });
}

bool CSlurChunkData::IsFirst(const CVerticalEventChunk* event) const {
  return !m_Stems.empty() && m_Stems.front()->GetVerticalEvent() == event;
}

bool CSlurChunkData::IsLast(const CVerticalEventChunk* event) const {
  return !m_Stems.empty() && m_Stems.back()->GetVerticalEvent() == event;
}

int CSlurChunkData::GetNumVerticalEvents() const {
  int runs = 0;
  const CVerticalEventChunk* previous = nullptr;
  for (CStemChunk* stem : m_Stems) {
    // Counts runs of neighbouring stems that share a vertical event: A, A, B gives 2, but A, B, A
    // gives 3. The test for 0 makes the first stem count even when its event is null.
    if (runs == 0 || stem->GetVerticalEvent() != previous) ++runs;
    previous = stem->GetVerticalEvent();
  }
  return runs;
}

void CSlurChunkData::HighlightAssociated(bool on) {
  for (CStemChunk* stem : m_Stems) {
    if (on)
      stem->Highlight();
    else
      stem->Unhighlight();
  }
}

// Pieces.

CSlurChunk::CSlurChunk(unsigned int id, CSlurChunkData* data) : CArcChunk(id, CSlurChunkData::kPieceType, data) {}

// Computes the curve of the whole slur from the rectangle of one piece by moving the edges out by
// the lengths before and after it. Draw passes the rectangle's own edges along with the points. A
// null slur or rectangle leaves out unchanged.
void CSlurChunk::CalculateControllPoints(CPoint* out, CStaffRect* rect, bool withOffsets) const {
  const CSlurChunkData* d = GetSlur();
  if (d == nullptr || rect == nullptr) return;
  const CRect r = rect->GetRect();
  const int lineDistance = rect->GetLineDistance();
  const CPoint p0 = d->GetPoint(0), p1 = d->GetPoint(1), p2 = d->GetPoint(2), p3 = d->GetPoint(3);
  out[0] = CPoint(r.left - GetLengthBefore(), p0.y);
  out[3] = CPoint(r.right + GetLengthAfter(), p3.y);
  if (withOffsets) {
    // The first and last pieces already include their offset in the rectangle from
    // CalculateChunkRectangles, so it is added only where the slur's end lies outside this piece.
    if (!IsFirst()) out[0].x -= d->GetBegOffset(lineDistance);
    if (!IsLast()) out[3].x += d->GetEndOffset(lineDistance);
  }
  // Control points are measured inward: with ends at x 100 and 1500 and offsets of 600 they stand
  // at 700 and 900.
  out[1] = CPoint(out[0].x + p1.x, p0.y + p1.y);
  out[2] = CPoint(out[3].x - p2.x, p3.y + p2.y);
  // The raw positions are for the edit handles, whose drags are turned back into stored offsets;
  // the adjustments below would falsify them.
  if (!withOffsets) return;
  // On a short slur the control points would cross: ends at 0 and 1000 put them at 600 and 400, so
  // both move to 500.
  if (out[1].x > out[2].x) out[1].x = out[2].x = (out[1].x + out[2].x) / 2;
  // Nothing may lie left of the start, then nothing right of the end. In this order a reversed
  // slur collapses to zero width at its start.
  for (int i : {1, 2, 3}) out[i].x = std::max(out[i].x, out[0].x);
  for (int i : {0, 1, 2}) out[i].x = std::min(out[i].x, out[3].x);
}

void CSlurChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  if (dc == nullptr || rect == nullptr || GetSlur() == nullptr) return;
  CPoint points[4];
  CalculateControllPoints(points, rect, true);
  dc->SetDefaultColor(IsSelected() ? flags | 0x10a : flags | 0x100, GetVoice(), 0);
  dc->DrawArc(points, rect->GetRect().left, rect->GetRect().right);
  dc->RestoreColor(1);
}

bool CSlurChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  if (flags & 2) return true;
  if ((operation & 64) && (command == SLUR_COMMAND || command == 0)) return true;
  // These operation bits are accepted whatever the command.
  if (operation & (0x100 | 0x400 | 0x100000)) return true;
  return (operation & 16) && (operation & 0x10000) && command == 0;
}

void CSlurChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int lineDistance,
                                          std::list<int>& rects, unsigned long) {
  const CSlurChunkData* d = GetSlur();
  if (pool == nullptr || d == nullptr) return;
  // The box reaches from the lowest to the highest of the ends and control points. These belong to
  // the whole slur, so each piece gets the same vertical extent.
  const int h[] = {static_cast<int>(d->GetPoint(0).y), static_cast<int>(d->GetPoint(0).y + d->GetPoint(1).y),
                   static_cast<int>(d->GetPoint(3).y), static_cast<int>(d->GetPoint(3).y + d->GetPoint(2).y)};
  int left = x + GetBeginX() - GetBegOffset(lineDistance);
  int right = x + GetEndX() + GetEndOffset(lineDistance);
  // Offsets that push the edges past each other leave a box of zero width at the piece's
  // beginning.
  if (left > right) left = right = x + GetBeginX();
  const int index = pool->GetNew();
  pool->GetAt(index)->Set(this, left, *std::min_element(h, h + 4), right, *std::max_element(h, h + 4), x + GetBeginX());
  rects.push_back(index);
}

void CSlurChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr || GetSlur() == nullptr) return;
  CPoint c[4];
  // Taken without the final adjustments, so each handle stands where the stored values put it. The
  // offset travels separately in the handle and is applied again in RealizeMoveTo.
  CalculateControllPoints(c, rect, false);
  const int lineDistance = rect->GetLineDistance();
  auto add = [&](int number, int offset) {
    const int index = pool->GetNew();
    CEditShapePoint* point = pool->GetAt(index);
    point->Set(c[number].x, c[number].y, kMoveStaffRelative, this, number);
    point->SetOffset(offset);
    point->SetFlags(kStaffRelativePoint);
    point->SetStaff(rect->GetStaff());
    points.push_back(index);
    return index;
  };
  // The first piece carries the handles of the start and the last piece those of the end, so a
  // slur in a single piece shows all four and a middle piece none.
  if (IsFirst()) {
    const int a = add(0, GetBegOffset(lineDistance));
    const int b = add(1, GetBegOffset(lineDistance));
    pool->GetAt(a)->ConnectWith(b);
  }
  if (IsLast()) {
    const int a = add(2, GetEndOffset(lineDistance));
    const int b = add(3, GetEndOffset(lineDistance));
    pool->GetAt(a)->ConnectWith(b);
  }
}

void CSlurChunk::RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) {
  CSlurChunkData* d = GetSlur();
  if (point == nullptr || d == nullptr) return;
  // A control point closer than a step to its end's height snaps a step away.
  auto snap = [](int dy) { return dy >= -255 && dy <= 255 ? (dy > 0 ? 256 : -256) : dy; };
  // Control points move by the distance dragged from this old x, not to an absolute position.
  const int oldX = point->GetX();
  switch (point->GetKind()) {
    case 0:
      Execute(op, new COpArcChangePoint(d, 0, CPoint(d->GetPoint(0).x, y)));
      // The point stores only the height; the horizontal part of the drag moves the start marker,
      // with the handle's offset added back.
      if (d->GetStartEnd() != nullptr) d->GetStartEnd()->MoveToScreenPos(x + point->GetOffset(), point->GetStaff(), op);
      break;
    case 1:
      // The height is stored relative to the start's: 100 units above it snaps to 256, and exactly
      // level goes to -256. The x offset stops at 0, so the control point cannot pass behind its
      // end.
      Execute(op, new COpArcChangePoint(
                      d, 1, CPoint(std::max<int>(d->GetPoint(1).x + (x - oldX), 0), snap(y - d->GetPoint(0).y))));
      break;
    case 2:
      // Point 2's x counts leftward from the right end, so dragging right makes it smaller, hence
      // oldX - x.
      Execute(op, new COpArcChangePoint(
                      d, 2, CPoint(std::max<int>(d->GetPoint(2).x + (oldX - x), 0), snap(y - d->GetPoint(3).y))));
      break;
    case 3:
      Execute(op, new COpArcChangePoint(d, 3, CPoint(d->GetPoint(0).x, y)));
      if (d->GetEndEnd() != nullptr) d->GetEndEnd()->MoveToScreenPos(x - point->GetOffset(), point->GetStaff(), op);
      break;
    default: break;
  }
}

// Uses the stem list as it stands, so the list has to be current before this is called.
void CSlurChunkData::ReassociateMidi() { ReassociateMidiStems(m_Stems); }
