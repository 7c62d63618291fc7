// CMidiNoteGroup: a group of MIDI notes whose playback one score mark shapes
// (a tempo or velocity ramp, an accent, a changed length, staggered starts,
// ornament notes). The score object that carries the mark owns the group.
// A group knows the notes it acts on (kept in time order) and the measures
// it is registered with (sorted, no duplicates); each registered measure
// lists the group, and a measure's rebuild calls RecalculateGroup of its
// groups in the order of their kind, then of their start.
//
// Membership is a handshake: a note and a group always join and leave on
// both sides, whichever side the call started on; a group registers with a
// measure as soon as it has a note there and leaves it when its last note
// there goes.
#pragma once

#include <list>
#include <vector>

#include "score-base/midi-link/CMidiObject.h"
#include "score-model/elements/IMidiNoteGroupTwin.h"

class CMidiMeasure;
class CMidiNote;
class CMidiTrackEvent;

// The kinds of note group; the value orders their application. Playback
// styles use 19 to 21.
typedef int MidiGroupType;
const MidiGroupType MIDI_GROUP_VELOCITY_AS_MOD = 0;
const MidiGroupType MIDI_GROUP_ACCELERANDO = 1;
const MidiGroupType MIDI_GROUP_FERMATA = 2;
const MidiGroupType MIDI_GROUP_CRESCENDO = 3;
const MidiGroupType MIDI_GROUP_SFORZANDO = 4;
const MidiGroupType MIDI_GROUP_SFORZANDO_MORE = 5;
const MidiGroupType MIDI_GROUP_STRONG_ACCENT = 6;
const MidiGroupType MIDI_GROUP_ACCENT = 7;
const MidiGroupType MIDI_GROUP_STACCATO = 8;
const MidiGroupType MIDI_GROUP_TENUTO = 9;
const MidiGroupType MIDI_GROUP_SLUR = 10;
const MidiGroupType MIDI_GROUP_ARPEGGIO = 11;
const MidiGroupType MIDI_GROUP_GLISSANDO = 12;
const MidiGroupType MIDI_GROUP_TRILL = 13;
const MidiGroupType MIDI_GROUP_INVERTED_MORDENT = 14;
const MidiGroupType MIDI_GROUP_MORDENT = 15;
const MidiGroupType MIDI_GROUP_TREMOLO = 16;
const MidiGroupType MIDI_GROUP_ALT_TREMOLO = 17;
const MidiGroupType MIDI_GROUP_TURN = 18;
const MidiGroupType MIDI_GROUP_STYLE = 19;
const MidiGroupType MIDI_GROUP_SWING = 20;
const MidiGroupType MIDI_GROUP_RANDOM = 21;

class CMidiNoteGroup : public CMidiObject, public IMidiNoteGroupTwin {
 public:
  // Groups owned by score objects use no identifier.
  explicit CMidiNoteGroup(MidiGroupType type, unsigned int id = MIDI_NO_ID);
  // Leaves every note and every measure.
  ~CMidiNoteGroup() override;
  CMidiNoteGroup(const CMidiNoteGroup&) = delete;
  CMidiNoteGroup& operator=(const CMidiNoteGroup&) = delete;

  MidiGroupType GetGroupType() const { return m_nType; }
  // The family of a kind: 0 tempo (below 3), 1 velocity (below 8), 2 length
  // (below 11), 3 arpeggio (11), 4 ornament (below 20), 5 otherwise.
  static int GetMetaType(MidiGroupType type);
  int GetMetaType() const { return GetMetaType(m_nType); }
  const std::list<CMidiNote*>& GetNotes() const { return m_Notes; }
  const std::vector<CMidiMeasure*>& GetMeasures() const { return m_Measures; }

  // Clears the group's own link to its score object only.
  CScoreSyncObject* DetachCorrespondingScoreObject() override;

  // The measures of the notes, in list order, each run of one measure once.
  virtual void GetUsedMeasures(std::vector<CMidiMeasure*>& measures) const;
  // Leaves the measures it no longer uses and registers with those it does.
  virtual void Reassociate();
  // Joins note and group on both sides; true when the call went through the
  // note. A note without measure does not enter the group's list.
  virtual bool InsertNote(CMidiNote* note);
  // Leaves both sides; a measure without notes of the group left is left.
  virtual bool RemoveNote(CMidiNote* note);
  void RemoveAllNotes();
  // The score's hand-over of the notes a mark spans.
  void RemoveAllScoreNotes() override { RemoveAllNotes(); }
  void InsertScoreNote(CNoteBaseChunk* note) override;
  // An event the group generated is being deleted by someone else.
  virtual void RemoveAutomaticEvent(CMidiTrackEvent*) {}
  // Applies the group to the notes of the measure.
  virtual void RecalculateGroup(CMidiMeasure* measure) = 0;
  // Marks the measure of every note for the rebuild (once per run).
  void MarkAllForRecalculation() override;
  virtual void MarkMeasureForRecalculation(CMidiMeasure* measure);
  // The absolute played time of the first note; 0 without notes.
  virtual long GetAbsStartTime() const;

  bool HasNotesOnMeasure(const CMidiMeasure* measure) const;
  // The measure side of the registration: false when nothing changed here
  // (the measure already listed); otherwise the measure takes the group too.
  bool AddMeasureAssociation(CMidiMeasure* measure);
  bool RemoveMeasureAssociation(CMidiMeasure* measure);
  void RemoveAllAssociations();
  void RemoveUnusedAssociations();

  // Whether group may act on a note whose groups are groupsOfNote (in the
  // order they joined): groups other than ornaments always; of several
  // ornaments only the first that joined, a glissando besides any other.
  static bool ApplyGroup(const std::list<CMidiNoteGroup*>& groupsOfNote, CMidiNoteGroup* group);

 protected:
  // The list side of InsertNote, for groups that keep no time order.
  std::list<CMidiNote*>& Notes() { return m_Notes; }

 private:
  std::list<CMidiNote*> m_Notes;           // not owned
  std::vector<CMidiMeasure*> m_Measures;   // not owned
  MidiGroupType m_nType;
};

// The order of groups in a measure: kind, then start.
bool MidiGroupComparer(const CMidiNoteGroup* a, const CMidiNoteGroup* b);
