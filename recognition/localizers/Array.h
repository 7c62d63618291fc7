// A fixed-capacity array stored inline, followed by its element count: the
// containers of the stem record and the notehead localiser, which must stay
// cheap to copy and never touch the heap.
#pragma once

#include <cstdint>

#include "recognition/localizers/CLocExc.h"

template <typename T, int N>
class Array {
 public:
  static constexpr int kCapacity = N;

  int size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  bool full() const { return m_count >= N; }
  T* begin() { return m_items; }
  T* end() { return m_items + m_count; }
  const T* begin() const { return m_items; }
  const T* end() const { return m_items + m_count; }
  T& operator[](int i) { return m_items[i]; }
  const T& operator[](int i) const { return m_items[i]; }
  void clear() { m_count = 0; }

  // Sets the count; new elements become default values. A count outside
  // 0..N throws CLocExc_NoMemory and leaves the array unchanged.
  void resize(int n) {
    if (n < 0 || n > N) throw CLocExc_NoMemory();
    for (int i = m_count; i < n; ++i) m_items[i] = T();
    m_count = n;
  }
  // Appends; false when the array is full.
  bool push_back(const T& v) {
    if (m_count >= N) return false;
    m_items[m_count++] = v;
    return true;
  }
  // Removes the element at the position, moving the later ones down; returns
  // the position.
  T* erase(T* position) {
    for (T* p = position; p + 1 < end(); ++p) *p = *(p + 1);
    --m_count;
    return position;
  }
  // Inserts [first, last) before the position. A range that would not fit
  // throws CLocExc_NoMemory and leaves the array unchanged.
  T* insert(T* position, const T* first, const T* last) {
    const int n = int(last - first);
    if (n <= 0) return position;
    if (n > N - m_count) throw CLocExc_NoMemory();
    const int at = int(position - m_items);
    for (int i = m_count - 1; i >= at; --i) m_items[i + n] = m_items[i];
    for (int i = 0; i < n; ++i) m_items[at + i] = first[i];
    m_count += n;
    return position;
  }

 private:
  T m_items[N];
  int32_t m_count = 0;
};
