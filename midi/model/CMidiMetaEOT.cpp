/*
 * Keeps a track's record of its end-of-track event in step as that event enters and leaves
 * measures. Insertion notifies the track after the base class has run, deletion before it. The
 * event carries no data, so writing gives just a header with length 0.
 */
#include "midi/model/CMidiMetaEOT.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/atoms/COpMidiEventDel.h"
#include "midi/model/atoms/COpMidiEventTimeChg.h"
#include "operations/CScoreOperator.h"

CMidiMetaEOT::CMidiMetaEOT(unsigned int id) : CMidiMetaEvent(id, kMetaType) {}

CMidiMetaEOT::~CMidiMetaEOT() = default;

CMidiTrackEvent* CMidiMetaEOT::Clone() const {
  auto* copy = new CMidiMetaEOT(GetID());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  return copy;
}

bool CMidiMetaEOT::InsertSelfToMeasure(CMidiMeasure* measure) {
  bool inserted = CMidiMetaEvent::InsertSelfToMeasure(measure);
  if (measure != nullptr && measure->GetTrack() != nullptr) measure->GetTrack()->OnEOTInserted(this);
  return inserted;
}

bool CMidiMetaEOT::RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) {
  // The track is told first, while this event still exists and is in the measure. With deleteSelf
  // false nothing is reported, so the track is not told to forget an event that is only being
  // taken out.
  if (deleteSelf && measure != nullptr && measure == GetMeasure() && measure->GetTrack() != nullptr)
    measure->GetTrack()->OnEOTDeleted(this);
  return CMidiMetaEvent::RemoveSelfFromMeasure(measure, deleteSelf);
}

CMidiMetaEOT* CMidiMetaEOT::OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time) {
  if (op == nullptr) return nullptr;
  op->BeginOperation(kOpInsertEvent);
  auto* event = CMidiOperations::OpInsertInternalNoEOTUpdate<CMidiMetaEOT>(op, measure, time, 0xFF, kMetaType);
  op->FinishOperation();
  return event;
}

bool CMidiMetaEOT::Write(CMidiFileHelper* buffer, MidiTimeType) { return WriteHeader(buffer, 0); }

bool CMidiMetaEOT::Read(int, CMidiFileHelper*) { return true; }

void CMidiMetaEOT::OpChangeTime(CScoreOperator* op, long absTime) {
  // An unchanged time, or an event outside any measure, records no atom.
  if (absTime == GetAbsTime() || GetMeasure() == nullptr) return;
  CMidiAtomOperation::Run(op, new COpMidiEventTimeChg(this, absTime, true));
}

bool CMidiMetaEOT::OpRemove(CScoreOperator* op) {
  if (GetMeasure() == nullptr || GetMidi() == nullptr) return false;
  // No undo group is opened here, unlike in OpInsert.
  return CMidiAtomOperation::Run(op, new COpMidiEventDel(this));
}
