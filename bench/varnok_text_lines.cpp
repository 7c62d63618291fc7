// Time of the recognition library's text-line pipeline on the corpus pages of
// printed text (300 dpi, A4), one core: the vertical objects of the page, the
// recognition of every object as one character with the trained character
// network, and the whole run (recognition, then the isolation into lines and
// words with the cutting of uncertain symbols). The page images are read once,
// outside the timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "varnok/Environment.h"
#include "varnok/Image.h"
#include "varnok/TextLinesRecognizer.h"
#include "varnok/VerScanner.h"

namespace {

const char* kPages[] = {"text-ly-hymn-clean", "text-abc-dance-clean"};

struct TextPage {
  std::shared_ptr<varnok::Image> image;
  varnok::TextLinesRecognizer::Objects objects;

  explicit TextPage(const char* stem) {
    varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
    varnok::Image loaded((std::string(ORKENNA_SOURCE_DIR "/recognition/corpus/text/") + stem + ".tif").c_str());
    if (loaded.isNull()) std::abort();
    image = loaded.getFormat() == varnok::Image::Grayscale8 ? std::make_shared<varnok::Image>(loaded)
                                                            : std::shared_ptr<varnok::Image>(loaded.convertToGrayscale());
    varnok::VerScanner scanner(image, varnok::Rect());
    scanner.run();
    objects = *scanner.getObjects();
  }
};

void BM_TextObjects(benchmark::State& state) {
  const TextPage p(kPages[state.range(0)]);
  size_t objects = 0;
  for (auto _ : state) {
    varnok::VerScanner scanner(p.image, varnok::Rect());
    scanner.run();
    objects = scanner.getObjects()->size();
  }
  state.counters["objects"] = double(objects);
  state.SetLabel(kPages[state.range(0)]);
}

void BM_TextSymbols(benchmark::State& state) {
  TextPage p(kPages[state.range(0)]);
  varnok::TextLinesRecognizer recognizer(p.image, p.objects, nullptr);
  for (auto _ : state) recognizer.recognizeSymbols();
  state.counters["symbols"] = double(recognizer.getSymbols().size());
  state.SetLabel(kPages[state.range(0)]);
}

void BM_TextLines(benchmark::State& state) {
  TextPage p(kPages[state.range(0)]);
  varnok::TextLinesRecognizer recognizer(p.image, p.objects, nullptr);
  for (auto _ : state) recognizer.run();
  state.counters["lines"] = double(recognizer.getLines()->size());
  state.SetLabel(kPages[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_TextObjects)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSymbols)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLines)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
