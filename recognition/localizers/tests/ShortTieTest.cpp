// Short ties between neighbouring noteheads on a drawn page whose staff
// lines have been erased: the search area, the arms followed from a body
// run, the plausibility of a candidate, the staff lines an arm meets, and
// the short-tie network having the last word.
#include <gtest/gtest.h>

#include "recognition/localizers/tests/ArcPage.h"

namespace {

// Stave top line at 150 (lines 150 to 190, 10 apart), erased; notes on the
// middle line at x 300 and 330 (heads 13 x 9).
struct ShortTies : ::testing::Test {
  ShortTies() : p({150}, false) {
    p.Note(0, 330, 170, 132);
    p.Note(0, 300, 170, 132);
  }
  void Ready() {
    p.Done();
    p.arches().SetStaveCount(1);
    p.arches().SetCurrentStave(0);
  }
  varnok::Rect left{294, 166, 13, 9}, right{324, 166, 13, 9};
  ArcPage p;
};

}  // namespace

TEST_F(ShortTies, SearchAreaBetweenTheNotes) {
  Ready();
  const CLocArches& a = p.arches();
  // Above: from 15 rows above the notes' tops to the row above the right
  // note's centre; below: from the row below the left note's centre to 15
  // rows below the right note's bottom; centre columns inclusive.
  EXPECT_EQ(varnok::Rect(300, 151, 31, 19), a.GetShortTieArea(left, right, +1));
  EXPECT_EQ(varnok::Rect(300, 171, 31, 19), a.GetShortTieArea(left, right, -1));
  EXPECT_EQ(varnok::Rect(0, 0, 0, 0), a.GetShortTieArea(left, right, 0));
  // Moved into the page at its edge, its size kept.
  EXPECT_EQ(varnok::Rect(0, 0, 21, 19), a.GetShortTieArea({-20, 3, 13, 9}, {0, 3, 13, 9}, +1));
}

TEST_F(ShortTies, PlausibleCandidates) {
  struct Case {
    const char* name;
    int dir;
    varnok::Rect run;
    CPoint s, e;
    bool blocker;  // a notehead over the candidate's middle
    bool plausible;
  } cases[] = {
      {"above", +1, {310, 160, 10, 1}, {306, 164}, {322, 164}, false, true},
      {"below", -1, {310, 180, 10, 1}, {306, 176}, {322, 176}, false, true},
      {"starts left of the left note", +1, {310, 160, 10, 1}, {290, 164}, {322, 164}, false, false},
      {"ends right of the right note", +1, {310, 160, 10, 1}, {306, 164}, {340, 164}, false, false},
      {"left arm too short", +1, {310, 160, 10, 1}, {309, 164}, {322, 164}, false, false},
      {"right arm too short", +1, {310, 160, 10, 1}, {306, 164}, {320, 164}, false, false},
      {"ends hardly below the body", +1, {310, 160, 10, 1}, {306, 161}, {322, 164}, false, false},
      {"ends on the wrong side", -1, {310, 160, 10, 1}, {306, 164}, {322, 164}, false, false},
      {"middle inside a notehead", +1, {310, 160, 10, 1}, {306, 164}, {322, 164}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage q({150}, false);
    q.Note(0, 330, 170, 132);
    if (c.blocker) q.Note(0, 314, 162, 134);
    q.Note(0, 300, 170, 132);
    q.Done();
    q.arches().SetStaveCount(1);
    q.arches().SetCurrentStave(0);
    EXPECT_EQ(c.plausible, q.arches().CanBeShortTie(left, right, c.dir, c.run, c.s, c.e));
  }
}

TEST_F(ShortTies, ArmsFollowedFromTheBody) {
  // A tie above the notes ending at rows 164 and one below ending at 176.
  p.Arc(306, 165, 324, 165, 4, 2);
  p.Arc(306, 176, 324, 176, -4, 2);
  Ready();
  CLocArches& a = p.arches();
  struct Case {
    const char* name;
    int dir, y;  // the body row
    CPoint start, end;
  } cases[] = {
      {"above", +1, 161, {306, 164}, {323, 164}},
      {"below", -1, 179, {306, 176}, {323, 176}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CLocArches::Run run = a.RowRun(315, c.y);
    ASSERT_TRUE(run.black);
    const CLocArches::Run first = a.ColRun(run.start, c.y), last = a.ColRun(run.end - 1, c.y);
    const CPoint s = a.ContinueShortArc(varnok::VerLineX(first.start, first.end - 1, run.start), -1, c.dir);
    const CPoint e = a.ContinueShortArc(varnok::VerLineX(last.start, last.end - 1, run.end - 1), +1, c.dir);
    EXPECT_NEAR(c.start.x, s.x, 1);
    EXPECT_NEAR(c.start.y, s.y, 1);
    EXPECT_NEAR(c.end.x, e.x, 1);
    EXPECT_NEAR(c.end.y, e.y, 1);
    EXPECT_TRUE(a.CanBeShortTie(left, right, c.dir, varnok::Rect(run.start, c.y, run.width(), 1), s, e));
  }
  // Without the short-tie network no candidate is taken.
  a.LocalizeShortTies();
  EXPECT_EQ(0, a.GetArcCount());
}

TEST_F(ShortTies, StaffLinesAnArmMeets) {
  p.Fill(100, 155, 101, 167);  // ink across the line at 160
  p.Fill(200, 155, 201, 159);  // ink on both sides of the line's erased rows
  p.Fill(200, 162, 201, 167);
  p.Fill(220, 162, 221, 167);  // ink ending just below the erased line
  p.Fill(230, 155, 231, 159);  // ink ending just above it
  p.Fill(250, 164, 251, 167);
  Ready();
  const CLocArches& a = p.arches();
  struct Case {
    const char* name;
    varnok::VerLine v;
    int x;
    int line;
  } cases[] = {
      {"a run across the line", {155, 166}, 100, 160},
      {"just below the erased line", {162, 166}, 220, 160},
      {"just above the erased line", {155, 158}, 230, 160},
      {"beside a gap as narrow as the line, below", {162, 166}, 200, -1},
      {"beside a gap as narrow as the line, above", {155, 158}, 200, -1},
      {"clear of every line", {164, 166}, 250, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.line, a.FindIntersectingStaffLine(c.v, c.x));
  }
}

// Tie arms in an area, followed from every column's runs: an arm is kept
// when it stops at a staff line or at an obstacle as tall as a notehead
// side (a stem), not when it runs out; an arm already followed from an
// earlier column is not followed again.
TEST_F(ShortTies, TieArmsEndAtALineOrAnObstacle) {
  p.Fill(300, 164, 316, 166);  // runs out at 316
  p.Fill(340, 164, 356, 166);  // meets a stem at 356
  p.Fill(356, 158, 357, 168);
  p.Fill(380, 164, 388, 166);  // steps down across the line at 170
  p.Fill(388, 166, 396, 172);
  Ready();
  const CLocArches& a = p.arches();
  struct Case {
    const char* name;
    varnok::Rect area;
    int hdir;
    int count, left, right;  // arms kept; the first one's columns
  } cases[] = {
      {"an arm running out", {300, 162, 4, 6}, +1, 0, 0, 0},
      {"an arm meeting a stem", {340, 162, 4, 6}, +1, 1, 340, 355},
      {"an arm meeting a staff line", {380, 162, 4, 6}, +1, 1, 380, 387},
      {"the arm before the stem followed leftwards runs out", {350, 162, 6, 6}, -1, 0, 0, 0},
      {"an empty area", {300, 162, 0, 6}, +1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CLocTieSegment> out;
    a.FindTiesEndings(c.area, c.hdir, out);
    ASSERT_EQ(c.count, int(out.size()));
    if (c.count == 0) continue;
    EXPECT_EQ(c.left, out[0].left.x);
    EXPECT_EQ(c.right, out[0].right.x);
  }
}

// The ending check: the arm's end that faces the note must have the arc's
// shape (an arch's left arm rises to the right, a bowl's falls) and its ink
// must lead from that end on to the note's point within the box between
// them.
TEST_F(ShortTies, AGoodEndingLeadsOnToTheNotePoint) {
  p.Arc(306, 165, 324, 165, 4, 2);  // an arch from the left note's top right
  Ready();
  const CLocArches& a = p.arches();
  // The arch's left arm from its end at 307 up to its top at 315, and the
  // row of its ink at column 312: the first black run of each column.
  auto inkIn = [&](int x) {
    CLocArches::Run r = a.ColRun(x, 150);
    while (!r.black && r.end < 180) r = a.ColRun(x, r.end);
    return r;
  };
  const CLocArches::Run end = inkIn(307), top = inkIn(315), at = inkIn(312);
  ASSERT_TRUE(end.black);
  ASSERT_TRUE(top.black);
  ASSERT_TRUE(at.black);
  CLocTieSegment arm;
  arm.left = varnok::VerLineX(end.start, end.end - 1, 307);
  arm.right = varnok::VerLineX(top.start, top.end - 1, 315);
  const int ink = (at.start + at.end - 1) / 2;
  struct Case {
    const char* name;
    CPoint p;
    int hdir;
    bool fromTop, good;
  } cases[] = {
      {"a point on the arm's ink", {312, ink}, +1, true, true},
      {"a point below the ink", {312, ink + 2}, +1, true, false},
      {"a point above the ink", {312, ink - 3}, +1, true, false},
      {"a point left of the arm's end", {305, ink}, +1, true, false},
      {"a bowl needs a falling left arm", {312, ink}, +1, false, false},
      {"an arch's right end needs a falling arm", {300, ink}, -1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.good, a.CheckIfGoodEnding(arm, c.p, c.hdir, c.fromTop));
  }
}
