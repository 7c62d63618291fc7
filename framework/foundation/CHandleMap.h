// CHandleMap: the map from a platform handle to the framework object that
// wraps it. A handle has a permanent wrapper when one was registered with
// SetPermanent; otherwise FromHandle makes a temporary wrapper, which lives
// until DeleteTemp. Temporary wrappers are raw memory from a pool, made into
// objects by the construct function and unmade by the destruct function; the
// handle is stored in the wrapper's handle field (or both fields of a wrapper
// with two).
#pragma once

#include <cstddef>

#include "framework/foundation/CFixedAllocNoSync.h"
#include "framework/foundation/CMapPtrToPtr.h"
#include "framework/foundation/CObject.h"

class CHandleMap {
 public:
  // pClass: the run-time class of the wrappers (its object size sizes the
  // pool, 64 per block); nOffset: byte offset of the handle field inside a
  // wrapper; nHandles: number of handle fields (1 or 2).
  CHandleMap(CRuntimeClass* pClass, void (*pfnConstructObject)(CObject* pObject),
             void (*pfnDestructObject)(CObject* pObject), size_t nOffset, int nHandles = 1);
  ~CHandleMap() { DeleteTemp(); }
  CHandleMap(const CHandleMap&) = delete;
  CHandleMap& operator=(const CHandleMap&) = delete;

  // Null for a null handle; the permanent wrapper when there is one;
  // otherwise the temporary wrapper, made when needed.
  CObject* FromHandle(HANDLE h);
  // Clears the handle fields of every temporary wrapper and destructs it,
  // then forgets them all and frees the pool.
  void DeleteTemp();

  void SetPermanent(HANDLE h, CObject* permOb) { m_permanentMap[h] = permOb; }
  // Forgets the handle's permanent and temporary wrappers (neither is
  // destructed).
  void RemoveHandle(HANDLE h);
  CObject* LookupPermanent(HANDLE h) const {
    return static_cast<CObject*>(m_permanentMap.GetValueAt(h));
  }
  CObject* LookupTemporary(HANDLE h) const {
    return static_cast<CObject*>(m_temporaryMap.GetValueAt(h));
  }

 protected:
  HANDLE* HandleFields(CObject* pObject) const {
    return reinterpret_cast<HANDLE*>(reinterpret_cast<BYTE*>(pObject) + m_nOffset);
  }

  CFixedAllocNoSync m_alloc;
  CMapPtrToPtr m_permanentMap;
  CMapPtrToPtr m_temporaryMap;
  CRuntimeClass* m_pClass;
  void (*m_pfnConstructObject)(CObject* pObject);
  void (*m_pfnDestructObject)(CObject* pObject);
  size_t m_nOffset;
  int m_nHandles;
};
