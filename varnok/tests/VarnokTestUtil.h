// Helpers of the recognition library's tests: a scratch folder, weight arrays
// of the trained networks' shape (zero, bias-only, random) and their files,
// and small grey images.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "varnok/Image.h"
#include "varnok/NetWeights.h"

namespace varnok {

// A fresh folder under the system's temporary folder, removed with its contents.
class ScopedFolder {
 public:
  ScopedFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnok-test-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ~ScopedFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// Offsets of the parts of a trained network's weight array (N outputs).
struct NetLayout {
  static constexpr size_t kLayer1Weights = 9;                      // 6 x 1 x 5 x 5
  static constexpr size_t kLayer1Biases = kLayer1Weights + 150;    // 6
  static constexpr size_t kLayer2 = kLayer1Biases + 6;             // header at 165
  static constexpr size_t kLayer2Weights = kLayer2 + 9;            // 50 x 6 x 5 x 5
  static constexpr size_t kLayer2Biases = kLayer2Weights + 7500;   // 50
  static constexpr size_t kLayer3 = kLayer2Biases + 50;            // header at 7724
  static constexpr size_t kLayer3Neurons = kLayer3 + 3;            // 100 x (1250 + 1)
  static constexpr size_t kLayer4 = kLayer3Neurons + 100 * 1251;   // header at 132827
  static constexpr size_t kLayer4Neurons = kLayer4 + 3;            // N x (100 + 1)

  static size_t length(unsigned n) { return kLayer4Neurons + 101 * size_t(n); }
  // Where the weight k of output neuron n of layer 4 lies (k = 100: its bias).
  static size_t layer4(unsigned n, unsigned k) { return kLayer4Neurons + 101 * size_t(n) + k; }
};

// A trained network's array of N outputs with every weight and bias 0.
inline std::vector<float> zeroNet(unsigned n) {
  std::vector<float> a(NetLayout::length(n), 0.0f);
  const float l1[9] = {6, 13, 13, 5, 5, 1, 29, 29, 0};
  const float l2[9] = {50, 5, 5, 5, 5, 6, 13, 13, 0};
  std::copy(l1, l1 + 9, a.begin());
  std::copy(l2, l2 + 9, a.begin() + NetLayout::kLayer2);
  a[NetLayout::kLayer3] = 100;
  a[NetLayout::kLayer3 + 1] = 1250;
  a[NetLayout::kLayer4] = float(n);
  a[NetLayout::kLayer4 + 1] = 100;
  return a;
}

// A "bias network": all weights 0 but the bias of one output, so that this
// output answers tanh(bias) whatever the image and every other one 0.
inline std::vector<float> biasNet(unsigned n, unsigned winner, float bias = 2.0f) {
  std::vector<float> a = zeroNet(n);
  a[NetLayout::layer4(winner, 100)] = bias;
  return a;
}

// The generator shared with the reference script (net_reference.py): a
// 32-bit linear congruential sequence giving weights k / 2^shift for k in
// -1000..1000, which floats hold exactly.
class NetRandom {
 public:
  explicit NetRandom(uint32_t seed) : m_state(seed) {}
  uint32_t next() {
    m_state = m_state * 1664525u + 1013904223u;
    return m_state;
  }
  float weight(int shift) { return float(int((next() >> 8) % 2001u) - 1000) / float(1 << shift); }

 private:
  uint32_t m_state;
};

// A trained network's array of N outputs with every weight and bias drawn
// from NetRandom(seed) in array order (layer 3 at a quarter of the scale).
inline std::vector<float> randomNet(unsigned n, uint32_t seed) {
  std::vector<float> a = zeroNet(n);
  NetRandom random(seed);
  auto fill = [&](size_t from, size_t count, int shift) {
    for (size_t i = from; i < from + count; ++i) a[i] = random.weight(shift);
  };
  fill(NetLayout::kLayer1Weights, 156, 12);
  fill(NetLayout::kLayer2Weights, 7550, 12);
  fill(NetLayout::kLayer3Neurons, 100 * 1251, 14);  // smaller: 1250 inputs per neuron
  fill(NetLayout::kLayer4Neurons, 101 * size_t(n), 12);
  return a;
}

// A weight file in folder for the network of that file name and number of
// outputs, holding values.
inline void writeNet(const std::string& folder, const std::string& name, unsigned outputs,
                     const std::vector<float>& values) {
  const std::string bytes = NetWeights::fileBytes(name, outputs, values);
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A white grey image with black rectangles.
struct Box {
  int x, y, w, h;
};

inline std::shared_ptr<Image> pageWith(int width, int height, std::initializer_list<Box> boxes) {
  auto image = std::make_shared<Image>(width, height, Image::Grayscale8);
  image->fill(0xFFFFFF);
  for (const Box& b : boxes) image->fillRect(b.x, b.y, b.w, b.h, 0x000000);
  return image;
}

// A white grey image drawn from rows of text: '#' black (0), '+' 254, any
// other character white.
inline std::shared_ptr<Image> drawnImage(const std::vector<std::string>& rows) {
  const int height = static_cast<int>(rows.size());
  const int width = height ? static_cast<int>(rows[0].size()) : 0;
  auto image = std::make_shared<Image>(width, height, Image::Grayscale8);
  image->fill(0xFFFFFF);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width && x < static_cast<int>(rows[y].size()); ++x)
      if (rows[y][x] == '#' || rows[y][x] == '+') *image->data(x, y, 0) = rows[y][x] == '#' ? 0 : 254;
  return image;
}

}  // namespace varnok
