/*
 * Stores a measure only where it adds something to the event, and the getters let a stored measure
 * take precedence over the event's own. Every setter replaces all three fields, so nothing is left
 * from an earlier position.
 */
#include "playback/iterators/CMidiLocation.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CMidiTrackEvent.h"

bool CMidiLocation::Set(CMidiTrackEvent* event, int index) {
  m_pEvent = event;
  m_pMeasure = nullptr;
  m_nIndex = index;
  return event != nullptr;
}

bool CMidiLocation::Set(CMidiTrackEvent* event, CMidiMeasure* measure, int index) {
  m_pEvent = event;
  m_nIndex = index;
  // Dropping the event's own measure makes this equal to a location set without one, as operator==
  // compares all fields.
  m_pMeasure = (event == nullptr || measure != event->GetMeasure()) ? measure : nullptr;
  return m_pEvent != nullptr || m_pMeasure != nullptr;
}

bool CMidiLocation::Set(const CMidiLocation& other) {
  *this = other;
  return m_pEvent != nullptr || m_pMeasure != nullptr;
}

CMidiMeasure* CMidiLocation::GetPlayingMeasure() const {
  if (m_pMeasure != nullptr) return m_pMeasure;
  return m_pEvent == nullptr ? nullptr : m_pEvent->GetMeasure();
}

CMidiPart* CMidiLocation::GetPart() const {
  if (m_pMeasure != nullptr && m_pMeasure->GetTrack() != nullptr) return m_pMeasure->GetTrack()->GetPart();
  if (m_pEvent != nullptr && m_pEvent->GetTrack() != nullptr) return m_pEvent->GetTrack()->GetPart();
  return nullptr;
}

long CMidiLocation::GetEventTime() const {
  if (m_pMeasure != nullptr) {
    long start = m_pMeasure->GetSystem() == nullptr ? 0 : m_pMeasure->GetSystem()->GetStartTime();
    // An event at tick 480 of its measure, played in a bar starting at 1920, gives 2400; a jump
    // marker gives 1920.
    return start + (m_pEvent == nullptr ? 0 : m_pEvent->GetTime(MIDI_TIME_PLAYED));
  }
  return m_pEvent == nullptr ? 0 : m_pEvent->GetAbsTime();
}
