// Pedal marks and long pedals: their sustain-pedal controller events, the
// copies they keep on the other staves of a grand staff, long-pedal steps in
// order, drawing, paste, removal with undo and the records.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpSimpleMeasureChunkIns.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/CLongPedalStepChunk.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "score-model/tests/SpannerKindsSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A piano system: the bench's staff above a second one, joined as a grand
// staff.
class Pedals : public ::testing::Test {
 protected:
  void SetUp() override {
    b.n.bench.Grid()->InsertNewStaff(0u, 0, 1);
    b.n.bench.Grid()->CreateMissingMeasures(1);
    Upper()->SetBracketing(STAFF_GRAND_MEMBER | STAFF_GRAND_FIRST);
    Lower()->SetBracketing(STAFF_GRAND_MEMBER | STAFF_GRAND_LAST);
  }
  CStaff* Upper() { return b.n.bench.Grid()->GetStaffRef(0); }
  CStaff* Lower() { return b.n.bench.Grid()->GetStaffRef(1); }
  CMeasure* M(int bar, int staff = 0) { return b.n.bench.Grid()->GetSystemRef(bar)->GetMeasureRef(staff); }

  CPedalChunk* Mark(int bar, int pos, int kind) {
    CPedalChunk* mark = nullptr;
    b.n.bench.Do([&](CScoreOperator& op) { mark = CPedalChunk::Create(&op, M(bar), pos, kind); });
    return mark;
  }
  CLongPedalChunkData* LongPedal(LongChunkSubType subtype, int bar1, int pos1, int bar2, int pos2) {
    CLongPedalChunkData* pedal = nullptr;
    b.n.bench.Do([&](CScoreOperator& op) {
      pedal = CLongPedalChunkData::CreateLongPedal(&op, subtype, M(bar1), pos1, M(bar2), pos2);
    });
    if (pedal != nullptr) pedal->CheckMeasures();
    return pedal;
  }
  CLongPedalStepChunk* Step(CLongPedalChunkData* pedal, int bar, int pos) {
    CLongPedalStepChunk* step = nullptr;
    b.n.bench.Do([&](CScoreOperator& op) { step = CLongPedalStepChunk::Create(&op, M(bar), pos, pedal); });
    pedal->CheckMeasures();
    return step;
  }

  // Saves the score with a press mark in the first bar and a long pedal
  // over the first two bars, or either alone, or neither, loads it and
  // expects the loaded marks and steps to have their copies on the lower
  // staff, and no other copies.
  void ExpectTheLoadMakesTheCopies(bool withMark, bool withLongPedal) {
    if (withMark) Mark(0, 4000, PEDAL_KIND_PRESS);
    if (withLongPedal) LongPedal(LONG_SUBTYPE_PEDAL_1, 0, 1000, 1, 1000);
    GiveStavesTheirNameChunks(b.n.bench.m_Score);
    ReloadedScore loaded(ScoreFileBytes(b.n.bench.m_Score));
    ASSERT_TRUE(loaded.ok);
    CSystemManager* grid = loaded.score.GetPart(0)->GetSystemManager();
    int copies = 0;
    for (int bar = 0; bar < grid->GetNumOfSystems(); ++bar)
      for (CMeasureChunk* chunk : grid->GetSystemRef(bar)->GetMeasureRef(1)->GetChunks())
        copies += chunk->GetType() == CVisitingPedalChunk::kType || chunk->GetType() == CLongPedalStepVisitingChunk::kType;
    EXPECT_EQ(copies, (withMark ? 1 : 0) + (withLongPedal ? 2 : 0));
    auto* mark = dynamic_cast<CPedalChunk*>(grid->GetSystemRef(0)->GetMeasureRef(0)->GetFirstChunk(CPedalChunk::kType));
    ASSERT_EQ(mark != nullptr, withMark);
    if (mark != nullptr) {
      ASSERT_EQ(mark->GetVisitingPedals().size(), 1u);
      EXPECT_EQ(mark->GetVisitingPedals().front()->GetMeasure(), grid->GetSystemRef(0)->GetMeasureRef(1));
    }
    auto* pedal = static_cast<CLongPedalChunkData*>(grid->GetStaffRef(0)->GetFirstLongChunk(CLongPedalChunkData::kType));
    ASSERT_EQ(pedal != nullptr, withLongPedal);
    if (pedal == nullptr) return;
    ASSERT_EQ(pedal->GetSteps().size(), 2u);
    for (CLongPedalStepChunk* step : pedal->GetSteps()) {
      ASSERT_EQ(step->GetVisitingSteps().size(), 1u);
      EXPECT_EQ(step->GetVisitingSteps().front()->GetStaff(), grid->GetStaffRef(1));
    }
  }

  SpannerBench b;
};

// The controller events a source answers: (voice, controller, value) each.
std::vector<std::vector<int>> Events(IControlChange& source) {
  std::vector<std::vector<int>> events;
  for (int i = 0; i < source.GetEventCount(); ++i)
    events.push_back({source.GetControllerVoice(i), source.GetControllerNumber(i), source.GetValue(i)});
  return events;
}

const std::vector<std::vector<int>> kPressEvents = {{0, 64, 0}, {0, 64, 127}, {1, 64, 0}, {1, 64, 127},
                                                     {2, 64, 0}, {2, 64, 127}, {3, 64, 0}, {3, 64, 127}};
const std::vector<std::vector<int>> kReleaseEvents = {{0, 64, 0}, {1, 64, 0}, {2, 64, 0}, {3, 64, 0}};
const std::vector<std::vector<int>> kChangeEvents = {{0, 64, 0}, {0, 64, 0}, {0, 64, 127}, {1, 64, 0},
                                                     {1, 64, 0}, {1, 64, 127}, {2, 64, 0}, {2, 64, 0},
                                                     {2, 64, 127}, {3, 64, 0}, {3, 64, 0}, {3, 64, 127}};

TEST_F(Pedals, APedalMarkSustainsEveryStaffOfItsGrandStaff) {
  struct Case {
    int kind;
    std::vector<std::vector<int>> events;
    int length;
    unsigned int command;
  } const cases[] = {{PEDAL_KIND_PRESS, kPressEvents, 3, 16532}, {PEDAL_KIND_RELEASE, kReleaseEvents, 2, 16533}};
  int pos = 4000;
  for (const Case& c : cases) {
    CPedalChunk* mark = Mark(0, pos, c.kind);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetPitchEx(), 0x087FF900);
    EXPECT_EQ(mark->GetLength(), c.length);
    EXPECT_EQ(mark->GetMainCommand(nullptr), c.command);
    EXPECT_EQ(Events(*mark), c.events);
    ASSERT_EQ(mark->GetVisitingPedals().size(), 1u);
    CVisitingPedalChunk* copy = mark->GetVisitingPedals().front();
    EXPECT_EQ(copy->GetMeasure(), M(0, 1));
    EXPECT_EQ(copy->GetLogicalPos(), pos);
    EXPECT_EQ(Events(*copy), c.events);
    EXPECT_EQ(mark->GetVisitingForStaff(Lower()), copy);
    pos += 8000;
  }
}

TEST_F(Pedals, CopiesFollowTheMarkAndOnlyAGrandStaffHasThem) {
  CPedalChunk* mark = Mark(0, 4000, PEDAL_KIND_PRESS);
  b.n.bench.Do([&](CScoreOperator& op) { mark->MoveTo(&op, 9000); });
  ASSERT_EQ(mark->GetVisitingPedals().size(), 1u);
  EXPECT_EQ(mark->GetVisitingPedals().front()->GetLogicalPos(), 9000);
  // Into another bar: the old copy goes, a new one stands in that bar.
  b.n.bench.Do([&](CScoreOperator& op) { mark->ChangeMeasure(&op, M(2)); });
  ASSERT_EQ(mark->GetVisitingPedals().size(), 1u);
  EXPECT_EQ(mark->GetVisitingPedals().front()->GetMeasure(), M(2, 1));
  EXPECT_EQ(M(0, 1)->GetFirstChunk(CVisitingPedalChunk::kType), nullptr);
  // Undo takes it back, copy and all.
  ASSERT_TRUE(b.n.bench.m_Undo.Undo());
  EXPECT_EQ(M(0, 1)->GetFirstChunk(CVisitingPedalChunk::kType), mark->GetVisitingPedals().front());
  // A staff out of the grand staff: the copy goes at the next check.
  Lower()->SetBracketing(0);
  Upper()->SetBracketing(0);
  M(0)->CheckPedals();
  EXPECT_TRUE(mark->GetVisitingPedals().empty());
  EXPECT_EQ(M(0, 1)->GetFirstChunk(CVisitingPedalChunk::kType), nullptr);
  CPedalChunk* alone = Mark(1, 100, PEDAL_KIND_RELEASE);
  EXPECT_TRUE(alone->GetVisitingPedals().empty());
  // The copy of a deleted mark goes with it.
  Upper()->SetBracketing(STAFF_GRAND_MEMBER | STAFF_GRAND_FIRST);
  Lower()->SetBracketing(STAFF_GRAND_MEMBER | STAFF_GRAND_LAST);
  M(1)->CheckPedals();
  ASSERT_EQ(alone->GetVisitingPedals().size(), 1u);
  b.n.bench.ExpectRoundTrip("mark removal", [&](CScoreOperator& op) { alone->Remove(&op, nullptr); });
  EXPECT_EQ(M(1, 1)->GetFirstChunk(CVisitingPedalChunk::kType), nullptr);
  b.n.bench.ExpectAtomRoundTrip("mark insertion", [&] {
    return new COpSimpleMeasureChunkIns(M(2), CPedalChunk::kType, PEDAL_KIND_PRESS, b.n.NewID(), 3000);
  });
}

TEST_F(Pedals, LongPedalStepsPressChangeAndRelease) {
  CLongPedalChunkData* pedal = LongPedal(LONG_SUBTYPE_PEDAL_2, 0, 1000, 2, 1000);
  ASSERT_NE(pedal, nullptr);
  ASSERT_EQ(pedal->GetSteps().size(), 2u);
  EXPECT_EQ(pedal->GetBasePitchEx(), 0x087FF000);
  EXPECT_EQ(pedal->GetHeight(), 2304);
  EXPECT_TRUE(pedal->IsUsefull());
  // A change inserted between the two is neither first nor last.
  CLongPedalStepChunk* change = Step(pedal, 1, 5000);
  std::vector<CLongPedalStepChunk*> steps(pedal->GetSteps().begin(), pedal->GetSteps().end());
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[1], change);
  const std::vector<std::vector<int>> expected[] = {kPressEvents, kChangeEvents, kReleaseEvents};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Events(*steps[i]), expected[i]) << "step " << i;
    ASSERT_EQ(steps[i]->GetVisitingSteps().size(), 1u);
    EXPECT_EQ(Events(*steps[i]->GetVisitingSteps().front()), expected[i]) << "copy of step " << i;
    EXPECT_EQ(steps[i]->GetVisitingSteps().front()->GetStaff(), Lower());
  }
  // The pieces hold their steps; a change step's handle moves it sideways.
  ASSERT_EQ(pedal->GetPieces().size(), 3u);
  auto* middle = static_cast<CLongPedalChunk*>(*std::next(pedal->GetPieces().begin()));
  EXPECT_EQ(middle->GetSteps(), std::list<CLongPedalStepChunk*>{change});
  CRectManager<CStaffRect> rects;
  CRectManager<CEditShapePoint> points;
  const int index = rects.GetNew();
  rects.GetAt(index)->Set(middle, 0, 0, 500, 10, 0);
  std::list<int> made;
  middle->CreateEditShapePoints(&points, made, rects.GetAt(index));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(points.GetAt(made.front())->GetKind(), 1);
  EXPECT_EQ(static_cast<int>(points.GetAt(made.front())->GetMoveType()), 2);
  EXPECT_EQ(points.GetAt(made.front())->GetY(), 0x087FF000 + 2304 / 2);
  for (int point : made) points.FreeRect(point);
  rects.FreeRect(index);
  // A step that is no longer in a pedal sends nothing.
  CLongPedalStepChunk loose(1);
  EXPECT_EQ(loose.GetEventCount(), 0);
}

// Writes down the long-pedal drawing calls.
class PedalDC : public CScoreDC {
 public:
  void SetDefaultColor(unsigned long, int, unsigned long) override {}
  void RestoreColor(int) override {}
  void DrawLongPedalN(int, int, int, int, int, int) override { calls.push_back("N"); }
  void DrawLongPedalMultiV(int, int, int, int, int, int, std::vector<int>& steps) override {
    calls.push_back("notches " + std::to_string(steps.size()));
  }
  std::vector<std::string> calls;
};

TEST_F(Pedals, OnlyTheNotchedBracketShowsTheChanges) {
  struct Case {
    LongChunkSubType subtype;
    const char* drawn;
  } const cases[] = {{LONG_SUBTYPE_PEDAL_1, "N"}, {LONG_SUBTYPE_PEDAL_2, "notches 1"}};
  int bar = 0;
  for (const Case& c : cases) {
    CLongPedalChunkData* pedal = LongPedal(c.subtype, bar, 100, bar, 30000);
    Step(pedal, bar, 16000);
    ASSERT_EQ(pedal->GetPieces().size(), 1u);
    PedalDC dc;
    CRectManager<CStaffRect> rects;
    const int index = rects.GetNew();
    rects.GetAt(index)->Set(pedal->GetPieces().front(), 0, 0, 500, 10, 0);
    pedal->GetPieces().front()->Draw(&dc, rects.GetAt(index), 0, false);
    rects.FreeRect(index);
    EXPECT_EQ(dc.calls, std::vector<std::string>{c.drawn});
    ++bar;
  }
}

TEST_F(Pedals, APastedLongPedalIsNotchedAndKeepsThePlacedSteps) {
  CLongPedalChunkData* source = LongPedal(LONG_SUBTYPE_PEDAL_1, 0, 1000, 1, 2000);
  b.n.bench.Do([&](CScoreOperator& op) { source->SetHeight(&op, 1500); });
  CPasteAssociationsMap map;
  map.insertMeasure(static_cast<int>(M(0)->GetID()), 0, M(1));
  map.insertMeasure(static_cast<int>(M(1)->GetID()), 0, M(2));
  b.n.bench.Do([&](CScoreOperator& op) { source->PasteCopyOfSelf(Upper(), &op, &map, 0, 0); });
  CLongPedalChunkData* copy = nullptr;
  for (CLongChunkData* data : Upper()->GetLongChunks())
    if (data != source && data->GetType() == CLongPedalChunkData::kType) copy = static_cast<CLongPedalChunkData*>(data);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetSubType(), 0);
  EXPECT_EQ(copy->GetHeight(), 1500);
  ASSERT_EQ(copy->GetSteps().size(), 2u);
  EXPECT_EQ(copy->GetBegin()->GetMeasure(), M(1));
  EXPECT_EQ(copy->GetEnd()->GetMeasure(), M(2));
  EXPECT_EQ(copy->GetEnd()->GetLogicalPos(), 2000);
}

TEST_F(Pedals, DeletingALongPedalAndUndoingBringsItBack) {
  CLongPedalChunkData* pedal = LongPedal(LONG_SUBTYPE_PEDAL_2, 0, 1000, 2, 1000);
  Step(pedal, 1, 3000);
  b.n.bench.Do([&](CScoreOperator& op) {
    pedal->SetBasePitchExOp(&op, 0x087FF400);
    pedal->SetHeight(&op, 1800);
  });
  const unsigned int id = pedal->GetID();
  b.n.bench.ExpectRoundTrip("long pedal removal", [&](CScoreOperator& op) { EXPECT_TRUE(pedal->Remove(&op, nullptr)); });
  EXPECT_EQ(Upper()->FindLongChunkByID(id), nullptr);
  EXPECT_EQ(M(0, 1)->GetFirstChunk(CLongPedalStepVisitingChunk::kType), nullptr);
  ASSERT_TRUE(b.n.bench.m_Undo.Undo());
  auto* back = static_cast<CLongPedalChunkData*>(Upper()->FindLongChunkByID(id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetSteps().size(), 3u);
  EXPECT_EQ(back->GetHeight(), 1800);
}

TEST_F(Pedals, PedalsRoundTripWithoutTheirCopies) {
  Mark(0, 4000, PEDAL_KIND_PRESS);
  Mark(1, 100, PEDAL_KIND_RELEASE);
  CLongPedalChunkData* pedal = LongPedal(LONG_SUBTYPE_PEDAL_1, 0, 1000, 2, 1000);
  Step(pedal, 1, 3000);
  ASSERT_NE(M(0, 1)->GetFirstChunk(CVisitingPedalChunk::kType), nullptr);
  TestScoreDocument doc;
  CScore loaded;
  ExpectReloadsByteForByte(b.n.bench.m_Score, loaded, doc);
  const std::vector<char> bytes = ScoreFileBytes(loaded);
  int pedals = 0, steps = 0;
  for (const RecordSpan& r : Records(bytes)) {
    EXPECT_NE(r.type, "pdv~");
    EXPECT_NE(r.type, "lpv~");
    EXPECT_NE(r.type, "ped~");
    pedals += r.type == "pedl";
    steps += r.type == "ped^";
  }
  EXPECT_EQ(pedals, 2);
  EXPECT_EQ(steps, 3);
  // The loaded pedals have their steps in order and their copies again.
  CSystemManager* grid = loaded.GetPart(0)->GetSystemManager();
  CStaff* upper = grid->GetStaffRef(0);
  auto* copy = static_cast<CLongPedalChunkData*>(upper->GetFirstLongChunk(CLongPedalChunkData::kType));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetSteps().size(), 3u);
  EXPECT_EQ(copy->GetPieces().size(), 3u);
  EXPECT_EQ(copy->GetBegin()->GetEventCount(), 8);
  EXPECT_EQ(copy->GetBegin()->GetVisitingSteps().size(), 1u);
  auto* mark = dynamic_cast<CPedalChunk*>(grid->GetSystemRef(0)->GetMeasureRef(0)->GetFirstChunk(CPedalChunk::kType));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->GetVisitingPedals().size(), 1u);
  std::ofstream(std::string(ORKENNA_BINARY_DIR) + "/qvf-seed-pedals.qvf", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A load gives pedal marks and long pedals' steps their copies on the grand
// staff's other staff when the score holds only one kind of them, and makes
// no copy in a score without pedals (its staves look for none).
TEST_F(Pedals, ALoadGivesAMarkAloneItsCopy) { ExpectTheLoadMakesTheCopies(true, false); }
TEST_F(Pedals, ALoadGivesALongPedalsStepsAloneTheirCopies) { ExpectTheLoadMakesTheCopies(false, true); }
TEST_F(Pedals, ALoadOfAScoreWithoutPedalsMakesNoCopy) { ExpectTheLoadMakesTheCopies(false, false); }

// A failed load destroys each object of its batch once: a long pedal lets
// go of its steps first, so that it does not also destroy a step that
// stands in no measure (a damaged file).
TEST(LongPedalDisposal, AFailedLoadDestroysEachStepOnce) {
  auto* pedal = new CLongPedalChunkData(1, LONG_SUBTYPE_PEDAL_1);
  auto* first = new CLongPedalStepChunk(2);
  auto* second = new CLongPedalStepChunk(3);
  pedal->AssociateDirect(first);
  pedal->AssociateDirect(second);
  CScoreObjectList batch;
  for (CScoreObject* object : {static_cast<CScoreObject*>(second), static_cast<CScoreObject*>(pedal),
                               static_cast<CScoreObject*>(first)})
    batch.push_back(object);
  CScoreLoadCheck::Dispose(batch);  // the address checker watches this
  EXPECT_TRUE(batch.empty());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
