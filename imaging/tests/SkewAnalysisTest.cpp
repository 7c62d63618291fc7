// The skew and staff-spacing measurement on synthetic pages of known turn:
// staves of five lines drawn with a fixed fall per 100 columns, blank and
// thick-lined pages, and staves found only in a lower band.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "imaging/CGear.h"
#include "imaging/SkewAnalysis.h"

namespace {

// A white 1-bit page in the page object's polarity (1 = paper).
struct Page {
  Page(int rows, int columns) {
    img = CreateImg();
    AllocImgstruct(img, rows, columns, IMG_BINARY);
    for (int y = 0; y < rows; ++y) std::memset(GetLine(img, y), 0xFF, GetRowSize(img));
  }
  ~Page() { FreeImg(img); }
  void Ink(int x, int y) {
    if (y < 0 || y >= GetHeight(img) || x < 0 || x >= GetWidth(img)) return;
    GetLine(img, y)[x / 8] &= BYTE(~(0x80 >> (x % 8)));
  }
  // Staves of five lines `gap` rows apart, `thickness` rows thick, whose
  // top lines start at the rows given and fall `fall` rows every 100
  // columns to the right.
  void Staves(std::initializer_list<int> tops, int gap, int thickness, double fall) {
    for (int top : tops)
      for (int line = 0; line < 5; ++line)
        for (int x = 0; x < GetWidth(img); ++x) {
          const int y = top + line * gap + int(std::lround(x * fall / 100));
          for (int t = 0; t < thickness; ++t) Ink(x, y + t);
        }
  }
  IMGSTRUCT* img;
};

}  // namespace

TEST(SkewAnalysis, MeasuresTheTurnAndTheLineSpacingOfSyntheticPages) {
  struct Case {
    const char* what;
    double fall;                // rows per 100 columns
    std::initializer_list<int> tops;
    int thickness;
    int resolution;
    double angle;
    int spacing;
  } cases[] = {
      {"level", 0, {400, 700, 1000}, 3, 300, 0.0, 20},
      {"falling to the right", 1, {400, 700, 1000}, 3, 300, -0.5729, 20},
      {"rising to the right", -2, {400, 700, 1000}, 2, 300, 1.1457, 20},
      {"staves only below the first band", 1, {1500, 1800}, 3, 300, -0.5729, 20},
      {"lines too thick for staff lines", 1, {400, 900}, 80, 350, 0.0, -1},
      {"blank", 0, {}, 3, 300, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page page(2600, 2000);
    page.Staves(c.tops, 20, c.thickness, c.fall);
    int spacing = -7;
    const double angle = GetSkewAngle(&page.img, 1, spacing, c.resolution);
    if (c.angle == 0.0)
      EXPECT_EQ(angle, 0.0);
    else
      EXPECT_NEAR(angle, c.angle, 0.03);
    if (c.spacing >= 0) { EXPECT_EQ(spacing, c.spacing); }
    // Without the spacing asked for, it is left alone.
    int untouched = -7;
    EXPECT_EQ(GetSkewAngle(&page.img, 0, untouched, c.resolution), angle);
    EXPECT_EQ(untouched, -7);
  }
}

TEST(SkewAnalysis, TheNearestPointIsTheFirstOfEquals) {
  CPoint points[] = {{10, 50}, {20, 70}, {30, 30}, {40, 70}};
  struct Case {
    int y, count, distance, x;
  } cases[] = {{60, 4, 10, 10}, {72, 4, 2, 20}, {0, 4, 30, 30}, {0, 2, 50, 10}};
  for (const Case& c : cases) {
    CPoint p(0, c.y);
    EXPECT_EQ(GetMinPoint(points, c.count, p), c.distance) << c.y;
    EXPECT_EQ(p.x, c.x) << c.y;
  }
  CPoint kept(5, 5);
  EXPECT_GT(GetMinPoint(points, 0, kept), 1000);
  EXPECT_EQ(kept, CPoint(5, 5));
}

TEST(SkewAnalysis, ResolutionsInDotsPerInchAndTheSuggestion) {
  Page page(100, 100);
  SetXres_DPM(page.img, 11811);  // 300 and 600 dots per inch
  SetYres_DPM(page.img, 23622);
  EXPECT_EQ(CorrectResolution(&page.img), CPoint(300, 600));
  IMGSTRUCT* none = nullptr;
  EXPECT_EQ(CorrectResolution(&none), CPoint(0, 0));

  struct Case {
    int resolution, spacing, suggested;
  } cases[] = {{350, 23, 0}, {300, 12, 570}, {300, 19, 0}, {300, 18, 380}, {600, 10, 600}, {100, 40, 150},
               {300, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(SuggestedResolution(c.resolution, c.spacing), c.suggested) << c.resolution << " " << c.spacing;
}
