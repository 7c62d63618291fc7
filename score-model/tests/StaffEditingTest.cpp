// Whole-staff operations: ossia staves made on demand, removing and clearing
// a staff together with its ossias, and showing or hiding its measures.
#include <gtest/gtest.h>

#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"

namespace {

class StaffEditing : public ::testing::Test {
 protected:
  // Two normal staves by two bars.
  void SetUp() override {
    grid = bench.Grid();
    grid->InsertNewSystem(1, 1000, 1);
    grid->InsertNewStaff(0u, 0, 1);
    grid->CreateMissingMeasures(1);
  }
  CStaff* Staff(int i) const { return grid->GetStaffRef(i); }

  EditBench bench;
  CSystemManager* grid = nullptr;
};

TEST_F(StaffEditing, OssiasAreMadeNextToTheStaffOnlyAtTheNextFreeIndex) {
  CStaff* normal = Staff(0);
  normal->GetMeasure(0)->SetFavouriteMeasureParamDirect(MEASURE_TOP_DISTANCE, 1234);
  CStaff* above = nullptr;
  CStaff* below = nullptr;
  bench.ExpectRoundTrip("ossias", [&](CScoreOperator& op) {
    EXPECT_EQ(nullptr, normal->GetCreateTopOssia(&op, 1, normal)) << "beyond the next free index";
    above = normal->GetCreateTopOssia(&op, 0, normal);
    below = normal->GetCreateBottomOssia(&op, 0, normal);
  });
  ASSERT_EQ(4, grid->GetNumOfStaffs());
  above = Staff(0);
  below = Staff(2);
  EXPECT_EQ(1, above->GetStaffType());
  EXPECT_EQ(normal, Staff(1));
  EXPECT_EQ(2, below->GetStaffType());
  EXPECT_EQ(2, above->GetNumOfMeasures());
  EXPECT_EQ(1234, above->GetMeasure(1)->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE));
  EXPECT_EQ(above, normal->GetCreateTopOssia(&bench.m_Operator, 0, nullptr)) << "the existing one";
  EXPECT_EQ(nullptr, above->GetCreateTopOssia(&bench.m_Operator, 0, nullptr)) << "an ossia has none";
  EXPECT_TRUE(normal->IsUsefull());
  EXPECT_FALSE(above->IsUsefull()) << "an ossia without ossia content";
}

TEST_F(StaffEditing, AMeasureFindsOrMakesItsCounterpartOnTheOssiaStaves) {
  CMeasure* second = Staff(0)->GetMeasure(1);
  EXPECT_EQ(nullptr, second->GetTopOssia(0));
  CMeasure* top = nullptr;
  bench.Do([&](CScoreOperator& op) { top = second->GetCreateTopOssia(&op, 0); });
  ASSERT_NE(nullptr, top);
  CStaff* normal = Staff(1);
  EXPECT_EQ(Staff(0)->GetStaffType(), 1);
  EXPECT_EQ(top, Staff(0)->GetMeasure(1));
  EXPECT_EQ(top, normal->GetMeasure(1)->GetTopOssia(0));
  EXPECT_EQ(1, normal->GetMeasure(1)->GetTopOssiasCount());
  EXPECT_EQ(0, normal->GetMeasure(1)->GetBottomOssiasCount());
  EXPECT_EQ(nullptr, normal->GetMeasure(1)->GetBottomOssia(0));
  EXPECT_EQ(top, normal->GetMeasure(1)->GetCreateTopOssia(&bench.m_Operator, 0)) << "the existing one";
  EXPECT_EQ(3, grid->GetNumOfStaffs());
}

TEST_F(StaffEditing, RemovingOrClearingAStaffTakesItsTopOssiaToo) {
  bench.Do([&](CScoreOperator& op) { Staff(0)->GetCreateTopOssia(&op, 0, Staff(0)); });
  ASSERT_EQ(3, grid->GetNumOfStaffs());
  ASSERT_EQ(1, Staff(0)->GetStaffType());
  Staff(1)->SetBracketing(0x307);
  bench.ExpectRoundTrip("cleared", [&](CScoreOperator& op) { Staff(1)->RemoveAllChunkAndHideMeasures(&op); });
  EXPECT_FALSE(Staff(0)->HasShouldBeVisibleMeasure());
  EXPECT_FALSE(Staff(1)->HasShouldBeVisibleMeasure());
  EXPECT_TRUE(Staff(2)->HasShouldBeVisibleMeasure());
  ASSERT_TRUE(bench.m_Undo.Undo());
  bench.ExpectRoundTrip("removed", [&](CScoreOperator& op) { Staff(1)->Remove(&op); });
  ASSERT_EQ(1, grid->GetNumOfStaffs());
  EXPECT_EQ(0, Staff(0)->GetStaffType());
  EXPECT_TRUE(grid->IsConsistent());
  ASSERT_TRUE(bench.m_Undo.Undo());
  ASSERT_EQ(3, grid->GetNumOfStaffs());
  EXPECT_EQ(0x307u, Staff(1)->GetBracketing()) << "undo restores the bracketing";
}

TEST_F(StaffEditing, MeasuresAreShownAndHiddenOverARange) {
  bench.Do([&](CScoreOperator& op) { Staff(1)->HideAllMeasures(&op); });
  EXPECT_FALSE(Staff(1)->HasShouldBeVisibleMeasure());
  bench.ExpectRoundTrip("shown", [&](CScoreOperator& op) { Staff(1)->ShowMeasures(&op, 1, 7); });
  EXPECT_FALSE(Staff(1)->GetMeasure(0)->IsShown());
  EXPECT_TRUE(Staff(1)->GetMeasure(1)->IsShown());
  bench.ExpectRoundTrip("distances", [&](CScoreOperator& op) { Staff(1)->SetDistances(&op, 100, 200, 700); });
  EXPECT_EQ(700, Staff(1)->GetMeasure(0)->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));
  Staff(1)->SetMeasuresBottomDistance(321);
  EXPECT_EQ(321, Staff(1)->GetMeasure(1)->GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE));
}

}  // namespace
