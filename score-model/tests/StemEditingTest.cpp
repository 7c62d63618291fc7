// Editing stems and noteheads: sharing heads between voices, commands,
// removal with undo, direction, pitch moves across staves, splitting and
// joining voices, beams, ties on whole chords and tremolo partners.
#include <gtest/gtest.h>

#include "score-model/tests/NotationTestSupport.h"
#include "services/IPropertiesOwner.h"

namespace {

class StemEditing : public ::testing::Test {
 protected:
  StemEditing() {
    properties.InitializeProperties(false);
    properties.CreateItem_bool(8225, false, true);
    n.bench.m_Document.m_pProperties = &properties;
  }
  CScoreOperator& Op() { return n.bench.m_Operator; }

  IPropertiesOwner properties;
  NotationBench n;
};

TEST_F(StemEditing, HeadsOfTwoVoicesShareOnlyLikeValuesWhenTheDocumentAllows) {
  struct Case {
    QVF_DURATION a, b;
    int dotsA, dotsB;
    bool share;
  } const cases[] = {
      {QVF_HALF, QVF_HALF, 0, 0, true},       {QVF_QUARTER, QVF_EIGHTH, 1, 1, true},
      {QVF_HALF, QVF_QUARTER, 0, 0, false},   {QVF_WHOLE, QVF_WHOLE, 0, 0, false},
      {QVF_QUARTER, QVF_QUARTER, 1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "/" << c.b);
    CVerticalEventChunk* event = n.AddEvent(0, 1000 + 1000 * static_cast<int>(&c - cases));
    CStemChunk* up = n.AddStem(event, c.a, {0x8004});
    CStemChunk* down = n.AddStem(event, c.b, {0x8004});
    up->SetNumDotsDirect(c.dotsA);
    down->SetNumDotsDirect(c.dotsB);
    EXPECT_EQ(up->GetFirstNote2()->CanOverlapWith(down->GetFirstNote2()), c.share);
  }
  CVerticalEventChunk* event = n.AddEvent(1, 1000);
  CStemChunk* up = n.AddStem(event, QVF_HALF, {0x8004});
  CStemChunk* down = n.AddStem(event, QVF_HALF, {0x8004});
  properties.SetPropertyValue_bool(8225, false);
  EXPECT_FALSE(up->GetFirstNote2()->CanOverlapWith(down->GetFirstNote2()));
}

TEST_F(StemEditing, OppositeStemsOverlapWhereTheirHeadsPair) {
  CVerticalEventChunk* event = n.AddEvent(0, 1000);
  CStemChunk* up = n.AddStem(event, QVF_QUARTER, {0x8004, 0x8006});
  CStemChunk* down = n.AddStem(event, QVF_QUARTER, {0x8002, 0x8004});
  down->SetHeightDirect(-1792);
  EXPECT_TRUE(up->CanOverlapWith(down));
  EXPECT_TRUE(down->CanOverlapWith(up));
  // Both up: never.
  down->SetHeightDirect(1792);
  EXPECT_FALSE(up->CanOverlapWith(down));
  // A pair of unlike values stops it.
  down->SetHeightDirect(-1792);
  down->SetDurationDirect(QVF_HALF);
  EXPECT_FALSE(up->CanOverlapWith(down));
  // Every head of one stem above the other's highest: nothing to pair.
  CVerticalEventChunk* apart = n.AddEvent(0, 5000);
  CStemChunk* high = n.AddStem(apart, QVF_QUARTER, {0x800a});
  CStemChunk* low = n.AddStem(apart, QVF_QUARTER, {0x8002});
  low->SetHeightDirect(-1792);
  EXPECT_FALSE(high->CanOverlapWith(low));
}

TEST_F(StemEditing, AHeadRightOfTheStemStartsOneHeadFurtherWhenHeadsStandLeft) {
  CStemChunk* stem = n.Chord(0, 1000, QVF_QUARTER, {0x8004, 0x8005});  // a second: the upper head goes right
  stem->SetShift(2);
  CNoteChunk* lower = stem->GetNoteOnPos(0);
  CNoteChunk* upper = stem->GetNoteOnPos(1);
  ASSERT_TRUE(lower->IsLeftOfStem());
  ASSERT_FALSE(upper->IsLeftOfStem());
  EXPECT_EQ(lower->GetDrawingOffsetLeft(), 2);
  EXPECT_EQ(upper->GetDrawingOffsetLeft(), 6);
  CStemChunk* down = n.Chord(0, 3000, QVF_QUARTER, {0x8004});
  down->SetHeightDirect(-1792);
  down->ManageNoteSides();
  EXPECT_EQ(down->GetFirstNote2()->GetDrawingOffsetLeft(), 0);  // right of the stem, nothing left
}

}  // namespace
