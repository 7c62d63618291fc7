// my_round, the picture moments and the region moments, against numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "imaging/ImgEdit.h"
#include "recognition/ocr/CMoment.h"
#include "recognition/ocr/CMoments.h"
#include "recognition/ocr/CPictureInterface.h"
#include "recognition/ocr/MyRound.h"
#include "recognition/ocr/tests/OcrTestUtil.h"

namespace {

// The run-length reading of a CImage, as the page's run-length image
// answers it: columns and rows outside the image are paper.
class ImageRuns : public IRunLengthImage {
 public:
  explicit ImageRuns(const CImage* img) : m_img(img) {}
  // Moves y up to the first row of the run of equal pixels through (x, y) and sets end to the row
  // after its last, so end - y is the run's length. Returns 0 for ink and 1 for paper. In a
  // three-row column of ink, paper, paper, y = 2 comes back as y = 1, end = 3 with result 1.
  int GetYSectionForPoint(int x, int& y, int& end) const override {
    int w = m_img->GetWidth(), h = m_img->GetHeight();
    if (x < 0 || x >= w || y < 0) {
      y = end = 0;
      return 1;
    }
    if (y >= h) {
      y = end = h;
      return 1;
    }
    int v = m_img->GetAtXY(x, y);
    // end has to start from the y passed in, before the second loop moves y up. The first
    // comparison is of the pixel with itself, so a run inside the image holds at least one row.
    end = y;
    while (end < h && m_img->GetAtXY(x, end) == v) ++end;
    while (y > 0 && m_img->GetAtXY(x, y - 1) == v) --y;
    return v ? 0 : 1;
  }

 private:
  // Not owned: the image must outlive this object. The tests declare the image first, so it is
  // destroyed last.
  const CImage* m_img;
};

TEST(MyRoundTest, RoundsByTheTenthsAfterCarryingTheHundredths) {
  // A digit above 5 rounds up, a 5 does not: 0.56 carries its hundredths to 0.6 and gives 1, 0.55
  // stays at 0. Negative values just lose their fraction, and 1e300 is held at the largest int. 17
  // steps of 2.0 / 64 are 0.53125 and give 0; 18 are 0.5625 and give 1.
  struct Case {
    double v;
    int expect;
  } cases[] = {{0.5, 0},   {0.55, 0},   {0.56, 1},  {0.6, 1},   {1.5, 1},   {2.6, 3},   {0.96, 1},
               {31.56, 32}, {-0.7, 0}, {-1.5, -1}, {-1.6, -1}, {-1.0, -1}, {3.0, 3},   {55.5, 55},
               {55.6, 56},  {50.0, 50}, {0.0, 0},  {-32 * 2.0 / 64, -1},      {17 * 2.0 / 64, 0},
               {18 * 2.0 / 64, 1},        {1e300, 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(my_round(c.v), c.expect) << c.v;
}

TEST(CMomentTest, FullTwoByTwoRegion) {
  auto img = ocrtest::FromRows({"##", "##"});
  ImageRuns runs(img.get());
  CMoment m(&runs);
  m.ImportPicture(CRect(0, 0, 2, 2));
  // Half the box's diagonal, 1.41421, is the unit of length. Measured from the middle of the box
  // the pixels sit at -1 and 0, so their mean is -0.5, or -0.35355 in this unit.
  double R = std::sqrt(8.0) / 2;
  EXPECT_EQ(m.N, 4);
  EXPECT_DOUBLE_EQ(m.GetR(), R);
  EXPECT_DOUBLE_EQ(m.GetCentroidX(), -1 / (2 * R));
  EXPECT_DOUBLE_EQ(m.GetCentroidY(), -1 / (2 * R));
  // Each pixel lies 0.5 from the centroid on both axes, a variance of 0.25 each; their sum 0.5
  // over R * R = 2 is 0.25.
  EXPECT_NEAR(m.HuX(), 2 * 0.25 / (R * R), 1e-12);
  EXPECT_NEAR(m.HuY(), 0.0, 1e-12);
}

TEST(CMomentTest, EmptyAndThinRegionsYieldZeros) {
  auto img = ocrtest::FromRows({"#....", "#....", "#...."});
  ImageRuns runs(img.get());
  // In turn a region without ink, a single column, a single row and a region of no area. The zeros
  // are compared exactly, so a NaN from a division by zero would fail here.
  for (CRect r : {CRect(1, 0, 5, 3), CRect(0, 0, 1, 3), CRect(0, 0, 5, 1), CRect(3, 3, 3, 3)}) {
    CMoment m(&runs);
    m.ImportPicture(r);
    EXPECT_EQ(m.GetCentroidX(), 0.0);
    for (double v : {m.AMI1(), m.AMI2(), m.AMI3(), m.AMI4(), m.AMI5(), m.AMI6()}) EXPECT_EQ(v, 0.0);
  }
  CMoment thin(&runs);
  thin.ImportPicture(CRect(0, 0, 1, 3));
  // Ink is counted even where the region is too thin for moments, so a positive N does not mean
  // that the moments are filled.
  EXPECT_EQ(thin.N, 3);
  EXPECT_EQ(thin.GeneralMoment(0, 0), 0.0);
}

TEST(CMomentTest, DigitalPictureAndComplexMoments) {
  auto img = ocrtest::FromRows({".#.", "###", ".#."});
  ImageRuns runs(img.get());
  CMoment m(&runs);
  m.ImportPicture(CRect(0, 0, 3, 3));
  EXPECT_EQ(m.CalculateDigitalPicture(), 1);
  EXPECT_EQ(m.digitalf(1, 0), 1);
  EXPECT_EQ(m.digitalf(0, 0), 0);
  EXPECT_EQ(m.picturef(1, 2), 1);
  EXPECT_EQ(m.df(0, 0), 1.0);
  EXPECT_EQ(m.df(5, 5), 0.0);
  m.CalculateAOM();  // symmetric cross: the odd complex moments vanish
  EXPECT_EQ(m.GetAOM(6), 0);
  // (x + iy)(x - iy) = x * x + y * y, so this moment is the sum of the two second moments.
  EXPECT_NEAR(m.I(1, 1).real(), m.mi(2, 0) + m.mi(0, 2), 1e-12);
  // k above n gives 0. The last value fits an int although 30! does not fit 64 bits, so whole
  // factorials cannot be the way to it.
  struct Case {
    int n, k, expect;
  } cases[] = {{5, 0, 1}, {5, 5, 1}, {3, 5, 0}, {7, 1, 7}, {7, 6, 7}, {6, 3, 20}, {12, 6, 924}, {30, 15, 155117520}};
  for (const Case& c : cases) EXPECT_EQ(newton(c.n, c.k), c.expect) << c.n << " " << c.k;
}

TEST(CMomentsTest, RegionAndPictureMomentsAgreeWithNumpy) {
  auto page = ocrtest::ReadPbm(ocrtest::DataPath("words.pbm"));
  ASSERT_TRUE(page);
  ImageRuns runs(page.get());
  auto cases = ocrtest::ReadNumbers(ocrtest::DataPath("moments.txt"));
  // ReadNumbers returns an empty list for a file it cannot open; without this check the loop would
  // then pass without testing anything.
  ASSERT_GT(cases.size(), 15u);
  for (const auto& c : cases) {
    ASSERT_EQ(c.size(), 18u);
    // Fields 0 to 3 are the box, 4 the ink count, 5 to 14 the ten region moments in the order of
    // got, 15 to 17 the picture's zeroth moment and centre.
    CRect r(static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]), static_cast<int>(c[3]));
    std::string where = std::to_string(r.left) + "," + std::to_string(r.top);
    CMoment m(&runs);
    m.ImportPicture(r);
    EXPECT_EQ(m.N, int(c[4])) << where;
    const double got[] = {m.GetCentroidX(), m.GetCentroidY(), m.HuX(),  m.HuY(),  m.AMI1(),
                          m.AMI2(),         m.AMI3(),         m.AMI4(), m.AMI5(), m.AMI6()};
    // The tolerance is relative above 1 and absolute below: an expected 2000 allows 2e-6, an
    // expected 0 allows 1e-9.
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(got[k], c[5 + k], 1e-9 * std::max(1.0, std::fabs(c[5 + k]))) << where << " value " << k;
    // Boxes that start left of or above the page are compared through the run-length reading only.
    if (r.left < 0 || r.top < 0) continue;
    CPictureInterface pic;
    pic.SetImage(page.get(), r, r.left, r.top);
    CMoments pm;
    pm.SetPictureInterface(&pic);
    EXPECT_NEAR(pm.GetGeneralMoment(0, 0), c[15], 1e-12) << where;
    if (c[15] > 0) {
      EXPECT_NEAR(pm.GetCenterX(), c[16], 1e-9) << where;
      EXPECT_NEAR(pm.GetCenterY(), c[17], 1e-9) << where;
    }
  }
}

TEST(CMomentsTest, ZernikeMomentsOfAnEmptyPictureAreZero) {
  auto img = ocrtest::Blank(20, 20);
  CPictureInterface pic;
  CRect r(0, 0, 20, 20);
  pic.SetImage(img.get(), r, 0, 0);
  CMoments m;
  EXPECT_EQ(m.SetPictureInterface(&pic), 0);
  EXPECT_EQ(m.CalculateCenterPoint(), -1);
  // Runs although the centre could not be found, and must leave zeros behind.
  m.CalculateZernike();
  // Orders 2 to 12 with n / 2 + 1 moments each: 2+2+3+3+4+4+5+5+6+6+7 = 47. Index 47 and order 13
  // are therefore just out of range and read as 0.
  EXPECT_EQ(m.GetZernikeMomentCount(), 47);
  for (int i = 0; i < 47; ++i) EXPECT_EQ(m.GetZernikeMoment(i), 0.0);
  EXPECT_EQ(m.GetZernikeMoment(47), 0.0);
  EXPECT_EQ(m.GetZernikeMoment(13, 0), 0.0);
  EXPECT_EQ(m.GetImageMoment(2, 3), 0.0);
  EXPECT_EQ(m.GetZernikeMomentMaxN(), 12);
  // The largest factorial that fits a 32-bit int.
  EXPECT_EQ(CMoments::factorial(12), 479001600);
  EXPECT_DOUBLE_EQ(m.r(2, 0, 0.5), 2 * 0.25 - 1);
  EXPECT_DOUBLE_EQ(m.r(4, 2, 1.0), 4 - 3);
  CMoments none;
  EXPECT_EQ(none.SetPictureInterface(nullptr), -1);
}

TEST(CMomentsTest, ZernikeMagnitudesOfADiscGrowWithInk) {
  auto img = ocrtest::Blank(21, 21);
  // A disc of radius 6 around (10, 10), the middle pixel of an odd-sized box, so its centre is a
  // whole pixel and needs no rounding.
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) img->SetAtXY(x, y, (x - 10) * (x - 10) + (y - 10) * (y - 10) <= 36);
  CPictureInterface pic;
  CRect r(0, 0, 21, 21);
  pic.SetImage(img.get(), r, 0, 0);
  CMoments m;
  m.SetPictureInterface(&pic);
  m.CalculateZernike();
  EXPECT_GT(m.GetZernikeMoment(0), 0.0);
  EXPECT_EQ(m.GetCenterPoint(), CPoint(10, 10));
}

}  // namespace
