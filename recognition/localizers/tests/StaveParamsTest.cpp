// Stave metrics, feature scoring and the localizer exceptions' texts.
#include <gtest/gtest.h>

#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocStaveParams.h"

namespace {

// Builds a stave with three cuts at x 100, 500 and 900 whose lines slope evenly from leftY to
// rightY. Multiplying by k before halving keeps the middle cut exact for even differences: 200 to
// 210 puts its top line at 205.
StaveDescr Stave(int lines, int d, int thickness, int leftY, int rightY) {
  StaveDescr s{};
  s.w[StaveDescr::kSpacing] = d;
  s.w[StaveDescr::kLineThickness] = thickness;
  s.w[StaveDescr::kLeftX] = 100;
  s.w[StaveDescr::kRightX] = 900;
  s.w[StaveDescr::kCutCount] = 3;
  for (int k = 0; k < 3; ++k) {
    s.cut[k].x = 100 + 400 * k;
    s.cut[k].lineCount = lines;
    for (int j = 0; j < lines; ++j) s.cut[k].y[j] = leftY + (rightY - leftY) * k / 2 + j * d;
  }
  return s;
}

TEST(FeaturesCalculate, ScoresOnFuzzyRanges) {
  struct Case {
    double omin, omax, imin, imax, value, score;
  } cases[] = {
      {0, 10, 4, 6, 5, 1},      {0, 10, 4, 6, 2, 0.5},        {0, 10, 4, 6, 11, 0},   {0, 10, 4, 6, -1, 0},
      {0, 10, 4, 6, 8, 0.5},    {0, 10, 0.000001, 6, 0.0000005, 0.5}, {0, 10, 0, 6, 0, 1},
      {0, 10, 4, 10 - 1e-6, 9.9999995, 0.5},
  };
  // Each row holds weight, outer min and max, inner min and max, value and a slot for the score.
  // Inside the inner range the score is 1, outside the outer range 0, and between them it is
  // linear: 2 gives (2 - 0) / (4 - 0) = 0.5, 8 gives (10 - 8) / (10 - 6) = 0.5. The -1 shows that
  // the slot is overwritten.
  for (const Case& c : cases) {
    double t[2][7] = {{2, c.omin, c.omax, c.imin, c.imax, c.value, -1}, {}};
    EXPECT_DOUBLE_EQ(c.score, FeaturesCalculate(t, 2)) << c.value;
    EXPECT_DOUBLE_EQ(c.score, t[0][6]);
    // The last row counts towards the size passed in but is no feature: it receives the overall
    // score in its last two columns.
    EXPECT_DOUBLE_EQ(c.score, t[1][5]);
    EXPECT_DOUBLE_EQ(c.score, t[1][6]);
  }
  // Weighted mean over the features; no weight at all scores 0.
  double t[3][7] = {{3, 0, 10, 4, 6, 5, 0}, {1, 0, 10, 4, 6, 11, 0}, {}};
  // (3 * 1 + 1 * 0) / (3 + 1) = 0.75.
  EXPECT_DOUBLE_EQ(0.75, FeaturesCalculate(t, 3));
  t[0][0] = t[1][0] = 0;
  EXPECT_DOUBLE_EQ(0, FeaturesCalculate(t, 3));
}

TEST(CLocStaveParams, SetMeasuresTheStave) {
  const StaveDescr s = Stave(5, 20, 3, 200, 210);
  const TiffStruct tiff{1000, 800, 128, 0, 1};
  CLocStaveParams p;
  EXPECT_FALSE(p.IsSet());
  EXPECT_EQ(7, p.Set(&s, &tiff, 30, 32, 7));
  EXPECT_TRUE(p.IsSet());
  // Five lines enclose four gaps of 20.
  EXPECT_EQ(80, p.GetStaveHeight());
  // t' = max(3, 85 / 10) = 8, s = 84 / 8 = 10: (10 + 26 / 5 + 2) / 2 = 8.
  EXPECT_EQ(8, p.GetBeamThickness());
  EXPECT_EQ(CPoint(100, 200), p.GetTopLeft());
  EXPECT_EQ(CPoint(900, 210), p.GetTopRight());
  // The top line at x 500 is at 205, and 205 + 80 = 285.
  EXPECT_EQ(285, p.GetBottom(500));
  EXPECT_EQ(30, p.GetQuarterNoteWidth());

  p.AddQuarterNoteWidth(33);
  EXPECT_EQ(32, p.GetQuarterNoteWidth());  // (63 + 1) / 2
  p.AddBeamThickness(20, 4);
  EXPECT_EQ(8, p.GetBeamThickness());
  // The result builds on the 8 kept so far, so the order of these calls matters: 62 / 5 is 12 in
  // whole numbers.
  p.AddBeamThickness(13, 0);  // weight 4: (8 + 52 + 2) / 5
  EXPECT_EQ(12, p.GetBeamThickness());
  // An explicit thickness replaces the running mean instead of joining it.
  p.SetBeamThickness(5);
  EXPECT_EQ(5, p.GetBeamThickness());

  // Three lines: one distance beyond the outer lines; the beam from d.
  const StaveDescr three = Stave(3, 20, 3, 200, 200);
  // Setting the same object again must discard the thickness of 5 left from above.
  p.Set(&three, &tiff, 30, 32, 0);
  EXPECT_EQ(80, p.GetStaveHeight());
  // t' = max(3, (80 + 3) / 6) = 13, s = 82 / 4 = 20: (20 + 41 / 5 + 2) / 2.
  EXPECT_EQ(15, p.GetBeamThickness());

  StaveDescr none{};
  none.w[StaveDescr::kSpacing] = 10;
  p.Set(&none, &tiff, 12, 14, 0);
  // Without cuts the height is 4 * 12, from the width passed in, not 4 * 10 from the spacing.
  EXPECT_EQ(48, p.GetStaveHeight());
  EXPECT_THROW(p.GetTopLeft(), CLocExc_BadStaveParamsCut);
  p.Clear();
  EXPECT_THROW(p.GetTopRight(), CLocExc_BadStaveParamsCut);
}

TEST(CLocStaveParams, LineRatioClampingAndBuffers) {
  const TiffStruct tiff{1000, 800, 128, 0, 1};
  struct {
    int thickness, d;
    int ratio;
    bool thin, thick;
  } cases[] = {{3, 10, 60, true, false}, {12, 10, 240, false, true}, {8, 10, 160, false, false}};
  // The expected ratios equal 200 * thickness / d, for example 200 * 3 / 10 = 60.
  for (auto& c : cases) {
    const StaveDescr s = Stave(5, c.d, c.thickness, 100, 100);
    CLocStaveParams p;
    p.Set(&s, &tiff, 10, 10, 0);
    EXPECT_EQ(c.ratio, p.CalculateStaffLinesRatio());
    EXPECT_EQ(c.thin, p.AreStaffLinesThin());
    EXPECT_EQ(c.thick, p.AreStaffLinesThick());
  }
  const StaveDescr s = Stave(5, 10, 3, 100, 100);
  CLocStaveParams p;
  p.Set(&s, &tiff, 10, 10, 0);
  CRect r(-3, 5, 2000, 7);
  p.CorrectToTiff(r);
  // The largest x allowed is the page width less one, 999; the rows already lie inside the page
  // and stay.
  EXPECT_EQ(CRect(0, 5, 999, 7), r);

  EXPECT_THROW(p.GetTrBuf(0), CLocExc_BadStaveParamsTrBuf);
  int16_t b[11][4];
  int16_t* table[11];
  for (int i = 0; i < 11; ++i) table[i] = b[i];
  // The table's own row pointers come back, so the rows must outlive their use through p. Only
  // addresses are compared, which is why b needs no contents.
  p.SetTrBufs(&table, 4);
  EXPECT_EQ(b[10], p.GetTrBuf(10));
  EXPECT_EQ(4, p.GetTrBufEntries());
  // The nearest numbers outside the valid 0 to 10.
  for (int n : {11, -1}) {
    try {
      p.GetTrBuf(n);
      ADD_FAILURE() << n;
    } catch (const CLocExc_BadStaveParamsTrBufNum& e) {
      EXPECT_EQ(n, e.GetNum());
    }
  }
  p.Clear();
  // Row 0 was valid before Clear; the exception is again the one for a missing table, not for a
  // bad number.
  EXPECT_THROW(p.GetTrBuf(0), CLocExc_BadStaveParamsTrBuf);
}

TEST(CLocExc, Descriptions) {
  EXPECT_STREQ("CLocExc - unknown", CLocExc().Description());
  EXPECT_STREQ("CLocExc_BadNum(-1)", CLocExc_BadNum(-1).Description());
  EXPECT_STREQ("CLocExc_BadNumStave(64)", CLocExc_BadNumStave(64).Description());
  EXPECT_STREQ("CLocExc_BadStaveParamsTrBufNum(11)", CLocExc_BadStaveParamsTrBufNum(11).Description());
  EXPECT_STREQ("CLocExc_NoEmptyStem", CLocExc_NoEmptyStem().Description());
  EXPECT_STREQ("CLocExc_BadRect(1,2,3,4)", CLocExc_BadRect(CRect(1, 2, 3, 4)).Description());
  // Caught as the family's base, as the page stages catch them.
  try {
    throw CLocExc_BadNumStem(300);
  } catch (const CLocExc& e) {
    // The catch by reference keeps the derived object whole, so its own text and number are still
    // there; a catch by value would slice it.
    EXPECT_STREQ("CLocExc_BadNumStem(300)", e.Description());
  }
}

}  // namespace
