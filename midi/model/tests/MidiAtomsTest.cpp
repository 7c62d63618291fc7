// Undoable changes of a MIDI model without a score: the division, the meter
// of a bar, bars and tracks inserted and removed with their measures,
// through an operator with an undo history.
#include <gtest/gtest.h>

#include "midi/model/atoms/COpMidiMeasureDel.h"
#include "midi/model/atoms/COpMidiSystemDel.h"
#include "midi/model/atoms/COpMidiSystemIns.h"
#include "midi/model/atoms/COpMidiTrackDel.h"
#include "midi/model/atoms/COpMidiTrackIns.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "score-model/structure/CStaff.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

struct UndoFixture : MidiFixture {
  explicit UndoFixture(int bars) : MidiFixture(bars), op(&document, &undo, &document.m_Generator) {}

  // Every bar has the tempo track's measure, in order.
  void ExpectGrid(int bars) {
    // A wrong count ends only this method, before the loop reaches for bars that do not exist; the
    // calling test goes on.
    ASSERT_EQ(part->GetNumSystems(), bars);
    CMidiTrack* tempo = part->GetTempoTrack();
    ASSERT_EQ(tempo->GetNumMeasures(), bars);
    for (int i = 0; i < bars; ++i) {
      EXPECT_EQ(Bar(i)->GetIndex(), i);
      // The link is checked from both sides: the bar must find the tempo track's measure, and that
      // measure must name the bar.
      EXPECT_EQ(Bar(i)->GetTempoMeasure(), tempo->GetMeasureAtPos(i));
      EXPECT_EQ(tempo->GetMeasureAtPos(i)->GetSystem(), Bar(i));
    }
  }

  // Must stay declared before op, which is given its address: members are built in this order and
  // destroyed in reverse.
  CUndoManager undo;
  CScoreOperator op;
};

}  // namespace

TEST(MidiAtoms, ChangingTheDivisionAddsBarsForTheContentAndUndoes) {
  UndoFixture f(2);
  // Bars are compared by ID, so the check after the undo does not depend on an old pointer.
  unsigned int secondId = f.Bar(1)->GetID();
  f.op.BeginOperation(1);
  f.midi.OpChangeDivision(&f.op, 60);
  f.op.FinishOperation();
  EXPECT_EQ(f.midi.GetDivision(), 60);
  // 960 ticks of music need four bars of 240 ticks.
  f.ExpectGrid(4);
  EXPECT_EQ(f.part->GetTotalTicks(), 960);

  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(f.midi.GetDivision(), 120);
  f.ExpectGrid(2);
  EXPECT_EQ(f.Bar(1)->GetID(), secondId);

  ASSERT_TRUE(f.undo.Redo());
  EXPECT_EQ(f.midi.GetDivision(), 60);
  f.ExpectGrid(4);

  // The division it already has records nothing.
  int before = f.undo.GetUndoStackLength();
  f.op.BeginOperation(1);
  f.midi.OpChangeDivision(&f.op, 60);
  f.op.FinishOperation();
  EXPECT_EQ(f.undo.GetUndoStackLength(), before);
}

TEST(MidiAtoms, BarsInsertedTakeTheMeterBeforeThem) {
  UndoFixture f(2);
  auto* track = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->AppendTrack(track);
  // A track appended by hand is given its measures by hand too, one for each of the two bars.
  track->AppendMeasure(new CMidiMeasure(f.midi.GenID()), nullptr);
  track->AppendMeasure(new CMidiMeasure(f.midi.GenID()), nullptr);

  f.op.BeginOperation(1);
  // The second bar becomes 3/4 before the insertion, so the new bar lies between a 4/4 and a 3/4
  // bar and shows which of the two it follows.
  ASSERT_NE(f.Bar(1)->OpChangeTimeSignature(&f.op, 3, 4), nullptr);
  CMidiSystem* inserted = CMidiSystem::OpInsert(&f.op, f.part, 1);
  f.op.FinishOperation();
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(f.part->FindSystem(inserted), 1);
  EXPECT_EQ(inserted->GetNumerator(), 4);  // the first bar's meter
  EXPECT_EQ(f.Bar(2)->GetNumerator(), 3);
  EXPECT_EQ(inserted->GetMeasureByTrack(track), track->GetMeasureAtPos(1));
  // Two 4/4 bars now come before it: 2 * 480 = 960.
  EXPECT_EQ(f.Bar(2)->GetStartTime(), 960);
  f.ExpectGrid(3);

  // The meter change and the insertion were made in one operation, so a single undo takes back
  // both.
  ASSERT_TRUE(f.undo.Undo());
  f.ExpectGrid(2);
  EXPECT_EQ(f.Bar(1)->GetNumerator(), 4);
  EXPECT_EQ(track->GetNumMeasures(), 2);
  EXPECT_EQ(f.Bar(1)->GetMeasureByTrack(track), track->GetLastMeasure());
}

TEST(MidiAtoms, BarsAndMeasuresInUseStayAndBarsAreMadeForTimes) {
  UndoFixture f(2);
  CMidiMeasure* measure = f.Bar(1)->GetTempoMeasure();
  measure->InsertEvent(new TestEvent(f.midi.GenID(), 0xFF));
  // The atoms are executed directly, without an operator, so that their refusal can be seen in the
  // return value.
  COpMidiMeasureDel measureDel(measure);
  EXPECT_FALSE(measureDel.Execute());  // its events would be lost
  COpMidiSystemDel barDel(f.Bar(1));
  EXPECT_FALSE(barDel.Execute());  // its measures would name a deleted bar
  f.ExpectGrid(2);

  // Bars made for a time come with their measures.
  f.op.BeginOperation(1);
  // With 480 ticks to a bar, 1500 lies in the bar with index 3 (1440 to 1919), so the bars 2 and 3
  // have to be made.
  CMidiSystem* made = f.part->OpCreateSystemForTime(&f.op, 1500, false);
  EXPECT_EQ(made, f.Bar(3));
  f.op.FinishOperation();
  f.ExpectGrid(4);
}

TEST(MidiStructureAtoms, ARemovedTrackComesBackInPlaceWithItsNameMeasuresAndEvents) {
  UndoFixture f(2);
  f.op.BeginOperation(1);
  CMidiTrack* strings = CMidiTrack::OpInsert(&f.op, f.part, 1, "Strings");
  CMidiTrack* brass = CMidiTrack::OpInsert(&f.op, f.part, 2, "Brass");
  f.op.FinishOperation();
  ASSERT_NE(strings, nullptr);
  ASSERT_NE(brass, nullptr);
  EXPECT_EQ(strings->GetNumMeasures(), 2);
  EXPECT_EQ(strings->GetName(), "Strings");
  // The IDs are noted before the removal, and the track is looked up by ID afterwards, so the old
  // pointer is not used again.
  unsigned int stringsId = strings->GetID();
  unsigned int measureId = strings->GetMeasureAtPos(1)->GetID();
  unsigned int eventId = f.midi.GenID();
  // This event goes in without the operator, so the history has no record of it. It can only come
  // back if the removal itself keeps the track's content.
  strings->GetMeasureAtPos(1)->InsertEvent(new TestEvent(eventId, 0xFF, 30));
  int brassNumber = brass->GetAbsTrackNo();

  f.op.BeginOperation(1);
  strings->OpRemove(&f.op);
  f.op.FinishOperation();
  EXPECT_EQ(f.part->FindTrackByID(stringsId), -1);
  // With "Strings" gone, "Brass" moves up from index 2 to 1; the undo must give it back its
  // earlier track number as well.
  EXPECT_EQ(f.part->FindTrack(brass), 1);

  ASSERT_TRUE(f.undo.Undo());
  ASSERT_EQ(f.part->FindTrackByID(stringsId), 1);
  CMidiTrack* back = f.part->GetTrack(1);
  EXPECT_EQ(back->GetName(), "Strings");
  ASSERT_EQ(back->GetNumMeasures(), 2);
  EXPECT_EQ(back->GetMeasureAtPos(1)->GetID(), measureId);
  EXPECT_EQ(back->GetMeasureAtPos(1)->GetSystem(), f.Bar(1));
  EXPECT_NE(back->GetMeasureAtPos(1)->GetEventByID(eventId), nullptr);
  EXPECT_EQ(brass->GetAbsTrackNo(), brassNumber);
}

TEST(MidiStructureAtoms, ARemovedBarComesBackWithItsMeterAndTimes) {
  UndoFixture f(3);
  f.op.BeginOperation(1);
  f.Bar(1)->OpChangeTimeSignature(&f.op, 3, 4);
  f.Bar(2)->OpChangeTimeSignature(&f.op, 4, 4);
  f.op.FinishOperation();
  unsigned int id = f.Bar(1)->GetID();
  // The 4/4 bar has 480 ticks and the 3/4 bar 3 * 120 = 360, so the third starts at 840.
  EXPECT_EQ(f.Bar(2)->GetStartTime(), 480 + 360);

  f.op.BeginOperation(1);
  f.Bar(1)->OpRemove(&f.op);
  f.op.FinishOperation();
  f.ExpectGrid(2);
  // The bar that followed closes up and now starts where the removed one did.
  EXPECT_EQ(f.Bar(1)->GetStartTime(), 480);

  ASSERT_TRUE(f.undo.Undo());
  f.ExpectGrid(3);
  EXPECT_EQ(f.Bar(1)->GetID(), id);
  EXPECT_EQ(f.Bar(1)->GetSignature(), (CMidiTimeSignatureData{3, 4, 120, 8}));
  EXPECT_NE(f.Bar(1)->GetSignatureEvent(), nullptr);
  EXPECT_EQ(f.Bar(2)->GetStartTime(), 480 + 360);
}

TEST(MidiStructureAtoms, InsertionsAtAnIndexOutsideThePartFail) {
  UndoFixture f(2);
  auto* track = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->AppendTrack(track);
  struct Case {
    const char* what;
    int index;
    bool done;
  };
  // The part has two bars, so index 2 equals the count and appends, while 3 would leave a gap.
  // Each case has its own fixture, since a successful insertion changes the count.
  for (const Case& c : std::vector<Case>{{"before the first", -1, false}, {"at the end", 2, true}, {"past the end", 3, false}}) {
    UndoFixture g(2);
    COpMidiSystemIns bar(g.part, g.midi.GenID(), c.index);
    EXPECT_EQ(bar.Execute(), c.done) << c.what;
    EXPECT_EQ(g.part->GetNumSystems(), c.done ? 3 : 2) << c.what;
  }
  // The tempo track and the appended one make two tracks, so the same three indexes apply here.
  for (const Case& c : std::vector<Case>{{"before the first", -1, false}, {"at the end", 2, true}, {"past the end", 3, false}}) {
    int tracks = f.part->GetNumTracks(false);
    unsigned int id = f.midi.GenID();
    COpMidiTrackIns insertion(f.part, id, c.index, "New");
    EXPECT_EQ(insertion.Execute(), c.done) << c.what;
    EXPECT_EQ(f.part->GetNumTracks(false), tracks + (c.done ? 1 : 0)) << c.what;
    if (c.done) {
      // The inserted track is taken out again because the cases share one part. With three tracks,
      // index 3 would be the end and the last case would succeed.
      COpMidiTrackDel removal(f.part->GetTrack(static_cast<unsigned int>(f.part->FindTrackByID(id))));
      EXPECT_TRUE(removal.Execute());
    }
  }
}

TEST(MidiStructureAtoms, ATrackWithoutStaffIsNamedByItsFirstTrackNameEvent) {
  UndoFixture f(1);
  f.op.BeginOperation(1);
  CMidiTrack* track = CMidiTrack::OpInsert(&f.op, f.part, 1, "");
  f.op.FinishOperation();
  ASSERT_NE(track, nullptr);
  f.op.BeginOperation(1);
  track->OpSetName(&f.op, "Lead");
  f.op.FinishOperation();
  EXPECT_EQ(track->GetName(), "Lead");
  EXPECT_EQ(track->GetFirstMeasure()->GetNumEvents(), 2);  // the name and the end of track
  f.op.BeginOperation(1);
  // A second name changes the event that is already there, so the measure still holds two events.
  track->OpSetName(&f.op, "Solo");
  f.op.FinishOperation();
  EXPECT_EQ(track->GetName(), "Solo");
  EXPECT_EQ(track->GetFirstMeasure()->GetNumEvents(), 2);
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(track->GetName(), "Lead");
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(track->GetName(), "");
}

TEST(MidiStructureAtoms, ATrackWithAStaffIsNamedThroughItsStaff) {
  UndoFixture f(1);
  CMidiTrack* track = CMidiTrack::OpInsert(&f.op, f.part, 1, "");
  ASSERT_NE(track, nullptr);
  CStaff staff(f.midi.GenID());
  track->SetCorrespondingStaff(&staff);
  // An operator without history changes the staff at once.
  CScoreOperator direct(&f.document, nullptr, &f.document.m_Generator);
  track->OpSetName(&direct, "Cello");
  EXPECT_EQ(staff.GetOwnStaffName(), "Cello");
  EXPECT_EQ(staff.GetOwnNameAbbr(), "Cello");
  EXPECT_EQ(track->GetName(), "Cello");
  EXPECT_EQ(track->GetNextEvent(nullptr, 0xFF, 0x03), nullptr) << "no track-name event of the track's own";
  // The staff was declared after the fixture and is destroyed before it, so the track must let go
  // of it here or it would keep a dangling pointer.
  track->SetCorrespondingStaff(nullptr);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
