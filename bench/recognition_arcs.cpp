// Time of the arc localizer on 300-dpi A4 corpus pages, one core: the seed
// search of every stave band with the tracing of each seed, the short-tie
// search of each stave and the removal of closed loops. The pages are read
// as they are (their symbols not removed), so every stroke wider than half
// a notehead is a seed: an upper bound of the stage's work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CPageNotation.h"

namespace {

// Three pages of the shared corpus without arcs, and the arc pages (ties and
// slurs engraved by LilyPond and by abcm2ps, short ties).
const char* kPages[] = {"pages/piano-waltz-clean", "pages/string-quartet-clean", "pages/viola-air-clean",
                        "arcs/ties-and-slurs-clean", "arcs/ties-and-slurs-abc-clean", "arcs/short-ties-clean"};

struct Page {
  IMGSTRUCT* img;
  CRecogRoutines rr;
  explicit Page(const char* stem) {
    img = LoadImg((std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/") + stem + ".tif").c_str());
    if (!img || !rr.SetPage(img) || rr.FileConvert(nullptr) != 1 || rr.GetBarLines() == 0) std::abort();
  }
  ~Page() { FreeImg(img); }
  // The staves' parameters on a fresh page model.
  std::unique_ptr<CLocPage> Model() {
    auto page = std::make_unique<CLocPage>(&rr.m_rle, &rr.m_cuts, &rr);
    PageDescr* descr = rr.m_pageDescr;
    for (int s = 0; s < descr->staveCount; ++s) {
      const uint16_t w = CPageNotation::EstimateNoteheadWidths(descr->stave[s]);
      page->SetStaveParams(s, &descr->stave[s], rr.m_pageHeader, w & 0xFF, w >> 8, 0);
    }
    return page;
  }
};

void BM_Arcs(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  auto page = p.Model();
  int arcs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    page->GetArches().Clear();
    state.ResumeTiming();
    page->GetArches().Localize(nullptr, p.rr.m_pageDescr, nullptr);
    arcs = page->GetArches().GetArcCount();
  }
  state.SetLabel(kPages[state.range(0)]);
  state.counters["arcs"] = arcs;
  state.counters["staves"] = p.rr.m_pageDescr->staveCount;
}
BENCHMARK(BM_Arcs)->DenseRange(0, int(std::size(kPages)) - 1)->Unit(benchmark::kMillisecond);

}  // namespace
