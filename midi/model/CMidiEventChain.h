// CMidiEventChain: the events of one measure in their order, chained through
// the events themselves. Listing an event allocates nothing and walking the
// list touches the events alone: a long file's read makes hundreds of
// thousands of events, and a separate list cell for each would cost one
// more allocation, one more first touch of fresh memory and, when the
// events go, one more wait on memory per event.
//
// It reads as a list of event pointers: bidirectional iterators that stay
// valid while other events come and go (an iterator names its event and its
// list), end() stepping back to the last event, front, back, size in one
// step. An event is in at most one list at a time; only the measure that
// owns the list links and unlinks its events.
#pragma once

#include <cstddef>
#include <iterator>

#include "midi/model/CMidiTrackEvent.h"

class CMidiEventChain {
 public:
  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using iterator_concept = std::bidirectional_iterator_tag;
    using value_type = CMidiTrackEvent*;
    using difference_type = std::ptrdiff_t;
    using pointer = CMidiTrackEvent* const*;
    using reference = CMidiTrackEvent*;

    const_iterator() = default;
    CMidiTrackEvent* operator*() const { return m_pEvent; }
    const_iterator& operator++() {
      m_pEvent = m_pEvent->m_pNextListed;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    // From the end, the last event.
    const_iterator& operator--() {
      m_pEvent = m_pEvent == nullptr ? m_pList->m_pTail : m_pEvent->m_pPrevListed;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator before = *this;
      --*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return m_pEvent == other.m_pEvent && m_pList == other.m_pList; }
    bool operator!=(const const_iterator& other) const { return !(*this == other); }

   private:
    friend class CMidiEventChain;
    const_iterator(const CMidiEventChain* list, CMidiTrackEvent* event) : m_pList(list), m_pEvent(event) {}
    const CMidiEventChain* m_pList = nullptr;
    CMidiTrackEvent* m_pEvent = nullptr;  // null at the end
  };
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using reverse_iterator = const_reverse_iterator;
  using value_type = CMidiTrackEvent*;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = CMidiTrackEvent*;
  using const_reference = CMidiTrackEvent*;

  CMidiEventChain() = default;
  CMidiEventChain(const CMidiEventChain&) = delete;
  CMidiEventChain& operator=(const CMidiEventChain&) = delete;
  // Touches no event: the measure lets its events go first.
  ~CMidiEventChain() = default;

  bool empty() const { return m_nCount == 0; }
  size_type size() const { return m_nCount; }
  CMidiTrackEvent* front() const { return m_pHead; }
  CMidiTrackEvent* back() const { return m_pTail; }
  const_iterator begin() const { return const_iterator(this, m_pHead); }
  const_iterator end() const { return const_iterator(this, nullptr); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  // The place of an event of this list.
  const_iterator At(CMidiTrackEvent* event) const { return const_iterator(this, event); }

  // Links an event that is in no list before place (at the end for end());
  // answers its place.
  iterator insert(const_iterator place, CMidiTrackEvent* event) {
    CMidiTrackEvent* next = place.m_pEvent;
    CMidiTrackEvent* prev = next == nullptr ? m_pTail : next->m_pPrevListed;
    event->m_pPrevListed = prev;
    event->m_pNextListed = next;
    (prev == nullptr ? m_pHead : prev->m_pNextListed) = event;
    (next == nullptr ? m_pTail : next->m_pPrevListed) = event;
    ++m_nCount;
    return At(event);
  }
  void push_back(CMidiTrackEvent* event) { insert(end(), event); }
  // Unlinks the event at place; answers the place after it.
  iterator erase(const_iterator place) {
    CMidiTrackEvent* event = place.m_pEvent;
    CMidiTrackEvent* prev = event->m_pPrevListed;
    CMidiTrackEvent* next = event->m_pNextListed;
    (prev == nullptr ? m_pHead : prev->m_pNextListed) = next;
    (next == nullptr ? m_pTail : next->m_pPrevListed) = prev;
    event->m_pPrevListed = event->m_pNextListed = nullptr;
    --m_nCount;
    return At(next);
  }
  // Takes out at once the first `count` events, which precede `first` (the
  // end for null) and are gone already: neither they nor their links are
  // read, and `first` becomes the front. A measure letting all its events
  // go lets a run of them go this way, without unlinking each.
  void drop_front(CMidiTrackEvent* first, size_type count) {
    if (count == 0) return;
    m_pHead = first;
    if (first == nullptr)
      m_pTail = nullptr;
    else
      first->m_pPrevListed = nullptr;
    m_nCount -= count;
  }
  // Forgets every event at once, reading and writing none: a measure whose
  // events go unread with their memory lets them go this way.
  void forget() {
    m_pHead = m_pTail = nullptr;
    m_nCount = 0;
  }
  // Unlinks every event.
  void clear() {
    for (CMidiTrackEvent* event = m_pHead; event != nullptr;) {
      CMidiTrackEvent* next = event->m_pNextListed;
      event->m_pPrevListed = event->m_pNextListed = nullptr;
      event = next;
    }
    m_pHead = m_pTail = nullptr;
    m_nCount = 0;
  }
  // Links again, in the order given, the events of this list (each once).
  template <class It>
  void assign(It first, It last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }

 private:
  CMidiTrackEvent* m_pHead = nullptr;
  CMidiTrackEvent* m_pTail = nullptr;
  size_type m_nCount = 0;
};
