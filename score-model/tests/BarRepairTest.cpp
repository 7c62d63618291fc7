// Bar-level repairs, the bar's paste and the score-wide operations: merging a
// bar into the bar above, relinking measures to other staves, finding the
// target staves of a pasted bar by instrument, a pasted bar borrowing a later
// time signature, and the score's part insertion and deletion, scaling,
// merged templates and styles and the tempo of cut time. Each edit is done,
// undone and redone against the saved bytes.
#include <gtest/gtest.h>

#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/ClipboardData.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A part of staves by bars, every measure shown.
class Grid {
 public:
  // The bench starts with one staff and one bar, so both loops begin at 1. Bars are added before
  // staves, and CreateMissingMeasures then gives each new staff its measures in the bars already
  // there. Linking the measures to their staves comes after both loops, when the grid has its full
  // size.
  Grid(int staves, int bars) {
    CSystemManager* grid = bench.Grid();
    for (int b = 1; b < bars; ++b) grid->InsertNewSystem(static_cast<unsigned long>(b), 1000, BarlineType(1));
    for (int s = 1; s < staves; ++s) {
      grid->InsertNewStaff(0u, 0, static_cast<unsigned long>(s));
      grid->CreateMissingMeasures(static_cast<unsigned long>(s));
    }
    grid->LinkMeasuresToStaves();
  }
  CSystem* Bar(int b) const { return bench.Grid()->GetSystemRef(static_cast<unsigned long>(b)); }
  // Looks the measure up afresh on each call, so after a merge or a relink the same indices can
  // give another measure. That is why the tests note measure IDs before the edit and compare them
  // afterwards.
  CMeasure* At(int staff, int bar) const { return Bar(bar)->GetMeasureRef(staff); }

  EditBench bench;
};

// Two bars on one staff become one bar on two staves. The part gains a staff for the lower bar's
// measure, and both measures keep their IDs, which shows that they were moved and not made anew.
TEST(BarMerging, ABarOfAOneStaffPartStacksUnderTheBarAbove) {
  Grid g(1, 2);
  const unsigned int lower = g.At(0, 1)->GetID();
  const unsigned int upper = g.At(0, 0)->GetID();
  g.bench.ExpectRoundTrip("merge", [&](CScoreOperator& op) { EXPECT_TRUE(g.Bar(1)->MergeWithSystemUp(g.Bar(0), &op)); });
  CSystemManager* grid = g.bench.Grid();
  ASSERT_EQ(grid->GetNumOfSystems(), 1);
  ASSERT_EQ(grid->GetNumOfStaffs(), 2);
  EXPECT_EQ(g.At(0, 0)->GetID(), upper);
  EXPECT_EQ(g.At(1, 0)->GetID(), lower);
  EXPECT_TRUE(g.At(1, 0)->IsShown());
  // The moved measure must also point at its new staff; a stale link would leave measure and grid
  // disagreeing.
  EXPECT_EQ(g.At(1, 0)->GetStaff(), grid->GetStaffRef(1));
  EXPECT_TRUE(grid->IsConsistent());
}

// All three staves of the upper bar are shown, so there is no staff below the last shown one to
// take the lower bar's measures. Unlike the part of one staff, this part does not grow, and both
// bars stay.
TEST(BarMerging, APartOfThreeStavesWhoseLastMeasureIsShownRefuses) {
  Grid g(3, 2);
  // Starts as true so that the check below passes only if the merge really returned false.
  bool merged = true;
  g.bench.Do([&](CScoreOperator& op) { merged = g.Bar(1)->MergeWithSystemUp(g.Bar(0), &op); });
  EXPECT_FALSE(merged);
  EXPECT_EQ(g.bench.Grid()->GetNumOfSystems(), 2);
}

// The upper bar shows staff 0 only and the lower bar shows staves 1 and 2. The two shown measures
// fit exactly into the two staves below the upper bar's last shown one, so the part keeps its
// three staves.
TEST(BarMerging, TheLowerBarsMeasuresFillTheStavesBelowTheLastShownOne) {
  Grid g(3, 2);
  g.At(1, 0)->SetShown(false);
  g.At(2, 0)->SetShown(false);
  g.At(0, 1)->SetShown(false);
  const unsigned int second = g.At(1, 1)->GetID(), third = g.At(2, 1)->GetID();
  g.bench.ExpectRoundTrip("merge", [&](CScoreOperator& op) { EXPECT_TRUE(g.Bar(1)->MergeWithSystemUp(g.Bar(0), &op)); });
  ASSERT_EQ(g.bench.Grid()->GetNumOfSystems(), 1);
  EXPECT_EQ(g.bench.Grid()->GetNumOfStaffs(), 3);
  EXPECT_EQ(g.At(1, 0)->GetID(), second);
  EXPECT_EQ(g.At(2, 0)->GetID(), third);
}

// Targets belong to the shown measures in order, not to staff numbers. Staff 0 is hidden, so
// targets 0 and 1 send the measure of staff 1 to staff 0 and that of staff 2 to staff 1; the
// hidden measure takes staff 2, the one left over.
TEST(Relinking, ShownMeasuresMoveToTheirTargetsAndHiddenOnesFillTheRest) {
  Grid g(3, 1);
  g.At(0, 0)->SetShown(false);
  const unsigned int hidden = g.At(0, 0)->GetID(), one = g.At(1, 0)->GetID(), two = g.At(2, 0)->GetID();
  const int targets[] = {0, 1};
  g.bench.ExpectRoundTrip("relink", [&](CScoreOperator& op) { g.Bar(0)->RelinkStaves(targets, 2, &op, 0); });
  EXPECT_EQ(g.At(0, 0)->GetID(), one);
  EXPECT_EQ(g.At(1, 0)->GetID(), two);
  EXPECT_EQ(g.At(2, 0)->GetID(), hidden);
  EXPECT_TRUE(g.bench.Grid()->IsConsistent());
}

TEST(Relinking, AMovedMeasureTakesItsOssiaMeasureAlong) {
  Grid g(2, 1);
  CSystemManager* grid = g.bench.Grid();
  g.bench.Do([&](CScoreOperator& op) { grid->GetStaffRef(1)->GetCreateTopOssia(&op, 0, nullptr); });
  ASSERT_EQ(grid->GetNumOfStaffs(), 3);
  g.At(0, 0)->SetShown(false);
  // The ossia was inserted above staff 1, so it now has index 1 and the staff it belongs to has
  // moved down to index 2.
  const unsigned int ossiaMeasure = g.At(1, 0)->GetID(), moved = g.At(2, 0)->GetID();
  // One target is enough for the main measure and its ossia: the ossia's measure follows without
  // an entry of its own.
  const int targets[] = {0};
  g.bench.ExpectRoundTrip("relink", [&](CScoreOperator& op) { g.Bar(0)->RelinkStaves(targets, 1, &op, 0); });
  ASSERT_EQ(grid->GetNumOfStaffs(), 4) << "the target staff gets an ossia of its own";
  // The new ossia stands above its staff and so takes index 0, pushing the target staff to index
  // 1. The moved measure is therefore looked up at staff 1 although its target was 0.
  EXPECT_EQ(grid->GetStaffRef(0)->GetStaffType(), 1);
  EXPECT_EQ(g.At(0, 0)->GetID(), ossiaMeasure);
  EXPECT_EQ(g.At(1, 0)->GetID(), moved);
  EXPECT_TRUE(grid->IsConsistent());
}

// Staves 1 and 2 are shown, so a fitting list has two increasing indices from 0 to 2. One entry, a
// falling pair and an index of 3 each break that rule, and {1, 2} asks for the present state.
// Since no case may change anything, one set of saved bytes serves for them all.
TEST(Relinking, TargetsThatChangeNothingOrDoNotFitAreIgnored) {
  Grid g(3, 2);
  g.At(0, 0)->SetShown(false);
  const std::vector<char> before = g.bench.Bytes();
  struct Case {
    const char* name;
    std::vector<int> targets;
  } cases[] = {{"the same staves", {1, 2}}, {"too few", {0}}, {"not increasing", {1, 0}}, {"outside", {1, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.bench.Do([&](CScoreOperator& op) {
      g.Bar(0)->RelinkStaves(c.targets.data(), static_cast<int>(c.targets.size()), &op, 8);
    });
    EXPECT_EQ(Difference(before, g.bench.Bytes()), "");
  }
}

// The call starts at bar 1 of three. Bar 0 lies before it and keeps its hidden first staff, while
// bar 2 is relinked along with bar 1, so its measure from staff 1 ends up on staff 0.
TEST(Relinking, ModeEightRelinksTheFollowingBarsToo) {
  Grid g(2, 3);
  for (int b = 0; b < 3; ++b) g.At(0, b)->SetShown(false);
  const unsigned int last = g.At(1, 2)->GetID();
  const int targets[] = {0};
  g.bench.Do([&](CScoreOperator& op) { g.Bar(1)->RelinkStaves(targets, 1, &op, 8); });
  EXPECT_FALSE(g.At(0, 0)->IsShown());
  EXPECT_TRUE(g.At(0, 1)->IsShown());
  EXPECT_EQ(g.At(0, 2)->GetID(), last);
}

// Two copied staves of one instrument template land on the target part's
// staff of that template and on a new one made like the second copied staff;
// the next bar's paste uses the same two staves in the same order.
TEST(BarPasting, CopiedStavesOfOneTemplateLandOnTheSameStavesBarAfterBar) {
  // This grid is the source of the copy, with both staves on template 5. The target grid below has
  // a single staff on template 7, and the map entry 5 to 7 makes the two templates meet.
  Grid copy(2, 1);
  for (int s = 0; s < 2; ++s) copy.bench.Grid()->GetStaffRef(s)->SetTemplateIndex(5);
  CStaff* second = copy.bench.Grid()->GetStaffRef(1);
  second->SetName(CString("Violin II"));
  second->SetBracketing(STAFF_BRACKETING_DEFAULT | STAFF_GRAND_MEMBER);
  Grid g(1, 2);
  g.bench.Grid()->GetStaffRef(0)->SetTemplateIndex(7);
  ClipboardData data;
  data.templateMap[5] = 7;
  unsigned int found[2][2] = {};
  g.bench.ExpectRoundTrip("paste targets", [&](CScoreOperator& op) {
    for (int b = 0; b < 2; ++b) {
      // The counters run on through the two staves of one bar and are cleared before the next, so
      // that each bar starts again at the first staff of the template. Carried over, they would no
      // longer describe the second bar's own staves.
      std::fill(std::begin(data.templateCounters), std::end(data.templateCounters), 0);
      for (int s = 0; s < 2; ++s)
        found[b][s] = g.Bar(b)->FindCreateMeasureForInstrument(copy.bench.Grid()->GetStaffRef(s), &op,
                                                                data.templateMap, data.templateCounters)->GetID();
    }
  });
  CSystemManager* grid = g.bench.Grid();
  // The first copied staff uses the one that was there, the second adds one, and the second bar
  // adds none.
  ASSERT_EQ(grid->GetNumOfStaffs(), 2);
  CStaff* added = grid->GetStaffRef(1);
  // The added staff carries the target's template number 7 but the name and bracketing of the
  // copied staff.
  EXPECT_EQ(added->GetTemplateIndex(), 7);
  EXPECT_STREQ(added->GetName().GetString(), "Violin II");
  EXPECT_EQ(added->GetBracketing(), STAFF_BRACKETING_DEFAULT | STAFF_GRAND_MEMBER);
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(found[b][0], g.At(0, b)->GetID());
    EXPECT_EQ(found[b][1], g.At(1, b)->GetID());
  }
}

TEST(BarPasting, WholeBarsBorrowALaterTimeSignature) {
  Grid copy(1, 1);
  Grid g(1, 3);
  // The 3/4 starts in the last of three bars, so the pasted bar at index 0 has a later time
  // signature to borrow.
  auto* time = new CTimeSignatureChunk(g.bench.m_Document.m_Generator.GetNewID());
  time->Set(3, 4, false);
  time->AssociateToSystem(g.Bar(2), true);
  ClipboardData data;
  data.flags[ClipboardData::kWholeBars] = true;
  unsigned long index = 0;
  CSystem* target = nullptr;
  g.bench.Do([&](CScoreOperator& op) {
    target = copy.Bar(0)->PasteCopyOfSelfToSystemManager(g.bench.Grid(), index, &op, nullptr, &data);
  });
  // The paste uses the bar already at index 0 and moves the index, passed by reference, on to 1,
  // ready for a following bar.
  EXPECT_EQ(target, g.Bar(0));
  EXPECT_EQ(index, 1u);
  ASSERT_NE(g.Bar(0)->GetTimeSignature(), nullptr);
  EXPECT_TRUE(g.Bar(0)->TimeSignatureStartsHere());
  EXPECT_EQ(g.Bar(0)->GetTimeSignature()->GetNumerator(), 3);
  // The time signature is moved and not doubled: once the first bar starts it, the last bar no
  // longer does.
  EXPECT_FALSE(g.Bar(2)->TimeSignatureStartsHere());
  // Undone, the time signature starts in the later bar again.
  ASSERT_TRUE(g.bench.m_Undo.Undo());
  EXPECT_FALSE(g.Bar(0)->TimeSignatureStartsHere());
  ASSERT_TRUE(g.Bar(2)->TimeSignatureStartsHere());
  EXPECT_EQ(g.Bar(2)->GetTimeSignature()->GetNumerator(), 3);
}

TEST(ScoreOperations, PartsAreInsertedAndDeletedAsOneActionEach) {
  EditBench bench;
  CPart* inserted = nullptr;
  bench.ExpectRoundTrip("insert", [&](CScoreOperator& op) { inserted = bench.m_Score.InsertPart(&op, 0); });
  ASSERT_EQ(bench.m_Score.GetNumOfParts(), 2);
  // Fetches the part by index again, because the pointer noted in the action may be out of date
  // after the undo and redo of the round trip.
  inserted = bench.m_Score.GetPart(0);
  EXPECT_EQ(inserted->GetSystemManager()->GetNumOfSystems(), 1);
  EXPECT_EQ(inserted->GetPartIndex(), 0);
  bench.ExpectRoundTrip("delete", [&](CScoreOperator& op) { bench.m_Score.DeletePart(bench.m_Score.GetPart(0), &op); });
  EXPECT_EQ(bench.m_Score.GetNumOfParts(), 1);
}

// The added style has index 5 and is scaled: 15 at 50 percent is 7.5, which is stored as -7. The
// style at index 2 must keep its height.
TEST(ScoreOperations, ScalingChangesTheUsersStylesOnly) {
  EditBench bench;
  CETextStyleMgr& styles = bench.m_Score.GetTextStyles();
  styles.AddRecogStyle(15, false);
  const LONG builtIn = styles.GetAt(2).lf.lfHeight;
  bench.ExpectRoundTrip("scale", [&](CScoreOperator& op) { bench.m_Score.Scale(&op, 50); });
  EXPECT_EQ(bench.m_Score.GetTextStyles().GetAt(5).lf.lfHeight, -7);
  EXPECT_EQ(bench.m_Score.GetTextStyles().GetAt(2).lf.lfHeight, builtIn);
}

TEST(ScoreOperations, AnotherScoresTemplatesAndStylesAreMergedAsAtoms) {
  EditBench bench;
  CScore other;
  other.GetTextStyles().AddRecogStyle(11, true);
  const int voice = other.GetVoices().AddVoice();
  other.GetVoices().SetName(voice, CString("Theremin"));
  // Filled by the merge: indexed by the other score's voice number, it gives the number of the
  // same voice in the bench's score. Numbers may differ between the two scores, so the check goes
  // by name.
  int map[256] = {};
  std::multimap<int, int> styles;
  bench.ExpectRoundTrip("templates", [&](CScoreOperator& op) { other.MergeSelfVoicesInto(&bench.m_Score, &op, map); });
  bench.ExpectRoundTrip("styles", [&](CScoreOperator& op) { other.MergeSelfTextStylesInto(&bench.m_Score, &op, &styles); });
  EXPECT_GE(bench.m_Score.GetVoices().FindByName(CString("Theremin")), 0);
  EXPECT_EQ(map[voice], bench.m_Score.GetVoices().FindByName(CString("Theremin")));
  EXPECT_GE(bench.m_Score.GetTextStyles().FindRecogStyle(11, true), 0);
}

// Only 2/2 counts as cut time, with a denominator of 0 treated like 2. The case 3/2 shows that a
// denominator of 2 alone is not enough, and 4/4 that other signatures keep the tempo they had.
TEST(ScoreOperations, CutTimeGetsAHalfNoteTempo) {
  struct Case {
    int num, den;
    bool halfNote;
  } cases[] = {{2, 2, true}, {2, 0, true}, {4, 4, false}, {3, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.num * 10 + c.den);
    EditBench bench;
    auto* time = new CTimeSignatureChunk(bench.m_Document.m_Generator.GetNewID());
    time->Set(c.num, c.den, false);
    time->AssociateToSystem(bench.Grid()->GetSystemRef(0), true);
    QVF_DURATION note;
    int dots, before;
    // The default tempo is read first because a signature other than cut time must leave its value
    // as it was. The second call reuses note and dots, so only the earlier value is kept.
    bench.m_Score.GetDefaultTempo(note, dots, before);
    bench.m_Score.SetTempoAutomaticalyFor_2_2(&bench.m_Operator);
    int value;
    bench.m_Score.GetDefaultTempo(note, dots, value);
    EXPECT_EQ(note == QVF_HALF && value == 60, c.halfNote);
    if (!c.halfNote) {
      EXPECT_EQ(value, before);
    }
  }
}

// The velocity commands reach every part inside one action of their name;
// a command that changes nothing leaves no action.
TEST(ScoreOperations, ScoreWideCommandsAreOneActionOverEveryPart) {
  NotationBench n;
  CPart* second = n.bench.AddPart();
  CStemChunk* first = n.Chord(0, 1000, QVF_QUARTER, {4});
  // The event for the second part is built by hand and placed straight into that part's first
  // measure; both events sit at position 1000.
  auto* event = new CVerticalEventChunk(n.NewID());
  event->SetLogicalPos(1000);
  event->InsertSelfToMeasure(second->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0));
  n.AddStem(event, QVF_QUARTER, {4});
  // The two velocities differ from each other and from 85, so reading 85 in both parts afterwards
  // can only come from the command.
  n.bench.Do([&](CScoreOperator& op) {
    first->GetVerticalEvent()->SetVelocity(&op, 40);
    event->SetVelocity(&op, 100);
  });
  CScore& score = n.bench.m_Score;
  EXPECT_TRUE(score.ClearVelocity(&n.bench.m_Operator));
  EXPECT_EQ(85, first->GetVerticalEvent()->GetVelocity());
  EXPECT_EQ(85, event->GetVelocity()) << "the second part too";
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(40, first->GetVerticalEvent()->GetVelocity()) << "one action for both parts";
  EXPECT_EQ(100, event->GetVelocity());
  ASSERT_TRUE(n.bench.m_Undo.Redo());
  // Counted after the redo, so the stack again holds the velocity action, and a command that does
  // nothing must leave the count equal.
  const int actions = n.bench.m_Undo.GetUndoStackLength();
  EXPECT_EQ(44130u, n.bench.m_Undo.GetLastOperation()->GetNameID());
  EXPECT_FALSE(score.ClearTempo(&n.bench.m_Operator)) << "no tempo mark to clear";
  EXPECT_EQ(actions, n.bench.m_Undo.GetUndoStackLength());

  // Both bars get a beginning clef, which makes the second one a repeat. The staff's clef
  // information is recalculated before the command so that it includes the clefs just put in.
  n.Measure(0)->InsertBeginingClef(nullptr, n.NewID());
  n.Measure(1)->InsertBeginingClef(nullptr, n.NewID());
  n.Staff()->RecalculateClefInfo();
  score.RemoveUselessClefs(&n.bench.m_Operator, nullptr);
  EXPECT_EQ(44094u, n.bench.m_Undo.GetLastOperation()->GetNameID());
  EXPECT_FALSE(n.Measure(1)->HasChunkType(CClefChunk::kType));
}

// The text-style commands the style dialog brackets reach the texts of every
// part: a removed style falls back to style 0, the selected texts take the
// chosen one.
TEST(ScoreOperations, TextStyleCommandsReachEveryPart) {
  NotationBench n;
  CMeasure* measures[] = {n.Measure(0), n.bench.AddPart()->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0)};
  CTextChunk* texts[2][2] = {};
  n.bench.Do([&](CScoreOperator& op) {
    for (int p = 0; p < 2; ++p)
      for (int i = 0; i < 2; ++i) {
        // In each part the first text gets style 2 and the second style 3, at positions 1000 and
        // 9000.
        texts[p][i] = CTextChunk::Create(&op, measures[p], 1000 + 8000 * i);
        texts[p][i]->SetDataDirect(CTextData(CString("t"), 2 + i));
      }
  });
  texts[1][1]->Select();
  CScore& score = n.bench.m_Score;
  // Removing style 2 sends its texts to style 0 but does not renumber the others: the unselected
  // text with style 3 still reads 3 afterwards.
  n.bench.ExpectRoundTrip("removed", [&](CScoreOperator& op) { score.RemoveTextStyle(&op, 2); });
  n.bench.ExpectRoundTrip("selected", [&](CScoreOperator& op) { score.SetTextStyleToSelectedTexts(&op, 6); });
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(0, texts[p][0]->GetData().GetStyle());
    // Only the second text of the second part was selected, so it alone changes to 6.
    EXPECT_EQ(p == 1 ? 6 : 3, texts[p][1]->GetData().GetStyle());
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
