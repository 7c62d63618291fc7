// CRectManager: a pool of plain records (hit-test rectangles, edit points)
// addressed by index. Every layout pass recreates these records for every
// laid-out symbol; the pool grows by at least 1000 items at a time (by half
// its size once it is larger, so that laying out a long score does not copy
// the pool over and over) and recycles indices through a free stack, and
// chunks keep indices, which survive the pool's growth (items move when the
// pool grows: never keep a pointer across it).
//
// T provides Initialize(CRectManager<T>* pool, int index), called when an
// index is handed out, and Free(), called when it is given back (it detaches
// the item from its chunk and its laid-out staff).
#pragma once

#include <algorithm>

template <class T>
class CRectManager {
 public:
  CRectManager() : m_pItems(nullptr), m_pFree(nullptr), m_nCapacity(0), m_nFreeCount(0) {}
  ~CRectManager() {
    delete[] m_pItems;
    delete[] m_pFree;
  }
  CRectManager(const CRectManager&) = delete;
  CRectManager& operator=(const CRectManager&) = delete;

  // A free index, the pool grown first when none is free (by 1000, or by
  // half its size in whole thousands when that is more). The index freed
  // last is reused first; a fresh pool hands out its highest index first.
  int GetNew() {
    if (m_nFreeCount == 0) Realloc(m_nCapacity + std::max(1000, m_nCapacity / 2000 * 1000));
    int index = m_pFree[--m_nFreeCount];
    m_pItems[index].Initialize(this, index);
    return index;
  }

  // Frees the item (T::Free) and returns its index to the free stack. An
  // index outside the pool is ignored.
  void FreeRect(int index) {
    if (index < 0 || index >= m_nCapacity || m_nFreeCount >= m_nCapacity) return;
    m_pItems[index].Free();
    m_pFree[m_nFreeCount++] = index;
  }

  // Grows the pool to n items: nothing when the capacity is already greater
  // than n; otherwise new arrays take over the old items and the old free
  // stack, and the new indices are pushed in ascending order.
  void Realloc(int n) {
    if (m_nCapacity > n) return;
    T* items = new T[n > 0 ? n : 1];
    int* freeStack = new int[n > 0 ? n : 1];
    for (int i = 0; i < m_nCapacity; ++i) items[i] = m_pItems[i];
    for (int i = 0; i < m_nFreeCount; ++i) freeStack[i] = m_pFree[i];
    for (int i = m_nCapacity; i < n; ++i) freeStack[m_nFreeCount++] = i;
    delete[] m_pItems;
    delete[] m_pFree;
    m_pItems = items;
    m_pFree = freeStack;
    m_nCapacity = n;
  }

  // The item at the index; null outside the pool.
  T* GetAt(int index) { return index >= 0 && index < m_nCapacity ? &m_pItems[index] : nullptr; }
  int GetCapacity() const { return m_nCapacity; }
  int GetFreeCount() const { return m_nFreeCount; }

 private:
  T* m_pItems;
  int* m_pFree;  // the free stack: exactly the indices not in use
  int m_nCapacity;
  int m_nFreeCount;
};
