// Time of the leftover-object scan of a page, one core: the page's ink cut
// into object rectangles and offered to the recognition chain (rests, whole
// notes, arpeggios, measure repeats), the join pass and the network pass,
// on corpus pages as engraved (no symbols erased before), with the page
// given the recognition library's trained networks; and the whole page
// run through the recogniser's own path with every notation stage, the
// leftover scan and the dynamics stage among them (pedal marks on). The
// dynamics stage alone: the same scan over the regions between and outside
// the staves with the dynamics localizer, as the stage runs it. The rest and
// whole-note tests alone: the scan's recognition with only those tests on,
// its rectangles cut before the timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/LibraryPage.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "bench/FreshPage.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CEmfWholeNote.h"
#include "recognition/localizers/CLocDynamic.h"
#include "recognition/localizers/CLocLostLocalizer.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/recognizers/FirstBeamRecognizer.h"
#include "recognition/recognizers/KeySignRecognizers.h"
#include "recognition/recognizers/LeftoverRecognizers.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

namespace {

const char* kPages[] = {"leftovers/leftovers-clean", "pages/piano-waltz-clean", "dynamics/dynamics-and-pedals-clean"};

// The hidden setting that switches pedal marks on, for as long as it lives.
struct PedalsOn {
  PedalsOn() {
    owner.InitializeHiddenProperties(false);
    owner.CreateItem_bool(CLocDynamic::kPedalProperty, false, true);
    g_Properties.SetOwner(&owner);
  }
  ~PedalsOn() { g_Properties.SetOwner(nullptr); }
  IPropertiesOwner owner;
};

std::string PagePath(int i) {
  return std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/") + kPages[i] + ".tif";
}

// A corpus page converted with its barlines found, and the recognition
// library's networks loaded over its grey copy: where the scans start.
struct ConvertedPage {
  explicit ConvertedPage(int index) : img(LoadImg(PagePath(index).c_str())) {
    if (!img) std::abort();
    if (!rr.SetPage(img) || rr.FileConvert(nullptr) != 1 || rr.GetBarLines() == 0) std::abort();
    grey = LibraryImageOfPage(img, rr.m_page.width, rr.m_page.height);
    varnok::Environment::init(VARNOK_WEIGHTS_DIR);
    library.loadNets();
    library.setSourceImage(grey);
    info.pageImage = img;
    info.greyPage = img;
  }
  ~ConvertedPage() { FreeImg(img); }
  ConvertedPage(const ConvertedPage&) = delete;
  ConvertedPage& operator=(const ConvertedPage&) = delete;

  // The page's staves into a page model with their notehead widths; with
  // traceBuffers, each stave also gets the eleven trace buffers the stem
  // stages install.
  void InstallStaves(CLocPage& page, bool traceBuffers) {
    page.SetVarnok(&library);
    PageDescr* descr = rr.m_pageDescr;
    const int entries = rr.m_page.width + rr.m_page.height;
    if (traceBuffers && buffers.empty()) {
      buffers.assign(11, std::vector<int16_t>(size_t(entries)));
      for (int i = 0; i < 11; ++i) table[i] = buffers[size_t(i)].data();
    }
    for (int s = 0; s < descr->staveCount; ++s) {
      const uint16_t nw = CPageNotation::EstimateNoteheadWidths(descr->stave[s]);
      page.SetStaveParams(s, &descr->stave[s], rr.m_pageHeader, nw & 0xFF, nw >> 8, 0);
      if (traceBuffers) page.GetLocStave(s)->GetParams().SetTrBufs(&table, entries);
    }
  }

  IMGSTRUCT* img;
  CRecogRoutines rr;
  std::shared_ptr<varnok::Image> grey;
  varnok::Varnok library;
  RECOGNIZED_PAGE_INFO info;
  std::vector<std::vector<int16_t>> buffers;
  int16_t* table[11] = {};
};

void BM_LeftoverScan(benchmark::State& state) {
  ConvertedPage converted(int(state.range(0)));
  CRecogRoutines& rr = converted.rr;
  RECOGNIZED_PAGE_INFO& info = converted.info;
  PageDescr* descr = rr.m_pageDescr;
  static const LeftoverRecognizers recognizers;
  size_t rects = 0;
  for (auto _ : state) {
    CLocPage page(&rr.m_rle, &rr.m_cuts, &rr);
    converted.InstallStaves(page, true);
    CLocLostLocalizer scan(&rr.m_rle, &rr.m_cuts, &info, descr, &page, nullptr);
    scan.SetRecognizers(&recognizers);
    scan.SetMask(scan.GetMask() & ~(CLocLostLocalizer::kBit20 | CLocLostLocalizer::kDynamics));
    scan.StartRecognition(nullptr);
    rects = scan.Entries().size();
  }
  state.SetLabel(kPages[state.range(0)]);
  state.counters["left"] = double(rects);
}
BENCHMARK(BM_LeftoverScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The rest and whole-note tests of the leftover scan alone: the page's ink
// cut into leftover rectangles outside the timing, then each rectangle
// offered to the rest localiser's shape route (flagged rests joined with the
// piece above), the whole-note localiser with the network's confirmation
// and the page-wide whole-note pass, and the rest network for what is left.
void BM_RestsAndWholeNotes(benchmark::State& state) {
  ConvertedPage converted(int(state.range(0)));
  CRecogRoutines& rr = converted.rr;
  RECOGNIZED_PAGE_INFO& info = converted.info;
  PageDescr* descr = rr.m_pageDescr;
  static const LeftoverRecognizers recognizers;
  size_t rects = 0;
  int rests = 0, wholeNotes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<CLocPage>(&rr.m_rle, &rr.m_cuts, &rr);
    converted.InstallStaves(*page, true);
    auto collector = std::make_unique<CEmfWholeNote>(&rr.m_cuts, page.get());
    auto scan = std::make_unique<CLocLostLocalizer>(&rr.m_rle, &rr.m_cuts, &info, descr, page.get(), collector.get());
    scan->SetRecognizers(&recognizers);
    scan->SetMask(CLocLostLocalizer::kStaves | CLocLostLocalizer::kOutsideStaves | CLocLostLocalizer::kRests |
                  CLocLostLocalizer::kWholeNotes | CLocLostLocalizer::kJoin);
    scan->StartLocalization();
    rects = scan->Entries().size();
    state.ResumeTiming();
    scan->CallRecognize(nullptr);
    state.PauseTiming();
    rests = page->m_mgrRest.GetSize();
    wholeNotes = 0;
    for (int s = 0; s < collector->GetStaveCount(); ++s)
      for (int i = 0; i < collector->GetCollectedCount(s); ++i) wholeNotes += collector->GetCollected(s, i).GetNoteCount();
    scan.reset();
    collector.reset();
    page.reset();
    state.ResumeTiming();
  }
  state.SetLabel(kPages[state.range(0)]);
  state.counters["rects"] = double(rects);
  state.counters["rests"] = double(rests);
  state.counters["whole"] = double(wholeNotes);
}
BENCHMARK(BM_RestsAndWholeNotes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DynamicsStage(benchmark::State& state) {
  ConvertedPage converted(int(state.range(0)));
  CRecogRoutines& rr = converted.rr;
  RECOGNIZED_PAGE_INFO& info = converted.info;
  PageDescr* descr = rr.m_pageDescr;
  const PedalsOn pedals;
  int marks = 0;
  for (auto _ : state) {
    CLocPage page(&rr.m_rle, &rr.m_cuts, &rr);
    converted.InstallStaves(page, false);
    std::unique_ptr<ILeftoverLocalizer> scan = MakeLeftoverLocalizer(page, &info, descr, false);
    if (!scan) std::abort();
    scan->SetOptions(ILeftoverLocalizer::kDynamicsOptions);
    scan->StartRecognition(nullptr);
    marks = 0;
    for (int i = 0; i < CLocPage::kMarkManagers; ++i) marks += page.GetMarkManager(i)->GetSize();
  }
  state.SetLabel(kPages[state.range(0)]);
  state.counters["marks"] = double(marks);
}
BENCHMARK(BM_DynamicsStage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PageRunWithLeftovers(benchmark::State& state) {
  CRecogItem item(PagePath(int(state.range(0))).c_str(), 1, nullptr);
  if (!item.LoadImage(true)) std::abort();
  static const StemRecognizers stems;
  static const KeySignRecognizers keys;
  static const LeftoverRecognizers leftovers;
  InstallPageNotation(&stems, &keys);
  InstallLeftoverRecognizers(&leftovers);
  InstallLeftoverLocalizer(&MakeLeftoverLocalizer);
  const PedalsOn pedals;
  for (auto _ : state) {
    state.PauseTiming();
    auto rr = std::make_unique<CRecogRoutines>();
    RECOGNIZED_PAGE_INFO info = FreshPage(item);
    state.ResumeTiming();
    if (!rr->CallRecognition(&info, nullptr)) std::abort();
  }
  CRecogRoutines::SetPageNotationMaker(nullptr);
  InstallLeftoverRecognizers(nullptr);
  InstallLeftoverLocalizer(nullptr);
  state.SetLabel(kPages[state.range(0)]);
}
BENCHMARK(BM_PageRunWithLeftovers)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
