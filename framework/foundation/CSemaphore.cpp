/*
 * Wraps a platform semaphore kept in m_hObject as an untyped handle: the constructor creates it,
 * Lock and Unlock cast it back, and the destructor deletes it.
 */
#include "framework/foundation/CSemaphore.h"

#include "framework/foundation/CException.h"
#include "platform/threads/Sync.h"

IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)

namespace {
plat::Semaphore* SemaphoreOf(HANDLE h) { return static_cast<plat::Semaphore*>(h); }
}  // namespace

CSemaphore::CSemaphore(LONG lInitialCount, LONG lMaxCount, LPCSTR, _SECURITY_ATTRIBUTES*)
    : CSyncObject(nullptr) {
  plat::Semaphore* semaphore = new plat::Semaphore(lMaxCount, lInitialCount);
  if (!semaphore->valid()) {
    // The destructor does not run when a constructor throws, so the semaphore is deleted here.
    delete semaphore;
    AfxThrowResourceException();
  }
  m_hObject = semaphore;
}

CSemaphore::~CSemaphore() {
  if (m_hObject) {
    delete SemaphoreOf(m_hObject);
    m_hObject = nullptr;
  }
}

BOOL CSemaphore::Lock(DWORD dwTimeout) {
  return m_hObject && SemaphoreOf(m_hObject)->Wait(dwTimeout) ? TRUE : FALSE;
}

BOOL CSemaphore::Unlock() { return Unlock(1, nullptr); }

BOOL CSemaphore::Unlock(LONG lCount, LONG*) {
  BOOL bResult = TRUE;
  // Goes on after a failure: at count 2 of 3, Unlock(2) still reaches 3, then returns FALSE.
  for (LONG i = 0; i < lCount; ++i) {
    if (!m_hObject || !SemaphoreOf(m_hObject)->Signal()) bResult = FALSE;
  }
  return bResult;
}
