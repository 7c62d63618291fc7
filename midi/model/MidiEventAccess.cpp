#include "midi/model/MidiEventAccess.h"

#include "midi/model/CMidiTrackEvent.h"

CMidiInstrument* GetEventInstrument(const CMidiTrackEvent*) { return nullptr; }

CMidiTrackEvent* GetEventEndEvent(const CMidiTrackEvent*) { return nullptr; }

int GetEventVoiceOrChannel(const CMidiTrackEvent*) { return -1; }

long GetEventControlValue(const CMidiTrackEvent*) { return 0; }

bool GetEventSyllabe(const CMidiTrackEvent*, CMidiSyllabe&) { return false; }

int GetEventProgram(const CMidiTrackEvent*) { return -1; }
