/*
 * Hands out elements of one size from larger blocks, keeping the unused ones on a list threaded
 * through their own memory. Alloc takes the head and Free pushes there, so the element freed last
 * is reused first. Blocks are released only by FreeAll, which invalidates the elements still in
 * use. Nothing here locks.
 */
#include "framework/foundation/CFixedAllocNoSync.h"

#include <cstddef>

CFixedAllocNoSync::CFixedAllocNoSync(UINT nAllocSize, UINT nBlockSize)
    : m_pBlockChain(nullptr), m_pFreeElems(nullptr) {
  const UINT nAlign = alignof(std::max_align_t);
  // A free element must have room for its list node.
  if (nAllocSize < sizeof(CNode)) nAllocSize = sizeof(CNode);
  // Rounds up to the alignment: with 16, a size of 20 becomes 35 / 16 * 16 = 32.
  m_nElemSize = (nAllocSize + nAlign - 1) / nAlign * nAlign;
  m_nElemsPerBlock = nBlockSize < 2 ? 64 : nBlockSize;
}

void* CFixedAllocNoSync::Alloc() {
  if (m_pFreeElems == nullptr) {
    CPlex* pBlock = CPlex::Create(m_pBlockChain, m_nElemsPerBlock, m_nElemSize);
    // Pushed last element first, so that the block's first element is the
    // first one handed out.
    BYTE* pBase = static_cast<BYTE*>(pBlock->data());
    for (UINT i = m_nElemsPerBlock; i-- > 0;) {
      CNode* pNode = reinterpret_cast<CNode*>(pBase + static_cast<size_t>(i) * m_nElemSize);
      pNode->pNext = m_pFreeElems;
      m_pFreeElems = pNode;
    }
  }
  CNode* pNode = m_pFreeElems;
  m_pFreeElems = pNode->pNext;
  return pNode;
}

void CFixedAllocNoSync::Free(void* p) {
  if (p == nullptr) return;
  CNode* pNode = static_cast<CNode*>(p);
  pNode->pNext = m_pFreeElems;
  m_pFreeElems = pNode;
}

void CFixedAllocNoSync::FreeAll() {
  if (m_pBlockChain != nullptr) m_pBlockChain->FreeDataChain();
  m_pBlockChain = nullptr;
  m_pFreeElems = nullptr;
}
