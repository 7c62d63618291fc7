// Time to export a score of about 100 pages as MusicXML: the dense score of
// the score benchmarks (two staves of beamed eighths and chords, slurs,
// ties, dynamics and lyrics), laid out into pages and measured as for
// printing, is written as one partwise document: in memory, and whole to a
// file as the save does it (document written, file replaced). Target: the
// whole export within 100 ms, the first one in a fresh process too. Whole processes
// on the same music in one run: our converter writing MusicXML from the
// score's native file, beside the notation editor mscore3 (run without a
// display) writing MusicXML from its own score file of the music, when it is
// installed. Target: at least 5 times faster.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchScore.h"
#include "bench/ChildProcesses.h"
#include "file-formats/native/CQVFSaver.h"
#include "layout/CLaidOutFactory.h"
#include "musicxml/CQVFtoMusicXML.h"
#include "musicxml/CXMLCreator.h"
#include "platform/system/HelperProgram.h"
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

// The process's first export, once: registered first, so that it is the
// first export of any run (the score is built and laid out before).
void BM_FirstExport(benchmark::State& state) {
  Bench& b = Score();
  int bytes = 0;
  for (auto _ : state) {
    CQVFtoMusicXML exporter(&b.score, CString(b.path.c_str()));
    CXMLCreator x;
    exporter.WriteDocument(x, 0);
    bytes = x.GetLength();
    benchmark::DoNotOptimize(x.GetBuffer());
  }
  state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_FirstExport)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// The document alone, once an export has run in the process.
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

// The rebuild of the symbols' rectangles, which the drawing needs and the
// export does not: for comparison with the export's own time.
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

// Whole processes on the same score (bench/ChildProcesses.h).

// The score's native file, and the notation editor's own score file of the
// same music (made from our export, once, untimed).
struct Files {
  Files() {
    Bench& b = Score();
    native = b.path + ".qvf";
    CQVFSaver saver{CString(native.c_str())};
    b.score.Save(saver, false);
    if (saver.SaveToDisk() != 1) native.clear();
    CQVFtoMusicXML exporter(&b.score, CString(b.path.c_str()));
    if (exporter.Export(nullptr, 0) &&
        plat::IsProgramOnPath("mscore3") &&
        plat::RunHelperProgram({"env", "QT_QPA_PLATFORM=offscreen", "mscore3", "-o", b.path + ".mscz", b.path}) == 0)
      editor = b.path + ".mscz";
  }
  ~Files() {
    if (!native.empty()) std::remove(native.c_str());
    if (!editor.empty()) std::remove(editor.c_str());
  }
  std::string native, editor;
};

Files& Inputs() {
  static Files* files = new Files;
  return *files;
}

void BM_ConverterProcess(benchmark::State& state) {
  const std::string& in = Inputs().native;
  if (in.empty()) {
    state.SkipWithError("the native file could not be written");
    return;
  }
  const std::string out = in + "-out.musicxml";
  RunProcesses(state, {std::string(ORKENNA_APP_DIR) + "/orkenna_convert", in, out}, "the converter failed");
  std::remove(out.c_str());
}
BENCHMARK(BM_ConverterProcess)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_NotationEditorProcess(benchmark::State& state) {
  const std::string& in = Inputs().editor;
  if (in.empty()) {
    state.SkipWithError("mscore3 is not installed or could not read the export");
    return;
  }
  const std::string out = in + "-out.musicxml";
  RunProcesses(state, {"env", "QT_QPA_PLATFORM=offscreen", "mscore3", "-o", out, in}, "mscore3 failed");
  std::remove(out.c_str());
}
BENCHMARK(BM_NotationEditorProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
