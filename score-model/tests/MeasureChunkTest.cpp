// Measure chunks in their measure: the sorted chunk list and its two entry
// points, moving, leveling, dragging into the neighbouring measure, and the
// record of a chunk and of a free symbol.
#include <gtest/gtest.h>

#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CMeasureSimplePosChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/CScoreObjectMap.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/MeasureTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

std::vector<unsigned int> Order(const CMeasure& measure) {
  std::vector<unsigned int> ids;
  for (const CMeasureChunk* chunk : measure.GetChunks()) ids.push_back(chunk->GetID());
  return ids;
}

// A laid-out line of music that knows its first and last measure.
class TestLine : public ILaidOutStaff {
 public:
  void RemoveRect(int) override {}
  void RemoveEditShapePoint(int) override {}
  CMeasure* GetFirstMeasure() const override { return first; }
  bool IsFirstMeasure(const CMeasure* m) const override { return m == first; }
  bool IsLastMeasure(const CMeasure* m) const override { return m == last; }
  CMeasure* first = nullptr;
  CMeasure* last = nullptr;
};

class MeasureChunks : public ::testing::Test {
 protected:
  void SetUp() override {
    score.CreateScoreEmpty(&doc);
    part = new CPart(doc.m_Generator.GetNewID());
    part->CreatePart(&score);
    score.AddPart(part);
    grid = part->GetSystemManager();
    grid->InsertNewSystem(1, SYSTEM_DEFAULT_WIDTH, 1);
    grid->InsertNewSystem(2, SYSTEM_DEFAULT_WIDTH, 1);
    first = grid->GetSystemRef(0)->GetMeasureRef(0);
    second = grid->GetSystemRef(1)->GetMeasureRef(0);
    third = grid->GetSystemRef(2)->GetMeasureRef(0);
  }

  TestMeasureChunk* Add(CMeasure* measure, int pos, int canFrom = -1) {
    auto* chunk = new TestMeasureChunk(doc.m_Generator.GetNewID(), pos, canFrom);
    measure->InsertChunk(chunk);
    return chunk;
  }

  // Drags a free symbol's point to x (measure-local drawing units).
  void Drag(CMeasureSimplePosChunk* symbol, int x, int y, TestLine& line) {
    int index = points.GetNew();
    CEditShapePoint* point = points.GetAt(index);
    point->Set(0, 0, static_cast<ESMoveType>(3), symbol, EDIT_POINT_FREE_SYMBOL);
    point->SetStaff(&line);
    symbol->RealizeMoveTo(point, x, y, nullptr);
    symbol->RemoveEditShapePoint(index, true);
  }

  TestScoreDocument doc;
  CScore score;
  CPart* part = nullptr;
  CSystemManager* grid = nullptr;
  CMeasure* first = nullptr;
  CMeasure* second = nullptr;
  CMeasure* third = nullptr;
  CRectManager<CEditShapePoint> points;
};

TEST_F(MeasureChunks, ListStaysSortedAndEqualPositionsKeepTheirEntryOrder) {
  TestMeasureChunk* a = Add(first, 500);
  TestMeasureChunk* b = Add(first, 100);
  TestMeasureChunk* c = Add(first, 500);
  TestMeasureChunk* d = Add(first, 500);
  EXPECT_EQ(Order(*first), (std::vector<unsigned int>{b->GetID(), a->GetID(), c->GetID(), d->GetID()}));
  for (int i = 0; i < 3; ++i) first->SortChunks();
  EXPECT_EQ(Order(*first), (std::vector<unsigned int>{b->GetID(), a->GetID(), c->GetID(), d->GetID()}));
  // A move re-sorts.
  b->MoveTo(nullptr, 600);
  EXPECT_EQ(Order(*first), (std::vector<unsigned int>{a->GetID(), c->GetID(), d->GetID(), b->GetID()}));
}

TEST_F(MeasureChunks, BothEntryPointsInsertAndRemoveOnce) {
  auto* byChunk = new TestMeasureChunk(doc.m_Generator.GetNewID(), 10, -1);
  EXPECT_TRUE(byChunk->InsertSelfToMeasure(first));
  EXPECT_FALSE(byChunk->InsertSelfToMeasure(first));  // already the parent
  TestMeasureChunk* byMeasure = Add(first, 20);
  EXPECT_EQ(first->GetNumOfChunks(), 2);
  EXPECT_EQ(byChunk->GetMeasure(), first);
  EXPECT_EQ(byMeasure->GetMeasure(), first);
  EXPECT_EQ(byChunk->GetStaff(), grid->GetStaffRef(0));

  EXPECT_FALSE(byChunk->RemoveSelfFromMeasure(second, false, nullptr));  // not its parent
  CScoreObjectList removed;
  EXPECT_TRUE(byChunk->RemoveSelfFromMeasure(first, false, &removed));
  EXPECT_EQ(byChunk->GetMeasure(), nullptr);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed.front(), byChunk);
  EXPECT_TRUE(first->RemoveChunk(byMeasure, true, nullptr));  // destroyed (ASan sees a leak otherwise)
  EXPECT_EQ(first->GetNumOfChunks(), 0);
  delete byChunk;
}

TEST_F(MeasureChunks, ChangingMeasureMovesTheChunkOnlyWhenItDiffers) {
  TestMeasureChunk* chunk = Add(first, 300);
  chunk->ChangeMeasure(nullptr, first);
  EXPECT_EQ(first->GetNumOfChunks(), 1);
  chunk->MoveTo(nullptr, second, 900);
  EXPECT_EQ(first->GetNumOfChunks(), 0);
  EXPECT_EQ(second->GetFirstChunk(0), chunk);
  EXPECT_EQ(chunk->GetLogicalPos(), 900);
}

TEST_F(MeasureChunks, LevelingTakesTheFirstAcceptablePosition) {
  // (this accepts from, other accepts from, positions) -> positions after.
  struct Case {
    int thisFrom, otherFrom, thisPos, otherPos;
    bool leveled;
    int thisAfter, otherAfter;
  };
  const Case cases[] = {
      {-1, -1, 100, 400, true, 400, 400},      // both free: only this chunk moves
      {1000, -1, 100, 400, true, 1000, 1000},  // this one proposes 1000, the other goes there too
      {1000, 2000, 100, 400, true, 2000, 2000},  // only the other's proposal suits both
  };
  for (const Case& c : cases) {
    TestMeasureChunk* self = Add(first, c.thisPos, c.thisFrom);
    TestMeasureChunk* other = Add(first, c.otherPos, c.otherFrom);
    EXPECT_EQ(self->LevelWith(nullptr, other), c.leveled);
    EXPECT_EQ(self->GetLogicalPos(), c.thisAfter);
    EXPECT_EQ(other->GetLogicalPos(), c.otherAfter);
    first->RemoveAll();
  }
  // Neither accepts the other's proposal: nothing moves.
  TestMeasureChunk* self = Add(first, 100, 1000);
  self->SetLimit(1500);
  TestMeasureChunk* other = Add(first, 400, 2000);
  EXPECT_FALSE(self->LevelWith(nullptr, other));
  EXPECT_EQ(self->GetLogicalPos(), 100);
  EXPECT_EQ(other->GetLogicalPos(), 400);
}

TEST_F(MeasureChunks, FreeSymbolDraggedPastTheMeasureEndsChangesMeasureExceptAtTheLineEnds) {
  TestLine line;
  line.first = first;
  line.last = third;
  const int width = second->GetCurrentInsideWidth();
  ASSERT_GT(width, 0);
  const int thousandUnits = width * 1000 / 32768;  // about 1000 logical units

  auto* symbol = new TestSimplePosChunk(doc.m_Generator.GetNewID());
  second->InsertChunk(symbol);
  Drag(symbol, -thousandUnits, 0x08800400, line);
  EXPECT_EQ(symbol->GetMeasure(), first);
  EXPECT_EQ(symbol->GetLogicalPos(), 32768 + second->ScreenToLogical(-thousandUnits));
  EXPECT_NEAR(symbol->GetLogicalPos(), 31768, 8);
  EXPECT_EQ(symbol->GetPitchEx(), 0x08800400);

  // Left of the first measure of the line: it stays, in the margin.
  Drag(symbol, -thousandUnits, 0x08800400, line);
  EXPECT_EQ(symbol->GetMeasure(), first);
  EXPECT_LT(symbol->GetLogicalPos(), 0);

  // Right across the end of a middle measure: into the next one.
  symbol->MoveTo(nullptr, second, 0);
  Drag(symbol, width + thousandUnits, 0x08800400, line);
  EXPECT_EQ(symbol->GetMeasure(), third);
  EXPECT_NEAR(symbol->GetLogicalPos(), 1000, 8);
}

TEST_F(MeasureChunks, RecordsRoundTripWithVersionGateAndOwnStaffReference) {
  TestSimplePosChunk symbol(77, 0x00800C00);
  symbol.SetMeasureDirect(first);
  symbol.SetLogicalPos(-250);
  symbol.SetHiddenDirect(true);
  CQVFSaver saver("");
  symbol.SaveContents(saver, false);

  for (unsigned short version : {581, 582}) {
    CQVFLoader loader(&saver, nullptr);
    loader.SetVersion(version);
    TestSimplePosChunk loaded(0, 0);
    ASSERT_TRUE(loaded.Load(loader));
    EXPECT_EQ(loaded.GetParentID_Load(), first->GetID());
    EXPECT_EQ(loaded.GetLogicalPos(), -250);
    // No staff named: the symbol refers to its own.
    EXPECT_EQ(loaded.GetPitchEx(), 0x08800C00);
    EXPECT_EQ(loaded.IsHidden(), version == 582) << version;
    loaded.ConnectSelfTo(second);
    EXPECT_EQ(loaded.GetMeasure(), nullptr);
    loaded.ConnectSelfTo(first);
    EXPECT_EQ(loaded.GetMeasure(), first);
    EXPECT_FALSE(first->ContainsChunk(&loaded));  // the measure's own connection enters it
    loaded.SetMeasureDirect(nullptr);
  }
  symbol.SetMeasureDirect(nullptr);
}

// A damaged file whose measure names one chunk twice, another that connected
// itself before the measure, and one whose record names another measure:
// the list holds each chunk of its own once, in the order first named.
TEST(MeasureLoading, EachOwnChunkIsListedOnceInTheOrderFirstNamed) {
  auto* measure = new CMeasure(1);
  auto* twice = new TestSimplePosChunk(2);
  auto* early = new TestSimplePosChunk(3);
  auto* foreign = new TestSimplePosChunk(4);
  twice->SetParentID(1);
  early->SetParentID(1);
  foreign->SetParentID(9);
  for (unsigned int id : {2u, 3u, 4u, 2u}) measure->AddChunkID(id);
  CScoreObjectList list;
  for (CScoreObject* object : std::initializer_list<CScoreObject*>{early, measure, twice, foreign})
    list.push_back(object);
  CScoreObjectMap byId;
  list.CreateMap(byId);
  for (CScoreObject* object : list) object->ConnectSelf(byId);
  const CMeasureChunksStorageType& chunks = measure->GetChunks();
  EXPECT_EQ(std::vector<CMeasureChunk*>(chunks.begin(), chunks.end()), (std::vector<CMeasureChunk*>{twice, early}));
  EXPECT_EQ(foreign->GetMeasure(), nullptr);
  CScoreLoadCheck::Dispose(list);
}

TEST_F(MeasureChunks, TimeIsInterpolatedBetweenTheVerticalEventsAround) {
  TestMeasureChunk* symbol = Add(first, 3000);
  EXPECT_EQ(symbol->GetTimePosFromPosition(), 0u);  // no event spans any time
  // Two events of a quarter each: the measure places them at 0 and 43008.
  for (int pos : {1000, 5000}) {
    auto* event = new CVerticalEventChunk(doc.m_Generator.GetNewID());
    event->SetLogicalPos(pos);
    EXPECT_TRUE((new CStemChunk(doc.m_Generator.GetNewID(), QVF_QUARTER, 0))->InsertSelfToVE(event));
    first->InsertChunk(event);
  }
  // Half way from the event at 1000 (time 0) to the one at 5000.
  EXPECT_EQ(symbol->GetTimePosFromPosition(), 21504u);
  symbol->MoveTo(nullptr, 5000);  // on the second event: its time
  EXPECT_EQ(symbol->GetTimePosFromPosition(), 43008u);
  TestMeasureChunk detached(99, 0, -1);
  EXPECT_EQ(detached.GetTimePosFromPosition(), 0u);
}

TEST_F(MeasureChunks, PerMeasureSpannerPiecesAreDynaChunks) {
  for (const char* code : {"oss~", "slu~", "tre~", "tri~", "ped~", "cre~", "dyn~", "gli~", "acc~"}) {
    char c[5] = {code[0], code[1], code[2], code[3], 0};
    EXPECT_TRUE(TestMeasureChunk(1, MakeTypeCode(c)).IsDynaChunk()) << code;
  }
  for (const char* code : {"bea~", "tie~", "tup~", "al8~", "vert"}) {
    char c[5] = {code[0], code[1], code[2], code[3], 0};
    EXPECT_FALSE(TestMeasureChunk(1, MakeTypeCode(c)).IsDynaChunk()) << code;
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
