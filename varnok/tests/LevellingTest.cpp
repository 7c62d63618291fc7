// Line search near a row, the band of rows a rotation can reach, and the
// levelling of a slightly rotated page.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "varnok/LevellingTask.h"
#include "varnok/LinesSearcher.h"

using namespace varnok;

namespace {

// A white image with the given number of dark pixels (from the left) per row,
// alternately 0 and 128 (the lightest dark value) unless solid.
std::unique_ptr<Image> rowsOfDarkPixels(int width, const std::vector<int>& darkPerRow, bool solid = false) {
  auto image = std::make_unique<Image>(width, int(darkPerRow.size()), Image::Grayscale8);
  image->fill(0xFFFFFF);
  for (int y = 0; y < image->getHeight(); ++y)
    for (int x = 0; x < darkPerRow[size_t(y)]; ++x) *image->data(x, y, 0) = x % 2 && !solid ? 128 : 0;
  return image;
}

// Draws a stroke of the given thickness through (width / 2, row), rising by
// `degrees` to the right (rows grow downwards), over the columns from to to - 1,
// from the exact geometry: a pixel is ink when its centre lies within half the
// thickness of the stroke's centre line.
void drawTilted(Image& page, int row, double thickness, double degrees, int from, int to) {
  const double slope = std::tan(degrees * M_PI / 180.0);
  for (int x = from; x < to; ++x) {
    const double centre = row - slope * (x - page.getWidth() / 2);
    for (int y = 0; y < page.getHeight(); ++y)
      if (std::fabs(y - centre) * std::cos(degrees * M_PI / 180.0) <= thickness / 2) *page.data(x, y, 0) = 0;
  }
}

// Staff lines of thickness 2 from margin to width - margin.
std::shared_ptr<Image> tiltedStaff(int width, int height, const std::vector<int>& rows, double degrees, int margin) {
  auto page = std::make_shared<Image>(width, height, Image::Grayscale8);
  page->fill(0xFFFFFF);
  for (int row : rows) drawTilted(*page, row, 2.0, degrees, margin, width - margin);
  return page;
}

}  // namespace

TEST(LinesSearcherTest, FindsTheCentreOfALineWithinTwoRows) {
  // Width 20: a row is a line from 10 dark pixels on.
  struct Case {
    const char* name;
    std::vector<int> dark;
    int row;
    int centre;
    unsigned lineSum;
  } cases[] = {
      {"thin line on the row", {0, 0, 0, 0, 0, 20, 0, 0, 0, 0}, 5, 5, 20},
      {"exactly half the width", {0, 0, 0, 0, 0, 10, 0, 0, 0, 0}, 5, 5, 10},
      {"one pixel short of half", {0, 0, 0, 3, 0, 9, 0, 0, 0, 0}, 5, -1, 9},
      {"two rows below", {0, 0, 0, 0, 0, 0, 0, 20, 0, 0}, 5, 7, 20},
      {"two rows above", {0, 0, 0, 20, 0, 0, 0, 0, 0, 0}, 5, 3, 20},
      // The line sum of a miss is the largest of the row and the rows two
      // above and below, not the sum of the line three rows away.
      {"three rows below", {0, 0, 0, 6, 0, 2, 0, 8, 20, 0}, 5, -1, 8},
      {"climbs to the darkest row", {0, 0, 0, 0, 12, 20, 15, 0, 0, 0}, 4, 5, 20},
      {"climbs up from below", {0, 0, 0, 0, 12, 20, 15, 0, 0, 0}, 6, 5, 20},
      {"climbs through a near row", {0, 0, 0, 0, 0, 0, 0, 12, 20, 0}, 5, 8, 20},
      {"row on the first row", {20, 0, 0, 0}, 0, 0, 20},
  };
  for (const Case& c : cases) {
    auto image = rowsOfDarkPixels(20, c.dark);
    LinesSearcher searcher(*image);
    EXPECT_EQ(c.centre, searcher.findLineCenter(c.row)) << c.name;
    EXPECT_EQ(c.lineSum, searcher.getLineSum()) << c.name;
  }
}

TEST(LinesSearcherTest, TheBandHoldsTheRowsARotationCanReach) {
  auto image = rowsOfDarkPixels(100, std::vector<int>(50, 0));
  struct Case {
    Point point;
    double angle;
    int height;
    int y;  // the point's row in the band
  } cases[] = {
      // tan(1.5 deg) x 70 = 1.83: one row either way.
      {Point(30, 20), 1.5, 3, 1},
      {Point(30, 20), -1.5, 3, 1},
      // tan(10 deg) x 50 = 8.8: clipped at the top.
      {Point(50, 3), 10.0, 12, 3},
      {Point(50, 47), 10.0, 11, 8},
      {Point(50, 25), 0.0, 1, 0},
  };
  for (const Case& c : cases) {
    Point p = c.point;
    std::shared_ptr<Image> band = LinesSearcher::computeSubimageRotatableByAngle(*image, c.angle, p);
    EXPECT_EQ(100, band->getWidth());
    EXPECT_EQ(c.height, band->getHeight()) << c.point.y << " " << c.angle;
    EXPECT_EQ(c.y, p.y) << c.point.y << " " << c.angle;
    EXPECT_EQ(c.point.x, p.x);
  }
}

TEST(LinesSearcherTest, EqualLineSumsChooseTheMostNegativeAngle) {
  // A narrow dark block: every tried rotation leaves the row through the point
  // fully dark.
  auto image = rowsOfDarkPixels(20, {20, 20, 20, 20, 20}, true);
  LinesSearcher searcher(*image);
  EXPECT_EQ(2, searcher.findLineCenterAndLevel(Point(10, 2)));
  EXPECT_FLOAT_EQ(-1.5f, searcher.getAngle());
  EXPECT_EQ(20u, searcher.getLineSum());
}

TEST(LevellingTaskTest, FindsASmallRotationAndLevelsThePage) {
  const int width = 1600, height = 300;
  const std::vector<int> staff = {130, 142, 154, 166, 178};
  for (double degrees : {0.7, -0.7}) {
    auto page = tiltedStaff(width, height, staff, degrees, 40);
    // A beam across the middle line makes the darkest row cross the middle of
    // the page.
    drawTilted(*page, staff[2], 7.0, degrees, 500, 1100);
    LinesSearcher searcher(*page);
    ASSERT_NE(-1, searcher.findLineCenterAndLevel(Point(width / 2, staff[2])));
    // Lines rising to the right are levelled by the positive (clockwise) angle.
    EXPECT_NEAR(degrees, searcher.getAngle(), 0.05) << degrees;

    LevellingTask task(page, nullptr);
    ASSERT_TRUE(task.run());
    std::shared_ptr<Image> levelled = task.getLevelledImage();
    ASSERT_TRUE(levelled);
    LinesSearcher after(*levelled);
    unsigned best = 0, before = 0;
    for (int y = 0; y < height; ++y) {
      best = std::max(best, after.computeScanlineSum(y, 128));
      before = std::max(before, searcher.computeScanlineSum(y, 128));
    }
    EXPECT_LT(before, unsigned(width / 2)) << "the tilted lines fill no row";
    EXPECT_GE(best, unsigned(width - 2 * 40 - 10)) << "a levelled line fills its row";
  }
}

TEST(LevellingTaskTest, APageWithoutALongEnoughLineIsNotLevelled) {
  // The darkest row has 45 % of the width, at every angle.
  auto page = std::make_shared<Image>(400, 60, Image::Grayscale8);
  page->fill(0xFFFFFF);
  drawTilted(*page, 30, 3.0, 0.0, 110, 290);
  LevellingTask task(page, nullptr);
  EXPECT_FALSE(task.run());
  EXPECT_FALSE(task.getLevelledImage());
}
