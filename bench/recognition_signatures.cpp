// Time of the key and time signatures on 300-dpi A4 corpus pages, one
// core: the clef and the key at every stave's start, then the system vote
// for the time signature (its search on every stave, digits read).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "imaging/ImgFile.h"
#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRecogRoutines.h"

namespace {

// Both benchmarks pick a page by its index here, so a new entry is timed only once both
// `DenseRange(0, 2)` calls are widened.
const char* kPages[] = {"piano-waltz-clean", "string-quartet-clean", "viola-air-clean"};

// One corpus page with its structure found and every stave's clef read during construction, so
// neither is part of the timed loops. The slot, key and time arrays have 100 rows indexed by
// stave, which bounds the stave count.
struct Page {
  IMGSTRUCT* img;
  CRecogRoutines rr;
  std::vector<int16_t> b0, b4, b5;
  int16_t* buffers[11] = {};
  std::unique_ptr<QZRECT[][100][9]> slots = std::make_unique<QZRECT[][100][9]>(1);
  std::unique_ptr<int16_t[][100]> keys = std::make_unique<int16_t[][100]>(1), times = std::make_unique<int16_t[][100]>(1);
  std::vector<int> clefs;
  std::vector<QZRECT> clefRects;
  explicit Page(const char* stem) {
    img = LoadImg((std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/pages/") + stem + ".tif").c_str());
    // The order matters: FileConvert works on the page given to SetPage, and the stave
    // descriptions read below come from it.
    if (!img || !rr.SetPage(img) || rr.FileConvert(nullptr) != 1) std::abort();
    const size_t side = std::max(rr.m_page.width, rr.m_page.height);
    b0.resize(1004), b4.resize(4 * side), b5.resize(4 * side);
    // The first value is the end of the list, and entries of four values start at index 4, so 4
    // means empty.
    b0[0] = 4;
    buffers[0] = b0.data(), buffers[4] = b4.data(), buffers[5] = b5.data();
    PageDescr* page = rr.m_pageDescr;
    for (int s = 0; s < page->staveCount; ++s) {
      QZRECT clef{};
      const int kind = rr.BegClefRecognize(&clef, &buffers, &page->stave[s], s);
      // Without a clef, a zero-width rectangle at the stave's left edge, from its first line to
      // its fifth, stands in, so the key search still has a place to start.
      if (kind == 0) {
        const StaveDescr& st = page->stave[s];
        clef = {int16_t(st.w[StaveDescr::kLeftX]), int16_t(st.cut[0].y[0]), int16_t(st.w[StaveDescr::kLeftX]),
                int16_t(st.cut[0].y[4])};
      }
      clefs.push_back(kind), clefRects.push_back(clef);
    }
  }
  ~Page() { FreeImg(img); }
};

void BM_StaveStartKeys(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  PageDescr* page = p.rr.m_pageDescr;
  StaveDescr* current = nullptr;
  // The middle entry points at `current`, so assigning `current` in the loop moves the search to
  // another stave without rebuilding the triple.
  StaveDescr** triple[3] = {nullptr, &current, nullptr};
  for (auto _ : state)
    for (int s = 0; s < page->staveCount; ++s) {
      current = &page->stave[s];
      QZRECT* slot = p.slots[0][s];
      // Both slots are set again for each search, since FindKeySign receives a pointer into them
      // and could leave an earlier round's result there.
      slot[0] = slot[1] = p.clefRects[size_t(s)];
      benchmark::DoNotOptimize(p.rr.FindKeySign(1, int16_t(p.clefs[size_t(s)]), &slot[1], &triple, &p.buffers));
    }
  state.SetLabel(kPages[state.range(0)]);
  state.counters["staves"] = page->staveCount;
}
BENCHMARK(BM_StaveStartKeys)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_PageTimeSignatures(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  PageDescr* page = p.rr.m_pageDescr;
  StaveDescr** triple[3] = {};
  for (auto _ : state) {
    for (int s = 0; s < page->staveCount; ++s) {
      // Each round starts from the clef alone: the other eight slots are emptied and the key is 0,
      // so no key signature found earlier enters the vote.
      std::fill(p.slots[0][s], p.slots[0][s] + 9, QZRECT{});
      p.slots[0][s][0] = p.clefRects[size_t(s)];
      p.keys[0][s] = 0;
    }
    benchmark::DoNotOptimize(p.rr.TimeSign2QVF(0, &triple, &p.buffers, p.slots.get(), p.keys.get(), p.times.get(), page));
  }
  state.SetLabel(kPages[state.range(0)]);
  state.counters["staves"] = page->staveCount;
}
BENCHMARK(BM_PageTimeSignatures)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
