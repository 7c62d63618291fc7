#include "platform/threads/PeriodicTimer.h"

#include <gio/gio.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/system/Clock.h"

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

long long monotonicMicros() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000LL + t.tv_nsec / 1000;
}

timespec toTimespec(long long us) {
  timespec t;
  t.tv_sec = static_cast<time_t>(us / 1000000LL);
  t.tv_nsec = static_cast<long>(us % 1000000LL) * 1000L;
  return t;
}

const int kWishedPriority = 10;

std::atomic<bool> g_refusalTold{false};

void tellRefusal(const char* why) {
  if (g_refusalTold.exchange(true)) return;
  std::fprintf(stderr, "Orkenna: the timer thread runs without real-time priority (%s); MIDI timing may suffer on a busy machine\n",
               why);
}

// A property of the real-time service, or fallback when it cannot be read.
long long serviceProperty(GDBusConnection* bus, const char* name, long long fallback) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.freedesktop.RealtimeKit1", name), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 1000,
      nullptr, &error);
  if (reply == nullptr) {
    g_clear_error(&error);
    return fallback;
  }
  GVariant* boxed = nullptr;
  g_variant_get(reply, "(v)", &boxed);
  long long value = fallback;
  if (g_variant_is_of_type(boxed, G_VARIANT_TYPE_INT32))
    value = g_variant_get_int32(boxed);
  else if (g_variant_is_of_type(boxed, G_VARIANT_TYPE_INT64))
    value = g_variant_get_int64(boxed);
  g_variant_unref(boxed);
  g_variant_unref(reply);
  return value;
}

// Asks the desktop's real-time service to raise this thread. The service
// grants it only to a process whose real-time CPU time is capped, so the cap
// is set to the service's limit first. An empty answer on success, else why not.
std::string askRealtimeService() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (bus == nullptr) {
    std::string why = std::string("no system bus: ") + (error != nullptr ? error->message : "unknown");
    g_clear_error(&error);
    return why;
  }
  const long long maxPriority = serviceProperty(bus, "MaxRealtimePriority", 0);
  const long long maxRtTime = serviceProperty(bus, "RTTimeUSecMax", 200000);
  std::string why;
  rlimit limit{};
  if (maxPriority <= 0) {
    why = "no real-time service answers";
  } else if (getrlimit(RLIMIT_RTTIME, &limit) != 0) {
    why = "the real-time CPU limit cannot be read";
  } else {
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > static_cast<rlim_t>(maxRtTime)) {
      limit.rlim_max = static_cast<rlim_t>(maxRtTime);
      if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
      setrlimit(RLIMIT_RTTIME, &limit);
    }
    const auto thread = static_cast<guint64>(syscall(SYS_gettid));
    const auto priority = static_cast<guint32>(std::min<long long>(kWishedPriority, maxPriority));
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
                                                  "org.freedesktop.RealtimeKit1", "MakeThreadRealtime",
                                                  g_variant_new("(tu)", thread, priority), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
    if (reply != nullptr)
      g_variant_unref(reply);
    else
      why = std::string("refused: ") + (error != nullptr ? error->message : "unknown");
    g_clear_error(&error);
  }
  g_object_unref(bus);
  return why;
}

// Ahead of ordinary threads where the system allows it (a MIDI clock must
// not wait behind busy cores); otherwise the thread keeps its priority and
// the refusal is told once.
void raisePriority() {
  // Wake-ups are not deferred to batch them with others.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  sched_param param{};
  param.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO) + kWishedPriority - 1);
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) return;
  const std::string why = askRealtimeService();
  if (!why.empty()) tellRefusal(why.c_str());
}

void run(std::shared_ptr<PeriodicTimer::Shared> s) {
  raisePriority();
  if (s->periodMs == 0) {
    // Never fires: wait for the stop.
    std::unique_lock<std::mutex> lock(s->mutex);
    s->wake.wait(lock, [&] { return s->stop.load(); });
    return;
  }
  const long long origin = Clock::systemOriginMicros();
  const long long period = static_cast<long long>(s->periodMs) * 1000LL;
  // The first firing one period from now, on the clock's period grid.
  long long due = PeriodicTimer::NextDeadline(monotonicMicros() + period - PeriodicTimer::kDeadlineMarginUs, origin,
                                              s->periodMs);
  for (;;) {
    const timespec at = toTimespec(due);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    if (s->stop.load()) return;
    {
      std::lock_guard<std::mutex> lock(s->mutex);
      if (s->stop.load()) return;
      s->callback(s->data);
    }
    // After a long stall, skip the missed deadlines instead of firing a
    // burst, keeping to the grid.
    due += period;
    const long long now = monotonicMicros();
    if (due <= now) due = PeriodicTimer::NextDeadline(now, origin, s->periodMs);
  }
}

}  // namespace

PeriodicTimer::~PeriodicTimer() { Stop(); }

long long PeriodicTimer::NextDeadline(long long nowUs, long long originUs, uint32_t periodMs) {
  const long long period = static_cast<long long>(std::max<uint32_t>(1, periodMs)) * 1000LL;
  const long long since = nowUs - originUs - kDeadlineMarginUs;
  // The periods that have begun by now (rounded down, also before the origin).
  long long k = since >= 0 ? since / period : -((-since + period - 1) / period);
  return originUs + (k + 1) * period + kDeadlineMarginUs;
}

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
