// The ink of an engraved corpus page as the leftover scan hands it on, for
// the tests that read marks off whole pages: the page as the recognition
// library's image, the ink rectangles of a region cut by its column and row
// profiles, and the setting that lets the dynamics localizer read pedal
// marks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "framework/foundation/CRect.h"
#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocDynamic.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "varnok/Image.h"

namespace page_ink {

// The page as the recognition library's image (ink 0, top row first).
inline std::shared_ptr<varnok::Image> LibraryImageOf(const IMGSTRUCT* img, int w, int h) {
  auto grey = std::make_shared<varnok::Image>(w, h, varnok::Image::Grayscale8);
  for (int y = 0; y < h; ++y) {
    const BYTE* row = img->bits + size_t(h - 1 - y) * img->rowSize;
    unsigned char* out = grey->data(0, y, 0);
    for (int x = 0; x < w; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
  }
  return grey;
}

// Segments of consecutive non-zero entries of a profile.
inline std::vector<std::pair<int, int>> NonZeroRuns(const std::vector<int16_t>& profile, int n) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < n;) {
    if (!profile[size_t(i)]) {
      ++i;
      continue;
    }
    int e = i;
    while (e < n && profile[size_t(e)]) ++e;
    out.emplace_back(i, e);
    i = e;
  }
  return out;
}

// The ink rectangles of a region: column pieces, then row pieces of each.
inline std::vector<CRect> InkBoxes(const CRLE& rle, const CRect& region, std::vector<int16_t>& buffer) {
  std::vector<CRect> out;
  if (region.Width() <= 0 || region.Height() <= 0) return out;
  int16_t lo, hi, mean;
  int32_t total = 0;
  const QZRECT q{int16_t(region.left), int16_t(region.top), int16_t(region.right), int16_t(region.bottom)};
  rle.GetVerticalProjection(&q, &lo, &hi, &mean, buffer.data(), rle.ColBuffer(), &total);
  for (const auto& [a, b] : NonZeroRuns(buffer, region.Width())) {
    const QZRECT c{int16_t(region.left + a), q.top, int16_t(region.left + b), q.bottom};
    rle.GetHorizontalProjection(&c, &lo, &hi, &mean, buffer.data(), rle.RowBuffer());
    for (const auto& [t, u] : NonZeroRuns(buffer, region.Height()))
      out.emplace_back(c.left, region.top + t, c.right, region.top + u);
  }
  return out;
}

// Pedal marks switched on for the dynamics localizer while it lives.
struct PedalMarksOn {
  PedalMarksOn() {
    owner.InitializeHiddenProperties(false);
    owner.CreateItem_bool(CLocDynamic::kPedalProperty, false, true);
    g_Properties.SetOwner(&owner);
  }
  ~PedalMarksOn() { g_Properties.SetOwner(nullptr); }
  PedalMarksOn(const PedalMarksOn&) = delete;
  PedalMarksOn& operator=(const PedalMarksOn&) = delete;
  IPropertiesOwner owner;
};

}  // namespace page_ink
