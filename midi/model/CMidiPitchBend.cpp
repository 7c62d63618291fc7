/*
 * Holds a signed bend, converts it to and from two MIDI data bytes, offers it as parameter 5 and
 * changes it in undoable steps. Undoable edits take one of two routes: an event with a score twin,
 * or a measure that has a place in the score, is edited through a score chunk, and the rest
 * through MIDI steps. SetParam and OpInsert open the operation in which OpChangeBend does its
 * work.
 */
#include "midi/model/CMidiPitchBend.h"

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiNumericBoundParam.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/atoms/COpMidiPitchBendChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CPitchBendChunk.h"
#include "midi/model/MidiModelShared.h"

namespace {
const unsigned int IDS_PARAM_BEND = 25012;
const unsigned int IDS_UNDO_CHANGE_BEND = 44148;
}  // namespace

CMidiPitchBend::CMidiPitchBend(unsigned int id) : CMidiEvent(id), m_nBend(0) { SetStatus(0xE0); }

// The copy has the same ID and instrument, but no score twin is set on it here.
CMidiTrackEvent* CMidiPitchBend::Clone() const {
  auto* copy = new CMidiPitchBend(GetID());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->SetInstrument(GetInstrument());
  copy->SetBend(m_nBend);
  return copy;
}

unsigned long CMidiPitchBend::GetShortMessage(int index) {
  // The low byte needs no 8192 added, because 8192 is 64 * 128 and leaves the low seven bits
  // alone. Bend 100 gives the bytes 100 and 64; bend -1 gives 127 and 63, which BendFromBytes
  // turns back into -1.
  unsigned long lsb = static_cast<unsigned int>(m_nBend) & 0x7F;
  unsigned long msb = (static_cast<unsigned int>(m_nBend + 8192) >> 7) & 0x7F;
  return static_cast<unsigned int>(GetStatus(index)) | (lsb << 8) | (msb << 16);
}

bool CMidiPitchBend::Read(CMidiFileHelper* buffer) {
  unsigned char bytes[2];
  if (!buffer->ReadBytes(2, bytes)) return false;
  m_nBend = BendFromBytes(bytes[0], bytes[1]);
  return true;
}

CString CMidiPitchBend::GetParamName(int index) const {
  if (index != 5) return CMidiEvent::GetParamName(index);
  CString text;
  text.LoadString(IDS_PARAM_BEND);
  return text;
}

CMidiParam* CMidiPitchBend::GetParam(int index) {
  if (index == 5) return new CMidiNumericBoundParam(m_nBend, -8192, 8191, this, 5, CString());
  return CMidiEvent::GetParam(index);
}

bool CMidiPitchBend::SetParam(CScoreOperator* op, CMidiParam* param) {
  auto* numeric = dynamic_cast<CMidiNumericParam*>(param);
  if (numeric == nullptr) return false;
  if (param->GetIndex() != 5) return CMidiEvent::SetParam(op, param);
  // An unchanged value still opens and closes an operation; OpChangeBend then adds no step, and
  // the answer is true all the same.
  op->BeginOperation(IDS_UNDO_CHANGE_BEND);
  OpChangeBend(op, static_cast<int>(numeric->GetValue()));
  op->FinishOperation();
  return true;
}

CString CMidiPitchBend::GetParamString(int index, MidiTimeType type) const {
  if (index != 5) return CMidiEvent::GetParamString(index, type);
  CString text;
  text.Format("%d", m_nBend);
  return text;
}

CPitchBendChunk* CMidiPitchBend::GetCorrespondingScorePitchBend() const {
  return dynamic_cast<CPitchBendChunk*>(GetCorrespondingScoreObject());
}

void CMidiPitchBend::SetCorrespondingScorePitchBend(CPitchBendChunk* chunk) { SetCorrespondingScoreObject(chunk); }

// Opens no operation itself; its callers here do that around it. With a twin, m_nBend is not
// written here, as the change is handed to the twin.
void CMidiPitchBend::OpChangeBend(CScoreOperator* op, int bend) {
  if (bend == m_nBend) return;
  if (CPitchBendChunk* twin = GetCorrespondingScorePitchBend())
    twin->SetBend(op, bend);
  else
    CMidiAtomOperation::Run(op, new COpMidiPitchBendChg(this, bend));
}

CMidiPitchBend* CMidiPitchBend::OpInsert(CScoreOperator* op, CMidiMeasure* measure, CMidiInstrument* instrument,
                                         long time, int bend) {
  if (op == nullptr) return nullptr;
  CMidiOperations::ScorePlace place;
  if (CMidiOperations::GetScorePlace(op, measure, instrument, time, place)) {
    op->BeginOperation(IDS_OP_INSERT_EVENT);
    CPitchBendChunk* chunk = CPitchBendChunk::Create(op, place.measure, place.id, place.time, place.voice, bend);
    op->FinishOperation();
    return chunk == nullptr ? nullptr : chunk->GetCorrespondingMidiPitchBend();
  }
  op->BeginOperation(IDS_OP_INSERT_EVENT);
  auto* event = CMidiOperations::OpInsertInternal<CMidiPitchBend>(op, measure, time, 0xE0, 0, instrument);
  // OpInsertInternal is not given the bend, so the value follows as a further change within the
  // same operation.
  if (event != nullptr) event->OpChangeBend(op, bend);
  op->FinishOperation();
  return event;
}

CMidiTrackEvent* CMidiPitchBend::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  return OpInsert(op, measure, GetInstrument(), time, m_nBend);
}

bool CMidiPitchBend::OpRemove(CScoreOperator* op) {
  if (op == nullptr) return false;
  op->BeginOperation(IDS_OP_REMOVE_EVENT);
  CPitchBendChunk* twin = GetCorrespondingScorePitchBend();
  bool removed = twin != nullptr ? twin->Remove(op, nullptr) : CMidiEvent::OpRemove(op);
  op->FinishOperation();
  return removed;
}
