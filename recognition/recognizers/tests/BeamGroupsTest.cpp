// The beam manager on a drawn page: sticks whose first beams are traced
// from the page become one beam group, and the beam is written into each
// of its stems on the sides where it runs on.
#include <gtest/gtest.h>

#include <cmath>

#include "recognition/localizers/CLocMgrBeam.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

TEST(BeamGroups, TracedFirstBeamsBecomeOneGroupWrittenIntoItsStems) {
  struct Case {
    const char* what;
    double slope;
  } cases[] = {{"level", 0.0}, {"rising", -0.1}, {"falling", 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    p.params().SetBeamThickness(5);
    // Three up stems at x 150, 200 and 250 hanging from one beam 5 thick.
    const int xs[3] = {150, 200, 250};
    for (int x : xs) {
      const int top = 40 + int(std::floor((x - 150) * c.slope + 0.5));
      p.Fill(x, top, x + 3, 141);
    }
    p.FillSloped(150, 40, 253, c.slope, 5);
    p.Done();
    CLocStave* stave = p.page.GetLocStave(0);
    for (int x : xs) {
      const int top = 40 + int(std::floor((x - 150) * c.slope + 0.5));
      stave->InsertStem(CRect(x, top, x + 3, 141));
    }
    stave->RecognizeFirstBeams(false);
    p.page.ManageBeams();
    const CLocMgrBeam& m = p.page.m_mgrBeam;
    ASSERT_EQ(1, m.GetSize());
    ASSERT_EQ(3, m.GetStemNumber(0));
    CLocStem::TVertDirection dir = CLocStem::kDown;
    EXPECT_EQ(0, m.GetBeamDir(0, dir));
    EXPECT_EQ(CLocStem::kUp, dir);
    CPoint a, b;
    m.GetBeamStart(0, a);
    m.GetBeamEnd(0, b);
    EXPECT_NEAR(150, a.x, 3);
    EXPECT_NEAR(252, b.x, 3);
    // Stem numbers run right to left: 2 is the leftmost.
    const int sides[3][2] = {{1, 0}, {1, 1}, {0, 1}};  // left, right for stems 0, 1, 2
    for (int n = 0; n < 3; ++n) {
      const CLocStem::TBeamInfo& bi = stave->GetLocStem(n).m_aBeamInfo[CLocStem::kUp];
      EXPECT_EQ(sides[n][0], bi.m_nLeft) << n;
      EXPECT_EQ(sides[n][1], bi.m_nRight) << n;
    }
  }
}

}  // namespace
