// The four-layer network of every trained classifier: two feature-map layers
// and two fully connected ones. The input is the image fitted to layer 1's
// input size, ink 0 giving 1.0 and paper 255 giving -0.9921875.
#pragma once

#include <vector>

#include "varnok/Image.h"
#include "varnok/net/FeatureMapsLayer.h"
#include "varnok/net/FullyConnectedLayer.h"
#include "varnok/net/HyperbolicTangent.h"
#include "varnok/net/WeightStream.h"

namespace varnok::net {

template <class Activation, class T>
class ConvolutionalNetwork {
 public:
  using Value = typename T::Value;

  // Loads the four layers in order; `connect` also builds the reverse links
  // that training reads. Malformed data throws FileReadException and leaves
  // the network empty.
  void loadNet(WeightStream& in, bool connect) {
    try {
      m_layer1.load(in);
      m_layer2.load(in, m_layer1);
      m_layer3.load(in, m_layer2);
      m_layer4.load(in, m_layer3);
    } catch (...) {
      deleteAll();
      throw;
    }
    m_connected = false;
    if (connect) connectLayers();
  }

  // The loaded network's four layers, their packed weights shared with it
  // (read-only) and every buffer the pass writes this network's own, so
  // that both may run at once on different threads. No reverse links.
  void shareNet(const ConvolutionalNetwork& loaded) {
    m_layer1.shareWeights(loaded.m_layer1);
    m_layer2.shareWeights(loaded.m_layer2, m_layer1);
    m_layer3.shareWeights(loaded.m_layer3, m_layer2);
    m_layer4.shareWeights(loaded.m_layer4, m_layer3);
    m_connected = false;
  }
  // Whether every layer runs on the same packed weights as other's.
  bool sharesWeightsWith(const ConvolutionalNetwork& other) const {
    return m_layer1.sharesWeightsWith(other.m_layer1) && m_layer2.sharesWeightsWith(other.m_layer2) &&
           m_layer3.sharesWeightsWith(other.m_layer3) && m_layer4.sharesWeightsWith(other.m_layer4);
  }

  void connectLayers() {
    m_layer1.setNextLayer(m_layer2);
    m_layer2.setNextLayer(m_layer3);
    m_layer3.setNextLayer(m_layer4);
    m_connected = true;
  }

  // Runs the layers on an image of exactly inputWidth() x inputHeight()
  // samples and returns the output layer.
  const FullyConnectedLayer<Activation, T>& forward(const Image& image) {
    const int w = m_layer1.inWidth(), h = m_layer1.inHeight();
    m_input.resize(size_t(w) * h);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        m_input[size_t(x) * h + y] = static_cast<Value>(*image.data(x, y, 0)) * Value(-0.0078125) + Value(1);
    m_layer1.forward(m_input);
    m_layer2.forward();
    m_layer3.forward();
    m_layer4.forward();
    return m_layer4;
  }

  void deleteAll() {
    m_layer4.deleteAll();
    m_layer3.deleteAll();
    m_layer2.deleteAll();
    m_layer1.deleteAll();
    m_connected = false;
  }

  int inputWidth() const { return m_layer1.inWidth(); }
  int inputHeight() const { return m_layer1.inHeight(); }
  const FeatureMapsLayer<Activation, T>& layer1() const { return m_layer1; }
  const FeatureMapsLayer<Activation, T>& layer2() const { return m_layer2; }
  const FullyConnectedLayer<Activation, T>& layer3() const { return m_layer3; }
  const FullyConnectedLayer<Activation, T>& layer4() const { return m_layer4; }
  bool isConnected() const { return m_connected; }

 private:
  FeatureMapsLayer<Activation, T> m_layer1;
  FeatureMapsLayer<Activation, T> m_layer2;
  FullyConnectedLayer<Activation, T> m_layer3;
  FullyConnectedLayer<Activation, T> m_layer4;
  bool m_connected = false;
  std::vector<Value> m_input;
};

}  // namespace varnok::net
