// CMidiEventAddingGroup: the second base of note groups that generate
// events of their own (tempo changes of an accelerando ...). It lists the
// generated (automatic) events in the order of the measures they lie in and
// deletes them: a run of one measure, those of measures the group no longer
// uses, or all. While it deletes, its removing flag is set, so that the
// events' own farewells do not touch the list.
//
// CMidiNormalEventAddingGroup and CMidiArticulationEventAddingGroup join it
// to a plain or an articulation note group.
#pragma once

#include <list>
#include <vector>

#include "midi/model/CMidiArticulationGroup.h"
#include "midi/model/CMidiNoteGroup.h"

class CMidiEventAddingGroup {
 public:
  typedef std::list<CMidiTrackEvent*>::iterator Position;

  CMidiEventAddingGroup() = default;
  // Deletes every generated event.
  virtual ~CMidiEventAddingGroup();
  CMidiEventAddingGroup(const CMidiEventAddingGroup&) = delete;
  CMidiEventAddingGroup& operator=(const CMidiEventAddingGroup&) = delete;

  std::list<CMidiTrackEvent*>& GetAddedEvents() { return m_AddedEvents; }
  bool IsRemoving() const { return m_bRemoving; }
  // The first generated event in the measure, or the end.
  Position GetFirstEventInMeasure(const CMidiMeasure* measure);
  // Just after the run of generated events in the measure, or the end.
  Position GetEndEventInMeasure(const CMidiMeasure* measure);
  // Deletes the events of [first, last) and answers last.
  Position RemoveRange(Position first, Position last);
  // Deletes every generated event whose measure is not in used.
  void RemoveEventsFromUnusedMeasures(const std::vector<CMidiMeasure*>& used);
  void RemoveAddedEvents(const CMidiMeasure* measure);
  void RemoveAddedEvents();
  // A generated event deleted by someone else leaves the list (nothing
  // while the group deletes).
  void OnRemoveAutomaticEvent(CMidiTrackEvent* event);

 private:
  std::list<CMidiTrackEvent*> m_AddedEvents;  // listed, owned by their measures
  bool m_bRemoving = false;
};

class CMidiNormalEventAddingGroup : public CMidiNoteGroup, public CMidiEventAddingGroup {
 public:
  explicit CMidiNormalEventAddingGroup(MidiGroupType type, unsigned int id = MIDI_NO_ID);
  ~CMidiNormalEventAddingGroup() override;

  // The events of measures the group's notes no longer reach.
  void RemoveEventsFromUnusedMeasures();
  void RemoveAutomaticEvent(CMidiTrackEvent* event) override { OnRemoveAutomaticEvent(event); }
};

class CMidiArticulationEventAddingGroup : public CMidiArticulationGroup, public CMidiEventAddingGroup {
 public:
  explicit CMidiArticulationEventAddingGroup(MidiGroupType type, unsigned int id = MIDI_NO_ID);
  ~CMidiArticulationEventAddingGroup() override;

  void RemoveEventsFromUnusedMeasures();
  void RemoveAutomaticEvent(CMidiTrackEvent* event) override { OnRemoveAutomaticEvent(event); }
};
