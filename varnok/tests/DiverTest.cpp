// Dives through sampled columns, the deepest first ink, and the reading of the
// landing rows.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "varnok/Diver.h"

using namespace varnok;

namespace {

// '#' ink (0), '2' the lightest ink of a dive (200), '3' the darkest paper
// (201), '.' white.
std::unique_ptr<Image> drawn(const std::vector<std::string>& rows) {
  auto image = std::make_unique<Image>(int(rows[0].size()), int(rows.size()), Image::Grayscale8);
  for (int y = 0; y < image->getHeight(); ++y)
    for (int x = 0; x < image->getWidth(); ++x) {
      const char c = rows[size_t(y)][size_t(x)];
      *image->data(x, y, 0) = c == '#' ? 0 : c == '2' ? 200 : c == '3' ? 201 : 255;
    }
  return image;
}

constexpr unsigned kUp = unsigned(-1);

}  // namespace

TEST(DiverTest, EachColumnPassesItsInkAndThePaperAndNotesWhereInkBegins) {
  auto image = drawn({
      "......",
      "......",
      "#.....",  // start row
      "#.....",
      "....23",
      ".#....",
      "#....#",
      "...#..",
  });
  // Column 0 passes its ink and lands on row 6; column 1 starts on paper and
  // lands on 5; column 2 meets no ink; column 3 has ink only on the last row;
  // 200 is ink (column 4), 201 paper (column 5 lands on 6).
  Diver diver(*image, 0, 0, 1, 1);
  diver.dive(2);
  EXPECT_EQ((Diver::Hits{{4, 1}, {5, 1}, {6, 2}, {7, 1}}), diver.getHits());

  // Only columns 1 and 3: from 1 in steps of 2 below width - 1.
  Diver sampled(*image, 1, 1, 2, 1);
  sampled.dive(2);
  EXPECT_EQ((Diver::Hits{{5, 1}, {7, 1}}), sampled.getHits());

  // A new dive replaces the hits.
  diver.dive(6);
  EXPECT_EQ((Diver::Hits{{7, 1}}), diver.getHits());
  diver.clear();
  EXPECT_TRUE(diver.getHits().empty());
}

TEST(DiverTest, DivingUpStopsAtTheFirstRow) {
  auto image = drawn({
      ".#.",
      "#..",
      "...",
      "...",
      "###",  // start row
      "...",
  });
  // Column 0 lands on 1; column 1 stops on its ink at row 0; column 2 stops
  // at row 0 on paper and counts nothing.
  Diver diver(*image, 0, 0, 1, kUp);
  diver.dive(4);
  EXPECT_EQ((Diver::Hits{{0, 1}, {1, 1}}), diver.getHits());
}

TEST(DiverTest, DiveMaxFindsTheDeepestFirstInk) {
  auto image = drawn({
      "#.....",
      "......",  // start row
      "..#.#.",
      ".#....",
      "...#2.",
      "......",
  });
  Diver diver(*image, 0, 0, 1, 1);
  // Columns 1 and 3 both reach row 3 or deeper: column 3 (row 4) wins; 200 in
  // column 4 is no ink here, and column 4's first ink is row 2.
  std::unique_ptr<Point> deepest = diver.diveMax(1);
  ASSERT_TRUE(deepest);
  EXPECT_EQ(Point(3, 4), *deepest);

  // Equal depths: the first column wins.
  auto level = drawn({"....", ".##.", "...."});
  std::unique_ptr<Point> first = Diver(*level, 0, 0, 1, 1).diveMax(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(Point(1, 1), *first);

  EXPECT_FALSE(diver.diveMax(5)) << "no ink at or below the last row";
}

TEST(DiverTest, RefusesParametersThatCannotSampleTheImage) {
  auto image = drawn({"...."});
  EXPECT_THROW(Diver(*image, 0, 5, 1, 1), std::invalid_argument);
  EXPECT_THROW(Diver(*image, 0, 0, 0, 1), std::invalid_argument);
  Diver whole(*image, 0, 4, 1, 1);  // no column sampled
  whole.dive(0);
  EXPECT_TRUE(whole.getHits().empty());
}

TEST(DiverInterpreterTest, NamesALandingRowOnlyWhenItClearlyDominates) {
  struct Case {
    const char* name;
    unsigned row;
    Diver::Hits hits;
    unsigned line;
  } cases[] = {
      {"one cluster has no runner-up", 0, {{10, 5}, {11, 4}, {12, 3}}, DiverInterpreter::kNone},
      {"runner-up with half the count", 0, {{10, 10}, {20, 5}}, 10},
      {"runner-up with more than half", 0, {{10, 10}, {20, 6}}, DiverInterpreter::kNone},
      {"neighbours of the best are passed over", 0, {{10, 10}, {12, 9}, {20, 5}}, 10},
      {"rows near the given row are ignored", 0, {{0, 50}, {1, 40}, {2, 30}, {10, 10}, {20, 5}}, 10},
      {"also around row 1", 1, {{3, 50}, {4, 10}, {20, 5}}, 4},
      {"only rows near the given row", 5, {{3, 10}, {7, 10}}, DiverInterpreter::kNone},
      {"no hits", 5, {}, DiverInterpreter::kNone},
  };
  const DiverInterpreter interpreter;
  for (const Case& c : cases) EXPECT_EQ(c.line, interpreter.findLine(c.row, c.hits)) << c.name;
}
