// CPlaybackOrder: a part's bars in the order they are heard, repeats,
// voltas and jumps unrolled. Each entry names a bar, its index in the part
// and how many times the bar had been played before it (its pass).
//
// The play times come from the bars' MIDI twins. The MIDI model sits above
// the score model, so the members that reach the twins are templates over
// the MIDI bar class, instantiated where that class is known (the MIDI
// model, playback): the twin is the bar's linked MIDI object as that class,
// and its length is its GetMeasureDuration().
#pragma once

#include <vector>

#include "score-model/structure/CSystem.h"

class CMidiSystem;

struct PlaybackOrderData {
  int m_nSystemIndex = 0;
  CSystem* m_pSystem = nullptr;
  int m_nPass = 0;
};

class CPlaybackOrder {
 public:
  // Room for 100 entries.
  CPlaybackOrder() { Reset(100); }

  // Empties the order and reserves room for reserve entries.
  void Reset(int reserve);
  void Add(const PlaybackOrderData& data) { m_Order.push_back(data); }
  bool IsEmpty() const { return m_Order.empty(); }
  int GetSize() const { return static_cast<int>(m_Order.size()); }
  // Entry index; it must lie inside the order.
  const PlaybackOrderData& GetAt(int index) const { return m_Order[static_cast<size_t>(index)]; }

  // The first entry holding the bar; -1 when none does.
  int FindSystem(const CSystem* bar) const;
  // The first entry of the bar; for a bar the order does not hold (a part
  // played from a selection), walks outward one bar at a time, a step to the
  // next bar (forward) then a step to the previous bar (backward) per round,
  // and answers the first entry of the bar reached; -1 when both walks
  // leave the part without a hit.
  int FindNearestSystem(CSystem* bar, bool forward, bool backward) const;

  // The MIDI twin of the entry's bar; null for an index outside the order
  // or an entry without a bar or twin.
  template <class TMidiSystem = CMidiSystem>
  TMidiSystem* GetMidiSystem(int index) const {
    if (index < 0 || index >= GetSize()) return nullptr;
    CSystem* bar = m_Order[static_cast<size_t>(index)].m_pSystem;
    return bar != nullptr ? dynamic_cast<TMidiSystem*>(bar->GetCorrespondingMidiObject()) : nullptr;
  }
  // The start of the entry: the lengths of the twins of the entries before
  // it; entries without a twin count 0.
  template <class TMidiSystem = CMidiSystem>
  long GetTimeForSystem(int index) const {
    long time = 0;
    for (int i = 0; i < index && i < GetSize(); ++i) time += DurationOf<TMidiSystem>(i);
    return time;
  }
  // The start of the last entry plus its length; 0 for an empty order.
  template <class TMidiSystem = CMidiSystem>
  long GetTotalTime() const {
    if (IsEmpty()) return 0;
    return GetTimeForSystem<TMidiSystem>(GetSize() - 1) + DurationOf<TMidiSystem>(GetSize() - 1);
  }
  // The last entry whose start is not after t (entry 0 for a t before every
  // start); -1 for an empty order.
  template <class TMidiSystem = CMidiSystem>
  int FindSystemForTime(long t) const {
    if (IsEmpty()) return -1;
    int found = 0;
    long start = 0;
    for (int i = 0; i < GetSize(); ++i) {
      if (start <= t) found = i;
      start += DurationOf<TMidiSystem>(i);
    }
    return found;
  }

 private:
  template <class TMidiSystem>
  long DurationOf(int index) const {
    TMidiSystem* twin = GetMidiSystem<TMidiSystem>(index);
    return twin != nullptr ? twin->GetMeasureDuration() : 0;
  }

  std::vector<PlaybackOrderData> m_Order;
};
