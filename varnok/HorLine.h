// A horizontal run of one row: the columns first to last, both inclusive.
#pragma once

namespace varnok {

struct HorLine {
  int first = 0;
  int last = 0;

  HorLine() = default;
  HorLine(int f, int l) : first(f), last(l) {}

  bool operator==(const HorLine&) const = default;
};

}  // namespace varnok
