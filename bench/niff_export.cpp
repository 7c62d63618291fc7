// Time to export a score of about 100 pages as NIFF: the dense score of the
// score benchmarks (two staves of beamed eighths and chords, slurs, ties,
// dynamics and lyrics), laid out into pages, written as one NIFF file of
// version "6a" (the walk of every staff, the chunk tree, its bytes and the
// save) and as FFIN.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/BenchScore.h"
#include "file-formats/niff/CEMF_FIN.h"
#include "layout/CLaidOutFactory.h"
#include "score-model/structure/CPart.h"

namespace {

const int kStaves = 2;
const int kBars = 2400;

struct Bench {
  Bench() {
    CLaidOutFactory::Install();
    doc.m_pScore = &score;
    BuildScore(score, doc, kStaves, kBars);
    score.RearrangePages(nullptr);
    path = "/tmp/bench-niff-export-" + std::to_string(getpid()) + ".nif";
  }
  ~Bench() { std::remove(path.c_str()); }

  BenchDocument doc;
  CScore score;
  std::string path;
};

Bench& Score() {
  static Bench* bench = new Bench;
  return *bench;
}

void BM_ExportNiff(benchmark::State& state) {
  Bench& b = Score();
  for (auto _ : state) {
    CEMF_FIN exporter;
    const int result = exporter.EMFtoNIF(&b.score, b.path.c_str(), false, false, false, false);
    if (result != 0) state.SkipWithError(static_cast<const char*>(exporter.GetErrorText(result)));
  }
  state.counters["pages"] = b.score.GetPart(0)->GetNumberOfPages();
}
BENCHMARK(BM_ExportNiff)->Unit(benchmark::kMillisecond);

void BM_ExportFfin(benchmark::State& state) {
  Bench& b = Score();
  for (auto _ : state) {
    CEMF_FIN exporter;
    const int result = exporter.EMFtoFIN(&b.score, b.path.c_str());
    if (result != 0) state.SkipWithError(static_cast<const char*>(exporter.GetErrorText(result)));
  }
}
BENCHMARK(BM_ExportFfin)->Unit(benchmark::kMillisecond);

}  // namespace
