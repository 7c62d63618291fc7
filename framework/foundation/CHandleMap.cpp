/*
 * Finds or makes the wrapper object for a platform handle. A lookup tries the permanent map, then
 * the temporary map, and on a miss builds a wrapper in pool memory and records it, so a handle
 * keeps the same temporary wrapper until DeleteTemp or RemoveHandle drops it.
 */
#include "framework/foundation/CHandleMap.h"

CHandleMap::CHandleMap(CRuntimeClass* pClass, void (*pfnConstructObject)(CObject*),
                       void (*pfnDestructObject)(CObject*), size_t nOffset, int nHandles)
    : m_alloc(static_cast<UINT>(pClass->m_nObjSize), 64),
      m_permanentMap(10),
      m_temporaryMap(4),
      m_pClass(pClass),
      m_pfnConstructObject(pfnConstructObject),
      m_pfnDestructObject(pfnDestructObject),
      m_nOffset(nOffset),
      m_nHandles(nHandles == 2 ? 2 : 1) {
  // The temporary map is small: 7 buckets, allocated at its first entry.
  m_temporaryMap.InitHashTable(7, FALSE);
}

CObject* CHandleMap::FromHandle(HANDLE h) {
  if (h == nullptr) return nullptr;
  // Checked first, so a permanent wrapper wins even when an earlier lookup left a temporary one.
  if (CObject* pObject = LookupPermanent(h)) return pObject;
  if (CObject* pObject = LookupTemporary(h)) return pObject;

  CObject* pTemp = static_cast<CObject*>(m_alloc.Alloc());
  m_pfnConstructObject(pTemp);
  m_temporaryMap.SetAt(h, pTemp);
  HANDLE* ph = HandleFields(pTemp);
  ph[0] = h;
  if (m_nHandles == 2) ph[1] = h;
  return pTemp;
}

void CHandleMap::DeleteTemp() {
  POSITION pos = m_temporaryMap.GetStartPosition();
  while (pos != nullptr) {
    void* h = nullptr;
    void* pObject = nullptr;
    m_temporaryMap.GetNextAssoc(pos, h, pObject);
    CObject* pTemp = static_cast<CObject*>(pObject);
    HANDLE* ph = HandleFields(pTemp);
    // Cleared before the destruct call, so the destruct function sees a wrapper without a handle.
    ph[0] = nullptr;
    if (m_nHandles == 2) ph[1] = nullptr;
    m_pfnDestructObject(pTemp);
  }
  m_temporaryMap.RemoveAll();
  // Must follow the destruct calls, since the wrappers live in these blocks.
  m_alloc.FreeAll();
}

void CHandleMap::RemoveHandle(HANDLE h) {
  m_permanentMap.RemoveKey(h);
  m_temporaryMap.RemoveKey(h);
}
