// Time of the dynamics localizer and the long pedal line test on 300-dpi A4
// pages, one core: the ink outside the staves cut into rectangles by its
// column and row profiles (what the leftover scan hands on), every
// rectangle wider than four line distances tried as a pedal line, the
// others offered to the dynamics localizer with pedal marks switched on and
// the trained pedal network confirming them. The pages are read as they are
// (notes not removed), so every stem end and notehead outside the staves is
// examined: an upper bound of the stage's work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/LibraryPage.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocDynamic.h"
#include "recognition/localizers/CLocLongPedal.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CPageNotation.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

namespace {

const char* kPages[] = {"dynamics/dynamics-and-pedals-clean", "dynamics/pedal-lines-clean", "pages/piano-waltz-clean",
                        "pages/string-quartet-clean"};

struct Page {
  IMGSTRUCT* img;
  CRecogRoutines rr;
  varnok::Varnok library;
  IPropertiesOwner owner;
  // (rectangle, stave) outside the staves.
  std::vector<std::pair<CRect, int>> boxes;

  explicit Page(const char* stem) {
    img = LoadImg((std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/") + stem + ".tif").c_str());
    if (!img || !rr.SetPage(img) || rr.FileConvert(nullptr) != 1 || rr.GetBarLines() == 0) std::abort();
    const int w = rr.m_page.width, h = rr.m_page.height;
    auto grey = LibraryImageOfPage(img, w, h);
    varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
    library.loadNets();
    library.setSourceImage(grey);
    owner.InitializeHiddenProperties(false);
    owner.CreateItem_bool(CLocDynamic::kPedalProperty, false, true);
    g_Properties.SetOwner(&owner);
    Cut();
  }
  ~Page() {
    g_Properties.SetOwner(nullptr);
    FreeImg(img);
  }
  void Cut() {
    PageDescr* descr = rr.m_pageDescr;
    const int staves = std::min<int>(descr->staveCount, kMaxStaves), w = rr.m_page.width, h = rr.m_page.height;
    std::vector<int16_t> profile(size_t(std::max(w, h)));
    auto band = [&](int s, int& top, int& bottom) {
      StaveVCut cut{};
      cut.x = w / 2;
      rr.m_cuts.GetStaveCutForDescr(cut, descr->stave[s]);
      top = cut.y[0];
      bottom = cut.y[std::clamp(cut.lineCount, 1, kMaxCutLines) - 1];
    };
    for (int k = 0; k <= staves; ++k) {
      int top = 0, bottom = h, t, b;
      if (k > 0) band(k - 1, t, top);
      if (k < staves) band(k, bottom, b);
      const int margin = k > 0 ? descr->stave[k - 1].w[StaveDescr::kSpacing] / 2 : 0;
      const CRect region(0, std::max(0, top + margin), w, std::max(0, bottom - margin));
      if (region.Height() <= 0) continue;
      for (const CRect& box : page_ink::InkBoxes(rr.m_rle, region, profile)) {
        int stave = 0, best = 1 << 30;
        for (int s = 0; s < staves; ++s) {
          band(s, t, b);
          const int cy = (box.top + box.bottom) / 2, dist = cy < t ? t - cy : cy > b ? cy - b : 0;
          if (dist < best) best = dist, stave = s;
        }
        boxes.emplace_back(box, stave);
      }
    }
  }
  std::unique_ptr<CLocPage> Model() {
    auto page = std::make_unique<CLocPage>(&rr.m_rle, &rr.m_cuts, &rr);
    PageDescr* descr = rr.m_pageDescr;
    for (int s = 0; s < descr->staveCount; ++s) {
      const uint16_t nw = CPageNotation::EstimateNoteheadWidths(descr->stave[s]);
      page->SetStaveParams(s, &descr->stave[s], rr.m_pageHeader, nw & 0xFF, nw >> 8, 0);
    }
    page->SetVarnok(&library);
    return page;
  }
};

void BM_Dynamics(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  auto page = p.Model();
  std::vector<short> scratch(size_t(std::max(p.rr.m_page.width, p.rr.m_page.height)));
  int marks = 0, lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < CLocPage::kMarkManagers; ++i) page->GetMarkManager(i)->Clear();
    state.ResumeTiming();
    CLocDynamic dyn(&p.rr.m_rle, &p.rr.m_cuts, p.rr.m_pageDescr, scratch.data(), page.get());
    lines = 0;
    for (const auto& [box, stave] : p.boxes) {
      if (box.Width() > 4 * p.rr.m_pageDescr->stave[stave].w[StaveDescr::kSpacing]) {
        CLocLongPedal pedal(p.rr.m_rle, page->GetLocStave(stave)->GetParams());
        if (pedal.Recognize(box)) {
          ++lines;
          continue;
        }
      }
      CRect r = box;
      dyn.Recognize(r, stave);
    }
    marks = 0;
    for (int i = 0; i < CLocPage::kMarkManagers; ++i) marks += page->GetMarkManager(i)->GetSize();
  }
  state.SetLabel(kPages[state.range(0)]);
  state.counters["rectangles"] = double(p.boxes.size());
  state.counters["marks"] = marks;
  state.counters["lines"] = lines;
}
BENCHMARK(BM_Dynamics)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
