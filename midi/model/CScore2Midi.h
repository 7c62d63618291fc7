// CScore2Midi: builds the MIDI mirror of a score and keeps it in step.
//
// Convert rebuilds the whole mirror: one MIDI part per score part, one MIDI
// bar per bar, one track per staff (ossia staves have none), one MIDI
// measure per measure and one event or note group per playable element,
// each linked to its score twin. Afterwards the score hands every change of
// a playable element to the single-element operations (through the
// conversion interface the score model declares), which update the mirror
// in place.
//
// Times: score positions and lengths are converted to ticks through the
// element's MIDI measure (GetMidiOffset, GetMidiDuration); offsets are ticks
// from the start of the bar. A note never reaches past its bar: it is cut
// at the bar end, and ties, not lengths, carry it on. Two notes are tied in
// MIDI only when the first ends exactly at its bar's end (or where the
// second starts in the same bar) and the second starts there.
//
// The class-wide switch m_bOn is false until the first conversion object is
// made (the first link of a score to its MIDI root); while it is false the
// note, tie and event-refresh operations leave the mirror alone, so that
// MIDI-to-score conversion can rewrite score measures without echoes.
//
// The effects of notation symbols (fermatas, articulations, velocity as
// modulation, arpeggios and spanners) are applied through the hook members
// ConvertArticulations, ConvertFermata, ConvertVelocityAsMod,
// ConvertArpeggio and ConvertLongChunk, kept in CScore2MidiEffects.cpp.
#pragma once

#include <map>

#include "score-model/elements/CScoreUnits.h"

class CChunk;
class CDurationChunk;
class CLongChunk;
class CLongChunkData;
class CMeasure;
class CMetaEvChunk;
class CMidi;
class CMidiChannelPressure;
class CMidiControlEvent;
class CMidiKeyPressure;
class CMidiLyricText;
class CMidiMeasure;
class CMidiMetaEvent;
class CMidiNote;
class CMidiPart;
class CMidiPitchBend;
class CMidiProgramChange;
class CMidiSysExEvent;
class CMidiSystem;
class CMidiTempo;
class CMidiTrack;
class CMidiTrackEvent;
class CNoteBaseChunk;
class CNoteChunk;
class CPart;
class CScore;
class CStaff;
class CStemChunk;
class CSystem;
class CVerticalEventChunk;
class IControlChange;
class ITempoChange;

class CScore2Midi {
 public:
  // Turns live conversion on (and installs it for the score model).
  CScore2Midi();
  ~CScore2Midi() = default;

  static bool IsOn() { return m_bOn; }
  static void SetOn(bool on) { m_bOn = on; }

  // Whole conversion: on failure the MIDI root is emptied and false.
  bool Convert(CScore* score, CMidi* midi);
  static bool InternalConvertMidi(CScore* score, CMidi* midi);
  static bool InternalConvertPart(CPart* part, CMidiPart* midiPart);
  static bool InternalConvertTrack(CStaff* staff, CMidiTrack* track);
  static bool InternalConvertMeasure(CMeasure* measure, CMidiMeasure* midiMeasure);

  // Incremental structure.
  static CMidiPart* ConvertPart(CPart* part, CMidi* midi);
  static CMidiSystem* ConvertSystem(CSystem* system, CMidiPart* midiPart);
  static CMidiTrack* ConvertStaff(CStaff* staff, CMidiPart* midiPart);
  static CMidiMeasure* ConvertMeasure(CMeasure* measure, CMidiSystem* midiSystem);
  static void ConvertSignature(CSystem* system, CMidiSystem* midiSystem);
  static void ConvertSignature(CMeasure* measure, CMidiMeasure* midiMeasure);
  static void ConvertKeySignature(CMeasure* measure, CMidiMeasure* midiMeasure);

  // Incremental elements. The chunk form dispatches on the chunk's type code
  // (an existing event of the wrong class counts as none); the event form
  // refreshes an event from its score twin by the event's status.
  static CMidiTrackEvent* ConvertScoreChunk(CChunk* chunk, CMidiMeasure* midiMeasure, CMidiTrackEvent* existing);
  static CMidiTrackEvent* ConvertScoreChunk(CMidiTrackEvent* event);
  // Controller chunks take their events out of their measures; any other
  // chunk: nothing.
  static void RemoveScoreChunk(CChunk* chunk, bool deleteEvents);

  static CMidiNote* ConvertNote(CNoteBaseChunk* note, CMidiMeasure* midiMeasure, CMidiNote* existing);
  static CMidiNote* ConvertNote(CMidiNote* note);
  static void ConvertNotePitch(CMidiNote* note);
  static void ConvertTie(CNoteChunk* first, CNoteChunk* second);
  static void RemoveTie(CNoteChunk* note);
  static CMidiLyricText* ConvertLyric(CVerticalEventChunk* event, int line, CMidiMeasure* midiMeasure,
                                      CMidiLyricText* existing);
  static CMidiLyricText* ConvertLyric(CMidiLyricText* lyric);
  static CMidiTempo* ConvertTempo(ITempoChange* tempo, CMidiMeasure* midiMeasure, CMidiTempo* existing);
  static CMidiTempo* ConvertTempo(CMidiTempo* tempo);
  static CMidiControlEvent* ConvertController(IControlChange* chunk, CMidiMeasure* midiMeasure,
                                              CMidiControlEvent* existing);
  static CMidiControlEvent* ConvertController(CMidiControlEvent* event);
  static CMidiProgramChange* ConvertProgramChange(CChunk* chunk, CMidiMeasure* midiMeasure,
                                                  CMidiProgramChange* existing);
  static CMidiProgramChange* ConvertProgramChange(CMidiProgramChange* event);
  static CMidiKeyPressure* ConvertKeyPressure(CChunk* chunk, CMidiMeasure* midiMeasure, CMidiKeyPressure* existing);
  static CMidiKeyPressure* ConvertKeyPressure(CMidiKeyPressure* event);
  static CMidiChannelPressure* ConvertChannelPressure(CChunk* chunk, CMidiMeasure* midiMeasure,
                                                      CMidiChannelPressure* existing);
  static CMidiChannelPressure* ConvertChannelPressure(CMidiChannelPressure* event);
  static CMidiPitchBend* ConvertPitchBend(CChunk* chunk, CMidiMeasure* midiMeasure, CMidiPitchBend* existing);
  static CMidiPitchBend* ConvertPitchBend(CMidiPitchBend* event);
  static CMidiTrackEvent* ConvertSysExEvent(CChunk* chunk, CMidiMeasure* midiMeasure, CMidiTrackEvent* existing);
  static CMidiTrackEvent* ConvertSysExEvent(CMidiSysExEvent* event);
  static CMidiMetaEvent* ConvertMetaEvent(CChunk* chunk, CMidiMeasure* midiMeasure, CMidiMetaEvent* existing);
  static CMidiMetaEvent* ConvertMetaEvent(CMidiMetaEvent* event);
  // Spanners: the MIDI note group of the spanner's kind (made when missing)
  // takes the notes it spans again. Always 0.
  static int ConvertLongChunk(CLongChunkData* data, CMidiMeasure* midiMeasure, CMidiTrackEvent* existing);
  static int ConvertLongChunk(CLongChunk* chunk, CMidiMeasure* midiMeasure, CMidiTrackEvent* existing);

  // Effects of a duration chunk or vertical event (see the file comment).
  static void ConvertArticulations(CStemChunk* stem, CMidiMeasure* midiMeasure);
  static void ConvertFermata(CDurationChunk* chunk, CMidiMeasure* midiMeasure);
  static void ConvertVelocityAsMod(CDurationChunk* chunk, CMidiMeasure* midiMeasure);
  static void ConvertArpeggio(CVerticalEventChunk* event, CMidiMeasure* midiMeasure);

  // The end of one note meets the start of the next: in one measure the
  // times are equal; across measures the second lies in the very next
  // measure at tick 0 and the first reaches its bar's end.
  static bool AreNotesSequential(long endTime, CMidiMeasure* endMeasure, long startTime, CMidiMeasure* startMeasure);
  static bool AreNotesSequential(CMidiNote* first, CMidiNote* second);

  // Note timing in ticks of the measure; the offsets are returned through
  // the reference arguments. Lengths are cut at the bar end; a start at or
  // past the bar end gives length 0 at the bar end.
  static long GetMidiDuration(CDurationChunk* chunk, CMidiMeasure* midiMeasure, long& offset);
  static long GetNoteDuration(CNoteBaseChunk* note, CMidiMeasure* midiMeasure, long& offset);
  static long AdjustNoteDisplayDuration(CNoteBaseChunk* note, CMidiMeasure* midiMeasure, long& displayOffset,
                                        long& displayDuration);

  // Quarters a minute for a tempo of value beats of the dotted unit, and
  // back (truncated).
  static int GetBPMFromScoreTempo(QVF_DURATION unit, int dots, int value);
  static int GetScoreTempoFromBPM(int bpm, QVF_DURATION unit, int dots);

  // The twin of a score object, when it is of the class asked for.
  template <class T, class S>
  static T* Twin(S* scoreObject) {
    return scoreObject != nullptr ? dynamic_cast<T*>(scoreObject->GetCorrespondingMidiObject()) : nullptr;
  }

 private:
  static bool m_bOn;
};
