/*
 * Implements the pedal mark and its visiting copies on other staves. The mark owns the copies
 * through m_Visiting and brings them up to date whenever it enters a measure or changes position.
 * A copy passes time edits back to its owner, so the mark itself moves.
 */
#include "score-model/elements/CPedalChunk.h"

#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CMeasure.h"

namespace {

const unsigned int kPressCommand = 16532;
const unsigned int kReleaseCommand = 16533;

}  // namespace

// CheckLen reads the kind, which the base constructor has already stored.
CPedalChunk::CPedalChunk(unsigned int id, int kind) : CPedalBaseChunk(id, kType, kind), m_Visiting(this) {
  CheckLen();
}

CPedalChunk::~CPedalChunk() { m_Visiting.DestroyAll(); }

CPedalChunk* CPedalChunk::Create(CScoreOperator* op, CMeasure* measure, int logicalPos, int kind) {
  return dynamic_cast<CPedalChunk*>(CSimpleMeasureChunk::Create(op, measure, kType, kind, logicalPos));
}

// Any kind other than press or release leaves the length untouched.
void CPedalChunk::CheckLen() {
  if (m_nSubType == PEDAL_KIND_RELEASE)
    m_nLength = 2;
  else if (m_nSubType == PEDAL_KIND_PRESS)
    m_nLength = 3;
}

void CPedalChunk::Draw(CScoreDC* dc, CStaffRect*, unsigned long flags, bool) {
  DrawFramed(dc, flags, [&](CScoreDC* d, int x) { d->DrawPedalSymbol(x, GetPitchEx(), m_nSubType); });
}

bool CPedalChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  if ((operation & 0x10) && (operation & 0x10000) && command == 0) return true;
  if (flags & 1) return true;
  if ((operation & 0x40) && (command == 0 || command == kPressCommand || command == kReleaseCommand)) return true;
  return (operation & 0x100) != 0;
}

unsigned int CPedalChunk::GetMainCommand(CStaffRect*) {
  return m_nSubType == PEDAL_KIND_PRESS ? kPressCommand : kReleaseCommand;
}

// The copies are checked only after the base class has placed the mark, since they depend on where
// it stands.
bool CPedalChunk::InsertSelfToMeasure(CMeasure* measure) {
  const bool inserted = CPedalBaseChunk::InsertSelfToMeasure(measure);
  VerifyVisiting();
  return inserted;
}

void CPedalChunk::SetLogicalPos(int pos) {
  CPedalBaseChunk::SetLogicalPos(pos);
  VerifyVisiting();
}

// Wrong copies go first, so that only valid ones are repositioned and the gaps they leave are
// filled last.
void CPedalChunk::VerifyVisiting() {
  RemoveIncorrectVisiting();
  FixVisitingPositions();
  CreateMissingVisiting();
}

void CPedalChunk::CreateMissingVisiting() {
  m_Visiting.CreateMissing([this](unsigned int id) { return new CVisitingPedalChunk(id, m_nSubType); });
}

CVisitingPedalChunk* CPedalChunk::CreateVisitingForStaff(CStaff* staff) {
  return m_Visiting.CreateForStaff(staff, [this](unsigned int id) { return new CVisitingPedalChunk(id, m_nSubType); });
}

// Moves the mark to a playback time. A null bar keeps the present measure; otherwise the change of
// measure must come first, because the time is converted to a position by the measure the mark
// then stands in.
void CPedalChunk::OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, int, unsigned long time) {
  if (GetMeasure() == nullptr) return;
  if (bar != nullptr && !MoveToMeasureOfMidiBar(op, bar)) return;
  const int x = GetMeasure()->GetXPosForTimePos(time);
  if (x == GetLogicalPos()) return;
  // If x is refused, the mark goes to the position CanBeMovedTo left in other, which starts out as
  // x.
  int other = x;
  if (CanBeMovedTo(x, &other))
    MoveTo(op, x);
  else
    MoveTo(op, other);
}

// A copy that dies on its own tells its owner, which would otherwise keep a dangling pointer.
CVisitingPedalChunk::~CVisitingPedalChunk() {
  if (m_pOwner != nullptr) m_pOwner->DeassignVisitingPedal(this);
}

void CVisitingPedalChunk::OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, int index, unsigned long time) {
  if (m_pOwner != nullptr) m_pOwner->OpSetMidiTimePos(op, bar, index, time);
}
