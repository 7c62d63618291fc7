/*
 * Keeps an instrument-name event and a linked instrument in step: reading prefers the instrument's
 * name, and writing sets both names. The link is a plain pointer that clones and inserted copies
 * share. Undoable edits wrap the event's insertion or removal and the change of link in one
 * operation, so that they are undone together.
 */
#include "midi/model/CMidiInstrumentNameText.h"

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiMetaNumber.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/atoms/COpMidiTextInstrChg.h"
#include "operations/CScoreOperator.h"

CMidiInstrumentNameText::CMidiInstrumentNameText(unsigned int id)
    : CMidiMetaText(id, kInstrumentName), m_pInstrument(nullptr) {}

CMidiMetaText* CMidiInstrumentNameText::NewOfClass() const { return new CMidiInstrumentNameText(GetID()); }

CString CMidiInstrumentNameText::GetText() const {
  return m_pInstrument != nullptr ? m_pInstrument->GetName() : GetOwnText();
}

void CMidiInstrumentNameText::SetText(CString text) {
  if (m_pInstrument != nullptr) m_pInstrument->SetName(text);
  // The event's own text is set as well, so it still has this text once the link is gone.
  CMidiMetaText::SetText(text);
}

CMidiTrackEvent* CMidiInstrumentNameText::Clone() const {
  auto* copy = new CMidiInstrumentNameText(GetID());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->m_pInstrument = m_pInstrument;
  // The base setter is named explicitly: the override would rename the shared instrument, as the
  // copy is already linked.
  copy->CMidiMetaText::SetText(GetText());
  return copy;
}

bool CMidiInstrumentNameText::Write(CMidiFileHelper* buffer, MidiTimeType type) {
  if (m_pInstrument != nullptr) {
    CMidiMetaNumber prefix(MIDI_NO_ID, CMidiMetaNumber::kChannelPrefix);
    prefix.SetValue(m_pInstrument->GetChannel());
    // The zero is the delta time of the name event that follows. For channel 9 the bytes are FF 20
    // 01 09 00, then the name.
    if (!prefix.Write(buffer, type) || !WriteVariableLength(buffer, 0)) return false;
  }
  return CMidiMetaText::Write(buffer, type);
}

void CMidiInstrumentNameText::OpChangeInstrument(CScoreOperator* op, CMidiInstrument* instrument) {
  // Without an undo manager there is nothing to record in, so the atom's static step changes the
  // link at once.
  if (op == nullptr || op->GetUndoManager() == nullptr)
    COpMidiTextInstrChg::DoIt(this, instrument);
  else
    CMidiAtomOperation::Run(op, new COpMidiTextInstrChg(this, instrument));
}

CMidiInstrumentNameText* CMidiInstrumentNameText::OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time,
                                                           CMidiInstrument* instrument) {
  if (op == nullptr || measure == nullptr) return nullptr;
  op->BeginOperation(kOpInsertEvent);
  auto* event = CMidiOperations::OpInsertInternal<CMidiInstrumentNameText>(op, measure, time, 0xFF, kInstrumentName);
  if (event != nullptr) event->OpChangeInstrument(op, instrument);
  op->FinishOperation();
  return event;
}

bool CMidiInstrumentNameText::OpRemove(CScoreOperator* op) {
  if (op == nullptr) return false;
  op->BeginOperation(kOpRemoveEvent);
  OpChangeInstrument(op, nullptr);
  // The result is held back so that the operation is closed even when the removal fails.
  bool removed = CMidiMetaText::OpRemove(op);
  op->FinishOperation();
  return removed;
}

CMidiTrackEvent* CMidiInstrumentNameText::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  return OpInsert(op, measure, time, m_pInstrument);
}
