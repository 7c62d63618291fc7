// Time from starting the application program to what its user sees first:
// a fresh process each time, started with a score of ten pages (a dense
// piano score built through the model and saved as a native file) until its
// document window is drawn, and with no file until the main window and the
// task window that a start without a file brings up are drawn. The program
// reports the moment on its standard output (--report-ready); it is then
// ended outside the timing. The processor time of each process (user and
// system, to the moment it is ended) is the counter cpu_ms. The program
// runs as a new user would: with preferences and documents folders of its
// own, made afresh for each run of this benchmark. Needs an X server
// (DISPLAY); the program is the one in the application folder beside this
// benchmark's build (ORKENNA_APP_DIR). Target: under half a second.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchScore.h"
#include "file-formats/native/CQVFSaver.h"
#include "layout/CLaidOutFactory.h"

extern char** environ;

namespace {

const std::string kProgram = std::string(ORKENNA_APP_DIR) + "/orkenna";

// A dense two-staff score of at least ten pages, saved once.
const std::string& TenPageScore() {
  static std::string path;
  if (!path.empty()) return path;
  CLaidOutFactory::Install();
  path = std::string(ORKENNA_BINARY_DIR) + "/bench-ten-pages.qvf";
  for (int bars = 40;; bars += 10) {
    BenchDocument doc;
    CScore score;
    doc.m_pScore = &score;
    BuildScore(score, doc, 2, bars);
    score.RearrangePages(nullptr);
    if (score.GetNumOfPages() < 10) continue;
    CQVFSaver saver{CString(path.c_str())};
    score.Save(saver, false);
    if (saver.SaveToDisk() != 1) path.clear();
    break;
  }
  return path;
}

// Starts the program and reads its standard output until "ready"; false
// when it ends first. The process is left running for the caller.
bool StartUntilReady(const std::vector<std::string>& args, pid_t* pid) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int started = posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[256];
  ssize_t n = 0;
  while (started == 0 && out.find("ready\n") == std::string::npos && (n = read(fds[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  return started == 0 && out.find("ready\n") != std::string::npos;
}

// Ends the program and gives its processor time in milliseconds. It is
// killed, not asked to quit: the quit request is refused while a modal
// window is up, and a start without a file shows the task window.
double End(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return 0;
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The new user's folders: home, preferences, data and cache, emptied when
// this benchmark process starts to use them.
void UseFreshUserFolders() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::filesystem::path home = std::filesystem::path(ORKENNA_BINARY_DIR) / "bench-app-start-home";
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  std::filesystem::create_directories(home / "config", ignored);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
}

void Run(benchmark::State& state, bool withScore) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no X server (DISPLAY)");
    return;
  }
  std::vector<std::string> args = {kProgram, "--report-ready"};
  if (withScore) {
    if (TenPageScore().empty()) {
      state.SkipWithError("the ten-page score cannot be written");
      return;
    }
    args.push_back(TenPageScore());
  }
  UseFreshUserFolders();
  double cpu = 0;
  for (auto _ : state) {
    pid_t pid = -1;
    const bool ready = StartUntilReady(args, &pid);
    state.PauseTiming();
    if (pid > 0) cpu += End(pid);
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("the program ended before it was ready");
      return;
    }
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

void BM_StartToTenPageScoreDrawn(benchmark::State& state) { Run(state, true); }
void BM_StartWithoutFile(benchmark::State& state) { Run(state, false); }

}  // namespace

BENCHMARK(BM_StartToTenPageScoreDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_StartWithoutFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
