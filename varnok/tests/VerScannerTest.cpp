// Ink components found column by column: connectivity, joins, the order of
// the result and the edges of the area.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "varnok/VerScanner.h"
#include "varnok/tests/VarnokTestUtil.h"

using namespace varnok;

namespace {

// An image drawn from rows of text: '#' ink (0), '7' the darkest paper-like
// value that still is ink (170), '8' the lightest paper (171), '.' white.
std::shared_ptr<Image> drawn(const std::vector<std::string>& rows) {
  auto image = std::make_shared<Image>(int(rows[0].size()), int(rows.size()), Image::Grayscale8);
  for (int y = 0; y < image->getHeight(); ++y)
    for (int x = 0; x < image->getWidth(); ++x) {
      const char c = rows[size_t(y)][size_t(x)];
      *image->data(x, y, 0) = c == '#' ? 0 : c == '7' ? 170 : c == '8' ? 171 : 255;
    }
  return image;
}

std::vector<Rect> boundsOf(VerScanner& scanner) {
  std::vector<Rect> out;
  for (const auto& object : *scanner.getObjects()) {
    Rect r;
    object->findMinimumBoundingRectangle(r);
    out.push_back(r);
  }
  return out;
}

}  // namespace

TEST(VerScannerTest, DiagonalNeighboursJoinAndAGapRowSeparates) {
  auto image = drawn({
      "#.....",
      ".#..#.",
      "......",
      "...#..",
  });
  VerScanner scanner(image, Rect());  // all zeros: the whole image
  ASSERT_TRUE(scanner.run());
  const std::vector<Rect> found = boundsOf(scanner);
  // The corner pair (0,0)-(1,1) is one object; (3,3) and (4,1) are apart by a row.
  ASSERT_EQ(3u, found.size());
  EXPECT_EQ(Rect(0, 0, 2, 2), found[0]);
  EXPECT_EQ(Rect(3, 3, 1, 1), found[1]);
  EXPECT_EQ(Rect(4, 1, 1, 1), found[2]);
}

TEST(VerScannerTest, AUShapeJoinsItsArmsAndKeepsTheirRuns) {
  auto image = drawn({
      "#...#",
      "#...#",
      "#####",
  });
  VerScanner scanner(image, Rect(0, 0, 5, 3));
  scanner.run();
  ASSERT_EQ(1u, scanner.getObjects()->size());
  const VerObject& u = *scanner.getObjects()->front();
  EXPECT_EQ(5u, u.n_columns());
  Rect r;
  u.findMinimumBoundingRectangle(r);
  EXPECT_EQ(Rect(0, 0, 5, 3), r);
  auto last = u.column_begin();
  for (unsigned i = 0; i < 4; ++i) ++last;
  EXPECT_EQ(4u, last.column());
  ASSERT_EQ(1u, last->size());
  EXPECT_EQ(VerLine(0, 2), (*last)[0]);
  std::wostringstream printed;
  u.printRightLine(printed, 2);
  EXPECT_EQ(L"  [0, 2], \n", printed.str());
}

TEST(VerScannerTest, InkLimitAndTheAreaEdges) {
  auto image = drawn({
      "7.8..",
      "7.8.#",
      "....#",
  });
  VerScanner scanner(image, Rect(0, 0, 5, 2));  // the area ends above row 2
  scanner.run();
  const std::vector<Rect> found = boundsOf(scanner);
  ASSERT_EQ(2u, found.size());  // 170 is ink, 171 paper
  EXPECT_EQ(Rect(0, 0, 1, 2), found[0]);
  EXPECT_EQ(Rect(4, 1, 1, 1), found[1]);  // closed at the area's last row
}

TEST(VerScannerTest, ObjectsEndInTheOrderTheyStopReversedWithinAColumn) {
  auto image = drawn({
      "#.....",
      "......",
      "#.....",
      "......",
      "######",
  });
  VerScanner scanner(image, Rect());
  scanner.run();
  const std::vector<Rect> found = boundsOf(scanner);
  ASSERT_EQ(3u, found.size());
  // Both one-column objects end in column 1, the later one in the active list first.
  EXPECT_EQ(Rect(0, 2, 1, 1), found[0]);
  EXPECT_EQ(Rect(0, 0, 1, 1), found[1]);
  EXPECT_EQ(Rect(0, 4, 6, 1), found[2]);
}

TEST(VerScannerTest, AnAreaBeyondTheImageIsClipped) {
  auto image = drawn({"##", "##"});
  VerScanner scanner(image, Rect(-3, -3, 40, 40));
  scanner.run();
  ASSERT_EQ(1u, scanner.getObjects()->size());
  std::unique_ptr<VerScanner::Objects> taken(scanner.releaseObjects());
  EXPECT_EQ(nullptr, scanner.getObjects());
  EXPECT_EQ(1u, taken->size());
  VerScanner empty(std::make_shared<Image>(), Rect(0, 0, 5, 5));
  EXPECT_TRUE(empty.run());
  EXPECT_TRUE(empty.getObjects()->empty());
}

TEST(VerObjectTest, JoinMergesRunsByTopAndTouchTests) {
  VerObject a, b;
  a.insertLine(3, VerLine(10, 12));
  a.insertLine(3, VerLine(0, 2));
  b.insertLine(3, VerLine(5, 6));
  b.insertLine(4, VerLine(1, 1));
  a.join(b);
  EXPECT_EQ(2u, a.n_columns());
  const VerObject::Runs& column = *a.column_begin();
  ASSERT_EQ(3u, column.size());
  EXPECT_EQ(0, column[0].top);
  EXPECT_EQ(5, column[1].top);
  EXPECT_EQ(10, column[2].top);
  EXPECT_TRUE(a.touchesFromRight(VerLine(13, 20), 4));   // diagonal below (12 -> 13)
  EXPECT_FALSE(a.touchesFromRight(VerLine(14, 20), 4));  // one paper row between
  EXPECT_FALSE(a.touchesFromRight(VerLine(0, 20), 3));   // column 2 holds nothing
  EXPECT_FALSE(a.touchesFromRight(VerLine(0, 20), 0));
  EXPECT_TRUE(a.isTouchedFromRight(VerLine(2, 2)));      // against column 4's run (1, 1)
}
