/*
 * Keeps a program number that comes from the event itself or, for a default program change, from
 * its instrument, and offers it as parameter 5, as MIDI bytes and as a name. Display and output
 * take it from GetInstrumentType, where the default flag picks the source. An undoable change goes
 * to the instrument, the score twin or a MIDI step, whichever applies first in that order. Editing
 * a default program change therefore alters the instrument object, not just this event.
 */
#include "midi/model/CMidiProgramChange.h"

#include "score-base/midi-link/CMidiInstrument.h"
#include "score-base/midi-link/IInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiInstrumentParam.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/atoms/COpMidiPChChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CProgramChangeChunk.h"
#include "score-model/structure/CStaff.h"
#include "score-base/user-libraries/CMidiInstruments.h"
#include "midi/model/MidiModelShared.h"

namespace {
const unsigned int IDS_PARAM_PROGRAM = 25011;
const unsigned int IDS_UNDO_CHANGE_PROGRAM = 44144;

// The instrument's program (its template's where it has none of its own).
unsigned char ProgramOf(const CMidiInstrument* instrument) {
  return instrument == nullptr ? 0 : instrument->GetBasicInstrument();
}
}  // namespace

CMidiProgramChange::CMidiProgramChange(unsigned int id) : CMidiEvent(id), m_nProgram(0), m_bDefault(false) {
  SetStatus(0xC0);
}

unsigned char CMidiProgramChange::GetInstrumentType() const {
  return m_bDefault ? ProgramOf(GetInstrument()) : m_nProgram;
}

void CMidiProgramChange::SetInstrumentType(unsigned char program) {
  // The stored number is written in both cases, but a default event does not read it until
  // SetDefault(false).
  m_nProgram = program;
  if (m_bDefault && GetInstrument() != nullptr) GetInstrument()->SetBasicInstrument(program);
}

CMidiTrackEvent* CMidiProgramChange::Clone() const {
  auto* copy = new CMidiProgramChange(GetID());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->SetInstrument(GetInstrument());
  // The copy stores the effective program and does not take over the default flag. A default event
  // on an instrument with program 40 gives a plain event storing 40, which later changes of the
  // instrument do not reach.
  copy->m_nProgram = GetInstrumentType();
  return copy;
}

CString CMidiProgramChange::GetEventDescription() const {
  const CMidiInstrument* instrument = GetInstrument();
  if (instrument == nullptr || instrument->GetPercussion() || instrument->GetList() == nullptr) return CString();
  return CMidiInstruments::GetInstrName(GetInstrumentType(),
                                        static_cast<INSTR_IDENT>(instrument->GetList()->GetInstrumentSet()));
}

int CMidiProgramChange::GetVoiceOrChannel() const {
  const CMidiInstrument* instrument = GetInstrument();
  if (instrument == nullptr) return -1;
  if (CStaff* staff = instrument->GetCorrespondingScoreStaff()) return staff->GetIndex();
  return instrument->GetChannel();
}

unsigned long CMidiProgramChange::GetShortMessage(int index) {
  // A program change has a single data byte, so bits 16 to 23 stay 0. Program 40 (0x28) adds
  // 0x2800 to the status.
  return static_cast<unsigned int>(GetStatus(index)) | (static_cast<unsigned long>(GetInstrumentType() & 0x7F) << 8);
}

bool CMidiProgramChange::Write(CMidiFileHelper* buffer, MidiTimeType) {
  return WriteByte(buffer, static_cast<unsigned int>(GetStatus(1))) && WriteByte(buffer, GetInstrumentType());
}

// Fills the stored number directly, not through SetInstrumentType, so reading leaves the
// instrument's program as it was.
bool CMidiProgramChange::Read(CMidiFileHelper* buffer) { return buffer->ReadByte(m_nProgram); }

CString CMidiProgramChange::GetParamName(int index) const {
  if (index != 5) return CMidiEvent::GetParamName(index);
  CString text;
  text.LoadString(IDS_PARAM_PROGRAM);
  return text;
}

CMidiParam* CMidiProgramChange::GetParam(int index) {
  if (index == 5) return new CMidiInstrumentParam(GetInstrumentType(), this, 5, CString());
  // The default program change of a document mirrored from a score stays
  // where and on what it is.
  if ((index == 1 || index == 2) && m_bDefault) {
    // Parameters 1 and 2 are withheld only when a score stands behind the document; otherwise the
    // base class still supplies them for a default event.
    CMidi* midi = GetMidi();
    if (midi != nullptr && midi->GetCorrespondingScore() != nullptr) return nullptr;
  }
  return CMidiEvent::GetParam(index);
}

bool CMidiProgramChange::SetParam(CScoreOperator* op, CMidiParam* param) {
  auto* numeric = dynamic_cast<CMidiNumericParam*>(param);
  if (numeric == nullptr) return false;
  if (param->GetIndex() != 5) return CMidiEvent::SetParam(op, param);
  op->BeginOperation(IDS_UNDO_CHANGE_PROGRAM);
  OpChangeInstrumentKind(op, static_cast<int>(numeric->GetValue()));
  op->FinishOperation();
  return true;
}

CString CMidiProgramChange::GetParamString(int index, MidiTimeType type) const {
  if (index == 5) return GetEventDescription();
  return CMidiEvent::GetParamString(index, type);
}

CProgramChangeChunk* CMidiProgramChange::GetCorrespondingScoreProgramChange() const {
  return dynamic_cast<CProgramChangeChunk*>(GetCorrespondingScoreObject());
}

void CMidiProgramChange::SetCorrespondingScoreProgramChange(CProgramChangeChunk* chunk) {
  SetCorrespondingScoreObject(chunk);
}

void CMidiProgramChange::OpChangeInstrumentKind(CScoreOperator* op, int program) {
  // The comparison uses the effective program, since the stored number of a default event can lag
  // behind its instrument.
  if (program == GetInstrumentType()) return;
  // The default flag is tested before the twin, so a default event changes its instrument even if
  // it has a twin. Without an instrument nothing happens.
  if (m_bDefault) {
    if (GetInstrument() != nullptr) GetInstrument()->OpChangeInstrument(op, program);
  } else if (CProgramChangeChunk* twin = GetCorrespondingScoreProgramChange()) {
    twin->SetInstrumentType(op, static_cast<unsigned char>(program));
  } else {
    CMidiAtomOperation::Run(op, new COpMidiPChChg(this, program, m_bDefault));
  }
}

void CMidiProgramChange::RepairInstrumentsAfterMove(CScoreOperator* op) {
  // The instrument of a channel event depends on the latest program change before it, so a move
  // can affect events around both the old and the new position; hence the whole part is corrected.
  if (CMidiPart* part = GetPart()) part->CorrectInstruments(op);
}

CMidiProgramChange* CMidiProgramChange::OpInsert(CScoreOperator* op, CMidiMeasure* measure,
                                                 CMidiInstrument* instrument, long time, bool isDefault,
                                                 unsigned char program) {
  if (op == nullptr) return nullptr;
  CMidiOperations::ScorePlace place;
  // A default program change skips the score route and is inserted as a MIDI event even into a
  // mirrored measure.
  if (!isDefault && CMidiOperations::GetScorePlace(op, measure, instrument, time, place)) {
    op->BeginOperation(IDS_OP_INSERT_EVENT);
    CProgramChangeChunk* chunk =
        CProgramChangeChunk::Create(op, place.measure, place.id, place.time, place.voice, program);
    op->FinishOperation();
    return chunk == nullptr ? nullptr : chunk->GetCorrespondingMidiProgramChange();
  }
  op->BeginOperation(IDS_OP_INSERT_EVENT);
  auto* event = CMidiOperations::OpInsertInternal<CMidiProgramChange>(op, measure, time, 0xC0, 0, instrument);
  // This step carries both the program and the default flag. The program argument plays no part on
  // this route: with 40 passed and an instrument whose program is 24, the step gets 24.
  if (event != nullptr) CMidiAtomOperation::Run(op, new COpMidiPChChg(event, ProgramOf(instrument), isDefault));
  op->FinishOperation();
  return event;
}

CMidiTrackEvent* CMidiProgramChange::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  return OpInsert(op, measure, GetInstrument(), time, measure != nullptr && measure->GetCorrespondingScoreMeasure() == nullptr,
                  0);
}

bool CMidiProgramChange::OpRemove(CScoreOperator* op) {
  if (op == nullptr) return false;
  if (CProgramChangeChunk* twin = GetCorrespondingScoreProgramChange()) {
    op->BeginOperation(IDS_OP_REMOVE_EVENT);
    bool removed = twin->Remove(op, nullptr);
    op->FinishOperation();
    return removed;
  }
  // The default program change of a staff's track is the staff's program:
  // it stays.
  if (m_bDefault && GetTrack() != nullptr && GetTrack()->GetCorrespondingStaff() != nullptr) return false;
  op->BeginOperation(IDS_OP_REMOVE_EVENT);
  // Runs before the base class removes the event and passes the effective program, which for a
  // default event may differ from the stored number. Both steps belong to one operation.
  CMidiAtomOperation::Run(op, new COpMidiPChChg(this, GetInstrumentType(), m_bDefault));
  bool removed = CMidiEvent::OpRemove(op);
  op->FinishOperation();
  return removed;
}
