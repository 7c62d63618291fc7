// A vertical run of one column: the rows top to bottom, both inclusive.
// VerLineX adds the column for callers that keep runs of several columns.
#pragma once

namespace varnok {

struct Rect;

struct VerLine {
  int top = 0;
  int bottom = 0;

  VerLine() = default;
  VerLine(int t, int b) : top(t), bottom(b) {}

  bool contains(int y) const { return top <= y && y <= bottom; }
  bool intersectsVer(const VerLine& o) const { return o.top <= bottom && o.bottom >= top; }
  // Clips the run to the rows of r; the result may be empty (top > bottom).
  void reduceTo(const Rect& r);

  bool operator==(const VerLine&) const = default;

  // Orders runs by their top row.
  struct Comparator {
    bool operator()(const VerLine& a, const VerLine& b) const { return a.top < b.top; }
  };
};

struct VerLineX : VerLine {
  int x = 0;

  VerLineX() = default;
  VerLineX(int t, int b, int column) : VerLine(t, b), x(column) {}
};

}  // namespace varnok
