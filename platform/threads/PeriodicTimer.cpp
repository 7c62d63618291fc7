#include "platform/threads/PeriodicTimer.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace plat {

struct PeriodicTimer::Shared {
  std::atomic<bool> stop{false};
  std::mutex mutex;  // held across a firing; Stop waits on it
  std::condition_variable wake;
  uint32_t periodMs = 0;
  Callback callback = nullptr;
  void* data = nullptr;
  std::thread thread;
  std::thread::id threadId;
};

namespace {

void addMs(timespec& t, uint32_t ms) {
  t.tv_sec += ms / 1000;
  t.tv_nsec += long(ms % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_nsec -= 1000000000L;
    ++t.tv_sec;
  }
}

bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Ahead of ordinary threads where the system allows it (a MIDI clock must
// not wait behind busy cores); otherwise the thread keeps its priority.
void raisePriority() {
  sched_param param{};
  param.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO) + 9);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

void run(std::shared_ptr<PeriodicTimer::Shared> s) {
  raisePriority();
  if (s->periodMs == 0) {
    // Never fires: wait for the stop.
    std::unique_lock<std::mutex> lock(s->mutex);
    s->wake.wait(lock, [&] { return s->stop.load(); });
    return;
  }
  timespec due;
  clock_gettime(CLOCK_MONOTONIC, &due);
  for (;;) {
    addMs(due, s->periodMs);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
    if (s->stop.load()) return;
    {
      std::lock_guard<std::mutex> lock(s->mutex);
      if (s->stop.load()) return;
      s->callback(s->data);
    }
    // After a long stall, skip the missed deadlines instead of firing a burst.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec next = due;
    addMs(next, s->periodMs);
    if (before(next, now)) due = now;
  }
}

}  // namespace

PeriodicTimer::~PeriodicTimer() { Stop(); }

bool PeriodicTimer::Start(uint32_t periodMs, Callback callback, void* data) {
  if (m_shared || !callback) return false;
  auto s = std::make_shared<Shared>();
  s->periodMs = periodMs;
  s->callback = callback;
  s->data = data;
  try {
    s->thread = std::thread(run, s);
  } catch (...) {
    return false;
  }
  s->threadId = s->thread.get_id();
  m_shared = s;
  return true;
}

void PeriodicTimer::Stop() {
  std::shared_ptr<Shared> s = std::move(m_shared);
  if (!s) return;
  s->stop.store(true);
  if (std::this_thread::get_id() == s->threadId) {
    // Called from a firing: the thread ends when the callback returns.
    s->thread.detach();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(s->mutex);  // waits for a firing in progress
  }
  s->wake.notify_all();
  s->thread.join();
}

}  // namespace plat
