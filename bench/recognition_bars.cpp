// Time of the page stages of barlines and staff grouping on a 300-dpi A4
// corpus page, one core: barline finding over the 24 corpus pages beside
// the page structure it follows, braces and brackets of the page's staves,
// and the notation stage sequence (its working buffers, the stave metrics
// and the page model's reset; the stages of later work add to it as they
// come).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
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

const char* kCorpusPages[] = {"cello-study-border", "cello-study-clean", "choir-hymn-clean", "choir-hymn-noise",
                              "flute-duet-clean", "flute-duet-rotate", "melody-small-clean", "melody-small-thick",
                              "melody-treble-clean", "melody-treble-thin", "organ-trio-clean", "organ-trio-thin",
                              "piano-large-clean", "piano-large-rotate-noise", "piano-march-clean",
                              "piano-march-noise", "piano-waltz-border", "piano-waltz-clean",
                              "song-voice-piano-clean", "song-voice-piano-rotate", "string-quartet-clean",
                              "string-quartet-rotate-noise", "viola-air-clean", "viola-air-noise"};

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Every corpus page converted and given its page structure, then its
// barlines found (line thickness, gap pieces, the system pass, the stave
// pass with the systems' barlines settled across their staves, the repeat
// dots, the braces and brackets); the counters give each one's
// processor time per page and the barlines' share of the two.
void BM_BarLinesOnTheCorpus(benchmark::State& state) {
  std::vector<IMGSTRUCT*> pages;
  for (const char* stem : kCorpusPages) pages.push_back(Page(stem));
  double structure = 0, bars = 0;
  int count = 0;
  for (auto _ : state) {
    for (IMGSTRUCT* img : pages) {
      CRecogRoutines rr;
      if (!rr.SetPage(img)) std::abort();
      const double a = ThreadMs();
      if (rr.FileConvert(nullptr) != 1) std::abort();
      const double b = ThreadMs();
      if (rr.GetBarLines() != 1) std::abort();
      const double c = ThreadMs();
      structure += b - a;
      bars += c - b;
      ++count;
    }
  }
  state.counters["structure_ms"] = structure / count;
  state.counters["barlines_ms"] = bars / count;
  state.counters["barlines_share_pct"] = 100 * bars / (bars + structure);
  for (IMGSTRUCT* img : pages) FreeImg(img);
}
BENCHMARK(BM_BarLinesOnTheCorpus)->Unit(benchmark::kMillisecond);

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
