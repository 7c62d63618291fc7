// IMidiNoteGroupTwin: the MIDI note group that plays a spanner or a chord
// mark (a slur's lengthening, a trill's notes, a tempo or velocity ramp, a
// glissando, an arpeggio), as the score model sees it. The MIDI model, which
// sits above, implements it in its note groups; the score object that
// carries the mark reaches its group by casting its linked MIDI object and
// owns it (deletes it with itself).
#pragma once

class CNoteBaseChunk;

class IMidiNoteGroupTwin {
 public:
  virtual ~IMidiNoteGroupTwin() = default;

  // Drops every note of the group.
  virtual void RemoveAllScoreNotes() = 0;
  // Takes the MIDI twin of the score note; nothing for a note without one.
  virtual void InsertScoreNote(CNoteBaseChunk* note) = 0;
  // Marks the measures of the group's notes for the rebuild.
  virtual void MarkAllForRecalculation() = 0;
  // The score chunk's notes changed: the group takes them anew.
  virtual void Reassociate() = 0;
};
