// IMidiIterator: what the track iterator and the merging iterator share: a
// current location and the walk over play time (ticks of the playback
// order), forwards or backwards.
//
// Before the first move an iterator is "before"; after the last location
// it is "after". Times of those states: before is the smallest time
// forwards and the largest backwards, after the other way round.
#pragma once

#include "midi/model/CMidiTrackEvent.h"
#include "playback/iterators/CMidiLocation.h"

class CMidiSystem;

// The smallest and largest play times an iterator reports.
const long MIDI_ITERATOR_TIME_MIN = -2147483647L - 1;
const long MIDI_ITERATOR_TIME_MAX = 2147483647L;

class IMidiIterator {
 public:
  virtual ~IMidiIterator() = default;

  // Before the first location at or after play time t (forward) or before
  // the last location earlier than t (backward).
  virtual void Reset(MidiTimeType type, long t) = 0;
  virtual void ResetDir(bool forward, MidiTimeType type, long t) = 0;
  // The next location in the current direction; false when there is none.
  virtual bool MoveNext() = 0;
  virtual CMidiSystem* GetCurrentSystem() const = 0;
  // Played time.
  virtual long GetCurrentAbsTime() const { return GetCurrentAbsTime(MIDI_TIME_PLAYED); }
  virtual long GetCurrentAbsTime(MidiTimeType type) const = 0;
  virtual bool IsBefore() const = 0;
  virtual bool IsAfter() const = 0;
  virtual bool IsValid() const { return !IsBefore() && !IsAfter(); }
  virtual bool IsForward() const = 0;

  const CMidiLocation& GetLocation() const { return m_Location; }

 protected:
  CMidiLocation m_Location;
};
