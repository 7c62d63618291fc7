// Slurs and ties: the tapered band walked on screen, the filled outline of
// the printing context, and the rounding with a carried error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/drawing/CPen.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "platform/graphics/Image.h"
#include "score-drawing/CArcDrawer.h"

namespace {

// The rows of dark pixels in one column: first and last, -1 when none.
std::pair<int, int> columnInk(DrawingCanvas& canvas, int x) {
  int first = -1, last = -1;
  for (int y = 0; y < canvas.height(); ++y)
    if (canvas.at(x, y).dark()) {
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

int inkCount(DrawingCanvas& canvas) {
  int n = 0;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) n += canvas.at(x, y).dark() ? 1 : 0;
  return n;
}

// A slur from (20, 100) to (220, 100), its middle at y 55.
CPoint g_slur[4] = {{20, 100}, {70, 40}, {170, 40}, {220, 100}};

}  // namespace

TEST(ArcDrawer, RoundingCarriesItsError) {
  double carry = 0;
  EXPECT_EQ(dround(2.5, &carry), 3);
  EXPECT_DOUBLE_EQ(carry, 0.5);
  carry = 0.5;
  EXPECT_EQ(dround(2.4, &carry), 3);
  EXPECT_NEAR(carry, 0.6, 1e-12);
  EXPECT_EQ(dround(2.4, nullptr), 2);
  EXPECT_EQ(dround(-2.7, nullptr), -2);  // between trunc and trunc + 1 only
}

TEST(ArcDrawer, AnArcEndingWhereItStartsDrawsNothing) {
  DrawingCanvas canvas(60, 60);
  CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
  canvas.dc().SelectObject(&pen);
  CPoint loop[4] = {{10, 30}, {20, 5}, {40, 5}, {10, 30}};
  CArcDrawer::Draw(&canvas.dc(), loop, 6, true);
  EXPECT_EQ(inkCount(canvas), 0);
}

TEST(ArcDrawer, TheScreenBandTapersFromThinEndsToFullThickness) {
  for (int thickness : {1, 4, 10}) {
    DrawingCanvas canvas(240, 140);
    CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
    canvas.dc().SelectObject(&pen);
    CArcDrawer::Draw(&canvas.dc(), g_slur, thickness, true);
    const auto middle = columnInk(canvas, 120);
    ASSERT_GE(middle.first, 0) << thickness;
    const int full = middle.second - middle.first + 1;
    EXPECT_NEAR(full, std::max(thickness, 1), 2) << thickness;
    EXPECT_NEAR((middle.first + middle.second) / 2.0, 55, 2) << thickness;
    if (thickness < 2) continue;  // a plain Bezier
    // No holes in the filled band: every column between the ends has ink.
    for (int x = 22; x < 219; ++x) EXPECT_GE(columnInk(canvas, x).first, 0) << x;
    EXPECT_TRUE(canvas.at(220, 100).dark() || canvas.at(219, 100).dark());  // reaches P3
    if (thickness == 10) {
      // Near the ends the band is about a third as thick (the column runs
      // across a slope there, so it reads a little more).
      const auto end = columnInk(canvas, 24);
      EXPECT_LE(end.second - end.first + 1, full * 7 / 10);
    }
  }
}

TEST(ArcDrawer, ThePrintingContextFillsAnOutlineRaisedAndLoweredByTheThickness) {
  DrawingCanvas canvas(240, 140);
  CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
  canvas.dc().SelectObject(&pen);
  canvas.dc().m_bPrinting = TRUE;
  CArcDrawer::Draw(&canvas.dc(), g_slur, 10, true);
  const auto middle = columnInk(canvas, 120);
  // Control points 10 up and 10 down part the two curves by 15 in the middle.
  EXPECT_NEAR(middle.second - middle.first + 1, 15, 2);
  EXPECT_NEAR((middle.first + middle.second) / 2.0, 55, 2);
}

// Slurs and ties of every kind drawn on screen look as they always have:
// the picture in data/ holds the bands as first drawn, and a new drawing may
// differ from it only along the anti-aliased edges. The new drawing is saved
// beside the tests for a person to compare.
TEST(ArcDrawer, TheScreenBandsMatchTheirReferencePicture) {
  struct Arc {
    CPoint p[4];
    int thickness;
    bool fill;
  } arcs[] = {
      {{{20, 100}, {70, 40}, {170, 40}, {220, 100}}, 10, true},   // long slur over
      {{{240, 20}, {250, 34}, {280, 34}, {300, 20}}, 3, true},    // short tie under
      {{{250, 60}, {290, 70}, {300, 120}, {260, 150}}, 6, true},  // steep, turning back
      {{{220, 180}, {180, 150}, {80, 150}, {30, 185}}, 4, true},  // drawn right to left
      {{{20, 130}, {40, 170}, {120, 175}, {150, 140}}, 8, false}, // edges only
      {{{160, 110}, {170, 100}, {190, 100}, {200, 110}}, 2, true},
  };
  DrawingCanvas canvas(320, 200);
  CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
  canvas.dc().SelectObject(&pen);
  for (Arc& a : arcs) CArcDrawer::Draw(&canvas.dc(), a.p, a.thickness, a.fill);
  canvas.Save(std::string(ORKENNA_BINARY_DIR) + "/arc-bands.png");

  plat::Image* reference = plat::Image::CreateFromPngFile(std::string(ORKENNA_TEST_DATA) + "/arc-bands.png", false);
  ASSERT_NE(reference, nullptr);
  ASSERT_EQ(reference->width(), canvas.width());
  ASSERT_EQ(reference->height(), canvas.height());
  std::vector<uint8_t> old(size_t(canvas.width()) * canvas.height() * 4);
  reference->copyPixels(old.data(), size_t(canvas.width()) * 4);
  reference->release();
  // Ink as darkness 0 to 255 (the pen is black, the sheet white).
  long oldInk = 0, newInk = 0;
  int inkPixels = 0, flipped = 0;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      const int before = 255 - old[(size_t(y) * canvas.width() + x) * 4];
      const int after = 255 - canvas.at(x, y).r;
      oldInk += before;
      newInk += after;
      inkPixels += before > 127 ? 1 : 0;
      // A pixel turned from ink to sheet or back, not merely shaded.
      if ((before > 127) != (after > 127) && std::abs(before - after) > 160) ++flipped;
    }
  ASSERT_GT(inkPixels, 1000);
  EXPECT_NEAR(double(newInk), double(oldInk), oldInk * 0.03);
  EXPECT_LE(flipped, inkPixels / 100) << "of " << inkPixels;
}
