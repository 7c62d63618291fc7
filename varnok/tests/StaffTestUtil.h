// Helpers of the staff finder's tests: vertical objects drawn as text.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "varnok/Rect.h"
#include "varnok/VerObject.h"

namespace varnok {

// The vertical runs of '#' in every column of the rows, columns numbered from
// firstColumn. Columns without ink are left out.
inline VerObject drawnObject(const std::vector<std::string>& rows, unsigned firstColumn = 0) {
  VerObject object;
  const size_t width = rows.empty() ? 0 : rows[0].size();
  for (size_t x = 0; x < width; ++x) {
    int top = -1;
    for (size_t y = 0; y <= rows.size(); ++y) {
      const bool ink = y < rows.size() && rows[y][x] == '#';
      if (ink && top < 0) top = int(y);
      if (!ink && top >= 0) {
        object.insertLine(firstColumn + unsigned(x), VerLine(top, int(y) - 1));
        top = -1;
      }
    }
  }
  return object;
}

inline Rect boundsOf(const VerObject& object) {
  Rect r;
  object.findMinimumBoundingRectangle(r);
  return r;
}

// Every run of the object as (column, top, bottom), column by column.
using ColumnRun = std::tuple<int, int, int>;
inline std::vector<ColumnRun> runsOf(const VerObject& object) {
  std::vector<ColumnRun> out;
  for (auto c = object.column_begin(); c != object.column_end(); ++c)
    for (const VerLine& run : *c) out.emplace_back(int(c.column()), run.top, run.bottom);
  return out;
}

}  // namespace varnok
