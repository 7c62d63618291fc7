// Column-run aggregation: which column groups become symbols, how symbols
// merge across columns, and the graph nodes made of the result.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "varnok/GraphCreator.h"
#include "varnok/LinesAggregator.h"
#include "varnok/tests/StaffTestUtil.h"

using namespace varnok;

namespace {

struct Aggregated {
  std::unique_ptr<LinesAggregator::ObjectList> symbols;
  LinesAggregator::ObjectList rest;
};

Aggregated aggregate(const VerObject& object, int heightThreshold, int maxGap) {
  LinesAggregator aggregator;
  aggregator.fill(object);
  aggregator.aggregateSymbols(heightThreshold, maxGap);
  Aggregated out;
  out.symbols = aggregator.retrieveVerObjects(out.rest);
  return out;
}

}  // namespace

TEST(LinesAggregatorTest, RunsTouchWhenTheirRowsOverlapOrMeetDiagonally) {
  struct Case {
    VerLine a, b;
    bool touching;
  } cases[] = {
      {{2, 5}, {4, 9}, true},   // overlap
      {{2, 5}, {6, 9}, true},   // b starts on the row after a ends
      {{6, 9}, {2, 5}, true},   // the same the other way round
      {{2, 5}, {7, 9}, false},  // one empty row between
      {{7, 9}, {2, 5}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.touching, LinesAggregator::touches(c.a, c.b)) << c.a.top << ".." << c.a.bottom << " / " << c.b.top
                                                              << ".." << c.b.bottom;
}

TEST(LinesAggregatorTest, AGroupMustBeTallerThanTheThreshold) {
  // One column holding one run of 6 rows.
  const VerObject object = drawnObject({".", "#", "#", "#", "#", "#", "#", "."}, 4);
  struct Case {
    int threshold;
    size_t symbols;
  } cases[] = {{6, 0}, {5, 1}};
  for (const Case& c : cases) {
    Aggregated a = aggregate(object, c.threshold, 2);
    ASSERT_EQ(c.symbols, a.symbols->size()) << "threshold " << c.threshold;
    if (c.symbols == 0) {
      EXPECT_TRUE(a.rest.empty()) << "no symbol, no remainder";
    } else {
      EXPECT_EQ(Rect(4, 1, 1, 6), boundsOf(*(*a.symbols)[0]));
      ASSERT_EQ(1u, a.rest.size());
      EXPECT_EQ(0u, a.rest[0]->n_columns());
    }
  }
}

TEST(LinesAggregatorTest, AGapOfMaxGapRowsCanBeBridgedOneMoreSplits) {
  // Column 0: two runs of 3 rows, `gap` empty rows apart; column 1: one run
  // beside both (it bridges them and is tall enough on its own).
  for (int maxGap : {1, 2}) {
    for (int gap : {maxGap, maxGap + 1}) {
      std::vector<std::string> rows;
      for (int i = 0; i < 3; ++i) rows.push_back("##");
      for (int i = 0; i < gap; ++i) rows.push_back(".#");
      for (int i = 0; i < 3; ++i) rows.push_back("##");
      Aggregated a = aggregate(drawnObject(rows), 5, maxGap);
      ASSERT_EQ(1u, a.symbols->size());
      ASSERT_EQ(1u, a.rest.size());
      const bool joined = gap <= maxGap;
      EXPECT_EQ(joined ? 3u : 1u, runsOf(*(*a.symbols)[0]).size()) << "maxGap " << maxGap << " gap " << gap;
      EXPECT_EQ(joined ? 0u : 2u, runsOf(*a.rest[0]).size()) << "maxGap " << maxGap << " gap " << gap;
    }
  }
}

TEST(LinesAggregatorTest, AShortRunBelowASymbolJoinsItOnlyThroughABridgeOrASharedSymbol) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    ColumnRun shortRun;
    bool joins;
  } cases[] = {
      // Column 0 reaches the short run of column 1: both groups of column 1
      // neighbour the same symbol.
      {"shared symbol", {"##.", "##.", "##.", "##.", "##.", "##.", "#..", "##.", "##."}, {1, 7, 8}, true},
      // An unassigned run of column 2 touches both runs of column 1.
      {"bridge", {"##.", "##.", "##.", "##.", "##.", "###", "..#", ".##", ".#."}, {1, 7, 8}, true},
      {"neither", {"##.", "##.", "##.", "##.", "##.", "##.", "...", ".#.", ".#."}, {1, 7, 8}, false},
      // Column 0's two runs are joined through the run of column 1 that
      // bridges them; the short run below that bridge, too short on its own,
      // is then taken in through the run above it.
      {"below an assigned run", {"#.", "#.", "#.", "##", ".#", ".#", "##", "#.", "##", "##"}, {1, 8, 9}, true},
  };
  for (const Case& c : cases) {
    Aggregated a = aggregate(drawnObject(c.rows), 5, 2);
    ASSERT_EQ(1u, a.symbols->size()) << c.name;
    const auto runs = runsOf(*(*a.symbols)[0]);
    const bool shortRunInSymbol = std::find(runs.begin(), runs.end(), c.shortRun) != runs.end();
    EXPECT_EQ(c.joins, shortRunInSymbol) << c.name;
    ASSERT_EQ(1u, a.rest.size());
    EXPECT_EQ(c.joins, a.rest[0]->n_columns() == 0) << c.name;
  }
}

TEST(LinesAggregatorTest, MergesAreFollowedOneStepOnly) {
  // Column 0 gives symbols 0 (X), 1 (Y) and 2 (W); column 1 joins Y and W
  // under 1; column 2 then re-points 1 to 0, but 2 still names 1.
  VerObject object;
  object.insertLine(10, VerLine(0, 9));    // X
  object.insertLine(10, VerLine(20, 29));  // Y
  object.insertLine(10, VerLine(40, 49));  // W
  object.insertLine(11, VerLine(0, 9));
  object.insertLine(11, VerLine(20, 49));
  object.insertLine(12, VerLine(0, 49));
  LinesAggregator aggregator;
  aggregator.fill(object);
  aggregator.aggregateSymbols(5, 2);
  EXPECT_EQ(3, aggregator.getNextSymbol());
  EXPECT_EQ((std::vector<int>{0, 0, 1}), aggregator.getSymbolIds());
  LinesAggregator::ObjectList rest;
  auto symbols = aggregator.retrieveVerObjects(rest);
  ASSERT_EQ(2u, symbols->size());
  EXPECT_EQ(5u, runsOf(*(*symbols)[0]).size());
  EXPECT_EQ((std::vector<ColumnRun>{{10, 40, 49}}), runsOf(*(*symbols)[1]));
}

TEST(GraphCreatorTest, StaffWithTwoStemsGivesTheLaterSymbolFirstAndTheLinesLast) {
  const VerObject staff = drawnObject({
      ".....#.",
      ".....#.",
      "#######",
      "...#.#.",
      "...#.#.",
      "...#.#.",
      "#######",
      "...#.#.",
      "...#...",
      "...#...",
      "#######",
  });
  auto image = std::make_shared<Image>(7, 11, Image::Grayscale8);
  GraphCreator<VerObject> creator(staff, 5, 2, image, nullptr);
  ASSERT_TRUE(creator.run());
  std::unique_ptr<GraphNode::Nodes> nodes = creator.releaseNodes();
  EXPECT_EQ(nullptr, creator.getNodes());
  ASSERT_EQ(3u, nodes->size());
  EXPECT_EQ(GraphNode::SymbolObject, (*nodes)[0]->getKind());
  EXPECT_EQ(Rect(5, 0, 1, 8), boundsOf(*(*nodes)[0]->getObject()));
  EXPECT_EQ(GraphNode::SymbolObject, (*nodes)[1]->getKind());
  EXPECT_EQ(Rect(3, 2, 1, 9), boundsOf(*(*nodes)[1]->getObject()));
  EXPECT_EQ(GraphNode::LinesObject, (*nodes)[2]->getKind());
  const VerObject& lines = *(*nodes)[2]->getObject();
  // Every line piece but those inside the first stem's column; the bottom
  // line's piece under the second stem is three rows below it and stays.
  EXPECT_EQ(16u, runsOf(lines).size());
  EXPECT_EQ(6u, lines.n_columns());
  for (const auto& node : *nodes) {
    EXPECT_TRUE(node->getPredecessors().empty());
    EXPECT_TRUE(node->getSuccessors().empty());
  }
}

TEST(GraphCreatorTest, AnObjectWithoutSymbolsGivesNoNodes) {
  const VerObject lines = drawnObject({"#####", ".....", ".....", "#####", ".....", ".....", "#####"});
  GraphCreator<VerObject> creator(lines, 5, 2, std::make_shared<Image>(5, 7, Image::Grayscale8), nullptr);
  ASSERT_TRUE(creator.run());
  EXPECT_TRUE(creator.getNodes()->empty());
}
