// The networks' sample cutter and checker.
//
//   varnok_samples cut PAGE.pgm RECTS.txt OUT.raw
//     Cuts every rectangle of RECTS.txt ("x y width height" per line) out of
//     the 8-bit grey page and brings it to the networks' 29 x 29 input with
//     the library's own step (LearnedNet::networkInput), appending 841 bytes
//     per rectangle (row after row, x fastest).
//   varnok_samples outputs WEIGHTS NETWORK N SAMPLES.raw
//     Loads the weight file of the network NETWORK with N outputs and prints,
//     for every 29 x 29 sample, its N outputs from the library's forward pass,
//     one line per sample.
//   varnok_samples prototype OUT CODE PAGE.pgm [CODE PAGE.pgm ...]
//     Writes a font-prototype file: for every character (its code point in
//     hexadecimal and a page showing it alone) the four side profiles of the
//     ink's bounding box, computed by the library's own side-profile code on
//     the page thresholded at 128.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "varnok/ComplexSymbolData.h"
#include "varnok/FontPrototype.h"
#include "varnok/SideProfiles.h"
#include "varnok/SymbolTypeQuery.h"
#include "varnok/Exception.h"
#include "varnok/Image.h"
#include "varnok/LearnedNet.h"
#include "varnok/NetWeights.h"

namespace {

constexpr int kSide = 29;

bool readFile(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// A binary PGM (P5) of at most 255 grey levels.
std::unique_ptr<varnok::Image> readPgm(const char* path) {
  std::string bytes;
  if (!readFile(path, bytes)) return nullptr;
  size_t pos = 0;
  auto token = [&]() {
    while (pos < bytes.size()) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else if (std::isspace(static_cast<unsigned char>(bytes[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
    size_t start = pos;
    while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    return bytes.substr(start, pos - start);
  };
  if (token() != "P5") return nullptr;
  const long w = std::atol(token().c_str()), h = std::atol(token().c_str()), max = std::atol(token().c_str());
  ++pos;  // the single white space before the samples
  if (w <= 0 || h <= 0 || w > 20000 || h > 20000 || max <= 0 || max > 255) return nullptr;
  if (bytes.size() - pos < size_t(w) * size_t(h)) return nullptr;
  return std::make_unique<varnok::Image>(reinterpret_cast<const unsigned char*>(bytes.data() + pos), int(w),
                                         int(h), varnok::Image::Grayscale8);
}

int cut(const char* pagePath, const char* rectsPath, const char* outPath) {
  std::unique_ptr<varnok::Image> page = readPgm(pagePath);
  if (!page) {
    std::cerr << "cannot read the page " << pagePath << "\n";
    return 1;
  }
  std::ifstream rects(rectsPath);
  std::ofstream out(outPath, std::ios::binary);
  if (!rects || !out) {
    std::cerr << "cannot open " << rectsPath << " or " << outPath << "\n";
    return 1;
  }
  std::vector<unsigned char> sample(kSide * kSide);
  int x, y, w, h;
  while (rects >> x >> y >> w >> h) {
    std::unique_ptr<varnok::Image> in(varnok::LearnedNet::networkInput(*page, varnok::Rect(x, y, w, h), kSide, kSide));
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) sample[size_t(r) * kSide + c] = in ? *in->data(c, r, 0) : 255;
    out.write(reinterpret_cast<const char*>(sample.data()), std::streamsize(sample.size()));
  }
  return out ? 0 : 1;
}

// A network of N outputs whose weights come from one file; output k has the
// type k, so that the ranked candidates give the outputs back by index.
class FileNet : public varnok::LearnedNet {
 public:
  FileNet(std::shared_ptr<const varnok::NetWeights::Array> weights, unsigned n) : m_weights(weights), m_n(n) {}
  unsigned getSpecifiedSize() const override { return m_n; }
  varnok::SymbolType getOutput(unsigned k) const override { return varnok::SymbolType(k); }
  void getFilePath(std::string& path) const override { path.clear(); }
  size_t getDataSize() const override { return m_weights->size(); }
  const float* getData() const override { return m_weights->data(); }

 private:
  std::shared_ptr<const varnok::NetWeights::Array> m_weights;
  unsigned m_n;
};

int outputs(const char* weightsPath, const std::string& network, unsigned n, const char* samplesPath) {
  std::string bytes, samples;
  if (!readFile(weightsPath, bytes) || !readFile(samplesPath, samples)) {
    std::cerr << "cannot read " << weightsPath << " or " << samplesPath << "\n";
    return 1;
  }
  FileNet net(varnok::NetWeights::fromFileBytes(bytes.data(), bytes.size(), network, n), n);
  if (!net.load()) return 1;
  const size_t count = samples.size() / (kSide * kSide);
  for (size_t i = 0; i < count; ++i) {
    varnok::Image image(reinterpret_cast<const unsigned char*>(samples.data()) + i * kSide * kSide, kSide, kSide,
                        varnok::Image::Grayscale8);
    varnok::ComplexSymbolData ranked(varnok::Rect(0, 0, kSide, kSide), n);
    net.forward(image, ranked);
    std::vector<float> out(n);
    for (unsigned k = 0; k < n; ++k) out[unsigned(ranked.candidate(k).type)] = ranked.candidate(k).surety * 2 - 1;
    for (unsigned k = 0; k < n; ++k) std::printf(k ? " %.6f" : "%.6f", double(out[k]));
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int prototype(int argc, char** argv) {
  varnok::FontPrototype font;
  for (int k = 3; k + 1 < argc; k += 2) {
    const unsigned code = unsigned(std::strtoul(argv[k], nullptr, 16));
    std::unique_ptr<varnok::Image> page = readPgm(argv[k + 1]);
    if (!page) {
      std::cerr << "cannot read the page " << argv[k + 1] << "\n";
      return 1;
    }
    std::unique_ptr<varnok::Image> bw(page->threshold(128));
    int left = bw->getWidth(), top = bw->getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < bw->getHeight(); ++y)
      for (int x = 0; x < bw->getWidth(); ++x)
        if (*bw->data(x, y, 0) != 255) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    if (right < 0) {
      std::cerr << "no ink on " << argv[k + 1] << "\n";
      return 1;
    }
    const varnok::Rect box(left, top, right - left + 1, bottom - top + 1);
    varnok::detail::SideProfiles record(varnok::SymbolTypeQuery::fromUnicode(code));
    for (int side = 0; side < 4; ++side)
      varnok::detail::SideProfiles::profile(*bw, box, varnok::detail::SideProfiles::Side(side),
                                            record.profiles[side]);
    font.merge(record);
  }
  std::ofstream out(argv[2], std::ios::binary);
  font.save(out);
  out.close();
  if (!out) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  try {
    if (argc == 5 && std::strcmp(argv[1], "cut") == 0) return cut(argv[2], argv[3], argv[4]);
    if (argc >= 5 && argc % 2 == 1 && std::strcmp(argv[1], "prototype") == 0) return prototype(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "outputs") == 0)
      return outputs(argv[2], argv[3], unsigned(std::atoi(argv[4])), argv[5]);
  } catch (const varnok::Exception& e) {
    std::cerr << "malformed weights\n";
    return 1;
  }
  std::cerr << "usage: varnok_samples cut PAGE.pgm RECTS.txt OUT.raw\n"
               "       varnok_samples outputs WEIGHTS NETWORK N SAMPLES.raw\n"
               "       varnok_samples prototype OUT CODE PAGE.pgm [CODE PAGE.pgm ...]\n";
  return 2;
}
