/*
 * Builds the bracketed text of a point: 3 and -7 give "[3 -7]".
 */
#include "varnok/Point.h"

namespace varnok {

std::string* Point::toString() const {
  std::string* text = new std::string("[");
  text->append(std::to_string(x)).append(" ").append(std::to_string(y)).append("]");
  return text;
}

}  // namespace varnok
