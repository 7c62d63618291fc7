/*
 * Tests points and other parallelograms against a sloping band, with containment built on the
 * point test and intersection on edge pairs, containment being the fallback.
 */
#include "varnok/HorParlgrm.h"

#include <cstdint>

#include "varnok/Rect.h"

namespace varnok {

Rect HorParlgrm::toRect() const { return Rect(x1, topY(), x2 - x1 + 1, height()); }

bool HorParlgrm::contains(const Point& p) const {
  if (p.x < x1 || p.x > x2) return false;
  // a and b tell on which side of the top and bottom edge the point lies; equal signs mean
  // outside. Base (0,0)-(10,5), h 3, point (4,3): a = 20 - 30 = -10, b = 20 - 10 = 10, so inside.
  const int64_t a = int64_t(y2 - y1) * (p.x - x1) + int64_t(p.y - y1) * (x1 - x2);
  const int64_t b = int64_t(y2 - y1) * (p.x - x1) + int64_t(p.y - (y1 + h - 1)) * (x1 - x2);
  return !((a > 0 && b > 0) || (a < 0 && b < 0));
}

bool HorParlgrm::contains(const HorParlgrm& o) const {
  return contains(o.leftTopPoint()) && contains(o.rightTopPoint()) && contains(o.rightBottomPoint()) &&
         contains(o.leftBottomPoint());
}

bool HorParlgrm::intersects(const HorParlgrm& o) const {
  const Line mine[4] = {leftLine(), Line(x1, y1, x2, y2), rightLine(), bottomLine()};
  const Line theirs[4] = {o.leftLine(), Line(o.x1, o.y1, o.x2, o.y2), o.rightLine(), o.bottomLine()};
  for (const Line& a : mine)
    for (const Line& b : theirs)
      if (a.intersects(b)) return true;
  return contains(o);
}

}  // namespace varnok
