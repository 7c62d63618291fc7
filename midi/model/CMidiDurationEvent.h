// CMidiDurationEvent: a channel event with a played and a display duration
// that owns its end event (the closing message, a note-off for notes),
// which sits in the measure of the end time. A negative duration means the
// event has no end event.
//
// Played time and duration changes move the end event and re-sort it in its
// measure; display changes only move it.
#pragma once

#include "midi/model/CMidiEvent.h"

class CMidiDurationEndEvent;

class CMidiDurationEvent : public CMidiEvent {
 public:
  explicit CMidiDurationEvent(unsigned int id);
  // Deletes the end event when it still belongs to this event.
  ~CMidiDurationEvent() override;

  bool IsDurationEvent() const override { return true; }
  long GetDuration(MidiTimeType type) const { return type == MIDI_TIME_DISPLAY ? m_nDisplayDuration : m_nDuration; }
  // The absolute time plus the duration, both of the time type.
  long GetAbsEndTime(MidiTimeType type) const { return GetAbsTime(type) + GetDuration(type); }
  CMidiDurationEndEvent* GetEnd() const { return m_pEnd; }
  int GetEndType() const { return m_nEndType; }

  bool SetTime(long time) override;
  bool SetDisplayTime(long time) override;
  virtual bool SetDuration(long duration);
  virtual bool SetDisplayDuration(long duration);
  bool SetDurations(long played, long display);
  // SetDurations(length, length) for an event whose end event is listed in
  // the event's own measure and stays its end (the caller knows the event
  // asks for no other end): the end takes its times and moves to its place.
  void SetDurationsMovingEnd(long length);
  // Stores both durations and nothing else: the end event is neither made,
  // moved nor dropped (the caller places it).
  void StoreDurations(long played, long display) {
    m_nDuration = played;
    m_nDisplayDuration = display;
  }
  // Stores time and duration without comparing, then moves the end event.
  void ForceUpdateEndEvent(long time, long duration);
  // Makes end this event's end event, at the end times, in this event's
  // measure when it is in none.
  void SetEnd(CMidiDurationEndEvent* end);
  // A new end event for this event (not yet attached).
  CMidiDurationEndEvent* CreateEnd();
  // Takes the end event out of its measure and deletes it.
  void RemoveEnd();
  // Creates or removes the end event as the event's place asks.
  virtual void UpdateEndEvent();
  // The closing message's bytes, written for the end event.
  virtual bool WriteEnd(CMidiFileHelper* buffer, MidiTimeType type) = 0;

  bool InsertSelfToMeasure(CMidiMeasure* measure) override;
  bool RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) override;
  // The duration column as bars:beats:ticks.
  CString GetParamString(int index, MidiTimeType type) const override;

  // Only the end event's destructor calls it.
  void ForgetEnd(const CMidiDurationEndEvent* end);

 protected:
  void SetEndType(int type) { m_nEndType = type; }
  // Puts the end event at the end times and, in a measure, in its place.
  void PlaceEnd();

 private:
  int m_nEndType;
  CMidiDurationEndEvent* m_pEnd;  // owned
  long m_nDuration;
  long m_nDisplayDuration;
};
