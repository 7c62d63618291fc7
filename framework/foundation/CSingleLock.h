// A lock held on one synchronisation object. Destroying it releases nothing,
// even while it holds the object: unlock explicitly.
#pragma once

#include "framework/foundation/CSyncObject.h"

class CSingleLock {
 public:
  // With bInitialLock, locks at once, waiting without limit.
  explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);

  BOOL Lock(DWORD dwTimeOut = INFINITE);
  // TRUE when nothing is held any more (also when nothing was held).
  BOOL Unlock();
  BOOL Unlock(LONG lCount, LONG* lPrevCount = nullptr);
  BOOL IsLocked() const { return m_bAcquired; }

 protected:
  CSyncObject* m_pObject;  // not owned
  HANDLE m_hObject;        // the object's handle when the lock was made
  BOOL m_bAcquired;
};
