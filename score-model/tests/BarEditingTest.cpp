// Splitting and joining bars and their measures, setting a time signature
// and removing measures: the content moves and rescales on the logical
// scale, multi-measure rests and recognition rectangles follow, and each
// edit comes back byte for byte on undo.
#include <gtest/gtest.h>

#include <vector>

#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScoreObjectFactory.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/MeasureTestSupport.h"

namespace {

class BarEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    CScoreObjectFactory::Register(TestSimplePosChunk::kType, [](unsigned long, unsigned int id) -> CScoreObject* {
      return new TestSimplePosChunk(id);
    });
    grid = bench.Grid();
    grid->InsertNewSystem(1, SYSTEM_DEFAULT_WIDTH, 1);
    grid->InsertNewSystem(2, SYSTEM_DEFAULT_WIDTH, 1);
  }
  void TearDown() override { CScoreObjectFactory::Register(TestSimplePosChunk::kType, nullptr); }

  CSystem* Bar(int i) const { return grid->GetSystemRef(static_cast<unsigned long>(i)); }
  CMeasure* Measure(int bar) const { return Bar(bar)->GetMeasureRef(0); }
  void Symbol(int bar, int pos) {
    auto* chunk = new TestSimplePosChunk(bench.m_Document.m_Generator.GetNewID());
    chunk->SetLogicalPos(pos);
    Measure(bar)->InsertChunk(chunk);
  }
  std::vector<int> Positions(int bar) const {
    std::vector<int> positions;
    for (CMeasureChunk* chunk : Measure(bar)->GetChunks()) positions.push_back(chunk->GetLogicalPos());
    return positions;
  }

  EditBench bench;
  CSystemManager* grid = nullptr;
};

TEST_F(BarEditing, DividingSpreadsEachSideOverTheWholeMeasure) {
  Symbol(0, 8192);
  Symbol(0, 24576);
  int width = Bar(0)->GetCurrentWidth();
  int x = width / 2;
  int d = Measure(0)->ScreenToLogical(x);
  ASSERT_GT(d, 8192);
  ASSERT_LT(d, 24576);
  bench.ExpectRoundTrip("divide", [&](CScoreOperator& op) { ASSERT_NE(nullptr, Bar(0)->DivideSystem(x, &op)); });
  ASSERT_EQ(4, grid->GetNumOfSystems());
  EXPECT_EQ(std::vector<int>{8192 * 32768 / d}, Positions(0));
  EXPECT_EQ(std::vector<int>{(24576 - d) * 32768 / (32768 - d)}, Positions(1));
  EXPECT_EQ(x, Bar(0)->GetFavouriteWidth());
  EXPECT_EQ(width - x, Bar(1)->GetFavouriteWidth());
}

TEST_F(BarEditing, AMultiMeasureRestMovesOnlyWhenTheSplitLiesInTheFirstHalf) {
  struct Case {
    int x;
    int first;
    int second;
  } cases[] = {{100, 0, 4}, {150, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    bench.Do([&](CScoreOperator& op) {
      Bar(0)->Resize(&op, 300);
      Bar(0)->SetMultiRest(&op, 4);
    });
    Bar(0)->SetCurrentWidthByFactor(1.0);
    bench.Do([&](CScoreOperator& op) { Bar(0)->DivideSystem(c.x, &op); });
    EXPECT_EQ(c.first, Bar(0)->GetMultiRest());
    EXPECT_EQ(c.second, Bar(1)->GetMultiRest());
    ASSERT_TRUE(bench.m_Undo.Undo());
    ASSERT_TRUE(bench.m_Undo.Undo());
  }
}

TEST_F(BarEditing, JoiningSharesTheScaleByTheBarsWidths) {
  Symbol(0, 32768);
  Symbol(1, 0);
  Symbol(1, 32768);
  bench.Do([&](CScoreOperator& op) {
    Bar(0)->Resize(&op, 3000);
    Bar(1)->Resize(&op, 1000);
    Bar(0)->SetMultiRest(&op, 3);
    Bar(1)->SetMultiRest(&op, 5);
  });
  bench.ExpectRoundTrip("join", [&](CScoreOperator& op) { Bar(0)->JoinSystemWith(Bar(1), &op, false); });
  EXPECT_EQ((std::vector<int>{24576, 24576, 32768}), Positions(0));
  EXPECT_EQ(0, Measure(1)->GetNumOfChunks());
  EXPECT_EQ(5, Bar(0)->GetMultiRest()) << "no vertical event: the larger rest";
}

TEST_F(BarEditing, RecognitionRectanglesSplitAndUnite) {
  bench.Do([&](CScoreOperator& op) {
    Bar(0)->Resize(&op, 400);
    Measure(0)->SetRecogRect(&op, CRecogRect(2, CRect(100, 10, 500, 90)));
    Measure(1)->SetRecogRect(&op, CRecogRect(2, CRect(500, 12, 700, 95)));
    Measure(2)->SetRecogRect(&op, CRecogRect(3, CRect(0, 0, 50, 50)));
  });
  bench.Do([&](CScoreOperator& op) { Measure(0)->JoinMeasureWith(Measure(1), &op, true); });
  EXPECT_EQ(CRect(100, 10, 700, 95), Measure(0)->GetRecogRect().GetRect());
  EXPECT_EQ(2, Measure(0)->GetRecogRect().GetPage());
  bench.Do([&](CScoreOperator& op) { Measure(1)->JoinMeasureWith(Measure(2), &op, true); });
  EXPECT_EQ(-1, Measure(1)->GetRecogRect().GetPage()) << "two pages: no rectangle";
  ASSERT_TRUE(bench.m_Undo.Undo());
  ASSERT_TRUE(bench.m_Undo.Undo());
  bench.Do([&](CScoreOperator& op) { Measure(0)->DivideMeasure(100, Measure(1), &op); });
  EXPECT_EQ(CRect(100, 10, 200, 90), Measure(0)->GetRecogRect().GetRect());
  EXPECT_EQ(CRect(200, 10, 500, 90), Measure(1)->GetRecogRect().GetRect());
}

TEST_F(BarEditing, SettingTheTimeSignatureInForceRecordsNothing) {
  CTimeSignatureChunk* first = nullptr;
  bench.Do([&](CScoreOperator& op) { first = Bar(0)->SetTimeSignature(&op, 3, 4); });
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, Bar(2)->GetTimeSignature()) << "later bars come under it";
  int actions = bench.m_Undo.GetUndoStackLength();
  bench.Do([&](CScoreOperator& op) { EXPECT_EQ(first, Bar(1)->SetTimeSignature(&op, 3, 4)); });
  EXPECT_EQ(actions, bench.m_Undo.GetUndoStackLength());
  bench.ExpectRoundTrip("a new signature from bar 1", [&](CScoreOperator& op) {
    CTimeSignatureChunk* second = Bar(1)->SetTimeSignature(&op, 6, 8);
    EXPECT_NE(first, second);
    EXPECT_TRUE(second->IsFirst(Bar(1)));
  });
  EXPECT_EQ(first, Bar(0)->GetTimeSignature()) << "the earlier bar keeps its own";
}

TEST_F(BarEditing, RemovingAMeasurePassesItsKeySignatureOn) {
  bench.Do([&](CScoreOperator& op) {
    CKeySignatureChunk* key =
        CKeySignatureChunk::InsertKeySignature(&op, bench.m_Document.m_Generator.GetNewID(), Measure(1));
    ASSERT_NE(nullptr, key);
    key->Set(&op, 3, key->GetKind(), false);
  });
  CMeasure* next = Measure(2);
  bench.ExpectRoundTrip("remove measure", [&](CScoreOperator& op) { Measure(1)->Remove(&op); });
  ASSERT_NE(nullptr, next->GetKeySignature());
  EXPECT_TRUE(next->GetKeySignature()->IsFirst(next));
  EXPECT_EQ(3, next->GetKeySignature()->GetCount());
}

TEST_F(BarEditing, ARemovedMeasureIsReportedByIdentifierOnly) {
  CMeasure* measure = Measure(2);
  unsigned int id = measure->GetID();
  CRemovedObjectList removed;
  measure->RemoveSelf(&removed);
  EXPECT_TRUE(removed.Contains(id, CMeasure::kType));
  EXPECT_EQ(nullptr, Bar(2)->GetMeasureRef(0));
}

}  // namespace
