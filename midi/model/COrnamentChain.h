// COrnamentChain: builds the chain of notes that a group plays for one main
// note (ornament notes, the steps of a glissando, the copies of a tremolo).
// It walks a run of the group's added notes: each note the chain needs
// reuses the next note of the run, or, when the run is used up, a new copy
// of its source note is made (identifier from the MIDI root, the source's
// instrument) and listed at that place. Every chain note becomes an
// automatic note of the group (with the pieces of its tie chain), is placed
// in the track and linked after the previous note of the chain; Finish
// deletes what was left of the run.
#pragma once

#include <list>

#include "midi/model/CMidiNoteAddingGroup.h"

class CMidiArticulationGroup;
class CMidiMeasure;
class CMidiNote;
class CMidiTrack;
class CNoteChunk;

class COrnamentChain {
 public:
  typedef CMidiNoteAddingGroup::Position Position;

  // The run [first, end) of the group's added notes; notes go to track.
  COrnamentChain(CMidiNoteAddingGroup* adding, CMidiNoteGroup* group, CMidiTrack* track, Position first,
                 Position end);

  // The next chain note: a copy of source with pitch, placed at start with
  // length and linked after previous (when given) as its next added note.
  CMidiNote* Add(CMidiNote* previous, CMidiNote* source, int pitch, long start, long length);
  // Deletes the rest of the run with the tie chains hanging from it.
  void Finish();
  int GetCount() const { return m_nCount; }

  // Gives a note a new played length from its start (tied notes over the
  // bar lines it crosses); its display duration stays as it was.
  static void SetPlayedLength(CMidiTrack* track, CMidiNote* main, long length);
  // Marks every note of the tie chain that follows note as an automatic
  // note of group.
  static void MarkTieChain(CMidiNote* note, CMidiNoteGroup* group);
  // The MIDI pitch of the staff position one step above (direction 1) or
  // below (-1) the score note, with the ornament's accidental.
  static int GetNeighbourPitch(CNoteChunk* note, int direction, int accidental);
  // The main note of a stem ornament: the MIDI twin of the last note of the
  // group's stem, when the stem is a stem of notes, the twin lies in measure
  // and the group may act on it; else null. scoreNote gets the last note.
  static CMidiNote* GetStemMainNote(CMidiArticulationGroup* group, CMidiMeasure* measure, CNoteChunk*& scoreNote);

 private:
  CMidiNoteAddingGroup* m_pAdding;
  CMidiNoteGroup* m_pGroup;
  CMidiTrack* m_pTrack;
  Position m_Next;
  Position m_End;
  int m_nCount = 0;
};
