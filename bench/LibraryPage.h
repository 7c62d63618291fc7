// A corpus page as the recognition library's source image: the bi-level page
// (set bits are ink, rows bottom-up) drawn grey, ink 0 and paper 255, top row
// first.
#pragma once

#include <cstddef>
#include <memory>

#include "imaging/IMGSTRUCT.h"
#include "varnok/Image.h"

inline std::shared_ptr<varnok::Image> LibraryImageOfPage(const IMGSTRUCT* img, int w, int h) {
  auto grey = std::make_shared<varnok::Image>(w, h, varnok::Image::Grayscale8);
  for (int y = 0; y < h; ++y) {
    const BYTE* row = img->bits + size_t(h - 1 - y) * img->rowSize;
    unsigned char* out = grey->data(0, y, 0);
    for (int x = 0; x < w; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
  }
  return grey;
}
