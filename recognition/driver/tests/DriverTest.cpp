// The recognition run on job lists of small pages, with the per-page
// recognition replaced by a script of answers, so that the run itself
// (workers, lock, skipping, cancelling, turning, merging, summary) is seen
// alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "platform/threads/Thread.h"
#include "recognition/driver/CMultithreadProgressInterface.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecognition.h"
#include "recognition/driver/IRecognitionHost.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CScoreObjectList.h"
#include "services/CProgressInterface.h"

namespace {

class Document : public IScoreDocument {
 public:
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  CScore* m_pScore = nullptr;
  CScoreIdGenerator m_Generator;
};

// Answers the page questions from a list (OK when it runs out) and
// remembers them.
class Host : public IRecognitionHost {
 public:
  int MessageBoxInMainThread(const CString& text, const CString& caption) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_questions.push_back(std::string(text.GetString()) + " | " + caption.GetString());
    if (m_answers.empty()) return 1;
    const int a = m_answers.front();
    m_answers.erase(m_answers.begin());
    return a;
  }
  std::mutex m_lock;
  std::vector<std::string> m_questions;
  std::vector<int> m_answers;
};

// What the scripted recogniser answers for a page, by the page's path:
// "ok", "fail", "skew" (a skew on the first attempt, then as the rest of the
// name says: "skew-ok" or "skew-fail").
struct Script {
  std::mutex lock;
  std::vector<std::string> calls;  // path and rotation-allowed flag, in call order
};
Script* g_script = nullptr;

bool Scripted(CRecogThread& worker, RECOGNIZED_PAGE_INFO& page, CProgressInterface*) {
  const std::string path = page.path.GetString();
  {
    std::lock_guard<std::mutex> lock(g_script->lock);
    g_script->calls.push_back(path + (page.rotationAllowed ? "" : " (turned)"));
  }
  const std::string name = path.substr(path.rfind('/') + 1);
  if (name.rfind("skew", 0) == 0 && page.rotationAllowed) {
    page.skew = 40;
    return false;
  }
  if (name.find("fail") != std::string::npos) return false;
  // The page's systems: the number after the last '-', if any.
  const size_t dash = name.rfind('-');
  worker.m_pCreator->m_nSystems = dash == std::string::npos ? 1 : std::atoi(name.c_str() + dash + 1);
  worker.m_pCreator->m_nPages = 1;
  return true;
}

CRecogItem* Page(const std::string& path) {
  auto* item = new CRecogItem(path.c_str(), 1, nullptr);
  item->m_bilevel.m_pImage = NewImgBW(40, 32);
  item->m_grey.m_pImage = NewImgBW(40, 32);
  // The pages carry no resolution the run would change.
  SetXres(item->m_bilevel.m_pImage, 300);
  SetYres(item->m_bilevel.m_pImage, 300);
  return item;
}

CRecogItem* Group(const char* name) { return new CRecogItem(name, 0, new CRecogList); }

struct JobRun {
  Document doc;
  CScore score;
  CRecogList list;
  Host host;
  Script script;
  bool result = false;
  CSummaryAfterRecogData summary;
  std::vector<int> creatorSystems;  // per kept page score, in list order
  PageLoader loader = nullptr;      // the run's own page loading when null

  JobRun() {
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    g_script = &script;
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
  }
  ~JobRun() {
    g_script = nullptr;
    CProgressInterface::sWorkSyncAndDontShowProgress = false;
  }
  void Go(int workers) {
    int tasks = list.GetCount();
    CMultithreadProgressInterface progress(workers, tasks, nullptr, nullptr);
    CRecognition recognition(&score, &list, nullptr, &host);
    recognition.m_recognizePage = &Scripted;
    if (loader) recognition.m_loadPage = loader;
    result = recognition.Recognize(&progress);
    for (CLocScoreCreator* c : recognition.m_merged.Creators()) creatorSystems.push_back(c->m_nSystems);
    recognition.CreateSummary(summary);
  }
};

TEST(Recognition, GroupsBecomePartsInJobOrderWithAnyNumberOfWorkers) {
  for (int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    JobRun run;
    run.list.AddTail(Group("first"));
    for (const char* p : {"/scans/a-3", "/scans/b-5", "/scans/c-2"}) run.list.AddTail(Page(p));
    run.list.AddTail(Group("second"));
    run.list.AddTail(Page("/scans/d-4"));
    run.Go(workers);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.creatorSystems, (std::vector<int>{3, 5, 2, 4}));
    EXPECT_EQ(run.score.GetNumOfParts(), 2);
    // Every object of the merged score has an identifier of its own.
    CScoreObjectList objects;
    run.score.AddToList(objects);
    std::set<unsigned> ids;
    for (CScoreObject* o : objects) EXPECT_TRUE(ids.insert(o->GetID()).second) << o->GetID();
    EXPECT_FALSE(objects.empty());
    // The summary: 14 systems on 4 pages, most on the second page, fewest
    // on the third.
    const CSummaryAfterRecogData& s = run.summary;
    EXPECT_EQ(s.systems, 14);
    EXPECT_EQ(s.pages, 4);
    EXPECT_EQ(s.largest, 5);
    EXPECT_EQ(s.largestCount, 1);
    EXPECT_EQ(s.largestPage, 2);
    EXPECT_EQ(s.smallest, 2);
    EXPECT_EQ(s.smallestCount, 1);
    EXPECT_EQ(s.smallestPage, 3);
  }
}

TEST(Recognition, AFailedPageIsSkippedOnOkAndEndsTheRunOnCancel) {
  struct Case {
    std::vector<int> answers;
    bool result;
    std::vector<int> kept;
  };
  for (const Case& c : {Case{{1}, true, {2, 3}}, Case{{2}, false, {2}}}) {
    JobRun run;
    run.host.m_answers = c.answers;
    run.list.AddTail(Group("g"));
    // A page name far longer than any fixed path buffer, shown whole.
    const std::string longName = "page-" + std::string(300, 'x') + "-fail";
    for (const std::string& p : {std::string("/s/a-2"), "/s/" + longName, std::string("/s/c-3")})
      run.list.AddTail(Page(p));
    run.Go(1);
    EXPECT_EQ(run.result, c.result);
    ASSERT_EQ(run.host.m_questions.size(), 1u);
    CString question, caption;
    question.LoadString(24596);
    caption.LoadString(24597);
    ASSERT_FALSE(question.IsEmpty());
    EXPECT_EQ(run.host.m_questions[0],
              std::string(question.GetString()) + longName + ", p. 1 | " + caption.GetString());
    EXPECT_EQ(run.creatorSystems, c.kept);
  }
}

TEST(Recognition, ASkewedPageIsTurnedOnce) {
  JobRun run;
  run.list.AddTail(Group("g"));
  run.list.AddTail(Page("/s/skew-ok-6"));
  run.list.AddTail(Page("/s/skew-fail"));
  run.Go(1);
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.script.calls, (std::vector<std::string>{"/s/skew-ok-6", "/s/skew-ok-6 (turned)", "/s/skew-fail",
                                                        "/s/skew-fail (turned)"}));
  EXPECT_EQ(run.host.m_questions.size(), 1u);
  EXPECT_EQ(run.creatorSystems, std::vector<int>{6});
}

// A dropped page (one that cannot be loaded, or whose recognition fails
// while it opens a group) leaves the page after it starting a new part, the
// same whichever worker takes which page.
TEST(Recognition, PagesAfterADroppedPageStartTheirPartWithAnyNumberOfWorkers) {
  for (int workers : {1, 2, 4}) {
    SCOPED_TRACE(workers);
    JobRun run;
    run.list.AddTail(Group("g"));
    run.list.AddTail(Page("/s/a-1"));
    run.list.AddTail(new CRecogItem("/s/no-such-file.tif", 1, nullptr));
    run.list.AddTail(Page("/s/b-2"));
    run.list.AddTail(Page("/s/c-3"));
    run.list.AddTail(Group("h"));
    run.list.AddTail(Page("/s/x-fail"));
    run.list.AddTail(Page("/s/d-4"));
    run.Go(workers);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.creatorSystems, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(run.host.m_questions.size(), 1u);
    // a | b c | d
    EXPECT_EQ(run.score.GetNumOfParts(), 3);
  }
}

// A page source that makes each page's images itself and counts the loads
// in progress. A load waits until two have been seen at once, so workers
// that load their pages at the same time all pass at once; loads taken in
// turns would leave the first waiting, and it gives up after a long guard
// time (only a failing run ever waits for it).
struct Loads {
  std::mutex lock;
  std::condition_variable changed;
  int now = 0, most = 0;
  bool gaveUp = false;
};
Loads* g_loads = nullptr;

bool CountedLoad(CRecogItem& item) {
  {
    std::unique_lock<std::mutex> lock(g_loads->lock);
    g_loads->most = std::max(g_loads->most, ++g_loads->now);
    g_loads->changed.notify_all();
    if (!g_loads->gaveUp &&
        !g_loads->changed.wait_for(lock, std::chrono::minutes(2), [] { return g_loads->most >= 2; }))
      g_loads->gaveUp = true;
  }
  item.m_bilevel.m_pImage = NewImgBW(40, 32);
  item.m_grey.m_pImage = NewImgBW(40, 32);
  SetXres(item.m_bilevel.m_pImage, 300);
  SetYres(item.m_bilevel.m_pImage, 300);
  std::lock_guard<std::mutex> lock(g_loads->lock);
  --g_loads->now;
  return true;
}

TEST(Recognition, WorkersLoadTheirPagesAtTheSameTime) {
  Loads loads;
  g_loads = &loads;
  JobRun run;
  run.loader = &CountedLoad;
  run.list.AddTail(Group("g"));
  for (const char* p : {"/s/a-1", "/s/b-2", "/s/c-3", "/s/d-4"}) run.list.AddTail(new CRecogItem(p, 1, nullptr));
  run.Go(2);
  g_loads = nullptr;
  ASSERT_TRUE(run.result);
  EXPECT_EQ(run.creatorSystems, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(loads.most, 2);
  EXPECT_FALSE(loads.gaveUp);
}

TEST(Recognition, OnlyGroupHeadersMergeNothing) {
  JobRun run;
  run.list.AddTail(Group("g"));
  run.list.AddTail(Group("h"));
  run.Go(2);
  EXPECT_FALSE(run.result);
  EXPECT_EQ(run.score.GetNumOfParts(), 0);
}

// Workers whose task cannot start count as finished with false: the run
// ends (failed) instead of waiting for them.
plat::TaskID NoTask(plat::TaskEntry, void*, size_t) { return nullptr; }
std::atomic<int> g_startsLeft{0};
plat::TaskFactory g_realFactory = nullptr;
plat::TaskID SomeTasks(plat::TaskEntry entry, void* parameter, size_t stack) {
  if (g_startsLeft.fetch_sub(1) <= 0) return nullptr;
  plat::TaskFactory real = plat::SetTaskFactory(nullptr);
  plat::TaskID t = plat::CreateTask(entry, parameter, stack);
  plat::SetTaskFactory(real);
  return t;
}

TEST(Recognition, AWorkerThatCannotStartFailsTheRunWithoutAHang) {
  for (int starts : {0, 1}) {
    SCOPED_TRACE(starts);
    JobRun run;
    run.list.AddTail(Group("g"));
    run.list.AddTail(Page("/s/a-2"));
    run.list.AddTail(Page("/s/b-2"));
    g_startsLeft = starts;
    g_realFactory = plat::SetTaskFactory(starts ? &SomeTasks : &NoTask);
    run.Go(2);
    plat::SetTaskFactory(nullptr);
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.score.GetNumOfParts(), 0);
  }
}

TEST(Recognition, ResolutionCorrectionAndPageForm) {
  struct Res {
    int dpi, width, height, want;
  };
  for (const Res r : {Res{150, 1275, 1650, 157}, Res{100, 1700, 2200, 209}, Res{150, 1200, 1650, 150},
                      Res{200, 2000, 2600, 200}, Res{0, 2480, 3508, 0}, Res{-3, 2480, 3508, -3}})
    EXPECT_EQ(CorrectedResolution(r.dpi, r.width, r.height), r.want) << r.dpi << " " << r.width;
  struct Form {
    double w, h;
    int form;
  };
  for (const Form f : {Form{8.5, 11, 0}, Form{11, 8.5, 0}, Form{8.27, 11.69, 1}, Form{8.5, 14, 2}, Form{11, 17, 3},
                       Form{17, 11, 3}})
    EXPECT_EQ(PageFormOf(f.w, f.h), f.form) << f.w << "x" << f.h;
}

TEST(MultithreadProgress, PositionIsFinishedTasksPlusTheWorkersShares) {
  CMultithreadProgressInterface progress(2, 4, nullptr, nullptr);
  progress.m_nFinished = 1;
  progress.GetSubprogress(0)->BeginSubproces(2);
  progress.GetSubprogress(0)->Step(1);
  progress.GetSubprogress(1)->BeginSubproces(4);
  progress.GetSubprogress(1)->Step(1);
  EXPECT_DOUBLE_EQ(progress.GetPos(), 0.4375);
  progress.m_nTasks = 1;
  progress.m_nFinished = 0;
  progress.BeginTask(1);
  EXPECT_DOUBLE_EQ(progress.GetPos(), 0.5);
  progress.Cancel();
  EXPECT_TRUE(progress.WasCancel());
  EXPECT_TRUE(progress.GetSubprogress(0)->WasCancel());
  EXPECT_TRUE(progress.GetSubprogress(1)->WasCancel());
}

TEST(MultithreadProgress, RunsTheJobOnAThreadOfItsOwnAndWaitsForIt) {
  struct Job {
    static int Proc(CMultithreadProgressInterface* p, void* data) {
      *static_cast<plat::TaskID*>(data) = plat::CurrentTask();
      return p->m_nWorkers + 40;
    }
  };
  plat::TaskID jobTask = nullptr;
  CProgressDlg::SetTimerPeriod(1);
  {
    CMultithreadProgressInterface progress(2, 3, &Job::Proc, &jobTask);
    EXPECT_EQ(progress.Run(), 42);
  }
  CProgressDlg::SetTimerPeriod(0);
  EXPECT_NE(jobTask, nullptr);
  EXPECT_NE(jobTask, plat::CurrentTask());
}

// A progress destroyed while its job still runs lets the job finish: the
// job holds the workers and the pages, so it is waited for, never asked to
// stop half-way. The job here is let go just before the progress goes and
// then works a thousand steps, each of which would see a stop request.
TEST(MultithreadProgress, DestroyingItWhileItsJobRunsWaitsForTheWholeJob) {
  struct Job {
    std::mutex lock;
    std::condition_variable released;
    bool go = false;
    std::atomic<bool> stopped{false};
    std::atomic<int> steps{0};
    static int Proc(CMultithreadProgressInterface*, void* data) {
      Job& job = *static_cast<Job*>(data);
      {
        std::unique_lock<std::mutex> hold(job.lock);
        job.released.wait(hold, [&job] { return job.go; });
      }
      for (int i = 0; i < 1000; ++i) {
        if (plat::TaskStopRequested()) {
          job.stopped = true;
          return 0;
        }
        ++job.steps;
        plat::YieldTask();
      }
      return 1;
    }
  };
  Job job;
  {
    CMultithreadProgressInterface progress(1, 1, &Job::Proc, &job);
    // The job thread started as Run starts it, without the display that
    // Run would then wait on.
    progress.m_thread.m_pOwner = &progress;
    {
      std::lock_guard<std::mutex> running(progress.m_thread.m_lock);
      progress.m_thread.m_running = true;
    }
    ASSERT_TRUE(progress.m_thread.Run());
    {
      std::lock_guard<std::mutex> hold(job.lock);
      job.go = true;
    }
    job.released.notify_all();
  }
  EXPECT_FALSE(job.stopped);
  EXPECT_EQ(job.steps, 1000);
}

}  // namespace
