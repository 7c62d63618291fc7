// Worker threads, critical sections, semaphores and single locks under real
// contention.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/foundation/CCriticalSection.h"
#include "framework/foundation/CException.h"
#include "framework/foundation/CMacThread.h"
#include "framework/foundation/CSemaphore.h"
#include "framework/foundation/CSingleLock.h"
#include "platform/tests/ThreadWaits.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using Clock = std::chrono::steady_clock;

long MillisecondsSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A worker that records what it saw and signals a semaphore as its last act,
// the way the system's owners learn that a worker has finished.
class Worker : public CMacThread {
 public:
  explicit Worker(CSemaphore* done = nullptr) : m_done(done) {}
  int32_t ThreadProc() override {
    m_seenId = GetMacTaskId();
    m_runs++;
    if (m_done) m_done->Unlock();
    return 0;
  }
  CSemaphore* m_done;
  std::atomic<plat::TaskID> m_seenId{nullptr};
  std::atomic<int> m_runs{0};
};

TEST(CMacThread, AWorkerThatEndsItself) {
  CSemaphore done(0, 1);
  Worker* worker = new Worker(&done);
  EXPECT_EQ(worker->GetMacTaskId(), nullptr);
  ASSERT_TRUE(worker->Run());
  plat::TaskID task = worker->GetMacTaskId();
  EXPECT_TRUE(done.Lock(5000));
  EXPECT_EQ(worker->m_seenId.load(), task);  // valid inside ThreadProc
  EXPECT_NE(task, nullptr);
  // The owner may destroy the worker at once: the task is waited for.
  delete worker;

  // A worker left to finish on its own clears its identifier.
  Worker idle;
  ASSERT_TRUE(idle.Run());
  EXPECT_TRUE(test_support::waitUntil([&] { return idle.GetMacTaskId() == nullptr; }));
  EXPECT_EQ(idle.m_runs.load(), 1);
  // Running again starts a new task.
  ASSERT_TRUE(idle.Run());
  idle.Dispose();
  EXPECT_EQ(idle.GetMacTaskId(), nullptr);
}

// A worker that runs until its task is asked to stop.
class Spinner : public CMacThread {
 public:
  int32_t ThreadProc() override {
    int now = ++s_running;
    if (now > s_most) s_most = now;
    m_started = true;
    while (!plat::TaskStopRequested()) std::this_thread::yield();
    --s_running;
    return 0;
  }
  void WaitStarted() {
    while (!m_started) std::this_thread::yield();
    m_started = false;
  }
  static std::atomic<int> s_running;
  static std::atomic<int> s_most;
  std::atomic<bool> m_started{false};
};
std::atomic<int> Spinner::s_running{0};
std::atomic<int> Spinner::s_most{0};

TEST(CMacThread, RunTerminatesTheTaskItStillRuns) {
  Spinner::s_running = 0;
  Spinner::s_most = 0;
  {
    Spinner spinner;
    ASSERT_TRUE(spinner.Run());
    spinner.WaitStarted();
    plat::TaskID first = spinner.GetMacTaskId();
    ASSERT_TRUE(spinner.Run());
    spinner.WaitStarted();
    EXPECT_NE(spinner.GetMacTaskId(), first);
    EXPECT_EQ(Spinner::s_running.load(), 1);
  }  // destroying the object stops the second task
  EXPECT_EQ(Spinner::s_running.load(), 0);
  EXPECT_EQ(Spinner::s_most.load(), 1);  // never two tasks at once
}

class SelfDisposer : public CMacThread {
 public:
  int32_t ThreadProc() override {
    Dispose();  // must not end or release its own task
    m_idAfter = GetMacTaskId();
    return 0;
  }
  std::atomic<plat::TaskID> m_idAfter{nullptr};
};

TEST(CMacThread, DisposeFromItsOwnTaskReleasesNothing) {
  SelfDisposer t;
  ASSERT_TRUE(t.Run());
  plat::TaskID task = t.GetMacTaskId();
  t.Dispose();  // waits for the task
  EXPECT_EQ(t.m_idAfter.load(), task);
}

TEST(CMacThread, SmallContracts) {
  EXPECT_EQ(CMacThread::TaskProc(nullptr), -50);
  { Worker neverRun; }  // destroying an idle object does nothing
  class Counted : public CThread {
   public:
    int32_t ThreadProc() override { return ++m_runs; }
    std::atomic<int> m_runs{0};
  } counted;
  EXPECT_TRUE(counted.Create(true, 5));
  counted.Dispose();
  EXPECT_EQ(counted.m_runs.load(), 1);
  EXPECT_GE(CThread::GetNProcessors(), 1u);
}

// Workers that add under a critical section, entered twice each time, and
// count their end on a semaphore whose maximum is the number of workers.
class Adder : public CMacThread {
 public:
  Adder(CCriticalSection* section, long* total, CSemaphore* done)
      : m_section(section), m_total(total), m_done(done) {}
  int32_t ThreadProc() override {
    for (int i = 0; i < 5000; ++i) {
      CSingleLock lock(m_section, TRUE);
      m_section->Lock(0);  // the holder enters again
      long v = *m_total;
      if (i % 64 == 0) std::this_thread::yield();
      *m_total = v + 1;
      m_section->Unlock();
      lock.Unlock();
    }
    m_done->Unlock();
    return 0;
  }
  CCriticalSection* m_section;
  long* m_total;
  CSemaphore* m_done;
};

TEST(Locks, CriticalSectionAndSemaphoreUnderContention) {
  const int kWorkers = 4;
  CCriticalSection section;
  CSemaphore done(0, kWorkers);
  long total = 0;
  std::vector<Adder*> workers;
  for (int i = 0; i < kWorkers; ++i) {
    workers.push_back(new Adder(&section, &total, &done));
    ASSERT_TRUE(workers.back()->Run());
  }
  for (int i = 0; i < kWorkers; ++i) EXPECT_TRUE(done.Lock(INFINITE));
  EXPECT_FALSE(done.Lock(0));
  section.Lock();
  EXPECT_EQ(total, kWorkers * 5000L);
  section.Unlock();
  for (Adder* w : workers) delete w;
}

TEST(Locks, CriticalSectionIgnoresTheTimeOut) {
  CCriticalSection section;
  ASSERT_TRUE(section.Lock());
  std::atomic<bool> entered{false};
  std::atomic<pid_t> otherId{0};
  std::thread other([&] {
    EXPECT_FALSE(section.Unlock());  // not the holder
    otherId = test_support::currentThreadId();
    EXPECT_TRUE(section.Lock(0));    // still waits
    entered = true;
    section.Unlock();
  });
  EXPECT_TRUE(test_support::waitUntil([&] { return otherId != 0; }));
  EXPECT_TRUE(test_support::waitUntilAsleep(otherId));  // asleep in Lock, not refused
  EXPECT_FALSE(entered.load());
  section.Unlock();
  other.join();
  EXPECT_TRUE(entered.load());
  EXPECT_TRUE(section.IsKindOf(RUNTIME_CLASS(CSyncObject)));
  EXPECT_TRUE(section.Unlock(3, nullptr));  // the base's form does nothing
}

TEST(Locks, SemaphoreMaximumAndTimeOut) {
  CSemaphore empty(0, 3);
  EXPECT_FALSE(empty.Lock(0));
  EXPECT_TRUE(empty.Unlock());
  EXPECT_TRUE(empty.Lock(0));
  EXPECT_FALSE(empty.Lock(0));
  Clock::time_point start = Clock::now();
  EXPECT_FALSE(empty.Lock(100));
  EXPECT_GE(MillisecondsSince(start), 100);

  CSemaphore full(3, 3);
  LONG previous = 77;
  EXPECT_FALSE(full.Unlock(1, &previous));  // at its maximum
  EXPECT_EQ(previous, 77);                   // never written
  EXPECT_TRUE(full.Unlock(0, nullptr));
  EXPECT_TRUE(full.Lock(0));
  EXPECT_FALSE(full.Unlock(2, nullptr));  // the first signal fits, the second does not
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(full.Lock(0));
  EXPECT_FALSE(full.Lock(0));

  // A waiter without limit wakes when another thread signals, once the
  // waiter sleeps in its wait.
  const pid_t waiter = test_support::currentThreadId();
  std::atomic<bool> asleep{false};
  std::thread signaller([&] {
    asleep = test_support::waitUntilAsleep(waiter);
    full.Unlock();
  });
  EXPECT_TRUE(full.Lock(INFINITE));
  signaller.join();
  EXPECT_TRUE(asleep.load());
}

TEST(Locks, ImpossibleSemaphoresThrow) {
  const LONG counts[][2] = {{0, 0}, {4, 3}, {-1, 3}};
  for (const auto& c : counts) {
    try {
      CSemaphore bad(c[0], c[1]);
      ADD_FAILURE() << c[0] << "/" << c[1];
    } catch (CResourceException* e) {
      e->Delete();
    }
  }
}

TEST(Locks, SingleLock) {
  CSemaphore units(0, 2);
  units.Unlock(2, nullptr);
  CSingleLock lock(&units);
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_TRUE(lock.Unlock());  // holds nothing: the semaphore is left alone
  EXPECT_TRUE(lock.Lock(0));
  EXPECT_TRUE(lock.Lock(0));  // a second unit
  EXPECT_FALSE(units.Lock(0));
  EXPECT_TRUE(lock.Unlock());  // gives back only one
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_TRUE(units.Lock(0));
  EXPECT_FALSE(units.Lock(0));
  EXPECT_FALSE(lock.Lock(0));  // nothing left to take
  EXPECT_FALSE(lock.IsLocked());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
