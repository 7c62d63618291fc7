// The page's 1-bit bitmap and grey image as recognition-library images. The
// record does not own either image; every conversion returns a new library
// image that the caller owns. In the black-and-white image ink is 0 and
// paper 255; the grey image keeps its byte values.
#pragma once

#include <memory>

#include "imaging/IMGSTRUCT.h"
#include "varnok/Image.h"

struct RecogImg {
  BITMAPINFO* bitmap = nullptr;  // bottom row first, rows padded to 32 bits
  IMGSTRUCT* grey = nullptr;     // one byte per pixel

  std::unique_ptr<varnok::Image> toVarnokImage() const;
  std::unique_ptr<varnok::Image> bwToVarnokImage() const;
  // A set bit is paper (255), a clear bit ink (0). Null for a bitmap whose
  // width or height is not positive.
  static std::unique_ptr<varnok::Image> toVarnokImage(const BITMAPINFO* bitmap);
  // A byte copy of the header, the two colour entries and the pixel rows.
  // An image-size field of 0 (legal for an uncompressed bitmap) is taken as
  // row bytes times rows.
  static std::shared_ptr<char[]> cloneBitmap(const BITMAPINFO* bitmap);
  // The bytes a clone of the bitmap holds.
  static size_t bitmapBytes(const BITMAPINFO* bitmap);
};

// The grey image copied row by row into a new library image.
std::unique_ptr<varnok::Image> convertImgToVarnokImage(const IMGSTRUCT* image);
