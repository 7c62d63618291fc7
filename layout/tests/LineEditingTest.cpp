// Editing a line of music writes into its bars and measures through the
// score operator: every edit undoes and redoes to the same saved bytes, and
// reaches the bars of the line or, for "all following", the rest of the part.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "operations/CMultiOperation.h"
#include "layout/tests/LayoutTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "score-model/atoms/COpSystemResize.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CStaff.h"

namespace {

// A part of four bars on two staves; the line holds bars 1 and 2, spread
// over 1000 units.
class LineEditing : public ::testing::Test {
 protected:
  // The line's bars have favourite widths 300 and 100, so spreading them over 1000 keeps that 3:1
  // ratio and gives them 750 and 250. Tests below count on these two numbers. Bars 0 and 3 stay
  // outside the line, one on each side, to show how far an edit reaches.
  LineEditing() : bench({100, 300, 100, 200}, {0}) {
    line.reset(bench.Line(1, 2));
    line->CorrectWidth(1000);
  }
  // Declared before the line so that it is destroyed after it: the line is built with pointers
  // into the bench's score and refers to its bars.
  LayoutBench bench;
  std::unique_ptr<CQVFSystem> line;
};

}  // namespace

TEST_F(LineEditing, EveryEditUndoesAndRedoesToTheSameBytes) {
  struct Case {
    const char* what;
    std::function<void(CScoreOperator&)> edit;
    // Empty by default. A case fills it in when the edit needs a particular starting state, such
    // as a hidden measure before a staff is shown.
    std::function<void()> setup = [] {};
  } cases[] = {
      {"widths", [&](CScoreOperator& op) { line->ChangeWidths(&op, 400); }},
      {"stored widths", [&](CScoreOperator& op) { line->StoreWidths(&op); }, [&] { line->CorrectWidth(1234); }},
      {"left indent", [&](CScoreOperator& op) { line->ChangeLeftIdent(&op, 700); }},
      {"right indent", [&](CScoreOperator& op) { line->ChangeRightIdent(&op, 300); }},
      {"staff-name position", [&](CScoreOperator& op) { line->ChangeStaffNamePos(&op, -400); }},
      {"top offset", [&](CScoreOperator& op) { line->ChangeTopOffset(&op, 250); }},
      {"top modifier", [&](CScoreOperator& op) { line->ChangeSystemTopModifier(&op, -250); }},
      {"system distance", [&](CScoreOperator& op) { line->ChangeSystemDistance(&op, 900, true); }},
      {"staff distances", [&](CScoreOperator& op) { line->ChangeDistances(&op, 1, 1000, 1200, 500, false); }},
      {"show staff", [&](CScoreOperator& op) { line->ShowStaff(&op, 1, false); },
       [&] { bench.Measure(1, 1)->SetShown(false); }},
      {"split", [&](CScoreOperator& op) { line->SplitSystem(&op, bench.Bar(2)->GetBarline(true), 300); }},
      {"positions from first", [&](CScoreOperator& op) { line->StorePositionsFromFirst(&op); },
       [&] { bench.Bar(1)->SetFavouriteSystemParamDirect(SYSTEM_DISTANCE, 77); }},
  };
  // The cases run one after another on the same bench and line, so what a setup changes directly
  // is still there for the cases after it.
  for (const Case& c : cases) {
    // Run ahead of the round trip, so that its direct changes belong to the starting state and not
    // to the edit that is undone.
    c.setup();
    bench.ExpectRoundTrip(c.what, c.edit);
  }
}

TEST_F(LineEditing, WidthsStretchEveryBarAndAZeroChangeStillRecordsOneResizePerBar) {
  // The line grows from 1000 to 1500, and both bars are scaled by the same factor.
  bench.Do([&](CScoreOperator& op) { line->ChangeWidths(&op, 500); });
  EXPECT_EQ(bench.Bar(1)->GetFavouriteWidth(), 1125);  // 750 x 1.5
  EXPECT_EQ(bench.Bar(2)->GetFavouriteWidth(), 375);
  EXPECT_EQ(bench.Bar(0)->GetFavouriteWidth(), 100);
  // The next arrangement makes the line again from the new widths.
  line.reset(bench.Line(1, 2));
  // The stored widths are now 1125 and 375, still 3:1, so spreading them over 1000 gives 750 and
  // 250 again.
  line->CorrectWidth(1000);
  // With no change in the line's width, the spread widths are still written, which takes bar 1
  // from its stored 1125 back to 750.
  bench.Do([&](CScoreOperator& op) { line->ChangeWidths(&op, 0); });
  auto* action = dynamic_cast<CMultiOperation*>(bench.m_Undo.GetLastOperation());
  ASSERT_NE(action, nullptr);
  int resizes = 0;
  // The cast gives null for operations of other kinds, so only the resizes are counted, one for
  // each of the line's two bars.
  for (COperation* atom : action->GetOperations()) resizes += dynamic_cast<COpSystemResize*>(atom) != nullptr;
  EXPECT_EQ(resizes, 2);
  EXPECT_EQ(bench.Bar(1)->GetFavouriteWidth(), 750);
}

TEST_F(LineEditing, AllFollowingReachesTheRestOfThePartAndTheLineAloneOnlyItsBars) {
  // With false as the last argument the edit stops at the end of the line: bar 2 changes and bar 3
  // does not.
  bench.Do([&](CScoreOperator& op) { line->ChangeSystemDistance(&op, 900, false); });
  EXPECT_EQ(bench.Bar(0)->GetFavouriteSystemParam(SYSTEM_DISTANCE) == 900, false);
  EXPECT_EQ(bench.Bar(2)->GetFavouriteSystemParam(SYSTEM_DISTANCE), 900);
  EXPECT_NE(bench.Bar(3)->GetFavouriteSystemParam(SYSTEM_DISTANCE), 900);
  // With true the edit runs on to bar 3, but only for staff 0, the one named. Bar 0 lies before
  // the line and keeps its distance.
  bench.Do([&](CScoreOperator& op) { line->ChangeDistances(&op, 0, 10, 20, 300, true); });
  EXPECT_EQ(bench.Measure(3, 0)->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE), 300);
  EXPECT_NE(bench.Measure(0, 0)->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE), 300);
  EXPECT_NE(bench.Measure(3, 1)->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE), 300);
}

TEST_F(LineEditing, SplittingLeavesRoomOnBothSidesAndNeedsABarOnEachSideOfTheBarline) {
  const std::vector<char> before = bench.Bytes();
  // Bar 0 is not in the line, so its left barline has no bar of the line in front of it, and the
  // split must leave the saved bytes as they were.
  bench.Do([&](CScoreOperator& op) { line->SplitSystem(&op, bench.Bar(0)->GetBarline(true), 300); });
  EXPECT_EQ("", Difference(before, bench.Bytes())) << "a barline without a bar before it";
  // Read before the split, because the offset checked at the end is the height of the whole line.
  const int height = line->GetHeight();
  bench.Do([&](CScoreOperator& op) { line->SplitSystem(&op, bench.Bar(2)->GetBarline(true), 300); });
  // Splitting the 1000 wide line at 300 leaves 300 on the left and 700 on the right. Each indent
  // is the part taken by the other side plus 1800 of room, which makes 2100 for bar 2 and 2500 for
  // bar 1.
  EXPECT_EQ(bench.Bar(2)->GetFavouriteSystemParam(SYSTEM_LEFT_INDENT), 300 + 1800);
  EXPECT_EQ(bench.Bar(1)->GetFavouriteSystemParam(SYSTEM_RIGHT_INDENT), 700 + 1800);
  // 300 - 1800 is -1500, so the width is held at its lower limit of 1.
  EXPECT_EQ(bench.Bar(1)->GetFavouriteWidth(), 300 - 1800 < 1 ? 1 : 300 - 1800);
  EXPECT_EQ(bench.Bar(2)->GetFavouriteSystemParam(SYSTEM_TOP_OFFSET), -height);
}

TEST_F(LineEditing, VoiceUsageLeavesStavesTheLineDoesNotShowEmpty) {
  bench.Measure(1, 1)->SetShown(false);
  bench.Measure(2, 1)->SetShown(false);
  // The line's staves are made when it is built, so it is built again after the measures are
  // hidden.
  line.reset(bench.Line(1, 2));
  int usage[100][4];
  // A leftover value in the row of the hidden staff. The other entries are not set here, so the
  // call itself has to write zero to all four voices of that row.
  usage[1][0] = 7;
  line->GetVoiceUsage(usage);
  for (int v = 0; v < 4; ++v) EXPECT_EQ(usage[1][v], 0);
}

TEST_F(LineEditing, TheBarCountChecksStopWithAMessageWhenTheLinesDiffer) {
  MessageIds messages;
  // Without a page there is no neighbouring line.
  EXPECT_FALSE(line->CheckIfNumberOfBarlinesIsEqualWithNextSystem());
  // Comparing the whole list also fails the test if a second message appears.
  EXPECT_EQ(messages.m_ids, std::vector<unsigned int>{61471});
}

TEST(AddingStaves, ANormalStaffBelowShowsTheNextHiddenNormalStaffInsteadOfMakingOne) {
  LayoutBench bench({100, 100}, {2, 0});  // normal, ossia below, normal
  // Both lower staves are hidden before the line is built, so it starts with the first staff
  // alone.
  for (int bar = 0; bar < 2; ++bar)
    for (int staff = 1; staff < 3; ++staff) bench.Measure(bar, staff)->SetShown(false);
  std::unique_ptr<CQVFSystem> line(bench.Line(0, 2));
  ASSERT_EQ(line->GetNumOfStaffs(), 1);
  CStaff* shown = nullptr;
  bench.ExpectRoundTrip("show", [&](CScoreOperator& op) { shown = line->AddStaff(&op, line->GetFirstStaff(), true, 0, 0); });
  // The hidden ossia at index 1 is passed over because a normal staff was asked for. The count
  // stays at 3, as nothing new is made.
  EXPECT_EQ(shown, bench.Grid()->GetStaffRef(2));
  EXPECT_EQ(bench.Grid()->GetNumOfStaffs(), 3);
  EXPECT_TRUE(bench.Measure(1, 2)->IsShown());
  // Now that it is shown, a normal staff below is made between them.
  line.reset(bench.Line(0, 2));
  bench.ExpectRoundTrip("create", [&](CScoreOperator& op) { shown = line->AddStaff(&op, line->GetFirstStaff(), true, 0, 0); });
  // (Redo made the staff anew: it is read from the grid.)
  EXPECT_EQ(bench.Grid()->GetNumOfStaffs(), 4);
  EXPECT_TRUE(bench.Measure(0, 2)->IsShown());
  // The new staff goes in at index 2, behind the hidden ossia and ahead of the normal staff, which
  // moves to index 3.
  EXPECT_EQ(bench.Grid()->GetStaffRef(2)->GetStaffType(), 0);
  EXPECT_TRUE(bench.Measure(0, 3)->IsShown());  // the one shown before, moved down
  EXPECT_FALSE(bench.Measure(0, 1)->IsShown());
}

TEST(AddingStaves, AnOssiaBelowReusesTheOssiaStaffUnlessItHasAnOssiaThere) {
  LayoutBench bench({100}, {2});
  std::unique_ptr<CQVFSystem> line(bench.Line(0, 1));
  CStaff* staff = nullptr;
  bench.Do([&](CScoreOperator& op) { staff = line->AddStaff(&op, line->GetFirstStaff(), true, 2, 500); });
  EXPECT_EQ(staff, bench.Grid()->GetStaffRef(1));
  EXPECT_EQ(bench.Grid()->GetNumOfStaffs(), 2);
  // A reference outside the line: nothing.
  std::unique_ptr<CQVFSystem> other(bench.Line(0, 1));
  // The other line shows the same bar but has staff objects of its own, and the reference must be
  // one of this line's. The variable still holds the staff found above, so null can only come from
  // this call.
  bench.Do([&](CScoreOperator& op) { staff = line->AddStaff(&op, other->GetFirstStaff(), true, 2, 500); });
  EXPECT_EQ(staff, nullptr);
}

TEST_F(LineEditing, HidingAStaffInALineHandsItsTempoMarksOnAndHidesOnlyItsMeasuresInTheLine) {
  CTempoMarkChunk* mark = nullptr;
  // Made in an action of its own, so the round trip below covers only the hiding.
  bench.Do([&](CScoreOperator& op) { mark = CTempoMarkChunk::Create(&op, bench.Measure(1, 0), 4000, 9001); });
  ASSERT_NE(mark, nullptr);
  // Removing the staff from the line hides its measures in bars 1 and 2 only. The grid keeps the
  // staff, and bars 0 and 3 go on showing it.
  bench.ExpectRoundTrip("hide the upper staff", [&](CScoreOperator& op) { line->GetStaffOfNum(0)->Remove(&op); });
  EXPECT_FALSE(bench.Measure(1, 0)->IsShown());
  EXPECT_FALSE(bench.Measure(2, 0)->IsShown());
  EXPECT_TRUE(bench.Measure(0, 0)->IsShown());
  EXPECT_TRUE(bench.Measure(3, 0)->IsShown());
  EXPECT_TRUE(bench.Measure(1, 1)->IsShown());
  // The mark now stands in the lower staff's measure of the same bar.
  EXPECT_EQ(bench.Measure(1, 0)->GetFirstChunk(CTempoMarkChunk::kType), nullptr);
  EXPECT_NE(bench.Measure(1, 1)->GetFirstChunk(CTempoMarkChunk::kType), nullptr);
}

TEST_F(LineEditing, HidingAStaffTracesTheVoicesOfTheOtherStavesFromThePartsFirstBar) {
  // The lower staff holds, in a bar outside the line, an event whose high
  // voice sits in the second slot.
  CStemChunk* high = nullptr;
  bench.Do([&](CScoreOperator& op) {
    CVerticalEventChunk* event = CVerticalEventChunk::Create(&op, bench.Measure(3, 1), 8000);
    // The lower step goes in first, so the higher one lands in slot 1, and the variable ends up
    // holding that second stem.
    for (int step : {0x8000, 0x8008}) {
      auto* stem = new CStemChunk(op.GetNewID(), QVF_QUARTER, 0);
      ASSERT_TRUE(stem->InsertSelfToVE(event));
      static_cast<CNoteChunk*>(stem->CreateNote(op.GetNewID()))->ChangePitchDirect(NOTE_CLASS_OWN | step, true);
      high = stem;
    }
  });
  // Checks the starting order, without which the slot 0 expected at the end would prove nothing.
  ASSERT_EQ(high->GetVerticalEvent()->FindStem(high), 1);
  bench.ExpectRoundTrip("hide the upper staff", [&](CScoreOperator& op) { line->GetStaffOfNum(0)->Remove(&op); });
  // The high voice has moved to the first slot although bar 3 is outside the line, so the tracing
  // covers more than the bars whose measures were hidden.
  EXPECT_EQ(high->GetVerticalEvent()->FindStem(high), 0);
}
