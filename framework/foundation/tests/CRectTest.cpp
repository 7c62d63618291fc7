/*
 * Checks rectangle, point and size arithmetic against results worked out by hand. A table drives
 * intersection, union and subtraction through one loop, while the remaining tests apply short
 * sequences of operations whose later steps start from the result of earlier ones. RectIs does the
 * comparing for both and prints the edges actually found. Reordering steps within a sequence
 * changes the expected numbers after it.
 */
#include <gtest/gtest.h>

#include "framework/foundation/CRect.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

::testing::AssertionResult RectIs(const CRect& r, int l, int t, int rr, int b) {
  // All four edges must match exactly; no normalizing takes place, so a rectangle with swapped
  // edges differs from its upright form.
  if (r.left == l && r.top == t && r.right == rr && r.bottom == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << r.left << ", " << r.top << ", " << r.right
                                       << ", " << r.bottom << ")";
}

// Selects the CRect method that the loop over the table calls.
enum class Op { Intersect, Union, Subtract };

struct RectCase {
  Op op;
  RECT a;
  RECT b;
  RECT expected;
  // The value the method returns, which is separate from whether the rectangle is empty:
  // intersection and union return FALSE when they give zeros, but a subtraction that leaves
  // nothing gives zeros and TRUE.
  BOOL result;
};

// Intersection, union and subtraction, including the edge cases of each rule.
const RectCase kRectCases[] = {
    // Touching edges do not overlap; a real overlap is the usual intersection.
    {Op::Intersect, {0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, FALSE},
    {Op::Intersect, {0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, TRUE},
    {Op::Intersect, {5, 5, 20, 20}, {0, 0, 10, 10}, {5, 5, 10, 10}, TRUE},
    {Op::Intersect, {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, TRUE},
    {Op::Intersect, {0, 0, 10, 10}, {-5, -5, 0, 20}, {0, 0, 0, 0}, FALSE},
    {Op::Intersect, {0, 0, 10, 10}, {0, 10, 10, 20}, {0, 0, 0, 0}, FALSE},
    {Op::Intersect, {0, 0, 10, 10}, {0, -5, 10, 1}, {0, 0, 10, 1}, TRUE},
    // A zero-width rectangle on the other's left edge still intersects it.
    {Op::Intersect, {5, 0, 5, 10}, {5, 0, 10, 10}, {5, 0, 5, 10}, TRUE},
    // Union ignores an empty operand; two empty operands give zeros.
    {Op::Union, {0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}, TRUE},
    {Op::Union, {1, 2, 3, 4}, {9, 9, 9, 20}, {1, 2, 3, 4}, TRUE},
    {Op::Union, {0, 0, 10, 10}, {-5, 20, 1, 30}, {-5, 0, 10, 30}, TRUE},
    {Op::Union, {3, 3, 3, 9}, {5, 5, 8, 5}, {0, 0, 0, 0}, FALSE},
    // Subtraction: the bounding box of what is left.
    {Op::Subtract, {0, 0, 10, 10}, {0, 0, 10, 5}, {0, 5, 10, 10}, TRUE},
    {Op::Subtract, {0, 0, 10, 10}, {0, 5, 10, 10}, {0, 0, 10, 5}, TRUE},
    {Op::Subtract, {0, 0, 10, 10}, {-1, -1, 4, 11}, {4, 0, 10, 10}, TRUE},
    {Op::Subtract, {0, 0, 10, 10}, {6, -3, 12, 13}, {0, 0, 6, 10}, TRUE},
    {Op::Subtract, {0, 0, 10, 10}, {2, 2, 4, 4}, {0, 0, 10, 10}, TRUE},
    {Op::Subtract, {0, 0, 10, 10}, {0, 0, 5, 5}, {0, 0, 10, 10}, TRUE},
    {Op::Subtract, {0, 0, 10, 10}, {3, -1, 6, 11}, {0, 0, 10, 10}, TRUE},
    {Op::Subtract, {0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 10, 10}, TRUE},
    {Op::Subtract, {0, 0, 10, 10}, {-1, -1, 11, 11}, {0, 0, 0, 0}, TRUE},
    {Op::Subtract, {0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 0, 0}, TRUE},
    {Op::Subtract, {0, 0, 0, 10}, {5, 5, 6, 6}, {0, 0, 0, 0}, TRUE},
    // Coordinates beyond 16 bits are kept whole.
    {Op::Subtract, {0, 0, 100000, 100000}, {0, 0, 100000, 70000}, {0, 70000, 100000, 100000}, TRUE},
};

TEST(CRect, IntersectUnionSubtractTable) {
  int i = 0;
  for (const RectCase& c : kRectCases) {
    // No expected rectangle contains -99, so a method that leaves an edge unwritten cannot pass,
    // not even in the cases that expect zeros.
    CRect r(-99, -99, -99, -99);
    BOOL result = FALSE;
    switch (c.op) {
      case Op::Intersect: result = r.IntersectRect(&c.a, &c.b); break;
      case Op::Union: result = r.UnionRect(&c.a, &c.b); break;
      case Op::Subtract: result = r.SubtractRect(&c.a, &c.b); break;
    }
    // The number printed is the row's position in kRectCases, counted from 0.
    EXPECT_TRUE(RectIs(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom))
        << "case " << i;
    EXPECT_EQ(result, c.result) << "case " << i;
    i++;
  }
}

TEST(CRect, OperatorsMayUseTheRectangleItself) {
  CRect r(0, 0, 10, 10);
  r &= CRect(5, 5, 20, 20);
  EXPECT_TRUE(RectIs(r, 5, 5, 10, 10));
  r |= CRect(0, 0, 1, 1);
  EXPECT_TRUE(RectIs(r, 0, 0, 10, 10));
  // The destination is also the first operand, so its edges must be read before the result
  // overwrites them. Cutting rows 0 to 4 across the full width leaves 4 to 10.
  r.SubtractRect(&r, CRect(0, 0, 10, 4));
  EXPECT_TRUE(RectIs(r, 0, 4, 10, 10));
  EXPECT_TRUE(RectIs(CRect(0, 0, 4, 4) & CRect(2, 2, 9, 9), 2, 2, 4, 4));
  EXPECT_TRUE(RectIs(CRect(0, 0, 4, 4) | CRect(2, 2, 9, 9), 0, 0, 9, 9));
}

TEST(CRect, PointsAndCentre) {
  const CRect r(0, 0, 10, 10);
  // Left and top edges belong to the rectangle, right and bottom do not, so 9 is the last
  // coordinate inside an edge at 10.
  EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
  EXPECT_FALSE(r.PtInRect(CPoint(10, 0)));
  EXPECT_FALSE(r.PtInRect(CPoint(0, 10)));
  EXPECT_TRUE(r.PtInRect(CPoint(9, 9)));

  // The middle is -1.5 and is cut toward zero to -1.
  EXPECT_EQ(CRect(-3, 0, 0, 0).CenterPoint(), CPoint(-1, 0));
  // The sum of these edges, 4294967240, does not fit in 32 signed bits, so the halving must not go
  // through a plain int sum.
  EXPECT_EQ(CRect(2147483600, 0, 2147483640, 0).CenterPoint(), CPoint(2147483620, 0));

  EXPECT_TRUE(CRect(0, 0, 0, 5).IsRectEmpty());
  // A right edge left of the left edge counts as empty too, whereas a null rectangle needs four
  // zeros.
  EXPECT_TRUE(CRect(5, 0, 1, 5).IsRectEmpty());
  EXPECT_FALSE(CRect(0, 0, 1, 1).IsRectEmpty());
  EXPECT_TRUE(CRect(0, 0, 0, 0).IsRectNull());
  EXPECT_FALSE(CRect(0, 0, 0, 1).IsRectNull());
}

TEST(CRect, CornersAreReferencesIntoTheRectangle) {
  CRect r(1, 2, 3, 4);
  // Both accessors refer to r's own edges: the assignment replaces left and top, and Offset turns
  // (3, 4) into (13, 24).
  r.TopLeft() = CPoint(-1, -2);
  r.BottomRight().Offset(10, 20);
  EXPECT_TRUE(RectIs(r, -1, -2, 13, 24));
  EXPECT_EQ(r.Size(), CSize(14, 26));
}

TEST(CRect, ArithmeticAndMoves) {
  CRect r(0, 0, 10, 20);
  r.InflateRect(1, 2);
  EXPECT_TRUE(RectIs(r, -1, -2, 11, 22));
  const RECT margins = {1, 2, 3, 4};
  // Adding a rectangle treats it as margins and grows r outward: left -1 - 1 = -2, top -2 - 2 =
  // -4, right 11 + 3 = 14, bottom 22 + 4 = 26. Subtracting the same margins restores r.
  r += &margins;
  EXPECT_TRUE(RectIs(r, -2, -4, 14, 26));
  r -= &margins;
  EXPECT_TRUE(RectIs(r, -1, -2, 11, 22));
  r.DeflateRect(1, 2, 3, 4);
  EXPECT_TRUE(RectIs(r, 0, 0, 8, 18));
  // The binary operators return a moved copy, so r stays (0, 0, 8, 18) for the lines that follow.
  EXPECT_TRUE(RectIs(r + CPoint(5, 6), 5, 6, 13, 24));
  EXPECT_TRUE(RectIs(r - CSize(5, 6), -5, -6, 3, 12));
  EXPECT_TRUE(RectIs(CPoint(1, 1) + &r, 1, 1, 9, 19));
  // The size is taken away from the rectangle in spite of the operand order, so the result is r
  // moved by (-1, -1).
  EXPECT_TRUE(RectIs(CSize(1, 1) - &r, -1, -1, 7, 17));
  // Moves the corner and keeps the size of 8 by 18.
  r.MoveToXY(100, 200);
  EXPECT_TRUE(RectIs(r, 100, 200, 108, 218));

  CRect flipped(10, 20, 0, 5);
  flipped.NormalizeRect();
  EXPECT_TRUE(RectIs(flipped, 0, 5, 10, 20));
  flipped.SwapLeftRight();
  EXPECT_TRUE(RectIs(flipped, 10, 5, 0, 20));

  EXPECT_EQ(CPoint(5, 7) - CPoint(2, 3), CSize(3, 4));
  EXPECT_EQ(CPoint(5, 7) - CSize(2, 3), CPoint(3, 4));
  EXPECT_EQ(CSize(5, 7) + CPoint(2, 3), CPoint(7, 10));
  EXPECT_EQ(-CSize(5, 7), CSize(-5, -7));
  EXPECT_TRUE(RectIs(CRect(CPoint(1, 2), CSize(3, 4)), 1, 2, 4, 6));
}

TEST(CRect, MulDivRoundsEachValue) {
  // Halves round away from zero: 3.5 becomes 4, -3.5 becomes -4 and 100.5 becomes 101. A divisor
  // of zero, as below, gives -1 for each edge.
  EXPECT_TRUE(RectIs(CRect(7, -7, 201, 120).MulDiv(1, 2), 4, -4, 101, 60));
  EXPECT_TRUE(RectIs(CRect(1, 2, 3, 4).MulDiv(5, 0), -1, -1, -1, -1));
}

TEST(CRect, PackedPointsAndSizes) {
  // The low 16 bits are x and the high 16 bits are y, each read as signed: 0x0001 is 1 and 0xFFFF
  // is -1.
  EXPECT_EQ(CPoint(static_cast<long>(0xFFFF0001L)), CPoint(1, -1));
  EXPECT_EQ(CPoint(static_cast<long>(0x0002FFFEL)), CPoint(-2, 2));
  EXPECT_EQ(CSize(0x8000FFFFUL), CSize(-1, -32768));
}

TEST(CRect, PlatformGeometryConversions) {
  // Sums formed in floating point, then truncated toward zero.
  EXPECT_TRUE(RectIs(CRect(plat::makeRect(0.5, 0.5, 0.6, 0.6)), 0, 0, 1, 1));
  // The right edge is -1.5 + 3.0 = 1.5, cut to 1. Truncating origin and width first would give -1
  // + 3 = 2.
  EXPECT_TRUE(RectIs(CRect(plat::makeRect(-1.5, -0.5, 3.0, 0.25)), -1, 0, 1, 0));
  // Values beyond 32 bits stop at the nearest limit instead of wrapping.
  EXPECT_TRUE(RectIs(CRect(plat::makeRect(1e12, -1e12, 1, 1)), INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN));

  plat::Rect out;
  // Swapped edges are passed on as they are: the height is 2 - 4 = -2, and converting back
  // restores the same four edges.
  CRect(-3, 4, 7, 2).CopyToHIRect(out);
  EXPECT_EQ(out.origin.x, -3);
  EXPECT_EQ(out.origin.y, 4);
  EXPECT_EQ(out.size.width, 10);
  EXPECT_EQ(out.size.height, -2);
  EXPECT_TRUE(RectIs(CRect(out), -3, 4, 7, 2));

  EXPECT_EQ(CPoint(plat::Point{2.9, -2.9}), CPoint(2, -2));
  plat::Point pt;
  // The method returns a reference to the point it was given, so both addresses are equal.
  EXPECT_EQ(&CPoint(-4, 5).CopyToHiPoint(pt), &pt);
  EXPECT_EQ(pt.x, -4);
  EXPECT_EQ(pt.y, 5);

  EXPECT_EQ(CSize(plat::Size{3.7, -0.7}), CSize(3, 0));
  plat::Size sz;
  CSize(6, -8).CopyToHiSize(sz);
  EXPECT_EQ(sz.width, 6);
  EXPECT_EQ(sz.height, -8);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
