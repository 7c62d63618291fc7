// A periodic timer on a thread of its own, paced by absolute deadlines of the
// monotonic clock (clock_nanosleep), so that a late firing does not shift the
// ones after it. The deadlines fall just after whole periods of the system
// clock (plat::Clock), so that a reader of that clock in whole milliseconds
// sees the new millisecond at each firing, not up to a period later. The
// multimedia timers of the class library and the MIDI engine's 1 ms clock run
// on it.
//
// Contract: the callback runs on the timer's thread, once per period, never
// twice at once. The thread asks for real-time priority, so that busy cores
// do not delay its firings: from the system where the process may set it,
// else from the desktop's real-time service (RealtimeKit on the system bus)
// where one runs; a refusal is written to the standard error once a process.
// The thread's timer slack is the least the system allows. Stop (or the destructor) waits for a firing in progress,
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

  // The first deadline after nowUs (microseconds of the monotonic clock) for
  // firings every periodMs counted from originUs: originUs + k periods +
  // kDeadlineMarginUs, the least such time later than nowUs.
  static long long NextDeadline(long long nowUs, long long originUs, uint32_t periodMs);
  // How far after each whole period a firing is due, so that the clock read
  // in the callback has passed it.
  static constexpr long long kDeadlineMarginUs = 20;

  struct Shared;

 private:
  std::shared_ptr<Shared> m_shared;
};

}  // namespace plat
