// A pool of fixed-size elements taken from CPlex blocks, without a lock.
// Free elements are chained through their first word.
#pragma once

#include "framework/foundation/CPlex.h"
#include "framework/foundation/WinTypes.h"

class CFixedAllocNoSync {
 public:
  // nAllocSize: bytes per element (at least one pointer, rounded up so that
  // every element is aligned for any type); nBlockSize: elements per block
  // (a value below 2 becomes 64).
  explicit CFixedAllocNoSync(UINT nAllocSize, UINT nBlockSize = 64);
  ~CFixedAllocNoSync() { FreeAll(); }
  CFixedAllocNoSync(const CFixedAllocNoSync&) = delete;
  CFixedAllocNoSync& operator=(const CFixedAllocNoSync&) = delete;

  UINT GetAllocSize() const { return m_nElemSize; }

  // An element: the first free one, after a new block when none is free (the
  // block's first element is handed out first).
  void* Alloc();
  // Returns p to the front of the free list; a null p is ignored.
  void Free(void* p);
  // Frees every block and forgets the free list.
  void FreeAll();

 protected:
  struct CNode {
    CNode* pNext;
  };

  UINT m_nElemSize;
  UINT m_nElemsPerBlock;
  CPlex* m_pBlockChain;
  CNode* m_pFreeElems;
};
