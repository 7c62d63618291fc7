// Time of the page structure of a page recognised as a tablature page (the
// alternative staff localizer, the run-length form included): a piano page
// of the corpus and an engraved page of staves over six-line tablature with
// one-line percussion staves.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "imaging/ImgFile.h"
#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRecogRoutines.h"

namespace {

std::string Corpus() {
  const std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/../recognition/corpus/";
}

void PageStructure(benchmark::State& state, const std::string& path, bool tablature) {
  IMGSTRUCT* img = LoadImg(path.c_str());
  if (!img) std::abort();
  CRecogRoutines rr;
  if (!rr.SetPage(img)) std::abort();
  rr.m_nonStandardPage = tablature;
  int staves = 0;
  for (auto _ : state) {
    if (rr.FileConvert(nullptr) != 1) std::abort();
    staves = rr.m_pageDescr->staveCount;
  }
  state.counters["staves"] = staves;
  rr.FreePage();
  FreeImg(img);
}

void BM_PianoPageAsTablaturePage(benchmark::State& state) {
  PageStructure(state, Corpus() + "pages/piano-waltz-clean.tif", true);
}
BENCHMARK(BM_PianoPageAsTablaturePage)->Unit(benchmark::kMillisecond);

void BM_PianoPageClassic(benchmark::State& state) {
  PageStructure(state, Corpus() + "pages/piano-waltz-clean.tif", false);
}
BENCHMARK(BM_PianoPageClassic)->Unit(benchmark::kMillisecond);

void BM_TablatureAndPercussionPage(benchmark::State& state) {
  PageStructure(state, Corpus() + "tablature/tab-percussion.tif", true);
}
BENCHMARK(BM_TablatureAndPercussionPage)->Unit(benchmark::kMillisecond);

}  // namespace
