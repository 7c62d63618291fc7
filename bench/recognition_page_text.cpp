// Time of the whole page run through the recogniser's own path with every
// notation stage, one core, with and without the page text step (the page
// record's text setting off or on): the text of the areas above, between
// and below the staves read by the text engine and the recognition
// library, and its words handed to the tuplets and the dynamics check. The
// pages: the two corpus pages with lyrics and a piano page without text.
// The run has no score creator, so nothing is inserted into a score (the
// insertion of a page's lines is small beside their reading).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/FreshPage.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocLostLocalizer.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/recognizers/FirstBeamRecognizer.h"
#include "recognition/recognizers/KeySignRecognizers.h"
#include "recognition/recognizers/LeftoverRecognizers.h"
#include "recognition/text/CPageReaders.h"
#include "recognition/text/CTextRecognitionData.h"
#include "varnok/Environment.h"

namespace {

const char* kPages[] = {"song-voice-piano-clean", "choir-hymn-clean", "piano-waltz-clean"};

std::string PagePath(int i) { return std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/pages/") + kPages[i] + ".tif"; }

void BM_PageRunWithText(benchmark::State& state) {
  const bool text = state.range(1) != 0;
  CRecogItem item(PagePath(int(state.range(0))).c_str(), 1, nullptr);
  if (!item.LoadImage(true)) std::abort();
  varnok::Environment::init(VARNOK_WEIGHTS_DIR);
  std::string error;
  if (!LoadTextRecognitionTables(ORKENNA_SOURCE_DIR "/resources", error)) std::abort();
  static const StemRecognizers stems;
  static const KeySignRecognizers keys;
  static const LeftoverRecognizers leftovers;
  InstallPageNotation(&stems, &keys);
  InstallLeftoverRecognizers(&leftovers);
  InstallLeftoverLocalizer(&MakeLeftoverLocalizer);
  CPageReaders::Install();
  for (auto _ : state) {
    state.PauseTiming();
    auto rr = std::make_unique<CRecogRoutines>();
    RECOGNIZED_PAGE_INFO info = FreshPage(item);
    info.hidden515 = text;
    state.ResumeTiming();
    if (!rr->CallRecognition(&info, nullptr)) std::abort();
  }
  CRecogRoutines::SetPageNotationMaker(nullptr);
  InstallLeftoverRecognizers(nullptr);
  InstallLeftoverLocalizer(nullptr);
  InstallPageReaders(nullptr);
  state.SetLabel(std::string(kPages[state.range(0)]) + (text ? " with text" : " without text"));
}
BENCHMARK(BM_PageRunWithText)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
