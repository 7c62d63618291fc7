// The page's column runs as the moment calculator reads them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "recognition/driver/CRLE.h"
#include "recognition/ocr/IRunLengthImage.h"

// Passes column-run queries on to a CRLE held by reference, which must outlive this adapter.
class RleColumnRuns : public IRunLengthImage {
 public:
  explicit RleColumnRuns(const CRLE& rle) : m_rle(rle) {}
  int GetYSectionForPoint(int x, int& y, int& end) const override {
    // Clamped before narrowing to 16 bits, so 40000 goes in as 32000 instead of wrapping negative.
    int16_t a = int16_t(std::clamp(y, -1, 32000)), b = 0;
    const int colour = m_rle.GetYSectionForPoint(x, &a, &b);
    y = a;
    end = b;
    return colour;
  }

 private:
  const CRLE& m_rle;
};
