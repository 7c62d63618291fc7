// Worker threads have the main thread show message boxes through the main
// window (messages 2051 and 2052) while the main thread runs its event loop:
// several workers ask at once, each several times, and each gets the answer
// to its own question.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/tests/RunningApplication.h"
#include "framework/foundation/Win32Resources.h"
#include "platform/tests/EventPump.h"

namespace {

// Answers OK to a question that says "agree" and Cancel to any other; counts
// the boxes shown.
class Answerer : public plat::AlertPresenter {
 public:
  int Run(const plat::AlertRequest& request) override {
    ++shown;
    // The request being served is not answered yet.
    if (app != nullptr && app->m_bMainThreadDone) ++shownWhileDone;
    return (request.message + request.informative).find("agree") != std::string::npos ? plat::kAlertDefaultButton
                                                              : plat::kAlertCancelButton;
  }
  std::atomic<int> shown{0};
  std::atomic<int> shownWhileDone{0};
  COrkenna4App* app = nullptr;
};

class WorkerRelay : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    answerer.app = app;
    plat::SetAlertPresenter(&answerer);
  }
  void TearDown() override {
    plat::SetAlertPresenter(nullptr);
    RunningApplication::TearDown();
  }
  Answerer answerer;
};

}  // namespace

TEST_F(WorkerRelay, SeveralWorkersAskingAtOnceEachGetTheirOwnAnswer) {
  const int kWorkers = 6;
  const int kQuestions = 4;
  std::vector<std::vector<int>> answers(kWorkers);
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int q = 0; q < kQuestions; ++q) {
        // Workers and questions alternate between the two answers.
        const bool agree = (w + q) % 2 == 0;
        const CString text(agree ? "Do you agree?" : "Do you refuse?");
        answers[w].push_back(app->MessageBoxInMainThread(text, CString("Worker")));
      }
      ++finished;
    });
  }
  const bool done = test_support::pumpUntil([&] { return finished == kWorkers; }, 120);
  for (std::thread& t : workers) {
    if (done) t.join();
    else t.detach();
  }
  ASSERT_TRUE(done) << "the workers were not all answered";
  EXPECT_EQ(answerer.shown, kWorkers * kQuestions);
  EXPECT_EQ(answerer.shownWhileDone, 0);
  EXPECT_TRUE(app->m_bMainThreadDone);
  for (int w = 0; w < kWorkers; ++w)
    for (int q = 0; q < kQuestions; ++q)
      EXPECT_EQ(answers[w][q], (w + q) % 2 == 0 ? IDOK : IDCANCEL) << "worker " << w << ", question " << q;
}

TEST_F(WorkerRelay, WithoutAMainWindowABoxOfTextsAnswersAtOnce) {
  CWnd* main = app->m_pMainWnd;
  app->m_pMainWnd = nullptr;
  int answer = -1;
  std::thread worker([&] { answer = app->MessageBoxInMainThread(CString("Do you agree?"), CString("Worker")); });
  worker.join();
  app->m_pMainWnd = main;
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(answerer.shown, 0);
}
