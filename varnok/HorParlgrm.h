// A horizontal parallelogram: a base line thickened downwards by h rows, the
// shape of a beam. Column x covers the base line's row at x down to that row
// + h - 1.
#pragma once

#include "varnok/Line.h"
#include "varnok/Point.h"

namespace varnok {

struct Rect;

struct HorParlgrm : Line {
  int h = 0;

  HorParlgrm() : Line(0, 0, 0, 0) {}
  HorParlgrm(const Line& base, int height) : Line(base), h(height) {}
  HorParlgrm(int ax1, int ay1, int ax2, int ay2, int height) : Line(ax1, ay1, ax2, ay2), h(height) {}

  bool isValid() const { return x1 <= x2 && h >= 0; }
  // Rows from the highest base point to the lowest bottom point.
  int height() const { return bottomY() + h - 1 - topY() + 1; }
  int area() const { return (x2 - x1 + 1) * h; }

  Point leftTopPoint() const { return Point(x1, y1); }
  Point rightTopPoint() const { return Point(x2, y2); }
  Point rightBottomPoint() const { return Point(x2, y2 + h - 1); }
  Point leftBottomPoint() const { return Point(x1, y1 + h - 1); }
  Line leftLine() const { return Line(x1, y1, x1, y1 + h - 1); }
  Line rightLine() const { return Line(x2, y2, x2, y2 + h - 1); }
  Line bottomLine() const { return Line(x1, y1 + h - 1, x2, y2 + h - 1); }
  Rect toRect() const;

  // Points on either edge are inside.
  bool contains(const Point& p) const;
  bool contains(const HorParlgrm& o) const;
  // One-sided: a shape wholly inside o does not intersect o, o intersects it.
  bool intersects(const HorParlgrm& o) const;
};

}  // namespace varnok
