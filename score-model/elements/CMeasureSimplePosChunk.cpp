#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CMeasureSimplePosChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpMeasureChunkSimplePosPitch.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CMeasure.h"

namespace {

// The first file version whose free symbols carry the hidden flag.
const unsigned short kHiddenFlagVersion = 582;

using score_atom_steps::Records;

}  // namespace

CMeasureSimplePosChunk::CMeasureSimplePosChunk(unsigned int id, unsigned long type, int pitchEx)
    : CMeasureChunk(id, type), m_nPitchEx(pitchEx) {}

bool CMeasureSimplePosChunk::Load(CQVFLoader& loader) {
  CMeasureChunk::Load(loader);
  m_nPitchEx = CScoreUnits::NormalizePitchExReference(static_cast<int>(loader.GetValue(4)));
  if (loader.GetVersion() >= kHiddenFlagVersion) SetHiddenDirect(loader.GetValue(1) != 0);
  return !loader.HasReadPastEnd();
}

void CMeasureSimplePosChunk::ConnectSelfTo(CScoreObject* object) { CMeasureChunk::ConnectSelfTo(object); }

void CMeasureSimplePosChunk::RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) {
  if (point == nullptr || point->GetKind() != EDIT_POINT_FREE_SYMBOL || GetMeasure() == nullptr) return;
  SetBasePitchEx(op, y);
  CMeasure* measure = GetMeasure();
  ILaidOutStaff* line = point->GetStaff();
  int pos = measure->ScreenToLogical(x);
  if (pos < 0 && (line == nullptr || !line->IsFirstMeasure(measure))) {
    if (CMeasure* previous = measure->GetPrevMeasure()) {
      ChangeMeasure(op, previous);
      while (pos < 0) pos += QVF_LOGICAL_WIDTH;
    } else {
      pos = 0;
    }
  } else if (pos > QVF_LOGICAL_WIDTH && (line == nullptr || !line->IsLastMeasure(measure))) {
    if (CMeasure* next = measure->GetNextMeasure()) {
      ChangeMeasure(op, next);
      while (pos > QVF_LOGICAL_WIDTH) pos -= QVF_LOGICAL_WIDTH;
    } else {
      pos = QVF_LOGICAL_WIDTH;
    }
  }
  MoveTo(op, pos);
}

void CMeasureSimplePosChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                                   CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr) return;
  int index = pool->GetNew();
  pool->GetAt(index)->Set(rect->GetAnchorX(), m_nPitchEx, static_cast<ESMoveType>(3), this, EDIT_POINT_FREE_SYMBOL);
  points.push_back(index);
}

bool CMeasureSimplePosChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  if (Records(op)) {
    SetBasePitchEx(op, m_nPitchEx);
    SetHidden(op, false);
  }
  return CMeasureChunk::Remove(op, rect);
}

void CMeasureSimplePosChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CMeasureChunk::SaveContents(saver, flag);
  saver.AddValue(static_cast<unsigned int>(m_nPitchEx), 4);
  saver.AddValue(IsHidden() ? 1 : 0, 1);
}

int CMeasureSimplePosChunk::GetPitchEx() const { return m_nPitchEx; }

void CMeasureSimplePosChunk::SetPitchEx(CScoreOperator* op, int pitchEx) { SetBasePitchEx(op, pitchEx); }

void CMeasureSimplePosChunk::SetBasePitchEx(CScoreOperator* op, int pitchEx) {
  if (!Records(op)) {
    m_nPitchEx = pitchEx;
    return;
  }
  auto* atom = new COpMeasureChunkSimplePosPitch(this, pitchEx);
  if (!op->ExecuteAtom(atom)) delete atom;
}
