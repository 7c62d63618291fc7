// Following a staff line column by column in the run-length page: level
// and rising lines, a line interrupted by a one-row gap, and the look-up
// of the segments under a column range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/recognizers/StaffLinesLocalizer.h"

namespace {

// A 1-bit page, ink as 1-bits, rows bottom-up as the run-length form reads
// them.
struct Bitmap {
  int w, h;
  std::vector<BYTE> bits;
  Bitmap(int width, int height) : w(width), h(height), bits(size_t(RowBytes()) * size_t(height)) {}
  int RowBytes() const { return ((w + 31) >> 5) * 4; }
  void Set(int x, int y, bool ink = true) {
    BYTE& b = bits[size_t(h - 1 - y) * size_t(RowBytes()) + size_t(x >> 3)];
    if (ink) b |= BYTE(0x80 >> (x & 7));
    else b &= BYTE(~(0x80 >> (x & 7)));
  }
  void Fill(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y);
  }
  bool LoadImageOnly(CRecogRoutines& rr) {
    rr.m_page = {uint16_t(w), uint16_t(h), uint16_t(RowBytes()), uint32_t(RowBytes() * h), 0};
    rr.SetResolution(300);
    return rr.m_rle.RegenerateRLE(&rr.m_page, bits.data());
  }
};

std::vector<varnok::Rect> Follow(Bitmap& page, std::vector<std::pair<int, int>> points, int maxThickness) {
  CRecogRoutines rr;
  EXPECT_TRUE(page.LoadImageOnly(rr));
  std::vector<varnok::Rect> out;
  StaffLinesLocalizer::findAndInsertLine(rr.m_rle, page.h, points, maxThickness, out);
  return out;
}

}  // namespace

TEST(StaffLines, LevelAndRisingLines) {
  Bitmap page(100, 40);
  page.Fill(0, 10, 100, 12);
  const auto level = Follow(page, {{5, 10}, {60, 10}}, 4);
  ASSERT_EQ(level.size(), 55u);  // the last point's column is not visited
  for (size_t i = 0; i < level.size(); ++i) {
    EXPECT_EQ(level[i].x, 5 + int(i));
    EXPECT_EQ(level[i].y, 10);
    EXPECT_EQ(level[i].height, 2);
  }
  // A line rising 3 rows over 10 columns, one row thick.
  Bitmap rising(40, 40);
  const int rows[10] = {20, 20, 20, 19, 19, 19, 18, 18, 18, 17};
  for (int x = 0; x < 10; ++x) rising.Set(x, rows[x]);
  const auto up = Follow(rising, {{0, 20}, {10, 17}}, 4);
  ASSERT_EQ(up.size(), 10u);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(up[size_t(x)].y, rows[x]);
    if (x > 0) { EXPECT_LE(std::abs(up[size_t(x)].y - up[size_t(x - 1)].y), 1); }
  }
}

TEST(StaffLines, GapsTakeTheNearerThinRun) {
  Bitmap page(60, 40);
  page.Fill(0, 10, 60, 13);  // three rows thick
  page.Set(30, 11, false);     // a one-row gap: the thinner, nearer run above
  page.Fill(40, 0, 41, 40);    // a column of ink through the line ...
  page.Set(40, 11, false);     // ... broken at the line: both runs too thick
  const auto segs = Follow(page, {{0, 11}, {50, 11}}, 4);
  bool saw30 = false, saw40 = false;
  for (const varnok::Rect& r : segs) {
    if (r.x == 30) {
      saw30 = true;
      EXPECT_EQ(r.y, 10);
      EXPECT_EQ(r.height, 1);
    }
    saw40 = saw40 || r.x == 40;
  }
  EXPECT_TRUE(saw30);
  EXPECT_FALSE(saw40);
  EXPECT_EQ(segs.size(), 49u);
}

TEST(StaffLines, SegmentsUnderColumns) {
  std::vector<varnok::Rect> segs;
  for (int x : {2, 3, 4, 8, 9, 15}) segs.emplace_back(x, 5, 1, 2);
  struct Case {
    int x1, x2, first, last;
  } cases[] = {{0, 1, 0, 0}, {3, 8, 1, 3}, {5, 7, 3, 3}, {10, 20, 5, 5}, {16, 30, 0, -1}, {0, 100, 0, 5}};
  for (const Case& c : cases) {
    const auto part = StaffLinesLocalizer::getLinePart(segs, {c.x1, c.x2});
    EXPECT_EQ(part.first, c.first) << c.x1 << ".." << c.x2;
    EXPECT_EQ(part.second, c.last) << c.x1 << ".." << c.x2;
  }
}
