// CMidiFlatIterator: merges the track iterators of a set of tracks, of one
// part or of the whole MIDI model into one stream of locations in play-time
// order, forwards or backwards. Its current location is always that of its
// front track iterator (the first one forwards, the last one backwards);
// the others hold the next location of their track.
//
// At equal times the order is MidiIteratorComparer's: the track with the
// smaller absolute number first across parts; within a part the earlier
// playback-order entry (or bar), a jump marker before events, then the
// smaller track number. At a jump of a part's playback order the part's
// tracks pass the jump together and one marker is reported for the part.
//
// Each part's tracks share that part's playback order (null: bar order);
// the orders are deleted with the iterator when it owns them.
#pragma once

#include <vector>

#include "playback/iterators/CMidiTrackIterator.h"

class CMidi;
class CMidiPart;
class CMidiTrack;
class CPlaybackOrder;

// Orders two track iterators for the merge (a strict weak order).
class MidiIteratorComparer {
 public:
  explicit MidiIteratorComparer(MidiTimeType type) : m_Type(type) {}
  bool operator()(const CMidiTrackIterator* a, const CMidiTrackIterator* b) const;

 private:
  MidiTimeType m_Type;
};

// Played time alone.
bool MidiIteratorComparerOnlyTime(const CMidiTrackIterator* a, const CMidiTrackIterator* b);

class CMidiFlatIterator : public IMidiIterator {
 public:
  CMidiFlatIterator(bool forward, bool ownsOrders);
  // One iterator per track, each with the given order.
  CMidiFlatIterator(bool forward, const std::vector<CMidiTrack*>& tracks, CPlaybackOrder* order, bool ownsOrders);
  // One iterator per track; with useOrder each part's own playback order,
  // made once per part and owned.
  CMidiFlatIterator(bool forward, const std::vector<CMidiTrack*>& tracks, bool useOrder);
  // The part's tracks (tempo track included), with the given order.
  CMidiFlatIterator(bool forward, CMidiPart* part, CPlaybackOrder* order, bool ownsOrders);
  // Every track of every part; with useOrder each part's playback order,
  // owned.
  CMidiFlatIterator(bool forward, CMidi* midi, bool useOrder);
  ~CMidiFlatIterator() override;
  CMidiFlatIterator(const CMidiFlatIterator&) = delete;
  CMidiFlatIterator& operator=(const CMidiFlatIterator&) = delete;

  CMidiTrackIterator* Front() const;
  const std::vector<CMidiTrackIterator*>& GetIterators() const { return m_Iterators; }
  CPlaybackOrder* GetOrderForPart(int part) const;

  void Reset(MidiTimeType type, long t) override;
  // Per part (by the part's index; part 0 for a track without part).
  void Reset(MidiTimeType type, const std::vector<long>& times);
  void ResetDir(bool forward, MidiTimeType type, long t) override;
  void ResetDir(bool forward, MidiTimeType type, const std::vector<long>& times);
  void ResetScoreTime(MidiTimeType type, long s);
  void ResetScoreTime(MidiTimeType type, const std::vector<long>& times);
  void ResetDirScoreTime(bool forward, MidiTimeType type, long s);
  void ResetDirScoreTime(bool forward, MidiTimeType type, const std::vector<long>& times);
  bool MoveNext() override;
  CMidiSystem* GetCurrentSystem() const override;
  using IMidiIterator::GetCurrentAbsTime;
  long GetCurrentAbsTime(MidiTimeType type) const override;
  bool IsBefore() const override;
  bool IsAfter() const override;
  bool IsForward() const override { return m_bForward; }
  // Turns round: the front keeps the location just reached, every other
  // iterator moves to its next location in the new direction.
  void SetForward(bool forward);
  // Stable sort by MidiIteratorComparer.
  void Sort();

  // A track joins at the current time (its part's order made when missing
  // and the orders are owned).
  void InsertTrack(CMidiTrack* track);
  void InsertIterator(CMidiTrackIterator* iterator);
  // The track's iterator goes; the stream goes on with the others.
  void OnTrackRemoved(CMidiTrack* track);
  // Iterators standing on the event move past it.
  void OnEventRemoved(CMidiTrackEvent* event);

 private:
  // The part's index, growing the orders to hold it.
  int PartSlot(CMidiTrack* track);
  void AddTrack(CMidiTrack* track, CPlaybackOrder* order);
  void TakeOrdersOf(const std::vector<CMidiTrack*>& tracks, bool useOrder);
  // Each iterator's time from times by its part.
  static long TimeFor(const CMidiTrackIterator* iterator, const std::vector<long>& times);
  void AfterReset();
  // Moves on unless the front is valid, then copies its location.
  void Settle();

  std::vector<CMidiTrackIterator*> m_Iterators;  // owned
  MidiTimeType m_TimeType;
  std::vector<CPlaybackOrder*> m_Orders;
  bool m_bOwnsOrders;
  bool m_bForward;
};
