// The orderings of play locations: free functions that answer whether their
// first location is placed before their second. They sit beside the
// locations, above the MIDI model, and share its rank key for events at one
// time (MidiEventRankKey: note ends, program changes, sustain pedals by
// value, the others, the end of track last), so that every sort of events
// and locations agrees. A location without an event goes after one with an
// event.
#pragma once

class CMidiLocation;

// Event time of the locations (the bar that plays them), then the rank key
// of their events: the order in which the play state sends them.
bool MidiTrackPlayLocationComparer(const CMidiLocation& a, const CMidiLocation& b);
// As above, but at one time the lower absolute track number first, so that
// a file written from several tracks keeps each tick's events track by
// track.
bool MidiTrackPlayLocationComparerForWriting(const CMidiLocation& a, const CMidiLocation& b);
