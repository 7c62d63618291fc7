// The page-wide beam search without stems: beams drawn above a stave found
// at their slope and thickness, stacks of beams, the ranking of groups and
// the helpers that cut column counts into dense stretches.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "recognition/recognizers/BeamRecognizer.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

Beam MakeBeam(int x1, int y1, int x2, int y2, int thickness, int sum) {
  return Beam(varnok::Line(x1, y1, x2, y2), thickness, sum);
}

TEST(PageBeams, APageWithoutStavesHasNoBeams) {
  CRecogRoutines routines;
  PageDescr* descr = nullptr;
  CStaffCuts cuts(descr);
  CLocPage page(&routines.m_rle, &cuts, &routines);
  std::vector<BeamGroup> groups(3);
  BeamRecognizer(page).Recognize(groups);
  EXPECT_TRUE(groups.empty());
}

TEST(PageBeams, ADrawnBeamIsFoundAtItsSlopeAndThickness) {
  struct Case {
    double slope;
    int thickness;
  };
  for (const Case c : {Case{0.0, 5}, Case{0.1051, 5}, Case{-0.1763, 5}, Case{0.0, 7}}) {
    SCOPED_TRACE(testing::Message() << "slope " << c.slope << " thickness " << c.thickness);
    DrawnPage pg;
    const int y0 = c.slope < 0 ? 70 : 40;
    pg.FillSloped(120, y0, 240, c.slope, c.thickness);
    pg.Done();
    std::vector<BeamGroup> groups;
    BeamRecognizer(pg.page).Recognize(groups);
    ASSERT_EQ(groups.size(), 1u);
    const BeamGroup& g = groups[0];
    ASSERT_EQ(g.GetNBeams(), 1);
    ASSERT_EQ(g.Level(BeamGroup::kMain).size(), 1);
    const Beam& b = g.Level(BeamGroup::kMain)[0];
    EXPECT_NEAR(b.x1, 120, 4);
    EXPECT_NEAR(b.x2, 239, 4);
    // A sloped band is dense only where its rows match the drawing, so a
    // thinner band inside the beam may run longer and win.
    if (c.slope == 0) { EXPECT_NEAR(b.m_nThickness, c.thickness, 1); }
    EXPECT_GE(b.m_nThickness, 3);
    EXPECT_LE(b.m_nThickness, c.thickness);
    EXPECT_NEAR(b.y1, y0 + c.slope * (b.x1 - 120), 2);
    EXPECT_NEAR(g.GetAverageAngle(), std::atan(c.slope) * 180 / M_PI, 1.5);
  }
}

TEST(PageBeams, BeamsWithPaperBetweenThemStackUpToFive) {
  // Each beam is a region and a group of its own; groups lying on top of
  // one another are stacked while they hold fewer than six beams together.
  struct Case {
    int beams;
    std::vector<int> stacks;
  };
  for (const Case& c : {Case{2, {2}}, Case{6, {5, 1}}}) {
    SCOPED_TRACE(c.beams);
    DrawnPage pg;
    for (int k = 0; k < c.beams; ++k) pg.FillSloped(100, 20 + 7 * k, 220, 0.0, 5);
    pg.Done();
    std::vector<BeamGroup> groups;
    BeamRecognizer(pg.page).Recognize(groups);
    std::vector<int> stacks;
    for (const BeamGroup& g : groups) stacks.push_back(g.GetNBeams());
    EXPECT_EQ(stacks, c.stacks);
    ASSERT_FALSE(groups.empty());
    for (int level = 4; level < 4 + c.stacks[0]; ++level) {
      ASSERT_EQ(groups[0].Level(level).size(), 1) << level;
      EXPECT_EQ(groups[0].Level(level)[0].y1, 20 + 7 * (level - 4)) << level;
    }
  }
}

TEST(PageBeams, OneThickBeamOutranksAPairItCovers) {
  // The pair: two beams of thickness 4 with 2 rows between (group thickness 10).
  BeamGroup pair;
  pair.Insert(4, MakeBeam(100, 40, 200, 40, 4, 101 * 4 * 95 / 100));
  pair.Insert(5, MakeBeam(100, 46, 200, 46, 4, 101 * 4 * 95 / 100));
  struct Case {
    int thickness, densityPercent;
    bool wins;
  };
  for (const Case c : {Case{8, 96, true}, Case{8, 90, false}, Case{6, 99, false}}) {
    SCOPED_TRACE(testing::Message() << c.thickness << " rows, " << c.densityPercent << "%");
    BeamGroup one;
    one.Insert(4, MakeBeam(100, 40, 200, 40, c.thickness, 101 * c.thickness * c.densityPercent / 100));
    EXPECT_EQ(MainBeamComparator::IsGroup1GreaterThanGroup2(one, pair), c.wins);
    const MainBeamComparator below(3);
    if (c.wins) { EXPECT_TRUE(below(pair, one)); }
  }
  // Otherwise the longer main beam ranks higher, then the larger sum.
  BeamGroup longer, shorter, heavier;
  longer.Insert(4, MakeBeam(100, 40, 220, 40, 5, 100));
  shorter.Insert(4, MakeBeam(100, 40, 200, 40, 5, 900));
  heavier.Insert(4, MakeBeam(100, 40, 222, 40, 5, 200));
  EXPECT_TRUE(MainBeamComparator(3)(shorter, longer));
  EXPECT_TRUE(MainBeamComparator(3)(longer, heavier));
  EXPECT_FALSE(MainBeamComparator(3)(heavier, longer));
}

TEST(PageBeams, StacksOfLikeBeamsAreChosenByTheirSums) {
  // Three stacked beams of like ends; a fourth beam too short to join.
  std::vector<Beam> beams = {MakeBeam(100, 40, 200, 40, 4, 400), MakeBeam(100, 46, 200, 46, 4, 390),
                             MakeBeam(101, 52, 199, 52, 4, 380), MakeBeam(140, 58, 180, 58, 4, 500)};
  BeamGroup g;
  FindMultipleMainBeam(beams, 3, 3, g);
  ASSERT_EQ(g.GetNBeams(), 3);
  EXPECT_EQ(g.Level(4)[0].y1, 40);
  EXPECT_EQ(g.Level(6)[0].y1, 52);
  FindMultipleMainBeam(beams, 1, 3, g);
  ASSERT_EQ(g.GetNBeams(), 1);
  EXPECT_EQ(g.Level(4)[0].m_nSum, 500);
  // Beams that overlap vertically never stack; too few beams give nothing.
  FindMultipleMainBeam({MakeBeam(100, 40, 200, 40, 4, 400), MakeBeam(100, 42, 200, 42, 4, 400)}, 2, 3, g);
  EXPECT_TRUE(g.IsEmpty());
  FindMultipleMainBeam(beams, 5, 3, g);
  EXPECT_TRUE(g.IsEmpty());
  // Stacking two groups sorts their beams by their tops from level 4 down.
  BeamGroup upper, lower;
  upper.Insert(4, beams[1]);
  lower.Insert(4, beams[0]);
  lower.Insert(5, beams[2]);
  upper.FormMultipleBeam(lower);
  ASSERT_EQ(upper.GetNBeams(), 3);
  EXPECT_EQ(upper.Level(4)[0].y1, 40);
  EXPECT_EQ(upper.Level(5)[0].y1, 46);
  EXPECT_EQ(upper.Level(6)[0].y1, 52);
  EXPECT_EQ(upper.GetThickness(), 52 + 4 - 40);
}

TEST(PageBeams, DenseStretchesOfColumnCounts) {
  // 6 tiles of 10 columns, thickness 4: tiles 1-3 are solid, tile 4 half.
  std::vector<int16_t> counts(60, 0);
  for (int i = 10; i < 40; ++i) counts[size_t(i)] = 4;
  for (int i = 40; i < 45; ++i) counts[size_t(i)] = 4;
  for (int i = 7; i < 10; ++i) counts[size_t(i)] = 4;
  int tiles[6];
  ASSERT_EQ(FillTiles(counts.data(), 60, 10, tiles, 1000), 6);
  EXPECT_EQ(FillTiles(counts.data(), 60, 10, tiles, 5), 0);
  FillTiles(counts.data(), 60, 10, tiles, 1000);
  int interval[2];
  const int sum = ChooseLongestInterval(tiles, tiles + 6, 10, 4, interval, 950);
  EXPECT_EQ(sum, 120);
  EXPECT_EQ(interval[0], 10);
  EXPECT_EQ(interval[1], 39);
  // Paper columns join while the whole stays 950 thousandths black.
  EXPECT_EQ(ExpandBeamHorizontally(counts.data(), 60, 4, sum, interval, 950), 4 * 38);
  EXPECT_EQ(interval[0], 6);
  EXPECT_EQ(interval[1], 45);
  // Equal lengths: the leftmost run wins; nothing dense gives 0.
  const int two[4] = {40, 0, 40, 0};
  EXPECT_EQ(ChooseLongestInterval(two, two + 4, 10, 4, interval, 950), 40);
  EXPECT_EQ(interval[0], 0);
  const int thin[3] = {20, 20, 20};
  EXPECT_EQ(ChooseLongestInterval(thin, thin + 3, 10, 4, interval, 950), 0);
}

TEST(PageBeams, OnlyBeamsOfTheLongestLengthClassAreKept) {
  std::vector<Beam> beams;
  BeamRecognizer::UpdateBeams(MakeBeam(100, 0, 150, 0, 4, 1), beams, 8);
  BeamRecognizer::UpdateBeams(MakeBeam(100, 5, 155, 5, 4, 2), beams, 8);  // within the class
  ASSERT_EQ(beams.size(), 2u);
  BeamRecognizer::UpdateBeams(MakeBeam(100, 9, 120, 9, 4, 3), beams, 8);  // far shorter: refused
  ASSERT_EQ(beams.size(), 2u);
  BeamRecognizer::UpdateBeams(MakeBeam(90, 12, 200, 12, 4, 4), beams, 8);  // far longer: replaces both
  ASSERT_EQ(beams.size(), 1u);
  EXPECT_EQ(beams[0].m_nSum, 4);
}

TEST(PageBeams, RunsThatTouchShareABucket) {
  std::vector<std::vector<varnok::Rect>> buckets(3);
  AssignToProperGroup(varnok::Rect(0, 0, 10, 3), buckets);
  AssignToProperGroup(varnok::Rect(50, 0, 10, 3), buckets);
  ASSERT_EQ(buckets[0].size(), 1u);
  ASSERT_EQ(buckets[1].size(), 1u);
  // A run meeting both joins the first, and the second moves over to it.
  AssignToProperGroup(varnok::Rect(5, 2, 50, 3), buckets);
  EXPECT_EQ(buckets[0].size(), 4u);
  EXPECT_TRUE(buckets[1].empty());
  AssignToProperGroup(varnok::Rect(200, 0, 10, 3), buckets);
  AssignToProperGroup(varnok::Rect(300, 0, 10, 3), buckets);
  AssignToProperGroup(varnok::Rect(400, 0, 10, 3), buckets);  // no bucket left: dropped
  EXPECT_EQ(buckets[1].size(), 1u);
  EXPECT_EQ(buckets[2].size(), 1u);
  EXPECT_EQ(buckets[1][0].x, 200);
  EXPECT_EQ(buckets[2][0].x, 300);
}

TEST(PageBeams, AShorterBeamAboveTheStackIsAMinorBeam) {
  DrawnPage pg;
  pg.FillSloped(100, 50, 220, 0.0, 5);
  pg.FillSloped(160, 41, 220, 0.0, 5);  // a half-length beam three rows above
  pg.Done();
  BeamGroup g;
  g.Insert(4, MakeBeam(100, 50, 219, 50, 5, 120 * 5));
  BeamRecognizer(pg.page).RecognizeMinorBeams(g);
  ASSERT_EQ(g.Level(3).size(), 1);
  EXPECT_NEAR(g.Level(3)[0].x1, 160, 3);
  EXPECT_NEAR(g.Level(3)[0].x2, 219, 3);
  EXPECT_NEAR(g.Level(3)[0].y1, 41, 1);
  EXPECT_TRUE(g.Level(5).empty());
}

}  // namespace
