// Beams at the ends of a stem on drawn pages (staff-line distance 10, stave
// height 40, quarter-notehead width 14): the first beam at either end and
// on either side, the choice between two first beams, beams registered
// across stems, further beams of a stack, breaks in a stick and the beam
// queries of the stem.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/IStemRecognizers.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

constexpr int kL = 200, kR = 203;  // the stick's columns 200..202

CLocStem MakeStem(DrawnPage& p, int top, int bottom) {
  CLocStem stem(&p.page, true);
  stem.m_rcStem = CRect(kL, top, kR, bottom);
  return stem;
}

CLocBeam MakeBeam(const CLocPage& page, int x1, int y1, int x2, int y2, int t) {
  CLocBeam b(&page);
  b.SetFirstBeam(CPoint(x1, y1), CPoint(x2, y2), t);
  b.m_bRecognized = 1;
  b.m_nBeams = 1;
  return b;
}

TEST(StemBeams, FirstBeamsTracedFromTheStick) {
  struct Case {
    const char* what;
    int x0, y0, x1;  // the drawn beam, 5 rows thick
    bool up, down;   // the ends expected to hold a first beam
  } cases[] = {
      {"to the right at the top", kL, 60, 300, true, false},
      {"on both sides at the top", 110, 60, 300, true, false},
      {"to the left at the bottom", 100, 146, kR, false, true},
      {"to the right at the bottom", kL, 146, 320, false, true},
      {"a lone stick", 0, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    p.params().SetBeamThickness(5);
    p.Fill(kL, 60, kR, 151);
    if (c.x1 > c.x0) p.FillSloped(c.x0, c.y0, c.x1, 0.0, 5);
    p.Done();
    CLocStem stem = MakeStem(p, 60, 151);
    stem.RecognizeFirstBeams(p.params(), false);
    const CLocStem& held = stem;
    const CLocBeam& up = held.GetFirstBeam(CLocStem::kUp);
    const CLocBeam& down = held.GetFirstBeam(CLocStem::kDown);
    EXPECT_EQ(c.up ? 1 : 0, up.m_bRecognized);
    EXPECT_EQ(c.down ? 1 : 0, down.m_bRecognized);
    if (c.up || c.down) {
      const CLocBeam& b = c.up ? up : down;
      // Normalised: left to right on the top edge, thickness positive.
      EXPECT_NEAR(c.x0, b.m_ptLeft.x, 3);
      EXPECT_NEAR(c.x1 - 1, b.m_ptRight.x, 3);
      EXPECT_NEAR(c.y0, b.m_ptLeft.y, 1);
      EXPECT_NEAR(5, b.m_nThickness, 1);
    }
    if (!c.down) {
      EXPECT_THROW(stem.GetFirstBeam(CLocStem::kDown), CLocExc_NotRecognizedBeam);
    }
    // Counting the beams is left to the beam registration.
    EXPECT_FALSE(stem.IsAnyBeamRecognized());
  }
}

// First-beam candidates proposed by a recogniser above the page model.
struct FirstBeams : IStemRecognizers {
  CLocBeam up{nullptr}, down{nullptr};
  void RecognizeOpenNoteheads(const CLocStem&, const CLocStem::TNoteTry*, const CLocStem::TNoteTry*,
                              CLocStaveParams&, Array<TAcceptedHead, 16>&) const override {}
  void RecognizeFirstBeams(const CLocStem&, CLocStaveParams&, CLocBeam& u, CLocBeam& d) const override {
    u = up;
    d = down;
  }
};

TEST(StemBeams, TheBetterOfTwoFirstBeams) {
  DrawnPage p;
  p.Fill(120, 52, 300, 57);  // ink above the beam a at rows 57..61
  p.Done();
  CLocStem stem = MakeStem(p, 57, 150);
  const CLocBeam a = MakeBeam(p.page, kL, 57, 300, 57, 5);
  const CLocBeam none(&p.page);
  struct Case {
    const char* what;
    CLocBeam b;
    CLocStem::TVertDirection dir;
    bool chooseB;
  } cases[] = {
      {"ends within a stick's width: the beams agree", MakeBeam(p.page, kL + 2, 57, 302, 58, 5), CLocStem::kUp,
       false},
      {"a line distance longer", MakeBeam(p.page, kL - 10, 57, 300, 57, 5), CLocStem::kUp, true},
      {"a little longer, with ink beyond the first", MakeBeam(p.page, kL, 57, 306, 57, 5), CLocStem::kUp, true},
      {"a little longer, paper beyond the first", MakeBeam(p.page, kL, 57, 306, 57, 5), CLocStem::kDown, false},
      {"no second beam", none, CLocStem::kUp, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.chooseB ? &c.b : &a, &stem.ChooseBetterBeam(a, c.b, c.dir, p.params())) << c.what;
  const CLocBeam other = MakeBeam(p.page, kL, 57, 300, 57, 5);
  EXPECT_EQ(&other, &stem.ChooseBetterBeam(none, other, CLocStem::kUp, p.params()));

  // A stem without traced beams takes the recogniser's candidate.
  FirstBeams recognizer;
  recognizer.up = MakeBeam(p.page, kL, 57, 300, 57, 5);
  p.page.SetStemRecognizers(&recognizer);
  CLocStem lone = MakeStem(p, 150, 250);
  lone.RecognizeFirstBeams(p.params(), true);
  EXPECT_EQ(1, lone.GetFirstBeam(CLocStem::kUp).m_bRecognized);
  EXPECT_EQ(300, lone.GetFirstBeam(CLocStem::kUp).m_ptRight.x);
  EXPECT_EQ(0, lone.m_aFirstBeam[CLocStem::kDown].m_bRecognized);
}

TEST(StemBeams, RegisteringABeam) {
  struct Case {
    const char* what;
    int y, xLeft, xRight;
    CLocStem::TVertDirection dir;
    int result, left, right, yFirst, top, bottom;
  } cases[] = {
      {"edge 2 rows below the stick's top", 62, 150, 250, CLocStem::kUp, 1, 1, 1, 61, 62, 140},
      {"reaching 3 columns past the stick", 60, 197, 205, CLocStem::kUp, 0, 0, 0, 60, 60, 140},
      {"to the right only", 60, 200, 260, CLocStem::kUp, 1, 0, 1, 60, 60, 140},
      {"below the stick's bottom", 140, 100, 250, CLocStem::kDown, 1, 1, 1, 146, 60, 146},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    p.Done();
    CLocStem stem = MakeStem(p, 60, 140);
    EXPECT_EQ(c.result, stem.SetBeam(c.y, c.xLeft, c.xRight, 6, 0.1, c.dir));
    const CLocStem::TBeamInfo& bi = stem.m_aBeamInfo[c.dir];
    EXPECT_EQ(c.left, bi.m_nLeft);
    EXPECT_EQ(c.right, bi.m_nRight);
    EXPECT_EQ(c.yFirst, bi.m_yFirst);
    EXPECT_EQ(c.yFirst + (c.dir == CLocStem::kUp ? 6 : -6), bi.m_yRightEnd);
    EXPECT_EQ(c.top, stem.m_rcStem.top);
    EXPECT_EQ(c.bottom, stem.m_rcStem.bottom);
    // An end holds one registered beam.
    if (c.result) {
      EXPECT_EQ(0, stem.SetBeam(c.y, 0, 399, 6, 0.0, c.dir));
    }
  }
}

TEST(StemBeams, FurtherBeamsOfAStack) {
  // d: the line distance; beams t rows thick, gap rows apart, from the
  // stick's end inwards, to the right of the stick or on both sides. At a
  // line distance of 20 (a 300-dpi page) the beams are as engraved there.
  struct Case {
    const char* what;
    int d, t, gap, beams;
    CLocStem::TVertDirection dir;
    bool bothSides;
  } cases[] = {
      {"one beam at the top", 10, 5, 3, 1, CLocStem::kUp, false},
      {"two beams at the top", 10, 5, 3, 2, CLocStem::kUp, false},
      {"three beams at the top", 10, 5, 3, 3, CLocStem::kUp, false},
      {"two beams at the bottom", 10, 5, 3, 2, CLocStem::kDown, false},
      {"three beams at the bottom", 10, 5, 3, 3, CLocStem::kDown, false},
      {"one engraved beam at the top", 20, 10, 5, 1, CLocStem::kUp, false},
      {"two engraved beams at the top", 20, 10, 5, 2, CLocStem::kUp, false},
      {"two engraved beams at the bottom", 20, 10, 5, 2, CLocStem::kDown, false},
      {"three engraved beams at the bottom", 20, 10, 5, 3, CLocStem::kDown, false},
      {"two engraved beams at the top on both sides", 20, 10, 5, 2, CLocStem::kUp, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p(c.d);
    p.params().SetBeamThickness(c.t);
    const bool up = c.dir == CLocStem::kUp;
    const int x0 = c.bothSides ? 100 : kL;
    p.Fill(kL, 40, kR, 200);
    for (int k = 0; k < c.beams; ++k) {
      const int y = up ? 40 + (c.t + c.gap) * k : 200 - c.t - (c.t + c.gap) * k;
      p.Fill(x0, y, 320, y + c.t);
    }
    p.Done();
    CLocStem stem = MakeStem(p, 40, 200);
    ASSERT_EQ(1, stem.SetBeam(up ? 40 : 200 - c.t, x0, 319, c.t, 0.0, c.dir));
    stem.RecognizeRestBeamsInDir(c.dir, p.params());
    const CLocStem::TBeamInfo& bi = stem.m_aBeamInfo[c.dir];
    EXPECT_EQ(c.beams, bi.m_nRight);
    EXPECT_EQ(c.bothSides ? c.beams : 0, bi.m_nLeft);
    // The first-beam row stays on the first beam's outer edge.
    EXPECT_EQ(up ? 40 : 200, bi.m_yFirst);
  }
}

TEST(StemBeams, BreaksInAStick) {
  DrawnPage p;
  p.Fill(kL, 60, kL + 1, 65);  // a hairline, not the whole stick
  p.Fill(kL, 65, kR, 70);      // the stick complete over 65..69
  p.Fill(kL, 73, kR, 140);     // paper over 70..72, then the stick
  p.Done();
  CLocStem stem = MakeStem(p, 60, 140);
  int start = 7, end = 9;
  EXPECT_EQ(0, stem.FindBreak(1, 60, 59, kL, kR - 1, start, end));
  EXPECT_EQ(7, start);
  EXPECT_EQ(9, end);
  EXPECT_EQ(1, stem.FindBreak(1, 59, 139, kL, kR - 1, start, end));
  EXPECT_EQ(65, start);
  EXPECT_EQ(69, end);
  // From the bottom up: the stick runs on to the first gap.
  EXPECT_EQ(0, stem.FindBreak(1, 139, 100, kL, kR - 1, start, end));
  EXPECT_EQ(-1, start);
  EXPECT_EQ(-1, end);
}

TEST(StemBeams, BeamQueries) {
  DrawnPage p;
  p.Done();
  CLocStem stem = MakeStem(p, 90, 200);
  CLocStem::TBeamInfo& up = stem.m_aBeamInfo[CLocStem::kUp];
  up.m_nLeft = 1;
  up.m_nRight = 2;
  up.m_yFirst = 100;
  up.m_nStep = 6;
  up.m_yLeftEnd = 106;
  up.m_yRightEnd = 112;
  int x = 0, y1 = 0, y2 = 0;
  struct Case {
    CLocStem::THorzDirection side;
    int k, result, x, y1, y2;
  } single[] = {
      {CLocStem::kRight, 0, 1, kR, 100, 106},
      {CLocStem::kRight, 1, 1, kR, 106, 112},
      {CLocStem::kRight, 2, 0, 0, 0, 0},
      {CLocStem::kLeft, 0, 1, kL, 100, 106},
      {CLocStem::kLeft, 1, 0, 0, 0, 0},
  };
  for (const Case& c : single) {
    x = y1 = y2 = 0;
    EXPECT_EQ(c.result, stem.GetSingleBeamInfo(CLocStem::kUp, c.side, x, y1, y2, c.k)) << c.side << c.k;
    EXPECT_EQ(CPoint(c.x, c.y1), CPoint(x, y1)) << c.side << c.k;
    EXPECT_EQ(c.y2, y2) << c.side << c.k;
  }
  EXPECT_EQ(1, stem.GetBeamInfo(CLocStem::kUp, CLocStem::kRight, x, y1, y2));
  EXPECT_EQ(100, y1);
  EXPECT_EQ(112, y2);
  EXPECT_EQ(0, stem.GetBeamInfo(CLocStem::kDown, CLocStem::kRight, x, y1, y2));

  EXPECT_EQ(varnok::Rect(kL, 100, 3, 7), stem.GetStemPartAdjacentToBeam(CLocStem::kUp, CLocStem::kLeft));
  EXPECT_EQ(varnok::Rect(kL, 100, 3, 13), stem.GetStemPartAdjacentToBeam(CLocStem::kUp, CLocStem::THorzDirection(2)));
  EXPECT_EQ(varnok::Rect(0, 0, 0, 0), stem.GetStemPartAdjacentToBeam(CLocStem::kDown, CLocStem::kLeft));
  // Clipped to the stick; nothing left of it gives the zero rectangle.
  stem.m_rcStem.top = 110;
  EXPECT_EQ(varnok::Rect(kL, 110, 3, 3), stem.GetStemPartAdjacentToBeam(CLocStem::kUp, CLocStem::kRight));
  EXPECT_EQ(varnok::Rect(0, 0, 0, 0), stem.GetStemPartAdjacentToBeam(CLocStem::kUp, CLocStem::kLeft));
}


// A stem turned by the beam manager: its registered beam is now the one
// nearest the noteheads, and the further beams lie beyond it.
TEST(StemBeams, FurtherBeamsBeyondAFlippedStem) {
  for (int beyond = 0; beyond <= 2; ++beyond) {
    SCOPED_TRACE(beyond);
    DrawnPage p;
    p.params().SetBeamThickness(5);
    p.Fill(kL, 84, kR, 200);
    for (int k = 0; k <= beyond; ++k) p.Fill(kL, 100 - 8 * k, 320, 105 - 8 * k);
    p.Done();
    CLocStem stem = MakeStem(p, 84, 200);
    ASSERT_EQ(1, stem.SetBeam(100, kL, 319, 5, 0.0, CLocStem::kUp));
    stem.RecognizeRestBeamsInFlippedStem(CLocStem::kUp, p.params());
    EXPECT_EQ(1 + beyond, stem.m_aBeamInfo[CLocStem::kUp].m_nRight);
    EXPECT_EQ(0, stem.m_aBeamInfo[CLocStem::kUp].m_nLeft);
  }
}

}  // namespace
