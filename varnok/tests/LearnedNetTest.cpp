// The networks' weight layout, loading, single-precision forward pass
// (against the double-precision reference of net_reference.py), ranking and
// surety.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "varnok/Exception.h"
#include "varnok/LearnedNet.h"
#include "varnok/net/TanhProduct.h"
#include "varnok/tests/VarnokTestUtil.h"

using namespace varnok;

namespace {

// A network over an array of the test's own, answering the digits 0 to 9
// (output k is type 17 + k).
class ArrayNet : public LearnedNet {
 public:
  // The number of outputs is given apart from the array and need not fit it; the malformed-array
  // test uses that to claim 12 outputs over weights for 10.
  explicit ArrayNet(std::vector<float> data, unsigned n = 10) : m_data(std::move(data)), m_n(n) {}
  unsigned getSpecifiedSize() const override { return m_n; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(17 + k); }
  void getFilePath(std::string& path) const override { path.clear(); }
  size_t getDataSize() const override { return m_data.size(); }
  // Points into m_data, which is never changed after construction, so the pointer holds for as
  // long as the object lives.
  const float* getData() const override { return m_data.data(); }

 private:
  std::vector<float> m_data;
  unsigned m_n;
};

// The reference script's images: 0 random grey, 1 random black and white,
// 2 all white, 3 a black bar.
std::vector<Image> referenceImages() {
  // One generator serves both random images: image 1 continues after the 29 * 29 = 841 draws of
  // image 0. The draws run column by column, so swapping the loops or the images would part them
  // from the reference values.
  NetRandom r(7);
  std::vector<Image> images(4, Image(29, 29, Image::Grayscale8));
  for (int x = 0; x < 29; ++x)
    for (int y = 0; y < 29; ++y) *images[0].data(x, y, 0) = static_cast<unsigned char>(r.next() >> 24);
  for (int x = 0; x < 29; ++x)
    for (int y = 0; y < 29; ++y) *images[1].data(x, y, 0) = (r.next() >> 31) ? 255 : 0;
  images[2].fill(0xFFFFFF);
  images[3].fill(0xFFFFFF);
  // The bar covers columns 12 to 16 and rows 3 to 25.
  images[3].fillRect(12, 3, 5, 23, 0);
  return images;
}

// Each line that is neither empty nor a comment is one image's list of outputs. A file that cannot
// be opened gives no rows, which the caller's size check reports.
std::vector<std::vector<double>> referenceOutputs() {
  std::ifstream in(std::string(ORKENNA_TEST_DATA) + "/net_reference.txt");
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream values(line);
    rows.emplace_back();
    for (double v; values >> v;) rows.back().push_back(v);
  }
  return rows;
}

// A network's four layer headers: two feature-map layers (maps, outW, outH,
// kW, kH, inMaps, inW, inH) and two fully connected ones (neurons, inputs).
struct Shape {
  const char* what;
  int l1[8];
  int l2[8];
  int l3[2];
  int l4[2];
};

// The array of a shape with weights from NetRandom(seed), each layer's scaled
// so that its sums reach both sides of the tangent's knee.
std::vector<float> shapedNet(const Shape& shape, uint32_t seed) {
  NetRandom random(seed);
  std::vector<float> a;
  auto values = [&](long long count, int fanIn) {
    // The scale is 2 divided by the root of the number of inputs, so sums stay of like size in
    // wide and narrow layers: 0.4 for a 5 x 5 kernel over one map.
    for (long long i = 0; i < count; ++i) a.push_back(random.weight(10) * 2.0f / std::sqrt(float(fanIn)));
  };
  for (const int* l : {shape.l1, shape.l2}) {
    // A feature-map layer is its eight header values, a reserved 0, all the weights of all maps,
    // and then one bias per map.
    a.insert(a.end(), l, l + 8);
    a.push_back(0);
    values((long long)l[0] * l[5] * l[3] * l[4], l[5] * l[3] * l[4]);
    values(l[0], 1);
  }
  for (const int* l : {shape.l3, shape.l4}) {
    a.insert(a.end(), {float(l[0]), float(l[1]), 0.0f});
    // Fully connected layers keep each neuron's bias right behind its own weights, hence the + 1:
    // 20 neurons with 54 inputs take 20 * 55 = 1100 values.
    values((long long)l[0] * (l[1] + 1), l[1]);
  }
  return a;
}

// The forward pass written straight from the array's layout, in double
// precision: neuron by neuron, layer 1 reading input map 0 only.
std::vector<double> straightforwardPass(const std::vector<float>& a, const std::vector<double>& image) {
  size_t at = 0;
  std::vector<double> in = image;
  for (int layer = 0; layer < 2; ++layer) {
    int h[8];
    for (int& v : h) v = int(a[at++]);
    ++at;
    const int maps = h[0], outW = h[1], outH = h[2], kW = h[3], kH = h[4], inMaps = h[5], inW = h[6], inH = h[7];
    // The stride is not stored but follows from the sizes: 29 inputs, a kernel of 5 and 13 outputs
    // give 24 / 12 = 2. A single output has no second window, and 0 avoids dividing by zero. A
    // remainder is dropped: 15, 4 and 7 give 11 / 6 = 1, and the last rows go unread.
    const int sx = outW > 1 ? (inW - kW) / (outW - 1) : 0, sy = outH > 1 ? (inH - kH) / (outH - 1) : 0;
    // The biases begin after the weights of every declared input map, including those that layer 1
    // never reads.
    const size_t weights = at, biases = at + size_t(maps) * inMaps * kW * kH;
    std::vector<double> out(size_t(maps) * outW * outH);
    for (int m = 0; m < maps; ++m)
      for (int i = 0; i < outW; ++i)
        for (int j = 0; j < outH; ++j) {
          double s = a[biases + size_t(m)];
          // The image fills one map only, so reading a second one in layer 1 would run past the
          // end of the input.
          for (int p = 0; p < (layer == 0 ? 1 : inMaps); ++p)
            for (int kx = 0; kx < kW; ++kx)
              for (int ky = 0; ky < kH; ++ky)
                s += double(a[weights + ((size_t(m) * inMaps + p) * kW + kx) * kH + ky]) *
                     in[(size_t(p) * inW + i * sx + kx) * inH + j * sy + ky];
          // Values are stored map by map and column by column, with the row running fastest, just
          // as the next layer's input index expects them.
          out[(size_t(m) * outW + i) * outH + j] = std::tanh(s);
        }
    at = biases + size_t(maps);
    in = out;
  }
  for (int layer = 0; layer < 2; ++layer) {
    const int n = int(a[at]), m = int(a[at + 1]);
    at += 3;
    std::vector<double> out(static_cast<size_t>(n));
    // Each step passes one neuron's weights and its bias, so after the last neuron the position is
    // at the next layer's header.
    for (int k = 0; k < n; ++k, at += size_t(m) + 1) {
      double s = a[at + size_t(m)];
      for (int i = 0; i < m; ++i) s += double(a[at + size_t(i)]) * in[size_t(i)];
      out[size_t(k)] = std::tanh(s);
    }
    in = out;
  }
  return in;
}

}  // namespace

// Shapes other than the trained networks' 29 x 29 one: one map or a few, one
// column or row, strides of 0 to 4, layer 1 declaring two input maps, and
// neuron counts filling one to fifteen vector blocks, whole or in part.
TEST(LearnedNetTest, ForwardPassOfEveryShapeMatchesAStraightforwardPass) {
  const Shape shapes[] = {
      {"one map, odd window count", {1, 10, 7, 3, 4, 1, 12, 15}, {9, 3, 2, 4, 3, 1, 10, 7}, {20, 54}, {3, 20}},
      {"trained size, layer 1 over two maps",
       {6, 13, 13, 5, 5, 2, 29, 29}, {50, 5, 5, 5, 5, 6, 13, 13}, {100, 1250}, {93, 100}},
      {"one column, one neuron window", {4, 1, 5, 6, 3, 1, 6, 9}, {17, 1, 1, 1, 5, 4, 1, 5}, {8, 17}, {120, 8}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    const std::vector<float> data = shapedNet(shape, 4242);
    LearnedNet::Network network;
    net::WeightStream in(data.data(), data.data() + data.size());
    // The second argument asks for reverse links, which a forward pass does without.
    ASSERT_NO_THROW(network.loadNet(in, false));
    const int w = shape.l1[6], h = shape.l1[7];
    Image image(w, h, Image::Grayscale8);
    NetRandom pixels(11);
    std::vector<double> values(size_t(w) * h);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        const unsigned char v = static_cast<unsigned char>(pixels.next() >> 24);
        *image.data(x, y, 0) = v;
        // Maps a grey value to 1 - v / 128: black gives 1, 128 gives 0 and white -0.9921875. It
        // has to match what the network does to its input, and the values are laid out column by
        // column like a map.
        values[size_t(x) * h + y] = v * -0.0078125 + 1.0;
      }
    const std::vector<double> expected = straightforwardPass(data, values);
    for (int run = 0; run < 2; ++run) {  // a second run starts from the first's state
      const std::vector<float>& got = network.forward(image).outputs();
      ASSERT_EQ(expected.size(), got.size());
      for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(expected[k], got[k], 2e-5) << "output " << k;
    }
  }
}

// The layers' tangent against the library's, in units in the last place of
// the result, across both of its forms, their seam at 0.625 and saturation.
TEST(LearnedNetTest, LayersTangentIsWithinTwoUnitsInTheLastPlace) {
  std::vector<float> inputs = {0.0f, -0.0f, 1e-30f, -1e-30f, 1e-4f, 0.625f, std::nextafter(0.625f, 0.0f),
                               -0.625f, 9.0f, 9.5f, -20.0f, 88.0f, 1e30f, -1e30f};
  // About 17500 points from -12 to 12, so both forms are sampled densely on either side of zero.
  for (float s = -12.0f; s <= 12.0f; s += 0.00137f) inputs.push_back(s);
  for (float s : inputs) {
    const float expected = std::tanh(s);
    const float got = net::tanhOf(s);
    // The gap to the next float above the result's magnitude. At an expected 0 it is the smallest
    // subnormal number, so a zero input has to give practically exactly zero.
    const float ulp = std::nextafter(std::fabs(expected), 2.0f) - std::fabs(expected);
    ASSERT_LE(std::fabs(got - expected), 2.0f * ulp) << "tanh(" << s << ") = " << got << ", not " << expected;
    // The difference cannot tell -0 from 0; only the sign bit shows that the tangent of -0.0f
    // stays negative.
    ASSERT_EQ(std::signbit(expected), std::signbit(got)) << s;
  }
}

TEST(LearnedNetTest, ForwardPassMatchesTheDoublePrecisionReference) {
  ArrayNet net(randomNet(10, 20240611));
  ASSERT_TRUE(net.load());
  const auto expected = referenceOutputs();
  const auto images = referenceImages();
  // An assertion, not an expectation, because the loop indexes expected by image, and an
  // unreadable reference file would leave it empty.
  ASSERT_EQ(images.size(), expected.size());
  for (size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    ComplexSymbolData all(Rect(0, 0, 29, 29), 10);
    net.forward(images[i], all);
    // No output of a tangent can be 99, so an output missing from the candidates shows as a failed
    // comparison.
    std::vector<double> got(10, 99.0);
    // A candidate's surety is (output + 1) / 2, which this undoes: 0.5 stands for an output of 0.
    // The type gives back the output's index, since the candidates arrive ranked.
    for (unsigned k = 0; k < 10; ++k) got[size_t(all.candidate(k).type - 17)] = 2.0 * all.candidate(k).surety - 1.0;
    size_t best = 0;
    for (size_t k = 0; k < 10; ++k) {
      EXPECT_NEAR(expected[i][k], got[k], 2e-5) << "output " << k;
      if (expected[i][k] > expected[i][best]) best = k;
    }
    // The ranking: candidates descend, the first is the reference's best.
    EXPECT_EQ(SymbolType(17 + best), all.candidate(0).type);
    for (unsigned k = 1; k < 10; ++k) EXPECT_GE(all.candidate(k - 1).surety, all.candidate(k).surety);

    SymbolData one;
    net.forward(images[i], Rect(0, 0, 29, 29), one);
    EXPECT_EQ(all.candidate(0).type, one.type);
    EXPECT_EQ(Rect(0, 0, 29, 29), one.rect);
    // Doubling the difference of two sureties gives the difference of the outputs: outputs 0.9 and
    // -0.3 have sureties 0.95 and 0.35, hence a lead of 1.2, which is answered as 0.95.
    const float d = 2.0f * (all.candidate(0).surety - all.candidate(1).surety);
    EXPECT_NEAR(d < 1.05f ? d : 0.95f, one.surety, 1e-5);
  }
}

TEST(LearnedNetTest, SymbolsOfOtherSizesAreFittedIntoTheInputFirst) {
  ArrayNet net(randomNet(10, 99));
  ASSERT_TRUE(net.load());
  Image page(100, 60, Image::Grayscale8);
  page.fill(0xFFFFFF);
  page.fillRect(20, 10, 40, 20, 0);
  page.fillRect(70, 15, 6, 25, 0x404040);
  // The rectangle ends at column 67, so the grey block from column 70 on must not influence the
  // answer. Its 58 x 29 pixels become 29 x 15, centred in the input.
  const Rect symbol(10, 5, 58, 29);
  std::unique_ptr<Image> cut(page.getSubImage(symbol));
  std::unique_ptr<Image> fitted(cut->scaleAndCenter(29, 29));
  ComplexSymbolData direct(Rect(0, 0, 29, 29), 10), viaPage(symbol, 10);
  net.forward(*fitted, direct);
  net.forward(page, viaPage);
  for (unsigned k = 0; k < 10; ++k) {
    EXPECT_EQ(direct.candidate(k).type, viaPage.candidate(k).type);
    // Exact equality is intended: both ways must hand the network the same pixels, and the same
    // calculation then gives the same bits.
    EXPECT_EQ(direct.candidate(k).surety, viaPage.candidate(k).surety);
  }
}

TEST(LearnedNetTest, SuretyIsTheLeadCappedFrom105On) {
  EXPECT_FLOAT_EQ(0.95f, LearnedNet::computeSurety(0.9f, -0.3f));
  // Leads below 1.05 are passed on unchanged, so a lead of 1.0 gives more than the 0.95 of a
  // larger lead. Code that compares sureties must not expect them to rise steadily with the lead.
  EXPECT_FLOAT_EQ(1.0f, LearnedNet::computeSurety(0.3f, -0.7f));
  EXPECT_NEAR(0.1f, LearnedNet::computeSurety(0.5f, 0.4f), 1e-6);
  EXPECT_FLOAT_EQ(0.95f, LearnedNet::computeSurety(1.0f, -0.05f));
}

TEST(LearnedNetTest, BiasNetworkAnswersItsOutputWithEqualOutputsInOrder) {
  ArrayNet net(biasNet(10, 6, 1.2f));
  EXPECT_EQ(0u, net.getOutputSize());
  ASSERT_TRUE(net.load());
  EXPECT_EQ(10u, net.getOutputSize());
  const auto page = pageWith(40, 40, {{5, 5, 10, 10}});
  SymbolData one;
  net.forward(*page, Rect(2, 2, 20, 20), one);
  EXPECT_EQ(SymbolType(17 + 6), one.type);
  // The runner-up's output is 0, so the lead is the winning output itself, tanh(1.2), about 0.834.
  // As a candidate the same output has the surety (0.834 + 1) / 2, about 0.917.
  EXPECT_FLOAT_EQ(std::tanh(1.2f), one.surety);
  // Room for four of the ten outputs: the best four are kept, here output 6 and then 0, 1 and 2.
  ComplexSymbolData four(Rect(2, 2, 20, 20), 4);
  net.forward(*page, four);
  EXPECT_EQ(SymbolType(23), four.candidate(0).type);
  EXPECT_FLOAT_EQ((std::tanh(1.2f) + 1.0f) * 0.5f, four.candidate(0).surety);
  // The other outputs are all 0: they keep their output order.
  EXPECT_EQ(SymbolType(17), four.candidate(1).type);
  EXPECT_EQ(SymbolType(18), four.candidate(2).type);
  EXPECT_EQ(SymbolType(19), four.candidate(3).type);
  EXPECT_FLOAT_EQ(0.5f, four.candidate(3).surety);
}

TEST(LearnedNetTest, NothingToClassifyGivesAnAllZeroAnswer) {
  ArrayNet loaded(biasNet(10, 3));
  ASSERT_TRUE(loaded.load());
  ArrayNet unloaded(biasNet(10, 3));
  const auto page = pageWith(40, 40, {});
  const Rect cases[] = {Rect(5, 5, 0, 10), Rect(5, 5, 10, 0), Rect(5, 5, -3, 4)};
  for (const Rect& r : cases) {
    // Filled beforehand with a type, a surety and a rectangle, so that a forward which returned
    // early without clearing the result would be noticed.
    SymbolData result(Rect(1, 1, 1, 1), Smalla, 0.5f);
    loaded.forward(*page, r, result);
    EXPECT_EQ(SymbolData().type, result.type);
    EXPECT_EQ(0.0f, result.surety);
    EXPECT_EQ(Rect(), result.rect);
  }
  SymbolData result(Rect(1, 1, 1, 1), Smalla, 0.5f);
  unloaded.forward(*page, Rect(0, 0, 10, 10), result);
  EXPECT_EQ(NoSymbol, result.type);
  loaded.forward(Image(), Rect(0, 0, 10, 10), result);
  EXPECT_EQ(NoSymbol, result.type);
  // Parts of the rectangle outside the page reach the network as ink: no failure.
  loaded.forward(*page, Rect(30, 30, 20, 20), result);
  // Output 3 wins through its bias whatever the pixels are, and 17 + 3 = 20.
  EXPECT_EQ(SymbolType(20), result.type);
}

TEST(LearnedNetTest, MalformedWeightArraysThrowAndLeaveTheNetworkUnloaded) {
  struct Case {
    const char* what;
    std::vector<float> data;
    unsigned specified;
  };
  // Each case changes one value of an otherwise valid array or shortens it, so the failure comes
  // from that change alone.
  auto with = [](size_t at, float v) {
    std::vector<float> a = zeroNet(10);
    a[at] = v;
    return a;
  };
  auto cut = [](size_t length) {
    std::vector<float> a = zeroNet(10);
    a.resize(length);
    return a;
  };
  // The offsets follow the headers: in layers 1 and 2 index 3 is the kernel width, 5 to 7 are the
  // input maps, width and height, and 8 is reserved; in layers 3 and 4 index 1 is the input count
  // and 2 is reserved. Values that are not numbers or exceed every integer matter because
  // converting them to int is undefined, so they must be refused beforehand.
  const Case cases[] = {
      {"layer 1 reserved value 1", with(8, 1.0f), 10},
      {"layer 2 reserved value", with(NetLayout::kLayer2 + 8, 2.0f), 10},
      {"layer 3 reserved value", with(NetLayout::kLayer3 + 2, 1.0f), 10},
      {"layer 4 reserved value", with(NetLayout::kLayer4 + 2, -1.0f), 10},
      {"reserved value not a number", with(8, std::numeric_limits<float>::quiet_NaN()), 10},
      {"reserved value beyond any integer", with(NetLayout::kLayer3 + 2, 3e38f), 10},
      {"ends in the layer 1 header", cut(5), 10},
      {"ends in the layer 1 weights", cut(100), 10},
      {"ends in the layer 2 biases", cut(NetLayout::kLayer3 - 1), 10},
      {"ends inside layer 3", cut(NetLayout::kLayer3Neurons + 5000), 10},
      {"ends one float early", cut(NetLayout::length(10) - 1), 10},
      {"layer 2 reads 5 maps of layer 1's 6", with(NetLayout::kLayer2 + 5, 5.0f), 10},
      {"layer 2 reads 14 x 13 maps", with(NetLayout::kLayer2 + 6, 14.0f), 10},
      {"layer 3 reads 1000 inputs of 1250", with(NetLayout::kLayer3 + 1, 1000.0f), 10},
      {"layer 4 reads 99 inputs of 100", with(NetLayout::kLayer4 + 1, 99.0f), 10},
      {"kernel wider than its input", with(3, 30.0f), 10},
      {"negative map count", with(0, -6.0f), 10},
      {"map count not a number", with(0, std::numeric_limits<float>::quiet_NaN()), 10},
      {"huge map count", with(1, 1e9f), 10},
      {"layer 4 answers 10, the network has 12", zeroNet(10), 12},
      {"empty array", {}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArrayNet net(c.data, c.specified);
    if (c.data.empty()) {
      EXPECT_FALSE(net.load());  // no weights supplied: unloaded, no error
    } else {
      EXPECT_THROW(net.load(), FileReadException);
    }
    // Holds after both kinds of failure: a load that throws midway must not leave layers behind
    // that look usable.
    EXPECT_FALSE(net.isLoaded());
    EXPECT_EQ(0u, net.getOutputSize());
  }
}

TEST(LearnedNetTest, ReverseLinksWireEveryConnectionBack) {
  const std::vector<float> data = randomNet(4, 5);
  LearnedNet::Network network;
  net::WeightStream in(data.data(), data.data() + data.size());
  network.loadNet(in, true);
  ASSERT_TRUE(network.isConnected());
  // Layer 1 neuron (map 0, column 0, row 0) lies only in the window (0, 0) of
  // each of the 50 maps of layer 2; (map 0, 4, 4) in the windows 0, 1 and 2
  // on both axes, 9 per map.
  EXPECT_EQ(50u, network.layer1().reverseLinks(0).size());
  // Neurons are numbered column * 13 + row within a map. With a stride of 2 and a kernel of 5,
  // window i covers 2i to 2i + 4, so position 4 lies in windows 0, 1 and 2 on each axis: 9 per
  // map, times 50 maps.
  EXPECT_EQ(450u, network.layer1().reverseLinks(4 * 13 + 4).size());
  EXPECT_EQ(100u, network.layer2().reverseLinks(0).size());
  EXPECT_EQ(4u, network.layer3().reverseLinks(99).size());
  size_t total = 0;
  for (size_t n = 0; n < 6 * 13 * 13; ++n) total += network.layer1().reverseLinks(n).size();
  // Counted from the other side: each of the 50 * 5 * 5 neurons of layer 2 reads 6 maps of 5 x 5,
  // which is 150 inputs, so 187500 links in all. A link lost or doubled anywhere changes the sum.
  EXPECT_EQ(size_t(50 * 5 * 5 * 150), total);

  LearnedNet::Network plain;
  net::WeightStream again(data.data(), data.data() + data.size());
  plain.loadNet(again, false);
  EXPECT_FALSE(plain.isConnected());
  EXPECT_FALSE(plain.layer1().hasReverseLinks());
}
