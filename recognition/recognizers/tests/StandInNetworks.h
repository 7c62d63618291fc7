// The library with two-output networks that answer one of their two classes
// for every rectangle (output 0: the network's own symbol, output 1: none),
// so that the drawn geometry alone decides what the searches find.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "recognition/recognizers/tests/DrawnPage.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"
#include "varnok/tests/VarnokTestUtil.h"

class StandInNetworks {
 public:
  // Each network by its file name with the output it answers (0 or 1).
  explicit StandInNetworks(const std::vector<std::pair<std::string, unsigned>>& answers) {
    const varnok::Environment* before = varnok::Environment::get();
    m_previous = before ? before->getResourcesDir() : std::string();
    for (const auto& [name, output] : answers) varnok::writeNet(m_folder.path(), name, 2, varnok::biasNet(2, output));
    varnok::Environment::init(m_folder.path() + "/");
    auto image = varnok::pageWith(DrawnPage::kWidth, DrawnPage::kHeight, {});
    m_facade.setSourceImage(image);
    m_facade.loadNets();
  }
  ~StandInNetworks() {
    if (!m_previous.empty()) varnok::Environment::init(m_previous);
  }
  const varnok::Varnok& facade() const { return m_facade; }

 private:
  varnok::ScopedFolder m_folder;
  std::string m_previous;
  varnok::Varnok m_facade;
};
