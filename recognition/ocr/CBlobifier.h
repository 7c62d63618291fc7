// CBlobifier: cuts a one-bit image into its 8-connected components of ink.
//
// Blobify consumes the ink of the image it scans: every pixel of every
// component is cleared, the components larger than 350 x 250 pixels too,
// which are dropped. Each kept component becomes a CBlob with its box, its
// ink count and an image of its own holding its ink as clear bits on set
// background (other components inside the box do not show). Blobs come in
// the order in which a top-down, left-to-right scan meets their first pixel.
#pragma once

#include <vector>

#include "recognition/ocr/CBlob.h"
#include "recognition/ocr/CImage.h"

class CBlobifier {
 public:
  static constexpr int kMaxWidth = 350;
  static constexpr int kMaxHeight = 250;

  // A new vector owned by the caller (empty for a null image).
  std::vector<CBlob>* Blobify(CImage* img) const;
};
