/*
 * Turns a trained weight array into a ready network and uses it to name the symbol inside a page
 * rectangle. Loading fills the layers, either from a packing shared through a locked process-wide
 * map or straight from the array, and raises m_loaded as its last step. Both forward() forms go
 * through rank(), which cuts and fits the image with networkInput(), runs the layers and sorts the
 * outputs; until loading has succeeded they answer with zeros.
 */
#include "varnok/LearnedNet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace varnok {

namespace {

// The layers' packing of every array that has an owner, made once per
// process. The owner is kept with it, so that its address names no other
// array while the entry stands.
struct PackedArray {
  std::shared_ptr<const void> owner;
  std::shared_ptr<const LearnedNet::Network> network;
};

std::mutex s_packedLock;
std::map<const void*, PackedArray> s_packed;

// The network packed from the size floats at data, which owner keeps; packed
// now unless it was before. A malformed array throws FileReadException and
// is not remembered.
std::shared_ptr<const LearnedNet::Network> packedNetwork(const std::shared_ptr<const void>& owner, const float* data,
                                                         size_t size) {
  // Held through the packing as well as the lookup, so two workers loading one array at once
  // cannot both pack it: the second waits and then finds the entry.
  std::lock_guard<std::mutex> guard(s_packedLock);
  auto found = s_packed.find(owner.get());
  if (found != s_packed.end()) return found->second.network;
  auto network = std::make_shared<LearnedNet::Network>();
  net::WeightStream in(data, data + size);
  network->loadNet(in, false);
  s_packed.emplace(owner.get(), PackedArray{owner, network});
  return network;
}

}  // namespace

LearnedNet::~LearnedNet() = default;

bool LearnedNet::load() {
  loadFromStaticArray();
  return m_loaded;
}

void LearnedNet::loadFromStaticArray() {
  // The flag and the old layers go first, so an exception further down leaves the network
  // unloaded.
  m_loaded = false;
  m_network.deleteAll();
  const float* data = getData();
  if (!data) return;  // weights not supplied: the network answers all zero
  const size_t size = getDataSize();
  if (size == 0) return;
  if (const std::shared_ptr<const void> owner = getDataOwner()) {
    m_network.shareNet(*packedNetwork(owner, data, size));
  } else {
    net::WeightStream in(data, data + size);
    m_network.loadNet(in, false);
  }
  // The count is known only once the layers are in place, so this check follows both ways of
  // loading.
  if (getOutputSize() != getSpecifiedSize()) {
    m_network.deleteAll();
    net::WeightStream::fail();
  }
  m_loaded = true;
}

float LearnedNet::computeSurety(float first, float second) {
  const float d = std::fabs(first - second);
  // Outputs 0.9 and 0.3 give 0.6; 0.9 and -0.8 differ by 1.7 and give 0.95. Gaps between 0.95 and
  // 1.05 pass unchanged, so the result can exceed 0.95.
  return d < 1.05f ? d : 0.95f;
}

Image* LearnedNet::networkInput(const Image& image, const Rect& rect, int w, int h) {
  if (rect.width <= 0 || rect.height <= 0 || image.isNull()) return nullptr;
  std::unique_ptr<Image> sub(image.getSubImage(rect));
  if (!sub) return nullptr;
  if (sub->getWidth() != w || sub->getHeight() != h || sub->getFormat() != Image::Grayscale8) {
    // Grey has to come before scaling, because scale() accepts Grayscale8 only.
    std::unique_ptr<Image> grey(sub->getFormat() == Image::Grayscale8 ? nullptr : sub->convertToGrayscale());
    if (sub->getFormat() != Image::Grayscale8 && !grey) return nullptr;
    sub.reset((grey ? *grey : *sub).scaleAndCenter(w, h));
  }
  return sub.release();
}

bool LearnedNet::rank(const Image& image, const Rect& rect,
                      std::vector<std::pair<SymbolType, float>>& ranked) const {
  if (!m_loaded) return false;
  std::unique_ptr<Image> sub(networkInput(image, rect, m_network.inputWidth(), m_network.inputHeight()));
  if (!sub) return false;
  const auto& outputs = m_network.forward(*sub).outputs();
  ranked.clear();
  for (unsigned k = 0; k < outputs.size(); ++k) ranked.emplace_back(getOutput(k), outputs[k]);
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return !ranked.empty();
}

void LearnedNet::forward(const Image& image, const Rect& rect, SymbolData& result) const {
  std::vector<std::pair<SymbolType, float>> ranked;
  if (!rank(image, rect, ranked)) {
    result = SymbolData();
    return;
  }
  // A network with a single output is measured against 0.
  const float second = ranked.size() > 1 ? ranked[1].second : 0.0f;
  result = SymbolData(rect, ranked[0].first, computeSurety(ranked[0].second, second));
}

void LearnedNet::forward(const Image& image, ComplexSymbolData& candidates) const {
  std::vector<std::pair<SymbolType, float>> ranked;
  if (!rank(image, candidates.rect(), ranked)) {
    for (unsigned k = 0; k < candidates.size(); ++k) candidates.update(k, NoSymbol, 0.0f);
    return;
  }
  // Slots beyond the number of outputs are not written here.
  const unsigned n = std::min<unsigned>(candidates.size(), unsigned(ranked.size()));
  // Each candidate is rated by its own output, not by its lead over the next: -1 gives 0, 0.6
  // gives 0.8.
  for (unsigned k = 0; k < n; ++k) candidates.update(k, ranked[k].first, (ranked[k].second + 1.0f) * 0.5f);
}

}  // namespace varnok
