// IRunLengthImage: what the moments of a page region read of the page's
// run-length image: the vertical run of a column that holds a row. The
// recognition driver's run-length page image implements it; the OCR engine
// sits below the driver and reaches the page through this interface only.
#pragma once

class IRunLengthImage {
 public:
  virtual ~IRunLengthImage() = default;
  // For column x and the row held in y: the vertical run containing that
  // row; y becomes its first row and end the row after its last (clamped
  // to the image height). Returns 0 for an ink run, 1 for paper. For x
  // outside the image or y < 0: 1 with y = end = 0; for y at or below the
  // image height: 1 with y = end = the height.
  virtual int GetYSectionForPoint(int x, int& y, int& end) const = 0;
};
