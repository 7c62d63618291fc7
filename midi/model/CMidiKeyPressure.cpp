/*
 * Adds a key to the channel pressure event it derives from, and leaves the pressure and the other
 * parameters to that base. Parameter 4 is the key in reading, editing and display alike, so the
 * three methods must agree on that index. Edits and insertions go to the score when a counterpart
 * exists there, and otherwise run as undoable atoms on the MIDI event itself.
 */
#include "midi/model/CMidiKeyPressure.h"

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/CMidiPitchParam.h"
#include "midi/model/atoms/COpMidiKeyPressureChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CKeyPressureChunk.h"
#include "midi/model/MidiModelShared.h"

namespace {
const unsigned int IDS_UNDO_CHANGE_KEY = 44146;
}  // namespace

CMidiKeyPressure::CMidiKeyPressure(unsigned int id) : CMidiChannelPressure(id, 0xA0), m_nKey(0) {}

// Out-of-range keys are pulled to the nearest end: 130 becomes 127 and -3 becomes 0.
void CMidiKeyPressure::SetPitch(int key) { m_nKey = CMidiNote::ClampPitch(key); }

CKeyPressureChunk* CMidiKeyPressure::GetCorrespondingScoreKeyPressure() const {
  return dynamic_cast<CKeyPressureChunk*>(GetCorrespondingScoreObject());
}

void CMidiKeyPressure::SetCorrespondingScoreKeyPressure(CKeyPressureChunk* chunk) { SetCorrespondingScoreObject(chunk); }

CMidiTrackEvent* CMidiKeyPressure::Clone() const {
  auto* copy = new CMidiKeyPressure(GetID());
  CopyTo(copy);
  // The key is a member of this class, unknown to the base, so it is copied separately.
  copy->SetPitch(m_nKey);
  return copy;
}

unsigned long CMidiKeyPressure::GetShortMessage(int index) {
  // Packs status, key and pressure from the low byte up: status 0xA2, key 60 and pressure 64 give
  // 0x403CA2.
  return static_cast<unsigned int>(GetStatus(index)) | ((m_nKey & 0x7F) << 8) | ((GetPressure() & 0x7F) << 16);
}

bool CMidiKeyPressure::Write(CMidiFileHelper* buffer, MidiTimeType) {
  // Clamped again after transposing, since the sum can leave the range: key 120 raised by 12 would
  // be 132 and is written as 127.
  int key = CMidiNote::ClampPitch(m_nKey + TranspositionOf(GetInstrument()));
  return WriteByte(buffer, static_cast<unsigned int>(GetStatus(1))) && WriteByte(buffer, key) &&
         WriteByte(buffer, GetPressure());
}

bool CMidiKeyPressure::Read(CMidiFileHelper* buffer) {
  unsigned char bytes[2];
  // Both data bytes are fetched before either is stored, so a failed read leaves the event
  // unchanged.
  if (!buffer->ReadBytes(2, bytes)) return false;
  SetPitch(bytes[0]);
  SetPressure(bytes[1]);
  return true;
}

CMidiParam* CMidiKeyPressure::GetParam(int index) {
  if (index == 4) return new CMidiPitchParam(m_nKey, this, 4, CString());
  return CMidiChannelPressure::GetParam(index);
}

bool CMidiKeyPressure::SetParam(CScoreOperator* op, CMidiParam* param) {
  auto* numeric = dynamic_cast<CMidiNumericParam*>(param);
  // A parameter that is not numeric is refused whatever its index, before the base class sees it.
  if (numeric == nullptr) return false;
  if (param->GetIndex() != 4) return CMidiChannelPressure::SetParam(op, param);
  op->BeginOperation(IDS_UNDO_CHANGE_KEY);
  OpChangePitch(op, static_cast<int>(numeric->GetValue()));
  op->FinishOperation();
  return true;
}

CString CMidiKeyPressure::GetParamString(int index, MidiTimeType type) const {
  if (index == 4) return CMidiNote::GetReadableNote(m_nKey);
  return CMidiChannelPressure::GetParamString(index, type);
}

void CMidiKeyPressure::OpChangePitch(CScoreOperator* op, int key) {
  if (key == m_nKey) return;
  // With a score twin the change is made on the twin. Otherwise the atom sets pressure and key
  // together, so the present pressure is passed along to keep it.
  if (CKeyPressureChunk* twin = GetCorrespondingScoreKeyPressure())
    twin->SetKey(op, key);
  else
    CMidiAtomOperation::Run(op, new COpMidiKeyPressureChg(this, GetPressure(), key));
}

CMidiKeyPressure* CMidiKeyPressure::OpInsert(CScoreOperator* op, CMidiMeasure* measure, CMidiInstrument* instrument,
                                             int time, int pressure, int key) {
  if (op == nullptr) return nullptr;
  CMidiOperations::ScorePlace place;
  // When a score place is found, the event is not built here: the chunk is created in the score
  // and its MIDI twin returned, or null if the creation failed.
  if (CMidiOperations::GetScorePlace(op, measure, instrument, time, place)) {
    op->BeginOperation(IDS_OP_INSERT_EVENT);
    CKeyPressureChunk* chunk =
        CKeyPressureChunk::Create(op, place.measure, place.id, place.time, place.voice, pressure, key);
    op->FinishOperation();
    return chunk == nullptr ? nullptr : chunk->GetCorrespondingMidiKeyPressure();
  }
  op->BeginOperation(IDS_OP_INSERT_EVENT);
  auto* event = CMidiOperations::OpInsertInternal<CMidiKeyPressure>(op, measure, time, 0xA0, 0, instrument);
  if (event != nullptr) {
    // The constructor leaves the key at 0, so inserting with key 0 records no key change.
    event->OpChangePitch(op, key);
    event->OpChangePressure(op, pressure);
  }
  op->FinishOperation();
  return event;
}

CMidiTrackEvent* CMidiKeyPressure::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  // Goes through the same choice as a fresh insertion, so a copy may also end up as a score chunk.
  return OpInsert(op, measure, GetInstrument(), static_cast<int>(time), GetPressure(), m_nKey);
}

bool CMidiKeyPressure::OpRemove(CScoreOperator* op) { return CMidiChannelPressure::OpRemove(op); }
