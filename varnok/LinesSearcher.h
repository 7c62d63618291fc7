// Finds the centre row of a horizontal line near a given row, and the small
// rotation (at most 1.5 degrees either way) under which a line through a point
// becomes most nearly horizontal. A pixel is dark when its first channel is at
// most 128; a row lies on a line when at least half the width is dark.
#pragma once

#include <memory>

#include "varnok/Image.h"
#include "varnok/Point.h"

namespace varnok {

class LinesSearcher {
 public:
  // The image is not owned and must outlive the searcher.
  explicit LinesSearcher(const Image& image) : m_image(image) {}

  // The pixels of the row whose first channel is at most threshold; 0 for a
  // row outside the image.
  unsigned computeScanlineSum(int row, unsigned threshold) const;
  unsigned getNPixelsToAssumeLine() const { return unsigned(m_image.getWidth() / 2); }

  // Climb from the row to the neighbouring rows while their sums do not
  // decrease; sum holds the starting row's sum on entry and the result's on
  // return.
  int findLineCenterUp(int row, unsigned& sum) const;
  int findLineCenterDown(int row, unsigned& sum) const;
  // Both climbs; the end with the larger sum, the lower one on equal sums.
  int findLineCenterBoth(int row, unsigned& sum) const;
  // The centre row of a line on the row or at most two rows away, or -1.
  // Sets the line sum (with no line: the largest of the sums of the row and
  // the rows two above and two below).
  int findLineCenter(int row);

  // The full-width band of rows that the line through the point reaches under
  // any rotation up to the angle (degrees) about the point; the point's row is
  // made relative to the band.
  static std::shared_ptr<Image> computeSubimageRotatableByAngle(const Image& image, double angle, Point& point);
  // The centre row (in the image's rows) of the line through the point after
  // levelling it, trying every rotation from -1.5 to 1.5 degrees in steps of
  // 0.05; -1 when the best rotation shows no line. Sets the angle and the line
  // sum of the best rotation.
  int findLineCenterAndLevel(const Point& point);

  float getAngle() const { return m_angle; }
  unsigned getLineSum() const { return m_lineSum; }

 private:
  bool isLine(int row, unsigned sum) const {
    return row >= 0 && row < m_image.getHeight() && sum >= getNPixelsToAssumeLine();
  }

  const Image& m_image;
  float m_angle = 0.0f;
  unsigned m_lineSum = 0;
};

}  // namespace varnok
