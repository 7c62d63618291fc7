// Helpers of the text-line pipeline's tests: a character network that
// answers from a rule of the test, symbols, and a resources folder holding a
// prototype file.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "varnok/Environment.h"
#include "varnok/FontPrototype.h"
#include "varnok/LearnedNet.h"
#include "varnok/SymbolData.h"
#include "varnok/tests/VarnokTestUtil.h"

namespace varnok {

// A network whose answer for a rectangle is given by the test; it records
// every rectangle it was asked about.
class RuleNet : public LearnedNet {
 public:
  using Rule = std::function<void(const Rect&, SymbolData&)>;
  explicit RuleNet(Rule rule) : m_rule(std::move(rule)) {}

  using LearnedNet::forward;
  void forward(const Image&, const Rect& rect, SymbolData& result) const override {
    result = SymbolData(rect, NoSymbol, 0.0f);
    m_rule(rect, result);
    asked.push_back(rect);
  }
  unsigned getSpecifiedSize() const override { return 0; }
  SymbolType getOutput(unsigned) const override { return NoSymbol; }
  void getFilePath(std::string& path) const override { path.clear(); }
  size_t getDataSize() const override { return 0; }
  const float* getData() const override { return nullptr; }

  mutable std::vector<Rect> asked;

 private:
  Rule m_rule;
};

inline std::shared_ptr<SymbolData> sym(SymbolType type, float surety, int x, int y, int w, int h) {
  return std::make_shared<SymbolData>(Rect(x, y, w, h), type, surety);
}

// A resources folder, made the library's, with a prototype file of the
// given characters (none: a file without characters, so that segmentation
// offers no cut).
class PrototypeFolder {
 public:
  explicit PrototypeFolder(const std::vector<detail::SideProfiles>& records = {}) {
    FontPrototype prototype;
    for (const detail::SideProfiles& r : records) prototype.merge(r);
    std::ofstream out(m_folder.path() + "/times-prototype", std::ios::binary);
    prototype.save(out);
    out.close();
    Environment::init(m_folder.path());
  }

 private:
  ScopedFolder m_folder;
};

}  // namespace varnok
