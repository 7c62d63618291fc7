// Small drawing algorithms shared by the library image and the recognition
// driver's own drawing functors.
#pragma once

#include <cstdlib>

#include "varnok/Point.h"

namespace varnok {

class Algorithm {
 public:
  // Calls f(x, y) for every pixel of the Bresenham line from `from` to `to`,
  // both ends included. f is taken by value; functors that must keep state
  // across lines share it through a pointer.
  template <class F>
  static void bresenhamLine(Point from, Point to, F f) {
    const int dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y);
    const int sx = to.x > from.x ? 1 : -1, sy = to.y > from.y ? 1 : -1;
    int err = dx - dy;
    int x = from.x, y = from.y;
    for (;;) {
      f(x, y);
      if (x == to.x && y == to.y) break;
      const int e2 = 2 * err;
      if (e2 > -dy) {
        err -= dy;
        x += sx;
      }
      if (e2 < dx) {
        err += dx;
        y += sy;
      }
    }
  }
};

namespace detail {

// Steps the ascending indexes pick[0..k-1], taken from 0..n-1, to the next
// k-combination in lexicographic order; false (pick unchanged) after the
// last one, n-k .. n-1.
inline bool next_combination(int* pick, int k, int n) {
  int i = k - 1;
  while (i >= 0 && pick[i] == n - k + i) --i;
  if (i < 0) return false;
  ++pick[i];
  for (int j = i + 1; j < k; ++j) pick[j] = pick[j - 1] + 1;
  return true;
}

}  // namespace detail
}  // namespace varnok
