// CMidiTrackIterator: walks the events of one MIDI track as they sound: bar
// after bar in the part's playback order (repeats, voltas and jumps
// unrolled) or, without an order, in plain bar order; forwards or
// backwards, from any play time or score time.
//
// Each location is an event with its play time (the start of the current
// entry of the order + the event's time in its bar). Where the next bar
// played does not follow the previous one in the model (a jump of the
// order), the walk first stops at a jump marker: a location with that bar's
// measure and no event. Bars whose measure holds no event are passed over
// without a location, except a bar reached by a jump, which gives its
// marker. A bar that repeats the previous bar plays that bar's events, with
// the repeating bar's measure in the location.
//
// The order is shared (owned by the caller) unless the iterator is told to
// own it.
#pragma once

#include <list>

#include "midi/model/CMidiEventChain.h"
#include "playback/iterators/IMidiIterator.h"

class CMidiMeasure;
class CMidiTrack;
class CPlaybackOrder;

class CMidiTrackIterator : public IMidiIterator {
 public:
  CMidiTrackIterator(bool forward, CMidiTrack* track, CPlaybackOrder* order, bool ownsOrder);
  ~CMidiTrackIterator() override;
  CMidiTrackIterator(const CMidiTrackIterator&) = delete;
  CMidiTrackIterator& operator=(const CMidiTrackIterator&) = delete;

  void Reset(MidiTimeType type, long t) override;
  void ResetDir(bool forward, MidiTimeType type, long t) override;
  // From a score time: the bar holding it (with an order, its nearest
  // entry in the direction).
  void ResetScoreTime(MidiTimeType type, long s);
  void ResetDirScoreTime(bool forward, MidiTimeType type, long s);
  bool MoveNext() override;
  CMidiSystem* GetCurrentSystem() const override { return m_pSystem; }
  using IMidiIterator::GetCurrentAbsTime;
  long GetCurrentAbsTime(MidiTimeType type) const override;
  bool IsBefore() const override { return m_bBefore; }
  bool IsAfter() const override { return !m_bBefore && m_pMeasure == nullptr; }
  bool IsForward() const override { return m_bForward; }
  // Exchanges before and after (emptying the location); a valid iterator
  // keeps its location.
  void SetForward(bool forward);

  CMidiTrack* GetTrack() const { return m_pTrack; }
  CPlaybackOrder* GetOrder() const { return m_pOrder; }
  int GetOrderIndex() const { return m_nOrderIndex; }
  // The bar after / before the current one in the walk's direction.
  CMidiSystem* GetNextSystem() const;
  CMidiSystem* GetPrevSystem() const;
  // The bar's measure of this track; while that measure repeats the
  // previous bar, the previous bar's (the bar's own when the walk runs out).
  CMidiMeasure* GetMeasureForSystem(CMidiSystem* bar) const;
  // The order's entry of the bar's score bar, or of the nearest one in the
  // direction; -1 without a score bar.
  int FindNearestOrderSystem(CMidiSystem* bar) const;

 private:
  using Position = CMidiEventChain::const_iterator;

  void ResetFromSystem(MidiTimeType type, long offset);
  bool MoveNextEvent();
  bool MoveNextMeasure();
  bool MovePrevEvent();
  bool MovePrevMeasure();
  // The playback order's entries.
  int OrderSize() const;
  CMidiSystem* OrderSystem(int index) const;
  long OrderStart(int index) const;
  int OrderIndexForTime(long t) const;
  Position EndOf(CMidiMeasure* measure) const;
  Position BeginOf(CMidiMeasure* measure) const;
  // The bar's measure of this track, recorded in locations.
  CMidiMeasure* OwnMeasure() const;

  CMidiTrack* m_pTrack;
  CPlaybackOrder* m_pOrder;
  bool m_bOwnsOrder;
  bool m_bJumped;
  int m_nOrderIndex;
  CMidiSystem* m_pSystem;
  CMidiMeasure* m_pMeasure;
  Position m_Position;
  bool m_bBefore;
  bool m_bForward;
  long m_nSystemTime;
};
