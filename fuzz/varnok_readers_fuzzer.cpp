// Fuzzes the recognition library's readers. The first byte chooses:
//  even: the rest is a network weight file: parsed, loaded into a network
//        whose output count is the second byte, and run on a small page;
//  odd:  the rest is a TIFF file: written to a scratch file, read as a
//        library image (every page), then thresholded, scaled and saved.
#include <tiffio.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "varnok/FileReader.h"
#include "varnok/Image.h"
#include "varnok/LearnedNet.h"
#include "varnok/NetWeights.h"

namespace {

class FuzzNet : public varnok::LearnedNet {
 public:
  FuzzNet(std::shared_ptr<const varnok::NetWeights::Array> data, unsigned outputs)
      : m_data(std::move(data)), m_outputs(outputs) {}
  unsigned getSpecifiedSize() const override { return m_outputs; }
  varnok::SymbolType getOutput(unsigned k) const override { return varnok::SymbolType(1 + k % 95); }
  void getFilePath(std::string& path) const override { path.clear(); }
  size_t getDataSize() const override { return m_data->size(); }
  const float* getData() const override { return m_data->data(); }

 private:
  std::shared_ptr<const varnok::NetWeights::Array> m_data;
  unsigned m_outputs;
};

void fuzzWeights(const uint8_t* data, size_t size) {
  if (size < 1) return;
  const unsigned outputs = 1 + data[0] % 16;
  try {
    FuzzNet net(varnok::NetWeights::fromBytes(reinterpret_cast<const char*>(data + 1), size - 1), outputs);
    if (!net.load()) return;
    auto page = std::make_shared<varnok::Image>(40, 30, varnok::Image::Grayscale8);
    page->fill(0xFFFFFF);
    page->fillRect(5, 5, 12, 7, 0);
    varnok::SymbolData result;
    net.forward(*page, varnok::Rect(2, 2, 20, 14), result);
    varnok::ComplexSymbolData candidates(varnok::Rect(0, 0, 40, 30), 4);
    net.forward(*page, candidates);
  } catch (const varnok::FileReadException&) {
  }
}

void fuzzTiff(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/varnok-fuzz-" + std::to_string(::getpid()) + ".tif";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  try {
    const char* end = nullptr;
    varnok::FileReader::readToBuffer(path.c_str(), &end);
    varnok::Image image(path.c_str());
    if (image.isNull()) return;
    std::unique_ptr<varnok::Image> grey(image.convertToGrayscale());
    if (!grey) return;
    grey->frameThreshold();
    std::unique_ptr<varnok::Image> fit(grey->scaleAndCenter(29, 29));
    grey->saveAsTiff(path + ".out.tif");
  } catch (const std::exception&) {
    // Unreadable files are refused with the image library's or the reader's exception.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    return true;
  }();
  (void)quiet;
  if (size < 1) return 0;
  if (data[0] % 2 == 0)
    fuzzWeights(data + 1, size - 1);
  else
    fuzzTiff(data + 1, size - 1);
  return 0;
}
