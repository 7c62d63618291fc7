// An axis-parallel rectangle of page pixels: columns x to x + width - 1 and
// rows y to y + height - 1. "right" and "bottom" are inclusive, the x and y
// ends (x + width, y + height) exclusive. (0, 0, 0, 0) is the empty answer of
// the recognisers. Integer division truncates toward zero throughout.
#pragma once

#include <ostream>
#include <string>

#include "varnok/HorParlgrm.h"
#include "varnok/Line.h"
#include "varnok/Point.h"
#include "varnok/VerLine.h"

namespace varnok {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  Rect() = default;
  Rect(int ax, int ay, int w, int h) : x(ax), y(ay), width(w), height(h) {}

  int right() const { return x + width - 1; }
  int bottom() const { return y + height - 1; }
  int xEnd() const { return x + width; }
  int yEnd() const { return y + height; }
  int area() const { return width * height; }

  // Overlap on both axes; touching along an edge is no overlap.
  bool intersects(const Rect& b) const;
  int horizontalIntersection(const Rect& b) const;
  int verticalIntersection(const Rect& b) const;
  int intersectionArea(const Rect& b) const;
  // The overlap in thousandths of the smaller area; 0 when either area is 0.
  static int ratio(const Rect& a, const Rect& b);
  // Columns (rows) between the two: 1 when touching, 0 when overlapping.
  int horizontalDistance(const Rect& b) const;
  int verticalDistance(const Rect& b) const;
  bool contains(int px, int py) const { return x <= px && px < xEnd() && y <= py && py < yEnd(); }
  bool contains(const HorParlgrm& p) const;
  bool containsHorizontally(const Rect& b) const { return x <= b.x && right() >= b.right(); }
  bool containsVertically(const VerLine& v) const { return y <= v.top && bottom() >= v.bottom; }
  bool intersectsHorizontally(int px) const { return x <= px && px <= right(); }
  Point middlePoint() const { return Point((2 * x + width - 1) / 2, (2 * y + height - 1) / 2); }
  // Whether the segment meets one of the four border segments.
  bool intersectsLine(int ax1, int ay1, int ax2, int ay2) const;
  // "[x y width height]".
  std::string toString() const;

  void move(int dx, int dy) { x += dx; y += dy; }
  void adjustRightTo(int r) { x = r - width + 1; }
  void adjustBottomTo(int b) { y = b - height + 1; }
  static Rect createFromMiddlePoint(int cx, int cy, int w, int h) { return Rect(cx - w / 2, cy - h / 2, w, h); }
  void centerIn1(const Rect& r);
  void centerVerIn(const Rect& r);
  // Column cx belongs to the right part; a part that gets nothing is (0, 0, 0, 0).
  void cutVertically(int cx, Rect& left, Rect& right) const;
  // Intersects this rectangle with r in place (width and height 0 when disjoint).
  void reduceTo(const Rect& r);
  // Crops l to this rectangle's rows; false when l lies wholly above or below.
  bool cropHorizontally(Line& l) const;
  // Segment intersection with the parallel flag and the meeting point.
  static bool linesIntersection(Point p1, Point p2, Point q1, Point q2, bool* parallel, Point* at);

  bool operator==(const Rect&) const = default;

  struct ComparatorXY {
    bool operator()(const Rect& a, const Rect& b) const { return a.x < b.x || (a.x == b.x && a.y < b.y); }
  };
  struct ComparatorYX {
    bool operator()(const Rect& a, const Rect& b) const { return a.y < b.y || (a.y == b.y && a.x < b.x); }
  };
  struct BottomComparator {
    bool operator()(const Rect& a, const Rect& b) const { return a.bottom() < b.bottom(); }
  };
  struct BottomGreaterComparator {
    bool operator()(const Rect& a, const Rect& b) const { return a.bottom() > b.bottom(); }
  };
  struct RightComparator {
    bool operator()(const Rect& a, const Rect& b) const { return a.right() < b.right(); }
  };
};

// The bounding rectangle; an empty operand's x and y count like any other.
Rect operator+(const Rect& a, const Rect& b);
std::ostream& operator<<(std::ostream& out, const Rect& r);

}  // namespace varnok
