/*
 * Keeps a control change in step with the score object it may render. Reading, cloning and the
 * plain setters write the controller number and value directly, and both halves of a 14-bit value
 * share one integer. The undoable Op methods look for a score twin first: with one, the edit goes
 * to the twin, and RefreshFromScore is the way its number and value come back into the fields;
 * without one, an atom or the base class changes the event itself. The controller number has to be
 * set before the value, since it decides how many bits are kept.
 */
#include "midi/model/CMidiControlEvent.h"

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiNumericBoundParam.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/atoms/COpMidiControlChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CControlEvChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "midi/model/MidiModelShared.h"

namespace {
const unsigned int IDS_CONTROLLER_FIRST = 20580;  // names of controllers 0 .. 127
const unsigned int IDS_PARAM_MSB = 25007;
const unsigned int IDS_PARAM_LSB = 25008;
const unsigned int IDS_PARAM_VALUE = 25009;
const int kMainVolume = 7;
}  // namespace

// Controller -1 means none chosen yet; the unsigned comparison in IsMSB makes it count as a 7-bit
// controller.
CMidiControlEvent::CMidiControlEvent(unsigned int id) : CMidiEvent(id), m_nController(-1), m_nValue(0) {
  SetStatus(0xB0);
}

// Unlinking here makes the twin drop its pointer to this event before the event is gone.
CMidiControlEvent::~CMidiControlEvent() { SetCorrespondingScoreControl(nullptr, -1); }

void CMidiControlEvent::SetCorrespondingScoreControl(IControlChange* twin, int index) {
  m_nScoreIndex = index;
  if (twin == m_pScoreControl) return;
  IControlChange* old = m_pScoreControl;
  // The link is cleared before the old twin is told, so if the twin answers by unlinking this
  // event again, that call ends at the equality test above.
  m_pScoreControl = nullptr;
  if (old != nullptr) old->RemoveCorrespondingMidiControl(this);
  m_pScoreControl = twin;
  if (twin != nullptr) {
    NoteChanged();
    twin->AddCorrespondingMidiControl(this, index);
  }
}

void CMidiControlEvent::RefreshFromScore() {
  if (m_pScoreControl == nullptr || m_nScoreIndex < 0) return;
  // The number comes first because SetValue masks by it: 200 stays 200 for controller 7 but
  // becomes 72 for controller 64.
  m_nController = m_pScoreControl->GetControllerNumber(m_nScoreIndex);
  SetValue(m_pScoreControl->GetValue(m_nScoreIndex));
}

// Values too large are masked, not clamped, so 128 on a 7-bit controller is stored as 0.
void CMidiControlEvent::SetValue(int value) { m_nValue = IsMSB() ? value & 0x3FFF : value & 0x7F; }

void CMidiControlEvent::SetLSBValue(unsigned char lsb) {
  // 0x3F80 keeps bits 7 to 13: with 12800 stored (MSB 100), an LSB of 5 gives 12805.
  m_nValue = IsMSB() ? (m_nValue & 0x3F80) | (lsb & 0x7F) : lsb & 0x7F;
}

// To set both halves, call this before SetLSBValue, as it wipes the low seven bits.
void CMidiControlEvent::SetMSBValue(unsigned char msb) { m_nValue = IsMSB() ? (msb & 0x7F) << 7 : 0; }

int CMidiControlEvent::GetDisplayValue() const {
  if (IsMSB()) return (m_nValue >> 7) & 0x7F;
  if (m_nController < 64) return m_nValue & 0x7F;
  return m_nValue;
}

CString CMidiControlEvent::GetControllerName(int controller) {
  // Because of the clamping, an event still at controller -1 shows the name of controller 0.
  if (controller < 0) controller = 0;
  if (controller > 127) controller = 127;
  CString text;
  text.LoadString(IDS_CONTROLLER_FIRST + static_cast<unsigned int>(controller));
  return text;
}

// The copy gets no score twin, so undoable edits of it change its own fields and leave the score
// alone. The number is set ahead of the value, which is masked by it.
CMidiTrackEvent* CMidiControlEvent::Clone() const {
  auto* copy = new CMidiControlEvent(GetID());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->SetInstrument(GetInstrument());
  copy->SetControllerNumber(m_nController);
  copy->SetValue(m_nValue);
  return copy;
}

// Packs status, controller and data into the low three bytes, in that order. For controller 7 with
// value 12805, index 0 or 1 gives controller 7 with data 100, and a higher index gives controller
// 39 with data 5. A 7-bit controller gives the same data for each index from 0 up.
unsigned long CMidiControlEvent::GetShortMessage(int index) {
  if (index < 0) return 0;
  unsigned long status = static_cast<unsigned int>(GetStatus(index));
  unsigned long controller = static_cast<unsigned int>(m_nController) & 0xFF;
  if (!IsMSB()) return status | (controller << 8) | (static_cast<unsigned long>(m_nValue & 0x7F) << 16);
  if (index <= 1) return status | (controller << 8) | (static_cast<unsigned long>((m_nValue >> 7) & 0x7F) << 16);
  return status | ((controller + 32) << 8) | (static_cast<unsigned long>(m_nValue & 0x7F) << 16);
}

bool CMidiControlEvent::Write(CMidiFileHelper* buffer, MidiTimeType type) {
  if (m_nController != kMainVolume || !IsMuted(GetInstrument())) return CMidiEvent::Write(buffer, type);
  // Status and controller are written as usual and just the data byte is replaced by 0, so the
  // stored volume survives the muting.
  unsigned long message = GetShortMessage(1);
  return WriteByte(buffer, message) && WriteByte(buffer, message >> 8) && WriteByte(buffer, 0);
}

bool CMidiControlEvent::Read(CMidiFileHelper* buffer) {
  unsigned char bytes[2];
  if (!buffer->ReadBytes(2, bytes)) return false;
  // The number must be stored before the value is decoded, since IsMSB looks at it. A data byte of
  // 100 becomes 12800 for controller 7, with the LSB at 0, and stays 100 for controller 64. After
  // a failed read both fields are unchanged.
  m_nController = bytes[0];
  m_nValue = IsMSB() ? (bytes[1] << 7) & 0x3FFF : bytes[1] & 0x7F;
  return true;
}

CString CMidiControlEvent::GetParamName(int index) const {
  unsigned int id = 0;
  if (index == 5) id = IsMSB() ? IDS_PARAM_MSB : IDS_PARAM_VALUE;
  if (index == 6 && IsMSB()) id = IDS_PARAM_LSB;
  if (id == 0) return CMidiEvent::GetParamName(index);
  CString text;
  text.LoadString(id);
  return text;
}

CMidiParam* CMidiControlEvent::GetParam(int index) {
  if (index == 5) {
    int shown = IsMSB() ? (m_nValue >> 7) & 0x7F : m_nValue & 0x7F;
    return new CMidiNumericBoundParam(shown, 0, 127, this, 5, CString());
  }
  if (index == 6 && IsMSB()) return new CMidiNumericBoundParam(m_nValue & 0x7F, 0, 127, this, 6, CString());
  return CMidiEvent::GetParam(index);
}

// Columns 5 and 6 each edit one half of a 14-bit value. With 12805 stored (100 and 5), entering 64
// in column 5 gives 8197, and entering 9 in column 6 gives 12809. A parameter that is not numeric
// is refused, while a value equal to the stored one still returns true.
bool CMidiControlEvent::SetParam(CScoreOperator* op, CMidiParam* param) {
  auto* numeric = dynamic_cast<CMidiNumericParam*>(param);
  if (numeric == nullptr) return false;
  int v = static_cast<int>(numeric->GetValue());
  int value = 0;
  switch (param->GetIndex()) {
    case 1: return ApplyVoiceOrChannel(op, v, m_pScoreControl != nullptr);
    // A 14-bit controller keeps the other half of its value.
    case 5: value = IsMSB() ? ((v & 0x7F) << 7) + (m_nValue & 0x7F) : v; break;
    case 6: value = IsMSB() ? (m_nValue & 0x3F80) + (v & 0x7F) : v; break;
    default: return CMidiEvent::SetParam(op, param);
  }
  op->BeginOperation(IDS_UNDO_CHANGE_CONTROLLER);
  OpChangeControl(op, m_nController, value);
  op->FinishOperation();
  return true;
}

CString CMidiControlEvent::GetParamString(int index, MidiTimeType type) const {
  CString text;
  if (index == 0) return GetControllerName(m_nController);
  if (index == 5)
    text.Format("%d", IsMSB() ? (m_nValue >> 7) & 0x7F : m_nValue & 0x7F);
  else if (index == 6 && IsMSB())
    text.Format("%d", m_nValue & 0x7F);
  else
    return CMidiEvent::GetParamString(index, type);
  return text;
}

void CMidiControlEvent::OpChangeControl(CScoreOperator* op, int controller, int value) {
  if (controller == m_nController && value == m_nValue) return;
  // The twin takes just the value, under the index this event renders; the event's own fields are
  // not written here.
  if (m_pScoreControl != nullptr)
    m_pScoreControl->OpSetValue(op, m_nScoreIndex, value);
  else
    CMidiAtomOperation::Run(op, new COpMidiControlChg(this, controller, value));
}

void CMidiControlEvent::OpChangeTime(CScoreOperator* op, long absTime) {
  if (absTime == GetAbsTime()) return;
  if (m_pScoreControl == nullptr) {
    CMidiEvent::OpChangeTime(op, absTime);
    return;
  }
  if (GetMeasure() == nullptr || GetPart() == nullptr) return;
  // The twin is placed by bar and score position, so the absolute time is split: in a system
  // starting at 3840, time 4320 becomes 480 ticks, which the system converts to score time. Where
  // no system is found, nothing moves.
  CMidiSystem* system = GetPart()->GetSystemForTime(absTime, false);
  if (system == nullptr) return;
  const long position = system->GetScoreTimePos(absTime - system->GetStartTime());
  m_pScoreControl->OpSetMidiTimePos(op, system, m_nScoreIndex, static_cast<unsigned long>(position));
}

void CMidiControlEvent::OpChangeVoice(CScoreOperator* op, int voice) {
  // Duration chunks are tested first so that they get the permanent voice change; other chunks
  // take the general one, and a twin that is neither is left as it is.
  if (auto* duration = dynamic_cast<CDurationChunk*>(m_pScoreControl))
    duration->SetPermanentVoice(op, voice);
  else if (auto* chunk = dynamic_cast<CChunk*>(m_pScoreControl))
    chunk->ChangeVoice(op, voice);
}

CMidiControlEvent* CMidiControlEvent::OpInsert(CScoreOperator* op, CMidiMeasure* measure, CMidiInstrument* instrument,
                                               long time, int controller, int value) {
  if (op == nullptr) return nullptr;
  CMidiOperations::ScorePlace place;
  // When the measure has a place in the score, the chunk is created there and its MIDI twin is the
  // result, or null if creation fails.
  if (CMidiOperations::GetScorePlace(op, measure, instrument, time, place)) {
    op->BeginOperation(IDS_OP_INSERT_EVENT);
    CControlEvChunk* chunk =
        CControlEvChunk::Create(op, place.measure, place.id, place.time, place.voice, controller, value);
    op->FinishOperation();
    return chunk == nullptr ? nullptr : chunk->GetCorrespondingMidiControlEv();
  }
  op->BeginOperation(IDS_OP_INSERT_EVENT);
  auto* event = CMidiOperations::OpInsertInternal<CMidiControlEvent>(op, measure, time, 0xB0, 0, instrument);
  // A new event starts at controller -1 and value 0, so the change to the wanted pair runs inside
  // the same operation as the insertion.
  if (event != nullptr) event->OpChangeControl(op, controller, value);
  op->FinishOperation();
  return event;
}

CMidiTrackEvent* CMidiControlEvent::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  return OpInsert(op, measure, GetInstrument(), time, m_nController, m_nValue);
}

bool CMidiControlEvent::OpRemove(CScoreOperator* op) {
  if (op == nullptr) return false;
  // Removing the chunk takes the place of removing the event. With another kind of twin, or none,
  // the base removal runs in an operation of its own.
  if (auto* chunk = dynamic_cast<CMidiChunk*>(m_pScoreControl)) return chunk->Remove(op, nullptr);
  op->BeginOperation(IDS_OP_REMOVE_EVENT);
  bool removed = CMidiEvent::OpRemove(op);
  op->FinishOperation();
  return removed;
}
