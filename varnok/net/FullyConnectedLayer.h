// A fully connected layer: N neurons, each over the M outputs of the previous
// layer (for a feature-map layer: map, then column, then row). Weight k of
// neuron n lies at n*M + k; the sum runs in input order, the bias last. The
// layer keeps the weights packed for tanhProduct, read-only once loaded, so
// that the layers of many networks can share one packing (shareWeights).
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "varnok/net/FeatureMapsLayer.h"
#include "varnok/net/HyperbolicTangent.h"
#include "varnok/net/TanhProduct.h"
#include "varnok/net/WeightStream.h"

namespace varnok::net {

template <class Activation, class T>
class FullyConnectedLayer {
 public:
  using Weight = typename T::Weight;
  using Value = typename T::Value;
  static_assert(std::is_same_v<Weight, float> && std::is_same_v<Value, float> &&
                    std::is_same_v<Activation, HyperbolicTangent<float>>,
                "the packed pass computes tanh layers in single precision");

  void load(WeightStream& in, const FeatureMapsLayer<Activation, T>& previous) {
    loadFrom(in, &previous.m_outputs);
  }
  void load(WeightStream& in, const FullyConnectedLayer& previous) { loadFrom(in, &previous.m_outputs); }

  // The loaded layer's shape and packed weights, shared with it, over the
  // outputs of previous (a layer of this layer's own network).
  void shareWeights(const FullyConnectedLayer& loaded, const FeatureMapsLayer<Activation, T>& previous) {
    shareFrom(loaded, &previous.m_outputs);
  }
  void shareWeights(const FullyConnectedLayer& loaded, const FullyConnectedLayer& previous) {
    shareFrom(loaded, &previous.m_outputs);
  }
  // Whether both layers run on one packing of their weights.
  bool sharesWeightsWith(const FullyConnectedLayer& other) const { return m_weights && m_weights == other.m_weights; }

  void forward() {
    tanhProduct(m_weights->packed.data(), m_weights->biases.data(), m_n, m_input->data(), m_m, 1, m_outputs.data(), 1);
  }

  void setNextLayer(const FullyConnectedLayer& next) {
    m_reverse.assign(m_outputs.size(), {});
    for (unsigned n = 0; n < unsigned(next.m_n); ++n)
      for (size_t k = 0; k < m_outputs.size(); ++k) m_reverse[k].push_back({n, unsigned(k)});
    m_hasReverseLinks = true;
  }

  void deleteWeights() { m_weights.reset(); }
  void deleteAll() {
    deleteWeights();
    m_outputs.clear();
    m_reverse.clear();
    m_n = m_m = 0;
    m_input = nullptr;
    m_hasReverseLinks = false;
  }

  int neuronCount() const { return m_n; }
  int inputCount() const { return m_m; }
  const std::vector<Value>& outputs() const { return m_outputs; }
  const std::vector<ReverseLink>& reverseLinks(size_t neuron) const { return m_reverse.at(neuron); }
  bool hasReverseLinks() const { return m_hasReverseLinks; }

 private:
  void loadFrom(WeightStream& in, const std::vector<Value>* input) {
    deleteAll();
    const int n = in.nextCount(), m = in.nextCount();
    in.expectReserved();
    // Every neuron reads every output of the previous layer, no more, no fewer.
    if (size_t(m) != input->size()) WeightStream::fail();
    in.require((long long)n * (m + 1));
    m_n = n;
    m_m = m;
    const int nPad = paddedCount(n);
    auto packed = std::make_shared<PackedWeights>();
    packed->packed.assign(size_t(m) * nPad, 0.0f);
    packed->biases.assign(size_t(nPad), 0.0f);
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < m; ++k) packed->packed[size_t(k) * nPad + i] = in.next();
      packed->biases[size_t(i)] = in.next();
    }
    m_weights = std::move(packed);
    m_outputs.assign(size_t(n), Value(0));
    m_input = input;
  }

  void shareFrom(const FullyConnectedLayer& loaded, const std::vector<Value>* input) {
    deleteAll();
    m_n = loaded.m_n;
    m_m = loaded.m_m;
    m_weights = loaded.m_weights;
    m_outputs.assign(size_t(m_n), Value(0));
    m_input = input;
  }

  int m_n = 0, m_m = 0;
  // The packed weights, m_m x paddedCount(m_n), and the biases,
  // paddedCount(m_n); never written once loaded.
  struct PackedWeights {
    std::vector<float> packed;
    std::vector<float> biases;
  };
  std::shared_ptr<const PackedWeights> m_weights;
  std::vector<Value> m_outputs;
  std::vector<std::vector<ReverseLink>> m_reverse;
  const std::vector<Value>* m_input = nullptr;
  bool m_hasReverseLinks = false;
};

}  // namespace varnok::net
