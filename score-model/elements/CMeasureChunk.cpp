#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CMeasureChunk.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpHideChunk.h"
#include "score-model/atoms/COpMeasureChunkChangeMeasure.h"
#include "score-model/atoms/COpMeasureChunkDel.h"
#include "score-model/atoms/COpMeasureChunkMove.h"
#include "score-model/atoms/COpMeasureChunkSetUncommonName.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/IScoreMidi.h"
#include "score-model/structure/IScoreMidiConversion.h"

namespace {

using score_atom_steps::Records;

using score_atom_steps::Execute;

// The hide and show of one symbol is an action of its own.
const unsigned int kHideName = 44115;

}  // namespace

CMeasureChunk::CMeasureChunk(unsigned int id, unsigned long type)
    : CChunk(type, id), m_pMeasure(nullptr), m_nLogicalPos(0) {}

CMeasureChunk::~CMeasureChunk() = default;

bool CMeasureChunk::Load(CQVFLoader& loader) {
  CChunk::Load(loader);
  // The parent measure and the logical position.
  unsigned int* const parent = &m_LoadIDs[0][0];
  CQVFFieldReader::ReadRun(loader, 4 + 4, [&](auto& fields) {
    *parent = fields.GetValue(4);
    m_nLogicalPos = static_cast<int>(fields.GetValue(4));
  });
  return !loader.HasReadPastEnd();
}

void CMeasureChunk::ConnectSelfTo(CScoreObject* object) {
  if (object != nullptr && object->GetType() == CMeasure::kType && object->GetID() == GetParentID_Load())
    m_pMeasure = static_cast<CMeasure*>(object);
}

void CMeasureChunk::RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) {
  if (point == nullptr) return;
  if (point->GetKind() == EDIT_POINT_HORIZONTAL) {
    if (m_pMeasure == nullptr) return;
    int pos = std::clamp(m_pMeasure->ScreenToLogical(x), 0, 32768);
    int alternative = pos;
    MoveTo(op, CanBeMovedTo(pos, &alternative) ? pos : alternative);
  } else if (point->GetKind() == EDIT_POINT_LYRIC_BASELINE) {
    CMeasure* first = point->GetStaff() != nullptr ? point->GetStaff()->GetFirstMeasure() : nullptr;
    if (first != nullptr) first->SetFavouriteMeasureParam(op, MEASURE_VERTICAL_OFFSET, y);
  }
}

bool CMeasureChunk::Remove(CScoreOperator* op, CStaffRect*) {
  if (!Records(op)) return COpMeasureChunkDel::DoIt(this);
  SetHidden(op, false);
  Execute(op, new COpMeasureChunkDel(this));
  return true;
}

bool CMeasureChunk::IsMeasureChunk() const { return true; }

void CMeasureChunk::PrepareLoadData() {
  // The chunk's three lists, the first holding the parent.
  m_LoadIDs.Shape({1, 0, 0});
}

bool CMeasureChunk::IsLongChunkEnd() const { return false; }

void CMeasureChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CChunk::SaveContents(saver, flag);
  saver.AddValue(m_pMeasure != nullptr ? m_pMeasure->GetID() : 0, 4);
  saver.AddValue(static_cast<unsigned int>(m_nLogicalPos), 4);
}

bool CMeasureChunk::IsLongChunk() const { return false; }

bool CMeasureChunk::IsDynaChunk() const {
  static const unsigned long kPieces[] = {MakeTypeCode("oss~"), MakeTypeCode("slu~"), MakeTypeCode("tre~"),
                                          MakeTypeCode("tri~"), MakeTypeCode("ped~"), MakeTypeCode("cre~"),
                                          MakeTypeCode("dyn~"), MakeTypeCode("gli~"), MakeTypeCode("acc~")};
  return std::find(std::begin(kPieces), std::end(kPieces), GetType()) != std::end(kPieces);
}

void CMeasureChunk::UnhighlightAll() { Unhighlight(); }

void CMeasureChunk::SetUncommonNameDirect(const CString&) {}

CString CMeasureChunk::GetUncommonName() const { return CString(); }

bool CMeasureChunk::InsertSelfToMeasure(CMeasure* measure) {
  if (measure == nullptr || measure == m_pMeasure) return false;
  m_pMeasure = measure;
  measure->InsertChunk(this);
  if (IScoreMidiConversion* conversion = IScoreMidiConversion::Get()) conversion->ChunkInserted(this, measure);
  return true;
}

bool CMeasureChunk::RemoveSelfFromMeasure(CMeasure* measure, bool deleteIt, CScoreObjectList* removed) {
  if (measure == nullptr || measure != m_pMeasure) return false;
  if (IScoreMidiConversion* conversion = IScoreMidiConversion::Get()) conversion->ChunkRemoving(this, measure);
  m_pMeasure = nullptr;
  measure->RemoveChunk(this, deleteIt, removed);
  return true;
}

void CMeasureChunk::MoveTo(CScoreOperator* op, int pos) {
  if (Records(op))
    Execute(op, new COpMeasureChunkMove(this, pos));
  else
    COpMeasureChunkMove::DoIt(this, pos);
}

void CMeasureChunk::MoveTo(CScoreOperator* op, CMeasure* measure, int pos) {
  ChangeMeasure(op, measure);
  MoveTo(op, pos);
}

bool CMeasureChunk::CanBeMovedTo(int, int*) { return true; }

void CMeasureChunk::ChangeMeasure(CScoreOperator* op, CMeasure* measure) {
  if (measure == nullptr || measure == m_pMeasure) return;
  if (Records(op)) {
    Execute(op, new COpMeasureChunkChangeMeasure(this, measure));
    return;
  }
  if (m_pMeasure != nullptr) RemoveSelfFromMeasure(m_pMeasure, false, nullptr);
  InsertSelfToMeasure(measure);
}

int CMeasureChunk::GetPitchEx() const { return 0; }

void CMeasureChunk::SetPitchEx(CScoreOperator*, int) {}

bool CMeasureChunk::LevelWith(CScoreOperator* op, CMeasureChunk* other) {
  if (other == nullptr) return false;
  int target = other->GetLogicalPos();
  int alternative = target;
  if (CanBeMovedTo(target, &alternative)) {
    MoveTo(op, target);
    return true;
  }
  int otherAlternative = alternative;
  if (other->CanBeMovedTo(alternative, &otherAlternative)) {
    other->MoveTo(op, alternative);
    MoveTo(op, alternative);
    return true;
  }
  if (CanBeMovedTo(otherAlternative, nullptr)) {
    MoveTo(op, otherAlternative);
    other->MoveTo(op, otherAlternative);
    return true;
  }
  return false;
}

void CMeasureChunk::SetLogicalPos(int pos) { m_nLogicalPos = pos; }

void CMeasureChunk::PostRecogRecalculation() {}

bool CMeasureChunk::HasSelected(unsigned long) { return IsSelected(); }

IPropertiesOwner* CMeasureChunk::GetDocProperties() const {
  return m_pMeasure != nullptr ? m_pMeasure->GetDocProperties() : nullptr;
}

void CMeasureChunk::PasteCopyOfSelf(CMeasure*, CScoreOperator*, CPasteAssociationsMap*, ClipboardData*, int) {}

unsigned int CMeasureChunk::GetTimePosFromPosition() {
  if (m_pMeasure == nullptr) return 0;
  int l0 = 0;
  unsigned int t0 = 0;
  int l1 = QVF_LOGICAL_WIDTH;
  unsigned int t1 = 0;
  m_pMeasure->GetTimeNeighbours(this, l0, t0, l1, t1);
  return CScoreUnits::GetTimePosFromPosition(m_nLogicalPos, l0, t0, l1, t1);
}

CStaff* CMeasureChunk::GetStaff() const { return m_pMeasure != nullptr ? m_pMeasure->GetStaff() : nullptr; }

int CMeasureChunk::GetCurrentPos() const {
  return m_pMeasure != nullptr ? m_pMeasure->LogicalToScreen(m_nLogicalPos) : 0;
}

long long CMeasureChunk::GetFullLogicalPos() const {
  long long bar = m_pMeasure != nullptr && m_pMeasure->GetSystem() != nullptr ? m_pMeasure->GetSystem()->GetIndex() : 0;
  return static_cast<long long>(static_cast<unsigned long long>(bar) << 32) + m_nLogicalPos;
}

void CMeasureChunk::SetParentID(unsigned int id) {
  if (m_LoadIDs.size() != 3) PrepareLoadData();
  m_LoadIDs[0].assign(1, id);
}

unsigned int CMeasureChunk::GetParentID_Load() const {
  // One view of the list for both questions: the connection asks this of
  // every chunk that a measure or an event is offered.
  if (m_LoadIDs.empty()) return 0;
  const auto parent = m_LoadIDs[0];
  return !parent.empty() ? parent[0] : 0;
}

void CMeasureChunk::SetUncommonName(CScoreOperator* op, const CString& name) {
  if (Records(op))
    Execute(op, new COpMeasureChunkSetUncommonName(this, name));
  else
    SetUncommonNameDirect(name);
}

void CMeasureChunk::SetHidden(CScoreOperator* op, bool hidden) {
  if (!Records(op)) {
    SetHiddenDirect(hidden);
    return;
  }
  op->BeginOperation(kHideName);
  Execute(op, new COpHideChunk(this, hidden));
  op->FinishOperation();
}

bool CMeasureChunk::MoveToMeasureOfMidiBar(CScoreOperator* op, CMidiSystem* bar) {
  if (m_pMeasure == nullptr || m_pMeasure->GetStaff() == nullptr) return false;
  CScore* score = m_pMeasure->GetScore();
  IScoreMidi* midi = score != nullptr ? score->GetCorrespondingMidi() : nullptr;
  CSystem* scoreBar = midi != nullptr && bar != nullptr ? midi->GetCorrespondingScoreSystem(bar) : nullptr;
  if (scoreBar == nullptr) return false;
  if (scoreBar == m_pMeasure->GetSystem()) return true;
  CMeasure* target = scoreBar->GetMeasureRef(m_pMeasure->GetStaff()->GetIndex());
  if (target == nullptr) return false;
  ChangeMeasure(op, target);
  return true;
}

CMidiSyncObject* CMeasureChunk::GetMidiTwinEvent() const {
  CMidiSyncObject* linked = GetCorrespondingMidiObject();
  return linked != nullptr && linked->IsTwinEvent() ? linked : nullptr;
}
