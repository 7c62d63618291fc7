// A periodic timer on a thread of its own, paced by absolute deadlines of the
// monotonic clock (clock_nanosleep), so that a late firing does not shift the
// ones after it. The multimedia timers of the class library and the MIDI
// engine's 1 ms clock run on it.
//
// Contract: the callback runs on the timer's thread, once per period, never
// twice at once. The thread runs with real-time priority where the system
// grants it, so that busy cores do not delay its firings. Stop (or the destructor) waits for a firing in progress,
// except when called from the timer's own thread: then it only ends the
// firings and the thread goes away by itself once the callback returns.
#pragma once

#include <cstdint>
#include <memory>

namespace plat {

class PeriodicTimer {
 public:
  typedef void (*Callback)(void* data);

  PeriodicTimer() = default;
  ~PeriodicTimer();
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  // Starts firing every `periodMs` milliseconds (the first firing one
  // period from now). A period of 0 is accepted and never fires. False when
  // the timer already runs or its thread cannot start.
  bool Start(uint32_t periodMs, Callback callback, void* data);
  void Stop();
  bool running() const { return m_shared != nullptr; }

  struct Shared;

 private:
  std::shared_ptr<Shared> m_shared;
};

}  // namespace plat
