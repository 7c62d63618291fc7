// Time to export a score of about 100 pages as MusicXML: the dense score of
// the score benchmarks (two staves of beamed eighths and chords, slurs,
// ties, dynamics and lyrics), laid out into pages and measured as for
// printing, is written as one partwise document: in memory, and whole to a
// file as the save does it (symbol rectangles rebuilt, document written,
// file replaced). Target: the whole export within 100 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/BenchScore.h"
#include "layout/CLaidOutFactory.h"
#include "musicxml/CQVFtoMusicXML.h"
#include "musicxml/CXMLCreator.h"
#include "score-drawing/CScoreDC.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"

namespace {

const int kStaves = 2;
const int kBars = 2400;

struct Bench {
  Bench() {
    CLaidOutFactory::Install();
    doc.m_pScore = &score;
    BuildScore(score, doc, kStaves, kBars);
    score.RearrangePages(nullptr);
    BuildDocumentProperties(&properties);
    CScoreDC dc(&score.GetTextStyles());
    dc.SetDocument(&properties);
    dc.SetZoom(CScoreDC::PrintZoom(7200));
    dc.BeginCalculations(4);
    score.CalculateSelf(&dc);
    path = "/tmp/bench-musicxml-export-" + std::to_string(getpid()) + ".musicxml";
  }
  ~Bench() { std::remove(path.c_str()); }

  BenchDocument doc;
  CScore score;
  IPropertiesOwner properties;
  std::string path;
};

Bench& Score() {
  static Bench* bench = new Bench;
  return *bench;
}

void BM_ExportToMemory(benchmark::State& state) {
  Bench& b = Score();
  int bytes = 0;
  for (auto _ : state) {
    CQVFtoMusicXML exporter(&b.score, CString(b.path.c_str()));
    CXMLCreator x;
    exporter.WriteDocument(x, 0);
    bytes = x.GetLength();
    benchmark::DoNotOptimize(x.GetBuffer());
  }
  state.counters["pages"] = b.score.GetPart(0)->GetNumberOfPages();
  state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_ExportToMemory)->Unit(benchmark::kMillisecond);

// The document alone, the symbols' rectangles already built.
void BM_WriteDocumentOnly(benchmark::State& state) {
  Bench& b = Score();
  CQVFtoMusicXML exporter(&b.score, CString(b.path.c_str()));
  for (auto _ : state) {
    CXMLCreator x;
    exporter.WriteDocument(x, 0);
    benchmark::DoNotOptimize(x.GetBuffer());
  }
}
BENCHMARK(BM_WriteDocumentOnly)->Unit(benchmark::kMillisecond);

// The rebuild of the symbols' rectangles that every export starts with.
void BM_RectanglesOnly(benchmark::State& state) {
  Bench& b = Score();
  for (auto _ : state) b.score.CreateAllChunkRectangles();
}
BENCHMARK(BM_RectanglesOnly)->Unit(benchmark::kMillisecond);

void BM_ExportToFile(benchmark::State& state) {
  Bench& b = Score();
  for (auto _ : state) {
    CQVFtoMusicXML exporter(&b.score, CString(b.path.c_str()));
    if (!exporter.Export(nullptr, 0)) state.SkipWithError("the export could not be saved");
  }
  state.counters["pages"] = b.score.GetPart(0)->GetNumberOfPages();
}
BENCHMARK(BM_ExportToFile)->Unit(benchmark::kMillisecond);

}  // namespace
