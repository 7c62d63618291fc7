// A critical section: one thread at a time, which may enter it again and then
// leaves it as often. It always waits without limit, whatever the time-out.
#pragma once

#include "framework/foundation/CSyncObject.h"

namespace plat {
class CriticalRegion;
}

class CCriticalSection : public CSyncObject {
  DECLARE_DYNAMIC(CCriticalSection)
 public:
  CCriticalSection();
  ~CCriticalSection() override;

  BOOL Lock(DWORD dwTimeout = INFINITE) override;
  BOOL Unlock() override;
  using CSyncObject::Unlock;

  plat::CriticalRegion* m_region;
};
