// Floating-point geometry of the platform layer: points, sizes and rectangles
// in device-independent units (the drawing layer's user space). Integer
// geometry of the framework converts to and from these.
#pragma once

namespace plat {

struct Point {
  double x = 0;
  double y = 0;
};

struct Size {
  double width = 0;
  double height = 0;
};

struct Rect {
  Point origin;
  Size size;

  double minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
  double minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
  double maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
  double maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
  bool isEmpty() const { return size.width == 0 || size.height == 0; }
};

inline Rect makeRect(double x, double y, double width, double height) {
  return Rect{Point{x, y}, Size{width, height}};
}

}  // namespace plat
