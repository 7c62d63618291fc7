// CStemNoteList: the noteheads of one stem in order, as a sequence of note
// pointers. Most stems carry one to three notes: those stand inside the list
// itself, and only a larger chord moves the notes to the heap. A score of
// tens of thousands of stems then loads and lays out its notes without an
// allocation per note (or per stem).
//
// It has the members of a standard sequence that a stem's users need; its
// iterators are plain pointers. Any insertion or removal invalidates them,
// as with a vector. It does not own the notes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

class CNoteChunk;

class CStemNoteList {
 public:
  typedef CNoteChunk* value_type;
  typedef CNoteChunk** iterator;
  typedef CNoteChunk* const* const_iterator;
  typedef std::reverse_iterator<const_iterator> const_reverse_iterator;

  CStemNoteList() = default;
  CStemNoteList(const CStemNoteList& other) { Assign(other); }
  CStemNoteList& operator=(const CStemNoteList& other) {
    if (this != &other) {
      m_nSize = 0;
      Assign(other);
    }
    return *this;
  }
  ~CStemNoteList() {
    if (m_pItems != m_Inline) delete[] m_pItems;
  }

  iterator begin() { return m_pItems; }
  iterator end() { return m_pItems + m_nSize; }
  const_iterator begin() const { return m_pItems; }
  const_iterator end() const { return m_pItems + m_nSize; }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  size_t size() const { return m_nSize; }
  bool empty() const { return m_nSize == 0; }
  CNoteChunk* front() const { return m_pItems[0]; }
  CNoteChunk* back() const { return m_pItems[m_nSize - 1]; }

  void push_back(CNoteChunk* note) {
    if (m_nSize == m_nCapacity) Grow(m_nSize + 1);
    m_pItems[m_nSize++] = note;
  }
  // Puts note before `at`; answers where it stands.
  iterator insert(const_iterator at, CNoteChunk* note) {
    const size_t index = static_cast<size_t>(at - m_pItems);
    if (m_nSize == m_nCapacity) Grow(m_nSize + 1);
    // A note put after the others, as a load's connection puts nearly every
    // one in its pitch order, moves none: no call to move nothing.
    if (index < m_nSize)
      std::memmove(m_pItems + index + 1, m_pItems + index, (m_nSize - index) * sizeof(CNoteChunk*));
    m_pItems[index] = note;
    ++m_nSize;
    return m_pItems + index;
  }
  // Takes out every entry equal to note; the others keep their order.
  void remove(const CNoteChunk* note) {
    remove_if([note](const CNoteChunk* each) { return each == note; });
  }
  template <class Predicate>
  void remove_if(Predicate predicate) {
    m_nSize = static_cast<uint32_t>(std::remove_if(begin(), end(), predicate) - begin());
  }
  void clear() { m_nSize = 0; }
  // A stable sort (equal notes keep their order); chords are short, so an
  // insertion sort serves without a buffer.
  template <class Less>
  void sort(Less less) {
    for (size_t i = 1; i < m_nSize; ++i) {
      CNoteChunk* note = m_pItems[i];
      size_t j = i;
      for (; j > 0 && less(note, m_pItems[j - 1]); --j) m_pItems[j] = m_pItems[j - 1];
      m_pItems[j] = note;
    }
  }

  friend bool operator==(const CStemNoteList& a, const CStemNoteList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  static constexpr uint32_t kInline = 3;

  // Room for at least `count` notes: double the capacity, on the heap.
  void Grow(size_t count) {
    const size_t capacity = std::max<size_t>(count, 2 * size_t{m_nCapacity});
    CNoteChunk** items = new CNoteChunk*[capacity];
    if (m_nSize > 0) std::memcpy(items, m_pItems, m_nSize * sizeof(CNoteChunk*));
    if (m_pItems != m_Inline) delete[] m_pItems;
    m_pItems = items;
    m_nCapacity = static_cast<uint32_t>(capacity);
  }
  // Appends the other list's notes to this (empty) one.
  void Assign(const CStemNoteList& other) {
    if (other.m_nSize > m_nCapacity) Grow(other.m_nSize);
    if (other.m_nSize > 0) std::memcpy(m_pItems, other.m_pItems, other.m_nSize * sizeof(CNoteChunk*));
    m_nSize = other.m_nSize;
  }

  CNoteChunk** m_pItems = m_Inline;  // m_Inline, or an array on the heap
  uint32_t m_nSize = 0;
  uint32_t m_nCapacity = kInline;
  CNoteChunk* m_Inline[kInline];
};
