/*
 * Keeps a meta event's data as uninterpreted bytes and moves them between file, event list and
 * score. Reading and writing pass them through unchanged, and column 5 shows them as hexadecimal.
 * Edits from the list and the MIDI-only insertion both end in OpChangeData, which gives the bytes
 * to the score chunk if there is one and otherwise records an undo atom.
 */
#include "midi/model/CMidiMetaData.h"

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiHexDataParam.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/atoms/COpMidiMetaDataChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "midi/model/MidiModelShared.h"

namespace {
}  // namespace

CString MidiHexString(const std::vector<unsigned char>& bytes) {
  CString text;
  for (unsigned char byte : bytes) {
    CString one;
    one.Format("%02X ", byte);
    text += one;
  }
  return text;
}

CMidiMetaData::CMidiMetaData(unsigned int id, MidiMetaEventType type) : CMidiMetaEvent(id, type) {}

CMidiTrackEvent* CMidiMetaData::Clone() const {
  auto* copy = new CMidiMetaData(GetID(), GetMetaType());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->m_Data = m_Data;
  return copy;
}

bool CMidiMetaData::Write(CMidiFileHelper* buffer, MidiTimeType) {
  int count = static_cast<int>(m_Data.size());
  return WriteHeader(buffer, count) &&
         buffer->WriteBytes(count, m_Data.data());
}

bool CMidiMetaData::Read(int length, CMidiFileHelper* buffer) {
  // Checked before the allocation: a length of 5000 with 10 bytes left is refused without
  // reserving memory for it.
  if (length < 0 || length > buffer->GetRemaining()) return false;
  // Filling a local vector first leaves m_Data as it was when the read fails; a length of 0 skips
  // the read and empties the data.
  std::vector<unsigned char> bytes(static_cast<size_t>(length));
  if (length > 0 && !buffer->ReadBytes(length, bytes.data())) return false;
  m_Data = std::move(bytes);
  return true;
}

CMidiParam* CMidiMetaData::GetParam(int index) {
  if (index != 5) return CMidiMetaEvent::GetParam(index);
  return new CMidiHexDataParam(static_cast<int>(m_Data.size()), m_Data.data(), this, 5, CString(), -1);
}

bool CMidiMetaData::SetParam(CScoreOperator* op, CMidiParam* param) {
  if (param == nullptr) return false;
  if (param->GetIndex() != 5) return CMidiMetaEvent::SetParam(op, param);
  auto* data = dynamic_cast<CMidiHexDataParam*>(param);
  if (data == nullptr) return false;
  op->BeginOperation(IDS_UNDO_CHANGE_DATA);
  OpChangeData(op, data->GetValue());
  op->FinishOperation();
  return true;
}

CString CMidiMetaData::GetParamString(int index, MidiTimeType type) const {
  if (index != 5) return CMidiMetaEvent::GetParamString(index, type);
  return MidiHexString(m_Data);
}

void CMidiMetaData::OpChangeData(CScoreOperator* op, const std::vector<unsigned char>& bytes) {
  // Unchanged bytes leave no undo atom and do not touch the score.
  if (bytes == m_Data) return;
  if (CMetaEvChunk* twin = GetCorrespondingScoreMeta()) {
    twin->SetMetaData(op, bytes);
    return;
  }
  CMidiAtomOperation::Run(op, new COpMidiMetaDataChg(this, bytes));
}

CMidiMetaData* CMidiMetaData::OpInsert(CScoreOperator* op, int type, CMidiMeasure* measure, long time,
                                       const std::vector<unsigned char>& bytes) {
  if (op == nullptr || measure == nullptr) return nullptr;
  // On this route the chunk's twin is returned, or null when that twin is of another class.
  if (CanInsertScoreChunk(measure))
    return dynamic_cast<CMidiMetaData*>(CMidiMetaEvent::OpInsert(op, type, measure, time, bytes));
  op->BeginOperation(kOpInsertEvent);
  auto* event = CMidiOperations::OpInsertInternal<CMidiMetaData>(op, measure, time, 0xFF, type);
  // The new event starts without data, so its bytes are set inside the same undo group as the
  // insertion.
  if (event != nullptr) event->OpChangeData(op, bytes);
  op->FinishOperation();
  return event;
}

CMidiTrackEvent* CMidiMetaData::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  // The target measure, not this event's own, decides between the score route and the MIDI-only
  // one.
  return OpInsert(op, GetMetaType(), measure, time, m_Data);
}

bool CMidiMetaData::OpRemove(CScoreOperator* op) { return OpRemoveThroughChunk(op); }
