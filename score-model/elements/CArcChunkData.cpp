#include "score-model/elements/CArcChunkData.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-model/atoms/COpArcChangePoint.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CScoreUnits.h"

namespace {

// How far a control point may lie along the arc from its end: 50 inches.
const int kMaxControlReach = 50 * 9144;

}  // namespace

CArcChunkData::CArcChunkData(unsigned long type, unsigned int id) : CLongChunkPiecedData(type, id) {
  m_Points[0] = CPoint(0, 0);
  m_Points[1] = CPoint(ARC_DEFAULT_CONTROL_X, ARC_DEFAULT_CONTROL_Y);
  m_Points[2] = CPoint(ARC_DEFAULT_CONTROL_X, ARC_DEFAULT_CONTROL_Y);
  m_Points[3] = CPoint(0, 0);
}

bool CArcChunkData::Load(CQVFLoader& loader) {
  CLongChunkData::Load(loader);
  for (CPoint& point : m_Points) {
    point.x = static_cast<int>(loader.GetValue(4));
    point.y = static_cast<int>(loader.GetValue(4));
  }
  // The ends are vertical positions; the control points lie at most 50
  // inches along and the whole reach of the staff steps up or down from
  // them. Anything else is no arc the program makes, and drawing would add
  // it to the ends' positions past the range of an int: the record is
  // damaged.
  const int beyond = ~(PITCHEX_REFERENCE_MASK | PITCHEX_STEP_MASK | PITCHEX_FRACTION_MASK);
  auto within = [](int value, int reach) { return value >= -reach && value <= reach; };
  bool bounded = (m_Points[0].y & beyond) == 0 && (m_Points[3].y & beyond) == 0;
  for (int i : {1, 2})
    bounded = bounded && within(m_Points[i].x, kMaxControlReach) && within(m_Points[i].y, PITCHEX_STEP_MASK);
  if (!bounded) {
    for (CPoint& point : m_Points) point = CPoint(0, 0);
    loader.MarkDamaged();
    return false;
  }
  return !loader.HasReadPastEnd();
}

void CArcChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CLongChunkData::SaveContents(saver, onlyMarked);
  for (const CPoint& point : m_Points) {
    saver.AddValue(static_cast<unsigned int>(point.x), 4);
    saver.AddValue(static_cast<unsigned int>(point.y), 4);
  }
}

bool CArcChunkData::Remove(CScoreOperator* op, CStaffRect*) {
  for (int i = 0; i < 4; ++i) {
    if (CScoreAtomOperation::Records(op))
      CScoreAtomOperation::ExecuteThrough(op, new COpArcChangePoint(this, i, m_Points[i]));
    else
      COpArcChangePoint::DoIt(this, i, m_Points[i]);
  }
  return true;
}

CPoint CArcChunkData::GetPoint(int index) const { return index >= 0 && index < 4 ? m_Points[index] : CPoint(0, 0); }

void CArcChunkData::SetPointDirect(int index, CPoint point) {
  if (index >= 0 && index < 4) m_Points[index] = point;
}

void CArcChunkData::ReleaseForDisposal() {
  m_pStartEnd = nullptr;
  m_pEndEnd = nullptr;
  SetStaffDirect(nullptr);
}
