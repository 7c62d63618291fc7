/*
 * Answers for one step of a long pedal: the points by which it is dragged and the controller
 * events it plays. Neither is stored; both are worked out from where the step stands in its
 * pedal's sorted list, so adding, removing or reordering steps can change what a neighbour
 * answers. Create inserts the step in a measure and then joins it to the pedal, and Remove undoes
 * the two in the opposite order. Copies on other staves hold no data and forward questions and
 * edits to the step, which checks them again whenever it is inserted or repositioned.
 */
#include "score-model/elements/CLongPedalStepChunk.h"

#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpLongChunkBasePitchEx.h"
#include "score-model/atoms/COpMeasureChunkIns.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/CPedalBaseChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CMeasure.h"

namespace {

// Point numbers of a step's handles: 1 moves the step, 2 the base height,
// 4 the height.
const int kMovesStep = 1;
// The numbers are bits and are combined: 1 | 2 = 3 moves the step and the base, 1 | 4 = 5 the step
// and the height.
const int kMovesBase = 2;
const int kMovesHeight = 4;
const ESMoveType kMoveHorizontal = static_cast<ESMoveType>(2);
const ESMoveType kStepMoveStaffRelative = static_cast<ESMoveType>(3);
const unsigned long kStepStaffRelativePoint = 1;
const int kPressed = 127;

}  // namespace

CLongPedalStepChunk::CLongPedalStepChunk(unsigned int id) : CLongChunkEnd(id, kType), m_Visiting(this) {}

// A copy that still has its owner calls back into m_Visiting from its destructor, so the copies
// have to go here, while that member is still alive.
CLongPedalStepChunk::~CLongPedalStepChunk() { m_Visiting.DestroyAll(); }

CLongPedalStepChunk* CLongPedalStepChunk::Create(CScoreOperator* op, CMeasure* measure, int pos,
                                                 CLongPedalChunkData* pedal) {
  if (op == nullptr || measure == nullptr || pedal == nullptr) return nullptr;
  const unsigned int id = op->GetNewID();
  if (!CScoreAtomOperation::ExecuteThrough(op, new COpMeasureChunkIns(measure, kType, pos, id, 0))) return nullptr;
  // The atom reports only success, so the new step is found again by the identifier it was given.
  auto* step = dynamic_cast<CLongPedalStepChunk*>(measure->FindChunkByID(id));
  if (step != nullptr) pedal->Associate(op, step);
  return step;
}

CLongPedalChunkData* CLongPedalStepChunk::GetPedal() const {
  return static_cast<CLongPedalChunkData*>(GetLongChunkData());
}

void CLongPedalStepChunk::SetPedal(CLongPedalChunkData* pedal) {
  // The MIDI conversion regenerates the step's events from its answers
  // when its measure is converted.
  SetLongChunkDataDirect(pedal);
}

// Compares with the front of the pedal's list, so the answer holds only while the steps are
// sorted. The sole step of a pedal is both first and last.
bool CLongPedalStepChunk::IsFirst() const { return GetPedal() != nullptr && GetPedal()->GetBegin() == this; }

bool CLongPedalStepChunk::IsLast() const { return GetPedal() != nullptr && GetPedal()->GetEnd() == this; }

bool CLongPedalStepChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  // The pedal lets go first, so that its list does not keep a step that has left its measure.
  // Without an operator nothing is recorded for this part.
  if (CLongPedalChunkData* pedal = GetPedal()) {
    if (op != nullptr)
      pedal->Deassociate(op, this);
    else
      pedal->DeassociateDirect(this);
  }
  return CMeasureChunk::Remove(op, rect);
}

void CLongPedalStepChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                                CStaffRect* rect) {
  CLongPedalChunkData* pedal = GetPedal();
  if (pool == nullptr || rect == nullptr || pedal == nullptr || GetMeasure() == nullptr) return;
  // The piece's rectangle begins at its begin x inside the measure.
  const auto* piece = dynamic_cast<const CLongChunk*>(rect->GetChunk());
  // With the rectangle's left at 500 and the piece beginning at 120, the measure starts at 380; a
  // step 150 into the measure then gets x = 530.
  const int origin = rect->GetRect().left - (piece != nullptr ? piece->GetBeginX() : 0);
  const int x = origin + GetMeasure()->LogicalToScreen(GetLogicalPos());
  const int base = pedal->GetBasePitchEx();
  const int height = pedal->GetHeight();
  auto add = [&](int y, ESMoveType move, int number) {
    const int index = pool->GetNew();
    CEditShapePoint* point = pool->GetAt(index);
    point->Set(x, y, move, this, number);
    point->SetOffset(0);
    point->SetFlags(kStepStaffRelativePoint);
    point->SetStaff(rect->GetStaff());
    points.push_back(index);
  };
  // An outer step has a point at each end of its upright stroke, at base and base + 2304 for the
  // default height. An inner step has one at half height, base + 1152, which moves only sideways.
  if (IsFirst() || IsLast()) {
    add(base, kStepMoveStaffRelative, kMovesStep | kMovesBase);
    add(base + height, kStepMoveStaffRelative, kMovesStep | kMovesHeight);
  } else {
    add(base + height / 2, kMoveHorizontal, kMovesStep);
  }
}

void CLongPedalStepChunk::RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) {
  CLongPedalChunkData* pedal = GetPedal();
  if (point == nullptr || pedal == nullptr) return;
  const int number = point->GetKind();
  if (number & kMovesBase) CScoreAtomOperation::ExecuteThrough(op, new COpLongChunkBasePitchEx(pedal, y));
  // The dragged y is the top of the stroke, so the height is what remains above the base. A drag
  // of the lower point leaves the height alone, and the top follows the base.
  if (number & kMovesHeight) pedal->SetProperty(op, LONG_PROPERTY_HEIGHT, y - pedal->GetBasePitchEx());
  if (number & kMovesStep) MoveToScreenPos(x - point->GetOffset(), point->GetStaff(), op);
}

// The copies depend on the step's measure and position, so they are checked after the base class
// has set these.
bool CLongPedalStepChunk::InsertSelfToMeasure(CMeasure* measure) {
  const bool inserted = CLongChunkEnd::InsertSelfToMeasure(measure);
  VerifyVisiting();
  return inserted;
}

void CLongPedalStepChunk::SetLogicalPos(int pos) {
  CLongChunkEnd::SetLogicalPos(pos);
  VerifyVisiting();
}

// Controller events.

int CLongPedalStepChunk::GetEventCount() {
  // The counts cover four voices: 2 events each for the first step, 3 for a change, 1 for the
  // last. This method, GetControllerVoice and GetValue must test IsFirst before IsLast alike, so
  // that a lone step answers as a first step in all three.
  if (GetPedal() == nullptr) return 0;
  if (IsFirst()) return 8;
  if (IsLast()) return 4;
  return 12;
}

int CLongPedalStepChunk::GetControllerVoice(int index) {
  if (IsFirst()) return index / 2;
  if (IsLast()) return index;
  return index / 3;
}

int CLongPedalStepChunk::GetControllerNumber(int) { return PEDAL_CONTROLLER; }

int CLongPedalStepChunk::GetValue(int index) {
  // All events of a step share one time, so only the index order puts the release before the
  // press. In a change, index 5 is voice 5 / 3 = 1 and, as 5 % 3 = 2, the press.
  if (IsFirst()) return index % 2 == 1 ? kPressed : 0;
  if (IsLast()) return 0;
  return index % 3 == 2 ? kPressed : 0;
}

unsigned long CLongPedalStepChunk::GetMidiTimePos(int) { return GetTimePosFromPosition(); }

// The event index is ignored: moving one event moves the whole step. The measure changes first,
// because the time is turned into a position within the measure the step ends up in.
void CLongPedalStepChunk::OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, int, unsigned long time) {
  if (GetMeasure() == nullptr) return;
  if (bar != nullptr && !MoveToMeasureOfMidiBar(op, bar)) return;
  const int x = GetMeasure()->GetXPosForTimePos(time);
  if (x == GetLogicalPos()) return;
  int other = x;
  if (CanBeMovedTo(x, &other))
    MoveTo(op, x);
  else
    MoveTo(op, other);
}

// Visiting copies.

void CLongPedalStepChunk::VerifyVisiting() {
  // Copies that no longer belong go before positions are fixed. Those created last are not visited
  // by the position pass of this call.
  RemoveIncorrectVisiting();
  FixVisitingPositions();
  CreateMissingVisiting();
}

void CLongPedalStepChunk::CreateMissingVisiting() {
  m_Visiting.CreateMissing([](unsigned int id) { return new CLongPedalStepVisitingChunk(id); });
}

CLongPedalStepVisitingChunk* CLongPedalStepChunk::CreateVisitingForStaff(CStaff* staff) {
  return m_Visiting.CreateForStaff(staff, [](unsigned int id) { return new CLongPedalStepVisitingChunk(id); });
}

CLongPedalStepVisitingChunk::~CLongPedalStepVisitingChunk() {
  if (m_pOwner != nullptr) m_pOwner->DeassignVisitingPedal(this);
}

// With no owner the count is 0, so the fallback answers of the other methods belong to no event.
int CLongPedalStepVisitingChunk::GetEventCount() { return m_pOwner != nullptr ? m_pOwner->GetEventCount() : 0; }

int CLongPedalStepVisitingChunk::GetControllerVoice(int index) {
  return m_pOwner != nullptr ? m_pOwner->GetControllerVoice(index) : 0;
}

int CLongPedalStepVisitingChunk::GetControllerNumber(int index) {
  return m_pOwner != nullptr ? m_pOwner->GetControllerNumber(index) : PEDAL_CONTROLLER;
}

int CLongPedalStepVisitingChunk::GetValue(int index) { return m_pOwner != nullptr ? m_pOwner->GetValue(index) : 0; }

// The step ignores value edits, since its values follow from its place in the pedal, so an edit
// through a copy changes nothing either.
void CLongPedalStepVisitingChunk::OpSetValue(CScoreOperator* op, int index, int value) {
  if (m_pOwner != nullptr) m_pOwner->OpSetValue(op, index, value);
}

unsigned long CLongPedalStepVisitingChunk::GetMidiTimePos(int index) {
  return m_pOwner != nullptr ? m_pOwner->GetMidiTimePos(index) : 0;
}

void CLongPedalStepVisitingChunk::OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, int index,
                                                   unsigned long time) {
  if (m_pOwner != nullptr) m_pOwner->OpSetMidiTimePos(op, bar, index, time);
}
