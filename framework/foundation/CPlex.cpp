/*
 * Chains heap blocks newest first, so freeing from the head releases them all.
 */
#include "framework/foundation/CPlex.h"

#include <new>

CPlex* CPlex::Create(CPlex*& pHead, UINT nMax, UINT cbElement) {
  const size_t nBytes = sizeof(CPlex) + static_cast<size_t>(nMax) * cbElement;
  CPlex* p = static_cast<CPlex*>(::operator new(nBytes));
  p->pNext = pHead;
  pHead = p;
  return p;
}

void CPlex::FreeDataChain() {
  CPlex* p = this;
  while (p != nullptr) {
    // The link must be read before its block is freed.
    CPlex* pNext = p->pNext;
    ::operator delete(p);
    p = pNext;
  }
}
