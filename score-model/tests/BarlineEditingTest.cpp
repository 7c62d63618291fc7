// Editing barlines and their jump symbols through the score operator: the
// properties, the volta marks with the style that follows them, moving,
// hiding, removing and pasting jumps, and the atoms' behaviour when their
// barline or jump is gone.
#include <gtest/gtest.h>

#include "operations/CMultiOperation.h"
#include "score-model/atoms/COpBarlineParam.h"
#include "score-model/atoms/COpJumpSymbolPos.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Gives each test a fresh score with an undo stack that is still empty, as SetUp edits directly
// instead of through the operator. The test of the pasted jump relies on that when it expects
// exactly one action.
class BarlineEditing : public ::testing::Test {
 protected:
  // Three bars; the barline between bars 0 and 1 carries a coda.
  void SetUp() override {
    grid = bench.Grid();
    grid->InsertNewSystem(1, 1000, BarlineType(1));
    grid->InsertNewSystem(2, 1000, BarlineType(1));
    barline = grid->GetSystemRef(1)->GetBarline(true);
    coda = new CJumpChunk(bench.m_Document.m_Generator.GetNewID(), 8);
    coda->InsertSelfToBarline(barline);
    // Neither coordinate is a default, so a restored position can be told from a newly made one: a
    // pasted copy must show JUMP_DEFAULT_Y and 0 instead of these two.
    coda->SetPosDirect(0x8800E00, 120);
  }
  // The barline of system 2 starts without jumps, which makes it the paste target and lets a test
  // expect exactly one jump there afterwards.
  CBarlineChunk* Other() const { return grid->GetSystemRef(2)->GetBarline(true); }
  COperation* LastAction() const { return bench.m_Undo.GetLastOperation(); }

  EditBench bench;
  CSystemManager* grid = nullptr;
  CBarlineChunk* barline = nullptr;
  CJumpChunk* coda = nullptr;
};

TEST_F(BarlineEditing, EachEditUndoesAndRedoesToTheSameBytes) {
  struct Case {
    const char* what;
    std::function<void(CScoreOperator&)> edit;
  } cases[] = {
      {"style", [&](CScoreOperator& op) { barline->SetProperty(&op, BARLINE_STYLE, 4); }},
      {"repeat count", [&](CScoreOperator& op) { barline->SetProperty(&op, BARLINE_REPEAT_COUNT, 3); }},
      {"break", [&](CScoreOperator& op) { barline->SetProperty(&op, BARLINE_BREAK, BARLINE_BREAK_PAGE); }},
      {"hidden barline", [&](CScoreOperator& op) { barline->SetProperty(&op, BARLINE_HIDDEN, 1); }},
      {"volta numbers", [&](CScoreOperator& op) { barline->SetAltRepeatNum(&op, 3); }},
      {"volta end", [&](CScoreOperator& op) { Other()->SetAltRepeatEnd(&op, true); }},
      {"jump moved", [&](CScoreOperator& op) { coda->SetPos(&op, 0x8800A00, -40); }},
      {"jump hidden", [&](CScoreOperator& op) { coda->SetHidden(&op, true); }},
      {"jump pasted", [&](CScoreOperator& op) { coda->PasteCopyOfSelfToBarlineChunk(Other(), &op, nullptr, nullptr); }},
  };
  for (const Case& c : cases) bench.ExpectRoundTrip(c.what, c.edit);

  // Other() was created with style 1, so a source style of 6 makes the two barlines differ before
  // the paste.
  barline->SetPropertyDirect(BARLINE_STYLE, 6);
  bench.ExpectRoundTrip("barline pasted", [&](CScoreOperator& op) {
    barline->PasteCopyOfSelfToBarlineChunk(Other(), &op, nullptr, nullptr);
  });
}

TEST_F(BarlineEditing, VoltaMarksChooseTheStyle) {
  struct Case {
    const char* what;
    BarlineType style;
    bool end;
    unsigned long numbers;
    BarlineType expected;
  } cases[] = {
      {"end on a single line", 1, true, 0, 3},
      {"end on a double line", 2, true, 0, 3},
      {"end on a start repeat stays", 4, true, 0, 4},
      {"end with numbers", 1, true, 1, 5},
      {"numbers alone", 4, false, 2, 1},
      {"neither", 6, false, 0, 6},
  };
  // The style is set directly and both marks go into one action, so a single Undo must bring back
  // the marks' side effect on the style too. For "end with numbers", style 1 with numbers 1 and
  // the end mark becomes 5; the same end mark without numbers gives 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBarlineChunk* target = Other();
    target->SetPropertyDirect(BARLINE_STYLE, c.style);
    bench.Do([&](CScoreOperator& op) {
      target->SetAltRepeatNum(&op, c.numbers);
      target->SetAltRepeatEnd(&op, c.end);
    });
    EXPECT_EQ(c.expected, target->GetStyle());
    EXPECT_EQ(c.end, target->GetAltRepeatEnd());
    bench.m_Undo.Undo();
    EXPECT_EQ(c.style, target->GetStyle());
  }
}

TEST_F(BarlineEditing, RemovedJumpComesBackWithItsIdentifierPositionAndHiddenState) {
  // The identifier is read before the removal because coda is not used after it: undo may bring
  // the jump back as another object, so it is looked up by identifier.
  unsigned int id = coda->GetID();
  coda->SetHiddenDirect(true);
  // Taken after the direct hiding, so the comparison after undo covers the hidden state as well.
  std::vector<char> before = bench.Bytes();
  EXPECT_TRUE(coda->Remove(&bench.m_Operator));
  EXPECT_EQ(nullptr, barline->GetJumpById(id));
  EXPECT_EQ(44084u, LastAction()->GetNameID());
  ASSERT_TRUE(bench.m_Undo.Undo());
  CJumpChunk* back = barline->GetJumpById(id);
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(120, back->GetXOffset());
  EXPECT_TRUE(back->IsHidden());
  EXPECT_EQ("", Difference(before, bench.Bytes()));

  // Every jump of a barline goes, each as an action of its own.
  auto* segno = new CJumpChunk(bench.m_Document.m_Generator.GetNewID(), 6);
  segno->InsertSelfToBarline(barline);
  // The undo has put the coda back, so with the segno the barline holds two jumps, hence two more
  // actions below.
  int actions = bench.m_Undo.GetUndoStackLength();
  barline->RemoveJumpSymbols(&bench.m_Operator);
  EXPECT_EQ(0, barline->GetNumOfJumps());
  EXPECT_EQ(actions + 2, bench.m_Undo.GetUndoStackLength());
}

TEST_F(BarlineEditing, PastedJumpHasANewIdentifierAndTheDefaultPosition) {
  coda->SetHiddenDirect(true);
  coda->PasteCopyOfSelfToBarlineChunk(Other(), &bench.m_Operator, nullptr, nullptr);
  ASSERT_EQ(1, Other()->GetNumOfJumps());
  CJumpChunk* copy = Other()->GetJumpSymbol(0);
  EXPECT_NE(coda->GetID(), copy->GetID());
  EXPECT_EQ(8, copy->GetKind());
  EXPECT_EQ(JUMP_DEFAULT_Y, copy->GetY());
  EXPECT_EQ(0, copy->GetXOffset());
  EXPECT_TRUE(copy->IsHidden());
  EXPECT_EQ(44083u, LastAction()->GetNameID());
  EXPECT_EQ(1, bench.m_Undo.GetUndoStackLength()) << "the hiding joins the paste's action";
}

TEST_F(BarlineEditing, MovesOfOneDragJoinOnlyWhenBothCoordinatesChain) {
  // Each move starts where the one before ended, (100, 10) then (200, 20), so the three fold into
  // one operation whose undo goes straight back to the position from SetUp.
  bench.Do([&](CScoreOperator& op) {
    coda->SetPos(&op, 100, 10);
    coda->SetPos(&op, 200, 20);
    coda->SetPos(&op, 300, 30);
  });
  auto* group = dynamic_cast<CMultiOperation*>(LastAction());
  ASSERT_NE(nullptr, group);
  EXPECT_EQ(1u, group->GetOperations().size());
  bench.m_Undo.Undo();
  EXPECT_EQ(0x8800E00, coda->GetY());
  EXPECT_EQ(120, coda->GetXOffset());

  // The offset changed behind the drag's back: the next move is appended.
  bench.Do([&](CScoreOperator& op) {
    coda->SetPos(&op, 100, 10);
    // Only the offset changes, from 10 to 11, while the height still chains at 100. That one
    // mismatch must be enough to keep the moves apart, which gives two operations.
    coda->SetPosDirect(100, 11);
    coda->SetPos(&op, 200, 20);
  });
  group = dynamic_cast<CMultiOperation*>(LastAction());
  ASSERT_NE(nullptr, group);
  EXPECT_EQ(2u, group->GetOperations().size());
}

TEST_F(BarlineEditing, AtomsWhoseBarlineOrJumpIsGoneFailAndChangeNothing) {
  auto* param = new COpBarlineParam(barline, BARLINE_STYLE, 3);
  auto* move = new COpJumpSymbolPos(coda, 1, 2);
  // The list type is spelled out because the two pointers have different types, from which a plain
  // braced list could not be deduced.
  for (CScoreAtomOperation* atom : std::initializer_list<CScoreAtomOperation*>{param, move}) {
    atom->SetDocument(&bench.m_Document);
    atom->InvalidatePointers();
  }
  // The jump goes first while its barline still stands, so the failure of the move comes from the
  // missing jump alone.
  coda->RemoveSelf(true);
  EXPECT_FALSE(move->Execute()) << "the jump is gone";
  CRemovedObjectList removed;
  grid->RemoveSystemAndMeasures(grid->GetSystemRef(1), true, &removed);  // takes the barline along
  // Taken after both removals, so the comparison shows only what the failed style change did.
  std::vector<char> before = bench.Bytes();
  EXPECT_FALSE(param->Execute()) << "the barline is gone";
  EXPECT_EQ(before, bench.Bytes());
  // The atoms were never handed to the operator, so the test deletes them itself.
  delete param;
  delete move;
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
