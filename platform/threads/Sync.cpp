/*
 * Builds the re-enterable lock and the counting semaphore on POSIX mutexes and a condition
 * variable. Each constructor sets m_impl only once the pthread objects it needs exist, so a null
 * m_impl marks a failed construction, and the methods then answer false or 0. Once built, a
 * semaphore's count is touched only under its mutex: Wait sleeps on the condition until Signal has
 * raised the count.
 */
#include "platform/threads/Sync.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>

namespace plat {
namespace {

// The absolute CLOCK_MONOTONIC deadline `ms` milliseconds from now.
timespec DeadlineAfter(uint32_t ms) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += ms / 1000;
  t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  // Carries whole seconds: at 10.7 s, a wait of 1500 ms gives 11 s and 1200000000 ns, which
  // becomes 12.2 s. The timed wait rejects a tv_nsec of a full second.
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

}  // namespace

struct CriticalRegion::Impl {
  pthread_mutex_t mutex;
};

struct Semaphore::Impl {
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  long count = 0;
  long maximum = 0;
};

CriticalRegion::CriticalRegion() {
  Impl* impl = new Impl;
  pthread_mutexattr_t attr;
  bool ok = pthread_mutexattr_init(&attr) == 0;
  if (ok) {
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    ok = pthread_mutex_init(&impl->mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
  }
  if (ok)
    m_impl = impl;
  else
    delete impl;
}

CriticalRegion::~CriticalRegion() {
  if (!m_impl) return;
  pthread_mutex_destroy(&m_impl->mutex);
  delete m_impl;
}

bool CriticalRegion::Enter() { return m_impl && pthread_mutex_lock(&m_impl->mutex) == 0; }

bool CriticalRegion::Exit() {
  // A recursive mutex refuses (EPERM) an unlock by a thread that is not its
  // holder.
  return m_impl && pthread_mutex_unlock(&m_impl->mutex) == 0;
}

Semaphore::Semaphore(long maximum, long initial) {
  if (maximum < 1 || initial < 0 || initial > maximum) return;
  Impl* impl = new Impl;
  pthread_condattr_t attr;
  bool condOk = pthread_condattr_init(&attr) == 0;
  if (condOk) {
    // Must be the clock DeadlineAfter reads; a condition variable measures against the realtime
    // clock by default.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    condOk = pthread_cond_init(&impl->cond, &attr) == 0;
    pthread_condattr_destroy(&attr);
  }
  if (!condOk) {
    delete impl;
    return;
  }
  if (pthread_mutex_init(&impl->mutex, nullptr) != 0) {
    pthread_cond_destroy(&impl->cond);
    delete impl;
    return;
  }
  impl->count = initial;
  impl->maximum = maximum;
  m_impl = impl;
}

Semaphore::~Semaphore() {
  if (!m_impl) return;
  pthread_cond_destroy(&m_impl->cond);
  pthread_mutex_destroy(&m_impl->mutex);
  delete m_impl;
}

bool Semaphore::Wait(uint32_t timeoutMs) {
  if (!m_impl) return false;
  pthread_mutex_lock(&m_impl->mutex);
  if (timeoutMs == kWaitForever) {
    while (m_impl->count == 0) pthread_cond_wait(&m_impl->cond, &m_impl->mutex);
  } else if (m_impl->count == 0 && timeoutMs != 0) {
    timespec deadline = DeadlineAfter(timeoutMs);
    // A wake-up may be spurious, or another thread may have taken the unit first, so the count is
    // checked again. The deadline is absolute, so waiting again does not lengthen the time-out.
    while (m_impl->count == 0) {
      if (pthread_cond_timedwait(&m_impl->cond, &m_impl->mutex, &deadline) == ETIMEDOUT) break;
    }
  }
  // Decided by the count, not by the wait's result: a unit given just as the time runs out is
  // still taken.
  bool taken = m_impl->count > 0;
  if (taken) --m_impl->count;
  pthread_mutex_unlock(&m_impl->mutex);
  return taken;
}

bool Semaphore::Signal() {
  if (!m_impl) return false;
  pthread_mutex_lock(&m_impl->mutex);
  bool ok = m_impl->count < m_impl->maximum;
  if (ok) {
    ++m_impl->count;
    pthread_cond_signal(&m_impl->cond);
  }
  pthread_mutex_unlock(&m_impl->mutex);
  return ok;
}

long Semaphore::count() const {
  if (!m_impl) return 0;
  pthread_mutex_lock(&m_impl->mutex);
  long n = m_impl->count;
  pthread_mutex_unlock(&m_impl->mutex);
  return n;
}

}  // namespace plat
