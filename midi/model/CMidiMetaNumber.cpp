/*
 * Stores one unsigned number whose size in the file is fixed per event by a width chosen at
 * construction. Write and Read convert between the number and that many bytes, while SetParam and
 * OpChangeValue carry an edit from the grid to the event. An event with a counterpart in the score
 * is changed by setting the value and then updating the score chunk; any other goes through an
 * undo atom. OpInsert makes the same distinction for new events.
 */
#include "midi/model/CMidiMetaNumber.h"

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiNumericParam.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/atoms/COpMidiMetaNumberChg.h"
#include "operations/CScoreOperator.h"
#include "midi/model/MidiModelShared.h"

namespace {
}  // namespace

// The width has no setter, so it holds for the life of the event; Clone therefore passes it on
// explicitly instead of falling back to the type's default.
CMidiMetaNumber::CMidiMetaNumber(unsigned int id, MidiMetaEventType type, int width)
    : CMidiMetaEvent(id, type), m_nWidth(width < 1 ? GetDefaultWidth(type) : width), m_nValue(0) {}

int CMidiMetaNumber::GetDefaultWidth(int type) {
  switch (type) {
    case kSequenceNumber: return 2;
    case kChannelPrefix:
    case kPort: return 1;
    default: return 4;
  }
}

CMidiTrackEvent* CMidiMetaNumber::Clone() const {
  auto* copy = new CMidiMetaNumber(GetID(), GetMetaType(), m_nWidth);
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->m_nValue = m_nValue;
  return copy;
}

bool CMidiMetaNumber::Write(CMidiFileHelper* buffer, MidiTimeType) {
  if (!WriteHeader(buffer, m_nWidth)) return false;
  // Counts down so that the highest byte goes first: 0x0102 with width 2 is written as 01 02. With
  // width 1 only 02 would remain.
  for (int i = m_nWidth - 1; i >= 0; --i) {
    // Widths beyond the value's four bytes lead with zeros.
    unsigned long byte = i < 4 ? (static_cast<unsigned long>(m_nValue) >> (8 * i)) & 0xFF : 0;
    if (!WriteByte(buffer, byte)) return false;
  }
  return true;
}

bool CMidiMetaNumber::Read(int length, CMidiFileHelper* buffer) {
  // Checked against both the stated length and the bytes really left, before anything is consumed.
  // Only the width is read even if the length is larger.
  if (m_nWidth > length || m_nWidth > buffer->GetRemaining()) return false;
  unsigned int value = 0;
  for (int i = 0; i < m_nWidth; ++i) {
    unsigned char byte = 0;
    if (!buffer->ReadByte(byte)) return false;
    // Each step moves the earlier bytes up by eight bits, so 01 02 gives 0x0102. Beyond four bytes
    // the first ones are shifted out and the last four remain.
    value = (value << 8) | byte;
  }
  // Assigned only after the loop, so a read that fails halfway leaves the old value untouched.
  m_nValue = value;
  return true;
}

CMidiParam* CMidiMetaNumber::GetParam(int index) {
  if (index == 5) return new CMidiNumericParam(static_cast<long>(m_nValue), this, 5, CString());
  return CMidiMetaEvent::GetParam(index);
}

bool CMidiMetaNumber::SetParam(CScoreOperator* op, CMidiParam* param) {
  if (param == nullptr) return false;
  if (param->GetIndex() != 5) return CMidiMetaEvent::SetParam(op, param);
  auto* numeric = dynamic_cast<CMidiNumericParam*>(param);
  if (numeric == nullptr) return false;
  op->BeginOperation(IDS_UNDO_CHANGE_DATA);
  OpChangeValue(op, static_cast<unsigned int>(numeric->GetValue()));
  op->FinishOperation();
  return true;
}

CString CMidiMetaNumber::GetParamString(int index, MidiTimeType type) const {
  if (index != 5) return CMidiMetaEvent::GetParamString(index, type);
  CString text;
  text.Format("%d", static_cast<int>(m_nValue));
  return text;
}

void CMidiMetaNumber::OpChangeValue(CScoreOperator* op, unsigned int value) {
  if (value == m_nValue) return;
  if (GetCorrespondingScoreMeta() != nullptr) {
    // The value must be stored before the update, because OpUpdateScoreChunk is not given the new
    // number as an argument.
    m_nValue = value;
    OpUpdateScoreChunk(op);
    return;
  }
  CMidiAtomOperation::Run(op, new COpMidiMetaNumberChg(this, value));
}

CMidiMetaNumber* CMidiMetaNumber::OpInsert(CScoreOperator* op, MidiMetaEventType type, CMidiMeasure* measure,
                                           long time, unsigned int value) {
  if (op == nullptr || measure == nullptr) return nullptr;
  if (CanInsertScoreChunk(measure)) {
    // A temporary event without an identifier serves only to turn the value into meta data bytes,
    // which the base class insertion takes. The cast yields null if the inserted event is of
    // another class.
    CMidiMetaNumber bytes(MIDI_NO_ID, type);
    bytes.SetValue(value);
    return dynamic_cast<CMidiMetaNumber*>(CMidiMetaEvent::OpInsert(op, type, measure, time, bytes.GetMetaData()));
  }
  op->BeginOperation(kOpInsertEvent);
  auto* event = CMidiOperations::OpInsertInternal<CMidiMetaNumber>(op, measure, time, 0xFF, type);
  if (event != nullptr) event->OpChangeValue(op, value);
  op->FinishOperation();
  return event;
}

CMidiTrackEvent* CMidiMetaNumber::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  return OpInsert(op, GetMetaType(), measure, time, m_nValue);
}

bool CMidiMetaNumber::OpRemove(CScoreOperator* op) { return OpRemoveThroughChunk(op); }
