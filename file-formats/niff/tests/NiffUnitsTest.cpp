// The unit conversions of the NIFF import: rounding of the page scale,
// proportional staff mapping, resolutions, and zero divisors.
#include <gtest/gtest.h>

#include "file-formats/niff/CNiffUnits.h"

namespace {
namespace ORKENNA_TEST_FILE {

TEST(NiffUnits, ScaleRoundsAndKeepsSizes) {
  struct Case {
    int mul, div, in, mul_out, div_out;
  } cases[] = {
      {30, 1, 100, 3000, 3},  // Div: (100 + 15) / 30
      {1, 3, 4, 1, 12},       // Mul: (4 + 1) / 3
      {1, 3, 5, 2, 15},
      {0, 1, 7, 0, 7},        // Div by a multiplier of 0 leaves the value
      {5, 0, 7, 7, 0},        // Mul by a divisor of 0 leaves the value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mul) + "/" + std::to_string(c.div) + " of " + std::to_string(c.in));
    CScale s(c.mul, c.div);
    EXPECT_EQ(s.Mul(c.in), c.mul_out);
    EXPECT_EQ(s.Div(c.in), c.div_out);
  }
  CRect r(1, 2, 11, 22);
  CScale(30, 1).Mul(&r);
  EXPECT_EQ(r, CRect(30, 60, 330, 660));
  // Rectangles of one size keep one size wherever they lie.
  CRect a(0, 0, 4, 4), b(1, 1, 5, 5);
  CScale third(1, 3);
  third.Mul(&a);
  third.Mul(&b);
  EXPECT_EQ(a.Width(), b.Width());
  // A large distance does not overflow on the way.
  EXPECT_EQ(CScale(3, 2).Div(2000000000), 1333333333);
}

TEST(NiffUnits, ProportionalMappingGuardsEmptySources) {
  CXYScale s(CRect(0, 0, 1000, 200), CRect(50, 50, 2550, 550));
  EXPECT_EQ(s.ScalePt(CPoint(100, 10)), CPoint(250, 25));
  EXPECT_EQ(CXYScale(300, 100, 300, 50).ScalePt(CPoint(7, 10)), CPoint(7, 5));
  // A staff of width or height 0 in the file maps unchanged, not by a
  // division by zero.
  EXPECT_EQ(CXYScale(0, 0, 2500, 500).ScalePt(CPoint(100, 10)), CPoint(100, 10));
}

TEST(NiffUnits, Resolutions) {
  EXPECT_EQ(CNiffUnitScale::DPIToPPCM(300), 118);
  EXPECT_EQ(CNiffUnitScale::PPCMToDPI(118), 300);
  EXPECT_EQ(CNiffUnitScale::DPIToPPPT(300), 4);
  EXPECT_EQ(CNiffUnitScale::PPPTToDPI(4), 288);
  EXPECT_EQ(CNiffUnitScale::PixelToInch(10, 0), 0.0);
  CNiffUnitScale scale;
  scale.SetDocResDPI(0);
  EXPECT_EQ(scale.GetDocResDPI(), 1);
  EXPECT_EQ(scale.GetDocResPPCM(), 1);
  EXPECT_EQ(scale.GetDocResPPPT(), 1);
  scale.SetDocRes(500);  // unit type unset: nothing changes
  EXPECT_EQ(scale.GetDocResDPI(), 1);
  scale.SetUnitType(CNiffUnitScale::kCentimetres);
  scale.SetDocRes(118);
  EXPECT_EQ(scale.GetDocResDPI(), 300);
  EXPECT_EQ(scale.GetDocResPPPT(), 4);
  EXPECT_EQ(scale.CmToPixel(2.0), 236);
}

// The screen's resolutions follow the document's rules, and the conversion
// from the document to the screen uses the resolutions of the unit type in
// force: none while it is unset, and no division by an empty resolution.
TEST(NiffUnits, DocumentToScreen) {
  CNiffUnitScale scale;
  EXPECT_EQ(scale.AbsUnitScale(100, 1.0, true), 0);  // unit type unset
  scale.SetScrResDPI(96, 0);
  EXPECT_EQ(scale.GetScrResDPI(), CSize(96, 1));
  EXPECT_EQ(scale.GetScrResPPCM(), CSize(38, 1));
  scale.SetUnitType(CNiffUnitScale::kInches);
  scale.SetDocRes(300);
  scale.SetScrRes(150, 75);
  EXPECT_EQ(scale.AbsUnitScale(300, 1.0, true), 150);
  EXPECT_EQ(scale.AbsUnitScale(CPoint(300, 300), 2.0), CPoint(300, 150));
  EXPECT_EQ(scale.AbsUnitScale(CRect(0, 30, 300, 60), 1.0), CRect(0, 8, 150, 15));
  scale.SetUnitType(CNiffUnitScale::kCentimetres);
  EXPECT_EQ(scale.GetScrResPPCM(), CSize(59, 30));
  EXPECT_EQ(scale.AbsUnitScale(118, 1.0, true), 59);
  EXPECT_EQ(CNiffUnitScale::AbsUnitScale(5, 0, 10, 1.0), 0);
  EXPECT_EQ(CNiffUnitScale::AbsUnitScale(CSize(10, 20), 10, 5, 30, 1.0), CSize(5, 60));
  EXPECT_EQ(CNiffUnitScale::Scale(CRect(1, 2, 11, 22), 1.5), CRect(2, 3, 17, 33));
  EXPECT_EQ(CNiffUnitScale::Scale(CPoint(-3, 3), 0.5), CPoint(-1, 2));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
