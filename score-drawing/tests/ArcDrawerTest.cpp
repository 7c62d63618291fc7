// Slurs and ties: the tapered band walked on screen, the filled outline of
// the printing context, and the rounding with a carried error.
#include <gtest/gtest.h>

#include "framework/drawing/CPen.h"
#include "framework/drawing/tests/DrawingCanvas.h"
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
