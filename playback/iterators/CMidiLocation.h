// CMidiLocation: a position reached by a MIDI iterator: the event, the
// measure in which it is played when that is not the event's own measure (a
// bar that repeats the previous bar plays that bar's events), and the index
// of the event's next short message to send. A location with a measure and
// no event is a jump marker: the bar reached by a jump of the playback
// order. A value type, copied freely.
#pragma once

class CMidiMeasure;
class CMidiPart;
class CMidiTrackEvent;

class CMidiLocation {
 public:
  CMidiLocation() = default;
  CMidiLocation(CMidiTrackEvent* event, int index) { Set(event, index); }

  // Measure none; whether the event is set.
  bool Set(CMidiTrackEvent* event, int index);
  // The measure is kept only for a jump marker or when it is not the
  // event's own; whether the location names an event or a measure.
  bool Set(CMidiTrackEvent* event, CMidiMeasure* measure, int index);
  bool Set(const CMidiLocation& other);

  CMidiTrackEvent* GetEvent() const { return m_pEvent; }
  CMidiMeasure* GetMeasure() const { return m_pMeasure; }
  // 1 for an event just reached, -1 when reached backwards inside a bar;
  // users take its magnitude.
  int GetIndex() const { return m_nIndex; }
  void SetIndex(int index) { m_nIndex = index; }
  bool IsEmpty() const { return m_pEvent == nullptr && m_pMeasure == nullptr; }

  // The stored measure, else the event's own, else null.
  CMidiMeasure* GetPlayingMeasure() const;
  // The part of the stored measure's track, else of the event's track.
  CMidiPart* GetPart() const;
  // With a stored measure: its bar's start + the event's time in its
  // measure; else the event's absolute tick; 0 for neither.
  long GetEventTime() const;

  bool operator==(const CMidiLocation&) const = default;

 private:
  CMidiMeasure* m_pMeasure = nullptr;
  CMidiTrackEvent* m_pEvent = nullptr;
  int m_nIndex = 0;
};
