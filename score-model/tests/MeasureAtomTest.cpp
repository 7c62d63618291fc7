// The measure and measure-chunk atoms: each one, done as an action, changes
// the saved score; undo gives back the bytes of before and redo those of
// after. Then the editing members that record them: deleting a free symbol,
// dragging it across measures in one action, hiding a symbol.
#include <gtest/gtest.h>

#include "score-model/atoms/COpHideChunk.h"
#include "score-model/atoms/COpHideMeasure.h"
#include "score-model/atoms/COpMeasureChunkChangeMeasure.h"
#include "score-model/atoms/COpMeasureChunkDel.h"
#include "score-model/atoms/COpMeasureChunkIns.h"
#include "score-model/atoms/COpMeasureChunkMove.h"
#include "score-model/atoms/COpMeasureChunkSimplePosPitch.h"
#include "score-model/atoms/COpMeasureCreate.h"
#include "score-model/atoms/COpMeasureDel.h"
#include "score-model/atoms/COpMeasureMakeRepeatLast.h"
#include "score-model/atoms/COpMeasureParam.h"
#include "score-model/atoms/COpMeasureRecogRect.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScoreObjectFactory.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/MeasureTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Sets up three measures in a row on one staff, with a single free symbol in the first. The raw
// pointers are only views into what bench holds, so a test that deletes an object must not use its
// pointer afterwards.
class MeasureAtoms : public ::testing::Test {
 protected:
  void SetUp() override {
    // Undoing a deletion builds the symbol anew from its type code, which needs a creator for the
    // test type.
    CScoreObjectFactory::Register(TestSimplePosChunk::kType, [](unsigned long, unsigned int id) -> CScoreObject* {
      return new TestSimplePosChunk(id);
    });
    grid = bench.Grid();
    // The grid already has system 0, so inserting at 1 and 2 gives systems 0 to 2.
    grid->InsertNewSystem(1, SYSTEM_DEFAULT_WIDTH, 1);
    grid->InsertNewSystem(2, SYSTEM_DEFAULT_WIDTH, 1);
    first = grid->GetSystemRef(0)->GetMeasureRef(0);
    second = grid->GetSystemRef(1)->GetMeasureRef(0);
    empty = grid->GetSystemRef(2)->GetMeasureRef(0);
    symbol = new TestSimplePosChunk(bench.m_Document.m_Generator.GetNewID());
    symbol->SetLogicalPos(4000);
    first->InsertChunk(symbol);
  }
  // The registry is static and outlives the fixture, so the creator is taken out again before the
  // next test.
  void TearDown() override { CScoreObjectFactory::Register(TestSimplePosChunk::kType, nullptr); }

  // The symbol as the measure holds it now (undo re-creates it).
  TestSimplePosChunk* Symbol() {
    // The chunk may sit in either measure, since one case moves it from first to second. The third
    // measure is not searched: it never holds a symbol, and one case deletes it.
    for (CMeasure* m : {first, second})
      if (auto* chunk = dynamic_cast<TestSimplePosChunk*>(m->GetFirstChunk(TestSimplePosChunk::kType))) return chunk;
    return nullptr;
  }

  EditBench bench;
  CSystemManager* grid = nullptr;
  CMeasure* first = nullptr;
  CMeasure* second = nullptr;
  CMeasure* empty = nullptr;  // stays without symbols
  // Good only until an action deletes the symbol, because undo brings back a new object. After
  // that, go through Symbol().
  TestSimplePosChunk* symbol = nullptr;
};

TEST_F(MeasureAtoms, EachAtomRoundTripsThroughUndoAndRedo) {
  struct Case {
    const char* name;
    // A maker rather than a finished atom, so that Symbol() is looked up when the case runs and
    // not when the table is built.
    std::function<CAtomOperation*()> make;
  };
  // The order matters. The symbol moves to 9000, passes into second and is deleted there; the
  // insertion then puts a new one into first, which the last two cases work on. Without it
  // Symbol() would give them null.
  const Case cases[] = {
      {"measure parameter", [&] { return new COpMeasureParam(first, MEASURE_LINE_DISTANCE, 700); }},
      {"hide measure", [&] { return new COpHideMeasure(second, true); }},
      {"repeat last measure", [&] { return new COpMeasureMakeRepeatLast(second, true); }},
      {"recognition rectangle", [&] { return new COpMeasureRecogRect(first, CRecogRect(2, CRect(1, 2, 30, 40))); }},
      {"delete measure", [&] { return new COpMeasureDel(empty); }},
      {"move chunk", [&] { return new COpMeasureChunkMove(Symbol(), 9000); }},
      {"chunk into the next measure", [&] { return new COpMeasureChunkChangeMeasure(Symbol(), second); }},
      {"delete chunk", [&] { return new COpMeasureChunkDel(Symbol()); }},
      {"insert chunk", [&] {
         return new COpMeasureChunkIns(first, TestSimplePosChunk::kType, 100, bench.m_Document.m_Generator.GetNewID(), 0);
       }},
      {"hide chunk", [&] { return new COpHideChunk(Symbol(), true); }},
      {"free symbol height", [&] { return new COpMeasureChunkSimplePosPitch(Symbol(), 0x08800400); }},
  };
  // Each case starts from the state the last one's redo left.
  for (const Case& c : cases) bench.ExpectAtomRoundTrip(c.name, c.make);

  // A measure created at the crossing that the deletion emptied.
  CSystem* bar = grid->GetSystemRef(2);
  CStaff* staff = grid->GetStaffRef(0);
  // Confirms that the redo of "delete measure" left the crossing free; otherwise the creation
  // below would not start from an empty place.
  ASSERT_EQ(bar->GetMeasureRef(0), nullptr);
  // Taken once, outside the lambda, so the measure's ID does not depend on how often the maker is
  // called.
  unsigned int id = bench.m_Document.m_Generator.GetNewID();
  bench.ExpectAtomRoundTrip("create measure", [&] { return new COpMeasureCreate(staff, bar, id); });
}

TEST_F(MeasureAtoms, AtomsWhoseTargetIsGoneFailAndChangeNothing) {
  // Built while the symbol still exists, so that its target disappears between construction and
  // Execute.
  COpMeasureChunkMove move(symbol, 100);
  // The measure of these two insertions still exists. What differs from the insertion that
  // succeeds in the round-trip test is the type code, and Execute has to refuse it.
  COpMeasureChunkIns clef(first, MakeTypeCode("clef"), 0, 999, 0);
  COpMeasureChunkIns unknown(first, MakeTypeCode("zzzz"), 0, 998, 0);
  // These atoms are run by hand instead of through an operator, so each must be given its score
  // first.
  for (CScoreAtomOperation* atom : std::initializer_list<CScoreAtomOperation*>{&move, &clef, &unknown})
    atom->SetScore(&bench.m_Score);
  COpMeasureChunkDel::DoIt(symbol);
  // Taken after the deletion, so the comparison covers only the three failed calls.
  std::vector<char> before = bench.Bytes();
  EXPECT_FALSE(move.Execute());
  EXPECT_FALSE(clef.Execute());
  EXPECT_FALSE(unknown.Execute());
  EXPECT_EQ(before, bench.Bytes());
}

TEST_F(MeasureAtoms, DeletingAHiddenRaisedSymbolIsUndoneToTheSameSymbol) {
  // Both values are set directly, without an action, and so belong to the starting state that undo
  // must restore.
  symbol->SetPitchExDirect(0x08800700);
  symbol->SetHiddenDirect(true);
  bench.ExpectRoundTrip("delete", [&](CScoreOperator& op) { EXPECT_TRUE(Symbol()->Remove(&op)); });
  // The round trip ends with redo, which leaves the symbol deleted; one more undo brings it back
  // for the checks.
  ASSERT_TRUE(bench.m_Undo.Undo());
  ASSERT_NE(Symbol(), nullptr);
  EXPECT_TRUE(Symbol()->IsHidden());
  EXPECT_EQ(Symbol()->GetPitchEx(), 0x08800700);
}

// A line of music whose first measure is the score's first.
class Line : public ILaidOutStaff {
 public:
  explicit Line(CMeasure* first) : m_pFirst(first) {}
  void RemoveRect(int) override {}
  void RemoveEditShapePoint(int) override {}
  bool IsFirstMeasure(const CMeasure* m) const override { return m == m_pFirst; }
  CMeasure* m_pFirst;
};

TEST_F(MeasureAtoms, ADragAcrossTheBarlineIsOneUndoableAction) {
  Line line(first);
  CRectManager<CEditShapePoint> points;
  int index = points.GetNew();
  points.GetAt(index)->Set(0, 0, static_cast<ESMoveType>(3), symbol, EDIT_POINT_FREE_SYMBOL);
  points.GetAt(index)->SetStaff(&line);
  const int width = first->GetCurrentInsideWidth();
  // All three steps share one operator, which makes them a single action to undo.
  bench.ExpectRoundTrip("drag", [&](CScoreOperator& op) {
    // Three steps of one drag: the last one crosses into the next bar.
    symbol->RealizeMoveTo(points.GetAt(index), width / 2, 0x08800500, &op);
    symbol->RealizeMoveTo(points.GetAt(index), width * 3 / 4, 0x08800600, &op);
    // An eighth of a width past the right end of first, so this step changes the measure as well
    // as the position.
    symbol->RealizeMoveTo(points.GetAt(index), width + width / 8, 0x08800700, &op);
  });
  EXPECT_EQ(Symbol()->GetMeasure(), second);
  EXPECT_EQ(Symbol()->GetPitchEx(), 0x08800700);
  // A measure spans 32768 logical units. Nine eighths of the width is about 36864 as seen from
  // first, which leaves about 4096 in second.
  EXPECT_EQ(Symbol()->GetLogicalPos(), first->ScreenToLogical(width + width / 8) - 32768);
  // The points and the line are locals that end before the fixture's symbol does, so the symbol
  // gives up its point first.
  symbol->RemoveEditShapePoint(index, true);
}

TEST_F(MeasureAtoms, HidingASymbolAndShowingAMeasureAreActionsOfTheirOwn) {
  int before = bench.m_Undo.GetUndoStackLength();
  symbol->SetHidden(&bench.m_Operator, true);
  second->Show(&bench.m_Operator, false);
  // Two calls on the same operator outside any common action add two entries, not one.
  EXPECT_EQ(before + 2, bench.m_Undo.GetUndoStackLength());
  EXPECT_TRUE(symbol->IsHidden());
  EXPECT_FALSE(second->IsShown());
  // Undo runs backwards: the first call shows the measure again, the second the symbol.
  ASSERT_TRUE(bench.m_Undo.Undo());
  ASSERT_TRUE(bench.m_Undo.Undo());
  EXPECT_FALSE(Symbol()->IsHidden());
  EXPECT_TRUE(second->IsShown());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
