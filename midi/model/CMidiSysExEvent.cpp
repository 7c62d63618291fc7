/*
 * Holds system-exclusive and system-common MIDI events as a type and a run of data bytes, and
 * reads, writes, shows and edits them. An event linked to a score chunk is changed and removed
 * through that chunk; one without a chunk is handled on the MIDI side alone. CMidiSysCommon keeps
 * its type apart from the data in memory but puts it in front of the data in files and in
 * GetSysExData. OpChangeData opens no operation itself, so its callers here do that around it.
 */
#include "midi/model/CMidiSysExEvent.h"

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiHexDataParam.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetaData.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/atoms/COpMidiSysExChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CSysExEvChunk.h"
#include "score-model/structure/CMeasure.h"
#include "midi/model/MidiModelShared.h"

namespace {

// In a standard MIDI file this status introduces raw bytes, which is how system-common messages
// can be stored in a track.
const int STATUS_ESCAPE = 0xF7;
const unsigned int IDS_PARAM_DATA = 25021;

}  // namespace

CMidiSysExEvent::CMidiSysExEvent(unsigned int id) : CMidiSysExEvent(id, STATUS_SYSEX, STATUS_SYSEX) {}

CMidiSysExEvent::CMidiSysExEvent(unsigned int id, int status, MidiSysExType type)
    : CMidiTrackEvent(id), m_nSysExType(type) {
  SetStatus(status);
}

CMidiSysExEvent::~CMidiSysExEvent() = default;

CString CMidiSysExEvent::GetSysExName(int type) {
  unsigned int id;
  switch (type) {
    case 0xF0: id = 20491; break;
    case 0xF1: id = 20493; break;
    case 0xF2: id = 20494; break;
    case 0xF3: id = 20495; break;
    case 0xF6: id = 20481; break;
    case 0xF7: id = 20482; break;
    case 0xF8: id = 20498; break;
    case 0xFA: id = 20500; break;
    case 0xFB: id = 20501; break;
    case 0xFC: id = 20502; break;
    case 0xFE: id = 20504; break;
    case 0xFF: id = 20505; break;
    // Types without a name of their own, such as 0xF4, share this text.
    default: id = 20496; break;
  }
  CString text;
  text.LoadString(id);
  return text;
}

// The copy keeps the ID, both times and the data; no score link is set here.
CMidiTrackEvent* CMidiSysExEvent::Clone() const {
  auto* copy = new CMidiSysExEvent(GetID());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->m_Data = m_Data;
  return copy;
}

// Puts out the status, the byte count as a variable-length number and the data as stored. A
// closing F7 is written only if the data holds one. The time type plays no part.
bool CMidiSysExEvent::Write(CMidiFileHelper* buffer, MidiTimeType) {
  int count = static_cast<int>(m_Data.size());
  return WriteByte(buffer, static_cast<unsigned long>(CMidiTrackEvent::GetStatus())) &&
         WriteVariableLength(buffer, count) &&
         buffer->WriteBytes(count, m_Data.data());
}

bool CMidiSysExEvent::Read(int length, CMidiFileHelper* buffer) {
  // The length is checked against what is left in the buffer before any memory is sized by it.
  if (length < 0 || length > buffer->GetRemaining()) return false;
  std::vector<unsigned char> bytes(static_cast<size_t>(length));
  if (length > 0 && !buffer->ReadBytes(length, bytes.data())) return false;
  // The old data is replaced only once every byte has been read, so a failed read leaves the event
  // as it was.
  m_Data = std::move(bytes);
  return true;
}

CString CMidiSysExEvent::GetParamName(int index) const {
  if (index != 5) return CMidiTrackEvent::GetParamName(index);
  CString text;
  text.LoadString(IDS_PARAM_DATA);
  return text;
}

CMidiParam* CMidiSysExEvent::GetParam(int index) {
  if (index != 5) return CMidiTrackEvent::GetParam(index);
  return new CMidiHexDataParam(static_cast<int>(m_Data.size()), m_Data.data(), this, 5, CString(), -1);
}

bool CMidiSysExEvent::SetParam(CScoreOperator* op, CMidiParam* param) {
  if (param == nullptr || param->GetIndex() != 5) return CMidiTrackEvent::SetParam(op, param);
  auto* data = dynamic_cast<CMidiHexDataParam*>(param);
  // A parameter of another kind is refused before an operation is opened, so nothing is left to
  // finish.
  if (data == nullptr) return false;
  op->BeginOperation(IDS_UNDO_CHANGE_DATA);
  OpChangeData(op, data->GetValue());
  op->FinishOperation();
  return true;
}

// Column 0 shows the name of the type and column 5 the data in hex; the base class answers for the
// rest.
CString CMidiSysExEvent::GetParamString(int index, MidiTimeType type) const {
  if (index == 0) return GetSysExName(m_nSysExType);
  if (index == 5) return MidiHexString(m_Data);
  return CMidiTrackEvent::GetParamString(index, type);
}

CSysExEvChunk* CMidiSysExEvent::GetCorrespondingScoreSysEx() const {
  return dynamic_cast<CSysExEvChunk*>(GetCorrespondingScoreObject());
}

void CMidiSysExEvent::SetCorrespondingScoreSysEx(CSysExEvChunk* chunk) { SetCorrespondingScoreObject(chunk); }

void CMidiSysExEvent::OpChangeData(CScoreOperator* op, const std::vector<unsigned char>& bytes) {
  // Equal bytes run no atom and leave the score chunk alone.
  if (bytes == m_Data) return;
  if (GetCorrespondingScoreSysEx() != nullptr) {
    // The new bytes have to be in place first, because OpUpdateScoreChunk hands the chunk what
    // GetSysExData answers.
    m_Data = bytes;
    OpUpdateScoreChunk(op);
    return;
  }
  CMidiAtomOperation::Run(op, new COpMidiSysExChg(this, bytes));
}

void CMidiSysExEvent::OpUpdateScoreChunk(CScoreOperator* op) {
  if (CSysExEvChunk* chunk = GetCorrespondingScoreSysEx()) chunk->SetSysExData(op, GetSysExData());
}

// Inserts by one of two routes. With a score measure and a system, a score chunk is created and
// the event is the chunk's MIDI twin; status is not used there. Otherwise the event is inserted
// directly and its data set afterwards. The answer is null when the chunk or the event could not
// be made.
CMidiSysExEvent* CMidiSysExEvent::OpInsertOf(CScoreOperator* op, CMidiMeasure* measure, long time, int status,
                                             int type, const std::vector<unsigned char>& data) {
  if (op == nullptr || measure == nullptr) return nullptr;
  CMidiSysExEvent* event = nullptr;
  op->BeginOperation(IDS_OP_INSERT_EVENT);
  CMeasure* scoreMeasure = measure->GetCorrespondingScoreMeasure();
  if (scoreMeasure != nullptr && measure->GetSystem() != nullptr) {
    // The position is cast to unsigned below, where a negative value would turn into a huge one,
    // so it is raised to 0 here.
    long position = std::max(measure->GetSystem()->GetScoreTimePos(time), 0L);
    CSysExEvChunk* chunk = CSysExEvChunk::Create(op, scoreMeasure, op->GetNewID(), type,
                                                 static_cast<unsigned long>(position), data);
    if (chunk != nullptr) event = chunk->GetCorrespondingMidiSysEx();
  } else {
    event = CMidiOperations::OpInsertInternal<CMidiSysExEvent>(op, measure, time, status,
                                                               status == STATUS_SYSEX ? 0 : type);
    // The insertion takes no data, so the bytes follow as a change within the same operation.
    if (event != nullptr) event->OpChangeData(op, data);
  }
  op->FinishOperation();
  return event;
}

CMidiSysExEvent* CMidiSysExEvent::OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time,
                                           const std::vector<unsigned char>& data) {
  return OpInsertOf(op, measure, time, STATUS_SYSEX, STATUS_SYSEX, data);
}

// Only the data is carried over; the measure and time are the caller's, and the result is a newly
// inserted event.
CMidiTrackEvent* CMidiSysExEvent::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  return OpInsert(op, measure, time, m_Data);
}

bool CMidiSysExEvent::OpRemove(CScoreOperator* op) {
  if (op == nullptr) return false;
  op->BeginOperation(IDS_OP_REMOVE_EVENT);
  // Both routes leave their answer here, so that FinishOperation is reached before the return.
  bool removed;
  if (CSysExEvChunk* chunk = GetCorrespondingScoreSysEx()) {
    removed = chunk->Remove(op, nullptr);
  } else {
    OpChangeData(op, m_Data);
    removed = CMidiTrackEvent::OpRemove(op);
  }
  op->FinishOperation();
  return removed;
}

// System-common events.

CMidiSysCommon::CMidiSysCommon(unsigned int id, MidiSysExType type) : CMidiSysExEvent(id, STATUS_ESCAPE, type) {}

// Needs its own version so that the copy is a CMidiSysCommon and keeps the type, which the base
// Clone does not pass on.
CMidiTrackEvent* CMidiSysCommon::Clone() const {
  auto* copy = new CMidiSysCommon(GetID(), GetSysExType());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->SetData(GetData());
  return copy;
}

// The type counts as one of the bytes: type 0xF3 with the single data byte 05 is written as F7 02
// F3 05.
bool CMidiSysCommon::Write(CMidiFileHelper* buffer, MidiTimeType) {
  const std::vector<unsigned char>& data = GetData();
  int count = static_cast<int>(data.size());
  return WriteByte(buffer, STATUS_ESCAPE) && WriteVariableLength(buffer, count + 1) &&
         WriteByte(buffer, static_cast<unsigned long>(GetSysExType())) &&
         buffer->WriteBytes(count, data.data());
}

bool CMidiSysCommon::Read(int length, CMidiFileHelper* buffer) {
  if (!CMidiSysExEvent::Read(length, buffer)) return false;
  // The base read stored the type as the first data byte; this splits it off, so F3 05 becomes
  // type 0xF3 with data 05.
  SetSysExData(GetData());
  return true;
}

// Joins type and data again, the reverse of SetSysExData.
std::vector<unsigned char> CMidiSysCommon::GetSysExData() const {
  std::vector<unsigned char> bytes;
  bytes.reserve(GetData().size() + 1);
  bytes.push_back(static_cast<unsigned char>(GetSysExType()));
  bytes.insert(bytes.end(), GetData().begin(), GetData().end());
  return bytes;
}

void CMidiSysCommon::SetSysExData(const std::vector<unsigned char>& bytes) {
  // Without a first byte there is no type to take, so the old type stays and only the data is
  // emptied.
  if (bytes.empty()) {
    SetData(bytes);
    return;
  }
  SetSysExType(bytes.front());
  // The rest is copied into a new vector before SetData runs, so bytes may be the event's own
  // data.
  SetData(std::vector<unsigned char>(bytes.begin() + 1, bytes.end()));
}

CMidiSysCommon* CMidiSysCommon::OpInsert(CScoreOperator* op, int type, CMidiMeasure* measure, long time,
                                         const std::vector<unsigned char>& data) {
  // The cast also gives null when the insertion failed or made an event of another class.
  return dynamic_cast<CMidiSysCommon*>(OpInsertOf(op, measure, time, STATUS_ESCAPE, type, data));
}

// Passes the type along with the data, since GetData does not include it.
CMidiTrackEvent* CMidiSysCommon::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  return OpInsert(op, GetSysExType(), measure, time, GetData());
}
