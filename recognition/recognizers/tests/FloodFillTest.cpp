// The scan-line fill against a pixel-by-pixel fill on random images of
// awkward widths, with and without an area and a size limit; corner
// contact; the three searches for an ink sample.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "recognition/recognizers/FloodFill.h"

namespace {

varnok::Image Blank(int w, int h) {
  varnok::Image img(w, h, varnok::Image::Grayscale8);
  img.fill(0xFFFFFFFFu);
  return img;
}
void Ink(varnok::Image& img, int x, int y) { *img.data(x, y, 0) = 0; }

// The 8-connected region of equal samples around the seed inside the area,
// pixel by pixel: its bounding rectangle.
varnok::Rect BruteFill(const varnok::Image& img, varnok::Point seed, const varnok::Rect& area) {
  const unsigned v = *img.data(seed.x, seed.y, 0);
  std::vector<bool> seen(size_t(img.getWidth() * img.getHeight()));
  std::vector<varnok::Point> todo{seed};
  seen[size_t(seed.y * img.getWidth() + seed.x)] = true;
  int l = seed.x, r = seed.x, t = seed.y, b = seed.y;
  while (!todo.empty()) {
    const varnok::Point p = todo.back();
    todo.pop_back();
    l = std::min(l, p.x), r = std::max(r, p.x), t = std::min(t, p.y), b = std::max(b, p.y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = p.x + dx, y = p.y + dy;
        if (!area.contains(x, y) || !img.contains(x, y) || seen[size_t(y * img.getWidth() + x)]) continue;
        if (*img.data(x, y, 0) != v) continue;
        seen[size_t(y * img.getWidth() + x)] = true;
        todo.push_back(varnok::Point(x, y));
      }
  }
  return varnok::Rect(l, t, r - l + 1, b - t + 1);
}

bool Same(const varnok::Rect& a, const varnok::Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

TEST(FloodFill, MatchesAPixelByPixelFillOnRandomImages) {
  std::mt19937 rng(79);
  for (int w : {1, 2, 7, 13, 31, 33, 65}) {
    for (int trial = 0; trial < 40; ++trial) {
      const int h = 1 + int(rng() % 40);
      varnok::Image img = Blank(w, h);
      const int density = 30 + int(rng() % 40);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (int(rng() % 100) < density) Ink(img, x, y);
      orkenna::FloodFill fill(img);
      varnok::Rect area(0, 0, w, h);
      const bool withArea = trial % 3 == 1;
      if (withArea) {
        area.x = int(rng() % unsigned(w)), area.y = int(rng() % unsigned(h));
        area.width = 1 + int(rng() % unsigned(w - area.x)), area.height = 1 + int(rng() % unsigned(h - area.y));
      }
      const bool limited = trial % 3 == 2;
      fill.sizeLimit = limited ? CSize(1 + int(rng() % unsigned(w)), 1 + int(rng() % unsigned(h))) : CSize(0, 0);
      const varnok::Point seed(area.x + int(rng() % unsigned(area.width)), area.y + int(rng() % unsigned(area.height)));
      SCOPED_TRACE(testing::Message() << "width " << w << " height " << h << " trial " << trial);
      varnok::Rect want = BruteFill(img, seed, area);
      if (limited && (want.width > fill.sizeLimit.cx || want.height > fill.sizeLimit.cy)) want = varnok::Rect();
      const varnok::Rect got = fill.run(seed, withArea ? &area : nullptr);
      EXPECT_TRUE(Same(got, want)) << got.toString() << " against " << want.toString();
    }
  }
}

TEST(FloodFill, CornersPaperAndSizeLimit) {
  varnok::Image img = Blank(20, 10);
  Ink(img, 3, 3), Ink(img, 4, 4), Ink(img, 5, 5);  // a diagonal touching at corners
  for (int x = 10; x < 16; ++x) Ink(img, x, 7);      // a bar 6 wide
  orkenna::FloodFill fill(img);
  EXPECT_TRUE(Same(fill.run(varnok::Point(3, 3), nullptr), varnok::Rect(3, 3, 3, 3)));
  // A seed on paper fills the paper round it.
  EXPECT_TRUE(Same(fill.run(varnok::Point(0, 0), nullptr), varnok::Rect(0, 0, 20, 10)));
  // The area cuts the region.
  const varnok::Rect area(12, 0, 8, 10);
  EXPECT_TRUE(Same(fill.run(varnok::Point(13, 7), &area), varnok::Rect(12, 7, 4, 1)));
  fill.sizeLimit = CSize(5, 5);
  EXPECT_TRUE(Same(fill.run(varnok::Point(10, 7), nullptr), varnok::Rect()));
  fill.sizeLimit = CSize(6, 5);
  EXPECT_TRUE(Same(fill.run(varnok::Point(10, 7), nullptr), varnok::Rect(10, 7, 6, 1)));
}

TEST(FloodFill, InkSearches) {
  varnok::Image img = Blank(60, 20);
  Ink(img, 40, 6), Ink(img, 12, 9), Ink(img, 30, 15);
  using orkenna::FloodFill;
  const varnok::Rect all(0, 0, 60, 20);
  EXPECT_EQ(FloodFill::FindBlackPointFromTop(img, all), varnok::Point(40, 6));
  EXPECT_EQ(FloodFill::FindBlackPointFromBottom(img, all), varnok::Point(30, 15));
  EXPECT_EQ(FloodFill::FindBlackPointFromTop(img, varnok::Rect(0, 0, 10, 20)), varnok::Point(-1, -1));
  // The spiral finds ink near the middle ...
  EXPECT_EQ(FloodFill::FindBlackPointFromCenter(img, varnok::Rect(24, 9, 12, 12)), varnok::Point(30, 15));
  // ... but leaves a flat rectangle through its top or bottom before
  // reaching ink 10 columns from its middle.
  varnok::Image flat = Blank(60, 20);
  Ink(flat, 29, 10);
  EXPECT_EQ(FloodFill::FindBlackPointFromCenter(flat, varnok::Rect(0, 8, 40, 4)), varnok::Point(-1, -1));
}
