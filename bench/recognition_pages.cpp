// Time of whole-page recognition with every notation stage, as
// `orkenna_recognise --stages` runs it: the 24 pages of the recognition
// corpus (300-dpi A4, clean and scan-like) one at a time on one core, and
// all of them as one recognition job on one worker and on one worker per
// processor (the counter `pages/s` gives the speed-up). The same job without
// the notation stages (page structure, barlines and merging only) sets the
// share of the stages apart from the share of the page structure. Each group
// of stages' own share of a page is timed by an observer of the stage
// sequence over the corpus pages (processor ms per page for each group,
// beside the whole page); the stage benchmarks (recognition_staves, _clefs,
// _signatures, _stems, _stem_marks, _arcs, _leftovers, _page_text, ...) time
// single stages on pages of their own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "BenchDocument.h"
#include "bench/FreshPage.h"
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
#include "recognition/localizers/IStageObserver.h"
#include "recognition/recognizers/FirstBeamRecognizer.h"
#include "recognition/recognizers/KeySignRecognizers.h"
#include "recognition/recognizers/LeftoverRecognizers.h"
#include "recognition/recognizers/PageLibraryImages.h"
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
    InstallPageLibraryImages(&images);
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
    InstallPageLibraryImages(nullptr);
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
  const PageLibraryImages images;
};

// The processor seconds of the calling thread so far.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// One page recognised with its stages, the loading of its image untimed;
// the wall and the processor seconds of the recognition (the page's stages
// run on the calling thread).
std::pair<double, double> RecognisePage(benchmark::State& state, CRecogItem& item) {
  state.PauseTiming();
  auto rr = std::make_unique<CRecogRoutines>();
  RECOGNIZED_PAGE_INFO info = FreshPage(item);
  state.ResumeTiming();
  const auto start = std::chrono::steady_clock::now();
  const double cpu = ThreadSeconds();
  if (!rr->CallRecognition(&info, nullptr)) std::abort();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), ThreadSeconds() - cpu};
}

void BM_PageWithStages(benchmark::State& state) {
  const Stages stages;
  const int page = int(state.range(0));
  CRecogItem item(PagePath(page).c_str(), 1, nullptr);
  for (auto _ : state) (void)RecognisePage(state, item);
  state.SetLabel(kPages[page]);
}
BENCHMARK(BM_PageWithStages)->DenseRange(0, kPageCount - 1)->Unit(benchmark::kMillisecond);

// The processor time of each group of stages on its page's thread, summed
// over the pages it saw.
class StageClock : public IStageObserver {
 public:
  void StagesBegin() const override { Last() = ThreadSeconds(); }
  void StageEnded(const char* group) const override {
    const double now = ThreadSeconds();
    const double seconds = now - Last();
    Last() = now;
    const std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_seconds.find(group);
    if (it == m_seconds.end()) {
      m_order.push_back(group);
      it = m_seconds.emplace(group, 0.0).first;
    }
    it->second += seconds;
  }
  // The groups in the order they first ended, with their summed seconds.
  std::vector<std::pair<std::string, double>> Totals() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::pair<std::string, double>> totals;
    for (const std::string& g : m_order) totals.emplace_back(g, m_seconds.at(g));
    return totals;
  }

 private:
  static double& Last() {
    thread_local double last = 0;
    return last;
  }
  mutable std::mutex m_mutex;
  mutable std::map<std::string, double> m_seconds;
  mutable std::vector<std::string> m_order;
};

// Every corpus page once an iteration on one core, with each group of
// stages' share: a counter per group in processor ms per page (`page` is
// the whole page, `structure` what lies outside the notation stages: staff
// lines, barlines and the run-length image; `page wall` the page's wall
// time).
void BM_StageSharesOverCorpus(benchmark::State& state) {
  const Stages stages;
  const StageClock clock;
  InstallStageObserver(&clock);
  std::vector<std::unique_ptr<CRecogItem>> items;
  for (int i = 0; i < kPageCount; ++i) items.push_back(std::make_unique<CRecogItem>(PagePath(i).c_str(), 1, nullptr));
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    for (auto& item : items) {
      const auto [w, c] = RecognisePage(state, *item);
      wall += w;
      cpu += c;
    }
  }
  InstallStageObserver(nullptr);
  const double pages = double(kPageCount) * double(state.iterations());
  double stagesTotal = 0;
  for (const auto& [group, seconds] : clock.Totals()) {
    state.counters[group] = 1000.0 * seconds / pages;
    stagesTotal += seconds;
  }
  state.counters["page"] = 1000.0 * cpu / pages;
  state.counters["page wall"] = 1000.0 * wall / pages;
  state.counters["structure"] = 1000.0 * (cpu - stagesTotal) / pages;
}
BENCHMARK(BM_StageSharesOverCorpus)->Unit(benchmark::kMillisecond)->Iterations(1);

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
