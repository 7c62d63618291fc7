/*
 * Merges per-track iterators by keeping them in a vector sorted by time and stepping only the
 * front one, so no combined event list is built. The constructors fill the vector and the table of
 * orders by part. A reset then positions every iterator, sorts them and caches the front's
 * location, and MoveNext goes on from there. The vector stays ascending in both directions;
 * m_bForward decides which end is the front, so it must change together with the direction of the
 * iterators. Comparisons use m_TimeType, which each reset replaces.
 */
#include "playback/iterators/CMidiFlatIterator.h"

#include <algorithm>
#include <set>

#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/ReSortElement.h"
#include "score-model/structure/CPlaybackOrder.h"

namespace {

CMidiPart* PartOf(const CMidiTrackIterator* iterator) {
  return iterator->GetTrack() == nullptr ? nullptr : iterator->GetTrack()->GetPart();
}

int TrackNumber(const CMidiTrackIterator* iterator) {
  return iterator->GetTrack() == nullptr ? 0 : iterator->GetTrack()->GetAbsTrackNo();
}

}  // namespace

bool MidiIteratorComparer::operator()(const CMidiTrackIterator* a, const CMidiTrackIterator* b) const {
  long ta = a->GetCurrentAbsTime(m_Type), tb = b->GetCurrentAbsTime(m_Type);
  if (ta != tb) return ta < tb;
  if (PartOf(a) != PartOf(b)) return TrackNumber(a) < TrackNumber(b);
  // Order entries, bars and markers count only while both iterators are valid; otherwise equal
  // times within a part fall through to the track number.
  if (a->IsValid() && b->IsValid()) {
    if (a->GetOrder() != nullptr) {
      int ib = b->GetOrder() != nullptr ? b->GetOrderIndex() : -1;
      if (a->GetOrderIndex() != ib) return a->GetOrderIndex() < ib;
    } else if (a->GetCurrentSystem() != nullptr && b->GetCurrentSystem() != nullptr) {
      // Without a playback order the bar index takes its place: when the end of bar 3 and the
      // start of bar 4 share a tick, the iterator in bar 3 goes first.
      int na = a->GetCurrentSystem()->GetIndex(), nb = b->GetCurrentSystem()->GetIndex();
      if (na != nb) return na < nb;
    }
    // A jump marker before the events of its time.
    bool markerA = a->GetLocation().GetEvent() == nullptr, markerB = b->GetLocation().GetEvent() == nullptr;
    if (markerA != markerB) return markerA;
  }
  return TrackNumber(a) < TrackNumber(b);
}

// Leaves ties undecided on purpose: SetForward relies on a stable sort keeping its reversed
// sequence among equal times.
bool MidiIteratorComparerOnlyTime(const CMidiTrackIterator* a, const CMidiTrackIterator* b) {
  return a->GetCurrentAbsTime() < b->GetCurrentAbsTime();
}

CMidiFlatIterator::CMidiFlatIterator(bool forward, bool ownsOrders)
    : m_TimeType(MIDI_TIME_PLAYED), m_bOwnsOrders(ownsOrders), m_bForward(forward) {}

CMidiFlatIterator::CMidiFlatIterator(bool forward, const std::vector<CMidiTrack*>& tracks, CPlaybackOrder* order,
                                     bool ownsOrders)
    : CMidiFlatIterator(forward, ownsOrders) {
  for (CMidiTrack* track : tracks) {
    // The same order goes into the slot of every part that occurs in the tracks, so one pointer
    // may stand in several slots.
    m_Orders[static_cast<size_t>(PartSlot(track))] = order;
    AddTrack(track, order);
  }
}

CMidiFlatIterator::CMidiFlatIterator(bool forward, const std::vector<CMidiTrack*>& tracks, bool useOrder)
    : CMidiFlatIterator(forward, true) {
  TakeOrdersOf(tracks, useOrder);
}

CMidiFlatIterator::CMidiFlatIterator(bool forward, CMidiPart* part, CPlaybackOrder* order, bool ownsOrders)
    : CMidiFlatIterator(forward, ownsOrders) {
  if (part == nullptr) return;
  for (int i = 0; i < part->GetNumTracks(false); ++i) {
    CMidiTrack* track = part->GetTrack(static_cast<unsigned int>(i));
    m_Orders[static_cast<size_t>(PartSlot(track))] = order;
    AddTrack(track, order);
  }
}

CMidiFlatIterator::CMidiFlatIterator(bool forward, CMidi* midi, bool useOrder) : CMidiFlatIterator(forward, true) {
  std::vector<CMidiTrack*> tracks;
  for (int p = 0; midi != nullptr && p < midi->GetNumParts(); ++p) {
    CMidiPart* part = midi->GetPart(p);
    for (int i = 0; i < part->GetNumTracks(false); ++i) tracks.push_back(part->GetTrack(static_cast<unsigned int>(i)));
  }
  TakeOrdersOf(tracks, useOrder);
}

CMidiFlatIterator::~CMidiFlatIterator() {
  // The iterators go first because they were built with pointers to the orders deleted below.
  for (CMidiTrackIterator* iterator : m_Iterators) delete iterator;
  if (m_bOwnsOrders) {
    // One order may serve several parts.
    std::set<CPlaybackOrder*> orders(m_Orders.begin(), m_Orders.end());
    for (CPlaybackOrder* order : orders) delete order;
  }
}

void CMidiFlatIterator::TakeOrdersOf(const std::vector<CMidiTrack*>& tracks, bool useOrder) {
  for (CMidiTrack* track : tracks) {
    int slot = PartSlot(track);
    CMidiPart* part = track->GetPart();
    // The slot doubles as a cache: the part's first track fetches the order, and its later tracks
    // find it there and share it.
    if (useOrder && part != nullptr && m_Orders[static_cast<size_t>(slot)] == nullptr)
      m_Orders[static_cast<size_t>(slot)] = part->GetPlaybackOrder();
    AddTrack(track, m_Orders[static_cast<size_t>(slot)]);
  }
}

int CMidiFlatIterator::PartSlot(CMidiTrack* track) {
  CMidiPart* part = track == nullptr ? nullptr : track->GetPart();
  // A missing part and a negative index both map to slot 0, so such tracks share the order of part
  // 0. Growing fills new slots with null: index 3 on an empty table gives four slots.
  int index = part == nullptr ? 0 : std::max(part->GetIndex(), 0);
  if (static_cast<int>(m_Orders.size()) <= index) m_Orders.resize(static_cast<size_t>(index) + 1, nullptr);
  return index;
}

void CMidiFlatIterator::AddTrack(CMidiTrack* track, CPlaybackOrder* order) {
  m_Iterators.push_back(new CMidiTrackIterator(m_bForward, track, order, false));
}

CMidiTrackIterator* CMidiFlatIterator::Front() const {
  if (m_Iterators.empty()) return nullptr;
  return m_bForward ? m_Iterators.front() : m_Iterators.back();
}

CPlaybackOrder* CMidiFlatIterator::GetOrderForPart(int part) const {
  if (part < 0 || part >= static_cast<int>(m_Orders.size())) return nullptr;
  return m_Orders[static_cast<size_t>(part)];
}

// With no iterators the stream counts as finished: IsAfter is true, IsBefore is false, and the
// current time is the extreme that lies ahead in the direction of travel.
bool CMidiFlatIterator::IsAfter() const { return m_Iterators.empty() || Front()->IsAfter(); }

bool CMidiFlatIterator::IsBefore() const { return !m_Iterators.empty() && Front()->IsBefore(); }

long CMidiFlatIterator::GetCurrentAbsTime(MidiTimeType type) const {
  if (m_Iterators.empty()) return m_bForward ? MIDI_ITERATOR_TIME_MAX : MIDI_ITERATOR_TIME_MIN;
  return Front()->GetCurrentAbsTime(type);
}

CMidiSystem* CMidiFlatIterator::GetCurrentSystem() const {
  return m_Iterators.empty() ? nullptr : Front()->GetCurrentSystem();
}

void CMidiFlatIterator::Sort() {
  std::stable_sort(m_Iterators.begin(), m_Iterators.end(), MidiIteratorComparer(m_TimeType));
}

// Ends every reset. Sorting must come first, since the front is known only afterwards. Unlike
// Settle it does not step, so after a reset the front may still be before its first location until
// MoveNext is called.
void CMidiFlatIterator::AfterReset() {
  Sort();
  m_Location = m_Iterators.empty() ? CMidiLocation() : Front()->GetLocation();
}

// A part beyond the end of times takes the first entry, and an empty list gives 0. With times {0,
// 480}, part 1 gets 480 and part 2 gets 0.
long CMidiFlatIterator::TimeFor(const CMidiTrackIterator* iterator, const std::vector<long>& times) {
  CMidiPart* part = PartOf(iterator);
  size_t index = part == nullptr ? 0 : static_cast<size_t>(std::max(part->GetIndex(), 0));
  if (index < times.size()) return times[index];
  return times.empty() ? 0 : times.front();
}

void CMidiFlatIterator::Reset(MidiTimeType type, long t) {
  // Set before AfterReset, whose sort compares in this time type.
  m_TimeType = type;
  for (CMidiTrackIterator* iterator : m_Iterators) iterator->Reset(type, t);
  AfterReset();
}

void CMidiFlatIterator::Reset(MidiTimeType type, const std::vector<long>& times) {
  m_TimeType = type;
  for (CMidiTrackIterator* iterator : m_Iterators) iterator->Reset(type, TimeFor(iterator, times));
  AfterReset();
}

void CMidiFlatIterator::ResetDir(bool forward, MidiTimeType type, long t) {
  m_TimeType = type;
  for (CMidiTrackIterator* iterator : m_Iterators) iterator->ResetDir(forward, type, t);
  // Must precede AfterReset, because Front picks the head or the tail of the vector by this flag.
  m_bForward = forward;
  AfterReset();
}

void CMidiFlatIterator::ResetDir(bool forward, MidiTimeType type, const std::vector<long>& times) {
  m_TimeType = type;
  for (CMidiTrackIterator* iterator : m_Iterators) iterator->ResetDir(forward, type, TimeFor(iterator, times));
  m_bForward = forward;
  AfterReset();
}

void CMidiFlatIterator::ResetScoreTime(MidiTimeType type, long s) {
  m_TimeType = type;
  for (CMidiTrackIterator* iterator : m_Iterators) iterator->ResetScoreTime(type, s);
  AfterReset();
}

void CMidiFlatIterator::ResetScoreTime(MidiTimeType type, const std::vector<long>& times) {
  m_TimeType = type;
  for (CMidiTrackIterator* iterator : m_Iterators) iterator->ResetScoreTime(type, TimeFor(iterator, times));
  AfterReset();
}

void CMidiFlatIterator::ResetDirScoreTime(bool forward, MidiTimeType type, long s) {
  m_TimeType = type;
  for (CMidiTrackIterator* iterator : m_Iterators) iterator->ResetDirScoreTime(forward, type, s);
  m_bForward = forward;
  AfterReset();
}

void CMidiFlatIterator::ResetDirScoreTime(bool forward, MidiTimeType type, const std::vector<long>& times) {
  m_TimeType = type;
  for (CMidiTrackIterator* iterator : m_Iterators)
    iterator->ResetDirScoreTime(forward, type, TimeFor(iterator, times));
  m_bForward = forward;
  AfterReset();
}

// Steps the front iterator, puts it back in its sorted place and repeats while the new front is
// still before its first location, so the first call after a reset can step several tracks. The
// result is false once the front has run past the end, or when there are no iterators.
bool CMidiFlatIterator::MoveNext() {
  if (m_Iterators.empty()) return false;
  MidiIteratorComparer less(m_TimeType);
  do {
    Front()->MoveNext();
    auto front = m_bForward ? m_Iterators.begin() : std::prev(m_Iterators.end());
    // Only the stepped iterator can be out of place, so it alone is moved. With times 0, 240, 480
    // forwards, a front stepping from 0 to 360 lands between the other two, and the one at 240
    // becomes the front.
    ReSortElement(m_Iterators.begin(), m_Iterators.end(), front, less);
  } while (Front()->IsBefore());
  CMidiTrackIterator* front = Front();
  m_Location = front->GetLocation();
  if (m_Location.GetEvent() == nullptr) {
    // The whole part passes the jump (or the end) together: one marker.
    CMidiPart* part = PartOf(front);
    for (CMidiTrackIterator* other : m_Iterators)
      if (other != front && PartOf(other) == part) other->MoveNext();
    // The others have moved, so they are sorted again without the front, which must stay in place
    // to remain the iterator whose marker is reported. With three tracks this sorts elements 1 and
    // 2 forwards, 0 and 1 backwards.
    if (m_Iterators.size() > 1) {
      auto first = m_bForward ? std::next(m_Iterators.begin()) : m_Iterators.begin();
      auto last = m_bForward ? m_Iterators.end() : std::prev(m_Iterators.end());
      std::stable_sort(first, last, less);
    }
  }
  return !front->IsAfter();
}

void CMidiFlatIterator::SetForward(bool forward) {
  if (forward != m_bForward && !m_Iterators.empty()) {
    CMidiTrackIterator* front = Front();
    for (CMidiTrackIterator* iterator : m_Iterators) {
      iterator->SetForward(forward);
      if (iterator != front) iterator->MoveNext();
    }
    // Reversing carries the old front to the other end, where the new direction looks for it: A,
    // B, C forwards becomes C, B, A, and A is the backward front. The stable sort by time alone
    // then keeps A last among equal times; the full comparer could put another track there.
    std::reverse(m_Iterators.begin(), m_Iterators.end());
    m_bForward = forward;
    std::stable_sort(m_Iterators.begin(), m_Iterators.end(), MidiIteratorComparerOnlyTime);
    return;
  }
  m_bForward = forward;
}

void CMidiFlatIterator::InsertTrack(CMidiTrack* track) {
  // Called first because it grows m_Orders, which the lines below index.
  int slot = PartSlot(track);
  CMidiPart* part = track == nullptr ? nullptr : track->GetPart();
  // An order is fetched only when the destructor will delete it; otherwise the track joins with
  // whatever the slot holds, possibly null.
  if (m_Orders[static_cast<size_t>(slot)] == nullptr && m_bOwnsOrders && part != nullptr)
    m_Orders[static_cast<size_t>(slot)] = part->GetPlaybackOrder();
  InsertIterator(new CMidiTrackIterator(m_bForward, track, m_Orders[static_cast<size_t>(slot)], false));
}

void CMidiFlatIterator::InsertIterator(CMidiTrackIterator* iterator) {
  // Read before the push: backwards the new iterator would itself be the front, and its time is
  // not set yet.
  long now = GetCurrentAbsTime();
  m_Iterators.push_back(iterator);
  iterator->Reset(m_TimeType, now);
  Sort();
  Settle();
}

// Restores the rule that m_Location matches the front after the set of iterators or their
// positions changed outside MoveNext.
void CMidiFlatIterator::Settle() {
  if (m_Iterators.empty()) {
    m_Location = CMidiLocation();
    return;
  }
  if (!Front()->IsValid()) MoveNext();
  m_Location = Front()->GetLocation();
}

void CMidiFlatIterator::OnTrackRemoved(CMidiTrack* track) {
  auto it = std::find_if(m_Iterators.begin(), m_Iterators.end(),
                         [track](const CMidiTrackIterator* i) { return i->GetTrack() == track; });
  if (it == m_Iterators.end()) return;
  delete *it;
  // Erasing keeps the rest in order, so no sort is needed before Settle picks the new front.
  m_Iterators.erase(it);
  Settle();
}

void CMidiFlatIterator::OnEventRemoved(CMidiTrackEvent* event) {
  // Several iterators may stand on the event, so all are checked. Each may then be out of place,
  // which calls for a full sort, and Settle replaces the cached location that could still name the
  // event.
  for (CMidiTrackIterator* iterator : m_Iterators)
    if (iterator->GetLocation().GetEvent() == event) iterator->MoveNext();
  Sort();
  Settle();
}
