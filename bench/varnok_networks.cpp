// The recognition library's costs per page and per symbol: packing the
// twenty-one networks' weights into their layers, one classification, and
// the tiled threshold of a page; and the same for the trained networks
// supplied with the system: the loading of all of them at start (in a fresh
// process: the weight files read and packed) and by every further page's
// facade (sharing what the first packed), and classifications per second of
// each (one core).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "varnok/Environment.h"
#include "varnok/Image.h"
#include "varnok/LearnedNet.h"
#include "varnok/TrainedNets.h"
#include "varnok/Varnok.h"

namespace {

// A trained network's shape with fixed pseudo-random weights.
std::vector<float> network(unsigned n) {
  std::vector<float> a(132830 + 101 * size_t(n));
  uint32_t state = 1;
  for (float& v : a) {
    state = state * 1664525u + 1013904223u;
    v = float(int((state >> 8) % 2001u) - 1000) / 16384.0f;
  }
  const float l1[9] = {6, 13, 13, 5, 5, 1, 29, 29, 0};
  const float l2[9] = {50, 5, 5, 5, 5, 6, 13, 13, 0};
  std::copy(l1, l1 + 9, a.begin());
  std::copy(l2, l2 + 9, a.begin() + 165);
  const float l3[3] = {100, 1250, 0};
  std::copy(l3, l3 + 3, a.begin() + 7724);
  const float l4[3] = {float(n), 100, 0};
  std::copy(l4, l4 + 3, a.begin() + 132827);
  return a;
}

class BenchNet : public varnok::LearnedNet {
 public:
  explicit BenchNet(const std::vector<float>& data) : m_data(data) {}
  unsigned getSpecifiedSize() const override { return unsigned(m_data.size() - 132830) / 101; }
  varnok::SymbolType getOutput(unsigned k) const override { return varnok::SymbolType(17 + k); }
  void getFilePath(std::string& path) const override { path.clear(); }
  size_t getDataSize() const override { return m_data.size(); }
  const float* getData() const override { return m_data.data(); }

 private:
  const std::vector<float>& m_data;
};

// Twenty-one networks each packing its array into its layers anew (an array
// without an owner is never shared).
void BM_LoadTwentyOneNetworks(benchmark::State& state) {
  const std::vector<float> data = network(10);
  for (auto _ : state) {
    std::vector<std::unique_ptr<BenchNet>> nets;
    for (int i = 0; i < 21; ++i) {
      nets.push_back(std::make_unique<BenchNet>(data));
      nets.back()->load();
    }
    benchmark::DoNotOptimize(nets);
  }
}
BENCHMARK(BM_LoadTwentyOneNetworks)->Unit(benchmark::kMillisecond);

void BM_ClassifyOneSymbol(benchmark::State& state) {
  const std::vector<float> data = network(93);
  BenchNet net(data);
  net.load();
  varnok::Image page(200, 100, varnok::Image::Grayscale8);
  page.fill(0xFFFFFF);
  page.fillRect(40, 30, 14, 30, 0);
  varnok::SymbolData result;
  for (auto _ : state) {
    net.forward(page, varnok::Rect(35, 25, 24, 40), result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ClassifyOneSymbol)->Unit(benchmark::kMicrosecond);

void BM_FrameThresholdPage(benchmark::State& state) {
  varnok::Image page(2480, 3508, varnok::Image::Grayscale8);
  uint32_t s = 7;
  for (int y = 0; y < page.getHeight(); ++y)
    for (int x = 0; x < page.getWidth(); ++x) {
      s = s * 1664525u + 1013904223u;
      *page.data(x, y, 0) = static_cast<unsigned char>(190 + (s >> 27));
    }
  for (auto _ : state) {
    varnok::Image copy(page);
    copy.frameThreshold();
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_FrameThresholdPage)->Unit(benchmark::kMillisecond);

double secondsOf(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The first facade of a process loading all twenty-one trained networks:
// each weight file read (from the system's file cache) and packed into its
// layers. Every iteration forks a child that has loaded nothing yet (this
// benchmark comes before any other that loads the trained networks) and
// reports its wall and CPU time; the iteration time is the wall time.
void BM_LoadTrainedNetworksAtStart(benchmark::State& state) {
  varnok::Environment::init(VARNOK_WEIGHTS_DIR);
  double cpu = 0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      const double wall0 = secondsOf(CLOCK_MONOTONIC), cpu0 = secondsOf(CLOCK_PROCESS_CPUTIME_ID);
      bool loaded = true;
      {
        varnok::Varnok facade;
        facade.loadNets();
        for (const varnok::LearnedNet* net : facade.networks()) loaded = loaded && net->isLoaded();
      }
      const double times[3] = {secondsOf(CLOCK_MONOTONIC) - wall0, secondsOf(CLOCK_PROCESS_CPUTIME_ID) - cpu0,
                               loaded ? 1.0 : 0.0};
      const bool written = write(fds[1], times, sizeof times) == ssize_t(sizeof times);
      _exit(written ? 0 : 1);
    }
    close(fds[1]);
    double times[3] = {0, 0, 0};
    const bool got = child > 0 && read(fds[0], times, sizeof times) == ssize_t(sizeof times);
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    if (!got || times[2] != 1.0) {
      state.SkipWithError("the child did not load every network");
      return;
    }
    state.SetIterationTime(times[0]);
    cpu += times[1];
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3 / double(state.iterations()));
}
BENCHMARK(BM_LoadTrainedNetworksAtStart)->UseManualTime()->Unit(benchmark::kMillisecond);

// The facade's loading of the trained networks, as every page after the
// first does it (the weight files read and packed once per process, shared).
void BM_LoadTrainedNetworks(benchmark::State& state) {
  varnok::Environment::init(VARNOK_WEIGHTS_DIR);
  for (auto _ : state) {
    varnok::Varnok facade;
    facade.loadNets();
    benchmark::DoNotOptimize(facade);
  }
}
BENCHMARK(BM_LoadTrainedNetworks)->Unit(benchmark::kMillisecond);

// One trained network classifying a symbol-sized rectangle (cut and fitted
// to the input, as recognition asks it).
template <class Net>
void BM_ClassifyTrained(benchmark::State& state) {
  varnok::Environment::init(VARNOK_WEIGHTS_DIR);
  Net net;
  if (!net.load()) {
    state.SkipWithError("the network's weight file is not supplied");
    return;
  }
  varnok::Image page(200, 100, varnok::Image::Grayscale8);
  page.fill(0xFFFFFF);
  page.fillRect(40, 30, 14, 30, 0);
  varnok::SymbolData result;
  for (auto _ : state) {
    net.forward(page, varnok::Rect(35, 25, 24, 40), result);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::AllNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::DotNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::FlagNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::MusicalSymbolsNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::NoteheadsNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::NetDigits);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::TimeSignNumbersNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::TrillNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::RestsNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::SemicircleTimeSignNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::ShortTieNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::SimileMarkNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::SingleDigitsNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::SolidNoteheadsNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::StemMiddlesNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::StemNotesLinesNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::StemNotesSpacesNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::PedalsNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::WholeNotesOnLineNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::WholeNotesOnSpaceNet);
BENCHMARK_TEMPLATE(BM_ClassifyTrained, varnok::WholeNotesNet);

}  // namespace
