#include "score-model/structure/CLoadIDLists.h"

#include <algorithm>
#include <cstring>

// Every object of a load holds its lists until the load is connected, where a
// large score's load needs the most memory: the inline identifiers share their
// room with the heap array's pointer so that the lists fit one 48-byte block.
static_assert(sizeof(void*) != 8 || sizeof(CLoadIDLists) == 48, "the identifier lists take 48 bytes");

CLoadIDLists::CLoadIDLists(const CLoadIDLists& other) { *this = other; }

CLoadIDLists& CLoadIDLists::operator=(const CLoadIDLists& other) {
  if (this == &other) return *this;
  const size_t count = other.Bound(other.m_nLists);
  Reserve(count);
  if (count > 0) std::memcpy(IDs(), other.IDs(), count * sizeof(unsigned int));
  std::copy(other.m_Ends, other.m_Ends + kMaxLists, m_Ends);
  m_nLists = other.m_nLists;
  return *this;
}

CLoadIDLists::~CLoadIDLists() {
  if (m_nCapacity > kInline) delete[] m_Storage.heap;
}

void CLoadIDLists::resize(size_t count) {
  count = std::min(count, kMaxLists);
  // Added lists start empty at the end of the last one.
  const size_t last = Bound(m_nLists);
  for (size_t list = m_nLists; list < count; ++list) SetBound(list + 1, last);
  for (size_t list = count; list < kMaxLists; ++list) SetBound(list + 1, 0);
  m_nLists = static_cast<uint8_t>(count);
}

void CLoadIDLists::Reserve(size_t count) {
  if (count <= m_nCapacity) return;
  const size_t capacity = std::max(count, size_t{2} * m_nCapacity);
  unsigned int* ids = new unsigned int[capacity];
  const size_t used = Bound(m_nLists);
  if (used > 0) std::memcpy(ids, IDs(), used * sizeof(unsigned int));
  if (m_nCapacity > kInline) delete[] m_Storage.heap;
  m_Storage.heap = ids;
  m_nCapacity = static_cast<uint32_t>(capacity);
}

void CLoadIDLists::ResizeMoving(size_t list, size_t count, unsigned int id) {
  const size_t begin = Begin(list);
  const size_t end = End(list);
  const size_t used = Bound(m_nLists);
  const size_t old = end - begin;
  if (count == old) return;
  if (count > old) Reserve(used + (count - old));
  // The lists after this one move to its new end.
  // They are short (a stem's notes after its links): an element loop, from
  // the far end when they move right, serves better than a call.
  const size_t after = used - end;
  unsigned int* const ids = IDs();
  unsigned int* from = ids + end;
  unsigned int* to = ids + begin + count;
  if (to > from)
    for (size_t i = after; i-- > 0;) to[i] = from[i];
  else
    for (size_t i = 0; i < after; ++i) to[i] = from[i];
  for (size_t i = end; i < begin + count; ++i) ids[i] = id;
  for (size_t i = list + 1; i <= m_nLists; ++i) SetBound(i, Bound(i) + count - old);
}

CLoadIDListsHandle& CLoadIDListsHandle::operator=(const CLoadIDListsHandle& other) {
  if (this == &other) return *this;
  if (other.m_pLists == nullptr) {
    Release();
  } else {
    Lists() = *other.m_pLists;
  }
  return *this;
}

CLoadIDLists::ConstList CLoadIDListsHandle::operator[](size_t list) const {
  // Every list of an object without lists is empty.
  static const CLoadIDLists kNoLists{};
  const CLoadIDLists& lists = m_pLists != nullptr ? *m_pLists : kNoLists;
  return lists[list];
}
