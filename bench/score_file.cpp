// Time to open and to save a large score: one part of 4 staves by 400 bars
// (23 Letter pages as the score printer lays it out with the default
// settings), 4/4, every measure holding eight eighths in
// beamed pairs (every second one a two-note chord), a slur over its first
// half, a dynamic mark, lyrics under the top staff, and every fourth bar
// tied into the next. The score is built with the model in a document that
// holds the default document settings, saved into a file, and then:
// - BM_LoadScoreFile reads the file and builds the complete score from it
//   (records to objects, identifiers connected and renumbered, the
//   structure checked), as opening a document does;
// - BM_SaveScoreFile writes the score into the file; BM_SaveScoreFileFormOnly
//   puts it into its file form in memory only (an autosave's share on the
//   window's thread).
// Counters: `MB_per_s` over the file's size, `file_MB`, and `peak_RSS_MB`,
// the process's peak resident memory after the runs (the built score, one
// loaded copy and the file's bytes). The target: the load in 50 ms or less
// on one core, the save in less. The repeated loads reuse the memory the one
// before freed; a process's first load, which lands on memory it has never
// touched, is the one run of `--benchmark_filter=Load
// --benchmark_min_time=0.0000001`.
//
// - BM_LoadScoreFileProcess: opening a long score (the same make, 4 staves
//   by 1,750 bars, laid out into pages before it is saved: `pages` says how
//   many) in a fresh process, as a user opening a file from the desktop
//   does: this program, started with ORKENNA_SCORE_LOAD=<file>, reads and
//   builds the score and ends. Counters: `load_ms` and `load_cpu_ms` (the
//   means of the process's wall and CPU time; `load_median_ms` and
//   `load_cpu_median_ms` their medians), `start_cpu_ms` (a fresh
//   process that loads nothing: this program loading its libraries), beside
//   `target_ms` (50); `file_MB`, `pages`, and `peak_x_file`, the peak
//   resident memory the load added over a process that loads nothing,
//   divided by the file's size, beside `target_x_file` (8).
// - BM_OpenScoreFileProcess: the same fresh process, the score then laid
//   out into pages twice, as the application's open of a file does once
//   its window is there (the texts' measuring on the window and the MIDI
//   twin are left out): what the user waits for before the first page is
//   drawn. The same counters.
//
// With ORKENNA_SCORE_SEED=path the program first writes a small score of
// the same make (2 staves, 2 bars) to path, a seed for the stream fuzzer;
// with ORKENNA_SCORE_RESAVE=path it saves the first score it loaded to path
// (ORKENNA_SCORE_LOAD_RESAVE=path: the score a fresh process loaded); with ORKENNA_SCORE_LARGE=path
// the long score is written to path and kept there, to load it again (under
// a profiler, or with another build of this program).
#include <benchmark/benchmark.h>

#include "bench/BenchDocument.h"
#include "bench/BenchScore.h"
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "layout/CLaidOutFactory.h"
#include "platform/system/HelperProgram.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/IScoreDocument.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"
#include "score-model/structure/CScore.h"
#include "services/CProgressInterface.h"

namespace {

const int kStaves = 4;
const int kBars = 400;
// The long score of the fresh-process load.
const int kLargeBars = 1750;

std::vector<char> SaveBytes(CScore& score) {
  CQVFSaver saver{CString("")};
  score.Save(saver, false);
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + (length > 0 ? length : 0));
  delete[] data;
  return bytes;
}

bool WriteFile(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The document of the built and the loaded score: with the document's
// settings, as the application's own document has, so that the file holds
// them as every file the application writes does.
class SettingsDocument : public BenchDocument {
 public:
  SettingsDocument() { BuildDocumentProperties(&m_Properties); }
  IPropertiesOwner* GetDocProperties() override { return &m_Properties; }

 private:
  IPropertiesOwner m_Properties;
};

// The peak resident memory of this program's image (MB): VmHWM, which a
// program started by exec begins afresh, unlike the peak getrusage gives,
// which keeps the peak of the process that started it.
double ImagePeakMegabytes() {
  double kilobytes = 0;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr)
      if (std::sscanf(line, "VmHWM: %lf", &kilobytes) == 1) break;
    std::fclose(status);
  }
  return kilobytes / 1024.0;
}

// Started with ORKENNA_SCORE_LOAD=<file>, the program loads that score and
// ends before the benchmarks start: status 0 when it loaded, 1 when not;
// with an empty name it ends at once (status 0). With
// ORKENNA_SCORE_LOAD_LAYOUT set it then lays the score out twice, as a
// document with a window does after the load. With
// ORKENNA_SCORE_LOAD_MEMORY=<report> it writes its peak resident memory
// (MB) into the report as it ends.
struct LoadInFreshProcess {
  LoadInFreshProcess() {
    const char* path = std::getenv("ORKENNA_SCORE_LOAD");
    if (path == nullptr) return;
    bool ok = true;
    if (*path != 0) {
      CProgressInterface::sWorkSyncAndDontShowProgress = true;
      CLaidOutFactory::Install();
      CQVFLoader loader(CString(path), nullptr);
      ok = loader.LoadFromDisk() != 0;
      loader.SetPosition(0);
      SettingsDocument doc;
      CScore score;
      doc.m_pScore = &score;
      ok = ok && score.CreateScore(&doc, loader) && score.GetNumOfParts() == 1;
      if (ok && std::getenv("ORKENNA_SCORE_LOAD_LAYOUT") != nullptr) {
        score.RearrangePages(nullptr);
        score.RearrangePages(nullptr);
      }
      // The score is left to the process's end, as the user's window keeps it.
      if (const char* report = std::getenv("ORKENNA_SCORE_LOAD_MEMORY")) {
        if (FILE* out = std::fopen(report, "w")) {
          std::fprintf(out, "%f\n", ImagePeakMegabytes());
          std::fclose(out);
        }
      }
      // After the memory report, which it would otherwise raise.
      if (const char* out = std::getenv("ORKENNA_SCORE_LOAD_RESAVE"); ok && out != nullptr) WriteFile(out, SaveBytes(score));
      std::fflush(nullptr);
      _exit(ok ? 0 : 1);
    }
    if (const char* report = std::getenv("ORKENNA_SCORE_LOAD_MEMORY")) {
      if (FILE* out = std::fopen(report, "w")) {
        std::fprintf(out, "%f\n", ImagePeakMegabytes());
        std::fclose(out);
      }
    }
    std::fflush(nullptr);
    _exit(0);
  }
} g_LoadInFreshProcess;

// The built score and its file, made once.
struct Bench {
  Bench() {
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    if (const char* seed = std::getenv("ORKENNA_SCORE_SEED")) {
      BenchDocument small;
      CScore tiny;
      small.m_pScore = &tiny;
      BuildScore(tiny, small, 2, 2);
      WriteFile(seed, SaveBytes(tiny));
    }
    doc.m_pScore = &score;
    BuildScore(score, doc, kStaves, kBars);
    char name[] = "/tmp/orkenna-bench-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
    bytes = SaveBytes(score);
    size = bytes.size();
    WriteFile(path, bytes);
  }
  ~Bench() { std::remove(path.c_str()); }
  SettingsDocument doc;
  CScore score;
  std::string path;
  std::vector<char> bytes;
  size_t size = 0;
};

Bench& Score() {
  static Bench bench;
  return bench;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LoadScoreFile(benchmark::State& state) {
  Bench& b = Score();
  int parts = 0;
  bool resaved = false;
  for (auto _ : state) {
    // The file's bytes into memory in one read, then the whole score.
    CQVFLoader loader(CString(b.path.c_str()), nullptr);
    if (loader.LoadFromDisk() == 0) state.SkipWithError("the file could not be read");
    loader.SetPosition(0);
    SettingsDocument doc;
    auto loaded = std::make_unique<CScore>();
    doc.m_pScore = loaded.get();
    if (!loaded->CreateScore(&doc, loader)) state.SkipWithError("the score did not load");
    parts = loaded->GetNumOfParts();
    state.PauseTiming();  // saving and destroying the tree are not part of opening it
    // With ORKENNA_SCORE_RESAVE=path the first loaded score is saved to
    // path: comparing that file before and after a change to the loader
    // shows whether the model it builds is still the same.
    if (!resaved) {
      resaved = true;
      if (const char* out = std::getenv("ORKENNA_SCORE_RESAVE")) WriteFile(out, SaveBytes(*loaded));
    }
    loaded.reset();
    state.ResumeTiming();
  }
  if (parts != 1) state.SkipWithError("the loaded score has no part");
  state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(b.size) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_MB"] = static_cast<double>(b.size) / 1e6;
  state.counters["peak_RSS_MB"] = PeakMegabytes();
}
BENCHMARK(BM_LoadScoreFile)->Unit(benchmark::kMillisecond);

std::string SelfPath() {
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs this program with ORKENNA_SCORE_LOAD=file: its wall and CPU time
// and, with a report path, the peak memory it reported (MB).
struct ProcessRun {
  int status = -1;
  double wall = 0;
  double cpu = 0;
  double peakMB = 0;
};

ProcessRun LoadInProcess(const std::string& self, const std::string& file, const std::string& report = "",
                         bool layout = false) {
  setenv("ORKENNA_SCORE_LOAD", file.c_str(), 1);
  if (layout) setenv("ORKENNA_SCORE_LOAD_LAYOUT", "1", 1);
  if (!report.empty()) setenv("ORKENNA_SCORE_LOAD_MEMORY", report.c_str(), 1);
  ProcessRun run;
  const double cpu = CpuSeconds(RUSAGE_CHILDREN);
  const auto start = std::chrono::steady_clock::now();
  run.status = plat::RunHelperProgram({self});
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu;
  unsetenv("ORKENNA_SCORE_LOAD");
  unsetenv("ORKENNA_SCORE_LOAD_LAYOUT");
  unsetenv("ORKENNA_SCORE_LOAD_MEMORY");
  if (!report.empty()) {
    if (FILE* in = std::fopen(report.c_str(), "r")) {
      if (std::fscanf(in, "%lf", &run.peakMB) != 1) run.peakMB = 0;
      std::fclose(in);
    }
    std::remove(report.c_str());
  }
  return run;
}

// The long score, laid out and saved once.
struct LongScore {
  LongScore() {
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    CLaidOutFactory::Install();
    SettingsDocument doc;
    CScore score;
    doc.m_pScore = &score;
    BuildScore(score, doc, kStaves, kLargeBars);
    score.RearrangePages(nullptr);
    pages = score.GetPart(0)->GetNumberOfPages();
    if (const char* kept = std::getenv("ORKENNA_SCORE_LARGE")) {
      path = kept;
      keep = true;
    } else {
      char name[] = "/tmp/orkenna-bench-large-XXXXXX";
      const int fd = mkstemp(name);
      if (fd >= 0) close(fd);
      path = name;
    }
    const std::vector<char> bytes = SaveBytes(score);
    size = bytes.size();
    if (!WriteFile(path, bytes)) size = 0;
  }
  ~LongScore() {
    if (!keep) std::remove(path.c_str());
  }
  std::string path;
  bool keep = false;
  size_t size = 0;
  int pages = 0;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

LongScore& Large() {
  static LongScore large;
  return large;
}

// The fresh-process runs of the long score; `layout` lays it out after the
// load.
void RunFreshProcesses(benchmark::State& state, bool layout) {
  const LongScore& large = Large();
  const std::string self = SelfPath();
  if (large.size == 0 || self.empty()) {
    state.SkipWithError("the large score could not be written");
    return;
  }
  // Once each: a process that loads nothing, and the memory of a load.
  const std::string report = large.path + ".memory";
  const ProcessRun idle = LoadInProcess(self, "", report);
  const ProcessRun measured = LoadInProcess(self, large.path, report, layout);
  if (idle.status != 0 || measured.status != 0) {
    state.SkipWithError("the fresh process did not load the score");
    return;
  }
  double wall = 0, cpu = 0;
  std::vector<double> walls, cpus;
  for (auto _ : state) {
    const ProcessRun run = LoadInProcess(self, large.path, "", layout);
    if (run.status != 0) state.SkipWithError("the fresh process did not load the score");
    wall += run.wall;
    cpu += run.cpu;
    walls.push_back(run.wall);
    cpus.push_back(run.cpu);
    state.SetIterationTime(run.wall);
  }
  const double n = !walls.empty() ? static_cast<double>(walls.size()) : 1.0;
  state.counters["load_ms"] = wall / n * 1e3;
  state.counters["load_cpu_ms"] = cpu / n * 1e3;
  // Medians beside the means: a shared machine's slow spells move a mean of
  // ten runs far more than their median.
  state.counters["load_median_ms"] = Median(walls) * 1e3;
  state.counters["load_cpu_median_ms"] = Median(cpus) * 1e3;
  state.counters["start_cpu_ms"] = idle.cpu * 1e3;
  state.counters["target_ms"] = 50;
  state.counters["file_MB"] = static_cast<double>(large.size) / 1e6;
  state.counters["pages"] = large.pages;
  state.counters["peak_x_file"] = (measured.peakMB - idle.peakMB) * 1024.0 * 1024.0 / static_cast<double>(large.size);
  state.counters["target_x_file"] = 8;
}

void BM_LoadScoreFileProcess(benchmark::State& state) { RunFreshProcesses(state, false); }
BENCHMARK(BM_LoadScoreFileProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OpenScoreFileProcess(benchmark::State& state) { RunFreshProcesses(state, true); }
BENCHMARK(BM_OpenScoreFileProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveScoreFile(benchmark::State& state) {
  Bench& b = Score();
  for (auto _ : state) {
    CQVFSaver saver{CString(b.path.c_str())};
    b.score.Save(saver, false);
    if (saver.SaveToDisk() == 0) state.SkipWithError("the file could not be written");
  }
  state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(b.size) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_MB"] = static_cast<double>(b.size) / 1e6;
  state.counters["peak_RSS_MB"] = PeakMegabytes();
}
BENCHMARK(BM_SaveScoreFile)->Unit(benchmark::kMillisecond);

// The score put into its file form in memory, without the write: what the
// window waits for at an autosave, whose write, flush and rename run on a
// thread of their own (BM_SaveScoreFile is what it waited for before).
void BM_SaveScoreFileFormOnly(benchmark::State& state) {
  Bench& b = Score();
  for (auto _ : state) {
    CQVFSaver saver{CString(b.path.c_str())};
    b.score.Save(saver, false);
    benchmark::DoNotOptimize(saver.GetPath());
  }
  state.counters["file_MB"] = static_cast<double>(b.size) / 1e6;
}
BENCHMARK(BM_SaveScoreFileFormOnly)->Unit(benchmark::kMillisecond);

}  // namespace
