// The application's recognition road for a job of four pages: the
// application started as the program starts it (preferences of a fresh
// user, templates, main frame), its recognition command opens the
// recognition dialog, the four corpus pages are listed in it, and the clock
// runs from the dialog's OK to the first paint of the new score's view: the
// job list built by the OK, the page survey, the multi-thread progress job
// with one worker a processor the process may run on, the page scores
// merged into the new score, the score finished, its window made beside the
// page images and its score view drawn once. The dialog is driven as the
// window tests drive it: by steps on the main loop while the dialog's modal
// loop holds it (a timer); the OK step reads the clocks and sends the OK
// command. The end is read on the main loop once the command has returned:
// the score view is invalidated and the loop runs in steps of at most 10 ms
// until the view has painted.
//
// Counters: the job's pages and workers; cpu_s_per_page (the processor time
// of the whole process, every thread, over the road, a page) and
// wall_s_per_page_per_core (the road's wall time times the workers over the
// pages). The CPU column is the process's over the whole round, dialog set-up
// included. Target: within 1.5 s a page a core. Each round is one road; run
// with --benchmark_repetitions for medians. Needs an X server: run it under
// `scripts/test-launcher private-display`, as the window tests run.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/CMacPreferences.h"
#include "framework/foundation/CMacThread.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CMultiDocTemplate.h"
#include "framework/windows/CWnd.h"
#include "platform/events/EventLoop.h"
#include "platform/files/Bundle.h"
#include "platform/tests/EventPump.h"
#include "platform/tests/ScopedSettingsFolder.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "platform/windows/Window.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"
#include "ui/CRecognitionDlg.h"

namespace {

const UINT kCmdRecognition = 32863;
const UINT kPrefLastFolder = 266;
const UINT kPrefUnifyAfterRecognition = 530;
const UINT kPrefShowSummary = 8249;
const UINT kPrefSaveAfterRecognition = 8250;

// The jobs: four clean 300-dpi A4 pages of the recognition corpus each,
// pages of one staff a system, and pages of two staves a system (three
// piano pages and a duet); each job becomes a score of one part.
const std::vector<std::vector<const char*>> kJobs = {
    {"melody-small-clean", "melody-treble-clean", "cello-study-clean", "viola-air-clean"},
    {"piano-large-clean", "piano-march-clean", "piano-waltz-clean", "flute-duet-clean"},
};

std::string CorpusPage(const char* name) {
  return std::string(ORKENNA_SOURCE_DIR) + "/recognition/corpus/pages/" + name + ".tif";
}

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The application as the program starts it, on the display of the process,
// with the settings of a fresh user, left to the process's end.
struct Application {
  Application() {
    plat::SetApplicationFolder(ORKENNA_APP_DIR);
    if (!plat::openDisplay()) return;
    // No task window at start-up (preference 67): nothing modal waits.
    CMacPreferences prefs("orkenna", "Orkenna", "Settings");
    if (!prefs.SetInt("Settings", "43", 0)) return;
    char pattern[] = "/tmp/orkenna-bench-recognition-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    folder = pattern;
    app = new COrkenna4App;
    if (!app->InitInstance()) {
      app = nullptr;
      return;
    }
    plat::HeadlessAlerts::TakeShown();
    // The new score is named in this folder; after the run nothing waits
    // for the user: no summary, no unification, no Save As.
    app->SetHiddenPropertyValue_string(kPrefLastFolder, folder.c_str());
    g_Properties->SetPropertyValue_bool(kPrefShowSummary, false);
    g_Properties->SetPropertyValue_bool(kPrefUnifyAfterRecognition, false);
    g_Properties->SetPropertyValue_bool(kPrefSaveAfterRecognition, false);
  }
  ~Application() {
    if (app != nullptr) {
      app->CloseAllDocuments(FALSE);
      if (CWnd* main = app->m_pMainWnd) main->DestroyWindow();
      AfxGetModuleState()->m_pMainWnd = nullptr;
      delete app;
    }
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  ScopedSettingsFolder settings;
  std::string folder;
  COrkenna4App* app = nullptr;
};

Application& TheApplication() {
  static Application* application = new Application;  // left to the process's end
  return *application;
}

// The user of the recognition dialog: once its controls are in place, adds
// the pages, one a tick; then reads the clocks and presses OK.
class DialogUser {
 public:
  explicit DialogUser(std::vector<std::string> pages) : m_pages(std::move(pages)) {
    m_timer = plat::EventLoop::main()->installTimer(0.02, 0.02, &DialogUser::Tick, this);
  }
  ~DialogUser() { plat::EventLoop::removeTimer(m_timer); }
  bool Pressed() const { return m_pressed; }
  int Listed() const { return m_listed; }
  std::chrono::steady_clock::time_point wallAtOk;
  double cpuAtOk = 0;

 private:
  static void Tick(plat::EventLoopTimerRef, void* data) {
    auto* self = static_cast<DialogUser*>(data);
    if (self->m_pressed) return;
    CRecognitionDlg* running = nullptr;
    for (CDialog* d = CDialog::GetFirstDialog(); d; d = d->GetNextDialog())
      if (auto* dialog = dynamic_cast<CRecognitionDlg*>(d); dialog && !dialog->m_bEnded &&
                                                             plat::Window::isValid(PlatHandle(dialog->m_hWnd)) &&
                                                             dialog->m_ListBox.GetSafeHwnd() != nullptr)
        running = dialog;
    if (running == nullptr) return;
    if (self->m_next < self->m_pages.size()) {
      running->AddFileToList(self->m_pages[self->m_next++].c_str());
      running->ControlsEnable();
      return;
    }
    self->m_listed = running->m_ListBox.GetCount();
    self->m_pressed = true;
    self->cpuAtOk = ProcessSeconds();
    self->wallAtOk = std::chrono::steady_clock::now();
    running->SendMessage(WM_COMMAND, IDOK, 0);
  }
  std::vector<std::string> m_pages;
  size_t m_next = 0;
  int m_listed = 0;
  bool m_pressed = false;
  plat::EventLoopTimerRef m_timer = nullptr;
};

std::vector<COrkenna4Doc*> ScoreDocuments(COrkenna4App* app) {
  std::vector<COrkenna4Doc*> docs;
  for (POSITION pos = app->m_pScoreTemplate->GetFirstDocPosition(); pos != nullptr;)
    if (auto* doc = dynamic_cast<COrkenna4Doc*>(app->m_pScoreTemplate->GetNextDoc(pos))) docs.push_back(doc);
  return docs;
}

void BM_RecognitionRoad(benchmark::State& state) {
  Application& a = TheApplication();
  if (a.app == nullptr) {
    state.SkipWithError("no display or the application did not start");
    return;
  }
  const std::vector<const char*>& job = kJobs[size_t(state.range(0))];
  std::vector<std::string> pages;
  for (const char* name : job) pages.push_back(CorpusPage(name));
  const int workers = int(CThread::GetNProcessors());
  int bars = 0, systems = 0, alerts = 0, paintsDuringCommand = 0;
  double cpuSum = 0, wallSum = 0;
  for (auto _ : state) {
    DialogUser user(pages);
    a.app->m_pMainWnd->SendMessage(WM_COMMAND, kCmdRecognition, 0);
    const std::vector<COrkenna4Doc*> docs = ScoreDocuments(a.app);
    COrkenna4View* scorePane = nullptr;
    if (docs.size() == 1)
      for (POSITION v = docs[0]->GetFirstViewPosition(); v != nullptr;)
        if (auto* view = dynamic_cast<COrkenna4View*>(docs[0]->GetNextView(v)); view && !view->IsImagePane())
          scorePane = view;
    if (!user.Pressed() || user.Listed() != int(pages.size()) || scorePane == nullptr ||
        docs[0]->GetScore() == nullptr) {
      state.SkipWithError("the dialog's pages were not recognised into a score with a view");
      a.app->CloseAllDocuments(FALSE);
      return;
    }
    // The view is drawn once more after the command: a paint made during the
    // command (from a nested loop of the run) may be the busy text of a
    // document still being made.
    paintsDuringCommand += scorePane->GetPaintedCount();
    const int painted = scorePane->GetPaintedCount();
    scorePane->Invalidate(FALSE);
    if (!test_support::pumpUntil([&] { return scorePane->GetPaintedCount() > painted; }, 60)) {
      state.SkipWithError("the score view was never drawn");
      a.app->CloseAllDocuments(FALSE);
      return;
    }
    const double cpu = ProcessSeconds() - user.cpuAtOk;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - user.wallAtOk).count();
    state.SetIterationTime(wall);
    cpuSum += cpu;
    wallSum += wall;
    const CScore* score = docs[0]->GetScore();
    bars = 0;
    for (int p = 0; p < score->GetNumOfParts(); ++p) bars += score->GetPart(p)->GetSystemManager()->GetNumOfSystems();
    systems = docs[0]->m_recogSummary.systems;
    alerts += int(plat::HeadlessAlerts::TakeShown().size());
    a.app->CloseAllDocuments(FALSE);
  }
  const double rounds = double(state.iterations());
  state.counters["pages"] = double(pages.size());
  state.counters["workers"] = workers;
  state.counters["cpu_s_per_page"] = cpuSum / rounds / double(pages.size());
  state.counters["wall_s_per_page_per_core"] = wallSum / rounds * workers / double(pages.size());
  state.SetLabel(std::string(state.range(0) == 0 ? "one-staff pages" : "two-staff pages") + ": " +
                 std::to_string(systems) + " systems recognised, " + std::to_string(bars) + " bars, " +
                 std::to_string(alerts) + " alerts, " +
                 std::to_string(paintsDuringCommand) + " paints before the command returned");
}
BENCHMARK(BM_RecognitionRoad)
    ->ArgName("job")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
