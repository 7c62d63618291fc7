// A layer of feature maps computed by a kernel sliding over the input maps.
// Weight (m, p, kx, ky) lies at ((m*inMaps + p)*kW + kx)*kH + ky; neuron
// (m, i, j) at (m*outW + i)*outH + j, i the column, j the row. The kernel
// steps by sx = (inW - kW) / (outW - 1) and sy likewise (0 for one column).
// Layer 1 reads the image (input map 0 only); layer 2 reads every map of the
// previous feature-map layer.
//
// The layer keeps its weights packed for tanhProduct (layer 1 only those of
// input map 0, the ones it reads), read-only once loaded, so that the layers
// of many networks can share one packing (shareWeights), each with buffers of
// its own; it runs in batches of kernel windows: each
// window's inputs are copied into one vector in weight order (map, then kx,
// then ky, ky's runs being contiguous columns of the input), and the windows
// of a batch go through every map's kernel at once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "varnok/net/HyperbolicTangent.h"
#include "varnok/net/TanhProduct.h"
#include "varnok/net/WeightStream.h"

namespace varnok::net {

template <class Activation, class T>
class FullyConnectedLayer;

template <class Activation, class T>
class FeatureMapsLayer {
 public:
  using Weight = typename T::Weight;
  using Value = typename T::Value;
  static_assert(std::is_same_v<Weight, float> && std::is_same_v<Value, float> &&
                    std::is_same_v<Activation, HyperbolicTangent<float>>,
                "the packed pass computes tanh layers in single precision");

  // Layer 1: header, weights and biases; it reads the image.
  void load(WeightStream& in) {
    loadHeaderAndWeights(in, true);
    m_previous = nullptr;
  }
  // Layer 2: as layer 1, over the previous layer's maps, which must match the
  // layer's declared input.
  void load(WeightStream& in, const FeatureMapsLayer& previous) {
    loadHeaderAndWeights(in, false);
    if (m_inMaps != previous.m_maps || m_inW != previous.m_outW || m_inH != previous.m_outH) WeightStream::fail();
    m_previous = &previous;
    m_first = false;
  }

  // The loaded layer's shape and packed weights, shared with it (layer 1,
  // no previous layer), with buffers of this layer's own.
  void shareWeights(const FeatureMapsLayer& loaded) {
    shareFrom(loaded);
    m_previous = nullptr;
  }
  // The same for layer 2, which reads previous (already sharing the loaded
  // network's layer 1).
  void shareWeights(const FeatureMapsLayer& loaded, const FeatureMapsLayer& previous) {
    shareFrom(loaded);
    m_previous = &previous;
  }
  // Whether both layers run on one packing of their weights.
  bool sharesWeightsWith(const FeatureMapsLayer& other) const { return m_weights && m_weights == other.m_weights; }

  // Layer 1 over an image of inW x inH input values (index x*inH + y).
  void forward(const std::vector<Value>& input) { run(input.data()); }
  // Layer 2 over the previous layer's outputs.
  void forward() { run(m_previous->m_outputs.data()); }

  // Reverse wiring towards a next feature-map layer: every neuron learns the
  // next-layer connections whose kernel window covers it.
  void setNextLayer(const FeatureMapsLayer& next) {
    m_reverse.assign(m_outputs.size(), {});
    for (int m = 0; m < next.m_maps; ++m)
      for (int i = 0; i < next.m_outW; ++i)
        for (int j = 0; j < next.m_outH; ++j) {
          const unsigned neuron = unsigned((size_t(m) * next.m_outW + i) * next.m_outH + j);
          for (int p = 0; p < next.m_inMaps; ++p)
            for (int kx = 0; kx < next.m_kW; ++kx)
              for (int ky = 0; ky < next.m_kH; ++ky) {
                const size_t source = (size_t(p) * m_outW + (i * next.m_sx + kx)) * m_outH + (j * next.m_sy + ky);
                m_reverse[source].push_back({neuron, unsigned((p * next.m_kW + kx) * next.m_kH + ky)});
              }
        }
    m_hasReverseLinks = true;
  }
  // Reverse wiring towards a fully connected layer: one link per next neuron.
  void setNextLayer(const FullyConnectedLayer<Activation, T>& next) {
    m_reverse.assign(m_outputs.size(), {});
    for (unsigned n = 0; n < unsigned(next.neuronCount()); ++n)
      for (size_t k = 0; k < m_outputs.size(); ++k) m_reverse[k].push_back({n, unsigned(k)});
    m_hasReverseLinks = true;
  }

  void deleteWeights() {
    m_weights.reset();
    m_windows.clear();
  }
  void deleteAll() {
    deleteWeights();
    m_outputs.clear();
    m_reverse.clear();
    m_maps = m_outW = m_outH = m_kW = m_kH = m_inMaps = m_inW = m_inH = m_windowSize = 0;
    m_previous = nullptr;
    m_hasReverseLinks = false;
  }

  int maps() const { return m_maps; }
  int outWidth() const { return m_outW; }
  int outHeight() const { return m_outH; }
  int inWidth() const { return m_inW; }
  int inHeight() const { return m_inH; }
  const std::vector<Value>& outputs() const { return m_outputs; }
  const std::vector<ReverseLink>& reverseLinks(size_t neuron) const { return m_reverse.at(neuron); }
  bool hasReverseLinks() const { return m_hasReverseLinks; }

 private:
  template <class, class>
  friend class FullyConnectedLayer;

  static constexpr int kBatch = 32;

  // The maps of every kernel window over in (the layer's input maps).
  void run(const Value* in) {
    const int positions = m_outW * m_outH;
    const int maps = m_first ? 1 : m_inMaps;
    for (int p0 = 0; p0 < positions; p0 += kBatch) {
      const int count = std::min(kBatch, positions - p0);
      float* window = m_windows.data();
      for (int p = p0; p < p0 + count; ++p) {
        const int i = p / m_outH, j = p % m_outH;
        for (int q = 0; q < maps; ++q)
          for (int kx = 0; kx < m_kW; ++kx, window += m_kH) {
            // A few floats each: a loop, cheaper than a call to copy them.
            const Value* column = in + (size_t(q) * m_inW + (i * m_sx + kx)) * m_inH + size_t(j) * m_sy;
            for (int ky = 0; ky < m_kH; ++ky) window[ky] = column[ky];
          }
      }
      tanhProduct(m_weights->packed.data(), m_weights->biases.data(), m_maps, m_windows.data(), m_windowSize, count,
                  m_outputs.data() + p0, size_t(positions));
    }
  }

  void loadHeaderAndWeights(WeightStream& in, bool first) {
    deleteAll();
    const int maps = in.nextCount(), outW = in.nextCount(), outH = in.nextCount();
    const int kW = in.nextCount(), kH = in.nextCount(), inMaps = in.nextCount();
    const int inW = in.nextCount(), inH = in.nextCount();
    in.expectReserved();
    // A kernel wider than its input, or a map without columns, cannot be wired.
    if (outW < 1 || outH < 1 || kW < 1 || kH < 1 || inMaps < 1 || kW > inW || kH > inH) WeightStream::fail();
    const long long weights = (long long)maps * inMaps * kW * kH;
    const long long neurons = (long long)maps * outW * outH;
    if (neurons > WeightStream::kMaxCount || (long long)inMaps * inW * inH > WeightStream::kMaxCount)
      WeightStream::fail();
    in.require(weights + maps);
    m_maps = maps;
    m_outW = outW;
    m_outH = outH;
    m_kW = kW;
    m_kH = kH;
    m_inMaps = inMaps;
    m_inW = inW;
    m_inH = inH;
    m_sx = outW > 1 ? (inW - kW) / (outW - 1) : 0;
    m_sy = outH > 1 ? (inH - kH) / (outH - 1) : 0;
    m_first = first;
    const int kernel = inMaps * kW * kH;
    m_windowSize = first ? kW * kH : kernel;
    const int nPad = paddedCount(maps);
    auto packed = std::make_shared<PackedWeights>();
    packed->packed.assign(size_t(m_windowSize) * nPad, 0.0f);
    for (int m = 0; m < maps; ++m)
      for (int k = 0; k < kernel; ++k) {
        const float w = in.next();
        if (k < m_windowSize) packed->packed[size_t(k) * nPad + m] = w;
      }
    packed->biases.assign(size_t(nPad), 0.0f);
    for (int m = 0; m < maps; ++m) packed->biases[size_t(m)] = in.next();
    m_weights = std::move(packed);
    allocateBuffers();
  }

  void allocateBuffers() {
    m_windows.assign(size_t(kBatch) * m_windowSize, 0.0f);
    m_outputs.assign(size_t(m_maps) * m_outW * m_outH, Value(0));
  }

  void shareFrom(const FeatureMapsLayer& loaded) {
    deleteAll();
    m_maps = loaded.m_maps;
    m_outW = loaded.m_outW;
    m_outH = loaded.m_outH;
    m_kW = loaded.m_kW;
    m_kH = loaded.m_kH;
    m_inMaps = loaded.m_inMaps;
    m_inW = loaded.m_inW;
    m_inH = loaded.m_inH;
    m_sx = loaded.m_sx;
    m_sy = loaded.m_sy;
    m_windowSize = loaded.m_windowSize;
    m_first = loaded.m_first;
    m_weights = loaded.m_weights;
    allocateBuffers();
  }

  int m_maps = 0, m_outW = 0, m_outH = 0, m_kW = 0, m_kH = 0, m_inMaps = 0, m_inW = 0, m_inH = 0;
  int m_sx = 0, m_sy = 0;
  int m_windowSize = 0;            // inputs of one kernel window
  // The packed weights, m_windowSize x paddedCount(m_maps), and the biases,
  // paddedCount(m_maps); never written once loaded.
  struct PackedWeights {
    std::vector<float> packed;
    std::vector<float> biases;
  };
  std::shared_ptr<const PackedWeights> m_weights;
  std::vector<float> m_windows;    // kBatch windows' inputs
  std::vector<Value> m_outputs;
  std::vector<std::vector<ReverseLink>> m_reverse;
  const FeatureMapsLayer* m_previous = nullptr;
  bool m_hasReverseLinks = false;
  bool m_first = false;  // layer 1: reads input map 0 only
};

}  // namespace varnok::net
