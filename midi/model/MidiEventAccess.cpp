/*
 * Answers each question by finding the event's kind at run time: through the channel event it
 * hands out, its own duration flag, or a dynamic_cast. A null event is accepted throughout and
 * gets the same answer as an event of the wrong kind, because a dynamic_cast of null gives null.
 */
#include "midi/model/MidiEventAccess.h"

#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiDurationEvent.h"
#include "midi/model/CMidiLyricText.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiTrackEvent.h"

CMidiInstrument* GetEventInstrument(const CMidiTrackEvent* event) {
  const CMidiEvent* channelEvent = event == nullptr ? nullptr : event->GetChannelEvent();
  return channelEvent == nullptr ? nullptr : channelEvent->GetInstrument();
}

CMidiTrackEvent* GetEventEndEvent(const CMidiTrackEvent* event) {
  // Only duration events say they are one.
  if (event == nullptr || !event->IsDurationEvent()) return nullptr;
  // The static_cast is valid only because IsDurationEvent was checked above.
  return static_cast<const CMidiDurationEvent*>(event)->GetEnd();
}

int GetEventVoiceOrChannel(const CMidiTrackEvent* event) {
  const CMidiEvent* channelEvent = event == nullptr ? nullptr : event->GetChannelEvent();
  return channelEvent == nullptr ? -1 : channelEvent->GetVoiceOrChannel();
}

long GetEventControlValue(const CMidiTrackEvent* event) {
  auto* control = dynamic_cast<const CMidiControlEvent*>(event);
  return control == nullptr ? 0 : control->GetValue();
}

bool GetEventSyllabe(const CMidiTrackEvent* event, CMidiSyllabe& syllable) {
  auto* lyric = dynamic_cast<const CMidiLyricText*>(event);
  if (lyric == nullptr) return false;
  // Written only on success; on false the caller's syllable keeps its old content.
  syllable = lyric->GetSyllabe();
  return true;
}

int GetEventProgram(const CMidiTrackEvent* event) {
  auto* program = dynamic_cast<const CMidiProgramChange*>(event);
  // The || binds tighter than ?:, so both conditions lead to -1.
  return program == nullptr || program->IsDefault() ? -1 : program->GetInstrumentType();
}
