// A scan-line flood fill over a library image: the bounding rectangle of
// the 8-connected region of equal samples around a seed, inside an area
// and under a size limit; and three searches for a first ink sample.
// The image is only read; the filled runs are kept per row and in the
// order found (which is also the fill's work queue).
#pragma once

#include <utility>
#include <vector>

#include "framework/foundation/CRect.h"
#include "varnok/Image.h"
#include "varnok/Point.h"
#include "varnok/Rect.h"

namespace orkenna {

class FloodFill {
 public:
  typedef std::pair<int, int> Span;           // first and last column, inclusive
  typedef std::pair<int, Span> Scanline;       // row and columns

  explicit FloodFill(const varnok::Image& image);

  // The bounding rectangle of the seed's region, or (0, 0, 0, 0) when it
  // outgrows the size limit; a null area means the whole image. The seed's
  // own sample is the fill value, ink or paper.
  varnok::Rect run(varnok::Point seed, const varnok::Rect* area);
  void clear();

  // The first sample of value 0: rows from the top (bottom) of the
  // rectangle, each from its left; (-1, -1) when there is none.
  static varnok::Point FindBlackPointFromTop(const varnok::Image& image, const varnok::Rect& rect);
  static varnok::Point FindBlackPointFromBottom(const varnok::Image& image, const varnok::Rect& rect);
  // A square spiral from the rectangle's middle (right 1, down 1, left 2,
  // up 2, ...), ending with (-1, -1) the first time it leaves the
  // rectangle.
  static varnok::Point FindBlackPointFromCenter(const varnok::Image& image, const varnok::Rect& rect);

 private:
  const varnok::Image& m_image;
  std::vector<std::vector<Span>> m_rows;
  std::vector<Scanline> m_runs;
  varnok::Rect m_area;

 public:
  // Largest width (cx) and height (cy) of the region's rectangle; (0, 0)
  // for no limit.
  CSize sizeLimit{0, 0};

 private:
  struct Box {
    int left, top, right, bottom;  // inclusive
  };
  unsigned Sample(int x, int y) const { return *m_image.data(x, y, 0); }
  Span extendHorizontally(varnok::Point p) const;
  void findNewScanlines(const Scanline& run, int direction, std::vector<Span>& out) const;
  // Marks the candidate columns [first, last] that lie within one column of
  // a run already filled on the row.
  void difference(int row, int first, int last, std::vector<bool>& removed) const;
  void insertScanline(int row, Span span);
  bool updateMbrDimensions(Box& box, int row, const std::vector<Span>& newRuns) const;
};

}  // namespace orkenna
