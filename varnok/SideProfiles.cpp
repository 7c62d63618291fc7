/*
 * Measures how deep the background reaches into a box from each side, compares two such profiles
 * and resamples one to another length. Resampling goes through a picture of the profile, so the
 * image scaler does the interpolation and the ordinary measuring code reads the result back.
 */
#include "varnok/SideProfiles.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace varnok {
namespace detail {

namespace {

bool isBackground(const Image& image, int x, int y) { return *image.data(x, y, 0) == 255; }

}  // namespace

void SideProfiles::profile(const Image& image, const Rect& box, Side side, Profile& out) {
  const bool rows = side == Left || side == Right;
  const int count = rows ? box.height : box.width;
  const int depth = rows ? box.width : box.height;
  out.assign(static_cast<size_t>(std::max(count, 0)), 0);
  for (int i = 0; i < count; ++i) {
    int n = 0;
    while (n < depth) {
      int x = 0, y = 0;
      switch (side) {
        case Left: x = box.x + n; y = box.y + i; break;
        case Right: x = box.x + box.width - 1 - n; y = box.y + i; break;
        case Up: x = box.x + i; y = box.y + n; break;
        case Down: x = box.x + i; y = box.y + box.height - 1 - n; break;
      }
      if (!isBackground(image, x, y)) break;
      ++n;
    }
    out[static_cast<size_t>(i)] = n;
  }
}

int SideProfiles::norm(const Profile& a, const Profile& b) {
  // Entries read from a prototype file may be as large as an int: the sum
  // is kept in 64 bits and saturates at the largest int.
  int64_t sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::llabs(int64_t(a[i]) - b[i]);
  return static_cast<int>(std::min<int64_t>(sum, INT_MAX));
}

void SideProfiles::scaleProfile(const Profile& in, int newLength, Profile& out) {
  if (newLength <= 0) return;
  const int m = *std::max_element(in.begin(), in.end());
  // An all-zero profile would need an image of width 0, so its zeros are written directly.
  if (m == 0) {
    out.insert(out.end(), static_cast<size_t>(newLength), 0);
    return;
  }
  const int rows = static_cast<int>(in.size());
  Image drawn(m, rows, Image::Grayscale8);
  drawn.fill(0);
  // Each entry becomes a white bar ending at the right edge, the side from which rightProfile
  // counts. Entries 2 and 4 make an image 4 wide and 2 high; at length 4 the bars read back as
  // about 4, 4, 8 and 8.
  for (int i = 0; i < rows; ++i)
    for (int k = 0; k < in[static_cast<size_t>(i)]; ++k) *drawn.data(m - 1 - k, i, 0) = 255;
  std::unique_ptr<Image> scaled(drawn.scaleToHeight(newLength));
  const int w = scaled->getWidth();
  // Scaling can leave grey pixels, which profile would count as ink. Each row is made pure only up
  // to its first dark pixel from the right, as reading stops there.
  for (int y = 0; y < scaled->getHeight(); ++y)
    for (int x = w - 1; x >= 0; --x) {
      unsigned char* v = scaled->data(x, y, 0);
      if (*v >= 128) {
        *v = 255;
      } else {
        *v = 0;
        break;
      }
    }
  Profile scaledProfile;
  rightProfile(*scaled, Rect(0, 0, w, scaled->getHeight()), scaledProfile);
  out.insert(out.end(), scaledProfile.begin(), scaledProfile.end());
}

}  // namespace detail
}  // namespace varnok
