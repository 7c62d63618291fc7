// Time of the clef stages on 300-dpi A4 corpus pages, one core: the clef at
// every stave's start, and the search for clef changes in every measure of
// the page's five-line staves (the measures between the barlines found on
// each stave, as the stage sequence hands them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/ImgFile.h"
#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRecogRoutines.h"

namespace {

const char* kPages[] = {"piano-waltz-clean", "string-quartet-clean", "viola-air-clean"};

struct Page {
  IMGSTRUCT* img;
  CRecogRoutines rr;
  std::vector<int16_t> b4, b5, list;
  int16_t* buffers[11] = {};
  explicit Page(const char* stem) {
    img = LoadImg((std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/pages/") + stem + ".tif").c_str());
    if (!img || !rr.SetPage(img) || rr.FileConvert(nullptr) != 1 || rr.GetBarLines() == 0) std::abort();
    const size_t side = std::max(rr.m_page.width, rr.m_page.height);
    b4.resize(4 * side), b5.resize(4 * side), list.resize(1024);
    buffers[4] = b4.data(), buffers[5] = b5.data(), buffers[10] = list.data();
  }
  ~Page() { FreeImg(img); }
};

void BM_StaveStartClefs(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  PageDescr* page = p.rr.m_pageDescr;
  for (auto _ : state)
    for (int s = 0; s < page->staveCount; ++s) {
      QZRECT clef{};
      benchmark::DoNotOptimize(p.rr.BegClefRecognize(&clef, &p.buffers, &page->stave[s], s));
    }
  state.SetLabel(kPages[state.range(0)]);
  state.counters["staves"] = page->staveCount;
}
BENCHMARK(BM_StaveStartClefs)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_MeasureClefChanges(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  PageDescr* page = p.rr.m_pageDescr;
  int measures = 0;
  for (auto _ : state) {
    measures = 0;
    for (int s = 0; s < page->staveCount; ++s) {
      const StaveVCut& cut = page->stave[s].cut[0];
      if (cut.lineCount != 5) continue;
      const int16_t* row = p.rr.StaveBarRow(s);
      const int count = std::clamp<int>(row[0], 1, CRecogRoutines::kBarRowEntries);
      for (int k = 1; k + 1 < count; ++k) {
        QZRECT measure{row[5 * k + 2], int16_t(cut.y[0]), row[5 * (k + 1)], int16_t(cut.y[4])};
        p.list[0] = p.list[1] = 4;
        benchmark::DoNotOptimize(p.rr.ClefRecognize(&measure, &p.buffers, s));
        ++measures;
      }
    }
  }
  state.SetLabel(kPages[state.range(0)]);
  state.counters["measures"] = measures;
}
BENCHMARK(BM_MeasureClefChanges)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
