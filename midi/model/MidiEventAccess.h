// What the containers of the MIDI model (measures, tracks, the instrument
// list) ask of an event without knowing its class: the instrument a channel
// event plays with, the end event of a note, the channel (or voice) of the
// event-list column, the value of a controller and the syllable of a lyric.
// Events of other kinds answer null, -1 or false.
#pragma once

class CMidiInstrument;
class CMidiSyllabe;
class CMidiTrackEvent;

// The instrument of a channel event; null for other events.
CMidiInstrument* GetEventInstrument(const CMidiTrackEvent* event);
// The end event of a duration event (a note); null when it has none.
CMidiTrackEvent* GetEventEndEvent(const CMidiTrackEvent* event);
// The voice or channel of a channel event; -1 for other events.
int GetEventVoiceOrChannel(const CMidiTrackEvent* event);
// The 14-bit value of a controller event; 0 for other events.
long GetEventControlValue(const CMidiTrackEvent* event);
// The program of a program change that is not a default one; -1 for a
// default program change and for other events.
int GetEventProgram(const CMidiTrackEvent* event);
// The syllable of a lyric meta event (start and text); false for others.
bool GetEventSyllabe(const CMidiTrackEvent* event, CMidiSyllabe& syllable);
