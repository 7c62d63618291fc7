// Time of the page stages of barlines and staff grouping on a 300-dpi A4
// corpus page, one core: braces and brackets of the page's staves, and the
// notation stage sequence (its working buffers, the stave metrics and the
// page model's reset; the stages of later work add to it as they come).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/ImgFile.h"
#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CPageNotation.h"

namespace {

IMGSTRUCT* Page(const char* stem) {
  IMGSTRUCT* img = LoadImg((std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/pages/") + stem + ".tif").c_str());
  if (!img) std::abort();
  return img;
}

const char* kPages[] = {"piano-waltz-clean", "string-quartet-clean"};

void BM_BracesBrackets(benchmark::State& state) {
  IMGSTRUCT* img = Page(kPages[state.range(0)]);
  CRecogRoutines rr;
  if (!rr.SetPage(img) || rr.FileConvert(nullptr) != 1) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(rr.FindBracesBrackets());
  state.SetLabel(kPages[state.range(0)]);
  state.counters["staves"] = rr.m_pageDescr->staveCount;
  FreeImg(img);
}
BENCHMARK(BM_BracesBrackets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PageNotation(benchmark::State& state) {
  IMGSTRUCT* img = Page(kPages[state.range(0)]);
  InstallPageNotation();
  CRecogRoutines rr;
  CRecogRoutines::SetPageNotationMaker(nullptr);
  if (!rr.SetPage(img) || rr.FileConvert(nullptr) != 1) std::abort();
  std::vector<BarlineRow> bars(kMaxStaves);
  for (auto _ : state)
    if (rr.RecognizePageNotation(rr.m_pageDescr, bars.data(), nullptr, nullptr) != 1) std::abort();
  state.SetLabel(kPages[state.range(0)]);
  FreeImg(img);
}
BENCHMARK(BM_PageNotation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
