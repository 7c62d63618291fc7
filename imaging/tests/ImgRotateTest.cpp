// Rotation, the transform it records, skew measurement and deskew.
#include <algorithm>
#include <cmath>
#include <functional>

#include "imaging/ImgConvert.h"
#include "imaging/tests/ImgTestUtil.h"

using namespace imgtest;

namespace {

// Checks that pages turn the right way, that the recorded transform matches where the ink went,
// and that skew is measured and removed. The first half uses drawn pages with known geometry:
// scattered ink, blobs and slanted line groups. The second half rebuilds the rotation and the skew
// criterion from per-pixel formulas and asks for identical results on random ink. Angles are in
// degrees in the calls but in radians in the image's recorded transform, and rows count downwards
// throughout.
const double kPi = 3.14159265358979323846;

// A page with an asymmetric scatter of ink.
void Scatter(IMGSTRUCT* img, int type, int w, int h) {
  // The last column is all ink, so a turn that loses or shifts the page edge can't pass unnoticed.
  MakeImg(img, type, w, h, type == IMG_GRAY ? 255 : 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x * 5 + y * 3 + x * y) % 7 == 0 || x == w - 1) SetPx(img, x, y, type == IMG_GRAY ? (x + y) % 200 : 1);
}

// Staff-like groups of lines across the page, descending to the right by the
// angle (degrees, rows counted downwards), two pixels thick.
void SkewedLines(IMGSTRUCT* img, int type, int w, int h, double angle) {
  int white = type == IMG_GRAY ? 255 : 0, ink = type == IMG_GRAY ? 0 : 1;
  MakeImg(img, type, w, h, (BYTE)white);
  double t = std::tan(angle * kPi / 180);
  // A group starts while its offset plus 80 is below h - 40. A page 400 high gets four groups, the
  // last at offset 270, since 350 is below 360.
  for (int group = 0; group * 90 + 80 < h - 40; ++group)
    for (int line = 0; line < 5; ++line) {
      double y0 = 60 + group * 90 + line * 12;
      for (int x = w / 10; x < w - w / 10; ++x) {
        // The slant pivots on the middle column, so a line's height there doesn't depend on the
        // angle. At 1.5 degrees on a 600 wide page, the first line starts at x = 60 with y = 60 -
        // 240 * 0.0262, about 54.
        int y = (int)std::lround(y0 + (x - w / 2) * t);
        for (int k = 0; k < 2; ++k)
          if (y + k >= 0 && y + k < h) SetPx(img, x, y + k, ink);
      }
    }
}

// Centre of the ink (black bits, or grey levels below 128).
void InkCentre(const IMGSTRUCT* img, double* cx, double* cy) {
  double sx = 0, sy = 0, n = 0;
  bool bilevel = GetBitCount(img) == 1;
  for (int y = 0; y < GetHeight(img); ++y)
    for (int x = 0; x < GetWidth(img); ++x)
      if (bilevel ? Px(img, x, y) == 1 : Px(img, x, y) < 128) sx += x, sy += y, ++n;
  // A failed ASSERT leaves just this helper and the outputs stay unset, which is why callers start
  // them at 0.
  ASSERT_GT(n, 0);
  *cx = sx / n;
  *cy = sy / n;
}

}  // namespace

TEST(Rotate, QuarterAndHalfTurnsMoveEveryPixel) {
  // A positive angle turns counter-clockwise: at 90 the top right pixel (12, 0) of a 13 wide page
  // lands at (0, 0). Width 13 leaves part of a byte unused and width 16 fills its bytes exactly.
  struct Case {
    double angle;
    int width;
    // Where source (x, y) of a w x h image lands.
    std::function<void(int, int, int, int, int*, int*)> to;
  } cases[] = {
      {90, 13, [](int x, int y, int w, int, int* c, int* r) { *c = y, *r = w - 1 - x; }},
      {-90, 13, [](int x, int y, int, int h, int* c, int* r) { *c = h - 1 - y, *r = x; }},
      {270, 13, [](int x, int y, int, int h, int* c, int* r) { *c = h - 1 - y, *r = x; }},
      {180, 13, [](int x, int y, int w, int h, int* c, int* r) { *c = w - 1 - x, *r = h - 1 - y; }},
      {-180, 16, [](int x, int y, int w, int h, int* c, int* r) { *c = w - 1 - x, *r = h - 1 - y; }},
  };
  for (int type : {IMG_BINARY, IMG_GRAY}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "type " << type << " angle " << c.angle << " width " << c.width);
      OwnedImg src, dst;
      Scatter(src.get(), type, c.width, 5);
      ASSERT_EQ(Rotate(dst.get(), src.get(), c.angle, 1), 0);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < c.width; ++x) {
          int col, row;
          c.to(x, y, c.width, 5, &col, &row);
          ASSERT_EQ(Px(dst.get(), col, row), Px(src.get(), x, y)) << x << "," << y;
        }
    }
  }
}

TEST(Rotate, QuarterTurnsRecordTheirTransform) {
  OwnedImg src, left, back;
  Scatter(src.get(), IMG_BINARY, 13, 5);
  ASSERT_EQ(Rotate(left.get(), src.get(), -90, 1), 0);
  // The recorded transform is x' = cos a * x + sin a * y + originX and y' = -sin a * x + cos a * y
  // + originY. With a = -pi / 2 this gives x' = 5 - y and y' = x, so originX is the source height.
  EXPECT_DOUBLE_EQ(left.img.angle, -kPi / 2);
  EXPECT_DOUBLE_EQ(left.img.originX, 5);
  EXPECT_DOUBLE_EQ(left.img.originY, 0);
  // Turning back adds to the transform already recorded and must cancel it. The origins are
  // compared with a tolerance because the cosine of pi / 2 is not exactly 0 in floating point.
  ASSERT_EQ(Rotate(back.get(), left.get(), 90, 1), 0);
  EXPECT_DOUBLE_EQ(back.img.angle, 0);
  EXPECT_NEAR(back.img.originX, 0, 1e-9);
  EXPECT_NEAR(back.img.originY, 0, 1e-9);
  EXPECT_TRUE(SamePixels(back.get(), src.get()));
  OwnedImg up;
  ASSERT_EQ(Rotate(up.get(), src.get(), 90, 1), 0);
  // For +90 the formula gives y' = 13 - x, so here the source width goes into originY.
  EXPECT_DOUBLE_EQ(up.img.originY, 13);
}

TEST(Rotate, TransformMapsSourcePointsOntoTheirInk) {
  // A small blob off centre: for every path, the recorded transform must
  // send the blob's centre to where its ink landed.
  struct Case {
    int type;
    double angle;
    int whiteFill;
  } cases[] = {{IMG_BINARY, 90, 1}, {IMG_BINARY, -90, 1}, {IMG_BINARY, 180, 1}, {IMG_BINARY, 10, 1},
               {IMG_BINARY, 10, 0}, {IMG_GRAY, 10, 1},    {IMG_GRAY, -25, 0},   {IMG_GRAY, 90, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " angle " << c.angle << " fill " << c.whiteFill);
    // Without white fill the corners are black: the blob is then a white one
    // on a black page, and the white pixels are measured.
    bool whiteBlob = !c.whiteFill;
    BYTE paper = c.type == IMG_GRAY ? (whiteBlob ? 0 : 255) : (whiteBlob ? 0xFF : 0);
    int ink = c.type == IMG_GRAY ? (whiteBlob ? 255 : 0) : (whiteBlob ? 0 : 1);
    OwnedImg src, dst;
    MakeImg(src.get(), c.type, 60, 40, paper);
    // The blob covers columns 44 to 46 and rows 8 to 10. Measured from pixel edges, its centre is
    // (45.5, 9.5).
    for (int y = 8; y < 11; ++y)
      for (int x = 44; x < 47; ++x) SetPx(src.get(), x, y, ink);
    ASSERT_EQ(Rotate(dst.get(), src.get(), c.angle, c.whiteFill), 0);
    // InkCentre measures dark pixels, so a white blob has to be made dark first; the black corners
    // turn white at the same time and drop out.
    if (whiteBlob) Invert(dst.get());
    double px = 45.5, py = 9.5;  // the blob's centre
    double a = dst.img.angle, co = std::cos(a), si = std::sin(a);
    double ex = co * px + si * py + dst.img.originX, ey = -si * px + co * py + dst.img.originY;
    double cx = 0, cy = 0;
    InkCentre(dst.get(), &cx, &cy);
    // InkCentre averages pixel indices, while the transform works from pixel edges, so half a
    // pixel is added before comparing.
    EXPECT_NEAR(cx + 0.5, ex, 1.5);
    EXPECT_NEAR(cy + 0.5, ey, 1.5);
  }
}

TEST(Rotate, GreyAndBilevelTurnOppositeWaysExceptQuarterTurns) {
  auto centreRow = [](int type, double angle) {
    OwnedImg src, dst;
    MakeImg(src.get(), type, 101, 101, type == IMG_GRAY ? 255 : 0);
    // The blob's centre is about 39 columns right of the page centre. Ten degrees moves it by 39 *
    // sin 10, nearly 7 rows, and a quarter turn by all 39, well past the limits of 3 and 30 below.
    for (int y = 48; y < 53; ++y)
      for (int x = 85; x < 95; ++x) SetPx(src.get(), x, y, type == IMG_GRAY ? 0 : 1);  // right of centre
    EXPECT_EQ(Rotate(dst.get(), src.get(), angle, 1), 0);
    double cx = 0, cy = 0;
    InkCentre(dst.get(), &cx, &cy);
    // Rows count downwards, so a negative result means the blob went up.
    return cy - GetHeight(dst.get()) / 2.0;
  };
  EXPECT_LT(centreRow(IMG_BINARY, 10), -3);  // counter-clockwise: the blob rises
  EXPECT_GT(centreRow(IMG_GRAY, 10), 3);
  EXPECT_LT(centreRow(IMG_GRAY, 90), -30);
  EXPECT_LT(centreRow(IMG_BINARY, 90), -30);
}

TEST(Rotate, CornersAreFilledWhiteOrBlack) {
  OwnedImg grey;
  MakeImg(grey.get(), IMG_GRAY, 40, 40, 200);
  OwnedImg white, black;
  ASSERT_EQ(Rotate(white.get(), grey.get(), 45, 1), 0);
  ASSERT_EQ(Rotate(black.get(), grey.get(), 45, 0), 0);
  // The new width is 40 * cos 45 + 40 * sin 45 = 56.57, rounded to 57, which puts the centre near
  // (28, 28).
  EXPECT_EQ(GetWidth(white.get()), 57);
  EXPECT_EQ(Px(white.get(), 0, 0), 255);
  EXPECT_EQ(Px(black.get(), 0, 0), 0);
  EXPECT_EQ(Px(black.get(), 28, 28), 200);
  OwnedImg bw, bwBlack;
  MakeImg(bw.get(), IMG_BINARY, 40, 40);
  ASSERT_EQ(Rotate(bwBlack.get(), bw.get(), 45, 0), 0);
  // Black is 1 on a bilevel page and 0 on a grey one, so the same fill choice gives opposite pixel
  // values.
  EXPECT_EQ(Px(bwBlack.get(), 0, 0), 1);
  EXPECT_EQ(Px(bwBlack.get(), 28, 28), 0);
}

TEST(Rotate, TinyAnglesOfALargePage) {
  OwnedImg page;
  MakeImg(page.get(), IMG_BINARY, 2500, 3300);
  SetPx(page.get(), 1250, 1650, 1);
  OwnedImg same, turned;
  // An angle this small must give back the page pixel for pixel.
  ASSERT_EQ(Rotate(same.get(), page.get(), 0.004, 1), 0);
  EXPECT_EQ(GetWidth(same.get()), 2500);
  EXPECT_EQ(GetHeight(same.get()), 3300);
  EXPECT_TRUE(SamePixels(same.get(), page.get()));
  ASSERT_EQ(Rotate(turned.get(), page.get(), 0.01, 1), 0);
  // At 0.01 degrees the width grows by 3300 * 0.000175 = 0.58, which rounds up to one column. The
  // height grows by 2500 * 0.000175 = 0.44, which rounds away.
  EXPECT_EQ(GetWidth(turned.get()), 2501);
  EXPECT_EQ(GetHeight(turned.get()), 3300);
}

TEST(Rotate, RotateImgExchangesResolutionOnlyForRequestedQuarterTurns) {
  for (double angle : {90.0, -90.0, 270.0, 180.0}) {
    OwnedImg img;
    MakeImg(img.get(), IMG_BINARY, 20, 10);
    SetXres(img.get(), 300);
    SetYres(img.get(), 150);
    ASSERT_EQ(RotateImg(img.get(), angle), 0);
    // 270 swaps width and height as -90 does, yet the resolutions stay where they were: the
    // exchange goes by the angle asked for, not by the turn it amounts to.
    bool exchanged = angle == 90 || angle == -90;
    EXPECT_EQ(GetXres(img.get()), exchanged ? 150 : 300) << angle;
    EXPECT_EQ(GetWidth(img.get()), angle == 180 ? 20 : 10) << angle;
  }
}

TEST(Rotate, UnsupportedTypes) {
  OwnedImg colour, dst;
  MakeImg(colour.get(), IMG_COLOR24, 4, 4);
  WarningLog log(3);
  EXPECT_EQ(Rotate(dst.get(), colour.get(), 90, 1), IMG_ERR_UNSUPPORTED);
  EXPECT_TRUE(log.Has("Rotate: Image type not supported"));
  EXPECT_TRUE(log.Has("Rotate: Rotation d'image d'un angle = 90.000000"));
  EXPECT_EQ(RotateImg(colour.get(), 10), IMG_ERR_MEMORY);
  // -1000 stands for no measurement, since 0 is a valid skew.
  EXPECT_EQ(FindSkewing(colour.get()), -1000);
  EXPECT_TRUE(log.Has("Deskew: Works only with BINARY or GRAY images"));
  EXPECT_EQ(DeskewImg(colour.get()), IMG_ERR_MEMORY);
  // The refused in-place calls must leave the image with its own type.
  EXPECT_EQ(GetType(colour.get()), IMG_COLOR24);
  // Angle 0 is a plain copy, so it works even for a type that can't be turned.
  ASSERT_EQ(Rotate(dst.get(), colour.get(), 0, 1), 0);  // a copy of any type
}

// --- Skew

TEST(Skew, CriterionPrefersTheAngleThatStraightensTheLines) {
  OwnedImg page;
  SkewedLines(page.get(), IMG_BINARY, 600, 400, 0);
  ptimg pt{};
  ASSERT_EQ(img2ptimg(&pt, page.get()), 0);
  // The criterion is a cost: the lower value marks the better angle. These lines are level, so 0
  // has to beat both 2 and -1.
  EXPECT_LT(CalcCrit(&pt, 0), CalcCrit(&pt, 2));
  EXPECT_LT(CalcCrit(&pt, 0), CalcCrit(&pt, -1));
  FreePtimg(&pt);

  // All white, with junk in the bytes that pad the rows: no black pixels.
  OwnedImg blank;
  MakeImg(blank.get(), IMG_BINARY, 13, 3);
  // Row bits 13 to 15 are the three lowest of byte 1, and byte 3 lies wholly behind the last
  // column.
  GetLine(blank.get(), 1)[1] = 0x07;
  GetLine(blank.get(), 1)[3] = 0xFF;
  // A return of 1 means that no black pixel was found, and the point page is still handed to
  // FreePtimg afterwards.
  ASSERT_EQ(img2ptimg(&pt, blank.get()), 1);
  FreePtimg(&pt);
  EXPECT_EQ(FindSkewing(blank.get()), 0);
  int three = 3, five = 5;
  // A result of 1 for 3 against 5 puts the larger value first when used for sorting.
  EXPECT_EQ(intcompare(&three, &five), 1);  // decreasing order
  EXPECT_EQ(FMAX(2, 3), 3);
}

struct SkewCase {
  int type;
  int width, height;
  // In degrees, positive when the lines descend to the right; FindSkewing is expected to use the
  // same sign.
  double angle;
};

class Deskewing : public testing::TestWithParam<SkewCase> {};

TEST_P(Deskewing, MeasuresAndStraightensThePage) {
  const SkewCase& c = GetParam();
  OwnedImg page;
  SkewedLines(page.get(), c.type, c.width, c.height, c.angle);
  EXPECT_NEAR(FindSkewing(page.get()), c.angle, 0.1);
  ASSERT_EQ(DeskewImg(page.get()), 0);
  EXPECT_EQ(GetType(page.get()), c.type);
  // Measuring again catches a correction in the wrong direction, which would double the skew: 1.5
  // would become about 3.
  EXPECT_NEAR(FindSkewing(page.get()), 0, 0.1);
}

// Both signs are run for both types because Rotate turns grey and bilevel pages opposite ways at
// such angles, so deskewing has to choose its sign by type.
INSTANTIATE_TEST_SUITE_P(BilevelAndGrey, Deskewing,
                         testing::Values(SkewCase{IMG_BINARY, 600, 400, 1.5}, SkewCase{IMG_BINARY, 600, 400, -2.2},
                                         SkewCase{IMG_BINARY, 1400, 700, 1.2},  // halved before measuring
                                         SkewCase{IMG_GRAY, 600, 400, 1.5}, SkewCase{IMG_GRAY, 600, 400, -2.2}));

TEST(Skew, BlankPagesComeBackAsCopies) {
  for (int type : {IMG_BINARY, IMG_GRAY}) {
    OwnedImg blank, out;
    MakeImg(blank.get(), type, 300, 200, type == IMG_GRAY ? 255 : 0);
    // The user word shows that the copy brings over more than the pixels.
    blank.img.userWord = 9;
    EXPECT_EQ(FindSkewing(blank.get()), 0);
    ASSERT_EQ(Deskew(out.get(), blank.get()), 0);
    EXPECT_TRUE(SamePixels(out.get(), blank.get()));
    EXPECT_EQ(out.img.userWord, 9u);
  }
}

// --- The fast paths against per-pixel references

namespace {

// Degrees in a radian. The references divide by it; multiplying by kPi / 180 could round
// differently, and the results are compared exactly.
const double kDegrees = 57.29577951308232;

// A page of random ink: noise, runs along rows (as staff lines make) and
// empty rows.
void RandomInk(IMGSTRUCT* img, int type, int w, int h, unsigned seed) {
  MakeImg(img, type, w, h, type == IMG_GRAY ? 255 : 0);
  for (int y = 0; y < h; ++y) {
    // Rows 5, 16, 27 and so on stay empty.
    if (y % 11 == 5) continue;
    for (int x = 0; x < w; ++x) {
      // The generator relies on unsigned arithmetic wrapping around, and the same seed gives the
      // same page on each run. The draw is taken from the upper bits because the low bits of such
      // a generator repeat after short periods.
      seed = seed * 1103515245u + 12345u;
      unsigned r = seed >> 16;
      // Rows 2, 11, 20 and so on are solid from just after w / 8 to the right edge; elsewhere
      // about one pixel in five is ink.
      bool ink = y % 9 == 2 ? x > w / 8 : r % 5 == 0;
      // Grey ink stays at 127 or below, clearly apart from the 255 paper.
      if (ink) SetPx(img, x, y, type == IMG_GRAY ? (int)(r % 128) : 1);
    }
  }
}

// The criterion made the plain way: products per pixel, the bins sorted.
double ReferenceCriterion(const ptimg* pt, double angle) {
  int w = pt->width, h = pt->height, n = h;
  std::vector<int> bins;
  // Without a slant each row is its own bin, so the row counts can be used directly.
  if (angle == 0) {
    for (int y = 0; y < h; ++y) bins.push_back(pt->rows[y].count);
  } else {
    double c = std::cos(angle / kDegrees), s = std::sin(angle / kDegrees);
    // There are as many bins as the turned page has rows.
    n = (int)(std::fabs(w * s) + std::fabs(h * c) + 0.5);
    bins.assign((size_t)n, 0);
    for (int y = 0; y < h; ++y) {
      double dy = (y - h / 2.0) * c + n / 2.0;
      for (int i = 0; i < pt->rows[y].count; ++i) {
        // The conversion cuts towards zero, so a position between -1 and 0 still falls into bin 0.
        // Positions further out are dropped.
        int b = (int)(dy - (pt->rows[y].xs[i] - w / 2.0) * s);
        if (b >= 0 && b < n) ++bins[(size_t)b];
      }
    }
  }
  std::sort(bins.begin(), bins.end(), std::greater<int>());
  double num = 0, den = 0;
  // The fullest bin weighs most, and the first empty one ends the sum. With three bins {4, 2, 0}
  // the result is -(4 * 3 + 2 * 2) / (3 + 2) = -3.2, while {3, 3, 0} gives -3: ink gathered in
  // fewer rows scores lower.
  for (int i = 0; i < n && bins[(size_t)i] != 0; ++i) {
    num += (double)bins[(size_t)i] * (n - i);
    den += (double)(n - i);
  }
  // Without any ink both sums stay 0, and the division must be avoided.
  return den > 0 ? -num / den : 0;
}

// Rotation made the plain way, products per pixel: the forward mapping of
// black pixels (bilevel, white fill) or the inverse mapping.
void ReferenceRotate(const IMGSTRUCT* src, double angle, int whiteFill, IMGSTRUCT* dst) {
  int type = GetType(src), w = GetWidth(src), h = GetHeight(src);
  double c = std::cos(angle / kDegrees), s = std::sin(angle / kDegrees);
  int W = (int)(std::fabs(c) * w + std::fabs(s) * h + 0.5);
  int H = (int)(std::fabs(c) * h + std::fabs(s) * w + 0.5);
  MakeImg(dst, type, W, H);
  // Forward mapping sends each black pixel to one target pixel. Nothing fills target pixels that
  // no source pixel reaches, so they stay white as MakeImg left them.
  if (whiteFill && type == IMG_BINARY) {
    // The centres here are exact halves, while the inverse mapping below uses whole-number halves.
    // For a width of 61 that is 30.5 against 30, so the two can't share their centres.
    double hw = w / 2.0, hh = h / 2.0, HW = W / 2.0, HH = H / 2.0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (!Px(src, x, y)) continue;
        double dx = x - hw, dy = y - hh;
        int col = (int)(c * dx + s * dy + HW);
        int row = (int)(dy * c - dx * s + HH);
        if (col >= 0 && col < W && row >= 0 && row < H) SetPx(dst, col, row, 1);
      }
    return;
  }
  int W2 = W / 2, H2 = H / 2, w2 = w / 2, h2 = h / 2;
  for (int row = 0; row < H; ++row)
    for (int col = 0; col < W; ++col) {
      double X = col - W2, Y = row - H2;
      // For each target pixel the source position is worked backwards, so no gaps can appear.
      // Adding 0.5 before cutting rounds to the nearest pixel.
      int sx = (int)(c * X + s * Y + w2 + 0.5);
      int sy = (int)(c * Y + h2 + 0.5 - s * X);
      bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
      // Bilevel pages reach this point just with black fill, so outside counts as ink. The order
      // of the test also keeps Px from being called with a position off the page.
      if (type == IMG_BINARY) SetPx(dst, col, row, !inside || Px(src, sx, sy));
      else SetPx(dst, col, row, inside ? Px(src, sx, sy) : (whiteFill ? 255 : 0));
    }
}

}  // namespace

TEST(Skew, CountedOrderAndColumnProductsGiveTheSortedCriterion) {
  for (int w : {37, 200}) {
    OwnedImg page;
    // The width doubles as the seed, so the two pages differ in ink as well as in size.
    RandomInk(page.get(), IMG_BINARY, w, 150, (unsigned)w);
    ptimg pt{};
    ASSERT_EQ(img2ptimg(&pt, page.get()), 0);
    // The doubles must match exactly. The list has 0, which takes its own path, angles close to
    // it, both signs and a nearly vertical -89.
    for (double angle : {0.0, 0.01, -0.3, 0.8, 1.3, -2.7, 10.0, 45.0, -89.0})
      EXPECT_EQ(CalcCrit(&pt, angle), ReferenceCriterion(&pt, angle)) << w << " at " << angle;
    FreePtimg(&pt);
  }
}

TEST(Rotate, RowAndColumnProductsGiveThePerPixelRotation) {
  struct Case {
    int type, whiteFill;
  } cases[] = {{IMG_BINARY, 1}, {IMG_BINARY, 0}, {IMG_GRAY, 1}, {IMG_GRAY, 0}};
  for (const Case& c : cases)
    for (double angle : {0.7, -1.3, 12.5, -37.0, 135.0}) {
      OwnedImg page, fast, reference;
      // Both sides are odd, so a mix-up between exact and whole-number halves of the page moves
      // pixels.
      RandomInk(page.get(), c.type, 61, 43, 5);
      ASSERT_EQ(Rotate(fast.get(), page.get(), angle, c.whiteFill), 0);
      ReferenceRotate(page.get(), angle, c.whiteFill, reference.get());
      EXPECT_TRUE(SamePixels(fast.get(), reference.get()))
          << "type " << c.type << " fill " << c.whiteFill << " angle " << angle;
    }
}

TEST(Rotate, BlackRunsAcrossRowsAndEdgesGiveThePerPixelRotation) {
  // Wide pages whose long runs cross several target rows and run off the
  // page's edges; a few angles near the quarter turns.
  for (double angle : {0.3, 1.3, -2.9, 20.0, 89.5, -179.3}) {
    OwnedImg page, fast, reference;
    RandomInk(page.get(), IMG_BINARY, 333, 29, 17);
    // Row 0 lies on the page edge, so its run is the one most likely to leave the target or be cut
    // at its border.
    for (int x = 0; x < 333; ++x) SetPx(page.get(), x, 0, 1);  // a whole black row
    ASSERT_EQ(Rotate(fast.get(), page.get(), angle, 1), 0);
    ReferenceRotate(page.get(), angle, 1, reference.get());
    EXPECT_TRUE(SamePixels(fast.get(), reference.get())) << "angle " << angle;
  }
}

TEST(Skew, MeasuredFromRunsAsFromTheHalfSizedPointPage) {
  // The skew of a large bilevel page is measured on the page halved with
  // any black pixel of a 2 x 2 block kept; of a grey page on its cut at 127.
  struct Case {
    // The first two pages are over 1000 wide and over 100 high and are halved; the first has odd
    // sides. The 500 x 90 page is measured as it is.
    int type, width, height;
  } cases[] = {{IMG_BINARY, 1101, 203}, {IMG_BINARY, 1280, 130}, {IMG_GRAY, 300, 120}, {IMG_BINARY, 500, 90}};
  for (const Case& c : cases) {
    OwnedImg page;
    RandomInk(page.get(), c.type, c.width, c.height, (unsigned)c.width);
    OwnedImg half, cut;
    const IMGSTRUCT* measured = page.get();
    if (c.type == IMG_GRAY) {
      // The cut is strict, so grey ink of level 127 counts as paper here.
      ASSERT_EQ(GRAYToBINARY(cut.get(), page.get(), 127), 0);
      measured = cut.get();
    } else if (c.width > 1000 && c.height > 100) {
      ASSERT_EQ(BWHalfSizeToGrayscale(half.get(), page.get()), 0);
      // One black pixel in a block gives 191, which is below 250, and a white block gives 255.
      // Cutting at 250 therefore keeps any block with ink.
      ASSERT_EQ(GRAYToBINARY(cut.get(), half.get(), 250), 0);
      measured = cut.get();
    }
    ptimg pt{};
    ASSERT_EQ(img2ptimg(&pt, measured), 0);
    // Exact equality is asked for: both searches must see the same points, or a single different
    // criterion value could settle on another angle.
    EXPECT_EQ(FindSkewing(page.get()), SearchAngle(&pt)) << c.width << " x " << c.height;
    FreePtimg(&pt);
  }
}
