// Time of the spanner stages on 300-dpi A4 corpus pages, one core: the arc
// localizer's page pass (seeds tried as endings and hairpins before slurs
// and ties), the octave-line search of the areas above and below every
// stave (every window left of a dotted line taken to read an eight, so that
// the text recogniser's time is left out), and the multi-measure-rest scan
// of every measure. The pages are read as they are (their symbols not
// removed): an upper bound of the stages' work.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocOttava.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/IRectTextReader.h"

namespace {

const char* kPages[] = {"spanners/spanners-clean", "pages/piano-waltz-clean", "pages/string-quartet-clean",
                        "pages/viola-air-clean"};

struct EightEverywhere : IRectTextReader {
  void ReadRect(const CRect& rect, std::vector<TText>& out) const override { out.push_back(TText{rect, "8", ""}); }
};

struct Page {
  IMGSTRUCT* img;
  CRecogRoutines rr;
  EightEverywhere eights;
  explicit Page(const char* stem) {
    img = LoadImg((std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/") + stem + ".tif").c_str());
    if (!img || !rr.SetPage(img) || rr.FileConvert(nullptr) != 1 || rr.GetBarLines() == 0) std::abort();
  }
  ~Page() { FreeImg(img); }
  std::unique_ptr<CLocPage> Model() {
    auto page = std::make_unique<CLocPage>(&rr.m_rle, &rr.m_cuts, &rr);
    page->SetTextReader(&eights);
    PageDescr* descr = rr.m_pageDescr;
    for (int s = 0; s < descr->staveCount; ++s) {
      const uint16_t w = CPageNotation::EstimateNoteheadWidths(descr->stave[s]);
      page->SetStaveParams(s, &descr->stave[s], rr.m_pageHeader, w & 0xFF, w >> 8, 0);
    }
    return page;
  }
};

void BM_ArcPass(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  auto page = p.Model();
  page->SetTextReader(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    page->GetArches().Clear();
    state.ResumeTiming();
    page->GetArches().Localize(nullptr, p.rr.m_pageDescr, nullptr);
  }
  state.SetLabel(kPages[state.range(0)]);
  state.counters["arcs"] = page->GetArches().GetArcCount();
  state.counters["endings"] = page->GetArches().GetEndingCount();
}
BENCHMARK(BM_ArcPass)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_OctaveLines(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  auto page = p.Model();
  for (auto _ : state) {
    page->GetOttava().Clear();
    page->RecognizeOttavas(p.rr.m_pageDescr, nullptr);
  }
  state.SetLabel(kPages[state.range(0)]);
  state.counters["lines"] = double(page->GetOttava().GetLines().size());
}
BENCHMARK(BM_OctaveLines)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_MultiMeasureRests(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  auto page = p.Model();
  auto* bars = reinterpret_cast<BarlineRow*>(p.rr.StaveBarRow(0));
  for (auto _ : state) {
    page->m_mgrMultiMeasureRests.Clear();
    for (int s = 0; s < p.rr.m_pageDescr->staveCount; ++s) page->RecognizeMultiMeasureRests(p.rr.m_pageDescr, s, bars);
  }
  state.SetLabel(kPages[state.range(0)]);
  state.counters["rests"] = page->m_mgrMultiMeasureRests.GetSize();
}
BENCHMARK(BM_MultiMeasureRests)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
