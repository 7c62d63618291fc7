// Time of the first steps of recognising a page: the run-length form of a
// 300-dpi A4 page (rows and columns) and the page structure on it (staff
// lines, staves, stave descriptions, systems and skew, the run-length form
// included), and the systems and barline stages on their own. The
// page is a corpus page: a piano piece engraved and rendered at 300 dpi.
// Then the page score made of the described page, and a whole recognition job of 20 corpus pages (loading, page structure,
// merging) on one worker and on one worker per processor: the counter
// `pages/s` gives the speed-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/ImgFile.h"
#include "imaging/IMGSTRUCT.h"
#include "BenchDocument.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CMultithreadProgressInterface.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/CRecognition.h"
#include "framework/foundation/CMacThread.h"
#include "score-model/structure/CScore.h"

namespace {

const char* PagePath() { return ORKENNA_SOURCE_DIR "/recognition/corpus/pages/piano-waltz-clean.tif"; }

IMGSTRUCT* Page() {
  static IMGSTRUCT* img = LoadImg(PagePath());
  if (!img) std::abort();
  return img;
}

void BM_RunLengthPage(benchmark::State& state) {
  CRecogRoutines rr;
  if (!rr.SetPage(Page())) std::abort();
  for (auto _ : state) {
    benchmark::DoNotOptimize(rr.m_rle.RegenerateRLE(&rr.m_page, Page()->bits));
  }
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunLengthPage)->Unit(benchmark::kMillisecond);

void BM_PageStructure(benchmark::State& state) {
  CRecogRoutines rr;
  if (!rr.SetPage(Page())) std::abort();
  int staves = 0;
  for (auto _ : state) {
    if (rr.FileConvert(nullptr) != 1) std::abort();
    staves = rr.m_pageDescr->staveCount;
  }
  state.counters["staves"] = staves;
}
BENCHMARK(BM_PageStructure)->Unit(benchmark::kMillisecond);

// The systems stage alone on the described page: joins at the beginnings
// and ends, the barline test, piano pairs, the skew and broken systems
// (the page description restored before each round).
void BM_SystemsAndSkew(benchmark::State& state) {
  CRecogRoutines rr;
  if (!rr.SetPage(Page()) || rr.FileConvert(nullptr) != 1) std::abort();
  const PageDescr described = *rr.m_pageDescr;
  for (auto _ : state) {
    *rr.m_pageDescr = described;
    if (rr.GetSystems() != 1) std::abort();
    benchmark::DoNotOptimize(rr.CorrectImageSkew());
    benchmark::DoNotOptimize(rr.FindBrokenSystems());
  }
  state.counters["staves"] = rr.m_pageDescr->staveCount;
}
BENCHMARK(BM_SystemsAndSkew)->Unit(benchmark::kMillisecond);

// Barline finding alone on the described page: line thickness, column
// traces and their tests on every stave (the page description restored
// before each round).
void BM_BarLines(benchmark::State& state) {
  CRecogRoutines rr;
  if (!rr.SetPage(Page()) || rr.FileConvert(nullptr) != 1) std::abort();
  const PageDescr described = *rr.m_pageDescr;
  int bars = 0;
  for (auto _ : state) {
    *rr.m_pageDescr = described;
    if (rr.GetBarLines() != 1) std::abort();
    bars = 0;
    for (int i = 0; i < rr.m_pageDescr->staveCount; ++i) bars += rr.StaveBarRow(i)[0] - 1;
  }
  state.counters["entries"] = bars;
}
BENCHMARK(BM_BarLines)->Unit(benchmark::kMillisecond);

// The page score of the described page: the part, one bar per system and a
// measure per staff, the staff distances and margins, on a new score each
// round.
void BM_PageScore(benchmark::State& state) {
  CRecogRoutines rr;
  if (!rr.SetPage(Page()) || rr.FileConvert(nullptr) != 1) std::abort();
  CPageInfo info;
  info.SetDimensionsInPixels(rr.m_page.width, rr.m_page.height, rr.dpi);
  for (auto _ : state) {
    BenchDocument doc;
    CScore score;
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    CLocScoreCreator creator(&score, nullptr);
    creator.BeginPart();
    creator.BeginPage(PagePath(), 1, info, rr.dpi);
    creator.CreatePageStructure(rr.m_pageDescr);
    creator.EndPage();
    creator.EndPart();
    benchmark::DoNotOptimize(creator.m_nSystems);
  }
  state.counters["staves"] = rr.m_pageDescr->staveCount;
}
BENCHMARK(BM_PageScore)->Unit(benchmark::kMillisecond);

// The bands and traces of every measure of every stave of the described
// page (barlines found, each stave's row read from its first barline): the
// column traces the clef, signature and stem searches read.
void BM_MeasureTraces(benchmark::State& state) {
  CRecogRoutines rr;
  if (!rr.SetPage(Page()) || rr.FileConvert(nullptr) != 1 || rr.GetBarLines() != 1) std::abort();
  PageDescr* page = rr.m_pageDescr;
  std::vector<int16_t> store[11];
  int16_t* buffers[11];
  for (int b = 0; b < 11; ++b) {
    store[b].assign(b == 4 || b == 5 ? 8000 : 3100, 0);
    buffers[b] = store[b].data();
  }
  int traces = 0;
  for (auto _ : state) {
    traces = 0;
    for (int s = 0; s < page->staveCount; ++s) {
      StaveDescr* staves[3] = {s > 0 ? &page->stave[s - 1] : nullptr, &page->stave[s],
                               s + 1 < page->staveCount ? &page->stave[s + 1] : nullptr};
      StaveVCut l{}, m{}, r{};
      StaveVCut* cuts[3] = {&l, &m, &r};
      int16_t row[kBarEntries][5];
      std::copy(rr.StaveBarRow(s), rr.StaveBarRow(s) + kBarEntries * 5, &row[0][0]);
      row[0][2] = 1;
      for (int k = 1; k <= row[0][0]; ++k) {
        QZRECT rects[4] = {};
        if (!rr.SetMeasureRectangles(k, staves, cuts, rects, row)) continue;
        for (int b = 0; b < 11; ++b) buffers[b][0] = buffers[b][1] = 4;
        rr.GetTracesInMeasure(staves, buffers, rects);
        traces += (buffers[0][0] - 4) / 4;
      }
    }
  }
  state.counters["traces"] = traces;
}
BENCHMARK(BM_MeasureTraces)->Unit(benchmark::kMillisecond);

const char* kJobPages[] = {"cello-study-border", "cello-study-clean", "choir-hymn-clean", "choir-hymn-noise",
                           "flute-duet-clean", "flute-duet-rotate", "melody-small-clean", "melody-small-thick",
                           "melody-treble-clean", "melody-treble-thin", "organ-trio-clean", "organ-trio-thin",
                           "piano-large-clean", "piano-large-rotate-noise", "piano-march-clean", "piano-march-noise",
                           "piano-waltz-border", "piano-waltz-clean", "song-voice-piano-clean",
                           "song-voice-piano-rotate"};

void BM_Job(benchmark::State& state) {
  const int workers = int(state.range(0));
  for (auto _ : state) {
    BenchDocument doc;
    CScore score;
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    CRecogList list;
    list.AddTail(new CRecogItem("job", 0, new CRecogList));
    for (const char* stem : kJobPages)
      list.AddTail(new CRecogItem(
          (std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/pages/") + stem + ".tif").c_str(), 1, nullptr));
    CMultithreadProgressInterface progress(workers, 20, nullptr, nullptr);
    CRecognition recognition(&score, &list, nullptr, nullptr);
    if (!recognition.Recognize(&progress)) std::abort();
  }
  state.counters["pages/s"] = benchmark::Counter(20.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Job)->Arg(1)->Arg(int(CThread::GetNProcessors()))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
