// A pixel position of a page image: x to the right, y downwards.
#pragma once

#include <string>

namespace varnok {

struct Point {
  int x = 0;
  int y = 0;

  Point() = default;
  Point(int px, int py) : x(px), y(py) {}

  // "[x y]" in decimal, as a newly made string owned by the caller.
  std::string* toString() const;

  bool operator==(const Point&) const = default;
};

}  // namespace varnok
