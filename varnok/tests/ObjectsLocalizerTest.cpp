// Ink components found row by row from horizontal runs: connectivity, the
// ink limit, joins, the order of the result and the debugging dumps.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "varnok/ObjectsLocalizer.h"

using namespace varnok;

namespace {

// '#' ink (0), '2' the lightest ink (220), '3' the darkest paper (221), '.' white.
std::shared_ptr<Image> drawn(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row and no row may be shorter than
  // the first, or the loop below reads past its end.
  auto image = std::make_shared<Image>(int(rows[0].size()), int(rows.size()), Image::Grayscale8);
  for (int y = 0; y < image->getHeight(); ++y)
    for (int x = 0; x < image->getWidth(); ++x) {
      // 220 and 221 are neighbouring grey values on either side of the ink limit, so a case using
      // both notices a shift of the limit by one.
      const char c = rows[size_t(y)][size_t(x)];
      *image->data(x, y, 0) = c == '#' ? 0 : c == '2' ? 220 : c == '3' ? 221 : 255;
    }
  return image;
}

// Each object as "firstRow-lastRow:runs", in result order.
std::vector<std::string> summary(const ObjectsLocalizer& localizer) {
  std::vector<std::string> out;
  for (const auto& object : localizer.getObjects()) {
    size_t runs = 0;
    for (const auto& row : object->getRows()) runs += row.size();
    out.push_back(std::to_string(object->getFirstRow()) + "-" + std::to_string(object->getLastRow()) + ":" +
                  std::to_string(runs));
    // The sort check sits in the helper, so the objects of every case below are checked for it as
    // well as compared.
    EXPECT_TRUE(object->isSorted());
  }
  return out;
}

}  // namespace

// A run continues a component when it touches one in the row above, corners included. In the U
// shape two arms over two rows give four runs, and the bar joins them into one object of five.
TEST(ObjectsLocalizerTest, FindsComponentsInTheOrderTheyEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::string> objects;
  } cases[] = {
      {"diagonal neighbours", {"#...", ".#..", "..##"}, {"0-2:3"}},
      {"one empty row apart", {"#...", "....", "..##"}, {"0-0:1", "2-2:1"}},
      {"U shape", {"#..#", "#..#", "####", "...."}, {"0-2:5"}},
      {"220 is ink, 221 paper", {"22.", "...", "33."}, {"0-0:1"}},
      // The three ending in row 1 come from the last active to the first.
      {"same end row", {"#.#.#", ".....", "#...."}, {"0-0:1", "0-0:1", "0-0:1", "2-2:1"}},
      {"reaching the last row", {"#..#", "#...", "#..."}, {"0-0:1", "0-2:3"}},
  };
  for (const Case& c : cases) {
    ObjectsLocalizer localizer(drawn(c.rows));
    ASSERT_TRUE(localizer.run());
    EXPECT_EQ(c.objects, summary(localizer)) << c.name;
  }

  // The order of the three ending together, by their column.
  ObjectsLocalizer same(drawn({"#.#.#", "....."}));
  same.run();
  ASSERT_EQ(3u, same.getObjects().size());
  // The three objects have equal summaries, so only their columns can tell the order: 4, 2, 0,
  // from right to left.
  EXPECT_EQ(4, same.getObjects()[0]->getRows()[0][0].first);
  EXPECT_EQ(2, same.getObjects()[1]->getRows()[0][0].first);
  EXPECT_EQ(0, same.getObjects()[2]->getRows()[0][0].first);
}

TEST(ObjectsLocalizerTest, AUShapeIsTwoObjectsUntilItsBottomBar) {
  const std::vector<std::string> arms = {"#..#", "#..#", "#..#"};
  ObjectsLocalizer open(drawn(arms));
  open.run();
  EXPECT_EQ(2u, open.getObjects().size());

  // The same arms with a bar below: the two objects open until then must be merged when the bar
  // touches both.
  std::vector<std::string> u = arms;
  u.push_back("####");
  ObjectsLocalizer closed(drawn(u));
  closed.run();
  ASSERT_EQ(1u, closed.getObjects().size());
  const Object& object = *closed.getObjects()[0];
  ASSERT_EQ(4u, object.getRows().size());
  // Joining keeps the runs of a row apart and in column order. Only the bar's row is a single run.
  EXPECT_EQ((Object::Runs{HorLine(0, 0), HorLine(3, 3)}), object.getRows()[0]);
  EXPECT_EQ((Object::Runs{HorLine(0, 3)}), object.getRows()[3]);
}

TEST(ObjectsLocalizerTest, ObjectsGrowUpAndDownAndJoinRowByRow) {
  // Runs are given as first and last column, then the row. The object starts at row 3 and grows to
  // rows 1 to 5, so index 2 of its rows is row 3 again.
  Object a;
  a.insertLine(HorLine(5, 6), 3);
  a.insertLine(HorLine(1, 2), 1);  // above: row 2 stays empty
  a.insertLine(HorLine(8, 9), 5);  // below: row 4 stays empty
  a.insertLine(HorLine(2, 3), 3);  // inside, before the run at 5
  a.insertLine(HorLine(5, 5), 3);  // equal first column: goes first
  EXPECT_EQ(1, a.getFirstRow());
  ASSERT_EQ(5u, a.getRows().size());
  EXPECT_TRUE(a.getRows()[1].empty());
  EXPECT_TRUE(a.getRows()[3].empty());
  EXPECT_EQ((Object::Runs{HorLine(2, 3), HorLine(5, 5), HorLine(5, 6)}), a.getRows()[2]);
  EXPECT_TRUE(a.isTouchingFromBottom(HorLine(10, 12), 6)) << "diagonal below the run 8-9";
  // Column 10 stays empty between the run 8-9 and one starting at 11, so not even the corners
  // meet.
  EXPECT_FALSE(a.isTouchingFromBottom(HorLine(11, 12), 6));
  EXPECT_FALSE(a.isTouchingFromBottom(HorLine(0, 20), 1)) << "no row above the object";

  Object b;
  b.insertLine(HorLine(5, 7), 0);
  b.insertLine(HorLine(0, 0), 3);
  b.insertLine(HorLine(0, 0), 7);
  // The joined object spans rows 0 to 7: one row is added above the old first row and two below
  // the old last. From here on an index equals its row number.
  a.join(b);
  EXPECT_EQ(0, a.getFirstRow());
  ASSERT_EQ(8u, a.getRows().size());
  EXPECT_EQ((Object::Runs{HorLine(5, 7)}), a.getRows()[0]);
  EXPECT_EQ((Object::Runs{HorLine(0, 0), HorLine(2, 3), HorLine(5, 5), HorLine(5, 6)}), a.getRows()[3]);
  EXPECT_EQ((Object::Runs{HorLine(0, 0)}), a.getRows()[7]);
  EXPECT_TRUE(a.isSorted());

  Object empty;
  // An object without rows takes over the other's first row and extent. It also shows that the
  // earlier join left b whole.
  empty.join(b);
  EXPECT_EQ(0, empty.getFirstRow());
  EXPECT_EQ(8u, empty.getRows().size());
}

TEST(ObjectsLocalizerTest, DumpsTheBottomRunsOfEveryObject) {
  ObjectsLocalizer localizer(drawn({"##.#", "....", ".##.", ".#.#"}));
  localizer.run();
  std::wostringstream out;
  // The indent of 2 applies to the object headings, and the runs stand four columns further in.
  // Only an object's last row is printed: object 2 also has the run 1-2 above, which is left out.
  localizer.printObjectsBottomLine(out, 2);
  EXPECT_EQ(
      L"  Object 0: \n      [3, 3], \n  Object 1: \n      [0, 1], \n  Object 2: \n      [1, 1], [3, 3], \n",
      out.str());
  std::wostringstream none;
  Object().printBottomLine(none, 4);
  EXPECT_EQ(L"", none.str());
}
