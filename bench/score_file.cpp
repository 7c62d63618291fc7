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
// - BM_SaveScoreFile writes the score into the file.
// Counters: `MB_per_s` over the file's size, `file_MB`, and `peak_RSS_MB`,
// the process's peak resident memory after the runs (the built score, one
// loaded copy and the file's bytes). The target: the load in 50 ms or less
// on one core, the save in less. The repeated loads reuse the memory the one
// before freed; a process's first load, which lands on memory it has never
// touched, is the one run of `--benchmark_filter=Load
// --benchmark_min_time=0.0000001`.
//
// With ORKENNA_SCORE_SEED=path the program first writes a small score of
// the same make (2 staves, 2 bars) to path, a seed for the stream fuzzer;
// with ORKENNA_SCORE_RESAVE=path it saves the first score it loaded to path.
#include <benchmark/benchmark.h>

#include "bench/BenchDocument.h"
#include "bench/BenchScore.h"
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/IScoreDocument.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"
#include "score-model/structure/CScore.h"
#include "services/CProgressInterface.h"

namespace {

const int kStaves = 4;
const int kBars = 400;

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

}  // namespace
