// The staff-line segments of a page: for every stave of the page model and
// every line of it, the one-column-wide vertical runs of ink that make up
// the line, found in the run-length page along the line positions of the
// stave's cuts; and look-ups of the segments under a column range or a
// rectangle.
#pragma once

#include <utility>
#include <vector>

#include "varnok/Rect.h"

class CLocPage;
class CRLE;
struct tagQZPOINT;

class StaffLinesLocalizer {
 public:
  explicit StaffLinesLocalizer(const CLocPage& page) : m_page(page) {}

  // Finds every line's segments (once per page).
  void set(const CRLE& rle);
  // Builds the lines from ready segments, stave by stave, line by line,
  // left to right.
  void set(const std::vector<varnok::Rect>& segments);

  int getNStaffLines(int stave) const;
  const std::vector<varnok::Rect>& getLine(int stave, int line) const;
  // For every line, each maximal run of consecutive segments that meet the
  // rectangle, as [first, end) positions into that line.
  void fill(const varnok::Rect& rect, std::vector<std::pair<int, int>>& runs) const;
  // First and last stave the rectangle crosses; first > last for none.
  std::pair<int, int> findStavesIntersectedByRect(const varnok::Rect& rect) const;
  // The segments under the columns, first and last index inclusive;
  // (0, -1) when none.
  static std::pair<int, int> getLinePart(const std::vector<varnok::Rect>& segments, std::pair<int, int> columns);

  // The segments of one line between consecutive cut points, at most
  // maxThickness rows each.
  static void findAndInsertLine(const CRLE& rle, int pageHeight, const std::vector<std::pair<int, int>>& points,
                                int maxThickness, std::vector<varnok::Rect>& out);
  // The nearer acceptable ink run bounding the paper run [top, bottom) of
  // column x round row y; false when there is none.
  static bool findNeighbourLine(const CRLE& rle, int pageHeight, int maxThickness, int x, int y, int top, int bottom,
                                int* runTop, int* runBottom);

 private:
  const CLocPage& m_page;
  std::vector<std::vector<std::vector<varnok::Rect>>> m_lines;
};
