// Time of the stem stages on 300-dpi A4 corpus pages, one core: the stick
// search of every measure of every stave with the sticks stored as stems,
// and the scan of every stave for filled noteheads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CPageNotation.h"

namespace {

// Picked by the benchmark's argument, so the DenseRange(0, 2) below has to match the number of
// names.
const char* kPages[] = {"piano-waltz-clean", "string-quartet-clean", "viola-air-clean"};

struct Page {
  IMGSTRUCT* img;
  CRecogRoutines rr;
  std::vector<int16_t> buffers[11];
  int16_t* traces[11] = {};
  explicit Page(const char* stem) {
    img = LoadImg((std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/pages/") + stem + ".tif").c_str());
    if (!img || !rr.SetPage(img) || rr.FileConvert(nullptr) != 1 || rr.GetBarLines() == 0) std::abort();
    const size_t side = std::max(rr.m_page.width, rr.m_page.height);
    for (int i = 0; i < 11; ++i) {
      buffers[i].assign(4 * side, 0);
      // Taken after assign has allocated the memory; growing a buffer later could leave its
      // pointer stale.
      traces[i] = buffers[i].data();
    }
  }
  ~Page() { FreeImg(img); }
  // The staves' parameters, sticks and stems on a fresh page model.
  std::unique_ptr<CLocPage> Stems() {
    auto page = std::make_unique<CLocPage>(&rr.m_rle, &rr.m_cuts, &rr);
    PageDescr* descr = rr.m_pageDescr;
    BarlineRow* bars = reinterpret_cast<BarlineRow*>(rr.StaveBarRow(0));
    for (int s = 0; s < descr->staveCount; ++s) {
      // Two widths in one word, split below into low and high byte: 0x1A18 would give 24 and 26.
      const uint16_t w = CPageNotation::EstimateNoteheadWidths(descr->stave[s]);
      page->SetStaveParams(s, &descr->stave[s], rr.m_pageHeader, w & 0xFF, w >> 8, 0);
      page->FindSticksOfStave(descr, s, bars, &traces);
      // The trace buffers are shared by all staves, so the sticks of one are stored before the
      // next search reuses them.
      page->StoreStemsOnStave(s, &traces);
    }
    // These two work on the page as a whole, so they come after the last stave's stems are stored.
    page->ChooseSticksWidth();
    page->CorrectStemsAssignment();
    return page;
  }
};

// A stave slot may be empty, so all kMaxStaves are tried and the null ones skipped.
int Count(const CLocPage& page, bool heads) {
  int n = 0;
  for (int s = 0; s < CLocPage::kMaxStaves; ++s)
    if (const CLocStave* stave = page.GetLocStave(s))
      n += heads ? int(stave->GetNoteheads().size()) : stave->GetStemCount();
  return n;
}

void BM_SticksToStems(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  int stems = 0;
  // Each run builds and destroys a whole page model, and both are in the time.
  for (auto _ : state) stems = Count(*p.Stems(), false);
  state.SetLabel(kPages[state.range(0)]);
  state.counters["stems"] = stems;
}
BENCHMARK(BM_SticksToStems)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_NoteheadScan(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  auto page = p.Stems();
  int heads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The const view is asked first, so the other GetLocStave is called only for staves that
    // exist. Emptying the lists lets every run start without the heads of the one before.
    const CLocPage& made = *page;
    for (int s = 0; s < CLocPage::kMaxStaves; ++s)
      if (made.GetLocStave(s)) page->GetLocStave(s)->GetNoteheads().clear();
    state.ResumeTiming();
    page->RecognizeNoteheads();
    heads = Count(*page, true);
  }
  state.SetLabel(kPages[state.range(0)]);
  state.counters["heads"] = heads;
}
BENCHMARK(BM_NoteheadScan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
