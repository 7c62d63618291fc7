// An intrusive singly linked list of objects that carry their own link: the
// link is a pointer field at a fixed byte offset inside each object.
#pragma once

#include <cstddef>

#include "framework/foundation/WinTypes.h"

class CSimpleList {
 public:
  explicit CSimpleList(size_t nLinkOffset = 0) : m_pFirst(nullptr), m_nLinkOffset(nLinkOffset) {}
  void Construct(size_t nLinkOffset) {
    m_pFirst = nullptr;
    m_nLinkOffset = nLinkOffset;
  }

  BOOL IsEmpty() const { return m_pFirst == nullptr; }
  void* GetHead() const { return m_pFirst; }
  void* GetNext(void* p) const { return *GetNextPtr(p); }

  // Stores the current head in p's link field and makes p the head.
  void AddHead(void* p) {
    *GetNextPtr(p) = m_pFirst;
    m_pFirst = p;
  }
  // Unlinks p; FALSE when p is not in the list.
  BOOL Remove(void* p);
  // Forgets every object (the objects themselves are not touched).
  void RemoveAll() { m_pFirst = nullptr; }

 protected:
  void** GetNextPtr(void* p) const {
    return reinterpret_cast<void**>(static_cast<BYTE*>(p) + m_nLinkOffset);
  }

  void* m_pFirst;
  size_t m_nLinkOffset;
};
