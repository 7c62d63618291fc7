/*
 * Keeps the values of a loudness spanner, carries them through load, save and editing, and works
 * out the ramp between its two velocities. Load and SaveContents handle the fields in the same
 * order and widths, so a change to one needs the same change in the other. ChangeBeginEndVelocity
 * runs an atom through the operator, while the two setters store directly and then have the MIDI
 * recalculated.
 */
#include "score-model/elements/CDynamicsChunkData.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpDynamicsBeginEndVelocity.h"
#include "score-model/elements/CStemChunk.h"

namespace {

// Files up to this version have no voice byte.
const unsigned short kLastVersionWithoutVoice = 523;
const int kMaxVelocity = 127;

}  // namespace

CDynamicsChunkData::CDynamicsChunkData(unsigned long type, unsigned int id, LongChunkSubType subtype)
    : CStemLongChunkData(type, id), m_nSubType(subtype), m_nBeginVelocity(0), m_nEndVelocity(0), m_nBasePitchEx(0) {}

// Done here because, by the time a base destructor runs, a virtual call no longer reaches this
// class's LinkStem.
CDynamicsChunkData::~CDynamicsChunkData() { DeassociateAllStems(); }

int CDynamicsChunkData::RampVelocity(int begin, int end, long long t, long long tFirst, long long tLast) {
  long long velocity = begin;
  // Division drops the fraction toward zero: from 40 to 75, at t 1 of 0 to 2, gives 40 + 35 / 2 =
  // 57. A t past tLast runs on along the same slope until the clamp stops it.
  if (tLast != tFirst) velocity = begin + (end - begin) * (t - tFirst) / (tLast - tFirst);
  return static_cast<int>(std::clamp<long long>(velocity, 0, kMaxVelocity));
}

bool CDynamicsChunkData::Load(CQVFLoader& loader) {
  CLongChunkData::Load(loader);
  // The signed cast turns the byte 255 into -1; for older files the voice stays as it was.
  if (loader.GetVersion() > kLastVersionWithoutVoice) m_nVoice = static_cast<signed char>(loader.GetValue(1));
  m_nSubType = static_cast<int>(loader.GetValue(4));
  m_nBasePitchEx = static_cast<int>(loader.GetValue(4));
  m_nBeginVelocity = static_cast<int>(loader.GetValue(1));
  m_nEndVelocity = static_cast<int>(loader.GetValue(1));
  return !loader.HasReadPastEnd();
}

void CDynamicsChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CLongChunkData::SaveContents(saver, onlyMarked);
  saver.AddValue(static_cast<unsigned int>(m_nVoice), 1);
  saver.AddValue(static_cast<unsigned int>(m_nSubType), 4);
  saver.AddValue(static_cast<unsigned int>(m_nBasePitchEx), 4);
  saver.AddValue(static_cast<unsigned int>(m_nBeginVelocity), 1);
  saver.AddValue(static_cast<unsigned int>(m_nEndVelocity), 1);
}

void CDynamicsChunkData::SetBeginVelocity(int velocity) {
  m_nBeginVelocity = velocity;
  RecalculateAllMidi();
}

void CDynamicsChunkData::SetEndVelocity(int velocity) {
  m_nEndVelocity = velocity;
  RecalculateAllMidi();
}

void CDynamicsChunkData::ChangeBeginEndVelocity(CScoreOperator* op, int begin, int end) {
  if (op == nullptr) return;
  op->BeginOperation(IDS_UNDO_DYNAMICS_VELOCITY);
  CScoreAtomOperation::ExecuteThrough(op, new COpDynamicsBeginEndVelocity(this, begin, end));
  op->FinishOperation();
}

void CDynamicsChunkData::PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int,
                                         int offset) {
  PasteWithMarkers(target, op, map, offset, m_nSubType);
}

void CDynamicsChunkData::LinkStem(CStemChunk* stem, bool link) {
  link ? stem->AssociateDynamics(this) : stem->DeassociateDynamics(this);
}
