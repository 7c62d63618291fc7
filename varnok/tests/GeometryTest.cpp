// Edge and rounding rules of the library's rectangles, lines, parallelograms
// and vertical runs.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "varnok/Algorithm.h"
#include "varnok/HorParlgrm.h"
#include "varnok/Line.h"
#include "varnok/Rect.h"
#include "varnok/VerLine.h"

using namespace varnok;

// Rectangles cover x to x + width - 1, and a distance runs from the last covered column or row of
// one to the first of the other. Touching rectangles are therefore 1 apart (10 - 9), and the pair
// with two rows between is 3 apart (12 - 9); 0 means they share columns or rows.
TEST(RectTest, OverlapAndDistanceFollowTheEdgeRules) {
  struct Case {
    Rect a, b;
    bool intersects;
    int horizontalIntersection, horizontalDistance, verticalDistance;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 0, 5, 5}, false, 0, 1, 0},   // touching edge: apart by 1
      {{0, 0, 10, 10}, {9, 0, 5, 5}, true, 1, 0, 0},     // one shared column
      {{10, 0, 5, 5}, {0, 0, 10, 10}, false, 0, 1, 0},   // the same the other way round
      {{0, 0, 10, 10}, {0, 12, 10, 3}, false, 10, 0, 3},  // below with two rows between
      {{0, 0, 10, 10}, {2, 2, 3, 3}, true, 3, 0, 0},     // inside
      {{5, 5, 10, 10}, {5, 5, 10, 10}, true, 10, 0, 0},   // equal starts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a.toString() + " " + c.b.toString());
    EXPECT_EQ(c.intersects, c.a.intersects(c.b));
    EXPECT_EQ(c.horizontalIntersection, c.a.horizontalIntersection(c.b));
    EXPECT_EQ(c.horizontalDistance, c.a.horizontalDistance(c.b));
    EXPECT_EQ(c.verticalDistance, c.a.verticalDistance(c.b));
  }
}

TEST(RectTest, RatioIsPerMilleOfTheSmallerAreaAndZeroForAnEmptyOne) {
  // The overlap is 5 x 5 = 25 and the smaller area 100: 25 * 1000 / 100 = 250. A rectangle wholly
  // inside the other gives 1000.
  EXPECT_EQ(250, Rect::ratio(Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)));
  EXPECT_EQ(1000, Rect::ratio(Rect(0, 0, 10, 10), Rect(2, 2, 2, 2)));
  // An empty rectangle has nothing to overlap: 0, not a division by zero.
  EXPECT_EQ(0, Rect::ratio(Rect(0, 0, 10, 10), Rect(3, 3, 0, 5)));
  EXPECT_EQ(0, Rect::ratio(Rect(), Rect()));
}

TEST(RectTest, ConstructionsAndMoves) {
  // The sum is the bounding box, and an empty rectangle still counts with its corner: (0, 0)
  // stretches the result to 5 + 2 = 7. An empty Rect is thus no neutral start for a union.
  EXPECT_EQ(Rect(0, 0, 7, 7), Rect(5, 5, 2, 2) + Rect(0, 0, 0, 0));
  const Rect m = Rect::createFromMiddlePoint(10, 10, 5, 5);
  EXPECT_EQ(Rect(8, 8, 5, 5), m);
  EXPECT_EQ(Point(10, 10), m.middlePoint());
  Rect r(0, 0, 4, 6);
  r.adjustRightTo(20);
  r.adjustBottomTo(30);
  // The given column and row become the last ones covered: 20 - 4 + 1 = 17 and 30 - 6 + 1 = 25.
  EXPECT_EQ(Rect(17, 25, 4, 6), r);
  Rect c(0, 0, 4, 4);
  c.centerIn1(Rect(10, 10, 10, 10));  // middle (14, 14) less 2
  EXPECT_EQ(Rect(12, 12, 4, 4), c);
  c.centerVerIn(Rect(0, 0, 10, 10));  // 4 - (4 - 1) / 2
  EXPECT_EQ(3, c.y);
}

// The cut at 14 gives widths 14 - 10 = 4 and 20 - 14 = 6. A cut at the first column or just past
// the last leaves one part whole and overwrites the other with a default Rect().
TEST(RectTest, CutVerticallyGivesColumnCxToTheRightPart) {
  const Rect a(10, 5, 10, 4);
  Rect left, right;
  a.cutVertically(10, left, right);
  EXPECT_EQ(Rect(), left);
  EXPECT_EQ(a, right);
  a.cutVertically(14, left, right);
  EXPECT_EQ(Rect(10, 5, 4, 4), left);
  EXPECT_EQ(Rect(14, 5, 6, 4), right);
  a.cutVertically(20, left, right);
  EXPECT_EQ(a, left);
  EXPECT_EQ(Rect(), right);
}

TEST(RectTest, ReduceToIntersectsInPlace) {
  Rect a(0, 0, 10, 10);
  a.reduceTo(Rect(5, 3, 20, 4));
  EXPECT_EQ(Rect(5, 3, 5, 4), a);
  Rect d(0, 0, 10, 10);
  d.reduceTo(Rect(50, 50, 5, 5));
  // Disjoint rectangles end with sizes of 0, not the negative ones that plain subtraction of the
  // edges would give.
  EXPECT_EQ(0, d.width);
  EXPECT_EQ(0, d.height);
}

TEST(RectTest, LinesIntersection) {
  bool parallel = false;
  Point at;
  EXPECT_TRUE(Rect::linesIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0}, &parallel, &at));
  EXPECT_FALSE(parallel);
  EXPECT_EQ(Point(5, 5), at);
  // Parallel does not mean apart: these collinear segments share (5, 3), so the answer is true
  // with the flag set.
  EXPECT_TRUE(Rect::linesIntersection({0, 3}, {5, 3}, {5, 3}, {9, 3}, &parallel, nullptr));
  EXPECT_TRUE(parallel);
  parallel = false;
  EXPECT_FALSE(Rect::linesIntersection({0, 3}, {5, 3}, {0, 4}, {5, 4}, &parallel, nullptr));
  EXPECT_FALSE(parallel);  // the bounding boxes are apart: the flag is not written
  // A vertical segment crossing a slanted one: the row of q at p's column.
  EXPECT_TRUE(Rect::linesIntersection({4, 0}, {4, 10}, {0, 0}, {8, 8}, &parallel, &at));
  EXPECT_EQ(Point(4, 4), at);
}

// The segment is held against the border, so one wholly inside counts as no intersection; a caller
// who wants that case has to test containment as well.
TEST(RectTest, IntersectsLineMeetsOnlyTheBorder) {
  const Rect r(0, 0, 10, 10);
  EXPECT_FALSE(r.intersectsLine(2, 2, 7, 7));     // wholly inside
  EXPECT_TRUE(r.intersectsLine(-5, 5, 5, 5));     // crosses the left edge
  EXPECT_FALSE(r.intersectsLine(20, 0, 30, 10));  // wholly outside
}

TEST(RectTest, CropHorizontallyCutsTheLineToTheBand) {
  const Rect band(0, 10, 100, 11);  // rows 10 to 20
  Line l(0, 0, 30, 30);
  ASSERT_TRUE(band.cropHorizontally(l));
  EXPECT_EQ(10, l.x1);
  EXPECT_EQ(10, l.y1);
  EXPECT_EQ(20, l.x2);
  EXPECT_EQ(20, l.y2);
  Line above(0, 0, 30, 5);
  EXPECT_FALSE(band.cropHorizontally(above));
  Line flat(0, 15, 30, 15);
  ASSERT_TRUE(band.cropHorizontally(flat));
  EXPECT_EQ(0, flat.x1);
}

TEST(RectTest, TextForms) {
  EXPECT_EQ("[1 2 3 4]", Rect(1, 2, 3, 4).toString());
  std::ostringstream out;
  out << Rect(1, 2, 3, 4);
  EXPECT_EQ("[1 2 3 4]", out.str());
  std::unique_ptr<std::string> p(Point(3, -4).toString());
  EXPECT_EQ("[3 -4]", *p);
}

TEST(LineTest, PointOnLineRoundsHalfUpAndAnswersDegenerateLines) {
  const Line l(0, 0, 4, 2);
  EXPECT_EQ(1, Line::pointYOnLine(l, 1));  // 0.5 rounds up
  EXPECT_EQ(2, Line::pointYOnLine(l, 4));
  EXPECT_EQ(2, Line::pointXOnLine(l, 1));
  // A vertical line has no row of its own at a column, a horizontal one no column.
  EXPECT_EQ(7, Line::pointYOnLine(Line(3, 7, 3, 20), 3));
  EXPECT_EQ(3, Line::pointXOnLine(Line(3, 7, 9, 7), 7));
  EXPECT_EQ(0, Line::pointYOnLine(Line(0, 0, 4, -2), 1));  // -0.5 rounds up to 0
}

TEST(LineTest, YApprxRoundsHalfAwayFromZero) {
  const Line l(0, 0, 4, 2);
  EXPECT_EQ(1, l.yApprx(1));   // 0.5
  // pointYOnLine gives 0 for this same -0.5, so the two methods cannot replace each other where
  // rows are negative.
  EXPECT_EQ(-1, Line(0, 0, 4, -2).yApprx(1));  // -0.5
  EXPECT_EQ(0, l.yApprx(0));
  EXPECT_EQ(5, Line(3, 5, 3, 9).yApprx(7));  // a vertical line gives its first row
}

TEST(LineTest, CropVertically) {
  Line out(0, 0, 0, 0);
  EXPECT_TRUE(Line(0, 0, 10, 10).cropVertically(2, 6, out));
  EXPECT_EQ(2, out.x1);
  EXPECT_EQ(2, out.y1);
  EXPECT_EQ(6, out.x2);
  EXPECT_EQ(6, out.y2);
  // 99 is a marker: columns 20 to 30 miss the line's 0 to 10, and reading the marker back shows
  // that out was not written.
  out = Line(0, 99, 0, 99);
  EXPECT_FALSE(Line(0, 0, 10, 10).cropVertically(20, 30, out));
  EXPECT_EQ(99, out.y1);  // untouched
}

TEST(LineTest, RangeTestsAndIntersection) {
  // The range from 10 to 2 is not put in order, so row 5 is missed; the Point overload orders the
  // ends and finds it.
  EXPECT_FALSE(Line(0, 10, 5, 2).intersectsVertically(Line(0, 5, 5, 5)));  // taken as written
  EXPECT_TRUE(Line(0, 10, 5, 2).intersectsVertically(Point(0, 5)));         // ordered first
  // Columns 2 to 4 lie inside 0 to 9 and the answer is still false, so false here does not mean
  // that the lines are apart.
  EXPECT_FALSE(Line(2, 0, 4, 0).intersectsHorizontally(Line(0, 0, 9, 0)));   // o spans beyond both ends
  EXPECT_TRUE(Line(0, 0, 10, 10).intersects(Line(0, 10, 10, 0)));
  EXPECT_TRUE(Line(0, 0, 10, 0).intersects(Line(10, 0, 10, 5)));  // an end on the other segment
  EXPECT_FALSE(Line(0, 0, 10, 0).intersects(Line(0, 1, 10, 1)));
  EXPECT_TRUE(Line(0, 0, 10, 0).intersects(Line(5, 0, 15, 0)));   // collinear, overlapping
  EXPECT_FALSE(Line(0, 0, 4, 0).intersects(Line(6, 0, 9, 0)));    // collinear, apart
}

TEST(HorParlgrmTest, ShapeAndContainment) {
  EXPECT_EQ(Rect(0, 10, 21, 5), HorParlgrm(0, 10, 20, 10, 5).toRect());
  const HorParlgrm rising(0, 12, 20, 10, 5);
  // The slant adds to the height, (12 - 10) + 5 = 7, but not to the area: 21 columns of 5 rows are
  // 105.
  EXPECT_EQ(7, rising.height());
  EXPECT_EQ(105, rising.area());
  const HorParlgrm p(0, 10, 20, 10, 5);
  EXPECT_TRUE(p.contains(Point(0, 10)));
  EXPECT_TRUE(p.contains(Point(20, 14)));
  EXPECT_FALSE(p.contains(Point(10, 15)));
  EXPECT_FALSE(p.contains(Point(-1, 12)));
  EXPECT_FALSE(p.contains(Point(21, 12)));
  const HorParlgrm inner(5, 11, 15, 11, 2);
  EXPECT_TRUE(p.contains(inner));
  EXPECT_TRUE(p.intersects(inner));
  // The order matters: the inner shape does not report the larger one around it, so a caller who
  // does not know which is larger has to ask both ways.
  EXPECT_FALSE(inner.intersects(p));  // one-sided
  EXPECT_TRUE(p.intersects(HorParlgrm(15, 12, 30, 12, 6)));
  EXPECT_FALSE(p.intersects(HorParlgrm(25, 10, 30, 10, 5)));
  EXPECT_TRUE(Rect(0, 0, 30, 30).contains(p));
  EXPECT_FALSE(Rect(0, 0, 20, 30).contains(p));
}

TEST(VerLineTest, RunOperations) {
  VerLine v(3, 9);
  EXPECT_TRUE(v.contains(3));
  EXPECT_TRUE(v.contains(9));
  EXPECT_FALSE(v.contains(10));
  EXPECT_TRUE(v.intersectsVer(VerLine(9, 12)));
  EXPECT_FALSE(v.intersectsVer(VerLine(10, 12)));
  v.reduceTo(Rect(0, 5, 10, 2));
  EXPECT_EQ(VerLine(5, 6), v);
  VerLine gone(0, 2);
  gone.reduceTo(Rect(0, 5, 10, 2));
  // A run with no row left is told by its top lying below its bottom, so code that reduces a run
  // must check for that before using it.
  EXPECT_GT(gone.top, gone.bottom);
  EXPECT_TRUE(Rect(0, 0, 5, 10).containsVertically(VerLine(0, 9)));
  EXPECT_FALSE(Rect(0, 0, 5, 10).containsVertically(VerLine(0, 10)));
}

TEST(Combinations, EveryKSubsetOnceInLexicographicOrder) {
  struct Case {
    int k, n;
    std::vector<std::vector<int>> all;
  } cases[] = {
      {2, 4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}},
      {3, 4, {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}},
      {1, 3, {{0}, {1}, {2}}},
      {3, 3, {{0, 1, 2}}},
  };
  for (const Case& c : cases) {
    std::vector<int> pick(size_t(c.k));
    for (int i = 0; i < c.k; ++i) pick[size_t(i)] = i;
    // next_combination steps pick in place, so the first subset, 0 to k - 1, is recorded before
    // the loop. After {0, 3} with n = 4 the last item cannot grow, so the one before it does and
    // the last restarts behind it: {1, 2}.
    std::vector<std::vector<int>> got{pick};
    while (varnok::detail::next_combination(pick.data(), c.k, c.n)) got.push_back(pick);
    EXPECT_EQ(c.all, got) << c.k << " of " << c.n;
    // At the end the function returns false and leaves pick alone, unlike std::next_permutation,
    // which wraps round to the first order.
    EXPECT_EQ(c.all.back(), pick) << "the last one stays";
  }
}
