// CMidiMeasure: the events of one track in one bar (the twin of a score
// measure), in playback order: by played time, events of one time in the
// order they arrived. The measure owns its events; event times are relative
// to the start of its bar.
//
// What is here is the measure's place in its track and bar and its event
// list with the marks passed down to the events. Note groups, the
// recalculation of dirty measures and instrument usage belong to the
// measure's own members, added with the note groups and instruments.
#pragma once

#include <list>

#include "midi/model/CMidiRangeSelectionObject.h"
#include "midi/model/ILinkedItem.h"

class CMeasure;
class CMidiSystem;
class CMidiTrack;
class CMidiTrackEvent;
class CScoreOperator;

class CMidiMeasure : public CMidiRangeSelectionObject, public ILinkedItem {
 public:
  explicit CMidiMeasure(unsigned int id);
  // Deletes every event.
  ~CMidiMeasure() override;

  CMidiTrack* GetTrack() const { return m_pTrack; }
  void SetTrack(CMidiTrack* track) { m_pTrack = track; }
  CMidiSystem* GetSystem() const { return m_pSystem; }
  void SetSystem(CMidiSystem* system) { m_pSystem = system; }
  CMeasure* GetCorrespondingScoreMeasure() const;
  void SetCorrespondingScoreMeasure(CMeasure* measure);
  CMidiMeasure* GetPrevMeasure() const { return static_cast<CMidiMeasure*>(GetPrevItem()); }
  CMidiMeasure* GetNextMeasure() const { return static_cast<CMidiMeasure*>(GetNextItem()); }

  const std::list<CMidiTrackEvent*>& GetEvents() const { return m_Events; }
  int GetNumEvents() const { return static_cast<int>(m_Events.size()); }
  CMidiTrackEvent* GetEventByID(unsigned int id) const;
  // Puts the event at its place by played time and makes this its measure;
  // nothing when it is already in the list.
  void InsertEvent(CMidiTrackEvent* event);
  // Takes the event out of the list (deleting it when asked); false when it
  // is not in this measure.
  bool RemoveEvent(CMidiTrackEvent* event, bool deleteEvent);
  // Moves the event to its place after its time changed.
  void SortEvent(CMidiTrackEvent* event);
  // Every event leaves through its own RemoveSelfFromMeasure.
  void RemoveAllEvents(bool deleteEvents);

  // A new empty measure of the track in the bar, as an undoable step;
  // answers the bar's measure for the track (null when none was made).
  static CMidiMeasure* OpInsert(CScoreOperator* op, CMidiTrack* track, CMidiSystem* system);

  // Some event is marked for copying.
  bool HasToCopy() const;
  // The measure or some event is selected.
  bool HasSelected() const;
  void HighlightAll(bool self) override;
  void UnhighlightAll(bool self) override;
  // A bar-relative range: the events from start to end, end included.
  void SelectRange(long start, long end, unsigned long mask) override;
  void SelectAll(bool self) override;
  void UnselectAll(bool self) override;
  void ToCopyAll(bool value, bool self) override;
  void SelectedToCopyAll(bool self) override;

 private:
  CMidiMeasure(const CMidiMeasure&) = delete;
  CMidiMeasure& operator=(const CMidiMeasure&) = delete;

  CMidiTrack* m_pTrack;
  CMidiSystem* m_pSystem;
  std::list<CMidiTrackEvent*> m_Events;  // owned
};
