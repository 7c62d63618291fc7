// Time of the recognition library's own staff finder on 300-dpi A4 corpus
// pages, one core: levelling (61 rotations of the band around the darkest
// row), the horizontal-run objects of the whole page, and the separation of
// the page's vertical objects into systems (each wide object taken apart
// column by column into its staff and its symbols). The page images and the
// vertical objects are made once, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/LibraryPage.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogRoutines.h"
#include "varnok/LevellingTask.h"
#include "varnok/ObjectsLocalizer.h"
#include "varnok/StaffRecog.h"
#include "varnok/VerScanner.h"

namespace {

const char* kPages[] = {"piano-waltz-clean", "song-voice-piano-rotate", "choir-hymn-noise"};

struct Page {
  std::shared_ptr<varnok::Image> image;
  // The spacing of the page's first stave: column groups taller than it are
  // symbols, the staff lines' pieces are far thinner.
  unsigned spacing = 0;

  explicit Page(const char* stem) {
    IMGSTRUCT* img = LoadImg((std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/pages/") + stem + ".tif").c_str());
    CRecogRoutines rr;
    if (!img || !rr.SetPage(img) || rr.FileConvert(nullptr) != 1 || rr.m_pageDescr->staveCount < 1) std::abort();
    image = LibraryImageOfPage(img, rr.m_page.width, rr.m_page.height);
    spacing = unsigned(rr.m_pageDescr->stave[0].w[StaveDescr::kSpacing]);
    rr.FreePage();
    FreeImg(img);
  }
};

void BM_Levelling(benchmark::State& state) {
  const Page p(kPages[state.range(0)]);
  bool levelled = false;
  for (auto _ : state) {
    varnok::LevellingTask task(p.image, nullptr);
    levelled = task.run();
    benchmark::DoNotOptimize(task.getLevelledImage());
  }
  state.SetLabel(std::string(kPages[state.range(0)]) + (levelled ? ", levelled" : ", no line"));
}

void BM_HorizontalRunObjects(benchmark::State& state) {
  const Page p(kPages[state.range(0)]);
  size_t objects = 0;
  for (auto _ : state) {
    varnok::ObjectsLocalizer localizer(p.image);
    localizer.run();
    objects = localizer.getObjects().size();
  }
  state.counters["objects"] = double(objects);
  state.SetLabel(kPages[state.range(0)]);
}

void BM_LinesSeparator(benchmark::State& state) {
  const Page p(kPages[state.range(0)]);
  varnok::VerScanner scanner(p.image, varnok::Rect());
  scanner.run();
  std::unique_ptr<varnok::VerScanner::Objects> objects(scanner.releaseObjects());
  if (!objects) std::abort();
  size_t systems = 0, symbols = 0;
  for (auto _ : state) {
    varnok::LinesSeparator separator(p.image, *objects, p.spacing);
    separator.run();
    systems = separator.getSystems_().size();
    symbols = 0;
    for (const auto& system : separator.getSystems_()) symbols += system->symbols.size();
  }
  state.counters["systems"] = double(systems);
  state.counters["symbols"] = double(symbols);
  state.SetLabel(kPages[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_Levelling)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HorizontalRunObjects)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesSeparator)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
