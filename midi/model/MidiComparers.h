// The orderings of the MIDI model: free functions that answer whether their
// first argument is placed before their second. Every one is a strict weak
// ordering, so that the sorts that use them (stable sorts of a measure's
// events, list sorts of measures, instruments and note groups) are well
// defined.
//
// Events of one time are ordered by one rank key, the same in every event
// ordering:
//   0  end events of notes (status 0x80): a note ends before the next starts;
//   1  program changes (0xC0): the program is set before the notes use it;
//   2  sustain-pedal controllers (0xB0, controller 64), lower value first, so
//      that a pedal release comes before a new press at the same tick;
//   3  every other event;
//   4  the end-of-track meta event (0xFF, type 0x2F): nothing follows it.
// Equal keys keep their list order (the sorts are stable).
#pragma once

class CMidiInstrument;
class CMidiMeasure;
class CMidiNote;
class CMidiTrackEvent;

// The tie key of an event at equal time (rank in the high bits, the pedal's
// value below it for sustain controllers).
long MidiEventRankKey(const CMidiTrackEvent* event);

// Two events of one measure: bar-relative played time, then the rank key.
bool MidiTrackEventComparerSameSystem(const CMidiTrackEvent* a, const CMidiTrackEvent* b);
// Two events of one measure: bar-relative display time, then the rank key.
bool MidiTrackEventComparerSameSystemByDisplayTime(const CMidiTrackEvent* a, const CMidiTrackEvent* b);
// Two events of one part: a null event goes last; the index of their bars in
// the part, then as MidiTrackEventComparerSameSystem.
bool MidiTrackEventComparerSamePart(const CMidiTrackEvent* a, const CMidiTrackEvent* b);
// Two events anywhere: a null event goes last; absolute played time, then
// the rank key.
bool MidiTrackEventComparerSameMidi(const CMidiTrackEvent* a, const CMidiTrackEvent* b);
// Two measures: the index of their bars in the part; in one bar the measure
// of the higher absolute track number first.
bool MidiMeasureComparer(const CMidiMeasure* a, const CMidiMeasure* b);
// Two instruments: those of a score staff before the others; two of staves
// by score part, then staff index, then voice; two others by device, then
// channel.
bool MidiInstrumentComparer(const CMidiInstrument* a, const CMidiInstrument* b);
// Two notes by ascending pitch.
bool MidiNoteByPitchSorter(const CMidiNote* a, const CMidiNote* b);
