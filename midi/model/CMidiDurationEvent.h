// CMidiDurationEvent: a channel event with a played and a display duration
// that owns its end event (the closing message, a note-off for notes),
// which sits in the measure of the end time. A negative duration means the
// event has no end event.
//
// Played time and duration changes move the end event and re-sort it in its
// measure; display changes only move it.
#pragma once

#include <algorithm>
#include <cstdint>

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
    m_nDuration = HeldDuration(played);
    m_nDisplayDuration = HeldDuration(display);
  }
  // Stores time and duration without comparing, then moves the end event.
  void ForceUpdateEndEvent(long time, long duration);
  // Makes end this event's end event, at the end times, in this event's
  // measure when it is in none.
  void SetEnd(CMidiDurationEndEvent* end);
  // A new end event for this event (not yet attached). Its identifier comes
  // from model when given (it must be the model the event belongs to: a
  // caller that holds it, as a file's read does, spares the walk up to it),
  // otherwise from the event's own model (none outside a model).
  CMidiDurationEndEvent* CreateEnd(CMidi* model = nullptr);
  // SetEnd(CreateEnd()) for an event without an end. An event listed last
  // in its measure, as a file's read lists most of its notes, has the new
  // end listed straight behind it (CMidiMeasure::AppendEndBehindLast),
  // where SetEnd would place it, without SetEnd's general steps.
  // The end's identifier is CreateEnd's (model as there).
  void TakeNewEnd(CMidi* model = nullptr);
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
  // The end event's status (a byte, as every event's status is).
  void SetEndType(int type) { m_nEndType = static_cast<unsigned char>(type); }
  // Puts the end event at the end times and, in a measure, in its place.
  void PlaceEnd();

 private:
  // A duration as stored: in 32 bits, held to that range as the times are
  // (CMidiTrackEvent), so that the end event's times, which are kept in 32
  // bits too, stay the event's times plus its durations.
  static std::int32_t HeldDuration(long duration) {
    return static_cast<std::int32_t>(std::clamp(duration, long{INT32_MIN}, long{INT32_MAX}));
  }

  CMidiDurationEndEvent* m_pEnd;  // owned
  // The durations in 32 bits and the end's status in a byte, after the
  // pointer: the event ends 7 bytes short of its next 8, where a note puts
  // its pitch, velocities and voice, and a note is 32 bytes smaller.
  std::int32_t m_nDuration;
  std::int32_t m_nDisplayDuration;
  unsigned char m_nEndType;
};
