// Progress jobs: nested position arithmetic, the display's times on a clock
// of the test's own, running on a worker or synchronously, and cancelling.
#include "services/CProgressInterface.h"

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "platform/tests/ThreadWaits.h"
#include "platform/threads/Thread.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// --- arithmetic

TEST(ProgressArithmetic, NestedRangesSubdivideOneStep) {
  CProgressInterface p(nullptr, nullptr, true);
  // A range of two steps, one done: 0.5.
  p.BeginSubproces(2);
  p.Step(1);
  EXPECT_DOUBLE_EQ(p.GetPosition(), 0.5);
  // Four sub-steps of the second step, 0.125 each.
  p.BeginSubproces(4);
  EXPECT_DOUBLE_EQ(p.GetPosition(), 0.5);
  const double expected[] = {0.625, 0.75, 0.875, 1.0};
  for (double e : expected) {
    p.Step(1);
    EXPECT_DOUBLE_EQ(p.GetPosition(), e);
    EXPECT_DOUBLE_EQ(p.GetDialog().GetFraction(), e);
  }
  // Back in the enclosing range: its position, shown at the next report.
  p.EndSubproces();
  EXPECT_DOUBLE_EQ(p.GetPosition(), 0.5);
  EXPECT_DOUBLE_EQ(p.GetDialog().GetFraction(), 1.0);
  p.Step(1);
  EXPECT_DOUBLE_EQ(p.GetPosition(), 1.0);
  EXPECT_EQ(p.GetDepth(), 1u);

  // Absolute positions within a range, and no clamping past its end.
  p.SetSubprogressPos(0);
  EXPECT_DOUBLE_EQ(p.GetPosition(), 0.0);
  p.SetSubprogressPos(3);
  EXPECT_DOUBLE_EQ(p.GetPosition(), 1.5);

  // Reset empties the saved ranges and shows 0.
  p.BeginSubproces(3);
  p.Reset();
  EXPECT_EQ(p.GetDepth(), 0u);
  EXPECT_DOUBLE_EQ(p.GetPosition(), 0.0);
  EXPECT_DOUBLE_EQ(p.GetDialog().GetFraction(), 0.0);
  EXPECT_DOUBLE_EQ(p.GetCurrent().m_scale, 1.0);
}

TEST(ProgressArithmetic, EmptyRangeLeavesThePositionUnchanged) {
  CProgressInterface p(nullptr, nullptr, true);
  p.BeginSubproces(4);
  p.Step(1);
  p.BeginSubproces(0);
  EXPECT_DOUBLE_EQ(p.GetPosition(), 0.25);
  p.Step(1);
  p.SetSubprogressPos(7);
  p.SetPos();
  EXPECT_DOUBLE_EQ(p.GetPosition(), 0.25);
  p.EndSubproces();
  p.Step(1);
  EXPECT_DOUBLE_EQ(p.GetPosition(), 0.5);
  // An unmatched end is ignored.
  p.EndSubproces();
  p.EndSubproces();
  EXPECT_EQ(p.GetDepth(), 0u);
}

TEST(ProgressArithmetic, MessageIsShownWithThePosition) {
  CProgressInterface p(nullptr, nullptr, true);
  p.BeginSubproces(10);
  p.Step(3);
  p.SetMessage(CString("Reading parts"));
  EXPECT_STREQ(p.GetDialog().GetMessageText(), "Reading parts");
  EXPECT_DOUBLE_EQ(p.GetDialog().GetFraction(), 0.3);
}

// --- the display's times, on the test's clock

DWORD g_now = 0;
DWORD TestClock() { return g_now; }

class ProgressDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000000;
    CProgressDlg::SetTickSource(&TestClock);
  }
  void TearDown() override { CProgressDlg::SetTickSource(nullptr); }
};

TEST_F(ProgressDisplay, ShowsElapsedTotalAndRemainingTimes) {
  CProgressDlg dlg(nullptr);
  struct Case {
    DWORD elapsedMs;
    double fraction;
    int bar;
    const char* elapsed;
    const char* total;
    const char* remaining;
  };
  const Case cases[] = {
      // Below 1 % no estimate is made: the texts stay as they were.
      {5000, 0.01, 10, "00:00:05", "", ""},
      {90000, 0.25, 250, "00:01:30", "00:06:00", "00:04:30"},
      {91999, 0.005, 5, "00:01:31", "00:06:00", "00:04:30"},
      {3723000, 0.5, 500, "01:02:03", "02:04:06", "01:02:03"},
      {7200000, 1.0, 1000, "02:00:00", "02:00:00", "00:00:00"},
  };
  for (const Case& c : cases) {
    g_now = dlg.GetStartTick() + c.elapsedMs;
    dlg.SetFraction(c.fraction);
    dlg.Refresh();
    EXPECT_EQ(dlg.GetBarPos(), c.bar) << c.elapsedMs;
    EXPECT_STREQ(dlg.GetElapsedText(), c.elapsed);
    EXPECT_STREQ(dlg.GetTotalText(), c.total);
    EXPECT_STREQ(dlg.GetRemainingText(), c.remaining);
    EXPECT_TRUE(dlg.IsShown());
  }
}

TEST_F(ProgressDisplay, ElapsedTimeSurvivesTheClockWrapping) {
  g_now = 0xFFFFF000u;
  CProgressDlg dlg(nullptr);
  g_now = 0xFFFFF000u + 10000;  // wraps past zero
  dlg.Refresh();
  EXPECT_STREQ(dlg.GetElapsedText(), "00:00:10");
}

TEST_F(ProgressDisplay, EndsAtTheFirstRefreshAfterTheJob) {
  CProgressDlg dlg(nullptr);
  dlg.Refresh();
  EXPECT_FALSE(dlg.IsEnded());
  dlg.SetDone();
  dlg.Refresh();
  EXPECT_TRUE(dlg.IsEnded());
  EXPECT_FALSE(dlg.IsShown());
}

// --- running jobs

struct JobState {
  std::atomic<bool> started{false};
  std::atomic<bool> sawCancel{false};
  std::thread::id thread;
  int steps = 0;
};

int CountingJob(CProgressInterface* p, void* data) {
  JobState* s = static_cast<JobState*>(data);
  s->thread = std::this_thread::get_id();
  p->BeginSubproces(5);
  for (int i = 0; i < 5; ++i) {
    p->Step(1);
    ++s->steps;
  }
  p->EndSubproces();
  return 42;
}

TEST(ProgressJob, RunsOnAWorkerBehindTheDisplay) {
  JobState s;
  CProgressInterface p(&CountingJob, &s, true);
  EXPECT_EQ(p.Run(), 42);
  EXPECT_NE(s.thread, std::this_thread::get_id());
  EXPECT_EQ(s.steps, 5);
  EXPECT_TRUE(p.GetDialog().IsEnded());
  EXPECT_FALSE(p.GetDialog().IsShown());
  EXPECT_FALSE(p.WasCancel());
}

// The job's end wakes the display's loop: with a period of two minutes the
// display still ends as soon as the job has returned, not at the next tick.
TEST(ProgressJob, TheJobsEndWakesTheDisplayAtOnce) {
  CProgressDlg::SetTimerPeriod(120000);
  JobState s;
  CProgressInterface p(&CountingJob, &s, true);
  auto run = std::async(std::launch::async, [&] { return p.Run(); });
  // Far below the period, far above what the job takes on a loaded machine.
  bool returned = run.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  EXPECT_TRUE(returned);
  EXPECT_EQ(run.get(), 42);
  CProgressDlg::SetTimerPeriod(0);
  EXPECT_TRUE(p.GetDialog().IsEnded());
}

TEST(ProgressJob, SynchronousModeRunsOnTheCallingThread) {
  JobState s;
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  CProgressInterface p(&CountingJob, &s, true);
  int result = p.Run();
  CProgressInterface::sWorkSyncAndDontShowProgress = false;
  EXPECT_EQ(result, 42);
  EXPECT_EQ(s.thread, std::this_thread::get_id());
  EXPECT_FALSE(p.GetDialog().IsShown());
  EXPECT_FALSE(p.GetDialog().IsEnded());  // the display never ran
}

// A machine that cannot start one more thread: the job runs on the calling
// thread instead of leaving the display waiting for a worker that never came.
plat::TaskID NoTask(plat::TaskEntry, void*, size_t) { return nullptr; }

TEST(ProgressJob, AWorkerThatCannotStartRunsTheJobOnTheCallingThread) {
  JobState s;
  CProgressInterface p(&CountingJob, &s, true);
  plat::TaskFactory normal = plat::SetTaskFactory(NoTask);
  int result = p.Run();
  plat::SetTaskFactory(normal);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(s.thread, std::this_thread::get_id());
  EXPECT_EQ(s.steps, 5);
  EXPECT_FALSE(p.GetDialog().IsShown());
}

int ThrowingJob(CProgressInterface* p, void* data) {
  JobState* s = static_cast<JobState*>(data);
  s->thread = std::this_thread::get_id();
  p->BeginSubproces(2);
  p->Step(1);
  throw std::runtime_error("the job's work failed");
}

// A job that throws ends as a failed job, on the worker and when run on the
// calling thread alike; the display ends and the program goes on.
TEST(ProgressJob, AJobThatThrowsEndsAsAFailedJob) {
  for (bool synchronous : {false, true}) {
    JobState s;
    CProgressInterface::sWorkSyncAndDontShowProgress = synchronous;
    CProgressInterface p(&ThrowingJob, &s, true);
    int result = p.Run();
    CProgressInterface::sWorkSyncAndDontShowProgress = false;
    EXPECT_EQ(result, 0) << synchronous;
    EXPECT_EQ(s.thread == std::this_thread::get_id(), synchronous);
    if (!synchronous) {
      EXPECT_TRUE(p.GetDialog().IsEnded());
    }
  }
}

int CancellableJob(CProgressInterface* p, void* data) {
  JobState* s = static_cast<JobState*>(data);
  int done = 0;
  // Works until cancelled (or gives up after a long time).
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!p->WasCancel() && std::chrono::steady_clock::now() < giveUp) {
    p->SetPos();
    ++done;
    s->started = true;
  }
  s->sawCancel = p->WasCancel();
  return done;
}

TEST(ProgressJob, CancelStopsTheJobWhichStillReturnsItsResult) {
  JobState s;
  CProgressInterface p(&CancellableJob, &s, true);
  // The user presses Cancel while the job runs.
  std::thread user([&] {
    test_support::waitUntil([&] { return s.started.load(); });
    p.GetDialog().OnCancel();
  });
  int result = p.Run();
  user.join();
  EXPECT_TRUE(s.sawCancel);
  EXPECT_TRUE(p.WasCancel());
  EXPECT_FALSE(p.GetDialog().IsCancelEnabled());
  EXPECT_GT(result, 0);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
