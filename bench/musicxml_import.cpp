// Time to import MusicXML: the largest file of the MusicXML test suite, the
// largest of the second writer's demonstration scores (Fugue 1, as the
// notation editor exports it) and a large score (the dense score of the
// score benchmarks, 2 staves x 2400 bars, exported once as MusicXML), each
// read into a new score (element tree, notes, notations, lay-out and
// spacing of every bar), and the element tree alone. Whole processes on the
// same three files in the same run: our converter (MusicXML to a native
// score file) beside two independent readers (musicxml2ly, and the notation
// editor mscore3 run without a display), when they are installed. Target:
// at least 5 times faster than either.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchScore.h"
#include "bench/ChildProcesses.h"
#include "layout/CBarSpacer.h"
#include "layout/CLaidOutFactory.h"
#include "midi/model/CInstrumentList.h"
#include "musicxml/CMusicXMLImport.h"
#include "musicxml/CQVFtoMusicXML.h"
#include "musicxml/CQZXmlDocument.h"
#include "operations/CScoreOperator.h"
#include "platform/system/HelperProgram.h"
#include "score-drawing/CScoreDC.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"

namespace {

const std::string kLargestSuiteFile = std::string(ORKENNA_SHARED_TESTDATA) + "/musicxml/32a-Notations.xml";
const std::string kDemoScore = std::string(ORKENNA_SOURCE_DIR) + "/tools/convert/tests/second-writer/Fugue_1.musicxml";

class ImportDocument : public IScoreDocument {
 public:
  ImportDocument() : m_Instruments(this) { BuildDocumentProperties(&m_Properties); }
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  IPropertiesOwner* GetDocProperties() override { return &m_Properties; }
  IInstrumentList* GetInstrumentList() const override { return const_cast<CInstrumentList*>(&m_Instruments); }
  CScore* m_pScore = nullptr;
  CScoreIdGenerator m_Generator;
  IPropertiesOwner m_Properties;
  CInstrumentList m_Instruments;
};

// The large score written once as MusicXML.
struct LargeFile {
  LargeFile() {
    CLaidOutFactory::Install();
    CBarSpacer::Install();
    path = "/tmp/bench-musicxml-import-" + std::to_string(getpid()) + ".musicxml";
    BenchDocument doc;
    CScore score;
    doc.m_pScore = &score;
    BuildScore(score, doc, 2, 2400);
    score.RearrangePages(nullptr);
    IPropertiesOwner properties;
    BuildDocumentProperties(&properties);
    CScoreDC dc(&score.GetTextStyles());
    dc.SetDocument(&properties);
    dc.SetZoom(CScoreDC::PrintZoom(7200));
    dc.BeginCalculations(4);
    score.CalculateSelf(&dc);
    CQVFtoMusicXML exporter(&score, CString(path.c_str()));
    if (!exporter.Export(nullptr, 0)) path.clear();
  }
  ~LargeFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
  std::string path;
};

const std::string& Large() {
  static LargeFile* file = new LargeFile;
  return file->path;
}

void Import(benchmark::State& state, const std::string& path) {
  if (path.empty()) {
    state.SkipWithError("the large file could not be written");
    return;
  }
  CLaidOutFactory::Install();
  CBarSpacer::Install();
  int bars = 0;
  for (auto _ : state) {
    ImportDocument document;
    CScore score;
    document.m_pScore = &score;
    score.CreateScoreEmpty(&document);
    CScoreOperator op(&document, nullptr, &document.m_Generator);
    CMusicXMLImport importer(&score, nullptr);
    if (!importer.Import(&op, CString(path.c_str()))) state.SkipWithError("the file was not imported");
    bars = score.GetPart(0)->GetSystemManager()->GetNumOfSystems();
  }
  state.counters["bars"] = bars;
}

void BM_ImportLargestSuiteFile(benchmark::State& state) { Import(state, kLargestSuiteFile); }
BENCHMARK(BM_ImportLargestSuiteFile)->Unit(benchmark::kMillisecond);

void BM_ImportDemoScore(benchmark::State& state) { Import(state, kDemoScore); }
BENCHMARK(BM_ImportDemoScore)->Unit(benchmark::kMillisecond);

void BM_ImportLargeScore(benchmark::State& state) { Import(state, Large()); }
BENCHMARK(BM_ImportLargeScore)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ElementTreeOfLargeScore(benchmark::State& state) {
  const std::string& path = Large();
  size_t nodes = 0;
  for (auto _ : state) {
    CQZXmlDocument document;
    if (!document.Parse(CString(path.c_str()))) state.SkipWithError("the file did not parse");
    nodes = document.GetNodeCount();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_ElementTreeOfLargeScore)->Unit(benchmark::kMillisecond);

// Whole processes on the same files (bench/ChildProcesses.h), each contender
// reading each of the three files: "suite", "demo" and "large".

const std::string& FileNamed(const std::string& which) {
  if (which == "suite") return kLargestSuiteFile;
  if (which == "demo") return kDemoScore;
  return Large();
}

void BM_ConverterProcess(benchmark::State& state, const char* which) {
  const std::string& path = FileNamed(which);
  const std::string out = "/tmp/bench-musicxml-import-" + std::to_string(getpid()) + "-" + which + ".qvf";
  RunProcesses(state, {std::string(ORKENNA_APP_DIR) + "/orkenna_convert", path, out}, "the converter failed");
  std::remove(out.c_str());
}
BENCHMARK_CAPTURE(BM_ConverterProcess, suite, "suite")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_ConverterProcess, demo, "demo")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_ConverterProcess, large, "large")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_IndependentReaderProcess(benchmark::State& state, const char* which) {
  if (!plat::IsProgramOnPath("musicxml2ly")) {
    state.SkipWithError("musicxml2ly is not installed");
    return;
  }
  const std::string& path = FileNamed(which);
  const std::string out = "/tmp/bench-musicxml-import-" + std::to_string(getpid()) + "-" + which + ".ly";
  RunProcesses(state, {"musicxml2ly", "-o", out, path}, "musicxml2ly failed");
  std::remove(out.c_str());
}
BENCHMARK_CAPTURE(BM_IndependentReaderProcess, suite, "suite")
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_IndependentReaderProcess, demo, "demo")
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_IndependentReaderProcess, large, "large")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The notation editor reads the file and writes its own compressed score;
// it needs no display with Qt's off-screen platform.
void BM_NotationEditorProcess(benchmark::State& state, const char* which) {
  if (!plat::IsProgramOnPath("mscore3")) {
    state.SkipWithError("mscore3 is not installed");
    return;
  }
  const std::string& path = FileNamed(which);
  const std::string out = "/tmp/bench-musicxml-import-" + std::to_string(getpid()) + "-" + which + ".mscz";
  RunProcesses(state, {"env", "QT_QPA_PLATFORM=offscreen", "mscore3", "-o", out, path}, "mscore3 failed");
  std::remove(out.c_str());
}
BENCHMARK_CAPTURE(BM_NotationEditorProcess, suite, "suite")
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_NotationEditorProcess, demo, "demo")
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_NotationEditorProcess, large, "large")
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
