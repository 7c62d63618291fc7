/*
 * Walks one track bar by bar, keeping in step the current bar, its start in play time
 * (m_nSystemTime) and a position in the event chain of m_pMeasure. A reset that finds a bar parks
 * the position one step short of the wanted event, so the first MoveNext lands on it. Moves within
 * a bar shift the position; at the chain's edge the measure moves enter the next bar and detect
 * jumps. A null m_pMeasure means a fresh start while m_bBefore is set, and the end of the walk
 * once it is cleared.
 */
#include "playback/iterators/CMidiTrackIterator.h"

#include <algorithm>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPlaybackOrder.h"

// No bar is set yet, so MoveNext without a reset starts from the first bar played, or backwards
// from the last.
CMidiTrackIterator::CMidiTrackIterator(bool forward, CMidiTrack* track, CPlaybackOrder* order, bool ownsOrder)
    : m_pTrack(track),
      m_pOrder(order),
      m_bOwnsOrder(ownsOrder),
      m_bJumped(false),
      m_nOrderIndex(-1),
      m_pSystem(nullptr),
      m_pMeasure(nullptr),
      m_bBefore(true),
      m_bForward(forward),
      m_nSystemTime(0) {}

CMidiTrackIterator::~CMidiTrackIterator() {
  if (m_bOwnsOrder) delete m_pOrder;
}

int CMidiTrackIterator::OrderSize() const { return m_pOrder == nullptr ? 0 : m_pOrder->GetSize(); }

CMidiSystem* CMidiTrackIterator::OrderSystem(int index) const {
  return m_pOrder == nullptr ? nullptr : m_pOrder->GetMidiSystem<CMidiSystem>(index);
}

long CMidiTrackIterator::OrderStart(int index) const {
  return m_pOrder == nullptr ? 0 : m_pOrder->GetTimeForSystem<CMidiSystem>(index);
}

int CMidiTrackIterator::OrderIndexForTime(long t) const {
  return m_pOrder == nullptr ? -1 : m_pOrder->FindSystemForTime<CMidiSystem>(t);
}

int CMidiTrackIterator::FindNearestOrderSystem(CMidiSystem* bar) const {
  CSystem* scoreBar = bar == nullptr ? nullptr : bar->GetCorrespondingScoreSystem();
  if (scoreBar == nullptr || m_pOrder == nullptr) return -1;
  return m_pOrder->FindNearestSystem(scoreBar, m_bForward, !m_bForward);
}

// m_Position belongs to the chain of m_pMeasure, which in a repeating bar is not OwnMeasure, so
// compare it only with m_pMeasure's ends.
CMidiTrackIterator::Position CMidiTrackIterator::EndOf(CMidiMeasure* measure) const {
  return measure->GetEvents().end();
}

CMidiTrackIterator::Position CMidiTrackIterator::BeginOf(CMidiMeasure* measure) const {
  return measure->GetEvents().begin();
}

CMidiMeasure* CMidiTrackIterator::OwnMeasure() const {
  return m_pSystem == nullptr ? nullptr : m_pSystem->GetMeasureByTrack(m_pTrack);
}

CMidiMeasure* CMidiTrackIterator::GetMeasureForSystem(CMidiSystem* bar) const {
  if (bar == nullptr) return nullptr;
  CMidiMeasure* own = bar->GetMeasureByTrack(m_pTrack);
  CMidiMeasure* measure = own;
  // Goes back through the model's bars, not the order's, past every repeating measure. If bar 1
  // repeats bar 0, it yields bar 0's measure, whose event at 100 then plays at 480 + 100 = 580.
  while (measure != nullptr) {
    CMeasure* score = measure->GetCorrespondingScoreMeasure();
    if (score == nullptr || !score->IsRepeatLastMeasure()) return measure;
    CMidiSystem* previous = measure->GetSystem() == nullptr ? nullptr : measure->GetSystem()->GetPrevSystem();
    if (previous == nullptr) return own;
    measure = previous->GetMeasureByTrack(m_pTrack);
  }
  return own;
}

CMidiSystem* CMidiTrackIterator::GetNextSystem() const {
  if (m_pOrder != nullptr) {
    if (!m_bForward && m_nOrderIndex <= 0) return nullptr;
    return OrderSystem(m_bForward ? m_nOrderIndex + 1 : m_nOrderIndex - 1);
  }
  if (m_pSystem == nullptr) return nullptr;
  return m_bForward ? m_pSystem->GetNextSystem() : m_pSystem->GetPrevSystem();
}

CMidiSystem* CMidiTrackIterator::GetPrevSystem() const {
  if (m_pOrder != nullptr) {
    if (m_bForward && m_nOrderIndex <= 0) return nullptr;
    return OrderSystem(m_bForward ? m_nOrderIndex - 1 : m_nOrderIndex + 1);
  }
  if (m_pSystem == nullptr) return nullptr;
  return m_bForward ? m_pSystem->GetPrevSystem() : m_pSystem->GetNextSystem();
}

long CMidiTrackIterator::GetCurrentAbsTime(MidiTimeType type) const {
  if (m_bBefore) return m_bForward ? MIDI_ITERATOR_TIME_MIN : MIDI_ITERATOR_TIME_MAX;
  if (m_Location.IsEmpty()) return m_bForward ? MIDI_ITERATOR_TIME_MAX : MIDI_ITERATOR_TIME_MIN;
  // Adds the entry's play start, so one event gets a new time at each pass: at 100 in its bar, it
  // plays at 100 and, in an entry starting at 960, at 1060.
  if (m_Location.GetEvent() != nullptr) return m_nSystemTime + m_Location.GetEvent()->GetTime(type);
  // A jump marker: the bar's start forwards, its end backwards.
  if (m_bForward || m_pSystem == nullptr) return m_nSystemTime;
  // For an entry at 480 lasting 480 this gives 960, the time the forward walk reports for the same
  // jump.
  return m_nSystemTime + m_pSystem->GetMeasureDuration();
}

void CMidiTrackIterator::SetForward(bool forward) {
  if (forward != m_bForward) {
    if (m_bBefore) {
      m_bBefore = false;
      m_pMeasure = nullptr;
      m_Location = CMidiLocation();
    } else if (IsAfter()) {
      // m_pMeasure is already null in the after state, so the next move makes a fresh start in the
      // new direction.
      m_bBefore = true;
      m_Location = CMidiLocation();
    }
  }
  m_bForward = forward;
}

void CMidiTrackIterator::ResetDir(bool forward, MidiTimeType type, long t) {
  m_bForward = forward;
  Reset(type, t);
}

void CMidiTrackIterator::ResetDirScoreTime(bool forward, MidiTimeType type, long s) {
  m_bForward = forward;
  ResetScoreTime(type, s);
}

void CMidiTrackIterator::Reset(MidiTimeType type, long t) {
  m_bBefore = true;
  m_bJumped = false;
  m_pSystem = nullptr;
  CMidiPart* part = m_pTrack == nullptr ? nullptr : m_pTrack->GetPart();
  if (t >= 0) {
    if (m_pOrder != nullptr) {
      // Backwards the time itself is excluded, so t - 1 is looked up: with 480-tick bars, 960
      // selects the bar starting at 480, not the one starting at 960.
      m_nOrderIndex = OrderIndexForTime(m_bForward ? t : t - 1);
      if (m_nOrderIndex >= 0) m_pSystem = OrderSystem(m_nOrderIndex);
    } else if (part != nullptr) {
      m_pSystem = part->GetSystemForTime(t, m_bForward);
    }
  }
  if (m_pSystem == nullptr) {
    m_pMeasure = nullptr;
    m_Location = CMidiLocation();
    m_nSystemTime = 0;
    return;
  }
  m_nSystemTime = m_pOrder != nullptr ? OrderStart(m_nOrderIndex) : m_pSystem->GetStartTime();
  ResetFromSystem(type, t - m_nSystemTime);
}

void CMidiTrackIterator::ResetScoreTime(MidiTimeType type, long s) {
  m_bBefore = true;
  m_bJumped = false;
  m_pSystem = nullptr;
  CMidiPart* part = m_pTrack == nullptr ? nullptr : m_pTrack->GetPart();
  if (s >= 0 && part != nullptr) m_pSystem = part->GetSystemForTime(s, m_bForward);
  if (m_pOrder != nullptr && m_pSystem != nullptr) {
    m_nOrderIndex = FindNearestOrderSystem(m_pSystem);
    m_pSystem = m_nOrderIndex < 0 ? nullptr : OrderSystem(m_nOrderIndex);
  }
  if (m_pSystem == nullptr) {
    m_pMeasure = nullptr;
    m_Location = CMidiLocation();
    m_nSystemTime = 0;
    return;
  }
  m_nSystemTime = m_pOrder != nullptr ? OrderStart(m_nOrderIndex) : m_pSystem->GetStartTime();
  // s is a score time, so the offset counts from the bar's own start, not from m_nSystemTime. In
  // the order 0, 1, 0, 1, 2 with 480-tick bars, s = 1000 is offset 40 in bar 2, whose entry starts
  // at 1920.
  ResetFromSystem(type, s - m_pSystem->GetStartTime());
}

void CMidiTrackIterator::ResetFromSystem(MidiTimeType type, long offset) {
  m_pMeasure = GetMeasureForSystem(m_pSystem);
  CMidiTrackEvent* event = nullptr;
  // Picks the event that the first move will step off: with events at 0 and 240, a forward reset
  // to 240 parks on 0 and MoveNext gives 240.
  if (m_pMeasure != nullptr)
    event = m_bForward ? m_pMeasure->GetLastEventForTime(offset, type) : m_pMeasure->GetNextEventForTime(offset, type);
  if (event != nullptr) {
    m_Position = std::find(BeginOf(m_pMeasure), EndOf(m_pMeasure), event);
    m_Location.Set(event, OwnMeasure(), m_bForward ? 1 : -1);
    return;
  }
  m_Location = CMidiLocation();
  if (m_pMeasure == nullptr) return;
  if (m_pMeasure->GetNumEvents() > 0) {
    // Step one bar against the direction, so that the next move lands on
    // the first event of the bar reset to.
    CMidiSystem* bar = nullptr;
    // Stepping back also lets the next move see a jump. In the order 0, 1, 0 with 480-tick bars
    // and events at 100, a reset to 1000 returns to the entry at 480, and MoveNext gives the
    // marker at 960.
    if (m_pOrder != nullptr) {
      int index = m_bForward ? m_nOrderIndex - 1 : m_nOrderIndex + 1;
      if (index >= 0 && index < OrderSize()) {
        m_nOrderIndex = index;
        bar = OrderSystem(index);
      }
    } else {
      bar = m_bForward ? m_pSystem->GetPrevSystem() : m_pSystem->GetNextSystem();
    }
    m_pSystem = bar;
    if (bar != nullptr) m_nSystemTime = m_pOrder != nullptr ? OrderStart(m_nOrderIndex) : bar->GetStartTime();
  }
  m_pMeasure = GetMeasureForSystem(m_pSystem);
  // At this edge of the chain the next move leaves the bar at once.
  if (m_pMeasure != nullptr) m_Position = m_bForward ? EndOf(m_pMeasure) : BeginOf(m_pMeasure);
}

bool CMidiTrackIterator::MoveNext() { return m_bForward ? MoveNextEvent() : MovePrevEvent(); }

bool CMidiTrackIterator::MoveNextEvent() {
  if (m_pMeasure != nullptr) {
    m_bBefore = false;
    if (m_Position != EndOf(m_pMeasure)) {
      // After a marker the position already stands on the first event of the bar jumped to, which
      // has not been given yet.
      if (!m_bJumped) ++m_Position;
      m_bJumped = false;
      if (m_Position != EndOf(m_pMeasure)) {
        m_Location.Set(*m_Position, OwnMeasure(), 1);
        return true;
      }
    }
  }
  // This is the after state; without the test, a further move would start the walk again.
  if (m_pMeasure == nullptr && !m_bBefore) return false;
  return MoveNextMeasure();
}

bool CMidiTrackIterator::MoveNextMeasure() {
  if ((m_pMeasure == nullptr || m_pSystem == nullptr) && !m_bBefore) return false;
  m_bJumped = false;
  CMidiPart* part = m_pTrack == nullptr ? nullptr : m_pTrack->GetPart();
  do {
    CMidiSystem* previous = m_pSystem;
    bool fresh = m_pMeasure == nullptr || m_pSystem == nullptr;
    // Adds the length of the bar being left, so the sum follows play time through repeats. A fresh
    // start overwrites it below.
    if (m_pSystem != nullptr) m_nSystemTime += m_pSystem->GetMeasureDuration();
    if (m_pOrder != nullptr) {
      if (fresh) {
        m_nOrderIndex = 0;
        m_nSystemTime = OrderStart(0);
      } else {
        ++m_nOrderIndex;
      }
      m_pSystem = m_nOrderIndex < OrderSize() ? OrderSystem(m_nOrderIndex) : nullptr;
      // The model's neighbour decides: bar 1 is followed by bar 2 there, so an entry of bar 0
      // after bar 1 is a jump.
      if (previous != nullptr && m_pSystem != nullptr && previous->GetNextSystem() != m_pSystem) m_bJumped = true;
    } else if (!fresh) {
      m_pSystem = m_pSystem->GetNextSystem();
    } else {
      m_pSystem = part == nullptr ? nullptr : part->GetFirstSystem();
      m_nSystemTime = m_pSystem == nullptr ? 0 : m_pSystem->GetStartTime();
    }
    m_bBefore = false;
    m_pMeasure = GetMeasureForSystem(m_pSystem);
    // A bar without a measure of this track ends the walk just as running out of bars does.
    if (m_pSystem == nullptr || m_pMeasure == nullptr) {
      m_pMeasure = nullptr;
      m_Location = CMidiLocation();
      m_nSystemTime = 0;
      return false;
    }
  } while (!m_bJumped && m_pMeasure->GetNumEvents() == 0);

  m_Position = BeginOf(m_pMeasure);
  // m_bJumped stays set so that MoveNextEvent does not skip the first event. After a jump the
  // chain may be empty, so the position is not read.
  m_Location.Set(m_bJumped ? nullptr : *m_Position, OwnMeasure(), 1);
  return true;
}

bool CMidiTrackIterator::MovePrevEvent() {
  if (m_pMeasure != nullptr) {
    m_bJumped = false;
    m_bBefore = false;
    if (m_Position != BeginOf(m_pMeasure)) {
      // Stepping comes before reading, so after a marker, which leaves the position at the chain's
      // end, this gives the last event.
      --m_Position;
      m_Location.Set(*m_Position, OwnMeasure(), -1);
      return true;
    }
  }
  if (m_pMeasure == nullptr && !m_bBefore) return false;
  return MovePrevMeasure();
}

bool CMidiTrackIterator::MovePrevMeasure() {
  if ((m_pMeasure == nullptr || m_pSystem == nullptr) && !m_bBefore) return false;
  m_bJumped = false;
  CMidiPart* part = m_pTrack == nullptr ? nullptr : m_pTrack->GetPart();
  do {
    CMidiSystem* previous = m_pSystem;
    bool fresh = m_pMeasure == nullptr || m_pSystem == nullptr;
    if (m_pOrder != nullptr) {
      if (fresh) {
        m_nOrderIndex = OrderSize() - 1;
        m_nSystemTime = OrderStart(m_nOrderIndex);
      } else {
        --m_nOrderIndex;
        CMidiSystem* bar = m_nOrderIndex >= 0 ? OrderSystem(m_nOrderIndex) : nullptr;
        // Backwards the length of the bar entered is subtracted, not of the one left: from 960
        // into a 480-tick bar gives 480.
        if (bar != nullptr) m_nSystemTime -= bar->GetMeasureDuration();
      }
      m_pSystem = m_nOrderIndex >= 0 ? OrderSystem(m_nOrderIndex) : nullptr;
      if (previous != nullptr && m_pSystem != nullptr && previous->GetPrevSystem() != m_pSystem) m_bJumped = true;
    } else if (!fresh) {
      m_pSystem = m_pSystem->GetPrevSystem();
      if (m_pSystem != nullptr) m_nSystemTime -= m_pSystem->GetMeasureDuration();
    } else {
      m_pSystem = part == nullptr ? nullptr : part->GetLastSystem();
      m_nSystemTime = m_pSystem == nullptr ? 0 : m_pSystem->GetStartTime();
    }
    m_bBefore = false;
    m_pMeasure = GetMeasureForSystem(m_pSystem);
    if (m_pSystem == nullptr || m_pMeasure == nullptr) {
      m_pMeasure = nullptr;
      m_Location = CMidiLocation();
      m_nSystemTime = 0;
      return false;
    }
  } while (!m_bJumped && m_pMeasure->GetNumEvents() == 0);

  m_Position = EndOf(m_pMeasure);
  if (m_bJumped) {
    m_Location.Set(nullptr, OwnMeasure(), 1);
  } else {
    // Without a jump the loop ends only on a measure with events, so there is one before the end.
    --m_Position;
    m_Location.Set(*m_Position, OwnMeasure(), 1);
  }
  return true;
}
