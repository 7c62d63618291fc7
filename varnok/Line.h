// A segment between two pixels, both ends included. Operations that need
// ordered ends say so; isValid() tells x1 < x2.
#pragma once

#include "varnok/Point.h"

namespace varnok {

struct Line {
  int x1, y1, x2, y2;  // left unset by the default constructor

  Line() {}
  Line(int ax1, int ay1, int ax2, int ay2) : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {}

  bool isValid() const { return x1 < x2; }
  int topY() const { return y1 < y2 ? y1 : y2; }
  int bottomY() const { return y1 > y2 ? y1 : y2; }
  Point middlePoint() const { return Point((x1 + x2) / 2, (y1 + y2) / 2); }

  // The row of the line at column x, rounded half up; y1 for a vertical line.
  static int pointYOnLine(const Line& l, int x);
  // The column of the line at row y, rounded half up; x1 for a horizontal line.
  static int pointXOnLine(const Line& l, int y);
  // The row at column x with the offset rounded half away from zero (integers only).
  int yApprx(int x) const;
  // The part of the line between columns left and right; false when none.
  bool cropVertically(int left, int right, Line& out) const;

  bool intersectsHorizontally(const Point& p) const { return x1 <= p.x && p.x <= x2; }
  bool intersectsVertically(const Point& p) const { return topY() <= p.y && p.y <= bottomY(); }
  // One of o's ends lies in this line's column (row) range, taken as written.
  bool intersectsHorizontally(const Line& o) const;
  bool intersectsVertically(const Line& o) const;
  // Exact segment intersection; an end lying on the other segment meets it.
  bool intersects(const Line& o) const;
};

}  // namespace varnok
