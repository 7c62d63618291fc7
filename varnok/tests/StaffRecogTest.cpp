// The staff finder's entry and the separation of vertical objects into
// systems and independent objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "varnok/StaffRecog.h"
#include "varnok/tests/StaffTestUtil.h"

using namespace varnok;

namespace {

// Checks how vertical objects are split into wide systems and independent objects, and what the
// staff finder reports right after a run. Pages are drawn as text, turned into shared objects and
// passed to a separator, whose two result lists are then compared with counts and rectangles
// worked out from the drawing. The reporter turns each progress call into a string, so one vector
// comparison checks the values and their order together.
class RecordingReporter : public ProgressReporter {
 public:
  void setMaximum(int v) override { calls.push_back("max " + std::to_string(v)); }
  void setMinimum(int v) override { calls.push_back("min " + std::to_string(v)); }
  void setValue(int v) override { calls.push_back("value " + std::to_string(v)); }
  std::vector<std::string> calls;
};

// Puts a copy on the heap, so that a test can later compare pointers to see whether the separator
// passed on the same object.
std::shared_ptr<VerObject> shared(const VerObject& object) { return std::make_shared<VerObject>(object); }

// Three staff lines over `width` columns from column `first`, with a stem
// crossing them in the given columns.
VerObject staffWithStems(int width, unsigned first, const std::vector<int>& stems) {
  // Rows 0 and 1 stay blank above the first line, so a stem starts at row 0 and the lines at row
  // 2, and their rectangles differ.
  std::vector<std::string> rows(11, std::string(size_t(width), '.'));
  for (int y : {2, 6, 10}) rows[size_t(y)] = std::string(size_t(width), '#');
  // Stem columns count from the left edge of the drawing: stem 4 with `first` 5 lands in image
  // column 9.
  for (int x : stems)
    for (int y = 0; y < 11; ++y) rows[size_t(y)][size_t(x)] = '#';
  return drawnObject(rows, first);
}

}  // namespace

TEST(StaffRecogTest, RunResetsTheTaskAndSucceeds) {
  StaffRecog recog(std::make_shared<Image>(10, 10, Image::Grayscale8));
  EXPECT_TRUE(recog.run());
  EXPECT_TRUE(recog.getStaves().empty());
  EXPECT_FALSE(recog.getWorkingImage());
  EXPECT_EQ(nullptr, recog.getProgressReporter());
}

TEST(LinesSeparatorTest, AnEmptyListGivesNothingAndAnEmptyRange) {
  const LinesSeparator::Objects none;
  RecordingReporter reporter;
  LinesSeparator separator(std::make_shared<Image>(10, 10, Image::Grayscale8), none, 5, &reporter);
  EXPECT_TRUE(separator.run());
  EXPECT_TRUE(separator.getSystems_().empty());
  EXPECT_TRUE(separator.getIndepObjects_().empty());
  // The maximum is the object count less one, hence -1 for an empty list; the starting value is
  // still reported once.
  EXPECT_EQ((std::vector<std::string>{"min 0", "max -1", "value 0"}), reporter.calls);
}

TEST(LinesSeparatorTest, ObjectsFromThreeTenthsOfTheWidthOnAreSystems) {
  // Image width 20: 0.3 x 20 = 6 columns between the first and the last.
  struct Case {
    // Seven columns from column 3 end at 9, and 9 - 3 = 6 just reaches the limit; six columns give
    // 5 and fall short.
    int columns;
    bool system;
  } cases[] = {{7, true}, {6, false}};
  for (const Case& c : cases) {
    const LinesSeparator::Objects objects = {shared(staffWithStems(c.columns, 3, {2}))};
    LinesSeparator separator(std::make_shared<Image>(20, 11, Image::Grayscale8), objects, 5);
    ASSERT_TRUE(separator.run());
    EXPECT_EQ(c.system ? 1u : 0u, separator.getSystems_().size()) << c.columns;
    ASSERT_EQ(c.system ? 0u : 1u, separator.getIndepObjects_().size()) << c.columns;
    if (!c.system) {
      EXPECT_EQ(objects.front(), separator.getIndepObjects_().front()) << "shared, not copied";
    }
  }
}

TEST(LinesSeparatorTest, ASystemHoldsTheLinesAsItsStaffAndTheStemsAsSymbols) {
  const LinesSeparator::Objects objects = {
      shared(drawnObject({"#", "#"}, 0)),      // a small mark
      shared(staffWithStems(30, 5, {4, 20})),  // a staff with two stems
      shared(staffWithStems(30, 40, {})),      // lines only
  };
  RecordingReporter reporter;
  LinesSeparator separator(std::make_shared<Image>(80, 11, Image::Grayscale8), objects, 5, &reporter);
  ASSERT_TRUE(separator.run());
  // The first "value 0" is the starting value; the other three are one per object, small mark
  // included.
  EXPECT_EQ((std::vector<std::string>{"min 0", "max 2", "value 0", "value 0", "value 1", "value 2"}),
            reporter.calls);

  ASSERT_EQ(1u, separator.getIndepObjects_().size());
  EXPECT_EQ(objects.front(), separator.getIndepObjects_().front());
  // At width 80 the limit is 24 columns; both staves span 29 and the mark spans 0.
  ASSERT_EQ(2u, separator.getSystems_().size());

  const System& staffSystem = *separator.getSystems_().front();
  ASSERT_EQ(1u, staffSystem.staves.size());
  ASSERT_EQ(1u, staffSystem.staves.front()->objects.size());
  const VerObject& lines = *staffSystem.staves.front()->objects.front();
  EXPECT_EQ(28u, lines.n_columns()) << "every column but the stems'";
  // The stems lie inside the staff, so removing their columns leaves the width at 30; rows 2 to 10
  // give the height of 9.
  EXPECT_EQ(Rect(5, 2, 30, 9), boundsOf(lines));
  // The stem found last comes first.
  ASSERT_EQ(2u, staffSystem.symbols.size());
  // Column 5 + 20 = 25, and the full 11 rows, since a stem's column is taken whole, staff lines
  // included.
  EXPECT_EQ(Rect(25, 0, 1, 11), boundsOf(*staffSystem.symbols.front()));
  EXPECT_EQ(Rect(9, 0, 1, 11), boundsOf(*staffSystem.symbols.back()));

  // Lines alone give no symbol and therefore neither staff nor symbols.
  const System& bare = *separator.getSystems_().back();
  EXPECT_TRUE(bare.staves.empty());
  EXPECT_TRUE(bare.symbols.empty());

  // A second run replaces the results.
  ASSERT_TRUE(separator.run());
  // Results that piled up would give 4 systems and 2 independent objects here.
  EXPECT_EQ(2u, separator.getSystems_().size());
  EXPECT_EQ(1u, separator.getIndepObjects_().size());
}
