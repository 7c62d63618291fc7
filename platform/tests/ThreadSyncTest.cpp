// Tasks, critical regions and semaphores of the layer.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/threads/PeriodicTimer.h"
#include "platform/threads/Sync.h"
#include "platform/threads/Thread.h"
#include "platform/tests/ThreadWaits.h"
#include "platform/tests/Unprivileged.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using Clock = std::chrono::steady_clock;

long MillisecondsSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

TEST(Semaphore, RefusesSignalsAboveItsMaximum) {
  plat::Semaphore s(3, 3);
  ASSERT_TRUE(s.valid());
  EXPECT_FALSE(s.Signal());
  EXPECT_EQ(s.count(), 3);
  EXPECT_TRUE(s.Wait(0));
  EXPECT_TRUE(s.Signal());
  EXPECT_EQ(s.count(), 3);
}

TEST(Semaphore, InvalidCountsMakeNoSemaphore) {
  EXPECT_FALSE(plat::Semaphore(0, 0).valid());
  EXPECT_FALSE(plat::Semaphore(2, 3).valid());
  EXPECT_FALSE(plat::Semaphore(2, -1).valid());
  plat::Semaphore bad(0, 0);
  EXPECT_FALSE(bad.Wait(0));
  EXPECT_FALSE(bad.Signal());
}

TEST(Semaphore, TimesOutAfterTheGivenMilliseconds) {
  plat::Semaphore s(1, 0);
  Clock::time_point start = Clock::now();
  EXPECT_FALSE(s.Wait(0));
  EXPECT_FALSE(s.Wait(120));
  EXPECT_GE(MillisecondsSince(start), 120);
}

TEST(Semaphore, WaitWithoutLimitEndsWhenAnotherThreadSignals) {
  plat::Semaphore s(1, 0);
  const pid_t waiter = test_support::currentThreadId();
  std::atomic<bool> asleep{false};
  // The signal comes once the waiter sleeps in its wait.
  std::thread signaller([&] {
    asleep = test_support::waitUntilAsleep(waiter);
    s.Signal();
  });
  EXPECT_TRUE(s.Wait(plat::kWaitForever));
  signaller.join();
  EXPECT_TRUE(asleep.load());
  EXPECT_EQ(s.count(), 0);
}

TEST(CriticalRegion, HolderMayEnterAgainOthersWait) {
  plat::CriticalRegion region;
  ASSERT_TRUE(region.valid());
  ASSERT_TRUE(region.Enter());
  ASSERT_TRUE(region.Enter());
  std::atomic<bool> entered{false};
  std::atomic<bool> exitRefused{false};
  std::atomic<pid_t> otherId{0};
  std::thread other([&] {
    exitRefused = !region.Exit();  // not the holder
    otherId = test_support::currentThreadId();
    region.Enter();
    entered = true;
    region.Exit();
  });
  EXPECT_TRUE(test_support::waitUntil([&] { return otherId != 0; }));
  // The other thread sleeps in Enter while the region is held, and still
  // after the holder has left one of its two entries.
  EXPECT_TRUE(test_support::waitUntilAsleep(otherId));
  EXPECT_FALSE(entered.load());
  EXPECT_TRUE(region.Exit());
  EXPECT_TRUE(test_support::waitUntilAsleep(otherId));
  EXPECT_FALSE(entered.load());  // still held once
  EXPECT_TRUE(region.Exit());
  other.join();
  EXPECT_TRUE(entered.load());
  EXPECT_TRUE(exitRefused.load());
}

struct Counter {
  plat::CriticalRegion region;
  long value = 0;
};

int32_t AddMany(void* p) {
  Counter* c = static_cast<Counter*>(p);
  for (int i = 0; i < 20000; ++i) {
    c->region.Enter();
    long v = c->value;
    plat::YieldTask();
    c->value = v + 1;
    c->region.Exit();
    if (i % 1000 == 0) plat::YieldTask();
  }
  return 0;
}

TEST(CriticalRegion, KeepsCountsExactUnderContention) {
  Counter c;
  plat::TaskID tasks[4];
  for (plat::TaskID& t : tasks) {
    t = plat::CreateTask(AddMany, &c);
    ASSERT_NE(t, nullptr);
  }
  for (plat::TaskID t : tasks) EXPECT_TRUE(plat::JoinTask(t));
  EXPECT_EQ(c.value, 4 * 20000);
}

struct Probe {
  std::atomic<plat::TaskID> self{nullptr};
  std::atomic<bool> sawStop{false};
  std::atomic<bool> started{false};
  std::atomic<size_t> stackRoom{0};
};

int32_t SpinUntilStopped(void* p) {
  Probe* probe = static_cast<Probe*>(p);
  probe->self = plat::CurrentTask();
  probe->started = true;
  while (!plat::TaskStopRequested()) plat::YieldTask();
  probe->sawStop = true;
  return 0;
}

TEST(Task, TerminateAsksTheTaskToStopAndWaitsForIt) {
  Probe probe;
  plat::TaskID task = plat::CreateTask(SpinUntilStopped, &probe);
  ASSERT_NE(task, nullptr);
  while (!probe.started) plat::YieldTask();
  EXPECT_EQ(probe.self.load(), task);
  EXPECT_NE(plat::CurrentTask(), task);
  EXPECT_TRUE(plat::TerminateTask(task));
  EXPECT_TRUE(probe.sawStop.load());  // the task had ended when Terminate returned
  EXPECT_FALSE(plat::TerminateTask(task));  // released: refused, not followed
  EXPECT_FALSE(plat::JoinTask(plat::CurrentTask()));
}

struct Waiter {
  plat::Semaphore wake{1, 0};
  std::atomic<bool> installed{false};
};

int32_t WaitForWake(void* p) {
  Waiter* w = static_cast<Waiter*>(p);
  plat::SetTaskStopHandler([](void* data) { static_cast<Waiter*>(data)->wake.Signal(); }, w);
  w->installed = true;
  w->wake.Wait(plat::kWaitForever);
  plat::SetTaskStopHandler(nullptr, nullptr);
  return 0;
}

TEST(Task, StopHandlerWakesABlockedTask) {
  Waiter w;
  plat::TaskID task = plat::CreateTask(WaitForWake, &w);
  ASSERT_NE(task, nullptr);
  while (!w.installed) plat::YieldTask();
  EXPECT_TRUE(plat::TerminateTask(task));
}

int32_t UseStack(void* p) {
  // Half a megabyte of locals: more than the C library's default for
  // secondary threads in some configurations, well inside 2 MB.
  volatile char big[512 * 1024];
  for (size_t i = 0; i < sizeof big; i += 4096) big[i] = 1;
  static_cast<Probe*>(p)->stackRoom = sizeof big;
  return 0;
}

TEST(Task, RunsWithALargeStackAndCanBeDetached) {
  Probe probe;
  plat::TaskID task = plat::CreateTask(UseStack, &probe);
  ASSERT_NE(task, nullptr);
  EXPECT_TRUE(plat::JoinTask(task));
  EXPECT_EQ(probe.stackRoom.load(), 512u * 1024u);

  std::atomic<bool> done{false};
  task = plat::CreateTask([](void* d) -> int32_t { static_cast<std::atomic<bool>*>(d)->store(true); return 0; },
                          &done);
  ASSERT_NE(task, nullptr);
  plat::DetachTask(task);
  while (!done) plat::YieldTask();
  EXPECT_GE(plat::ProcessorsScheduled(), 1u);
}

}  // namespace

// The timer's deadlines lie just after whole periods counted from the
// clock's origin, always later than now, also before the origin and right
// on a deadline.
TEST(PeriodicTimer, DeadlinesFallJustAfterWholePeriodsOfTheClock) {
  const long long m = plat::PeriodicTimer::kDeadlineMarginUs;
  struct Case {
    long long now, origin;
    uint32_t periodMs;
    long long due;
  } cases[] = {
      {0, 0, 1, m},                        // at the origin: its own deadline, the margin on
      {999, 0, 1, 1000 + m},               // within the first period
      {1000, 0, 1, 1000 + m},              // the millisecond turned, the margin not yet passed
      {1000 + m, 0, 1, 2000 + m},          // right on a deadline: the one after it
      {5'123'456, 123, 1, 5'124'123 + m},  // an origin off the microsecond grid
      {5'123'456, 123, 10, 5'130'123 + m}, // a longer period
      {-1500, 0, 1, -1000 + m},            // before the origin
      {-1000 + m, 0, 1, m},
      {7, 0, 0, m},                        // a period of 0 counts as 1 ms
      {m + 1, 0, 0, 1000 + m},
  };
  for (const Case& c : cases) {
    const long long due = plat::PeriodicTimer::NextDeadline(c.now, c.origin, c.periodMs);
    EXPECT_EQ(c.due, due) << "now " << c.now << " origin " << c.origin << " period " << c.periodMs;
  }
}

// A user the system does not let set real-time priority, on a machine where
// no real-time service answers, keeps the timer running at ordinary priority
// and is told so in the log (standard error), once.
TEST(PeriodicTimer, ARefusedRealTimePriorityIsLoggedAndTheTimerStillFires) {
  EXPECT_TRUE(RunWithoutPrivileges({}, [] {
    const rlimit none{0, 0};
    ASSERT_EQ(0, setrlimit(RLIMIT_RTPRIO, &none));
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orkenna-test-bus", 1);
    ::testing::internal::CaptureStderr();
    std::atomic<int> firings{0};
    for (int round = 0; round < 2; ++round) {
      plat::PeriodicTimer timer;
      const int before = firings.load();
      ASSERT_TRUE(timer.Start(
          1, [](void* data) { ++*static_cast<std::atomic<int>*>(data); }, &firings));
      EXPECT_TRUE(test_support::waitUntil([&] { return firings.load() >= before + 3; }));
      timer.Stop();
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string line = "the timer thread runs without real-time priority";
    const size_t at = log.find(line);
    EXPECT_NE(std::string::npos, at) << log;
    if (at != std::string::npos) {
      EXPECT_EQ(std::string::npos, log.find(line, at + 1)) << "told twice: " << log;
    }
  }));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
