// The common base of the framework's locks. Time-outs are milliseconds;
// INFINITE (0xFFFFFFFF) waits without limit.
#pragma once

#include "framework/foundation/CObject.h"
#include "framework/foundation/WinTypes.h"

#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif

class CSyncObject : public CObject {
  DECLARE_DYNAMIC(CSyncObject)
 public:
  explicit CSyncObject(LPCSTR pstrName);  // the name is ignored
  ~CSyncObject() override = default;

  // The base waits for nothing: TRUE.
  virtual BOOL Lock(DWORD dwTimeout = INFINITE);
  virtual BOOL Unlock() = 0;
  // The base does nothing: TRUE.
  virtual BOOL Unlock(LONG lCount, LONG* lpPrevCount = nullptr);

  HANDLE m_hObject;  // the platform object of a semaphore; null otherwise
};
