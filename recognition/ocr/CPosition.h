// CPosition: the top-left corner of a blob, ordered by y, then x.
#pragma once

#include <ostream>

class CPosition {
 public:
  CPosition() : x(0), y(0) {}
  CPosition(int px, int py) : x(px), y(py) {}

  bool operator<(const CPosition& o) const { return y < o.y || (y == o.y && x < o.x); }
  bool operator==(const CPosition& o) const { return x == o.x && y == o.y; }
  // "x y".
  void WriteToStream(std::ostream& out) const { out << x << ' ' << y; }

  int x;
  int y;
};

inline std::ostream& operator<<(std::ostream& out, const CPosition& p) {
  p.WriteToStream(out);
  return out;
}
