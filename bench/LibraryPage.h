// A corpus page as the recognition library's source image: the bi-level page
// (set bits are ink, rows bottom-up) drawn grey, ink 0 and paper 255, top row
// first.
#pragma once

#include <cstddef>
#include <memory>

#include "imaging/IMGSTRUCT.h"
#include "recognition/localizers/tests/PageInkBoxes.h"
#include "varnok/Image.h"

inline std::shared_ptr<varnok::Image> LibraryImageOfPage(const IMGSTRUCT* img, int w, int h) {
  return page_ink::LibraryImageOf(img, w, h);
}
