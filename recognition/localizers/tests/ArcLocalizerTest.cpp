// The arc localizer on drawn pages: slurs and ties above and below, on and
// off the stave and between staves are traced to their ends; seeds on staff
// lines, flat strokes, beams and short strokes give no arc; an arm that runs
// into a stem ends where the stem begins; closed loops are removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "recognition/localizers/tests/ArcPage.h"

namespace {

struct Stroke {
  int x0, y0, x1, y1, depth, thickness;
};

std::string Describe(const CLocArches& a) {
  std::string out;
  for (int i = 0; i < a.GetArcCount(); ++i) {
    const CArcheInfo& r = a.GetArc(i);
    out += "[" + std::to_string(r.m_kind) + " staff " + std::to_string(r.m_staff) + " or " +
           std::to_string(r.m_orientation) + " (" + std::to_string(r.m_start.x) + "," + std::to_string(r.m_start.y) +
           ")-(" + std::to_string(r.m_end.x) + "," + std::to_string(r.m_end.y) + ")]";
  }
  return out;
}

bool Near(const CPoint& p, int x, int y, int tol) { return std::abs(p.x - x) <= tol && std::abs(p.y - y) <= tol; }

}  // namespace

// Staves at rows 150 and 350 (lines 2 thick, 10 apart); the gap between
// them runs from row 192 to 349.
TEST(ArcLocalizer, SlursAndTiesAboveBelowOnAndOffTheStaves) {
  struct Case {
    const char* name;
    Stroke s;
    int kind, orientation, staff;
    int tolerance;  // of the ends
    CPoint start, end;  // where the arms end when not at the stroke's ends
  } cases[] = {
      {"tie above the stave", {200, 135, 300, 135, 15, 4}, CArcheInfo::kTie, 0, 0, 3},
      {"slur above the stave", {200, 125, 320, 140, 18, 4}, CArcheInfo::kSlur, 0, 0, 3},
      {"tie below the stave", {200, 205, 300, 205, -15, 4}, CArcheInfo::kTie, 1, 0, 3},
      {"slur below the stave", {200, 215, 320, 202, -18, 4}, CArcheInfo::kSlur, 1, 0, 3},
      // The arms go on past the bottom line into the stave.
      {"bowl whose arms cross the bottom line", {200, 185, 300, 185, -22, 4}, CArcheInfo::kTie, 1, 0, 3},
      // Within the stave an arm ends at the first line it meets or just past it.
      {"tie above on the stave", {400, 176, 470, 176, 11, 3}, CArcheInfo::kTie, 0, 0, 3, {405, 170}, {457, 170}},
      {"tie below on the stave", {400, 164, 470, 164, -11, 3}, CArcheInfo::kTie, 1, 0, 3, {405, 170}, {457, 170}},
      {"tie above the lower stave", {500, 336, 600, 336, 14, 4}, CArcheInfo::kTie, 0, 1, 3},
      {"bowl high in the gap belongs to the upper stave", {500, 262, 600, 262, -14, 4}, CArcheInfo::kTie, 1, 0, 3},
      {"arch low in the gap belongs to the lower stave", {500, 300, 600, 300, 14, 4}, CArcheInfo::kTie, 0, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150, 350});
    p.Arc(c.s.x0, c.s.y0, c.s.x1, c.s.y1, c.s.depth, c.s.thickness);
    p.Done();
    p.Localize();
    const CLocArches& a = p.arches();
    ASSERT_EQ(1, a.GetArcCount()) << Describe(a);
    const CArcheInfo& r = a.GetArc(0);
    EXPECT_EQ(c.kind, r.m_kind) << Describe(a);
    EXPECT_EQ(c.orientation, r.m_orientation);
    EXPECT_EQ(c.staff, r.m_staff);
    const bool drawnEnds = c.start.x == 0;
    const CPoint start = drawnEnds ? CPoint(c.s.x0, c.s.y0) : c.start;
    const CPoint end = drawnEnds ? CPoint(c.s.x1, c.s.y1) : c.end;
    EXPECT_TRUE(Near(r.m_start, start.x, start.y, c.tolerance)) << Describe(a);
    EXPECT_TRUE(Near(r.m_end, end.x, end.y, c.tolerance)) << Describe(a);
  }
}

TEST(ArcLocalizer, StrokesThatAreNoArcs) {
  struct Case {
    const char* name;
    void (*draw)(ArcPage&);
  } cases[] = {
      {"staff lines alone", [](ArcPage&) {}},
      {"a flat stroke", [](ArcPage& p) { p.Fill(200, 130, 300, 132); }},
      {"a beam", [](ArcPage& p) { p.Fill(200, 124, 300, 131); }},
      {"a flat top on short legs", [](ArcPage& p) {
         p.Fill(200, 120, 260, 123);
         p.Fill(200, 120, 202, 129);
         p.Fill(258, 120, 260, 129);
       }},
      // Traced once from above and once from below.
      {"a ring", [](ArcPage& p) {
         for (int a = 0; a < 720; ++a) {
           const double t = a * 3.14159265 / 360;
           const int x = 250 + int(std::lround(24 * std::cos(t))), y = 110 + int(std::lround(12 * std::sin(t)));
           p.Fill(x - 1, y - 1, x + 2, y + 2);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150, 350});
    c.draw(p);
    p.Done();
    p.Localize();
    EXPECT_EQ(0, p.arches().GetArcCount()) << Describe(p.arches());
  }
}

// A vertical stretch longer than half a beam (here the stem an arm runs
// into) ends the arm where the stretch began, in all four directions.
TEST(ArcLocalizer, AnArmEndsWhereAStemBegins) {
  struct Case {
    const char* name;
    Stroke s;
    int stemX, stemTop, stemBottom;
    bool leftArm;
    CPoint end;
  } cases[] = {
      {"left arm down", {210, 135, 300, 135, 15, 4}, 208, 100, 160, true, {209, 135}},
      {"right arm down", {200, 135, 290, 135, 15, 4}, 289, 100, 160, false, {290, 135}},
      {"left arm up", {210, 205, 300, 205, -15, 4}, 208, 180, 240, true, {209, 205}},
      {"right arm up", {200, 205, 290, 205, -15, 4}, 289, 180, 240, false, {290, 205}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150, 350});
    p.Arc(c.s.x0, c.s.y0, c.s.x1, c.s.y1, c.s.depth, c.s.thickness);
    p.Fill(c.stemX, c.stemTop, c.stemX + 3, c.stemBottom);
    p.Done();
    p.Localize();
    ASSERT_EQ(1, p.arches().GetArcCount()) << Describe(p.arches());
    const CArcheInfo& r = p.arches().GetArc(0);
    EXPECT_TRUE(Near(c.leftArm ? r.m_start : r.m_end, c.end.x, c.end.y, 3)) << Describe(p.arches());
  }
}

// Each of the eight traces on its own, from the ends of the seed run at the
// top of an arch (the bottom of a bowl). Off the stave an arm that runs
// into the outer staff line crosses it and goes on to its drawn end; on
// the stave an arm steps over the line it meets and stops there.
TEST(ArcLocalizer, EachTraceFollowsItsArm) {
  using Trace = bool (*)(CLocArches&, CPoint, CPoint&);
  const Trace leftDown = [](CLocArches& a, CPoint p, CPoint& e) { return a.GoLeftDown(p, e, true); };
  const Trace rightDown = [](CLocArches& a, CPoint p, CPoint& e) { return a.GoRightDown(p, e, true); };
  const Trace leftUp = [](CLocArches& a, CPoint p, CPoint& e) { return a.GoLeftUp(p, e, true); };
  const Trace rightUp = [](CLocArches& a, CPoint p, CPoint& e) { return a.GoRightUp(p, e, true); };
  const Trace leftDownOn = [](CLocArches& a, CPoint p, CPoint& e) { return a.GoLeftDownOnStave(p, e); };
  const Trace rightDownOn = [](CLocArches& a, CPoint p, CPoint& e) { return a.GoRightDownOnStave(p, e); };
  const Trace leftUpOn = [](CLocArches& a, CPoint p, CPoint& e) { return a.GoLeftUpOnStave(p, e); };
  const Trace rightUpOn = [](CLocArches& a, CPoint p, CPoint& e) { return a.GoRightUpOnStave(p, e); };
  struct Case {
    const char* name;
    Stroke s;
    Trace left, right;
    CPoint leftEnd, rightEnd;
    int tolerance;
  } cases[] = {
      // The top line covers rows 150 and 151, the bottom line 190 and 191.
      // Crossing the line along the arm's straight line ends past the line's
      // first row, on the line or beyond it (then the trace goes on).
      {"arch across the top line", {200, 157, 360, 157, 24, 4}, leftDown, rightDown, {200, 157}, {360, 157}, 7},
      {"bowl across the bottom line", {200, 184, 360, 184, -24, 4}, leftUp, rightUp, {200, 184}, {360, 184}, 7},
      // The line's own two rows carry the straight line past the obstacle.
      {"arch ending on the top line", {200, 151, 300, 151, 18, 4}, leftDown, rightDown, {200, 151}, {300, 151}, 3},
      {"bowl ending on the bottom line", {200, 190, 300, 190, -18, 4}, leftUp, rightUp, {200, 190}, {300, 190}, 3},
      {"arch on the stave", {400, 176, 470, 176, 11, 3}, leftDownOn, rightDownOn, {405, 170}, {457, 170}, 3},
      {"bowl on the stave", {400, 164, 470, 164, -11, 3}, leftUpOn, rightUpOn, {405, 170}, {457, 170}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150, 350});
    p.Arc(c.s.x0, c.s.y0, c.s.x1, c.s.y1, c.s.depth, c.s.thickness);
    p.Done();
    CLocArches& a = p.arches();
    a.SetStaveCount(2);
    a.SetCurrentStave(0);
    // The seed: the arc's top row (an arch) or bottom row (a bowl) at its middle.
    const int mx = (c.s.x0 + c.s.x1) / 2, dy = c.s.depth > 0 ? 1 : -1;
    int y = c.s.depth > 0 ? std::min(c.s.y0, c.s.y1) - c.s.depth - c.s.thickness / 2 - 1
                          : std::max(c.s.y0, c.s.y1) - c.s.depth + c.s.thickness / 2 + 1;
    const CPoint paper(mx, y);
    ASSERT_FALSE(a.RowRun(mx, y).black);
    while (!a.RowRun(mx, y).black) y += dy;
    const CLocArches::Run seed = a.RowRun(mx, y);
    CPoint endL(seed.start, y), endR(seed.end - 1, y);
    ASSERT_TRUE(c.left(a, endL, endL));
    ASSERT_TRUE(c.right(a, endR, endR));
    EXPECT_TRUE(Near(endL, c.leftEnd.x, c.leftEnd.y, c.tolerance)) << endL.x << "," << endL.y;
    EXPECT_TRUE(Near(endR, c.rightEnd.x, c.rightEnd.y, c.tolerance)) << endR.x << "," << endR.y;
    if (c.tolerance > 3) {
      EXPECT_TRUE(dy > 0 ? endL.y >= 150 && endR.y >= 150 : endL.y <= 191 && endR.y <= 191);
    }
    // A start on paper is no trace.
    CPoint none = paper;
    EXPECT_FALSE(c.left(a, none, none));
    EXPECT_FALSE(c.right(a, none, none));
  }
}
