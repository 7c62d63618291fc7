// The common base of the trained classifiers. Each owns one four-layer
// network, loads it from its weight array, cuts a symbol out of a page image,
// fits it to the network's input (29 x 29 for every trained network), runs
// the network in single precision and ranks the outputs into a SymbolData or
// a ComplexSymbolData. Derived classes supply only data: the weight array,
// the number of outputs and the type of each output.
//
// forward() writes the network's neurons although it is const: one network
// must never run on two threads at once. Each worker owns its own facade and
// networks; the weight arrays, and the layers' packing of them made once per
// process and array, are the only shared (read-only) data.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <boost/noncopyable.hpp>

#include "varnok/ComplexSymbolData.h"
#include "varnok/Image.h"
#include "varnok/Rect.h"
#include "varnok/SymbolData.h"
#include "varnok/net/ConvolutionalNetwork.h"

namespace varnok {

class LearnedNet : private boost::noncopyable {
 public:
  using Network = net::ConvolutionalNetwork<net::HyperbolicTangent<float>, net::Types<float, float>>;

  LearnedNet() = default;
  virtual ~LearnedNet();

  // loadFromStaticArray(), then whether the network is loaded.
  virtual bool load();
  // The best class of the image inside rect and its surety; all zero for an
  // empty rectangle, an empty image or a network that is not loaded.
  virtual void forward(const Image& image, const Rect& rect, SymbolData& result) const;
  // The candidates of the ComplexSymbolData's own rectangle, best first, each
  // with the surety (output + 1) / 2; left all zero where the other form is.
  virtual void forward(const Image& image, ComplexSymbolData& candidates) const;
  // The number of outputs of the trained network.
  virtual unsigned getSpecifiedSize() const = 0;
  // The class of output k (k below getSpecifiedSize()).
  virtual SymbolType getOutput(unsigned k) const = 0;
  // Where the network's weight file lies.
  virtual void getFilePath(std::string& path) const = 0;
  // The weight array: getDataSize() floats from getData(); null and 0 when
  // the network's weights are not supplied.
  virtual size_t getDataSize() const = 0;
  virtual const float* getData() const = 0;
  // What keeps getData()'s array alive and unchanged, or null. Networks whose
  // arrays have one owner share one packing of the weights into the layers,
  // made by the first of them to load (the owner is then kept for the rest
  // of the process); without an owner every load packs the array anew.
  virtual std::shared_ptr<const void> getDataOwner() const { return nullptr; }

  // Reads the weight array into the layers. Weights that are not supplied
  // leave the network unloaded; malformed ones (a reserved value other than
  // 0, an array that ends early, layers that do not fit each other, an output
  // count other than getSpecifiedSize()) throw FileReadException and leave it
  // unloaded too.
  void loadFromStaticArray();
  // Outputs of layer 4 as loaded; 0 before loading.
  unsigned getOutputSize() const { return unsigned(m_network.layer4().neuronCount()); }
  bool isLoaded() const { return m_loaded; }
  // Whether both networks are loaded and run on one packing of their weights.
  bool sharesWeightsWith(const LearnedNet& other) const {
    return m_loaded && other.m_loaded && m_network.sharesWeightsWith(other.m_network);
  }
  // d = |first - second|: d below 1.05, else 0.95.
  static float computeSurety(float first, float second);
  // What a network of input size w x h sees of the image inside rect: the
  // part of the image cut out (outside the image black), turned grey, and
  // scaled with its aspect kept and centred on white unless it is already
  // w x h. Null for an empty rectangle or image or an unconvertible format.
  // The training samples are cut by this same step.
  static Image* networkInput(const Image& image, const Rect& rect, int w, int h);

 protected:
  // The outputs of the image inside rect as (type, output) pairs, largest
  // output first (equal outputs keep their output order); false when there
  // is nothing to classify.
  bool rank(const Image& image, const Rect& rect, std::vector<std::pair<SymbolType, float>>& ranked) const;

 private:
  mutable Network m_network;
  bool m_loaded = false;
};

}  // namespace varnok
