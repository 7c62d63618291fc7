// Locks of the layer: critical regions that their holder may enter again,
// and counting semaphores with a maximum.
//
// Semaphore time-outs are milliseconds; kWaitForever waits without limit and
// 0 does not wait at all.
#pragma once

#include <cstdint>

namespace plat {

constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

class CriticalRegion {
 public:
  CriticalRegion();
  ~CriticalRegion();
  CriticalRegion(const CriticalRegion&) = delete;
  CriticalRegion& operator=(const CriticalRegion&) = delete;

  bool valid() const { return m_impl != nullptr; }

  // Enters, waiting as long as another thread holds the region. The holder
  // may enter again and must then exit as often.
  bool Enter();
  // Leaves; false when the calling thread does not hold the region.
  bool Exit();

 private:
  struct Impl;
  Impl* m_impl = nullptr;
};

class Semaphore {
 public:
  // A semaphore counting from `initial` up to `maximum`. Fails (valid() is
  // false) unless 0 <= initial <= maximum and maximum >= 1.
  Semaphore(long maximum, long initial);
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  bool valid() const { return m_impl != nullptr; }

  // Takes one unit, waiting up to `timeoutMs`; false on time-out.
  bool Wait(uint32_t timeoutMs);
  // Gives one unit back; false (nothing changes) when the count is at its
  // maximum.
  bool Signal();

  long count() const;

 private:
  struct Impl;
  Impl* m_impl = nullptr;
};

}  // namespace plat
