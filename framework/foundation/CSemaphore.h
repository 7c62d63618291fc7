// A counting semaphore from lInitialCount up to lMaxCount. Lock takes one
// unit, waiting up to the time-out; Unlock gives units back and fails for
// each one above the maximum.
#pragma once

#include "framework/foundation/CSyncObject.h"
struct _SECURITY_ATTRIBUTES;

class CSemaphore : public CSyncObject {
  DECLARE_DYNAMIC(CSemaphore)
 public:
  // The name and security attributes are ignored. Throws CResourceException
  // when the semaphore cannot be made (counts outside 0 <= initial <= maximum,
  // maximum >= 1).
  CSemaphore(LONG lInitialCount = 1, LONG lMaxCount = 1, LPCSTR pstrName = nullptr,
             _SECURITY_ATTRIBUTES* lpsaAttributes = nullptr);
  ~CSemaphore() override;

  // TRUE when a unit was taken within the time-out (0: do not wait).
  BOOL Lock(DWORD dwTimeout = INFINITE) override;
  // Unlock(1, null).
  BOOL Unlock() override;
  // Signals lCount times (none for lCount <= 0); FALSE when any signal found
  // the count at its maximum. *lpPrevCount is not written.
  BOOL Unlock(LONG lCount, LONG* lpPrevCount = nullptr) override;
};
