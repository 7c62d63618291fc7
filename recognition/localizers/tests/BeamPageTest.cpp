// The beam group of a page: its stem table, the stave and direction it
// reports, the stave it belongs to, whether a stick can be one of its stems,
// the stem order, and the sub-beams its iterator walks.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/localizers/CLocBeamPage.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/tests/BeamPageFixture.h"

namespace {

using Dir = CLocStem::TVertDirection;
constexpr Dir kUp = CLocStem::kUp, kDown = CLocStem::kDown;

// A level beam from (x1, y) to (x2, y), 6 thick.
CLocBeamPage LevelBeam(const CLocPage* page, int x1, int x2, int y) {
  CLocBeamPage b(page);
  b.m_bRecognized = 1;
  b.m_ptLeft = CPoint(x1, y);
  b.m_ptRight = CPoint(x2, y);
  b.m_nThickness = 6;
  b.m_nBeams = 1;
  return b;
}

TEST(BeamPage, StemTableKeepsAtMost32AndRenumbers) {
  CLocBeamPage b(nullptr);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(i, b.AddStem(0, i, kUp));
  EXPECT_EQ(-1, b.AddStem(1, 0, kUp));
  EXPECT_EQ(32, b.GetStemCount());
  EXPECT_THROW(b.GetStemInfo(32), CLocExc_BadNumStem);
  EXPECT_THROW(b.RemoveStem(-1), CLocExc_BadNumStem);

  b.Clear();
  for (auto [stave, stem] : {std::pair{2, 7}, {2, 5}, {2, 3}, {3, 7}}) b.AddStem(stave, stem, kDown);
  b.RemoveStem(1);
  b.UpdateStemIds(2, 5, -1);
  std::vector<std::pair<int, int>> got;
  for (int i = 0; i < b.GetStemCount(); ++i) got.emplace_back(b.GetStemInfo(i).stave, b.GetStemInfo(i).stem);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 6}, {2, 3}, {3, 7}}), got);
  EXPECT_TRUE(b.ContainsStem(3, 7));
  EXPECT_EQ(2, b.IsStem(3, 7, kDown));
  EXPECT_EQ(-1, b.IsStem(3, 7, kUp));

  CLocBeamPage other(nullptr);
  other.AddStem(2, 3, kUp);  // present already, in either direction
  other.AddStem(4, 1, kUp);
  b.AddStemsFromBeam(other);
  EXPECT_EQ(4, b.GetStemCount());
  EXPECT_EQ(1, b.GetStemInfo(3).stem);
}

TEST(BeamPage, BeamInfoCountsStavesAndDirections) {
  struct Case {
    std::vector<std::pair<int, Dir>> entries;
    int stave;
    Dir dir;
  } cases[] = {
      {{{0, kUp}, {0, kUp}, {0, kDown}, {0, kDown}}, 0, kDown},
      {{{3, kUp}, {4, kUp}, {4, kUp}, {3, kDown}}, 3, kUp},
      {{{5, kDown}, {2, kUp}, {2, kUp}}, 2, kUp},
  };
  for (const Case& c : cases) {
    CLocBeamPage b(nullptr);
    int n = 0;
    for (auto [stave, dir] : c.entries) b.AddStem(stave, n++, dir);
    int stave = -9;
    Dir dir = kUp;
    b.GetBeamInfo(stave, dir);
    EXPECT_EQ(c.stave, stave);
    EXPECT_EQ(c.dir, dir);
  }
  CLocBeamPage empty(nullptr);
  int s;
  Dir d;
  EXPECT_THROW(empty.GetBeamInfo(s, d), CLocExc_NoStemsInBeam);
}

TEST(BeamPage, SortStemsGoesByStaveThenLeftToRight) {
  CLocBeamPage b(nullptr);
  b.AddStem(1, 2, kUp);
  b.AddStem(0, 5, kDown);
  b.AddStem(0, 7, kUp);
  b.SortStems();
  EXPECT_EQ(0, b.GetStemInfo(0).stave);
  EXPECT_EQ(7, b.GetStemInfo(0).stem);
  EXPECT_EQ(kUp, b.GetStemInfo(0).direction);
  EXPECT_EQ(5, b.GetStemInfo(1).stem);
  EXPECT_EQ(kDown, b.GetStemInfo(1).direction);
  EXPECT_EQ(1, b.GetStemInfo(2).stave);
}

// Staves at 100 and 300: the border between them lies at (140 + 300) / 2 = 220.
TEST(BeamPage, StaveOfTheBeamFromTheBorderCuttingItsBox) {
  {
    BeamPageFixture one({100});
    CLocBeamPage b = LevelBeam(&one.page, 100, 200, 500);
    EXPECT_EQ(0, b.DecideWhichStaveBelongsTo());
  }
  BeamPageFixture two({100, 300});
  struct Case {
    int top, bottom;  // the beam's box: a level beam from top with a stick down to bottom
    int stave;
  } cases[] = {
      {150, 200, 0},  // above the border
      {240, 280, 1},  // below it
      {155, 255, 0},  // 650 of 1000 above
      {185, 285, 1},  // 350 above
      {170, 270, -1},  // 500 above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    CLocBeamPage b = LevelBeam(&two.page, 100, 200, c.top);
    const int n = two.AddStick(0, CRect(150, c.top, 152, c.bottom));
    b.AddStem(0, n, kUp);
    EXPECT_EQ(c.stave, b.DecideWhichStaveBelongsTo());
    two.page.RemoveStem(0, n);
  }
}

// A stick beyond the beam's end needs ink joining it to the beam, except
// within the gap (4 pixels for a stave height of 40).
TEST(BeamPage, StickBeyondTheEndNeedsAConnectingPiece) {
  BeamPageFixture f({100});
  f.Fill(100, 60, 201, 66);  // the beam, rows 60..65
  f.Done();
  CLocBeamPage b = LevelBeam(&f.page, 100, 200, 60);
  b.AddStem(0, 0, kUp);
  struct Case {
    int left;
    bool ink;  // ink joins the stick to the beam
    bool stem;
  } cases[] = {
      {202, false, true},  // 2 pixels beyond: inside the gap
      {206, false, false},  // 6 pixels beyond, only paper between
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    Dir dir = kDown;
    EXPECT_EQ(c.stem, b.CanBeStem(CRect(c.left, 60, c.left + 2, 140), 10, dir, f.params(0)));
    if (c.stem) {
      EXPECT_EQ(kUp, dir);
    }
  }
  // Beyond the gap with the beam running on to the stick.
  CLocBeamPage longer = LevelBeam(&f.page, 100, 244, 60);
  longer.AddStem(0, 0, kUp);
  Dir dir = kDown;
  f.Fill(200, 60, 256, 66);
  f.Done();
  EXPECT_TRUE(longer.CanBeStem(CRect(250, 60, 252, 140), 10, dir, f.params(0)));
}

TEST(BeamPage, DirectionFromWhereTheBeamMeetsTheStick) {
  BeamPageFixture f({200});
  f.Fill(100, 100, 201, 106);
  // A stick under the beam broken twice: the part from row 120 was found
  // on its own.
  f.Fill(150, 106, 152, 109);
  f.Fill(150, 113, 152, 160);
  f.Done();
  CLocBeamPage b = LevelBeam(&f.page, 100, 200, 100);
  struct Case {
    CRect stick;
    bool stem;
    Dir dir;
  } cases[] = {
      {CRect(120, 100, 122, 160), true, kUp},     // hangs from the beam
      {CRect(130, 40, 132, 106), true, kDown},    // ends on the beam
      {CRect(140, 20, 142, 150), true, kDown},    // crossed nearer its bottom
      {CRect(140, 60, 142, 150), true, kUp},      // crossed nearer its top
      {CRect(150, 120, 152, 160), true, kUp},     // joined to the beam by the stick's broken part
      {CRect(160, 125, 162, 165), false, kUp},    // only paper between
      {CRect(170, 180, 172, 220), false, kUp},    // farther than a stave height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stick.left);
    CLocBeamPage copy = b;
    copy.AddStem(0, 0, c.dir);  // the beam's other stems agree with the direction
    Dir dir = c.dir == kUp ? kDown : kUp;
    EXPECT_EQ(c.stem, copy.CanBeStem(c.stick, 10, dir, f.params(0)));
    if (c.stem) {
      EXPECT_EQ(c.dir, dir);
    }
  }
}

// Stems of a group of three under a level beam at row 100 (each stem's
// beam lines recorded as the beam manager leaves them).
struct BeamIteration : ::testing::Test {
  BeamIteration() : f({300}) {
    beam = LevelBeam(&f.page, 100, 300, 100);
    for (int x : {100, 200, 300}) {
      const int n = f.AddStick(0, CRect(x, 100, x + 2, 160));
      (void)n;
    }
    // Stem numbers run right to left: 0 at x 300, 2 at x 100.
    for (int n = 2; n >= 0; --n) beam.AddStem(0, n, kUp);
  }
  CLocStem& Stem(int n) { return f.page.GetLocStem(0, n); }
  void Lines(int n, int left, int right) {
    CLocStem::TBeamInfo& bi = Stem(n).m_aBeamInfo[kUp];
    bi.m_nLeft = left;
    bi.m_nRight = right;
    bi.m_yFirst = 100;
    bi.m_nStep = 6;
    bi.m_yLeftEnd = bi.m_yRightEnd = 106;
  }
  BeamPageFixture f;
  CLocBeamPage beam{nullptr};
};

TEST_F(BeamIteration, LevelZeroIsOneSubBeamOverAllStems) {
  Lines(2, 0, 1);
  Lines(1, 1, 1);
  Lines(0, 1, 0);
  CLocBeamIterator it = beam.Begin(0);
  ASSERT_NE(it, beam.End(it));
  EXPECT_EQ(0, it.First());
  EXPECT_EQ(3, it.EndPosition());
  ++it;
  EXPECT_EQ(it, beam.End(it));

  CLocBeamPage single = LevelBeam(&f.page, 100, 300, 100);
  single.AddStem(0, 0, kUp);
  CLocBeamIterator one = single.Begin(0);
  EXPECT_EQ(one, single.End(one));
}

// Second beam line. A full piece between the first two stems, then a
// stem without one; and a stub pointing left, which begins a sub-beam one
// line distance left of its stem.
TEST_F(BeamIteration, SubBeamsOfTheSecondLine) {
  Lines(2, 0, 2);  // x 100: two lines to the right
  Lines(1, 2, 1);  // x 200: two to the left, one to the right
  Lines(0, 1, 0);  // x 300: one to the left
  CLocBeamIterator it = beam.Begin(1);
  ASSERT_NE(it, beam.End(it));
  EXPECT_EQ(0, it.First());
  EXPECT_EQ(2, it.EndPosition());
  varnok::HorParlgrm p = *it;
  EXPECT_EQ(102, p.x1);  // right side of the first stem
  EXPECT_EQ(106, p.y1);
  EXPECT_EQ(200, p.x2);  // left side of the last stem
  EXPECT_EQ(6, p.h);
  CLocBeamIterator copy = it;
  ++it;
  EXPECT_EQ(it, beam.End(it));
  EXPECT_EQ(copy.GetCache(), it.GetCache());  // copies share one stem cache

  Lines(2, 0, 1);
  Lines(1, 2, 0);  // the stub
  Lines(0, 1, 0);
  it = beam.Begin(1);
  ASSERT_NE(it, beam.End(it));
  EXPECT_EQ(1, it.First());
  EXPECT_EQ(2, it.EndPosition());
  p = *it;
  EXPECT_EQ(200 - BeamPageFixture::kD, p.x1);
  EXPECT_EQ(106, p.y1);
  EXPECT_EQ(200, p.x2);
  ++it;
  EXPECT_EQ(it, beam.End(it));
}

}  // namespace
