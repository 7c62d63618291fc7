// A page of the facade's page list. The facade keeps the list for callers of
// the library that work on several pages; nothing in recognition fills it.
#pragma once

#include <memory>

#include "varnok/Image.h"

namespace varnok {

struct Page {
  std::shared_ptr<Image> image;
};

}  // namespace varnok
