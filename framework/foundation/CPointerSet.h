// CPointerSet: a set of pointers held in one open-addressed array (linear
// probing, at most half full, an erase shifting the entries that follow back
// into place). It answers whether an address is listed without touching
// what it points at, so it may be asked about objects already destroyed.
// Unlike a node-based set it allocates only when the array grows: a list of
// thousands of members fills without an allocation per member.
//
// A null pointer is never a member (insert refuses it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class CPointerSet {
 public:
  // True when p was added; false when it was there already, or null.
  bool insert(const T* p) {
    if (p == nullptr) return false;
    if (2 * (m_nSize + 1) > m_Slots.size()) Grow(m_nSize + 1);
    size_t at = Home(p);
    while (m_Slots[at] != nullptr) {
      if (m_Slots[at] == p) return false;
      at = (at + 1) & Mask();
    }
    m_Slots[at] = p;
    ++m_nSize;
    return true;
  }

  // True when p was a member and is removed.
  bool erase(const T* p) {
    if (p == nullptr || m_nSize == 0) return false;
    size_t at = Find(p);
    if (m_Slots[at] != p) return false;
    // Entries after the hole that could not sit in their home slot because
    // of it move back, so that every probe still finds its member.
    for (size_t next = (at + 1) & Mask(); m_Slots[next] != nullptr; next = (next + 1) & Mask()) {
      const size_t home = Home(m_Slots[next]);
      const bool movable = at <= next ? (home <= at || home > next) : (home <= at && home > next);
      if (movable) {
        m_Slots[at] = m_Slots[next];
        at = next;
      }
    }
    m_Slots[at] = nullptr;
    --m_nSize;
    return true;
  }

  bool contains(const T* p) const { return p != nullptr && m_nSize != 0 && m_Slots[Find(p)] == p; }
  // 1 for a member, 0 otherwise.
  size_t count(const T* p) const { return contains(p) ? 1 : 0; }
  size_t size() const { return m_nSize; }
  bool empty() const { return m_nSize == 0; }

  // No members; the array is given back.
  void clear() {
    m_Slots.clear();
    m_Slots.shrink_to_fit();
    m_nSize = 0;
  }
  // Room for `count` members without a further growth.
  void reserve(size_t count) {
    if (2 * count > m_Slots.size()) Grow(count);
  }

 private:
  size_t Mask() const { return m_Slots.size() - 1; }
  // The address mixed into a slot index (Fibonacci hashing of the address
  // without its alignment bits).
  size_t Home(const T* p) const {
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) >> 3;
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> m_nShift);
  }
  // The slot of p, or the empty slot where its probe ends (the array holds
  // at least one empty slot).
  size_t Find(const T* p) const {
    size_t at = Home(p);
    while (m_Slots[at] != nullptr && m_Slots[at] != p) at = (at + 1) & Mask();
    return at;
  }
  // A power-of-two array at least twice `count` (and at least 16 slots),
  // with every member entered again.
  void Grow(size_t count) {
    size_t slots = 16;
    unsigned shift = 60;
    while (slots < 2 * count) {
      slots *= 2;
      --shift;
    }
    std::vector<const T*> old(slots, nullptr);
    old.swap(m_Slots);
    m_nShift = shift;
    for (const T* p : old) {
      if (p == nullptr) continue;
      size_t at = Home(p);
      while (m_Slots[at] != nullptr) at = (at + 1) & Mask();
      m_Slots[at] = p;
    }
  }

  std::vector<const T*> m_Slots;  // a power of two long, or empty
  size_t m_nSize = 0;
  unsigned m_nShift = 60;  // 64 minus the bits of a slot index
};
