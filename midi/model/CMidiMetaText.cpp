/*
 * Carries the text of a meta event between the file, the grid's column 5 and the score. The text
 * is reached through the virtual GetText and SetText, so a subclass that overrides them also
 * governs writing, reading and copying. Edits pass from SetParam to OpChangeText, which rewrites
 * the score chunk if there is one and otherwise runs an undo atom. CMidiCopyrightText reuses all
 * this with a fixed type and adds its own class to cloning and copying.
 */
#include "midi/model/CMidiMetaText.h"

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/CMidiStringParam.h"
#include "midi/model/atoms/COpMidiTextChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CMetaEvChunk.h"

namespace {
const unsigned int IDS_UNDO_TEXT = 44126;
}  // namespace

CMidiMetaText::CMidiMetaText(unsigned int id, MidiMetaEventType type) : CMidiMetaEvent(id, type) {}

CMidiMetaText* CMidiMetaText::NewOfClass() const { return new CMidiMetaText(GetID(), GetMetaType()); }

CMidiTrackEvent* CMidiMetaText::Clone() const {
  CMidiMetaText* copy = NewOfClass();
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->SetText(GetText());
  return copy;
}

bool CMidiMetaText::Write(CMidiFileHelper* buffer, MidiTimeType) {
  // One copy of the text supplies both the count and the bytes, so the length in the header agrees
  // with what follows it.
  CString text = GetText();
  int count = text.GetLength();
  return WriteHeader(buffer, count) && buffer->WriteString(text);
}

bool CMidiMetaText::Read(int length, CMidiFileHelper* buffer) {
  if (length < 0) return false;
  // Cut off by the end, the text stays empty and unread: the file reader
  // reports the data running past the end.
  SetText(buffer->ReadString(length));
  return true;
}

CMidiParam* CMidiMetaText::GetParam(int index) {
  if (index == 5) return new CMidiStringParam(GetText(), this, 5, CString(), -1);
  return CMidiMetaEvent::GetParam(index);
}

bool CMidiMetaText::SetParam(CScoreOperator* op, CMidiParam* param) {
  if (param == nullptr) return false;
  if (param->GetIndex() != 5) return CMidiMetaEvent::SetParam(op, param);
  auto* text = dynamic_cast<CMidiStringParam*>(param);
  // Unlike the numeric meta events, an unchanged text is reported as false, and no undo group is
  // opened for it.
  if (text == nullptr || text->GetValue() == GetText()) return false;
  op->BeginOperation(IDS_UNDO_TEXT);
  OpChangeText(op, text->GetValue());
  op->FinishOperation();
  return true;
}

CString CMidiMetaText::GetParamString(int index, MidiTimeType type) const {
  if (index == 5) return GetText();
  return CMidiMetaEvent::GetParamString(index, type);
}

void CMidiMetaText::OpChangeText(CScoreOperator* op, const CString& text) {
  // Repeats the comparison made in SetParam because OpInsert and other callers arrive here
  // directly. Inserting an empty text therefore stops at this line when the new event is still
  // empty.
  if (text == GetText()) return;
  if (GetCorrespondingScoreMeta() != nullptr) {
    // The text has to be in the event before the chunk is updated, as the update is given only the
    // operator.
    SetText(text);
    OpUpdateScoreChunk(op);
    return;
  }
  CMidiAtomOperation::Run(op, new COpMidiTextChg(this, text));
}

CMidiMetaText* CMidiMetaText::OpInsert(CScoreOperator* op, int type, CMidiMeasure* measure, long time,
                                       const CString& text) {
  if (op == nullptr || measure == nullptr) return nullptr;
  if (CanInsertScoreChunk(measure)) {
    // Acts as a converter from text to meta data bytes; the event that ends up in the measure is
    // the one the base class insertion returns.
    CMidiMetaText bytes(MIDI_NO_ID, type);
    bytes.SetText(text);
    return dynamic_cast<CMidiMetaText*>(CMidiMetaEvent::OpInsert(op, type, measure, time, bytes.GetMetaData()));
  }
  op->BeginOperation(kOpInsertEvent);
  auto* event = CMidiOperations::OpInsertInternal<CMidiMetaText>(op, measure, time, 0xFF, type);
  if (event != nullptr) event->OpChangeText(op, text);
  op->FinishOperation();
  return event;
}

CMidiTrackEvent* CMidiMetaText::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  return OpInsert(op, GetMetaType(), measure, time, GetText());
}

bool CMidiMetaText::OpRemove(CScoreOperator* op) { return OpRemoveThroughChunk(op); }

// Copyright notices.

CMidiCopyrightText::CMidiCopyrightText(unsigned int id) : CMidiMetaText(id, kCopyright) {}

CMidiMetaText* CMidiCopyrightText::NewOfClass() const { return new CMidiCopyrightText(GetID()); }

CMidiTrackEvent* CMidiCopyrightText::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  // The base method passes on the type and text of this event. The cast gives null if the
  // insertion failed or returned an event of another class.
  return dynamic_cast<CMidiCopyrightText*>(CMidiMetaText::OpInsertCopy(op, measure, time));
}
