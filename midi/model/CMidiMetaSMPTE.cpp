/*
 * Keeps a time offset of five one-byte fields, which appear as columns 5 to 9 of the event. Field
 * maps a column to its member, and the parameter methods use it on a local copy, so the stored
 * offset is not touched while a value is shown or prepared. SetParam changes one field of such a
 * copy and passes the whole offset to OpChangeOffset, which either updates the score chunk or runs
 * an undo atom. OpInsert likewise goes through the score where the measure allows it.
 */
#include "midi/model/CMidiMetaSMPTE.h"

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiNumericBoundParam.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/atoms/COpMidiSMPTEChg.h"
#include "operations/CScoreOperator.h"

namespace {

const unsigned int IDS_PARAM_HOURS = 25015;  // to 25019 fractional frames
const unsigned int IDS_UNDO_CHANGE_SMPTE = 44150;
// The largest value of each field: hours, minutes, seconds, frames, fractions.
const long kFieldMaximum[5] = {127, 59, 59, 29, 99};

// The pointer refers into the offset passed in, so it is valid only as long as that object lives.
// Null marks a column that is not one of the five fields, which callers take as the sign to use
// the base class.
unsigned char* Field(CMidiMetaSMPTEOffset& offset, int index) {
  switch (index) {
    case 5: return &offset.m_nHours;
    case 6: return &offset.m_nMinutes;
    case 7: return &offset.m_nSeconds;
    case 8: return &offset.m_nFrames;
    case 9: return &offset.m_nFractions;
    default: return nullptr;
  }
}

}  // namespace

CMidiMetaSMPTE::CMidiMetaSMPTE(unsigned int id) : CMidiMetaEvent(id, kMetaType) {}

CMidiTrackEvent* CMidiMetaSMPTE::Clone() const {
  auto* copy = new CMidiMetaSMPTE(GetID());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->m_Offset = m_Offset;
  return copy;
}

bool CMidiMetaSMPTE::Write(CMidiFileHelper* buffer, MidiTimeType) {
  // The order of the writes is the file order, and Read fills the fields from bytes 0 to 4 in the
  // same sequence.
  return WriteHeader(buffer, 5) && WriteByte(buffer, m_Offset.m_nHours) && WriteByte(buffer, m_Offset.m_nMinutes) &&
         WriteByte(buffer, m_Offset.m_nSeconds) && WriteByte(buffer, m_Offset.m_nFrames) &&
         WriteByte(buffer, m_Offset.m_nFractions);
}

bool CMidiMetaSMPTE::Read(int length, CMidiFileHelper* buffer) {
  unsigned char bytes[5];
  // A short length is refused before the buffer is touched, and m_Offset is replaced only once all
  // five bytes are there.
  if (length < 5 || !buffer->ReadBytes(5, bytes)) return false;
  m_Offset = CMidiMetaSMPTEOffset{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]};
  return true;
}

bool CMidiMetaSMPTE::GetFieldBounds(int index, int& low, int& high) {
  static const int kHigh[] = {127, 59, 59, 29, 99};
  // For a foreign column low and high are left as they were, so the caller must look at the result
  // before using them.
  if (index < 5 || index > 9) return false;
  low = 0;
  high = kHigh[index - 5];
  return true;
}

CString CMidiMetaSMPTE::GetParamName(int index) const {
  if (index < 5 || index > 9) return CMidiMetaEvent::GetParamName(index);
  CString text;
  // Relies on the five string ids being consecutive in field order: column 7 loads 25015 + 2 =
  // 25017.
  text.LoadString(IDS_PARAM_HOURS + static_cast<unsigned int>(index - 5));
  return text;
}

CMidiParam* CMidiMetaSMPTE::GetParam(int index) {
  CMidiMetaSMPTEOffset offset = m_Offset;
  unsigned char* field = Field(offset, index);
  if (field == nullptr) return CMidiMetaEvent::GetParam(index);
  // Column 8, for example, gets the bounds 0 and 29. The subtraction stays within the table
  // because Field has already returned null for columns outside 5 to 9.
  return new CMidiNumericBoundParam(*field, 0, kFieldMaximum[index - 5], this, index, CString());
}

bool CMidiMetaSMPTE::SetParam(CScoreOperator* op, CMidiParam* param) {
  if (param == nullptr) return false;
  // Starting from the full current offset keeps the other four fields as they are when one column
  // is edited.
  CMidiMetaSMPTEOffset offset = m_Offset;
  unsigned char* field = Field(offset, param->GetIndex());
  if (field == nullptr) return CMidiMetaEvent::SetParam(op, param);
  auto* numeric = dynamic_cast<CMidiNumericParam*>(param);
  if (numeric == nullptr) return false;
  *field = static_cast<unsigned char>(numeric->GetValue());
  op->BeginOperation(IDS_UNDO_CHANGE_SMPTE);
  OpChangeOffset(op, offset);
  op->FinishOperation();
  return true;
}

CString CMidiMetaSMPTE::GetParamString(int index, MidiTimeType type) const {
  CMidiMetaSMPTEOffset offset = m_Offset;
  unsigned char* field = Field(offset, index);
  if (field == nullptr) return CMidiMetaEvent::GetParamString(index, type);
  CString text;
  text.Format("%d", *field);
  return text;
}

void CMidiMetaSMPTE::OpChangeOffset(CScoreOperator* op, const CMidiMetaSMPTEOffset& offset) {
  // The defaulted comparison covers all five fields, so an offset that differs nowhere adds no
  // atom.
  if (offset == m_Offset) return;
  if (GetCorrespondingScoreMeta() != nullptr) {
    // Stored first, since the chunk update receives no offset of its own.
    m_Offset = offset;
    OpUpdateScoreChunk(op);
    return;
  }
  CMidiAtomOperation::Run(op, new COpMidiSMPTEChg(this, offset));
}

CMidiMetaSMPTE* CMidiMetaSMPTE::OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time,
                                         const CMidiMetaSMPTEOffset& offset) {
  if (op == nullptr || measure == nullptr) return nullptr;
  if (CanInsertScoreChunk(measure)) {
    // Never placed in a measure: it only supplies the five bytes for the base class insertion and
    // ends with this block.
    CMidiMetaSMPTE bytes(MIDI_NO_ID);
    bytes.SetOffset(offset);
    return dynamic_cast<CMidiMetaSMPTE*>(CMidiMetaEvent::OpInsert(op, kMetaType, measure, time, bytes.GetMetaData()));
  }
  op->BeginOperation(kOpInsertEvent);
  auto* event = CMidiOperations::OpInsertInternal<CMidiMetaSMPTE>(op, measure, time, 0xFF, kMetaType);
  // The event is inserted before its offset is set, both inside one group, so a single undo covers
  // the two steps.
  if (event != nullptr) event->OpChangeOffset(op, offset);
  op->FinishOperation();
  return event;
}

CMidiTrackEvent* CMidiMetaSMPTE::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  return OpInsert(op, measure, time, m_Offset);
}

bool CMidiMetaSMPTE::OpRemove(CScoreOperator* op) { return OpRemoveThroughChunk(op); }
