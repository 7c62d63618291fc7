#include "varnok/Point.h"

namespace varnok {

std::string* Point::toString() const {
  return new std::string("[" + std::to_string(x) + " " + std::to_string(y) + "]");
}

}  // namespace varnok
