// What the note groups read across the link between the score and its MIDI
// mirror: the MIDI twin of a score note, of the measure that holds a
// duration chunk, where a chunk sounds in its bar, and the few values of the
// MIDI root (division, identifiers, the tempo in force before any other)
// that a group reaches through one of its measures.
#pragma once

class CDurationChunk;
class CMidiMeasure;
class CMidiNote;
class CMidiTempo;
class CNoteBaseChunk;
class CTempoChunkData;

// The MIDI twin of a score note; null when it has none.
CMidiNote* MidiTwinOfNote(CNoteBaseChunk* note);
// The MIDI twin of the score measure that holds the chunk; null without.
CMidiMeasure* MidiTwinOfChunkMeasure(const CDurationChunk* chunk);
// The chunk's played offset in the bar of `measure` and its played length,
// cut at the bar's end (0 or less for a chunk that starts at or after it).
long GetChunkMidiDuration(CDurationChunk* chunk, const CMidiMeasure* measure, long& offset);
// The ticks of a quarter in the MIDI root of the measure; 0 without.
long GetMidiDivision(const CMidiMeasure* measure);
// A new identifier from the measure's MIDI root.
unsigned int NewMidiID(const CMidiMeasure* measure);
// The tempo in force before any other; null without root.
CMidiTempo* GetMidiDefaultTempo(const CMidiMeasure* measure);
// The absolute ticks where a tempo line starts (its first vertical event)
// and ends (its last event plus that event's longest duration); false when
// an event or its measure has no MIDI twin.
bool GetTempoLineMidiTimes(const CTempoChunkData* line, long& begin, long& end);
