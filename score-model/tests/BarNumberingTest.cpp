// Bar numbers counted from the document's first bar number, multi-measure
// rests counting their bars, bars found by number, and the part-wide
// spacing and piano-staff settings.
#include <gtest/gtest.h>

#include <vector>

#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Test document that supplies its own property set. The set is filled in the constructor, so a
// test can change single settings before a score is created on the document.
class PropertiesDocument : public TestScoreDocument {
 public:
  PropertiesDocument() { BuildDocumentProperties(&properties); }
  IPropertiesOwner* GetDocProperties() override { return &properties; }
  IPropertiesOwner properties;
};

// A part of bars with the given multi-measure rest counts in a document
// whose first bar number is first.
class Numbered {
 public:
  // Sets the first bar number before the score is created. A new part already holds one bar, so
  // inserting starts at index 1 and the part ends with one bar per entry of rests, which must
  // therefore not be empty.
  Numbered(int first, const std::vector<int>& rests) {
    document.properties.SetPropertyValue_int(8242, first);
    score.CreateScoreEmpty(&document);
    part = new CPart(document.m_Generator.GetNewID());
    part->CreatePart(&score);
    score.AddPart(part);
    grid = part->GetSystemManager();
    for (size_t i = 1; i < rests.size(); ++i) grid->InsertNewSystem(static_cast<unsigned long>(i), 1000, 1);
    for (size_t i = 0; i < rests.size(); ++i) grid->GetSystemRef(static_cast<unsigned long>(i))->SetMultiRestDirect(rests[i]);
    // Renumbering comes last because a bar's number depends on the rest counts of the bars before
    // it.
    grid->RenumberBarlines();
  }
  std::vector<int> Numbers() const {
    std::vector<int> numbers;
    for (int i = 0; i < grid->GetNumOfSystems(); ++i)
      numbers.push_back(grid->GetSystemRef(static_cast<unsigned long>(i))->GetNumber());
    return numbers;
  }
  // Gives the bar's index rather than its pointer, with -1 standing for a null result, so a miss
  // can be compared like any other value.
  int Found(int n) const {
    CSystem* bar = grid->GetSystemWithNumber(n);
    return bar != nullptr ? bar->GetIndex() : -1;
  }

  PropertiesDocument document;
  CScore score;
  CPart* part = nullptr;
  CSystemManager* grid = nullptr;
};

// A count of 0 or 1 moves the numbering on by one bar, a larger count by that many. In the first
// case the rest of 4 is numbered 3 and covers 3 to 6, so the next bar is 7; in the last, the rest
// of 2 at 7 leads to 9.
TEST(BarNumbering, RestsCountTheirBarsFromTheFirstNumber) {
  struct Case {
    int first;
    std::vector<int> rests;
    std::vector<int> numbers;
  } cases[] = {
      {1, {0, 0, 4, 0}, {1, 2, 3, 7}},
      {0, {0, 0}, {0, 1}},
      {5, {1, 0, 2, 0}, {5, 6, 7, 9}},
  };
  for (const Case& c : cases) {
    Numbered part(c.first, c.rests);
    EXPECT_EQ(c.numbers, part.Numbers());
    EXPECT_EQ(c.numbers.front(), part.grid->GetFirstMeasureNumber());
    EXPECT_EQ(c.numbers.back(), part.grid->GetLastMeasureNumber());
  }
}

// Nine plain bars take 1 to 9 and the closing rest of 4 covers 10 to 13, so each of those four
// numbers leads to index 9. The numbers 0 and 14 lie just outside the range and find nothing.
TEST(BarNumbering, BarsAreFoundByNumberInsideTheirRests) {
  Numbered part(1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 4});
  EXPECT_EQ(0, part.Found(1));
  EXPECT_EQ(8, part.Found(9));
  for (int n = 10; n <= 13; ++n) EXPECT_EQ(9, part.Found(n)) << n;
  EXPECT_EQ(-1, part.Found(14));
  EXPECT_EQ(-1, part.Found(0));
  Numbered plain(1, {0, 0});
  EXPECT_EQ(-1, plain.Found(3)) << "beyond a last bar without a rest";
}

TEST(BarNumbering, ThePianoGrandStaffNeedsExactlyTwoNormalStaves) {
  for (int staves : {1, 2, 3}) {
    SCOPED_TRACE(staves);
    EditBench bench;
    CSystemManager* grid = bench.Grid();
    // The bench's part starts with one staff. Each added staff needs its measures created before
    // the grid is used.
    for (int s = 1; s < staves; ++s) {
      grid->InsertNewStaff(0u, 0, static_cast<unsigned long>(s));
      grid->CreateMissingMeasures(static_cast<unsigned long>(s));
    }
    grid->GetStaffRef(0)->SetBracketing(0x7 | 0x70);
    std::vector<char> before = bench.Bytes();
    bench.Do([&](CScoreOperator& op) { grid->SetPianoGrandStaff(&op); });
    // With one or three staves the command must leave the saved bytes as they were, even though it
    // ran inside an action.
    if (staves != 2) {
      EXPECT_EQ("", Difference(before, bench.Bytes()));
      continue;
    }
    EXPECT_EQ(0x7u | 0x300u, grid->GetStaffRef(0)->GetBracketing()) << "the brace cleared, the grand staff opened";
    // The mask looks at two groups of bits only: those of 0x070 must be clear and those of 0x700
    // must read 0x500. Other bits of the second staff are not checked.
    EXPECT_EQ(grid->GetStaffRef(1)->GetBracketing() & 0x770u, 0x500u);
    ASSERT_TRUE(bench.m_Undo.Undo());
    EXPECT_EQ("", Difference(before, bench.Bytes()));
  }
}

TEST(BarNumbering, WidthsAndDistancesAcrossThePart) {
  EditBench bench;
  CSystemManager* grid = bench.Grid();
  grid->InsertNewSystem(1, 1000, 1);
  grid->GetSystemRef(0)->SetFavouriteWidth(301);
  // Widths are scaled in whole numbers and rounded down here: 301 at 50 percent is 150.5 and
  // becomes 150, while the inserted bar goes from 1000 to 500.
  grid->ResizeAllSystemsInPercent(50);
  EXPECT_EQ(150, grid->GetSystemRef(0)->GetFavouriteWidth());
  EXPECT_EQ(500, grid->GetSystemRef(1)->GetFavouriteWidth());
  bench.ExpectRoundTrip("distances", [&](CScoreOperator& op) { grid->SetSystemDistances(&op, -120); });
  EXPECT_EQ(-120, grid->GetSystemRef(1)->GetFavouriteSystemParam(SYSTEM_DISTANCE));
  CMeasure* model = grid->GetSystemRef(0)->GetMeasureRef(0);
  model->SetVisibleInLayout(true);
  // Only the first bar gets the distance of 777, so finding it in the second bar afterwards shows
  // that it was copied from the model bar.
  model->SetFavouriteMeasureParamDirect(MEASURE_TOP_DISTANCE, 777);
  bench.ExpectRoundTrip("unified spaces",
                        [&](CScoreOperator& op) { grid->UnifySpaces_BasedOnSystem(&op, grid->GetSystemRef(0)); });
  EXPECT_EQ(777, grid->GetSystemRef(1)->GetMeasureRef(0)->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
