// Time of whole-page recognition with every notation stage, as
// `orkenna_recognise --stages` runs it: the 24 pages of the recognition
// corpus (300-dpi A4, clean and scan-like) one at a time on one core, and
// all of them as one recognition job on one worker and on one worker per
// processor (the counter `pages/s` gives the speed-up). The same job without
// the notation stages (page structure, barlines and merging only) sets the
// share of the stages apart from the share of the page structure; the stages'
// own shares are timed by the stage benchmarks (recognition_staves, _clefs,
// _signatures, _stems, _stem_marks, _arcs, _leftovers, _page_text, ...).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchDocument.h"
#include "framework/foundation/CMacThread.h"
#include "recognition/driver/CMultithreadProgressInterface.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/CRecognition.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocLostLocalizer.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/ILeftoverRecognizers.h"
#include "recognition/localizers/ILibraryPass.h"
#include "recognition/recognizers/FirstBeamRecognizer.h"
#include "recognition/recognizers/KeySignRecognizers.h"
#include "recognition/recognizers/LeftoverRecognizers.h"
#include "recognition/recognizers/TimeSignRecognizer.h"
#include "recognition/recognizers/VarnokRecognizer.h"
#include "recognition/text/CPageReaders.h"
#include "recognition/text/CTabNumberReader.h"
#include "recognition/text/CTextRecognitionData.h"
#include "score-model/structure/CScore.h"
#include "services/CProgressInterface.h"
#include "varnok/Environment.h"

namespace {

const char* kPages[] = {"cello-study-border", "cello-study-clean", "choir-hymn-clean", "choir-hymn-noise",
                        "flute-duet-clean", "flute-duet-rotate", "melody-small-clean", "melody-small-thick",
                        "melody-treble-clean", "melody-treble-thin", "organ-trio-clean", "organ-trio-thin",
                        "piano-large-clean", "piano-large-rotate-noise", "piano-march-clean", "piano-march-noise",
                        "piano-waltz-border", "piano-waltz-clean", "song-voice-piano-clean",
                        "song-voice-piano-rotate", "string-quartet-clean", "string-quartet-rotate-noise",
                        "viola-air-clean", "viola-air-noise"};
constexpr int kPageCount = int(sizeof kPages / sizeof kPages[0]);

std::string PagePath(int i) {
  return std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/pages/") + kPages[i] + ".tif";
}

// The notation stages installed as the headless recogniser installs them,
// for as long as it lives.
struct Stages {
  Stages() {
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
    InstallPageNotation(&stems, &keys);
    InstallTimeSignRecognizer(&time);
    CTabNumberReader::Install();
    InstallLeftoverRecognizers(&leftovers);
    InstallLibraryPass(&pass);
    CPageReaders::Install();
    InstallLeftoverLocalizer(&MakeLeftoverLocalizer);
    std::string error;
    if (!LoadTextRecognitionTables(std::string(ORKENNA_APP_DIR) + "/Resources", error)) std::abort();
  }
  ~Stages() {
    CRecogRoutines::SetPageNotationMaker(nullptr);
    InstallTimeSignRecognizer(nullptr);
    InstallLeftoverRecognizers(nullptr);
    InstallLibraryPass(nullptr);
    InstallLeftoverLocalizer(nullptr);
  }
  const StemRecognizers stems;
  const KeySignRecognizers keys;
  const TimeSignRecognizer time;
  const LeftoverRecognizers leftovers;
  const LibraryPass pass;
};

void BM_PageWithStages(benchmark::State& state) {
  const Stages stages;
  const int page = int(state.range(0));
  CRecogItem item(PagePath(page).c_str(), 1, nullptr);
  for (auto _ : state) {
    // The stages erase symbols from the page image: a fresh copy each time.
    state.PauseTiming();
    item.m_bilevel.DeleteImage();
    item.m_grey.DeleteImage();
    if (!item.LoadImage(true)) std::abort();
    auto rr = std::make_unique<CRecogRoutines>();
    RECOGNIZED_PAGE_INFO info;
    info.pageImage = item.m_bilevel.m_pImage;
    info.greyPage = item.m_grey.m_pImage;
    state.ResumeTiming();
    if (!rr->CallRecognition(&info, nullptr)) std::abort();
  }
  state.SetLabel(kPages[page]);
}
BENCHMARK(BM_PageWithStages)->DenseRange(0, kPageCount - 1)->Unit(benchmark::kMillisecond);

void RunJob(int workers) {
  BenchDocument doc;
  CScore score;
  doc.m_pScore = &score;
  score.CreateScoreEmpty(&doc);
  CRecogList list;
  list.AddTail(new CRecogItem("job", 0, new CRecogList));
  for (int i = 0; i < kPageCount; ++i) list.AddTail(new CRecogItem(PagePath(i).c_str(), 1, nullptr));
  CMultithreadProgressInterface progress(workers, kPageCount, nullptr, nullptr);
  CRecognition recognition(&score, &list, nullptr, nullptr);
  if (!recognition.Recognize(&progress)) std::abort();
}

// Loading, the notation stages and merging of the whole corpus.
void BM_CorpusWithStages(benchmark::State& state) {
  const Stages stages;
  for (auto _ : state) RunJob(int(state.range(0)));
  state.counters["pages/s"] =
      benchmark::Counter(double(kPageCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CorpusWithStages)
    ->Arg(1)
    ->Arg(int(CThread::GetNProcessors()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The same job with the page structure only.
void BM_CorpusStructureOnly(benchmark::State& state) {
  for (auto _ : state) RunJob(int(state.range(0)));
  state.counters["pages/s"] =
      benchmark::Counter(double(kPageCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CorpusStructureOnly)
    ->Arg(1)
    ->Arg(int(CThread::GetNProcessors()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
