/*
 * Implements the marker that sits in a measure and fixes one end of a spanner. The marker holds
 * only a link to its spanner data, so voice, removal and copy marks are passed on to that data or
 * answered from it. Loading keeps the spanner's identifier; the link itself is made from the
 * data's side. A drag enters at MoveToScreenPos, which converts the coordinate, lets Move issue
 * the operations and then has the spanner rebuild its pieces.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CLongChunkEnd.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpMeasureChunkChangeMeasure.h"
#include "score-model/atoms/COpMeasureChunkMove.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CMeasure.h"

namespace {

const int kDataList = 1;
// Logical positions run from 0 to this value across a measure, whatever its width on screen.
const int kMeasureEnd = 32768;

using score_atom_steps::Execute;

}  // namespace

CLongChunkEnd::CLongChunkEnd(unsigned int id, unsigned long type) : CMeasureChunk(id, type), m_pData(nullptr) {}

CLongChunkEnd::~CLongChunkEnd() {
  if (m_pData != nullptr) m_pData->RemoveEnd(this);
}

void CLongChunkEnd::ToCopy(bool toCopy) {
  m_bToCopy = toCopy;
  // The comparison ends the mutual calls: the data sets its own flag before marking its markers,
  // so they find it equal here and go no further.
  if (m_pData != nullptr && m_pData->IsToCopy() != toCopy) m_pData->ToCopy(toCopy);
}

void CLongChunkEnd::ToCopyVoices(const int* voices, int count, bool) {
  if (m_pData == nullptr) return;
  for (int i = 0; i < count; ++i)
    if (m_pData->GetVoice() == voices[i]) ToCopy(true);
}

void CLongChunkEnd::PrepareLoadData() {
  // A measure chunk's lists (the parent first) and the spanner, made at once.
  static_assert(kDataList == 1, "the spanner is the second list");
  m_LoadIDs.Shape({1, 1, 0});
}

bool CLongChunkEnd::Load(CQVFLoader& loader) {
  const bool ok = CMeasureChunk::Load(loader);
  // Read after the base fields, in the order SaveContents writes them; 0 stands for no spanner.
  m_LoadIDs[kDataList].assign(1, loader.GetValue(4));
  return ok && !loader.HasReadPastEnd();
}

void CLongChunkEnd::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr) return;
  if (m_LoadIDs.size() > kDataList && !m_LoadIDs[kDataList].empty() && object->GetID() == m_LoadIDs[kDataList][0] &&
      CLongChunkData::IsLongChunkDataType(object->GetType())) {
    // The data's own connection attaches the marker (SetEnd).
    return;
  }
  CMeasureChunk::ConnectSelfTo(object);
}

void CLongChunkEnd::SetLongChunkDataID(unsigned int id) {
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[kDataList].assign(1, id);
}

void CLongChunkEnd::SaveContents(CQVFSaver& saver, bool flag) {
  CMeasureChunk::SaveContents(saver, flag);
  saver.AddValue(m_pData != nullptr ? m_pData->GetID() : 0, 4);
}

bool CLongChunkEnd::Remove(CScoreOperator* op, CStaffRect*) {
  if (m_pData == nullptr) return false;
  return m_pData->Remove(op, nullptr);
}

int CLongChunkEnd::GetVoice() const { return m_pData != nullptr ? m_pData->GetVoice() : -1; }

bool CLongChunkEnd::IsLeftEnd() const { return m_pData != nullptr && m_pData->GetStartEnd() == this; }

bool CLongChunkEnd::IsRightEnd() const { return m_pData != nullptr && m_pData->GetEndEnd() == this; }

// A position outside the measure carries the marker over one barline at most: -100 becomes 32668
// in the previous measure, 33000 becomes 232 in the next. The loops bring larger overshoots into
// range without crossing further measures. Exactly 32768 stays where it is. At the staff's first
// or last measure the marker does not cross outward.
bool CLongChunkEnd::Move(ILaidOutStaff* staff, int pos, CScoreOperator* op) {
  CMeasure* measure = GetMeasure();
  if (m_pData == nullptr || measure == nullptr) return false;
  const bool first = staff != nullptr && staff->IsFirstMeasure(measure);
  const bool last = staff != nullptr && staff->IsLastMeasure(measure);
  if (pos < 0 && !first) {
    CMeasure* previous = measure->GetPrevMeasure();
    if (previous == nullptr) {
      pos = 0;
    } else {
      Execute(op, new COpMeasureChunkChangeMeasure(this, previous));
      if (!previous->IsShown()) previous->Show(op, true);
      while (pos < 0) pos += kMeasureEnd;
    }
  } else if (pos > kMeasureEnd && !last) {
    CMeasure* next = measure->GetNextMeasure();
    if (next == nullptr) {
      pos = kMeasureEnd;
    } else {
      Execute(op, new COpMeasureChunkChangeMeasure(this, next));
      if (!next->IsShown()) next->Show(op, true);
      while (pos > kMeasureEnd) pos -= kMeasureEnd;
    }
  }
  const CLongChunkEnd* start = m_pData->GetStartEnd();
  const CLongChunkEnd* end = m_pData->GetEndEnd();
  // GetMeasure is asked again because the marker may have just changed measure. Within a shared
  // measure the ends keep their order: with the end at 5000, a start dropped at 6000 goes to 4999.
  if (start == this && end != nullptr && end->GetMeasure() == GetMeasure() && end->GetLogicalPos() < pos)
    pos = end->GetLogicalPos() - 1;
  if (end == this && start != nullptr && start->GetMeasure() == GetMeasure() && start->GetLogicalPos() > pos)
    pos = start->GetLogicalPos() + 1;
  Execute(op, new COpMeasureChunkMove(this, pos));
  m_pData->ValidateEnsPositions(op);
  return true;
}

bool CLongChunkEnd::MoveToScreenPos(int x, ILaidOutStaff* staff, CScoreOperator* op) {
  if (m_pData == nullptr || GetMeasure() == nullptr || staff == nullptr) return false;
  int local = 0;
  if (!staff->GetLocalPosInMeasure(x + staff->GetLeftScreenOffset(), GetMeasure(), local)) return false;
  if (!Move(staff, GetMeasure()->ScreenToLogical(local), op)) return false;
  if (m_pData != nullptr) {
    // The pieces must cover the new range of measures before they are laid out; Move makes neither
    // call itself.
    m_pData->CheckMeasures();
    m_pData->RecalculateSelf();
  }
  return true;
}
