// Editing the grid of bars by staves through the score operator: inserting
// bars, staves and measures, reducing a part to one bar on one staff,
// removing bars left empty, merging bars by removing the barline between
// them and deleting a whole part. Every edit must come back byte for byte
// on undo, identifiers included.
#include <gtest/gtest.h>

#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Edits a grid of three staves by four bars through the score operator and checks its bytes, its
// counts and its inner order. SetUp gives the barline between bars 1 and 2 a style, a repeat count
// and a jump, so that losing any of them on undo can be noticed. ExpectWhole is the common check
// after an edit: the grid is consistent and each bar's index equals its position. Some edits run
// inside bench.Do or ExpectRoundTrip, while others open or finish their operation themselves.
class GridEditing : public ::testing::Test {
 protected:
  // Three staves by four bars, every measure present; the barline between
  // bars 1 and 2 is an end repeat played three times with a coda.
  void SetUp() override {
    grid = bench.Grid();
    // The bars go in behind bar 0 at positions 1, 2 and 3, with widths 1000, 1100 and 1200. They
    // come before the staves, so that filling a new staff covers all four bars at once.
    for (int i = 0; i < 3; ++i) grid->InsertNewSystem(static_cast<unsigned long>(i + 1), 1000 + 100 * i, 1);
    for (int s = 1; s < 3; ++s) {
      grid->InsertNewStaff(0u, 0, static_cast<unsigned long>(s));
      grid->CreateMissingMeasures(static_cast<unsigned long>(s));
    }
    // The opening barline of bar 2 is also the closing barline of bar 1, so changing it here
    // changes both bars.
    CBarlineChunk* repeat = Bar(2)->GetBarline(true);
    repeat->SetPropertyDirect(BARLINE_STYLE, 5);
    repeat->SetPropertyDirect(BARLINE_REPEAT_COUNT, 3);
    (new CJumpChunk(bench.m_Document.m_Generator.GetNewID(), 8))->InsertSelfToBarline(repeat);
    ASSERT_TRUE(grid->IsConsistent());
  }
  CSystem* Bar(int i) const { return grid->GetSystemRef(static_cast<unsigned long>(i)); }
  CStaff* Staff(int i) const { return grid->GetStaffRef(i); }
  void ExpectWhole() {
    EXPECT_TRUE(grid->IsConsistent());
    for (int b = 0; b < grid->GetNumOfSystems(); ++b) EXPECT_EQ(b, Bar(b)->GetIndex());
  }

  EditBench bench;
  CSystemManager* grid = nullptr;
};

TEST_F(GridEditing, EachEditUndoesAndRedoesToTheSameBytes) {
  CPart* part = bench.Part();
  struct Case {
    const char* what;
    std::function<void(CScoreOperator&)> edit;
  } cases[] = {
      {"bar in front of the first", [&](CScoreOperator& op) { EXPECT_NE(nullptr, grid->InsertNewSystem(&op, 0, true)); }},
      {"bar appended", [&](CScoreOperator& op) { grid->InsertNewSystem(&op, grid->GetNumOfSystems(), false); }},
      {"bar in the middle", [&](CScoreOperator& op) { grid->InsertNewSystem(&op, 2, false); }},
      {"staff in the middle", [&](CScoreOperator& op) { EXPECT_NE(nullptr, grid->InsertNewStaff(&op, 0, 1)); }},
      {"ossia at the top", [&](CScoreOperator& op) { grid->InsertNewStaff(&op, 1, 0); }},
      {"barline removed", [&](CScoreOperator& op) { EXPECT_TRUE(Bar(2)->GetBarline(true)->Remove(&op, false, nullptr)); }},
      {"all but one", [&](CScoreOperator& op) { part->RemoveAllButOne(&op); }},
  };
  // The cases build on one another in a single grid. The reduction to one bar stands last because
  // the barline case needs a bar 2.
  for (const Case& c : cases) {
    bench.ExpectRoundTrip(c.what, c.edit);
    ExpectWhole();
  }
}

TEST_F(GridEditing, InsertedBarAndStaffAreWhole) {
  bench.Do([&](CScoreOperator& op) {
    CSystem* bar = grid->InsertNewSystem(&op, 1, true);
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(1, bar->GetIndex());
    EXPECT_EQ(3, bar->GetNumOfMeasures());
    // Staves 0 to 2 exist, so the requested position 10 becomes 3, directly behind the last one.
    CStaff* staff = grid->InsertNewStaff(&op, 0, 10);
    ASSERT_NE(nullptr, staff);
    EXPECT_EQ(3, staff->GetIndex()) << "the position is clamped to the staff count";
  });
  ExpectWhole();
  EXPECT_EQ(5, grid->GetNumOfSystems());
  EXPECT_EQ(4, grid->GetNumOfStaffs());
}

TEST_F(GridEditing, NewStaffOfAPartTakesItsModelsMeasurePropertiesHidden) {
  // An unusual value on the model staff, so that finding it on the new staff shows it was copied
  // and is not a default.
  Bar(1)->GetMeasureRef(0)->SetFavouriteMeasureParamDirect(MEASURE_TOP_DISTANCE, 1234);
  std::vector<char> before = bench.Bytes();
  // CreateNewStaff gets the operator without an open operation and makes one undo entry of its
  // own. Position 99 ends up as 3, as with any position past the last staff.
  CStaff* staff = bench.Part()->CreateNewStaff(&bench.m_Operator, 99, 0, Staff(0));
  ASSERT_NE(nullptr, staff);
  EXPECT_EQ(3, staff->GetIndex());
  EXPECT_EQ(44112u, bench.m_Undo.GetLastOperation()->GetNameID());
  ExpectWhole();
  for (int b = 0; b < grid->GetNumOfSystems(); ++b) EXPECT_FALSE(Bar(b)->GetMeasureRef(3)->IsShown());
  EXPECT_EQ(1234, Bar(1)->GetMeasureRef(3)->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE));
  bench.m_Undo.Undo();
  EXPECT_EQ(3, grid->GetNumOfStaffs());
  EXPECT_EQ("", Difference(before, bench.Bytes()));
}

TEST_F(GridEditing, MissingMeasuresAreCreatedThroughTheOperator) {
  CStaff* bare = grid->InsertNewStaff(0u, 0, 3);  // a staff without measures
  bench.ExpectRoundTrip("one measure", [&](CScoreOperator& op) {
    CMeasure* measure = grid->InsertNewMeasure(2, 3, &op, &bench.m_Document.m_Generator);
    ASSERT_NE(nullptr, measure);
    EXPECT_EQ(measure, Bar(2)->GetMeasureRef(3));
    EXPECT_EQ(bare, measure->GetStaff());
  });
  bench.ExpectRoundTrip("the rest", [&](CScoreOperator& op) {
    // The measure in bar 2 is already there from the round trip above, so this call has bars 0, 1
    // and 3 left to fill.
    grid->InsertNewMeasuresToStaff(3, &op, &bench.m_Document.m_Generator);
  });
  ExpectWhole();
  // There is no bar 9, so the call returns null and makes no measure.
  EXPECT_EQ(nullptr, grid->InsertNewMeasure(9, 0, &bench.m_Operator, &bench.m_Document.m_Generator));
}

TEST_F(GridEditing, RemovingABarlineMergesTheBars) {
  CBarlineChunk* first = Bar(0)->GetBarline(true);
  CBarlineChunk* last = Bar(3)->GetBarline(false);
  std::vector<char> before = bench.Bytes();
  bench.Do([&](CScoreOperator& op) {
    // The first and the last barline have a bar on one side only, so there is nothing to merge and
    // Remove returns false.
    EXPECT_FALSE(first->Remove(&op, false, nullptr));
    EXPECT_FALSE(last->Remove(&op, false, nullptr));
  });
  EXPECT_EQ("", Difference(before, bench.Bytes())) << "the outer barlines stay";

  // Both widths are read before the edit, because bar 2 is gone afterwards. The merged bar's
  // favourite width must equal the sum of the two current widths.
  int widths = Bar(1)->GetCurrentWidth() + Bar(2)->GetCurrentWidth();
  CBarlineChunk* closing = Bar(2)->GetBarline(false);
  bench.Do([&](CScoreOperator& op) { Bar(2)->GetBarline(true)->Remove(&op, false, nullptr); });
  ASSERT_EQ(3, grid->GetNumOfSystems());
  EXPECT_EQ(widths, Bar(1)->GetFavouriteWidth());
  // The merged bar takes over the closing barline of the bar that vanished, as the same object.
  EXPECT_EQ(closing, Bar(1)->GetBarline(false));
  ExpectWhole();
  bench.m_Undo.Undo();
  EXPECT_EQ("", Difference(before, bench.Bytes()));
  // The barline is fetched anew after undo, and its style, count and jump must be those given in
  // SetUp.
  CBarlineChunk* back = Bar(2)->GetBarline(true);
  EXPECT_EQ(5, back->GetStyle());
  EXPECT_EQ(3, back->GetRepeatCount());
  EXPECT_EQ(1, back->GetNumOfJumps());
}

TEST_F(GridEditing, DeleteSelectedRemovesBarsLeftWithoutAShownMeasure) {
  // Bar 1 is hidden on all three staves; one measure still shown would keep it. After the deletion
  // the old bar 2 stands at index 1, which its identifier proves.
  for (int s = 0; s < 3; ++s) Bar(1)->GetMeasureRef(s)->SetShown(false);
  unsigned int keptId = Bar(2)->GetID();
  bench.Do([&](CScoreOperator& op) { bench.Part()->DeleteSelected(&op); });
  ASSERT_EQ(3, grid->GetNumOfSystems());
  EXPECT_EQ(keptId, Bar(1)->GetID());
  ExpectWhole();

  // A part whose only bars are hidden keeps one empty bar on one staff.
  for (int b = 0; b < grid->GetNumOfSystems(); ++b)
    for (int s = 0; s < 3; ++s) Bar(b)->GetMeasureRef(s)->SetShown(false);
  bench.Do([&](CScoreOperator& op) { bench.Part()->DeleteSelected(&op); });
  EXPECT_EQ(1, grid->GetNumOfSystems());
  EXPECT_EQ(1, grid->GetNumOfStaffs());
  ExpectWhole();
}

TEST_F(GridEditing, DeletedPartComesBackWithItsIdentifiersAtItsIndex) {
  CPart* second = bench.AddPart();
  // The two parts get different names and parameters, so restoring the first one with wrong
  // contents or at the wrong index would change the saved bytes.
  second->SetNameDirect(CString("Cello"));
  second->SetParamDirect(PART_SHOW_TITLE, 1);
  CPart* first = bench.Part(0);
  first->SetNameDirect(CString("Violin"));
  first->SetParamDirect(PART_SHOW_COMPOSER, 1);
  unsigned int firstId = first->GetID();
  std::vector<char> before = bench.Bytes();
  // Begin has no matching finish here, since Delete closes the operation itself. Finishing it
  // again would upset the depth, which must be back at 0.
  bench.m_Operator.BeginOperation(44124);
  first->Delete(&bench.m_Operator);  // finishes the operation
  EXPECT_EQ(0, bench.m_Operator.GetDepth());
  ASSERT_EQ(1, bench.m_Score.GetNumOfParts());
  // The second part moves from index 1 to 0 and stays the same object.
  EXPECT_EQ(second, bench.Part(0));
  ASSERT_TRUE(bench.m_Undo.Undo());
  ASSERT_EQ(2, bench.m_Score.GetNumOfParts());
  EXPECT_EQ(firstId, bench.Part(0)->GetID());
  EXPECT_EQ("", Difference(before, bench.Bytes()));
  ASSERT_TRUE(bench.m_Undo.Redo());
  EXPECT_EQ(1, bench.m_Score.GetNumOfParts());
}

TEST_F(GridEditing, WithoutUndoHistoryTheGridChangesAtOnce) {
  CScoreOperator direct(&bench.m_Document, nullptr, &bench.m_Document.m_Generator);
  direct.BeginOperation(0);
  // Bars 0 to 3 exist, so position 4 appends. Reducing the part right after it, in the same
  // operation, shows that each change is already in the grid when the next one runs.
  EXPECT_NE(nullptr, grid->InsertNewSystem(&direct, 4, false));
  bench.Part()->RemoveAllButOne(&direct);
  direct.FinishOperation();
  EXPECT_EQ(1, grid->GetNumOfSystems());
  EXPECT_EQ(1, grid->GetNumOfStaffs());
  ExpectWhole();
  // The bench's own history stays empty because this operator was given none.
  EXPECT_EQ(0, bench.m_Undo.GetUndoStackLength());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
