// A library facade over an image whose one network (of `outputs` outputs,
// written into a folder of its own) always answers output `winner`; the
// previous resources folder comes back when it goes. Tests use it where the
// drawn geometry alone is to decide what a search finds.
#pragma once

#include <memory>
#include <string>

#include "varnok/Environment.h"
#include "varnok/Image.h"
#include "varnok/Varnok.h"
#include "varnok/tests/VarnokTestUtil.h"

namespace varnok {

struct BiasedLibrary {
  BiasedLibrary(const std::string& name, unsigned outputs, unsigned winner, std::shared_ptr<Image> image) {
    const Environment* before = Environment::get();
    previous = before ? before->getResourcesDir() : std::string();
    writeNet(folder.path(), name, outputs, biasNet(outputs, winner));
    Environment::init(folder.path() + "/");
    facade.setSourceImage(image);
    facade.loadNets();
  }
  ~BiasedLibrary() {
    if (!previous.empty()) Environment::init(previous);
  }
  BiasedLibrary(const BiasedLibrary&) = delete;
  BiasedLibrary& operator=(const BiasedLibrary&) = delete;

  ScopedFolder folder;
  Varnok facade;
  std::string previous;
};

}  // namespace varnok
