// Time from starting the application program to its first drawn document
// window: a fresh process each time, started with a score of ten pages (a
// dense piano score built through the model and saved as a native file), and
// with no file (to the end of start-up). The program reports the moment on
// its standard output (--report-ready); it is then told to quit and waited
// for outside the timing. Needs an X server (DISPLAY); the program is the
// one in the application folder beside this benchmark's build
// (ORKENNA_APP_DIR). Target: under half a second.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

void Quit(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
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
  for (auto _ : state) {
    pid_t pid = -1;
    const bool ready = StartUntilReady(args, &pid);
    state.PauseTiming();
    if (pid > 0) Quit(pid);
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("the program ended before it was ready");
      return;
    }
  }
}

void BM_StartToTenPageScoreDrawn(benchmark::State& state) { Run(state, true); }
void BM_StartWithoutFile(benchmark::State& state) { Run(state, false); }

}  // namespace

BENCHMARK(BM_StartToTenPageScoreDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_StartWithoutFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
