// Splitting and joining bars and their measures, setting a time signature
// and removing measures: the content moves and rescales on the logical
// scale, multi-measure rests and recognition rectangles follow, and each
// edit comes back byte for byte on undo.
#include <gtest/gtest.h>

#include <vector>

#include "operations/CScoreIdGenerator.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScoreObjectFactory.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/MeasureTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Checks edits of whole bars and measures on a part with one staff and three bars. Simple test
// symbols placed at known logical positions, on a scale of 32768 to the measure, show where the
// content ends up. Edits run through the bench as named actions, mostly as round trips that
// compare saved bytes after undo and redo. A round trip ends with the edit done, so the checks
// after it see the edited score, and a test that wants the old state back has to undo once more.
class BarEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Lets code that creates objects by type and identifier build the test symbol as well. The
    // registration is static and outlives the fixture, so TearDown has to take it back.
    CScoreObjectFactory::Register(TestSimplePosChunk::kType, [](unsigned long, unsigned int id) -> CScoreObject* {
      return new TestSimplePosChunk(id);
    });
    grid = bench.Grid();
    // The bench starts with one bar; these two make bars 0, 1 and 2, which the tests count on.
    grid->InsertNewSystem(1, SYSTEM_DEFAULT_WIDTH, 1);
    grid->InsertNewSystem(2, SYSTEM_DEFAULT_WIDTH, 1);
  }
  void TearDown() override { CScoreObjectFactory::Register(TestSimplePosChunk::kType, nullptr); }

  // Looks the bar up by its present index. Dividing and removing bars shifts the indices, so a
  // test that follows one bar across such an edit keeps its pointer.
  CSystem* Bar(int i) const { return grid->GetSystemRef(static_cast<unsigned long>(i)); }
  // Null when the bar has lost its measure, which the removal tests rely on.
  CMeasure* Measure(int bar) const { return Bar(bar)->GetMeasureRef(0); }
  // Inserts directly and not as an action, so the symbol belongs to the state before the edit and
  // leaves nothing on the undo stack.
  void Symbol(int bar, int pos) {
    auto* chunk = new TestSimplePosChunk(bench.m_Document.m_Generator.GetNewID());
    chunk->SetLogicalPos(pos);
    Measure(bar)->InsertChunk(chunk);
  }
  // Positions come in the order in which the measure holds its chunks, so a comparison checks that
  // order too.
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
  // The split point on the logical scale. It has to fall between the two symbols, so that one goes
  // to each side.
  int d = Measure(0)->ScreenToLogical(x);
  ASSERT_GT(d, 8192);
  ASSERT_LT(d, 24576);
  bench.ExpectRoundTrip("divide", [&](CScoreOperator& op) { ASSERT_NE(nullptr, Bar(0)->DivideSystem(x, &op)); });
  ASSERT_EQ(4, grid->GetNumOfSystems());
  // Each side is stretched to the full scale, in integer arithmetic. If d were 16384, the first
  // symbol would move from 8192 to 16384, and the second, 8192 past the split, to 16384 of the new
  // bar.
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
  // The bar is 300 wide, so its middle is 150. A split at 100 lies before it and the rest of 4
  // goes to the new bar; a split at exactly 150 no longer counts as the first half and the rest
  // stays.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    bench.Do([&](CScoreOperator& op) {
      Bar(0)->Resize(&op, 300);
      Bar(0)->SetMultiRest(&op, 4);
    });
    // The split position is taken on the current width, which has to match the new 300 first.
    Bar(0)->SetCurrentWidthByFactor(1.0);
    bench.Do([&](CScoreOperator& op) { Bar(0)->DivideSystem(c.x, &op); });
    EXPECT_EQ(c.first, Bar(0)->GetMultiRest());
    EXPECT_EQ(c.second, Bar(1)->GetMultiRest());
    // Two actions were made, the setup and the split, so two undos clear the way for the next
    // case.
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
  // Widths of 3000 and 1000 give the first bar three quarters of the scale, 24576. Its symbol at
  // 32768 lands there, as does the second bar's symbol at 0, and the second bar's end stays at
  // 24576 + 8192 = 32768.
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
  // On the same page the result encloses both rectangles: the smaller top 10, the larger bottom
  // 95, from left 100 to right 700.
  EXPECT_EQ(CRect(100, 10, 700, 95), Measure(0)->GetRecogRect().GetRect());
  EXPECT_EQ(2, Measure(0)->GetRecogRect().GetPage());
  bench.Do([&](CScoreOperator& op) { Measure(1)->JoinMeasureWith(Measure(2), &op, true); });
  EXPECT_EQ(-1, Measure(1)->GetRecogRect().GetPage()) << "two pages: no rectangle";
  // Both joins are taken back, so the division starts from the first rectangle, 100 to 500, again.
  ASSERT_TRUE(bench.m_Undo.Undo());
  ASSERT_TRUE(bench.m_Undo.Undo());
  bench.Do([&](CScoreOperator& op) { Measure(0)->DivideMeasure(100, Measure(1), &op); });
  // The measure is 400 wide and so is its rectangle, so a split at 100 falls at 100 + 100 = 200.
  // The halves share that edge and keep the top and bottom.
  EXPECT_EQ(CRect(100, 10, 200, 90), Measure(0)->GetRecogRect().GetRect());
  EXPECT_EQ(CRect(200, 10, 500, 90), Measure(1)->GetRecogRect().GetRect());
}

TEST_F(BarEditing, SettingTheTimeSignatureInForceRecordsNothing) {
  CTimeSignatureChunk* first = nullptr;
  bench.Do([&](CScoreOperator& op) { first = Bar(0)->SetTimeSignature(&op, 3, 4); });
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, Bar(2)->GetTimeSignature()) << "later bars come under it";
  // An action in which nothing was executed must leave no entry, or the user would have an undo
  // step without effect; the stack length shows this.
  int actions = bench.m_Undo.GetUndoStackLength();
  bench.Do([&](CScoreOperator& op) { EXPECT_EQ(first, Bar(1)->SetTimeSignature(&op, 3, 4)); });
  EXPECT_EQ(actions, bench.m_Undo.GetUndoStackLength());
  bench.ExpectRoundTrip("a new signature from bar 1", [&](CScoreOperator& op) {
    CTimeSignatureChunk* second = Bar(1)->SetTimeSignature(&op, 6, 8);
    EXPECT_NE(first, second);
    // The new signature starts in bar 1 itself, while bar 0 stays under the old one.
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
  // The key signature starts in measure 1, so removing that measure would lose it unless the next
  // one takes it over as its own start. This pointer is the measure that has to receive it.
  CMeasure* next = Measure(2);
  bench.ExpectRoundTrip("remove measure", [&](CScoreOperator& op) { Measure(1)->Remove(&op); });
  ASSERT_NE(nullptr, next->GetKeySignature());
  EXPECT_TRUE(next->GetKeySignature()->IsFirst(next));
  EXPECT_EQ(3, next->GetKeySignature()->GetCount());
}

// Undo re-creates a removed measure shown: a hidden one must come back
// hidden, with or without content.
TEST_F(BarEditing, UndoingAMeasuresRemovalGivesItBackItsShownFlag) {
  struct Case {
    const char* what;
    bool shown;
    bool content;
  } cases[] = {{"shown", true, true}, {"hidden", false, false}, {"hidden with a symbol", false, true}};
  for (const Case& c : cases) {
    if (c.content) Symbol(1, 4000);
    // Set directly and outside an action, so the flag is part of the bytes that undo must bring
    // back.
    Measure(1)->SetShown(c.shown);
    bench.ExpectRoundTrip(c.what, [&](CScoreOperator& op) { Measure(1)->Remove(&op); });
    EXPECT_EQ(nullptr, Measure(1)) << c.what;
    // The round trip left the measure removed; this extra undo re-creates it so that its flag can
    // be read.
    ASSERT_TRUE(bench.m_Undo.Undo());
    ASSERT_NE(nullptr, Measure(1)) << c.what;
    EXPECT_EQ(c.shown, Measure(1)->IsShown()) << c.what;
    // Empties and shows the measure again, so that the next case does not inherit this one's
    // symbol or hidden flag.
    Measure(1)->RemoveAllDirect(0);
    Measure(1)->SetShown(true);
  }
}

TEST_F(BarEditing, ARemovedMeasureIsReportedByIdentifierOnly) {
  CMeasure* measure = Measure(2);
  // Read before the removal, since the measure must not be touched afterwards; the list is asked
  // by identifier and type.
  unsigned int id = measure->GetID();
  CRemovedObjectList removed;
  measure->RemoveSelf(&removed);
  EXPECT_TRUE(removed.Contains(id, CMeasure::kType));
  EXPECT_EQ(nullptr, Bar(2)->GetMeasureRef(0));
}

TEST_F(BarEditing, TempoMarksAndOtherChunksLeaveInBulk) {
  auto tempo = [&](int bar, int pos, bool displayed) {
    CTempoMarkChunk* mark = nullptr;
    bench.Do([&](CScoreOperator& op) {
      mark = CTempoMarkChunk::Create(&op, Measure(bar), pos, bench.m_Document.m_Generator.GetNewID());
    });
    // The data is set after the action and directly, so it makes no undo step of its own.
    mark->SetData(QVF_QUARTER, 0, 90, displayed);
    return mark;
  };
  Symbol(0, 1000);
  CTempoMarkChunk* shown = tempo(0, 2000, true);
  tempo(0, 3000, false);
  bench.ExpectRoundTrip("clear tempo", [&](CScoreOperator& op) { EXPECT_TRUE(Measure(0)->ClearTempo(&op)); });
  // The mark at 3000, which is not displayed, is gone; the displayed one at 2000 and the symbol
  // stay.
  EXPECT_EQ((std::vector<int>{1000, 2000}), Positions(0));
  // Nothing is left to clear, so the second call answers false.
  bench.Do([&](CScoreOperator& op) { EXPECT_FALSE(Measure(0)->ClearTempo(&op)); });
  bench.ExpectRoundTrip("move tempo", [&](CScoreOperator& op) { Measure(0)->MoveTextAndTempo(&op, Measure(1)); });
  EXPECT_EQ((std::vector<int>{1000}), Positions(0));
  // The same mark now belongs to the other measure and keeps its logical position, while the
  // symbol stays behind.
  EXPECT_EQ(Measure(1), shown->GetMeasure());
  EXPECT_EQ(2000, shown->GetLogicalPos());
  Symbol(1, 5000);
  Measure(1)->SetRepeatLastMeasureDirect(true);
  std::list<unsigned long> keep{TestSimplePosChunk::kType};
  bench.ExpectRoundTrip("keep symbols", [&](CScoreOperator& op) { Measure(1)->RemoveChunksExcept(&op, keep); });
  // The tempo mark moved here before is not of the kept type and goes. The flag for repeating the
  // last measure is cleared along with it.
  EXPECT_EQ((std::vector<int>{5000}), Positions(1));
  EXPECT_FALSE(Measure(1)->IsRepeatLastMeasure());
}

TEST_F(BarEditing, ATimeSignatureStartingInARemovedBarMovesToTheNextUnlessItHasItsOwn) {
  struct Case {
    bool nextOwn;
    int num, den;
  } cases[] = {{false, 3, 4}, {true, 6, 8}};
  // The first case ends with a bar removed, so the loop below fills the part up to three bars
  // before the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nextOwn);
    while (grid->GetNumOfSystems() < 3) grid->InsertNewSystem(grid->GetNumOfSystems(), SYSTEM_DEFAULT_WIDTH, 1);
    bench.Do([&](CScoreOperator& op) {
      Bar(1)->SetTimeSignature(&op, 3, 4);
      if (c.nextOwn) Bar(2)->SetTimeSignature(&op, 6, 8);
    });
    // Held by pointer, since the bar moves from index 2 to 1 when the one before it goes. Without
    // a signature of its own it takes over 3/4; with one it keeps 6/8.
    CSystem* next = Bar(2);
    bench.ExpectRoundTrip("remove bar", [&](CScoreOperator& op) { Bar(1)->Remove(&op); });
    ASSERT_EQ(next, Bar(1));
    ASSERT_NE(nullptr, next->GetTimeSignature());
    EXPECT_TRUE(next->GetTimeSignature()->IsFirst(next));
    EXPECT_EQ(c.num, next->GetTimeSignature()->GetNumerator());
    EXPECT_EQ(c.den, next->GetTimeSignature()->GetDenominator());
  }
}

TEST_F(BarEditing, OnlyEmptyBarsAtThePartsEndsRemoveThemselvesWhenAsked) {
  grid->InsertNewSystem(3, SYSTEM_DEFAULT_WIDTH, 1);
  Symbol(0, 100);
  Symbol(2, 100);
  CRemovedObjectList removed;
  EXPECT_FALSE(Bar(0)->RemoveSelfIfEmpty(&removed, false)) << "not empty";
  // With true an empty bar stays if music stands on both sides, here in bars 0 and 2. With false,
  // as further down, being empty is enough and the same bar goes.
  EXPECT_FALSE(Bar(1)->RemoveSelfIfEmpty(&removed, true)) << "between two bars with music";
  unsigned int last = Bar(3)->GetID();
  EXPECT_TRUE(Bar(3)->RemoveSelfIfEmpty(&removed, true));
  EXPECT_TRUE(removed.Contains(last, CSystem::kType));
  EXPECT_TRUE(Bar(1)->RemoveSelfIfEmpty(&removed, false));
  EXPECT_EQ(2, grid->GetNumOfSystems());
  EXPECT_TRUE(grid->IsConsistent());
}

TEST_F(BarEditing, AClefChangeInAnEmptyBarIsKeptByTheNextMeasureBeforeTheBarGoes) {
  Measure(0)->InsertBeginingClef(nullptr, bench.m_Document.m_Generator.GetNewID());
  CClefChunk* bass = Measure(1)->InsertBeginingClef(nullptr, bench.m_Document.m_Generator.GetNewID());
  bass->SetClefTypeDirect(CLEF_BASS);
  // The clefs were inserted directly, so the clef in force at each measure has to be worked out
  // before bar 2 can be seen to stand under the bass clef.
  Measure(0)->GetStaff()->SetupClefsInfo();
  ASSERT_EQ(bass, Measure(2)->GetBeginingClef());
  CScoreIdGenerator& ids = bench.m_Document.m_Generator;
  // This has to run while the bar is still there: the bass clef starts in it, and the next measure
  // gets a clef of its own to hold on to. After the removal that measure is index 1.
  Bar(1)->UpdateNextMeasuresClefsBeforeRemoval(&ids);
  CRemovedObjectList removed;
  Bar(1)->RemoveSelf(false, &removed);
  ASSERT_NE(nullptr, Measure(1)->GetZeroClef());
  EXPECT_EQ(CLEF_BASS, Measure(1)->GetZeroClef()->GetClefType());
  EXPECT_EQ(CLEF_TREBLE, Measure(0)->GetBeginingClef()->GetClefType());
}

TEST_F(BarEditing, KeySignaturesFollowTheFirstShownMeasureOfTheBar) {
  bench.Do([&](CScoreOperator& op) { grid->InsertNewStaff(&op, STAFF_TYPE(0), 1); });
  // The signature found here may have started in an earlier bar, so IsFirst is asked wherever a
  // start in bar 1 matters.
  auto key = [&](int staff) { return Bar(1)->GetMeasureRef(staff)->GetKeySignature(); };
  struct Case {
    int reference;  // sharps on the first staff, -1 none starting there
    int own;        // the same on the second
    int result;     // the second staff's count after unifying, -1 none
  } cases[] = {{2, -1, 2}, {2, 5, 2}, {-1, 5, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference * 10 + c.own);
    // The cases share one score, so both staves are set afresh: a count is written, and for -1 a
    // signature starting here is removed.
    bench.Do([&](CScoreOperator& op) {
      for (int staff : {0, 1}) {
        int count = staff == 0 ? c.reference : c.own;
        CMeasure* measure = Bar(1)->GetMeasureRef(staff);
        if (count >= 0) measure->SetKeySignature(&op, count, 128, 0);
        else if (key(staff) != nullptr && key(staff)->IsFirst(measure)) key(staff)->Remove(&op, nullptr);
      }
    });
    bench.ExpectRoundTrip("unify", [&](CScoreOperator& op) { Bar(1)->UnifyKeySignatures_BasedOnFirstStaff(&op); });
    CKeySignatureChunk* own = key(1);
    bool starts = own != nullptr && own->IsFirst(Bar(1)->GetMeasureRef(1));
    EXPECT_EQ(c.result, starts ? own->GetCount() : -1);
  }
}

TEST_F(BarEditing, SpannerMarkersLeftOutsideTheMusicAreTrimmed) {
  grid->InsertNewSystem(3, SYSTEM_DEFAULT_WIDTH, 1);
  Symbol(2, 3000);
  CTrillChunkData* across = nullptr;
  CTrillChunkData* alone = nullptr;
  bench.Do([&](CScoreOperator& op) {
    // Runs from an empty bar over the music in bar 2 into another empty bar, while the other trill
    // has no music under it.
    across = CTrillChunkData::Create(&op, Measure(1), 5000, Measure(3), 20000);
    alone = CTrillChunkData::Create(&op, Measure(0), 100, Measure(0), 200);
  });
  ASSERT_NE(nullptr, across);
  ASSERT_NE(nullptr, alone);
  // A start marker alone in an empty measure moves on to just before the
  // next measure's music.
  bench.ExpectRoundTrip("left trim", [&](CScoreOperator& op) { Measure(1)->LeftTrimLongSymbols(&op, nullptr); });
  EXPECT_EQ(Measure(2), across->GetStartEnd()->GetMeasure());
  // One unit before the symbol at 3000, so the marker still stands ahead of the first note of
  // music.
  EXPECT_EQ(2999, across->GetStartEnd()->GetLogicalPos());
  // A spanner over no music at all goes, noted in the list.
  CScoreObjectList removed;
  // Read beforehand, since the trill is gone after the trim and can then be looked up by
  // identifier only.
  unsigned int id = alone->GetID();
  bench.ExpectRoundTrip("drop", [&](CScoreOperator& op) { Measure(0)->LeftTrimLongSymbols(&op, &removed); });
  EXPECT_GE(removed.size(), 3u) << "the data, both markers and its pieces";
  EXPECT_EQ(nullptr, Measure(0)->GetStaff()->FindLongChunkByID(id));
}

TEST_F(BarEditing, EachBarBeginsWithTheLastTempoOfTheBarBefore) {
  Bar(0)->SetBeginningTempo(100);
  grid->UpdateBeginningTempo();
  EXPECT_EQ(100, Bar(1)->GetBeginningTempo()) << "no tempo mark: the first bar's tempo runs on";
  EXPECT_EQ(100, Bar(2)->GetBeginningTempo());
  CTempoMarkChunk* early = nullptr;
  CTempoMarkChunk* late = nullptr;
  bench.Do([&](CScoreOperator& op) {
    // A meter gives the marks their times in the bar.
    Bar(0)->SetTimeSignature(&op, 4, 4);
    // The later mark is created first, so the test fails if creation order decides and not the
    // position in the bar.
    late = CTempoMarkChunk::Create(&op, Measure(1), 20000, bench.m_Document.m_Generator.GetNewID());
    early = CTempoMarkChunk::Create(&op, Measure(1), 1000, bench.m_Document.m_Generator.GetNewID());
  });
  early->SetData(QVF_QUARTER, 0, 60, true);
  late->SetData(QVF_QUARTER, 0, 140, true);
  // The marks got their data directly, so the tempos have to be carried through the bars again.
  grid->UpdateBeginningTempo();
  // Bar 1 still begins with what came before its marks; the mark at 20000 takes effect from bar 2.
  EXPECT_EQ(100, Bar(1)->GetBeginningTempo());
  EXPECT_EQ(late->GetBPM(), Bar(2)->GetBeginningTempo());
  // If both marks had the same tempo, the check before could not tell which one was taken.
  EXPECT_NE(early->GetBPM(), late->GetBPM());
}

TEST_F(BarEditing, TimeSignatureChangesAfterTheFirstBarDisappear) {
  bench.Do([&](CScoreOperator& op) {
    Bar(0)->SetTimeSignature(&op, 3, 4);
    Bar(2)->SetTimeSignature(&op, 6, 8);
  });
  bench.ExpectRoundTrip("unify", [&](CScoreOperator& op) { grid->UnifyTimeSignatures_BasedOnFirstSystem(&op); });
  // Compares pointers, so the bars have to share the first bar's signature itself and not hold
  // equal copies.
  for (int bar = 0; bar < 3; ++bar) EXPECT_EQ(Bar(0)->GetTimeSignature(), Bar(bar)->GetTimeSignature()) << bar;
  EXPECT_EQ(3, Bar(0)->GetTimeSignature()->GetNumerator());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
