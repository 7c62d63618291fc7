/*
 * Represents the end of a duration event and asks its main event for status, messages and bytes.
 * The main event clears the link when it lets the end go, so the methods here accept a null main
 * and answer with no messages, false or the base status.
 */
#include "midi/model/CMidiDurationEndEvent.h"

#include <algorithm>

#include "midi/model/CMidiDurationEvent.h"
#include "midi/model/CMidiDurationParam.h"
#include "midi/model/CMidiNote.h"

CMidiDurationEndEvent::CMidiDurationEndEvent(unsigned int id, CMidiDurationEvent* main, int type)
    : CMidiTrackEvent(id), m_pMain(main), m_pSplitNote(nullptr) {
  SetStatus(type);
  SetTimes(main->GetTime(MIDI_TIME_PLAYED) + main->GetDuration(MIDI_TIME_PLAYED),
           main->GetTime(MIDI_TIME_DISPLAY) + main->GetDuration(MIDI_TIME_DISPLAY));
}

CMidiDurationEndEvent::~CMidiDurationEndEvent() {
  // A main event that drops its end clears this link first, so it is not called back during the
  // deletion.
  if (m_pMain != nullptr) m_pMain->ForgetEnd(this);
}

int CMidiDurationEndEvent::GetNumMessages() const { return m_pMain == nullptr ? 0 : m_pMain->GetNumMessages(); }

int CMidiDurationEndEvent::GetStatus(int index) const {
  return m_pMain == nullptr ? CMidiTrackEvent::GetStatus(index) : m_pMain->GetStatus(-index);
}

unsigned long CMidiDurationEndEvent::GetShortMessage(int index) {
  return m_pMain == nullptr ? 0 : m_pMain->GetShortMessage(-index);
}

bool CMidiDurationEndEvent::Write(CMidiFileHelper* buffer, MidiTimeType type) {
  if (m_pMain == nullptr) return false;
  // If the main piece is hidden, the remembered split note writes the end, so that the sounding
  // note is still closed.
  if (m_pSplitNote != nullptr && !m_pMain->IsEventVisible(type)) return m_pSplitNote->WriteEnd(buffer, type);
  return m_pMain->WriteEnd(buffer, type);
}

bool CMidiDurationEndEvent::IsEventVisible(MidiTimeType type) const {
  if (m_pMain == nullptr) return false;
  return m_pSplitNote != nullptr || m_pMain->IsEventVisible(type);
}

bool CMidiDurationEndEvent::SetParam(CScoreOperator* op, CMidiParam* param) {
  auto* main = dynamic_cast<CMidiNote*>(m_pMain);
  if (param == nullptr || main == nullptr) return false;
  CMidiNote* note = main->GetFirstTiedNote();
  if (param->GetIndex() != 2) return note->SetParam(op, param);
  auto* time = dynamic_cast<CMidiTimeParam*>(param);
  if (time == nullptr) return false;
  // An end time is turned into a length from the first tied note: start 960 and end 1440 give 480,
  // and an end before the start gives 0.
  long duration = std::max(time->GetValue() - note->GetAbsTime(time->GetTimeType()), 0L);
  CMidiDurationParam length(note, 3, CString());
  length.SetValue(duration);
  return note->SetParam(op, &length);
}
