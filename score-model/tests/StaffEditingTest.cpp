// Whole-staff operations: ossia staves made on demand, removing and clearing
// a staff together with its ossias, and showing or hiding its measures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/elements/COssiaChunkData.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Each test gets a fresh fixture from GoogleTest, so edits made in one test never reach another.
// Staves are looked up by their current index: making an ossia above staff 0 moves the normal
// staff to index 1, so a test has to count again after such an edit.
class StaffEditing : public ::testing::Test {
 protected:
  // Two normal staves by two bars.
  void SetUp() override {
    // The grid is extended by one system and one staff first; CreateMissingMeasures comes last,
    // when both the new column and the new row are there to be filled.
    grid = bench.Grid();
    grid->InsertNewSystem(1, 1000, 1);
    grid->InsertNewStaff(0u, 0, 1);
    grid->CreateMissingMeasures(1);
  }
  CStaff* Staff(int i) const { return grid->GetStaffRef(i); }

  EditBench bench;
  CSystemManager* grid = nullptr;
};

// An ossia index is accepted when it names an existing ossia, which is then returned, or the next
// free one, which is then made. The type tells the kinds apart: 0 is a normal staff, 1 an ossia
// above, 2 an ossia below.
TEST_F(StaffEditing, OssiasAreMadeNextToTheStaffOnlyAtTheNextFreeIndex) {
  CStaff* normal = Staff(0);
  // The distance is set through bar 0 alone, yet the ossia's bar 1 is expected to carry it further
  // down. So a new ossia staff takes this value from the first measure and not bar by bar.
  normal->GetMeasure(0)->SetFavouriteMeasureParamDirect(MEASURE_TOP_DISTANCE, 1234);
  CStaff* above = nullptr;
  CStaff* below = nullptr;
  bench.ExpectRoundTrip("ossias", [&](CScoreOperator& op) {
    // With no top ossia yet, 0 is the next free index, so asking for 1 gives null and must leave
    // nothing behind in the recorded action.
    EXPECT_EQ(nullptr, normal->GetCreateTopOssia(&op, 1, normal)) << "beyond the next free index";
    above = normal->GetCreateTopOssia(&op, 0, normal);
    below = normal->GetCreateBottomOssia(&op, 0, normal);
  });
  // Two staves plus two ossias make four. The order is now: ossia above at 0, its normal staff at
  // 1, ossia below at 2, the second normal staff at 3. The pointers are taken again by these
  // indices after the round trip.
  ASSERT_EQ(4, grid->GetNumOfStaffs());
  above = Staff(0);
  below = Staff(2);
  EXPECT_EQ(1, above->GetStaffType());
  EXPECT_EQ(normal, Staff(1));
  EXPECT_EQ(2, below->GetStaffType());
  EXPECT_EQ(2, above->GetNumOfMeasures());
  EXPECT_EQ(1234, above->GetMeasure(1)->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE));
  // Looking up an existing ossia works with a null third argument, and it must return the same
  // staff instead of stacking a second one on top.
  EXPECT_EQ(above, normal->GetCreateTopOssia(&bench.m_Operator, 0, nullptr)) << "the existing one";
  EXPECT_EQ(nullptr, above->GetCreateTopOssia(&bench.m_Operator, 0, nullptr)) << "an ossia has none";
  EXPECT_TRUE(normal->IsUsefull());
  EXPECT_FALSE(above->IsUsefull()) << "an ossia without ossia content";
}

// Asking one measure for its ossia makes a whole ossia staff, and the result is that staff's
// measure in the same bar. GetTopOssia, by contrast, only looks and gives null while there is
// none.
TEST_F(StaffEditing, AMeasureFindsOrMakesItsCounterpartOnTheOssiaStaves) {
  CMeasure* second = Staff(0)->GetMeasure(1);
  EXPECT_EQ(nullptr, second->GetTopOssia(0));
  CMeasure* top = nullptr;
  bench.Do([&](CScoreOperator& op) { top = second->GetCreateTopOssia(&op, 0); });
  ASSERT_NE(nullptr, top);
  // The new staff took index 0, so the normal staff is now found at 1. The pointer `second` still
  // belongs to that normal staff.
  CStaff* normal = Staff(1);
  EXPECT_EQ(Staff(0)->GetStaffType(), 1);
  EXPECT_EQ(top, Staff(0)->GetMeasure(1));
  EXPECT_EQ(top, normal->GetMeasure(1)->GetTopOssia(0));
  // The two sides are counted apart: the ossia above must not show up in the bottom count or the
  // bottom lookup.
  EXPECT_EQ(1, normal->GetMeasure(1)->GetTopOssiasCount());
  EXPECT_EQ(0, normal->GetMeasure(1)->GetBottomOssiasCount());
  EXPECT_EQ(nullptr, normal->GetMeasure(1)->GetBottomOssia(0));
  EXPECT_EQ(top, normal->GetMeasure(1)->GetCreateTopOssia(&bench.m_Operator, 0)) << "the existing one";
  // Two normal staves and one ossia: the repeated request just above added no further staff.
  EXPECT_EQ(3, grid->GetNumOfStaffs());
}

// The edits are called on the normal staff at index 1, and the ossia at index 0 has to follow. The
// second normal staff at index 2 shows that the effect stops there.
TEST_F(StaffEditing, RemovingOrClearingAStaffTakesItsTopOssiaToo) {
  bench.Do([&](CScoreOperator& op) { Staff(0)->GetCreateTopOssia(&op, 0, Staff(0)); });
  ASSERT_EQ(3, grid->GetNumOfStaffs());
  ASSERT_EQ(1, Staff(0)->GetStaffType());
  // A recognisable value set without an operator before the edits; the end of the test looks for
  // it after the removal is undone.
  Staff(1)->SetBracketing(0x307);
  bench.ExpectRoundTrip("cleared", [&](CScoreOperator& op) { Staff(1)->RemoveAllChunkAndHideMeasures(&op); });
  EXPECT_FALSE(Staff(0)->HasShouldBeVisibleMeasure());
  EXPECT_FALSE(Staff(1)->HasShouldBeVisibleMeasure());
  EXPECT_TRUE(Staff(2)->HasShouldBeVisibleMeasure());
  // Takes the clearing back, so that the removal starts from a staff and an ossia which still have
  // their contents and visible measures.
  ASSERT_TRUE(bench.m_Undo.Undo());
  bench.ExpectRoundTrip("removed", [&](CScoreOperator& op) { Staff(1)->Remove(&op); });
  // Of three staves the normal one and its ossia are gone. The one left has type 0, which rules
  // out an ossia remaining without its staff.
  ASSERT_EQ(1, grid->GetNumOfStaffs());
  EXPECT_EQ(0, Staff(0)->GetStaffType());
  EXPECT_TRUE(grid->IsConsistent());
  ASSERT_TRUE(bench.m_Undo.Undo());
  ASSERT_EQ(3, grid->GetNumOfStaffs());
  EXPECT_EQ(0x307u, Staff(1)->GetBracketing()) << "undo restores the bracketing";
}

// Ranges are given by first and last bar. Both bars are hidden first, so a visible bar afterwards
// can only come from ShowMeasures.
TEST_F(StaffEditing, MeasuresAreShownAndHiddenOverARange) {
  bench.Do([&](CScoreOperator& op) { Staff(1)->HideAllMeasures(&op); });
  EXPECT_FALSE(Staff(1)->HasShouldBeVisibleMeasure());
  // The range 1 to 7 runs past the last bar, which is 1. The surplus is ignored, bar 1 is shown,
  // and bar 0, lying before the range, stays hidden.
  bench.ExpectRoundTrip("shown", [&](CScoreOperator& op) { Staff(1)->ShowMeasures(&op, 1, 7, false); });
  EXPECT_FALSE(Staff(1)->GetMeasure(0)->IsShown());
  EXPECT_TRUE(Staff(1)->GetMeasure(1)->IsShown());
  // The third distance, 700, is the line distance. It is read from bar 0, which is still hidden,
  // so the distances reach hidden measures as well.
  bench.ExpectRoundTrip("distances", [&](CScoreOperator& op) { Staff(1)->SetDistances(&op, 100, 200, 700); });
  EXPECT_EQ(700, Staff(1)->GetMeasure(0)->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));
  // This setter takes no operator and is not wrapped in an action, unlike the calls above; the
  // value must still arrive in the last bar.
  Staff(1)->SetMeasuresBottomDistance(321);
  EXPECT_EQ(321, Staff(1)->GetMeasure(1)->GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE));
}

// Settling an ossia staff has two outcomes, tried one after the other: with a stretch on it the
// staff stays and its measures are sorted into shown and hidden, without one the whole staff goes.
TEST_F(StaffEditing, AnOssiaStaffKeepsTheMeasuresItsOssiaTouchesAndGoesWithoutOne) {
  CStaff* ossia = nullptr;
  bench.Do([&](CScoreOperator& op) { ossia = Staff(0)->GetCreateTopOssia(&op, 0, Staff(0)); });
  ASSERT_EQ(ossia, Staff(0));
  CMeasure* touched = ossia->GetMeasure(0);
  CMeasure* other = ossia->GetMeasure(1);
  COssiaChunkData* stretch = nullptr;
  // The visibility starts out the wrong way round: the touched bar is hidden and the other one
  // shown, so settling has to change both. The other bar also gets a clef and a text, to show
  // which of them survives. The stretch begins and ends in the touched bar.
  bench.Do([&](CScoreOperator& op) {
    touched->Show(&op, false);
    other->Show(&op, true);
    CClefChunk::InsertClef(&op, other, 0, op.GetNewID());
    CTextChunk::Create(&op, other, 9000);
    stretch = COssiaChunkData::Create(&op, touched, 0, touched, 32767);
  });
  ASSERT_NE(nullptr, stretch);
  // The staff's long symbols are checked after each change to the stretch and before
  // RemoveEmptyOssias runs; the same order is kept again below when the stretch is removed.
  ossia->CheckLongSymbols();
  EXPECT_TRUE(Staff(1)->ManageOssiaStaff(&bench.m_Operator)) << "a normal staff";
  bench.ExpectRoundTrip("settled", [&](CScoreOperator& op) { grid->RemoveEmptyOssias(&op); });
  ASSERT_EQ(3, grid->GetNumOfStaffs()) << "the ossia stays";
  EXPECT_TRUE(touched->IsShown());
  EXPECT_FALSE(other->IsShown());
  // Two chunks were put into this bar. The text is dropped as content outside the stretch, while
  // the clef is kept, so the count is 1.
  EXPECT_EQ(1, other->GetNumOfChunks()) << "only the clef is left";
  EXPECT_TRUE(other->HasChunkType(CClefChunk::kType));

  // With its one stretch removed, the ossia staff has no reason to stay. Settling now takes the
  // count from three staves to two, and index 0 is a normal staff again.
  bench.Do([&](CScoreOperator& op) { stretch->Remove(&op, nullptr); });
  ossia->CheckLongSymbols();
  bench.ExpectRoundTrip("removed", [&](CScoreOperator& op) { grid->RemoveEmptyOssias(&op); });
  ASSERT_EQ(2, grid->GetNumOfStaffs());
  EXPECT_EQ(0, Staff(0)->GetStaffType());
  EXPECT_TRUE(grid->IsConsistent());
}

// The last argument of ShowMeasures asks for a whole rest in the measures it shows. The range 0 to
// 0 covers exactly one bar because both ends are included, so bar 1 gets neither visibility nor a
// rest.
TEST_F(StaffEditing, ShownMeasuresMayGetAWholeRest) {
  bench.Do([&](CScoreOperator& op) { Staff(1)->HideAllMeasures(&op); });
  bench.ExpectRoundTrip("with rests", [&](CScoreOperator& op) { Staff(1)->ShowMeasures(&op, 0, 0, true); });
  EXPECT_NE(nullptr, Staff(1)->GetMeasure(0)->GetFullRest());
  EXPECT_FALSE(Staff(1)->GetMeasure(1)->IsShown());
  EXPECT_EQ(nullptr, Staff(1)->GetMeasure(1)->GetFullRest());
}

// Both clefs are inserted the same way and keep the type they are made with, so the one in bar 1
// changes nothing and is the one to go.
TEST_F(StaffEditing, ClefsThatRepeatTheClefInForceGo) {
  bench.Do([&](CScoreOperator& op) {
    CClefChunk::InsertClef(&op, Staff(0)->GetMeasure(0), 0, op.GetNewID());
    CClefChunk::InsertClef(&op, Staff(0)->GetMeasure(1), 0, op.GetNewID());
  });
  bench.ExpectRoundTrip("useless clefs", [&](CScoreOperator& op) { Staff(0)->RemoveUselessClefs(&op); });
  EXPECT_TRUE(Staff(0)->GetMeasure(0)->HasChunkType(CClefChunk::kType));
  EXPECT_FALSE(Staff(0)->GetMeasure(1)->HasChunkType(CClefChunk::kType));
  EXPECT_TRUE(Staff(0)->IsClefRecalculation()) << "the recalculation is on again";
  // This compares pointers, not clef types: bar 1 must refer to the very clef chunk that stands in
  // bar 0.
  EXPECT_EQ(Staff(0)->GetMeasure(0)->GetBeginingClef(), Staff(0)->GetMeasure(1)->GetBeginingClef());
}

// A mark inside bar 0 is in force at the end of that bar and therefore at the start of the next.
// The hand-over stays within one staff.
TEST_F(StaffEditing, TheDynamicMarkInForcePassesFromMeasureToMeasure) {
  CDynaSymbolChunk* mark = nullptr;
  bench.Do([&](CScoreOperator& op) { mark = CDynaSymbolChunk::Create(&op, Staff(0)->GetMeasure(0), 3, 4000); });
  ASSERT_NE(nullptr, mark);
  // Inserting the mark has already passed it on, so the information is wiped first. Otherwise the
  // checks below would hold even if RecalculateDynamicsInfo did nothing.
  Staff(0)->RemoveDynamicsInfo();
  EXPECT_EQ(nullptr, Staff(0)->GetMeasure(1)->GetBeginingDynamics());
  Staff(0)->RecalculateDynamicsInfo();
  EXPECT_EQ(mark, Staff(0)->GetMeasure(0)->GetEndingDynamics());
  EXPECT_EQ(mark, Staff(0)->GetMeasure(1)->GetBeginingDynamics());
  EXPECT_EQ(nullptr, Staff(1)->GetMeasure(1)->GetBeginingDynamics()) << "another staff";
}

// No recalculation is called here: inserting, loading and undoing must each bring the hand-over up
// to date by themselves.
TEST_F(StaffEditing, InsertingRemovingAndLoadingADynamicMarkPassItOn) {
  CDynaSymbolChunk* mark = nullptr;
  bench.Do([&](CScoreOperator& op) { mark = CDynaSymbolChunk::Create(&op, Staff(0)->GetMeasure(0), 3, 4000); });
  ASSERT_NE(nullptr, mark);
  EXPECT_EQ(mark, Staff(0)->GetMeasure(1)->GetBeginingDynamics()) << "inserted";
  ReloadedScore reloaded(ScoreFileBytes(bench.m_Score));
  ASSERT_TRUE(reloaded.ok);
  // The loaded score has its own chunks, so its mark cannot equal the pointer `mark`; that bar 1
  // has one at all is what counts.
  EXPECT_NE(nullptr, reloaded.Staff(0)->GetMeasure(1)->GetBeginingDynamics()) << "loaded";
  ASSERT_TRUE(bench.m_Undo.Undo());
  EXPECT_EQ(nullptr, Staff(0)->GetMeasure(1)->GetBeginingDynamics()) << "removed";
}

// A slur from an empty first bar into an empty last bar: both of its ends
// are drawn in to the bar that holds the notes.
TEST(StaffTrimming, SpannersAreTrimmedFromBothEndsUpToTheFirstMeasureWithNotes) {
  // The notes stand in bar 1 of three, and the slur spans bars 0 to 2. After trimming, the start
  // has moved forward by one bar and the end back by one, so both lie in bar 1.
  NotationBench n;
  n.Chord(1, 8000, QVF_QUARTER, {4});
  n.Chord(1, 16000, QVF_QUARTER, {4});
  CSlurChunkData* slur = nullptr;
  n.bench.Do([&](CScoreOperator& op) { slur = CSlurChunkData::Create(&op, n.Measure(0), 1000, n.Measure(2), 20000); });
  ASSERT_NE(nullptr, slur);
  n.bench.ExpectRoundTrip("trimmed", [&](CScoreOperator& op) { n.Staff()->TrimLongSymbols(&op, nullptr); });
  EXPECT_EQ(n.Measure(1), slur->GetStartEnd()->GetMeasure());
  EXPECT_EQ(n.Measure(1), slur->GetEndEnd()->GetMeasure());
}

// What the clefs' and the dynamics' set-up leave in each measure and event.
struct ClefsAndDynamics {
  // The chunks are held as plain pointers, so two snapshots are equal only if they refer to the
  // same chunk objects. A snapshot is of use only while the staff's chunks live.
  struct Bar {
    CClefChunk* beginClef;
    CClefChunk* endClef;
    CDynaSymbolChunk* beginDynamics;
    CDynaSymbolChunk* endDynamics;
    bool operator==(const Bar&) const = default;
  };
  struct Event {
    CClefChunk* clef;
    CDynaSymbolChunk* dynamics;
    CAccidentalModifiers before;
    CAccidentalModifiers after;
    bool operator==(const Event&) const = default;
  };
  std::vector<Bar> bars;
  // Events of all bars follow one another in a single list. With four events a bar, the event at
  // position p of bar b has the index 4 * b + p / 2000.
  std::vector<Event> events;
  // Each clef's and dynamic mark's governed events and measures, in their
  // lists' order.
  std::vector<std::vector<const void*>> marks;
  bool operator==(const ClefsAndDynamics&) const = default;

  // Walks the staff once in bar order and list order, so two snapshots of an unchanged staff line
  // up entry by entry. Chunks of other types are passed over.
  static ClefsAndDynamics Of(const CStaff* staff) {
    ClefsAndDynamics seen;
    for (int i = 0; i < staff->GetNumOfMeasures(); ++i) {
      const CMeasure* measure = staff->GetMeasure(i);
      seen.bars.push_back({measure->GetBeginingClef(), measure->GetEndingClef(), measure->GetBeginingDynamics(),
                           measure->GetEndingDynamics()});
      for (CMeasureChunk* chunk : measure->GetChunks())
        if (chunk->GetType() == CVerticalEventChunk::kType) {
          auto* event = static_cast<CVerticalEventChunk*>(chunk);
          seen.events.push_back(
              {event->GetOwnClef(), event->GetDyna(), event->GetAccidentalsBefore(), event->GetAccidentalsAfter()});
        } else if (chunk->GetType() == CClefChunk::kType) {
          auto* clef = static_cast<CClefChunk*>(chunk);
          // One entry is added per clef even if it governs nothing, so a clef that lost its lists
          // still shows up as a difference. Events and measures share the entry as untyped
          // pointers, since only their identity is compared.
          std::vector<const void*>& mark = seen.marks.emplace_back();
          mark.insert(mark.end(), clef->GetGovernedEvents().begin(), clef->GetGovernedEvents().end());
          for (const bool ending : {false, true})
            mark.insert(mark.end(), clef->GetReferencedMeasures(ending).begin(), clef->GetReferencedMeasures(ending).end());
        } else if (chunk->GetType() == CDynaSymbolChunk::kType) {
          auto* dynamics = static_cast<CDynaSymbolChunk*>(chunk);
          std::vector<const void*>& mark = seen.marks.emplace_back();
          mark.insert(mark.end(), dynamics->GetGovernedEvents().begin(), dynamics->GetGovernedEvents().end());
          for (const bool ending : {false, true})
            for (CMeasure* measure : dynamics->GetReferencedMeasures(ending)) mark.push_back(measure);
        }
    }
    return seen;
  }
};

// The staff's finish sets up the clefs (or, with their recalculation off,
// only the events' clefs and accidentals) and the dynamics in one walk over
// the measures: the same as the clefs' recalculation and then the
// dynamics', with a clef and a dynamic mark in the middle of a bar, a key
// signature and an accidental carried on within the bar, and a bar whose
// list holds a clef at position 0 behind events (as a damaged file's may):
// that clef begins the bar, and the events ahead of it read it for their
// accidentals.
TEST(StaffFinish, ClefsAndDynamicsSetUpInOneWalkAsInTwo) {
  // The whole score is built anew for each setting, because the first pass leaves its set-up in
  // the chunks.
  for (const bool recalculation : {true, false}) {
    SCOPED_TRACE(recalculation ? "clef recalculation on" : "clef recalculation off");
    NotationBench n;
    CStaff* staff = n.Staff();
    n.Measure(0)->InsertBeginingClef(nullptr, n.NewID());
    CKeySignatureChunk* key = CKeySignatureChunk::InsertKeySignature(nullptr, n.NewID(), n.Measure(0));
    ASSERT_NE(nullptr, key);
    key->Set(1, KEY_SHARPS, false);
    CClefChunk* bass = nullptr;
    CDynaSymbolChunk* first = nullptr;
    CDynaSymbolChunk* second = nullptr;
    n.bench.Do([&](CScoreOperator& op) {
      // Inside the action a failed insertion is merely skipped; the assertions after the action
      // then report it instead of a null pointer being used here.
      bass = CClefChunk::InsertClef(&op, n.Measure(0), 2000, n.NewID());
      if (bass != nullptr) bass->SetClefType(&op, CLEF_BASS);
      first = CDynaSymbolChunk::Create(&op, n.Measure(0), 3, 4000);
      second = CDynaSymbolChunk::Create(&op, n.Measure(2), 5, 0);
    });
    ASSERT_NE(nullptr, bass);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Events at 0, 2000, 4000 and 6000 in three bars make twelve. The first in each bar carries a
    // sharp and the later ones on the same line carry none, so the sharp has to be carried on.
    for (int bar = 0; bar < 3; ++bar)
      for (int pos = 0; pos < 8000; pos += 2000) n.AddNote(n.Chord(bar, pos, QVF_QUARTER, {}), 3, pos == 0 ? ACC_SHARP : ACC_NONE);
    CClefChunk* alto = nullptr;
    n.bench.Do([&](CScoreOperator& op) {
      alto = CClefChunk::InsertClef(&op, n.Measure(2), 5000, n.NewID());
      if (alto != nullptr) alto->SetClefType(&op, CLEF_ALTO);
    });
    ASSERT_NE(nullptr, alto);
    // Moved without the list's sort: it stays behind bar 2's first events.
    alto->CMeasureChunk::SetLogicalPos(0);
    // The list must still begin with something else, or the case of a position-0 clef standing
    // behind events would not be tested.
    ASSERT_NE(alto, n.Measure(2)->GetChunks().front());
    staff->SetClefRecalculation(recalculation);

    if (recalculation)
      staff->RecalculateClefInfo();
    else
      staff->SetupClefAndSignaturesInVEs();
    staff->RecalculateDynamicsInfo();
    const ClefsAndDynamics twoWalks = ClefsAndDynamics::Of(staff);
    // Not a trivial state: the mid-bar clef and marks govern what follows.
    ASSERT_EQ(12u, twoWalks.events.size());
    // Event 1 is at 2000, where the bass clef stands. Event 2 is at 4000, where the first mark
    // stands, and event 7, the last of bar 1, is still under it. Event 8 opens bar 2, where the
    // second mark takes over.
    EXPECT_EQ(bass, twoWalks.events[1].clef);
    EXPECT_EQ(first, twoWalks.events[2].dynamics);
    EXPECT_EQ(first, twoWalks.bars[1].beginDynamics);
    EXPECT_EQ(first, twoWalks.events[7].dynamics);
    EXPECT_EQ(second, twoWalks.events[8].dynamics);
    EXPECT_EQ(bass, twoWalks.bars[1].beginClef);
    EXPECT_FALSE(twoWalks.events[0].before == twoWalks.events[0].after) << "the sharp carries on in the bar";
    if (recalculation) EXPECT_EQ(alto, twoWalks.bars[2].beginClef);

    // Everything the walk sets, cleared, then set up again in one walk.
    staff->RemoveDynamicsInfo();
    // With the recalculation off, the walk does not set the measures' clefs. Clearing them then
    // would leave them empty and make the comparison fail.
    if (recalculation) staff->RemoveClefsInfo();
    // The events' own fields are emptied by hand. If the old values stayed, the comparison below
    // would pass even when the walk had skipped an event.
    for (int bar = 0; bar < 3; ++bar)
      for (CMeasureChunk* chunk : n.Measure(bar)->GetChunks())
        if (chunk->GetType() == CVerticalEventChunk::kType) {
          auto* event = static_cast<CVerticalEventChunk*>(chunk);
          event->SetClef(nullptr);
          event->SetDyna(nullptr);
          event->GetAccidentalsBefore() = CAccidentalModifiers();
          event->GetAccidentalsAfter() = CAccidentalModifiers();
        }
    staff->SetupClefsAndDynamicsInOneWalk();
    EXPECT_TRUE(twoWalks == ClefsAndDynamics::Of(staff));
  }
}


// The load finds the staff's track-name chunk during its walk over the
// measures' chunks: the first one in bar order takes the staff's name, the
// others stay as they are, and a staff without one gets it in its first bar.
TEST(StaffNameOnLoad, TheFirstTrackNameInBarOrderTakesTheStaffsName) {
  // One meta event to put into the score before saving: its bar, its type and its text.
  struct Placed {
    int bar;
    int metaType;
    const char* text;
  };
  // In the cases below the placed texts differ from the staff's name, so "Flute" in a bar means
  // that the name was written there. With "One" in bar 1 and "Two" in bar 2, the first becomes
  // "Flute" and "Two" stays. The type 6 event is no track name and must be passed over.
  struct Case {
    const char* what;
    std::vector<Placed> placed;
    // The texts of the track names found after the load, bar by bar.
    std::vector<std::vector<std::string>> names;
  } cases[] = {
      {"none", {}, {{"Flute"}, {}, {}}},
      {"in the last bar only", {{2, META_TRACK_NAME, "Old"}}, {{}, {}, {"Flute"}}},
      {"behind a marker", {{0, 6, "A"}, {1, META_TRACK_NAME, "Old"}}, {{}, {"Flute"}, {}}},
      {"two", {{1, META_TRACK_NAME, "One"}, {2, META_TRACK_NAME, "Two"}}, {{}, {"Flute"}, {"Two"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NotationBench n;
    n.Staff()->SetNameDirect(CString("Flute"));
    for (const Placed& p : c.placed)
      ASSERT_NE(nullptr, CMetaEvChunk::CreateText(nullptr, n.Measure(p.bar), n.NewID(), p.metaType, 0, CString(p.text)));
    ReloadedScore loaded(ScoreFileBytes(n.bench.m_Score));
    ASSERT_TRUE(loaded.ok);
    // Each bar of this score is a system of its own, so the bar number selects the system and the
    // staff is measure 0 in it.
    CSystemManager* grid = loaded.score.GetPart(0)->GetSystemManager();
    // Three lists exist from the start, so a bar without a track name compares as an empty list
    // and not as a missing one.
    std::vector<std::vector<std::string>> names(3);
    for (int bar = 0; bar < 3; ++bar)
      for (CMeasureChunk* chunk : grid->GetSystemRef(bar)->GetMeasureRef(0)->GetChunks())
        if (auto* meta = dynamic_cast<CMetaEvChunk*>(chunk); meta != nullptr && meta->GetMetaType() == META_TRACK_NAME)
          names[bar].emplace_back(meta->GetTextData().GetString());
    EXPECT_EQ(c.names, names);
    // Besides the texts, the loaded staff must also hold a pointer to the chunk that took its
    // name.
    ASSERT_NE(nullptr, loaded.Staff()->GetNameChunk());
    EXPECT_EQ(CString("Flute"), loaded.Staff()->GetNameChunk()->GetTextData());
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
