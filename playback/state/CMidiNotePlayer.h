// CMidiNotePlayer: sounds one note outside playback when the user clicks or
// drags a note or a key (a note of the score, the piano roll's keyboard and
// notes, the overview, the drum-set dialog). Only one auditioned note
// sounds at a time: it goes out through the playback window at once, at
// velocity 85, and ends after its duration, at the next audition, at
// StopNote, or when the model of its instrument closes. Each end sends the
// note-off and releases the instrument the audition realized.
//
// All members are static; Install registers the player with the MIDI root
// so that the playback window and closing models reach it, and as the score
// notes' audition.
#pragma once

#include "score-model/elements/CScoreUnits.h"

class CMidi;
class CMidiDurationEndEvent;
class CMidiInstrument;
class CMidiNote;

class CMidiNotePlayer {
 public:
  // Ends the previous audition; then, unless duration < 1 without hold,
  // sounds pitch for duration ticks on the instrument (realized on a device
  // and channel for the time it sounds). A held note sounds until the next
  // StopNote or PlayNote.
  static void PlayNote(int pitch, long duration, CMidiInstrument* instrument, bool hold);
  // The note's pitch, duration and instrument, not held; only ends the
  // previous audition when the note has no positive duration.
  static void PlayNote(CMidiNote* note);
  // The note value in ticks at 120 a quarter.
  static void PlayNote(int pitch, QVF_DURATION value, CMidiInstrument* instrument);
  // Ends the playback window's audition, when there is one, and forgets it.
  static void StopNote();
  // The playback window ended a note: when it is the played note, the
  // instrument it realized is released and cleared.
  static void OnStopNote(CMidiNote* note);
  // A model closes: the audition of one of its instruments ends.
  static void OnCloseMidi(CMidi* midi);

  // The note being auditioned (not part of any measure), or null before
  // the first audition.
  static CMidiNote* GetPlayedNote() { return m_PlayedNote; }
  static CMidiDurationEndEvent* GetNoteEnd() { return m_NoteEnd; }

  // Registers the player with the MIDI root; Uninstall ends the audition,
  // frees the played note and unregisters.
  static void Install();
  static void Uninstall();

  static const int kVelocity = 85;

 private:
  static void ReleaseInstrument();

  static CMidiNote* m_PlayedNote;           // owned
  static CMidiDurationEndEvent* m_NoteEnd;  // owned by the played note
};
