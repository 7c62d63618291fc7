// The run-length page against a brute-force reading of the same pixels, on
// random pages of awkward widths and densities, in both polarities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "recognition/driver/CRLE.h"
#include "framework/foundation/Win32Memory.h"
#include "varnok/Algorithm.h"
#include "varnok/HorLine.h"
#include "varnok/HorParlgrm.h"
#include "varnok/Line.h"
#include "varnok/Rect.h"
#include "varnok/VerLine.h"

namespace {

// A page of known pixels, stored as the recogniser reads it: rows
// bottom-up, padded to 32 bits (padding is paper).
struct Page {
  int w, h;
  std::vector<std::vector<bool>> ink;  // [y][x]
  TiffStruct head{};
  std::vector<BYTE> bits;
  int16_t coarse = 50, fine = 4;
  // Declared after head, coarse and fine because its initialiser uses them, and members are
  // initialised in the order of their declaration.
  CRLE rle{&head, coarse, fine};

  // The seed fixes the pixels, so a failing page can be made again. The same ink goes into the
  // `ink` grid, which the checks read, and into `bits`, which the run-length code reads.
  Page(int width, int height, double density, int polarity, unsigned seed) : w(width), h(height) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution black(density);
    ink.assign(size_t(h), std::vector<bool>(size_t(w)));
    for (auto& row : ink)
      for (size_t x = 0; x < row.size(); ++x) row[x] = black(rng);
    head.width = uint16_t(w);
    head.height = uint16_t(h);
    head.rowBytes = uint16_t(((w + 31) >> 5) * 4);
    head.byteSize = uint32_t(head.rowBytes) * uint32_t(h);
    head.polarity = int16_t(polarity);
    // With polarity 1 a set bit is paper, so the fill also makes the padding bits paper; left at
    // zero they would read as ink right of the page.
    bits.assign(head.byteSize, polarity ? 0xFF : 0x00);  // all paper
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (ink[size_t(y)][size_t(x)]) {
          // Row y is stored at h - 1 - y, and the highest bit of a byte is its leftmost pixel. For
          // x = 10 this is byte 1, bit 0x20.
          BYTE& b = bits[size_t(h - 1 - y) * head.rowBytes + size_t(x >> 3)];
          const BYTE bit = BYTE(0x80 >> (x & 7));
          b = polarity ? BYTE(b & ~bit) : BYTE(b | bit);
        }
  }
  void Set(int x, int y) {  // ink (the page is made with polarity 0)
    // Both copies must change together, and before RegenerateRLE is called, since the runs are
    // built from `bits` at that moment.
    ink[size_t(y)][size_t(x)] = true;
    bits[size_t(h - 1 - y) * head.rowBytes + size_t(x >> 3)] |= BYTE(0x80 >> (x & 7));
  }
  // Anything off the page reads as paper, so the brute-force loops may probe past an edge without
  // checks of their own.
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && ink[size_t(y)][size_t(x)]; }
  int Ink(int x0, int x1, int y0, int y1) const {  // [x0, x1) x [y0, y1)
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y);
    return n;
  }
};

// The pairs a line of `length` pixels must give.
std::vector<int16_t> Expected(int length, const std::function<bool(int)>& inkAt) {
  // Each ink run gives its first position and the position after its last. For a length of 8, ink
  // at 2 to 4 gives 2, 5, 8, 8; ink at 5 to 7 gives just 5, 8; a line of paper gives 8, 8.
  std::vector<int16_t> out;
  int p = 0;
  while (p < length) {
    if (!inkAt(p)) {
      ++p;
      continue;
    }
    int e = p;
    while (e < length && inkAt(e)) ++e;
    out.push_back(int16_t(p));
    out.push_back(int16_t(e));
    p = e;
  }
  // The closing pair is left out when the last run already ends at the line's length, so the list
  // ends with `length` either way.
  if (out.empty() || out.back() != length) {
    out.push_back(int16_t(length));
    out.push_back(int16_t(length));
  }
  return out;
}

// A record starts with eight values: its own size, the size of the record before it, its ink count
// and five zeros. The pairs follow. All sizes count int16 values, so a line of paper has size 10.
void CheckRecords(const Page& pg, bool rows) {
  const int lines = rows ? pg.h : pg.w;
  // A row is closed at its padded width and a column at the page height. On a page 33 pixels wide
  // the rows end at 64, so even a row of solid ink carries the extra pair 64, 64.
  const int length = rows ? pg.head.rowBytes * 8 : pg.h;
  int prev = 0;
  const int16_t* walk = rows ? pg.rle.GetRowPointer(0) : pg.rle.GetColPointer(0);
  for (int i = 0; i < lines; ++i) {
    const int16_t* r = rows ? pg.rle.GetRowPointer(i) : pg.rle.GetColPointer(i);
    // Stepping from record to record by size must land where the index points, which shows that
    // the records lie end to end in line order.
    ASSERT_EQ(r, walk) << "index entry of line " << i;
    auto inkAt = [&](int p) { return rows ? pg.At(p, i) : pg.At(i, p); };
    const auto pairs = Expected(length, inkAt);
    ASSERT_EQ(r[0], 8 + int(pairs.size())) << (rows ? "row " : "column ") << i;
    EXPECT_EQ(r[1], prev);
    int count = 0;
    for (int p = 0; p < length; ++p) count += inkAt(p);
    EXPECT_EQ(r[2], count);
    for (int k = 3; k < 8; ++k) EXPECT_EQ(r[k], 0);
    EXPECT_TRUE(std::equal(pairs.begin(), pairs.end(), r + 8)) << (rows ? "row " : "column ") << i;
    prev = r[0];
    walk = r + r[0];
  }
}

struct Case {
  int w, h;
  double density;
};

class RleBruteForce : public ::testing::TestWithParam<std::tuple<Case, int>> {};

TEST_P(RleBruteForce, AgreesWithThePixels) {
  const auto [c, polarity] = GetParam();
  // The seed comes from the size and density alone, so both polarities of a case hold the same
  // picture and must give the same records.
  Page pg(c.w, c.h, c.density, polarity, unsigned(c.w * 131 + c.h * 7 + int(c.density * 100)));
  ASSERT_TRUE(pg.rle.RegenerateRLE(&pg.head, pg.bits.data()));
  CheckRecords(pg, true);
  CheckRecords(pg, false);
  std::mt19937 rng(unsigned(c.w + c.h));
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<int16_t> proj(size_t(std::max(c.w, c.h)) + 8);
  for (int n = 0; n < 200; ++n) {
    // Ink of a part of a line.
    const int y = uni(0, c.h - 1), from = uni(-3, c.w + 3), to = uni(-3, c.w + 3);
    // The ends may lie up to 3 pixels off the page or be reversed. The count must cover only the
    // part on the page, and be 0 when `to` is not greater than `from`.
    EXPECT_EQ(CRLE::GetRowColProjection(from, to, pg.rle.GetRowPointer(y)),
              to > from ? pg.Ink(std::max(from, 0), std::min(to, c.w), y, y + 1) : 0);
    // The section holding a point, in a row and in a column.
    const int x = uni(-2, c.w + 1);
    // sx goes in as the point and comes back as the section's first column; ex becomes the column
    // after its last. The colour returned is 0 for ink and 1 for paper.
    int16_t sx = int16_t(x), ex = 0;
    const int colour = pg.rle.GetXSectionForPoint(&sx, &ex, y);
    if (x < 0 || x >= c.w) {
      EXPECT_EQ(colour, 1);
      // A point off the page gives an empty paper section at the nearer edge: 0, 0 on the left, or
      // the width twice on the right.
      EXPECT_EQ(sx, x < 0 ? 0 : c.w);
      EXPECT_EQ(ex, sx);
    } else {
      const bool b = pg.At(x, y);
      int s = x, e = x;
      while (s > 0 && pg.At(s - 1, y) == b) --s;
      while (e < c.w && pg.At(e, y) == b) ++e;
      EXPECT_EQ(colour, b ? 0 : 1) << x << "," << y;
      EXPECT_EQ(sx, s) << x << "," << y;
      // The last paper section ends at the page width, not at the padded width stored in the
      // record: 33, not 64, on a page 33 pixels wide.
      EXPECT_EQ(ex, e) << x << "," << y;
    }
    const int cx = uni(0, c.w - 1), cy = uni(-1, c.h);
    int16_t sy = int16_t(cy), ey = 0;
    const int ccol = pg.rle.GetYSectionForPoint(cx, &sy, &ey);
    if (cy >= 0 && cy < c.h) {
      const bool b = pg.At(cx, cy);
      int s = cy, e = cy;
      while (s > 0 && pg.At(cx, s - 1) == b) --s;
      while (e < c.h && pg.At(cx, e) == b) ++e;
      EXPECT_EQ(ccol, b ? 0 : 1);
      EXPECT_EQ(sy, s);
      EXPECT_EQ(ey, e);
    } else {
      // For a point above or below the page only the colour is checked; the section's ends are
      // left open here.
      EXPECT_EQ(ccol, 1);
    }
    // Projections of a rectangle on the page, both ways.
    const int l = uni(0, c.w - 1), r = uni(l + 1, c.w), t = uni(0, c.h - 1), b = uni(t + 1, c.h);
    // Right and bottom are exclusive and at least one past left and top, so the rectangle is never
    // empty and the mean below has a divisor.
    const QZRECT q = {int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
    int16_t mn, mx, mean;
    // No sum of ink can be -1, so a total that was never written would show.
    int32_t total = -1;
    pg.rle.GetHorizontalProjection(&q, &mn, &mx, &mean, proj.data(), pg.rle.RowBuffer());
    int lo = r - l, hi = 0, sum = 0;
    for (int yy = t; yy < b; ++yy) {
      const int v = pg.Ink(l, r, yy, yy + 1);
      EXPECT_EQ(proj[size_t(yy - t)], v);
      lo = std::min(lo, v), hi = std::max(hi, v), sum += v;
    }
    EXPECT_EQ(mn, lo);
    EXPECT_EQ(mx, hi);
    // The mean is rounded to the nearest whole number by adding half the row count first: 7 pixels
    // in 2 rows give (7 + 1) / 2 = 4.
    EXPECT_EQ(mean, (sum + (b - t) / 2) / (b - t));
    pg.rle.GetVerticalProjection(&q, &mn, &mx, &mean, proj.data(), pg.rle.ColBuffer(), &total);
    sum = 0;
    for (int xx = l; xx < r; ++xx) {
      EXPECT_EQ(proj[size_t(xx - l)], pg.Ink(xx, xx + 1, t, b));
      sum += pg.Ink(xx, xx + 1, t, b);
    }
    EXPECT_EQ(total, sum);
  }
}

// Nine sizes in two polarities make 18 tests. Widths 31, 32 and 33 lie around the 32-bit row
// boundary, and densities 0.0 and 1.0 give pages of only paper and only ink.
INSTANTIATE_TEST_SUITE_P(
    WidthsAndDensities, RleBruteForce,
    ::testing::Combine(::testing::Values(Case{1, 5, 0.5}, Case{7, 19, 0.3}, Case{31, 17, 0.05}, Case{32, 16, 0.5},
                                         Case{33, 33, 0.95}, Case{63, 9, 1.0}, Case{100, 40, 0.0},
                                         Case{257, 23, 0.5}, Case{1001, 3, 0.02}),
                       ::testing::Values(0, 1)),
    [](const ::testing::TestParamInfo<std::tuple<Case, int>>& info) {
      const Case& c = std::get<0>(info.param);
      // Names in gtest cannot hold a decimal point, so the density appears as a percentage, as in
      // w1h5ink50polarity0.
      return "w" + std::to_string(c.w) + "h" + std::to_string(c.h) + "ink" + std::to_string(int(c.density * 100)) +
             "polarity" + std::to_string(std::get<1>(info.param));
    });

TEST(Rle, AllPaperRowOfTwoBytes) {
  // Rows of two bytes, not padded to 32 bits: the converter has to step by rowBytes.
  TiffStruct head{16, 2, 2, 4, 1};
  const BYTE bits[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  HLOCAL h = nullptr;
  int16_t* buf = nullptr;
  DWORD bytes = 0;
  ASSERT_GT(CRLE::ConvertTIFFtoRLEHor(&head, bits, &h, &buf, &bytes), 0);
  int32_t off;
  std::memcpy(&off, buf, sizeof off);
  // The buffer begins with a 32-bit offset, counted in int16 values, to the first row's record.
  // That record is all paper and so 10 values long, which puts the second one 10 further on.
  const int16_t* second = buf + off + 10;
  const int16_t want[10] = {10, 10, 0, 0, 0, 0, 0, 0, 16, 16};
  EXPECT_TRUE(std::equal(want, want + 10, second));
  // The converter hands its memory block to the caller, who frees it; `second` points into that
  // block, so it is compared first.
  LocalFree(h);
}

TEST(Rle, RectangleOffThePageLeavesTheProjectionAlone) {
  Page pg(40, 30, 0.5, 0, 3);
  ASSERT_TRUE(pg.rle.RegenerateRLE(&pg.head, pg.bits.data()));
  std::vector<int16_t> proj(64, 7);
  int16_t mn = 1, mx = 1, mean = 1;
  // The right edge, 41, is one past the page's 40 columns. The rectangle is refused whole rather
  // than clipped: the result and the three statistics are 0, and the 7s in proj stay.
  const QZRECT q = {30, 0, 41, 10};
  EXPECT_EQ(pg.rle.GetHorizontalProjection(&q, &mn, &mx, &mean, proj.data(), pg.rle.RowBuffer()), 0);
  EXPECT_EQ(mn | mx | mean, 0);
  EXPECT_EQ(proj[0], 7);
  // varnok::Rect takes a width and a height, so this is the same rectangle: 30 + 11 = 41.
  EXPECT_EQ(pg.rle.GetProjectionBlackSum(varnok::Rect(30, 0, 11, 10), proj.data()), 0);
}

// Per column of a band, the ink of that column over the band's rows; a
// column whose band leaves the page counts 0 and says 0.
TEST(Rle, BandProjectionCountsColumnsOffThePageAsZero) {
  Page pg(60, 40, 0.5, 0, 11);
  ASSERT_TRUE(pg.rle.RegenerateRLE(&pg.head, pg.bits.data()));
  struct Band {
    int x1, y1, x2, y2, h;
  };
  // In turn: a falling band, a rising one, one that starts left of the page and too low, and one
  // that runs past the right edge.
  for (const Band b : {Band{3, 10, 50, 20, 5}, Band{0, 2, 59, 0, 3}, Band{-4, 36, 20, 30, 6}, Band{50, 3, 65, 0, 4}}) {
    varnok::HorParlgrm band;
    band.x1 = b.x1, band.y1 = b.y1, band.x2 = b.x2, band.y2 = b.y2, band.h = b.h;
    // Both end columns belong to a band, hence the + 1.
    std::vector<int16_t> proj(size_t(b.x2 - b.x1 + 1), 7);
    std::vector<int> ys(proj.size());
    // The top edge follows this line. All four bands are wider than they are tall, so every column
    // gets exactly one row.
    varnok::Algorithm::bresenhamLine(varnok::Point(b.x1, b.y1), varnok::Point(b.x2, b.y2),
                                     [&](int x, int y) { ys[size_t(x - b.x1)] = y; });
    int want = 0;
    for (size_t i = 0; i < proj.size(); ++i) {
      const int x = b.x1 + int(i), y = ys[i];
      // The whole height must fit. In the third band column 0 starts at row 35, and 35 + 6 = 41
      // exceeds 40, so it counts 0 although rows 35 to 39 are on the page.
      const bool on = x >= 0 && x < pg.w && y >= 0 && y + b.h <= pg.h;
      const int v = on ? pg.Ink(x, x + 1, y, y + b.h) : 0;
      want += v;
      // From here ys holds the expected count of each column instead of its row.
      ys[i] = v;
    }
    EXPECT_EQ(pg.rle.GetProjectionBlackSum(band, proj.data()), want);
    for (size_t i = 0; i < proj.size(); ++i) EXPECT_EQ(proj[i], ys[i]) << "column " << b.x1 + int(i);
  }
  varnok::HorParlgrm wide;
  wide.x1 = 0, wide.y1 = 0, wide.x2 = 10000, wide.y2 = 0, wide.h = 2;
  // A band of 10001 columns is refused with -1, which cannot be mistaken for a band without ink.
  EXPECT_EQ(pg.rle.GetProjectionBlackSum(wide, nullptr), -1);
}

TEST(Rle, LineFitCountsTheOriginAsAPoint) {
  Page pg(8, 8, 0.0, 0, 1);
  pg.fine = 1;
  const int16_t v[4] = {0, 3, 5, 7};
  float a = 0, b = 0, err = 0;
  // The points are (0, 0), (1, 3), (2, 5) and (3, 7). Their means are 1.5 and 3.75, the slope is
  // 11.5 / 5 = 2.3, and the intercept is 3.75 - 1.5 * 2.3 = 0.3.
  EXPECT_EQ(pg.rle.GetLineAppr(v, 4, &a, &b, &err), 4);
  EXPECT_NEAR(a, 2.3f, 1e-5);
  EXPECT_NEAR(b, 0.3f, 1e-5);
  const int16_t short_[4] = {0, 0, 5, 7};
  // With a 0 at index 1 there is no fit and the result is 0, although indices 2 and 3 still hold
  // values.
  EXPECT_EQ(pg.rle.GetLineAppr(short_, 4, &a, &b, &err), 0);
}

}  // namespace

namespace {

// Rectangle growing against the pixels: a column (row) is paper across
// when every pixel from the rectangle's top through its bottom (left
// through right) is paper.
TEST(Rle, RectangleGrowingAgreesWithThePixels) {
  for (const double density : {0.03, 0.3, 0.7}) {
    Page pg(61, 47, density, 1, unsigned(density * 1000));
    ASSERT_TRUE(pg.rle.RegenerateRLE(&pg.head, pg.bits.data()));
    std::mt19937 rng(7);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Bottom and right are inclusive in these two helpers, unlike in the projections above.
    auto colPaper = [&](int x, const QZRECT& r) {
      for (int y = r.top; y <= r.bottom; ++y)
        if (pg.At(x, y)) return false;
      return true;
    };
    auto rowPaper = [&](int y, const QZRECT& r) {
      for (int x = r.left; x <= r.right; ++x)
        if (pg.At(x, y)) return false;
      return true;
    };
    for (int n = 0; n < 60; ++n) {
      const int l = uni(0, 55), t = uni(0, 40);
      const QZRECT start = {int16_t(l), int16_t(t), int16_t(l + uni(1, 5)), int16_t(t + uni(1, 5))};
      const int max = uni(4, 30);
      // The order of right, left, top, bottom matters: columns gained first widen the rows tested
      // afterwards, so another order could end in another rectangle. A side moves as long as the
      // next line holds any ink and the size, right - left or bottom - top, is below max.
      QZRECT want = start;
      while (want.right - want.left < max && want.right < pg.w - 1 && !colPaper(want.right + 1, want)) ++want.right;
      while (want.right - want.left < max && want.left >= 1 && !colPaper(want.left - 1, want)) --want.left;
      while (want.bottom - want.top < max && want.top >= 1 && !rowPaper(want.top - 1, want)) --want.top;
      while (want.bottom - want.top < max && want.bottom < pg.h - 1 && !rowPaper(want.bottom + 1, want)) ++want.bottom;
      QZRECT got = start;
      // True means that both sizes ended below max; false means that at least one reached it.
      EXPECT_EQ(pg.rle.ImproveRectToMaxSize(got, max), want.right - want.left < max && want.bottom - want.top < max);
      EXPECT_EQ(std::tie(got.left, got.top, got.right, got.bottom), std::tie(want.left, want.top, want.right, want.bottom))
          << "density " << density << " case " << n;

      want = start;
      while (want.right < pg.w - 1 && !colPaper(want.right + 1, want)) ++want.right;
      while (want.left >= 1 && !colPaper(want.left - 1, want)) --want.left;
      got = start;
      pg.rle.ImproveRectHorizontal(got);
      EXPECT_EQ(std::tie(got.left, got.right), std::tie(want.left, want.right));

      // Down until a row is paper across, or its first ink piece from the
      // left is shorter than the gap and paper follows it past the right.
      const int gap = uni(1, 6);
      want = start;
      while (want.bottom < pg.h - 1) {
        const int y = want.bottom + 1;
        if (rowPaper(y, want)) break;
        // The row is not paper across, so there is ink between left and right and this search ends
        // inside the rectangle. The piece is then followed back to its start, which may lie left
        // of the rectangle.
        int s = want.left;
        while (!pg.At(s, y)) ++s;       // the ink at or after left
        while (s > 0 && pg.At(s - 1, y)) --s;
        int e = s;
        while (e < pg.w && pg.At(e, y)) ++e;
        int pe = e;
        while (pe < pg.w && !pg.At(pe, y)) ++pe;
        // With a gap of 4 and right at 20, ink in columns 12 and 13 followed by paper up to 25
        // stops the growth: 2 < 4 and 25 > 20. A piece that reaches the page's right edge never
        // stops it.
        if (e - s < gap && pe > want.right && e < pg.w) break;
        ++want.bottom;
      }
      got = start;
      pg.rle.ImproveRectVerticalDown(got, gap);
      EXPECT_EQ(got.bottom, want.bottom) << "density " << density << " case " << n;
    }
  }
}

// The sections of a row inside spans against a walk over the pixels: each
// span is walked from the larger of its first column and the end of the
// section before, whole sections (which may begin left of the span) of the
// wanted colour are kept, and a full output ends the walk with false.
TEST(Rle, SectionsOfARowInsideSpansAgreeWithThePixels) {
  for (const int width : {1, 7, 33, 100}) {
    for (const double density : {0.2, 0.5, 0.8}) {
      Page pg(width, 12, density, 0, unsigned(width * 10 + density * 10));
      ASSERT_TRUE(pg.rle.RegenerateRLE(&pg.head, pg.bits.data()));
      std::mt19937 rng{unsigned(width)};
      for (int trial = 0; trial < 40; ++trial) {
        const int y = int(rng() % unsigned(pg.h));
        const int colour = int(rng() % 2);
        varnok::HorLine spans[4];
        const int n = 1 + int(rng() % 4);
        int from = 0;
        for (int i = 0; i < n; ++i) {
          // Spans come in order, and each starts no earlier than the last column of the one
          // before, so two neighbours may share a column.
          const int a = std::min(width - 1, from + int(rng() % 5));
          const int b = std::min(width - 1, a + int(rng() % 8));
          spans[i] = varnok::HorLine(a, b);
          from = b;
        }
        std::vector<varnok::HorLine> want;
        // Holds the column after the last section walked, so a section that reaches into two spans
        // is listed once. With a section 2-9 and spans 1-4 and 6-8, it becomes 10 and the second
        // span adds nothing.
        int previousEnd = -1;
        for (int i = 0; i < n; ++i)
          for (int x = std::max(spans[i].first, previousEnd); x <= spans[i].last;) {
            const bool ink = pg.At(x, y);
            int s = x, e = x + 1;
            while (s > 0 && pg.At(s - 1, y) == ink) --s;
            while (e < width && pg.At(e, y) == ink) ++e;
            // Colour 0 asks for ink and 1 for paper. A HorLine includes its last column, hence e -
            // 1.
            if (int(!ink) == colour) want.emplace_back(s, e - 1);
            previousEnd = x = e;
          }
        for (const int capacity : {50, 1}) {
          varnok::HorLine out[50];
          // On entry count is the room in the output, on return the number of sections written.
          // Exactly filling the output still counts as complete; only a further section makes the
          // result false.
          int count = capacity;
          const bool complete = pg.rle.GetAdjacentXSections(spans, n, y, out, &count, colour);
          const size_t kept = std::min(want.size(), size_t(capacity));
          EXPECT_EQ(complete, want.size() <= size_t(capacity)) << width << " " << trial;
          ASSERT_EQ(size_t(count), kept) << width << " " << trial;
          EXPECT_TRUE(std::equal(out, out + count, want.begin())) << width << " " << trial;
        }
      }
    }
  }
}

TEST(Rle, SectionsOfAColumnInsideSpans) {
  Page pg(4, 20, 0.0, 0, 1);
  // Column 2: ink at rows 2-3, 6-9 and 15.
  for (int y : {2, 3, 6, 7, 8, 9, 15}) pg.bits[size_t(pg.h - 1 - y) * pg.head.rowBytes] |= 0x20;
  // The ink was written straight into `bits`, so pg.ink still says paper everywhere and pg.At is
  // of no use in this test.
  ASSERT_TRUE(pg.rle.RegenerateRLE(&pg.head, pg.bits.data()));
  std::vector<varnok::VerLine> out;
  const std::vector<varnok::VerLine> spans = {varnok::VerLine(3, 7), varnok::VerLine(14, 14)};
  // Sections come back whole, even where they stick out of a span: 3-7 touches 2-3 and 6-9. Row 14
  // is paper, so the second span adds no ink.
  EXPECT_EQ(pg.rle.GetAdjacentYSections(spans, 2, out, nullptr, 0, false), 2);
  EXPECT_EQ(out, (std::vector<varnok::VerLine>{{2, 3}, {6, 9}}));
  out.clear();
  // With the last argument true, a section that only borders a span is taken too: row 15 lies next
  // to the span 14-14.
  pg.rle.GetAdjacentYSections(spans, 2, out, nullptr, 0, true);
  EXPECT_EQ(out, (std::vector<varnok::VerLine>{{2, 3}, {6, 9}, {15, 15}}));
  out.clear();
  // Starting at 7 with a height of 10, this covers rows 7 to 16 and limits what is returned. Paper
  // at 4-5 lies inside the first span but outside these rows, so it is missing.
  const varnok::Rect rows(0, 7, 4, 10);
  pg.rle.GetAdjacentYSections(spans, 2, out, &rows, 1, false);
  EXPECT_EQ(out, (std::vector<varnok::VerLine>{{10, 14}}));
  out.clear();
  pg.rle.GetAdjacentYSections({varnok::VerLine(0, 19)}, 2, out, &rows, 1, false);
  // The last paper section runs from 16 to 19 and is cut to 16, the last row of the rectangle.
  EXPECT_EQ(out, (std::vector<varnok::VerLine>{{10, 14}, {16, 16}}));
}

}  // namespace

namespace {

// A thick line rising a row every 100 columns is followed along its steps;
// a level line with a small break is bridged when the gap allows.
TEST(Rle, HorizontalLineIsFollowedAlongItsStepsAndOverGaps) {
  Page pg(800, 120, 0.0, 0, 1);
  for (int x = 100; x < 700; ++x)
    for (int t = 0; t < 3; ++t) {
      // The top row goes from 79 at x = 100 to 74 at x = 699. The second line, at rows 20 to 22,
      // lacks columns 520 to 522.
      pg.Set(x, 80 - x / 100 + t);
      if (x < 520 || x >= 523) pg.Set(x, 20 + t);
    }
  ASSERT_TRUE(pg.rle.RegenerateRLE(&pg.head, pg.bits.data()));
  struct Case {
    QZRECT search;
    int gap, left, leftY, right, rightY;
  };
  // The right end is the column after the last ink, so 700 for ink up to 699. The break of 3
  // columns ends the line at 520 with a gap of 0 and is crossed with a gap of 5. The last search
  // area holds no ink.
  for (const Case c : {Case{{350, 60, 450, 100}, 0, 100, 79, 700, 74}, Case{{350, 10, 450, 30}, 0, 100, 20, 520, 20},
                       Case{{350, 10, 450, 30}, 5, 100, 20, 700, 20}, Case{{10, 0, 90, 60}, 3, 0, 0, 0, 0}}) {
    tagQZPOINT l{1, 1}, r{1, 1};
    // The call returns true even when no line is found; only the points, set to 0, tell. They
    // start at 1 so that the zeros are seen to be written.
    EXPECT_TRUE(pg.rle.FindHorizontalLine(c.search, c.gap, &l, &r, nullptr));
    EXPECT_EQ(std::tie(l.x, r.x), std::make_tuple(c.left, c.right)) << "gap " << c.gap << " top " << c.search.top;
    EXPECT_NEAR(l.y, c.leftY, 2) << "gap " << c.gap << " top " << c.search.top;
    EXPECT_NEAR(r.y, c.rightY, 2) << "gap " << c.gap << " top " << c.search.top;
  }
}

}  // namespace

namespace {

// A stave window's columns: 100 crossing five lines of two rows, 10 on a
// barline of 30 rows.
TEST(Rle, ColumnHistogramsAndTheLineThickness) {
  const QZRECT r = {0, 0, 110, 40};
  std::vector<int16_t> proj(110, 10);
  for (int x = 50; x < 60; ++x) proj[size_t(x)] = 30;
  std::vector<int16_t> hist(40, -1);
  EXPECT_EQ(CRLE::GetVSimpleHist(&r, 0, 110, proj.data(), hist.data()), 0);
  // This histogram is cumulative: entry v counts the columns with at least v rows of ink. All 110
  // columns have 10 or more, and only the ten barline columns have 11 or more.
  EXPECT_EQ(hist[0], 110);
  EXPECT_EQ(hist[10], 110);
  EXPECT_EQ(hist[11], 10);
  EXPECT_EQ(hist[30], 10);
  EXPECT_EQ(hist[31], 0);
  std::vector<int16_t> rec(2000, 0);
  // Here each count is for exactly v rows, stored from index 8 behind the rectangle's four values,
  // and the result is the largest count: 100 columns of 10 rows.
  EXPECT_EQ(CRLE::GetVHistogram(&r, proj.data(), rec.data()), 100);
  EXPECT_EQ(std::vector<int16_t>(rec.begin(), rec.begin() + 4), (std::vector<int16_t>{0, 0, 110, 40}));
  EXPECT_EQ(rec[8 + 10], 100);
  EXPECT_EQ(rec[8 + 30], 10);
  rec[6] = 12;   // the line distance
  rec[7] = 100;  // the histogram's largest count
  // The 10 is the ink of a column across all five lines of two rows, not the thickness of a single
  // line.
  EXPECT_EQ(CRLE::GetLineThickness(rec.data()), 10);
}

}  // namespace

namespace {

// A stem-like column of ink: taken where it lies mostly inside the
// rectangle, refused where it mostly runs outside.
TEST(Rle, VerticalLineLiesMoreInsideThanOutside) {
  Page pg(60, 200, 0.0, 0, 1);
  for (int y = 40; y < 160; ++y)
    for (int t = 0; t < 2; ++t) pg.Set(30 + t, y);
  ASSERT_TRUE(pg.rle.RegenerateRLE(&pg.head, pg.bits.data()));
  struct Case {
    QZRECT search;
    int top, bottom;
  };
  // Of the stem's 120 rows the five rectangles hold 40, 115, 20, 10 and 5. The first two return
  // the whole stem, 40 to 160, beyond the rectangle's own edges; the others return zeros.
  for (const Case c : {Case{{20, 60, 40, 100}, 40, 160}, Case{{20, 45, 40, 170}, 40, 160},
                       Case{{20, 20, 40, 60}, 0, 0}, Case{{20, 150, 40, 190}, 0, 0}, Case{{20, 10, 40, 45}, 0, 0}}) {
    tagQZPOINT a{1, 1}, b{1, 1};
    EXPECT_TRUE(pg.rle.FindVerticalLine(c.search, 0, &a, &b, nullptr));
    EXPECT_EQ(std::tie(a.y, b.y), std::make_tuple(c.top, c.bottom)) << c.search.top;
    // The column is checked only where a stem was found; it is the left one of the stem's two
    // columns.
    if (c.bottom) {
      EXPECT_EQ(a.x, 30);
    }
  }
}

}  // namespace
