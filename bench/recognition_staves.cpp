// Time of the first steps of recognising a page: the run-length form of a
// 300-dpi A4 page (rows and columns) and the page structure on it (staff
// lines, staves and stave descriptions, the run-length form included). The
// page is a corpus page: a piano piece engraved and rendered at 300 dpi.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "imaging/ImgFile.h"
#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRecogRoutines.h"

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

}  // namespace
