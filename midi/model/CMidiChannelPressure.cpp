/*
 * Stores one channel pressure value and carries it between MIDI messages, file bytes, the event
 * list's cells and the score. Parameter index 5 is the pressure; other indexes go to CMidiEvent.
 * Edits from a cell pass through SetParam to OpChangePressure, which picks the score chunk or a
 * MIDI atom operation. Insertion and removal make the same choice, each inside an operation of its
 * own.
 */
#include "midi/model/CMidiChannelPressure.h"

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiNumericBoundParam.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/atoms/COpMidiChannelPressureChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CChanPressureChunk.h"
#include "midi/model/MidiModelShared.h"

namespace {
const unsigned int IDS_PARAM_PRESSURE = 25006;
const unsigned int IDS_UNDO_CHANGE_PRESSURE = 44145;
}  // namespace

// Fixes the type for plain pressure events; the protected constructor lets a derived class pass
// another status.
CMidiChannelPressure::CMidiChannelPressure(unsigned int id) : CMidiChannelPressure(id, 0xD0) {}

CMidiChannelPressure::CMidiChannelPressure(unsigned int id, int type) : CMidiEvent(id), m_nPressure(0) {
  SetStatus(type);
}

// SetTimes takes the played time first and the display time second. The score link is not copied,
// so a copy starts without a twin from here.
void CMidiChannelPressure::CopyTo(CMidiChannelPressure* copy) const {
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->SetInstrument(GetInstrument());
  copy->SetPressure(m_nPressure);
}

CMidiTrackEvent* CMidiChannelPressure::Clone() const {
  auto* copy = new CMidiChannelPressure(GetID());
  CopyTo(copy);
  return copy;
}

// The status is the low byte and the pressure the next one: status 0xD0 with pressure 100 (0x64)
// gives 0x64D0. The mask keeps the data byte's top bit clear.
unsigned long CMidiChannelPressure::GetShortMessage(int index) {
  return static_cast<unsigned int>(GetStatus(index)) | ((m_nPressure & 0x7F) << 8);
}

bool CMidiChannelPressure::Write(CMidiFileHelper* buffer, MidiTimeType) {
  return WriteByte(buffer, static_cast<unsigned int>(GetStatus(1))) && WriteByte(buffer, m_nPressure);
}

// Takes the data byte alone, so the status must already have been consumed. When the read fails
// the old pressure stays.
bool CMidiChannelPressure::Read(CMidiFileHelper* buffer) {
  unsigned char pressure = 0;
  if (!buffer->ReadByte(pressure)) return false;
  m_nPressure = pressure;
  return true;
}

CString CMidiChannelPressure::GetParamName(int index) const {
  if (index != 5) return CMidiEvent::GetParamName(index);
  CString text;
  text.LoadString(IDS_PARAM_PRESSURE);
  return text;
}

CMidiParam* CMidiChannelPressure::GetParam(int index) {
  if (index == 5) return new CMidiNumericBoundParam(m_nPressure, 0, 127, this, 5, CString());
  return CMidiEvent::GetParam(index);
}

// OpChangePressure needs an open operation, so the edit is bracketed here and becomes one named
// undo step.
bool CMidiChannelPressure::SetParam(CScoreOperator* op, CMidiParam* param) {
  auto* numeric = dynamic_cast<CMidiNumericParam*>(param);
  if (numeric == nullptr) return false;
  if (param->GetIndex() != 5) return CMidiEvent::SetParam(op, param);
  op->BeginOperation(IDS_UNDO_CHANGE_PRESSURE);
  OpChangePressure(op, static_cast<int>(numeric->GetValue()));
  op->FinishOperation();
  return true;
}

CString CMidiChannelPressure::GetParamString(int index, MidiTimeType type) const {
  if (index != 5) return CMidiEvent::GetParamString(index, type);
  CString text;
  text.Format("%d", m_nPressure);
  return text;
}

CChanPressureChunk* CMidiChannelPressure::GetCorrespondingScoreChanPressure() const {
  return dynamic_cast<CChanPressureChunk*>(GetCorrespondingScoreObject());
}

void CMidiChannelPressure::SetCorrespondingScoreChanPressure(CChanPressureChunk* chunk) {
  SetCorrespondingScoreObject(chunk);
}

// The early return keeps an unchanged value from recording an undo step. With a twin the score
// makes the change, and no MIDI atom is run here.
void CMidiChannelPressure::OpChangePressure(CScoreOperator* op, int pressure) {
  if (pressure == m_nPressure) return;
  if (CChanPressureChunk* twin = GetCorrespondingScoreChanPressure())
    twin->SetPressure(op, pressure);
  else
    CMidiAtomOperation::Run(op, new COpMidiChannelPressureChg(this, pressure));
}

CMidiChannelPressure* CMidiChannelPressure::OpInsert(CScoreOperator* op, CMidiMeasure* measure,
                                                     CMidiInstrument* instrument, long time, int pressure) {
  if (op == nullptr) return nullptr;
  CMidiOperations::ScorePlace place;
  // A place in the score decides the route: the chunk is created there and its MIDI twin is
  // answered, so no second event is inserted directly.
  if (CMidiOperations::GetScorePlace(op, measure, instrument, time, place)) {
    op->BeginOperation(IDS_OP_INSERT_EVENT);
    CChanPressureChunk* chunk = CChanPressureChunk::Create(op, place.measure, place.id, place.time, place.voice, pressure);
    op->FinishOperation();
    return chunk == nullptr ? nullptr : chunk->GetCorrespondingMidiChanPressure();
  }
  op->BeginOperation(IDS_OP_INSERT_EVENT);
  auto* event = CMidiOperations::OpInsertInternal<CMidiChannelPressure>(op, measure, time, 0xD0, 0, instrument);
  // The insertion call is not given the pressure, so it is set afterwards within the same
  // operation; undo then takes back both together.
  if (event != nullptr) event->OpChangePressure(op, pressure);
  op->FinishOperation();
  return event;
}

CMidiTrackEvent* CMidiChannelPressure::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  return OpInsert(op, measure, GetInstrument(), time, m_nPressure);
}

// Both routes run inside one operation, which is finished even when the removal answers false.
bool CMidiChannelPressure::OpRemove(CScoreOperator* op) {
  if (op == nullptr) return false;
  op->BeginOperation(IDS_OP_REMOVE_EVENT);
  CChanPressureChunk* twin = GetCorrespondingScoreChanPressure();
  bool removed = twin != nullptr ? twin->Remove(op, nullptr) : CMidiEvent::OpRemove(op);
  op->FinishOperation();
  return removed;
}
