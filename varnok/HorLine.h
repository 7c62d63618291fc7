// A horizontal run of one row: the columns first (left) to last (right), both
// inclusive.
#pragma once

namespace varnok {

struct HorLine {
  int first = 0;
  int last = 0;

  HorLine() = default;
  HorLine(int f, int l) : first(f), last(l) {}

  bool operator==(const HorLine&) const = default;

  // The runs overlap or meet diagonally when they lie in neighbouring rows
  // (8-connectivity).
  bool isTouching(const HorLine& other) const { return other.last >= first - 1 && last >= other.first - 1; }

  // Orders runs by their first column.
  struct Comparator {
    bool operator()(const HorLine& a, const HorLine& b) const { return a.first < b.first; }
  };
};

}  // namespace varnok
