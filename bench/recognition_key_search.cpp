// Time of the library's key-signature search on 300-dpi A4 corpus pages,
// one core: the six searches over every stave of the page with the trained
// symbol network confirming each accidental, and the page's key-signature
// manager resolving and keeping their candidates. The stave set-up (stave
// parameters, thick sticks) is done once, outside the timing.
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
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/recognizers/KeySignRecognizers.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

namespace {

// Paths below the corpus folder without their extension. The benchmark's argument indexes this
// array, so the range registered for BM_LibraryKeySearch has to change with its length.
const char* kPages[] = {"signatures/pages/keys-quartet-sharps-clean", "signatures/pages/keys-piano-flats-clean",
                        "pages/piano-waltz-clean"};

// The page model is built on raw pointers to this struct's own members (the run-length data, the
// cuts, the library, the searches), so they must stay in place for as long as the model is used.
struct Page {
  IMGSTRUCT* img = nullptr;
  CRecogRoutines rr;
  std::unique_ptr<CStaffCuts> cuts;
  std::unique_ptr<CLocPage> page;
  std::vector<int16_t> buffers[11];
  int16_t* table[11] = {};
  varnok::Varnok library;
  KeySignRecognizers searches;

  explicit Page(const char* stem) {
    varnok::Environment::init(std::string(VARNOK_WEIGHTS_DIR) + "/");
    library.loadNets();
    img = LoadImg((std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/") + stem + ".tif").c_str());
    if (!img || !rr.SetPage(img) || rr.FileConvert(nullptr) != 1) std::abort();
    const int w = rr.m_page.width, h = rr.m_page.height;
    auto grey = LibraryImageOfPage(img, w, h);
    library.setSourceImage(grey);
    cuts = std::make_unique<CStaffCuts>(rr.m_pageDescr);
    page = std::make_unique<CLocPage>(&rr.m_rle, cuts.get(), &rr);
    const int side = std::max(w, h);
    // The table keeps raw pointers into the buffers, and every stave is handed the same table, so
    // no buffer may be resized after this.
    for (int i = 0; i < 11; ++i) buffers[i].assign(size_t(side) * 4, 0), table[i] = buffers[i].data();
    PageDescr* descr = rr.m_pageDescr;
    for (int s = 0; s < std::min<int>(descr->staveCount, CLocPage::kMaxStaves); ++s) {
      StaveDescr* stave = &descr->stave[s];
      const uint16_t widths = CPageNotation::EstimateNoteheadWidths(*stave);
      // The estimate packs two widths into one 16-bit value: the low byte is passed first, then
      // the high byte.
      page->SetStaveParams(s, stave, &rr.m_page, widths & 0xFF, widths >> 8, 0);
      CLocStaveParams& params = page->GetLocStave(s)->GetParams();
      params.SetTrBufs(&table, side);
      const int d = stave->w[StaveDescr::kSpacing], t = stave->w[StaveDescr::kLineThickness];
      // The division is integral, and the last argument of FindSticks stays 8 until the lines are
      // thick: t = 15 gives int(5 * 1.3) = 6, hence 8, while t = 20 gives 7, hence 9.
      const int wide = int((t / 5 + 2) * 1.3);
      page->m_stickThick.SetNewStave(int16_t(s));
      // The search covers the stave's full width and three line distances above its first line and
      // below its fifth, cut off at the page's edges.
      page->m_stickThick.FindSticks(CRect(stave->w[StaveDescr::kLeftX], std::max(0, stave->cut[0].y[0] - 3 * d),
                                          stave->w[StaveDescr::kRightX], std::min(h, stave->cut[0].y[4] + 3 * d)),
                                    params, wide > 5 ? wide + 2 : 8);
      page->GetLocStave(s)->StoreStems(&table, page->m_stickThin, page->m_stickThick);
    }
    page->SetVarnok(&library);
    page->SetKeySignRecognizers(&searches);
  }
  ~Page() {
    // The model goes first because it points into rr, and the image last because rr was set up on
    // it.
    page.reset();
    rr.FreePage();
    FreeImg(img);
  }
};

void BM_LibraryKeySearch(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  int keys = 0;
  for (auto _ : state) {
    // Emptying the manager lets each pass start from nothing; this small cost is part of the
    // measured time.
    p.page->m_mgrKeySign.Clear();
    p.page->m_mgrKeySign.Recognize();
    keys = p.page->m_mgrKeySign.GetSize();
  }
  state.counters["staves"] = p.rr.m_pageDescr->staveCount;
  state.counters["keys"] = keys;
  state.SetLabel(kPages[state.range(0)]);
}
BENCHMARK(BM_LibraryKeySearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
