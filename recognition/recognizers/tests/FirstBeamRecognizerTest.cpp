// The parallelogram search for the first beams of a stem on drawn pages
// (staff-line distance 10, the stick at columns 200..202): beams at either
// end and on either side, level and slanted, the choice between the ends,
// bands that are staff lines, beams too short, ink beyond the outer edge,
// the ranking of the thicknesses and the recogniser as the page installs it.
#include <gtest/gtest.h>

#include "recognition/localizers/CLocStem.h"
#include "recognition/recognizers/FirstBeamRecognizer.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

constexpr int kL = 200, kR = 203;

// The stave's median black count of a staff-line window: 10 columns of a
// 2-pixel line.
void SetMedian(DrawnPage& p, int median) {
  p.params().Set(&p.stave, &p.routines.m_page, 14, 15, median);
  p.params().SetTrBufs(&p.table, DrawnPage::kWidth);
}

CLocStem MakeStem(DrawnPage& p, int top, int bottom) {
  CLocStem stem(&p.page, true);
  stem.m_rcStem = CRect(kL, top, kR, bottom);
  return stem;
}

TEST(FirstBeamRecognizer, BeamsAtTheEndsOfAStem) {
  struct Beam {
    int x0, y0, x1;  // columns x0..x1 - 1, top edge at x0
    double slope;
  };
  struct Case {
    const char* what;
    std::vector<Beam> beams;  // 5 rows thick
    bool up, down;
    int x1, y1, x2, y2;  // the beam expected, within 2 pixels
  } cases[] = {
      {"level, right of the top", {{kL, 60, 300, 0.0}}, true, false, kL, 60, 299, 60},
      {"slanted, left of the bottom", {{100, 156, kR, -0.1}}, false, true, 100, 156, 202, 146},
      {"slanted down, right of the top", {{kL, 60, 320, 0.15}}, true, false, kL, 60, 319, 78},
      {"across the stick at the top", {{120, 60, 290, 0.0}}, true, false, 120, 60, 289, 60},
      {"ends of equal length: the bottom one", {{kL, 60, 300, 0.0}, {kL, 146, 300, 0.0}}, false, true, kL, 146,
       299, 146},
      {"the longer top one", {{kL, 60, 330, 0.0}, {kL, 146, 300, 0.0}}, true, false, kL, 60, 329, 60},
      {"too short: under two line distances", {{kL, 60, 218, 0.0}}, false, false, 0, 0, 0, 0},
      {"a lone stick", {}, false, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    SetMedian(p, 20);
    p.params().SetBeamThickness(5);
    p.Fill(kL, 60, kR, 151);
    for (const Beam& b : c.beams) p.FillSloped(b.x0, b.y0, b.x1, b.slope, 5);
    p.Done();
    CLocStem stem = MakeStem(p, 60, 151);
    CLocBeam up(&p.page), down(&p.page);
    up.m_bRecognized = down.m_bRecognized = 1;  // cleared by the search
    FirstBeamRecognizer(stem, p.page, p.params()).Recognize(up, down);
    EXPECT_EQ(c.up ? 1 : 0, up.m_bRecognized);
    EXPECT_EQ(c.down ? 1 : 0, down.m_bRecognized);
    if (!c.up && !c.down) continue;
    const CLocBeam& b = c.up ? up : down;
    EXPECT_NEAR(c.x1, b.m_ptLeft.x, 1);
    EXPECT_NEAR(c.y1, b.m_ptLeft.y, 2);
    EXPECT_NEAR(c.x2, b.m_ptRight.x, 1);
    EXPECT_NEAR(c.y2, b.m_ptRight.y, 2);
    EXPECT_GE(b.m_nThickness, 4);
    EXPECT_LE(b.m_nThickness, 5);
    EXPECT_EQ(1, b.m_nBeams);
  }
}

// A band no blacker than one and a half staff-line windows is a staff line,
// not a beam; a stave without a staff-line median finds no beam at all.
TEST(FirstBeamRecognizer, StartingBandsThatAreStaffLines) {
  struct Case {
    int median, thickness;
    bool found;
  } cases[] = {{20, 3, false}, {20, 4, true}, {10, 3, true}, {0, 4, false}};
  for (const Case& c : cases) {
    DrawnPage p;
    SetMedian(p, c.median);
    p.Fill(kL, 60, kR, 151);
    p.FillSloped(kL, 60, 300, 0.0, 5);
    p.Done();
    CLocStem stem = MakeStem(p, 60, 151);
    const FirstBeamRecognizer r(stem, p.page, p.params());
    const auto start = r.FindStartingParl(c.thickness, CLocStem::kUp);
    EXPECT_EQ(c.found, start.m_nRatio >= 800) << c.median << " " << c.thickness;
    if (c.found) {
      // The band ending at the stick's last column comes first; it is half
      // paper here, so the band starting at the stick wins.
      EXPECT_EQ(kL, start.x1);
      EXPECT_EQ(kL + 9, start.x2);
    }
  }
}

// Ink right beyond the band at the stem end: the outer band is not paper,
// so no beam.
TEST(FirstBeamRecognizer, InkBeyondTheOuterEdgeRejects) {
  DrawnPage p;
  SetMedian(p, 20);
  p.Fill(kL, 45, kR, 151);
  p.Fill(kL, 30, 300, 65);  // a black block reaching past the stem end, not a beam
  p.Done();
  CLocStem stem = MakeStem(p, 45, 151);
  CLocBeam up(&p.page), down(&p.page);
  FirstBeamRecognizer(stem, p.page, p.params()).Recognize(up, down);
  EXPECT_EQ(0, up.m_bRecognized);
  EXPECT_EQ(0, down.m_bRecognized);
}

TEST(FirstBeamRecognizer, RankingOfFinishedCandidates) {
  using D = FirstBeamRecognizer::DataParlgrm;
  const FirstBeamRecognizer::DataParlgrmComparator below{10};
  struct Case {
    const char* what;
    D a, b;
    bool aBelowB;
  } cases[] = {
      {"b has ink outside", D(0, 0, 50, 0, 4, 900, 0), D(0, 0, 50, 0, 4, 990, 450), false},
      {"a has ink outside", D(0, 0, 90, 0, 6, 990, 450), D(0, 0, 50, 0, 4, 800, 0), true},
      {"ratio higher by over 100 beats length", D(0, 0, 30, 0, 4, 1000, 0), D(0, 0, 90, 0, 6, 899, 0), false},
      {"ratio lower by over 100", D(0, 0, 90, 0, 6, 850, 0), D(0, 0, 30, 0, 4, 951, 0), true},
      {"longer by more than D", D(0, 0, 61, 0, 4, 900, 0), D(0, 0, 50, 0, 6, 1000, 0), false},
      {"shorter by more than D", D(0, 0, 39, 0, 6, 1000, 0), D(0, 0, 50, 0, 4, 900, 0), true},
      {"equal otherwise: the thicker", D(0, 0, 50, 0, 4, 1000, 0), D(0, 0, 60, 0, 5, 950, 0), true},
      {"equal otherwise, a thicker", D(0, 0, 60, 0, 5, 950, 0), D(0, 0, 50, 0, 4, 1000, 0), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.aBelowB, below(c.a, c.b)) << c.what;

  using R = FirstBeamRecognizer::RatioParlgrm;
  const FirstBeamRecognizer::RatioParlgrmComparator upward{CLocStem::kUp}, downward{CLocStem::kDown};
  const R high(varnok::HorParlgrm(0, 10, 20, 10, 4), 900), low(varnok::HorParlgrm(0, 12, 20, 12, 4), 905);
  EXPECT_TRUE(upward(low, high));  // within 10: the one further up
  EXPECT_FALSE(upward(high, low));
  EXPECT_TRUE(downward(high, low));
  EXPECT_TRUE(upward(high, R(varnok::HorParlgrm(0, 14, 20, 14, 4), 911)));  // 11 more wins
}

// Installed on the page, the recogniser gives the stem its second opinion.
TEST(FirstBeamRecognizer, AsThePageStemRecognizers) {
  DrawnPage p;
  SetMedian(p, 20);
  p.params().SetBeamThickness(5);
  p.Fill(kL, 60, kR, 151);
  p.FillSloped(kL, 146, 300, 0.0, 5);
  p.Done();
  StemRecognizers recognizers;
  p.page.SetStemRecognizers(&recognizers);
  CLocStem stem = MakeStem(p, 60, 151);
  CLocBeam up(&p.page), down(&p.page);
  recognizers.RecognizeFirstBeams(stem, p.params(), up, down);
  EXPECT_EQ(0, up.m_bRecognized);
  ASSERT_EQ(1, down.m_bRecognized);
  EXPECT_NEAR(299, down.m_ptRight.x, 2);
  stem.RecognizeFirstBeams(p.params(), true);
  const CLocStem& held = stem;
  EXPECT_EQ(1, held.GetFirstBeam(CLocStem::kDown).m_bRecognized);
  EXPECT_EQ(0, held.GetFirstBeam(CLocStem::kUp).m_bRecognized);
}

}  // namespace
