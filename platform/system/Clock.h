// The clock of the event model: seconds since the process started. Event
// time stamps, event-loop timers and the class library's tick counts read it,
// and the class library sleeps through it. Tests put a manual clock in its
// place to drive timers without waiting.
#pragma once

namespace plat {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
  // Waits that many seconds of this clock (none when not positive): the
  // system clock sleeps the calling thread the whole time, signals or not.
  virtual void sleep(double seconds) = 0;

  // The clock in force; the monotonic system clock unless replaced.
  static Clock* current();
  // Replaces the clock (null restores the system clock). Not owned.
  static void setCurrent(Clock* clock);
  // The system clock's time 0 on the monotonic system clock, in
  // microseconds: timers that fire on its whole milliseconds count from it.
  static long long systemOriginMicros();
};

// A clock that moves only when told to.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double start = 0) : m_now(start) {}
  double now() const override { return m_now; }
  // Moves the clock on at once instead of waiting.
  void sleep(double seconds) override {
    if (seconds > 0) m_now += seconds;
  }
  void advance(double seconds) { m_now += seconds; }
  void set(double seconds) { m_now = seconds; }

 private:
  double m_now;
};

}  // namespace plat
