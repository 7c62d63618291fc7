// Beams traced from a stem on drawn pages, further beams of a stack, and the
// joins and corrections of beam records.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "recognition/localizers/CLocBeam.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

struct Beams : ::testing::Test, DrawnPage {};

// Staff height 40, staff-line distance 10, five lines: a trace needs 13
// columns; the stave's beam thickness T is given per case.
TEST(BeamTrace, FromTheStemEnd) {
  struct Case {
    const char* what;
    int length, thickness, T;
    double slope;
    bool upward;  // the beam at the stem's bottom end, traced on its bottom edge
    int recognized, beams, measured;
  } cases[] = {
      {"one beam", 120, 5, 4, 0.0, false, 1, 1, 5},
      {"sloped beam", 120, 5, 4, 0.25, false, 1, 1, 5},
      {"traced upward", 120, 5, 4, -0.2, true, 1, 1, -5},
      {"too short for a beam", 12, 5, 4, 0.0, false, 0, 0, 0},
      {"two touching beams", 120, 12, 6, 0.0, false, 1, 2, 6},
      {"thin stack taken as one beam", 120, 10, 4, 0.0, false, 1, 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    p.params().SetBeamThickness(c.T);
    const int x0 = 150, yTop = 40;
    p.FillSloped(x0, yTop, x0 + c.length, c.slope, c.thickness);
    p.Fill(x0 - 3, yTop, x0, yTop + 60);  // the stem, left of the beam
    p.Done();
    CLocBeam beam(&p.page);
    const int startY = c.upward ? yTop + c.thickness - 1 : yTop;
    const int towardY = c.upward ? startY - 30 : startY + 30;
    EXPECT_EQ(c.recognized, beam.RecognizeFirst(x0, startY, x0 + 200, towardY, p.params()));
    EXPECT_EQ(c.recognized, beam.m_bRecognized);
    EXPECT_EQ(CPoint(x0, startY), beam.m_ptLeft);
    if (!c.recognized) continue;
    EXPECT_EQ(c.beams, beam.m_nBeams);
    EXPECT_EQ(c.measured, beam.m_nThickness);
    EXPECT_NEAR(x0 + c.length - 1, beam.m_ptRight.x, 2);
    EXPECT_NEAR(c.slope, beam.m_dSlope, 0.03);
    beam.Normalize();
    EXPECT_LT(beam.m_ptLeft.x, beam.m_ptRight.x);
    EXPECT_NEAR(yTop, beam.m_ptLeft.y, 1);
    EXPECT_NEAR(yTop + c.slope * (beam.m_ptRight.x - x0), beam.m_ptRight.y, 2);
  }
}

TEST_F(Beams, ATraceGoesLeftToo) {
  FillSloped(100, 60, 200, 0.0, 5);
  Done();
  CLocBeam beam(&page);
  ASSERT_TRUE(beam.RecognizeFirst(199, 60, 0, 100, params()));
  EXPECT_EQ(100, beam.m_ptRight.x);
  EXPECT_EQ(5, beam.m_nThickness);
}

// A thin line across the traced edge is stepped over; a second one in the
// same column is taken for the edge there.
TEST(BeamTrace, ThinLinesOverTheEdgeAreSteppedOverOnce) {
  struct Case {
    const char* what;
    int beamTop;                // of the beam from column 160 on
    std::vector<int> lines;     // one-row lines from column 160 on
    int at160, at161;
  } cases[] = {
      {"one line", 63, {61}, 63, 63},
      {"two lines", 65, {61, 63}, 63, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    p.Fill(100, 60, 160, 65);
    p.Fill(160, c.beamTop, 300, c.beamTop + 5);
    for (int y : c.lines) p.Fill(160, y, 300, y + 1);
    p.Done();
    short ys[DrawnPage::kWidth];
    int n = 0;
    CLocBeam beam(&p.page);
    beam.FindOuterContour(100, 60, 1, 1, n, ys, p.params());
    ASSERT_EQ(200, n);
    EXPECT_EQ(60, ys[59]);
    EXPECT_EQ(c.at160, ys[60]);
    EXPECT_EQ(c.at161, ys[61]);
  }
}

// The edge goes into trace buffer 4, which holds one value per column up to
// the page's larger side; a stave whose buffer is shorter than the beam ends
// the trace at the buffer's end instead of writing past it.
TEST_F(Beams, TheTraceStaysInsideItsBuffer) {
  FillSloped(20, 60, 380, 0.0, 5);
  Done();
  std::vector<int16_t> shortBuffer(40);
  table[4] = shortBuffer.data();
  params().SetTrBufs(&table, int(shortBuffer.size()));
  CLocBeam beam(&page);
  ASSERT_TRUE(beam.RecognizeFirst(20, 60, 400, 100, params()));
  EXPECT_EQ(20 + 39, beam.m_ptRight.x);
  int n = 0;
  beam.FindOuterContour(20, 60, 1, 1, n, shortBuffer.data(), params());
  EXPECT_EQ(40, n);
}

// A contour whose columns alternate between one and two beams' thickness
// counts as one beam once one beam has five columns.
TEST_F(Beams, TheSmallestBeamCountWithFiveColumnsWins) {
  params().SetBeamThickness(5);
  for (int x = 100; x < 200; ++x) Fill(x, 60, x + 1, 60 + ((x % 3) == 0 ? 5 : 10));
  Done();
  CLocBeam beam(&page);
  ASSERT_TRUE(beam.RecognizeFirst(100, 60, 300, 100, params()));
  EXPECT_EQ(1, beam.m_nBeams);
  EXPECT_EQ(5, beam.m_nThickness);
}

// A second beam below a known one, paper between them, found in the band
// next to the known beam and checked to run on beyond the band.
TEST(BeamTrace, TheNextBeamOfAStack) {
  struct Case {
    const char* what;
    int secondEnd;
    int yTop, yBottom;
    BOOL found;
  } cases[] = {
      {"as long as the first", 250, 55, 60, TRUE},
      {"ends past the first third", 160, 55, 60, TRUE},
      {"ends in the first third", 130, 55, 60, FALSE},
      {"band only 3 rows high", 250, 55, 58, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    p.Fill(100, 50, 250, 55);
    p.Fill(100, 60, c.secondEnd, 65);
    p.Done();
    int top = c.yTop, bottom = c.yBottom, far = -1;
    EXPECT_EQ(c.found, CLocBeam::RecognizeNext(top, bottom, far, 100, 150, 0.0, p.params(), p.page));
    if (c.yBottom - c.yTop < 4) {
      EXPECT_EQ(-1, far);  // not probed
    } else {
      EXPECT_EQ(60, top);
      EXPECT_EQ(65, bottom);
      EXPECT_EQ(65, far);
    }
  }
}

CLocBeam Traced(CPoint from, CPoint to, int thickness, double slope) {
  CLocBeam b(nullptr);
  b.m_bRecognized = 1;
  b.m_ptLeft = from;
  b.m_ptRight = to;
  b.m_nThickness = thickness;
  b.m_nBeams = 1;
  b.m_dSlope = slope;
  return b;
}

TEST(BeamJoins, LeftAndRightPiecesOfAStem) {
  struct Case {
    const char* what;
    CLocBeam left, right;
    int result;
    CPoint l, r;
  } cases[] = {
      {"both pieces", Traced({100, 50}, {60, 50}, 5, 0.0), Traced({103, 50}, {160, 50}, 7, 0.0), 1, {60, 50}, {160, 50}},
      {"slopes 0.9 apart", Traced({100, 50}, {60, 86}, 5, -0.9), Traced({103, 50}, {160, 50}, 5, 0.0), 0, {}, {}},
      {"edges of different sides", Traced({100, 50}, {60, 50}, -5, 0.0), Traced({103, 50}, {160, 50}, 5, 0.0), 0, {}, {}},
      {"only the right piece", CLocBeam(nullptr), Traced({103, 50}, {160, 50}, 5, 0.0), 1, {103, 50}, {160, 50}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLocBeam joined(nullptr);
    EXPECT_EQ(c.result, joined.JoinLeftRightBeams(c.left, c.right));
    if (!c.result) continue;
    EXPECT_EQ(c.l, joined.m_ptLeft);
    EXPECT_EQ(c.r, joined.m_ptRight);
  }
  CLocBeam a = Traced({100, 50}, {60, 50}, 5, 0.1), b = Traced({103, 50}, {163, 50}, 7, 0.2), j(nullptr);
  j.JoinLeftRightBeams(a, b);
  EXPECT_EQ(6, j.m_nThickness);
  EXPECT_NEAR(0.1 * 0.4 + 0.2 * 0.6, j.m_dSlope, 1e-9);  // weighted by the lengths 40 and 60
}

TEST(BeamJoins, NormalizeAndCorrections) {
  // Traced upward at the top of the page: the ends move onto the top edge,
  // not above row 0.
  CLocBeam up = Traced({150, 3}, {100, 8}, -5, -0.1);
  up.Normalize();
  EXPECT_EQ(CPoint(100, 3), up.m_ptLeft);
  EXPECT_EQ(CPoint(150, 0), up.m_ptRight);
  EXPECT_EQ(5, up.m_nThickness);

  struct Case {
    int beams, thickness, T, beamsAfter, thicknessAfter;
  } cases[] = {
      {2, 3, 6, 1, 6},   // 6 falls more than 3 short of 12
      {2, 6, 6, 2, 6},   // as expected
      {2, 10, 6, 3, 7},  // 20 exceeds 12 by more than 3
      {1, 3, 6, 1, 3},   // one beam stays
  };
  for (const Case& c : cases) {
    DrawnPage p;
    p.params().SetBeamThickness(c.T);
    CLocBeam b = Traced({0, 0}, {50, 0}, c.thickness, 0);
    b.m_nBeams = c.beams;
    b.CorrectNumBeams(p.params());
    EXPECT_EQ(c.beamsAfter, b.m_nBeams) << c.beams << " x " << c.thickness;
    EXPECT_EQ(c.thicknessAfter, b.m_nThickness) << c.beams << " x " << c.thickness;
  }

  CLocBeam s = Traced({10, 20}, {110, 45}, 5, 0.25);
  s.CorrectLength(30, 90);
  EXPECT_EQ(CPoint(30, 25), s.m_ptLeft);
  EXPECT_EQ(CPoint(90, 40), s.m_ptRight);
  EXPECT_EQ(-3, CLocBeam::YFromLine(10, CPoint(0, 0), -0.375));  // truncated toward zero after + 0.5
}

TEST_F(Beams, PartsOfOneBeam) {
  Fill(100, 50, 300, 55);
  Fill(100, 120, 150, 125);  // two pieces with paper between
  Fill(165, 120, 300, 125);
  Done();
  struct Case {
    const char* what;
    int y;
    CLocBeam other;
    BOOL same;
  } cases[] = {
      {"beside it, ink between", 50, Traced({160, 50}, {300, 50}, 5, 0.0), TRUE},
      {"beside it, paper between", 120, Traced({165, 120}, {300, 120}, 5, 0.0), FALSE},
      {"thickness more than twice", 50, Traced({160, 50}, {300, 50}, 12, 0.0), FALSE},
      {"too far", 50, Traced({200, 50}, {300, 50}, 5, 0.0), FALSE},
      {"slopes apart", 50, Traced({130, 50}, {140, 50}, 5, 1.0), FALSE},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLocBeam a = Traced({100, c.y}, {150, c.y}, 5, 0.0);
    a.m_pPage = &page;
    CLocBeam before = a;
    const BOOL same = a.JoinIfTheSame(c.other, 20, params());
    EXPECT_EQ(c.same, same);
    if (same) {
      EXPECT_EQ(CPoint(100, c.y), a.m_ptLeft);
      EXPECT_EQ(CPoint(300, c.y), a.m_ptRight);
    } else {
      EXPECT_EQ(before.m_ptRight, a.m_ptRight);
    }
  }
  // Box tests: tiny boxes pass unseen; otherwise 5/8 ink.
  CLocBeam a = Traced({100, 50}, {300, 50}, 5, 0.0);
  a.m_pPage = &page;
  CRect tiny(0, 0, 2, 40), inked(120, 50, 140, 55), half(120, 50, 140, 60), off(390, 290, 420, 310);
  EXPECT_TRUE(a.CanBeBeamPart(tiny, buffers[4].data()));
  EXPECT_TRUE(a.CanBeBeamPart(inked, buffers[4].data()));
  EXPECT_FALSE(a.CanBeBeamPart(half, buffers[4].data()));
  EXPECT_FALSE(a.CanBeBeamPart(off, buffers[4].data()));
}

TEST_F(Beams, AdjacentBoxesAreJoinedByInk) {
  Fill(100, 50, 300, 55);
  Fill(120, 55, 140, 75);  // a box hanging from the beam
  Fill(200, 70, 220, 80);  // a box below paper
  Done();
  CLocBeam a = Traced({100, 50}, {300, 50}, 5, 0.0);
  a.m_pPage = &page;
  EXPECT_TRUE(a.CanBeAdjacentBeamPart(CRect(120, 65, 140, 75), params()));
  EXPECT_FALSE(a.CanBeAdjacentBeamPart(CRect(200, 70, 220, 80), params()));
  EXPECT_FALSE(a.CanBeAdjacentBeamPart(CRect(320, 55, 340, 60), params()));  // beside the beam's columns
  EXPECT_FALSE(a.CanBeAdjacentBeamPart(CRect(120, 90, 140, 100), params()));  // more than 2 distances away
}

TEST(BeamRecord, MinimumThicknessAndParallelogram) {
  DrawnPage p;
  p.params().SetBeamThickness(4);
  EXPECT_EQ(3, CLocBeam::GetMinBeamThickness(p.params()));  // (40 + 8) / 16
  p.params().SetBeamThickness(9);
  EXPECT_EQ(5, CLocBeam::GetMinBeamThickness(p.params()));
  const CLocBeam b(varnok::HorParlgrm(10, 20, 110, 45, 6), &p.page);
  EXPECT_EQ(1, b.m_bRecognized);
  EXPECT_EQ(6, b.m_nThickness);
  EXPECT_DOUBLE_EQ(0.25, b.m_dSlope);
}

}  // namespace
