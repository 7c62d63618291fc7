/*
 * Unlinks an object by walking from the head to the one whose link points at it; p's own link
 * stays unchanged.
 */
#include "framework/foundation/CSimpleList.h"

BOOL CSimpleList::Remove(void* p) {
  if (p == nullptr || m_pFirst == nullptr) return FALSE;
  if (m_pFirst == p) {
    m_pFirst = *GetNextPtr(p);
    return TRUE;
  }
  for (void* pPrev = m_pFirst; pPrev != nullptr;) {
    void* pNext = *GetNextPtr(pPrev);
    if (pNext == p) {
      *GetNextPtr(pPrev) = *GetNextPtr(p);
      return TRUE;
    }
    pPrev = pNext;
  }
  return FALSE;
}
