/*
 * Orders play locations for sorting. Both comparers first settle locations without an event
 * through NullRule, then compare times, and differ only in whether the track number comes before
 * the rank key.
 */
#include "playback/iterators/MidiLocationComparers.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CMidiTrackEvent.h"
#include "midi/model/MidiComparers.h"
#include "playback/iterators/CMidiLocation.h"

namespace {

// A location with an event goes first; -1 when both have one (the caller
// goes on comparing).
int NullRule(const CMidiLocation& a, const CMidiLocation& b) {
  if (a.GetEvent() != nullptr && b.GetEvent() != nullptr) return -1;
  // 0 also covers two locations without events, so neither goes before the other, as a strict weak
  // ordering requires.
  return a.GetEvent() != nullptr ? 1 : 0;
}

int LocationTrackNumber(const CMidiTrackEvent* event) {
  CMidiTrack* track = event->GetTrack();
  // An event without a track sorts ahead of track 0.
  return track == nullptr ? -1 : track->GetAbsTrackNo();
}

}  // namespace

bool MidiTrackPlayLocationComparer(const CMidiLocation& a, const CMidiLocation& b) {
  int rule = NullRule(a, b);
  if (rule >= 0) return rule == 1;
  long timeA = a.GetEventTime(), timeB = b.GetEventTime();
  if (timeA != timeB) return timeA < timeB;
  return MidiEventRankKey(a.GetEvent()) < MidiEventRankKey(b.GetEvent());
}

bool MidiTrackPlayLocationComparerForWriting(const CMidiLocation& a, const CMidiLocation& b) {
  int rule = NullRule(a, b);
  if (rule >= 0) return rule == 1;
  long timeA = a.GetEventTime(), timeB = b.GetEventTime();
  if (timeA != timeB) return timeA < timeB;
  int trackA = LocationTrackNumber(a.GetEvent()), trackB = LocationTrackNumber(b.GetEvent());
  // At one tick, a note start on track 0 thus precedes a note end on track 1, which the play order
  // would put first.
  if (trackA != trackB) return trackA < trackB;
  return MidiEventRankKey(a.GetEvent()) < MidiEventRankKey(b.GetEvent());
}
