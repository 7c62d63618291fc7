// Time of the open-head and whole-note searches on 300-dpi A4 corpus pages,
// one core, with the trained networks: the open heads along every stem of
// the page (the stem-note networks confirming each), and the whole notes on
// the ledger lines of every stave. The stave set-up (parameters, sticks as
// stems, their notehead candidates) is done once, outside the timing.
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
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/recognizers/FirstBeamRecognizer.h"
#include "recognition/recognizers/WholeNotesRecognitionCenter.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

namespace {

const char* kPages[] = {"piano-waltz-clean", "string-quartet-clean", "viola-air-clean"};

struct Page {
  IMGSTRUCT* img = nullptr;
  CRecogRoutines rr;
  std::unique_ptr<CLocPage> page;
  std::vector<int16_t> buffers[11];
  int16_t* traces[11] = {};
  varnok::Varnok library;

  explicit Page(const char* stem) {
    // The weights' folder is set before loadNets, and its path is given with the closing slash.
    varnok::Environment::init(std::string(VARNOK_WEIGHTS_DIR) + "/");
    library.loadNets();
    img = LoadImg((std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/pages/") + stem + ".tif").c_str());
    if (!img || !rr.SetPage(img) || rr.FileConvert(nullptr) != 1 || rr.GetBarLines() == 0) std::abort();
    const int w = rr.m_page.width, h = rr.m_page.height;
    // The library gets its own image of the page, asked for in the width and height of the page
    // the other searches work on.
    auto grey = LibraryImageOfPage(img, w, h);
    library.setSourceImage(grey);
    const size_t side = std::max(w, h);
    for (int i = 0; i < 11; ++i) {
      buffers[i].assign(4 * side, 0);
      traces[i] = buffers[i].data();
    }
    page = std::make_unique<CLocPage>(&rr.m_rle, &rr.m_cuts, &rr);
    PageDescr* descr = rr.m_pageDescr;
    BarlineRow* bars = reinterpret_cast<BarlineRow*>(rr.StaveBarRow(0));
    for (int s = 0; s < descr->staveCount; ++s) {
      // The low byte is the first width passed on, the high byte the second.
      const uint16_t widths = CPageNotation::EstimateNoteheadWidths(descr->stave[s]);
      page->SetStaveParams(s, &descr->stave[s], rr.m_pageHeader, widths & 0xFF, widths >> 8, 0);
      page->FindSticksOfStave(descr, s, bars, &traces);
      // Each stave's sticks become stems before the next search, because all staves use the same
      // trace buffers.
      page->StoreStemsOnStave(s, &traces);
    }
    page->ChooseSticksWidth();
    page->CorrectStemsAssignment();
    page->SetVarnok(&library);
    for (int s = 0; s < CLocPage::kMaxStaves; ++s) {
      // The cast selects the const overload of GetLocStave, whose result may be null; the const is
      // then taken off because the search below changes the stems. A null stave ends the inner
      // loop at its condition.
      CLocStave* stave = const_cast<CLocStave*>(static_cast<const CLocPage&>(*page).GetLocStave(s));
      for (int i = 0; stave && i < stave->GetStemCount(); ++i) {
        // A CLocExc gives up the search of that one stem and the loop goes on with the next; any
        // other exception leaves the constructor.
        try {
          stave->GetLocStem(i).FindNotesTries(stave->GetParams());
        } catch (const CLocExc&) {
        }
      }
    }
  }
  ~Page() {
    // The page model goes first: it was given pointers to rr's members and to the library, and the
    // library, declared after it, would otherwise be destroyed before it.
    page.reset();
    rr.FreePage();
    FreeImg(img);
  }
};

void BM_OpenHeadsAlongStems(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  const StemRecognizers recognizers;
  int stems = 0, heads = 0;
  for (auto _ : state) {
    stems = heads = 0;
    for (int s = 0; s < CLocPage::kMaxStaves; ++s) {
      CLocStave* stave = const_cast<CLocStave*>(static_cast<const CLocPage&>(*p.page).GetLocStave(s));
      for (int i = 0; stave && i < stave->GetStemCount(); ++i) {
        const CLocStem& stem = stave->GetLocStem(i);
        // A new list for every stem, so its size is that stem's own count. The candidates come
        // from the set-up and are read through a const stem, so every run gets the same input.
        Array<IStemRecognizers::TAcceptedHead, 16> accepted;
        recognizers.RecognizeOpenNoteheads(stem, stem.m_aNoteTries.begin(), stem.m_aNoteTries.end(), stave->GetParams(),
                                           accepted);
        ++stems;
        heads += accepted.size();
      }
    }
  }
  state.counters["stems"] = stems;
  state.counters["heads"] = heads;
  state.SetLabel(kPages[state.range(0)]);
}
BENCHMARK(BM_OpenHeadsAlongStems)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_WholeNotesOnLedgerLines(benchmark::State& state) {
  Page p(kPages[state.range(0)]);
  RECOGNIZED_PAGE_INFO info{};
  size_t notes = 0;
  for (auto _ : state) {
    // Constructed anew in each run, so its own set-up is in the time. The count below is replaced
    // and not added up, so it is that of the last run.
    WholeNotesRecognitionCenter center(*p.page, info);
    std::vector<WholeNotesRecognizer::WholeNote> found;
    center.RecognizeOutsideStaves(found);
    notes = found.size();
  }
  state.counters["notes"] = double(notes);
  state.SetLabel(kPages[state.range(0)]);
}
BENCHMARK(BM_WholeNotesOnLedgerLines)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
