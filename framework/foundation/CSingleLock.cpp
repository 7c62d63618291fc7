/*
 * Passes locking on to the object and records in m_bAcquired whether it is held; a failed unlock
 * leaves it set, so Unlock can be tried again.
 */
#include "framework/foundation/CSingleLock.h"

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock)
    : m_pObject(pObject), m_hObject(pObject ? pObject->m_hObject : nullptr), m_bAcquired(FALSE) {
  if (bInitialLock) Lock(INFINITE);
}

BOOL CSingleLock::Lock(DWORD dwTimeOut) {
  m_bAcquired = m_pObject ? m_pObject->Lock(dwTimeOut) : FALSE;
  return m_bAcquired;
}

BOOL CSingleLock::Unlock() {
  if (m_bAcquired) m_bAcquired = !m_pObject->Unlock();
  return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG lCount, LONG* lPrevCount) {
  if (m_bAcquired) m_bAcquired = !m_pObject->Unlock(lCount, lPrevCount);
  return !m_bAcquired;
}
