// CMidiNoteAddingGroup: the second base of note groups that generate notes
// of their own (ornament notes, glissando steps, the changed notes of a
// slur ...). It lists the generated (automatic) notes in the order of the
// measures they lie in and deletes them as CMidiEventAddingGroup does its
// events; with ties, each deleted note takes the chain of next tied notes
// hanging from it along, up to the first note that is no generated note.
//
// CMidiNormalNoteAddingGroup and CMidiArticulationNoteAddingGroup join it to
// a plain or an articulation note group.
#pragma once

#include <list>
#include <vector>

#include "midi/model/CMidiArticulationGroup.h"
#include "midi/model/CMidiNoteGroup.h"

class CMidiNoteAddingGroup {
 public:
  typedef std::list<CMidiNote*>::iterator Position;

  CMidiNoteAddingGroup() = default;
  // Deletes every generated note with its tie chain.
  virtual ~CMidiNoteAddingGroup();
  CMidiNoteAddingGroup(const CMidiNoteAddingGroup&) = delete;
  CMidiNoteAddingGroup& operator=(const CMidiNoteAddingGroup&) = delete;

  std::list<CMidiNote*>& GetAddedNotes() { return m_AddedNotes; }
  bool IsRemoving() const { return m_bRemoving; }
  Position GetFirstNoteInMeasure(const CMidiMeasure* measure);
  Position GetEndNoteInMeasure(const CMidiMeasure* measure);
  // Deletes the notes of [first, last) and answers the position after them.
  Position RemoveRange(Position first, Position last, bool withTies);
  void RemoveNotesFromUnusedMeasures(const std::vector<CMidiMeasure*>& used, bool withTies);
  void RemoveAddedNotes(const CMidiMeasure* measure, bool withTies);
  void RemoveAddedNotes(bool withTies);
  // A generated note deleted by someone else leaves the list (nothing while
  // the group deletes, nothing for other events).
  void OnRemoveAutomaticNote(CMidiTrackEvent* event);

 private:
  // Deletes the notes (and with ties their next tied notes), taking from
  // the list whatever of them it still holds.
  void DeleteNotes(const std::vector<CMidiNote*>& notes, bool withTies);

  std::list<CMidiNote*> m_AddedNotes;  // listed, owned by their measures
  bool m_bRemoving = false;
};

class CMidiNormalNoteAddingGroup : public CMidiNoteGroup, public CMidiNoteAddingGroup {
 public:
  explicit CMidiNormalNoteAddingGroup(MidiGroupType type, unsigned int id = MIDI_NO_ID);
  ~CMidiNormalNoteAddingGroup() override;

  void RemoveNotesFromUnusedMeasures(bool withTies);
  void RemoveAutomaticEvent(CMidiTrackEvent* event) override { OnRemoveAutomaticNote(event); }
};

class CMidiArticulationNoteAddingGroup : public CMidiArticulationGroup, public CMidiNoteAddingGroup {
 public:
  explicit CMidiArticulationNoteAddingGroup(MidiGroupType type, unsigned int id = MIDI_NO_ID);
  ~CMidiArticulationNoteAddingGroup() override;

  void RemoveNotesFromUnusedMeasures(bool withTies);
  void RemoveAutomaticEvent(CMidiTrackEvent* event) override { OnRemoveAutomaticNote(event); }
};
