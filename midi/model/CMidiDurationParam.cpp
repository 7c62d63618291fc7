/*
 * Turns a note's total duration into cell text and back, either as plain ticks or as bars, beats
 * and ticks that the event's bar converts. The value is read from the note on construction and
 * again on each update, and typed text must pass its check before it reaches SetValue. Without a
 * measure and bar the text is empty and setting fails, even in ticks.
 */
#include "midi/model/CMidiDurationParam.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiSystem.h"

CMidiDurationParam::CMidiDurationParam(CMidiTrackEvent* event, int index, const CString& label)
    : CMidiTimeParam(event, index, label) {
  UpdateFromEvent();
}

CMidiDurationParam::CMidiDurationParam(CMidiTrackEvent* event, int index, UINT labelID)
    : CMidiTimeParam(event, index, labelID) {
  UpdateFromEvent();
}

CMidiSystem* CMidiDurationParam::GetEventSystem() const {
  if (m_pEvent == nullptr || m_pEvent->GetMeasure() == nullptr) return nullptr;
  return m_pEvent->GetMeasure()->GetSystem();
}

CString CMidiDurationParam::GetString() const {
  CMidiSystem* system = GetEventSystem();
  if (system == nullptr) return CString();
  CString text;
  if (InTicks()) {
    text.Format("%ld", m_nValue);
    return text;
  }
  int bars = 0;
  int beats = 0;
  int ticks = 0;
  // The start time goes in with the length, and Set passes the same start back, so both directions
  // measure from one point.
  system->GetMeasureBeatDuration(m_pEvent->GetTime(m_nTimeType), m_nValue, bars, beats, &ticks);
  text.Format("%d:%d:%04d", bars, beats, ticks);
  return text;
}

bool CMidiDurationParam::IsValid(const CString& text) const {
  if (InTicks()) return IsValidNumber(text);
  // The same defaults as in Set, so what is checked is what gets stored: "2" counts as 2:1:0.
  int fields[3] = {1, 1, 0};
  ScanFields(text, fields);
  return fields[0] >= 0 && fields[1] >= 0 && fields[2] >= 0;
}

bool CMidiDurationParam::Set(const CString& text) {
  CMidiSystem* system = GetEventSystem();
  if (system == nullptr) return false;
  if (InTicks()) {
    if (!SetNumber(text)) return false;
    SetValue(m_nValue);
    return true;
  }
  if (!IsValid(text)) return false;
  int fields[3] = {1, 1, 0};
  ScanFields(text, fields);
  SetValue(system->GetTimeForMeasureBeatDuration(m_pEvent->GetTime(m_nTimeType), fields[0], fields[1], fields[2]));
  return true;
}

void CMidiDurationParam::UpdateFromEvent() {
  auto* note = dynamic_cast<CMidiNote*>(m_pEvent);
  // A null event ends up here too, as the cast of null gives null.
  if (note == nullptr) {
    m_nValue = m_nSavedValue;
    return;
  }
  m_nValue = m_nSavedValue = note->GetTotalDuration(m_nTimeType);
}
