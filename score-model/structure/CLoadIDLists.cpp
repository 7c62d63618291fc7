#include "score-model/structure/CLoadIDLists.h"

#include <algorithm>
#include <cstring>

CLoadIDLists::CLoadIDLists(const CLoadIDLists& other) { *this = other; }

CLoadIDLists& CLoadIDLists::operator=(const CLoadIDLists& other) {
  if (this == &other) return *this;
  const size_t count = other.m_nLists == 0 ? 0 : other.m_Ends[other.m_nLists - 1];
  Reserve(count);
  if (count > 0) std::memcpy(m_pIDs, other.m_pIDs, count * sizeof(unsigned int));
  std::copy(other.m_Ends, other.m_Ends + kMaxLists, m_Ends);
  m_nLists = other.m_nLists;
  return *this;
}

CLoadIDLists::~CLoadIDLists() {
  if (m_pIDs != m_Inline) delete[] m_pIDs;
}

void CLoadIDLists::resize(size_t count) {
  count = std::min(count, kMaxLists);
  // Added lists start empty at the end of the last one.
  const uint32_t last = m_nLists == 0 ? 0 : m_Ends[m_nLists - 1];
  for (size_t list = m_nLists; list < count; ++list) m_Ends[list] = last;
  for (size_t list = count; list < kMaxLists; ++list) m_Ends[list] = 0;
  m_nLists = static_cast<uint8_t>(count);
}

void CLoadIDLists::Reserve(size_t count) {
  if (count <= m_nCapacity) return;
  const size_t capacity = std::max(count, size_t{2} * m_nCapacity);
  unsigned int* ids = new unsigned int[capacity];
  const size_t used = m_nLists == 0 ? 0 : m_Ends[m_nLists - 1];
  if (used > 0) std::memcpy(ids, m_pIDs, used * sizeof(unsigned int));
  if (m_pIDs != m_Inline) delete[] m_pIDs;
  m_pIDs = ids;
  m_nCapacity = static_cast<uint32_t>(capacity);
}

void CLoadIDLists::ResizeMoving(size_t list, size_t count, unsigned int id) {
  const size_t begin = Begin(list);
  const size_t end = End(list);
  const size_t used = m_Ends[m_nLists - 1];
  const size_t old = end - begin;
  if (count == old) return;
  if (count > old) Reserve(used + (count - old));
  // The lists after this one move to its new end.
  const size_t after = used - end;
  if (after > 0) std::memmove(m_pIDs + begin + count, m_pIDs + end, after * sizeof(unsigned int));
  if (count > old) std::fill(m_pIDs + end, m_pIDs + begin + count, id);
  for (size_t i = list; i < m_nLists; ++i) m_Ends[i] = static_cast<uint32_t>(m_Ends[i] + count - old);
}
