#include "platform/system/Clock.h"

#include <glib.h>

#include <atomic>

namespace plat {

namespace {

class MonotonicClock : public Clock {
 public:
  MonotonicClock() : m_start(g_get_monotonic_time()) {}
  double now() const override { return double(g_get_monotonic_time() - m_start) / 1e6; }
  gint64 start() const { return m_start; }
  // GLib's sleep resumes after a signal until the whole time has passed.
  void sleep(double seconds) override {
    if (seconds > 0) g_usleep(gulong(seconds * 1e6));
  }

 private:
  gint64 m_start;
};

MonotonicClock& systemClock() {
  static MonotonicClock clock;
  return clock;
}

// Started during static initialisation so that time 0 is the process start.
[[maybe_unused]] const MonotonicClock& g_startClock = systemClock();
std::atomic<Clock*> g_clock{nullptr};

}  // namespace

Clock* Clock::current() {
  Clock* c = g_clock.load(std::memory_order_acquire);
  return c ? c : &systemClock();
}

long long Clock::systemOriginMicros() { return systemClock().start(); }

void Clock::setCurrent(Clock* clock) { g_clock.store(clock, std::memory_order_release); }

}  // namespace plat
