/*
 * Integer geometry on segments: finding a row or column by proportion, cutting a segment to a
 * column range, and testing whether two segments meet from the signs of cross products.
 */
#include "varnok/Line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace varnok {

namespace {

int sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// (num / den) rounded half up, in single precision as the recognisers expect.
int roundedQuotient(int num, int den) {
  const float q = static_cast<float>(num) / static_cast<float>(den);
  // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
  return static_cast<int>(std::floor(q + 0.5));
}

}  // namespace

int Line::pointYOnLine(const Line& l, int x) {
  if (l.x2 == l.x1) return l.y1;  // a vertical line has no single row at x
  return l.y1 + roundedQuotient((x - l.x1) * (l.y2 - l.y1), l.x2 - l.x1);
}

int Line::pointXOnLine(const Line& l, int y) {
  if (l.y2 == l.y1) return l.x1;  // a horizontal line has no single column at y
  return l.x1 + roundedQuotient((y - l.y1) * (l.x2 - l.x1), l.y2 - l.y1);
}

int Line::yApprx(int x) const {
  const int p = (y2 - y1) * (x - x1);
  const int dx = x2 - x1;
  if (p == 0 || dx == 0) return y1;
  const int s = p > 0 ? 1 : -1;
  // Adding half the divisor with the sign of p rounds halves away from zero, given x1 < x2: p = -5
  // and dx = 2 give -12 / 4 = -3, where pointYOnLine has -2.
  return y1 + (s * dx + 2 * p) / (2 * dx);
}

bool Line::cropVertically(int left, int right, Line& out) const {
  out.x1 = std::max(x1, left);
  out.x2 = std::min(x2, right);
  if (out.x2 < out.x1) return false;
  // Both rows come from the whole line, so cropping does not bend it; out must therefore be a
  // different object from this line.
  out.y1 = pointYOnLine(*this, out.x1);
  out.y2 = pointYOnLine(*this, out.x2);
  return true;
}

bool Line::intersectsHorizontally(const Line& o) const {
  return (x1 <= o.x1 && o.x1 <= x2) || (x1 <= o.x2 && o.x2 <= x2);
}

bool Line::intersectsVertically(const Line& o) const {
  return (y1 <= o.y1 && o.y1 <= y2) || (y1 <= o.y2 && o.y2 <= y2);
}

bool Line::intersects(const Line& o) const {
  // d1 and d2 tell on which side of this line the ends of o lie, d3 and d4 the reverse. The
  // products are taken in 64 bits.
  const int64_t d1 = int64_t(o.x1 - x1) * (y2 - y1) + int64_t(o.y1 - y1) * (x1 - x2);
  const int64_t d2 = int64_t(o.x2 - x1) * (y2 - y1) + int64_t(o.y2 - y1) * (x1 - x2);
  const int64_t d3 = int64_t(x1 - o.x1) * (o.y2 - o.y1) + int64_t(y1 - o.y1) * (o.x1 - o.x2);
  const int64_t d4 = int64_t(x2 - o.x1) * (o.y2 - o.y1) + int64_t(y2 - o.y1) * (o.x1 - o.x2);
  if (d1 == 0 && d2 == 0 && d3 == 0 && d4 == 0) return intersectsHorizontally(o) && intersectsVertically(o);
  // Two ends strictly on one side rule out a meeting; a zero does not, since that end lies on the
  // other's line.
  if (sign(d1) != 0 && sign(d1) == sign(d2)) return false;
  if (sign(d3) != 0 && sign(d3) == sign(d4)) return false;
  return true;
}

}  // namespace varnok
