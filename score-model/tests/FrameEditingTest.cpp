// Editing the score's frame through the score operator: the score's tempo
// and parameters, a part's header, templates and scale, a bar's layout
// parameters and width, staves, bars, parts and swapped measures. Each edit
// is checked by its round trip through the undo history (AtomRoundTrip.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/CMultiOperation.h"
#include "score-model/atoms/COpClefIns.h"
#include "score-model/atoms/COpPartDel.h"
#include "score-model/atoms/COpPartIns.h"
#include "score-model/atoms/COpStaffDel.h"
#include "score-model/atoms/COpStaffIns.h"
#include "score-model/atoms/COpSwapMeasures.h"
#include "score-model/atoms/COpSystemDel.h"
#include "score-model/atoms/COpSystemIns.h"
#include "score-model/atoms/COpSystemResize.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class FrameEditing : public ::testing::Test {
 protected:
  // A part of two staves and three bars with their measures.
  void SetUp() override {
    // The bench's grid starts with bar 0 on staff 0, so the new bars go in at 1 and 2 and the new
    // staff at 1.
    grid = bench.Grid();
    grid->InsertNewSystem(1, 1000, BarlineType(1));
    grid->InsertNewSystem(2, 1200, BarlineType(1));
    grid->InsertNewStaff(0u, 0, 1);
    // A staff inserted this way has no measures yet. It is filled after both bars are in place, so
    // that staff 1 has a measure in all three.
    grid->CreateMissingMeasures(1);
  }
  CSystem* Bar(int i) const { return grid->GetSystemRef(static_cast<unsigned long>(i)); }
  CStaff* Staff(int i) const { return grid->GetStaffRef(i); }

  EditBench bench;
  CSystemManager* grid = nullptr;
};

// The clefs in force in every measure of a grid, staff by staff: the
// beginning and the ending clef of each, as its type and the bar and staff
// of the measure that holds it ("-" for none).
std::string ClefsInForce(CSystemManager* grid) {
  // Names a clef by type and place instead of by pointer, so that texts from two separate scores
  // can be compared. The place may be an earlier bar than the one being listed, since a clef stays
  // in force until the next one. A clef without a measure, bar or staff shows -1 there.
  auto where = [](const CClefChunk* clef) {
    if (clef == nullptr) return std::string("-");
    const CMeasure* home = clef->GetMeasure();
    return std::to_string(clef->GetClefType()) + " of bar " +
           std::to_string(home != nullptr && home->GetSystem() != nullptr ? home->GetSystem()->GetIndex() : -1) +
           " staff " + std::to_string(home != nullptr && home->GetStaff() != nullptr ? home->GetStaff()->GetIndex() : -1);
  };
  std::string text;
  for (int staff = 0; staff < grid->GetNumOfStaffs(); ++staff)
    for (int bar = 0; bar < grid->GetNumOfSystems(); ++bar) {
      const CMeasure* measure = grid->GetSystemRef(static_cast<unsigned long>(bar))->GetMeasureRef(staff);
      text += "staff " + std::to_string(staff) + " bar " + std::to_string(bar) + ": ";
      // A missing measure gets a text of its own, so a gap in one grid shows up as a difference
      // instead of a null access.
      text += measure == nullptr ? "no measure\n"
                                 : where(measure->GetBeginingClef()) + " / " + where(measure->GetEndingClef()) + "\n";
    }
  return text;
}

// What a fresh set-up of the staves gives: the clefs in force of a copy of
// the score saved and loaded again.
std::string ClefsInForceOfAReloadedCopy(EditBench& bench) {
  EditTestDocument document;
  CScore copy;
  document.m_pScore = &copy;
  // EXPECT is used because ASSERT works only in functions returning void. If loading leaves the
  // copy without parts, the text "no part" makes the caller's comparison fail as well.
  EXPECT_TRUE(LoadScoreFile(bench.Bytes(), copy, document));
  return copy.GetNumOfParts() > 0 ? ClefsInForce(copy.GetPart(0)->GetSystemManager()) : std::string("no part");
}

TEST_F(FrameEditing, EachEditUndoesAndRedoesToTheSameBytes) {
  CPart* part = bench.Part();
  struct Case {
    const char* what;
    std::function<void(CScoreOperator&)> edit;
  } cases[] = {
      {"default tempo", [&](CScoreOperator& op) { bench.m_Score.SetDefaultTempo(&op, QVF_DURATION(3), 1, 72); }},
      {"score parameter", [&](CScoreOperator& op) { bench.m_Score.SetScoreParam(&op, SCORE_PAGE_IMAGE_SYNC, 1); }},
      {"part parameter", [&](CScoreOperator& op) { part->SetParam(&op, PART_TITLE_POSITION, -300); }},
      {"part name", [&](CScoreOperator& op) { part->SetName(&op, CString("Violin I")); }},
      {"page templates", [&](CScoreOperator& op) {
         CPageInfoManager templates = part->GetPageTemplates();
         // Turns 0 into 1 and 1 into 0, so the edit is a real change whichever orientation the
         // part starts with.
         templates.m_orientation = 1 - templates.m_orientation;
         part->SetPageTemplates(&op, templates, false, nullptr);
       }},
      {"bar parameter", [&](CScoreOperator& op) { Bar(1)->SetFavouriteSystemParam(&op, SYSTEM_TOP_OFFSET, 77); }},
      {"bar width", [&](CScoreOperator& op) { Bar(2)->Resize(&op, 4321); }},
      {"indents", [&](CScoreOperator& op) { part->SetupIdents(&op, 900); }},
      {"swap across staves and bars", [&](CScoreOperator& op) {
         // The atom is made here but not deleted here; ExecuteThrough takes it over. This case
         // crosses both staves and bars, while the next one stays within bar 1.
         CScoreAtomOperation::ExecuteThrough(&op, new COpSwapMeasures(Staff(0), Bar(0), Staff(1), Bar(2)));
       }},
      {"swap within a bar", [&](CScoreOperator& op) {
         CScoreAtomOperation::ExecuteThrough(&op, new COpSwapMeasures(Staff(0), Bar(1), Staff(1), Bar(1)));
       }},
      {"staff inserted", [&](CScoreOperator& op) {
         // The identifier is drawn during the edit and handed to the atom, so that redo can bring
         // the staff back under the same one, as equal bytes require.
         CScoreAtomOperation::ExecuteThrough(&op, new COpStaffIns(part, 1, op.GetNewID(), 1));
       }},
      {"part inserted", [&](CScoreOperator& op) {
         // C++ leaves open in which order the six GetNewID calls run, so nothing here may depend
         // on which argument gets which identifier. Insertion at index 0 moves the existing part
         // to index 1.
         CScoreAtomOperation::ExecuteThrough(&op, new COpPartIns(0, op.GetNewID(), op.GetNewID(), op.GetNewID(),
                                                                 op.GetNewID(), op.GetNewID(), op.GetNewID()));
       }},
  };
  // The cases run one after another on the same score, so each starts from what the ones before it
  // left.
  for (const Case& c : cases) bench.ExpectRoundTrip(c.what, c.edit);

  // The extra staff is put in before the round trip begins, so only its deletion is measured. The
  // part pointer taken at the start is used, since a part was inserted at index 0 in the meantime.
  CStaff* ossia = part->InsertStaffAtPos(0, 0, 2);
  bench.ExpectRoundTrip("empty staff deleted", [&](CScoreOperator& op) {
    CScoreAtomOperation::ExecuteThrough(&op, new COpStaffDel(ossia));
  });
}

TEST_F(FrameEditing, SwappedMeasuresLeaveEachStaffItsTrackName) {
  Staff(0)->SetNameDirect(CString("Flute"));
  Staff(1)->SetNameDirect(CString("Oboe"));
  // The name must also exist as a track name event in the staff's first measure, because that
  // event is what a swap of measures could carry away.
  ASSERT_NE(Staff(0)->UpdateNameChunk(nullptr), nullptr);
  ASSERT_NE(Staff(1)->UpdateNameChunk(nullptr), nullptr);
  // A failing ASSERT inside this lambda leaves only the lambda, and the test goes on with its next
  // step.
  auto expectNames = [&](const char* when) {
    SCOPED_TRACE(when);
    const char* names[] = {"Flute", "Oboe"};
    for (int i = 0; i < 2; ++i) {
      CMeasure* first = Staff(i)->GetMeasure(0);
      ASSERT_NE(first, nullptr);
      CMidiChunk* chunk = first->GetFirstMidiChunk(CMetaEvChunk::kType, META_TRACK_NAME);
      ASSERT_NE(chunk, nullptr) << "staff " << i;
      EXPECT_STREQ(static_cast<CMetaEvChunk*>(chunk)->GetTextData().GetString(), names[i]) << "staff " << i;
      // Neither an event of type 1 nor a second track name may be left in the first measure. A
      // name that travelled with its measure would show up here beside the staff's own.
      EXPECT_EQ(first->GetFirstMidiChunk(CMetaEvChunk::kType, 1), nullptr);
      EXPECT_EQ(first->GetNextMidiChunk(chunk, CMetaEvChunk::kType, META_TRACK_NAME), nullptr);
    }
  };
  bench.Do([&](CScoreOperator& op) {
    CScoreAtomOperation::ExecuteThrough(&op, new COpSwapMeasures(Staff(0), Bar(0), Staff(1), Bar(0)));
  });
  expectNames("swapped");
  ASSERT_TRUE(bench.m_Undo.Undo());
  expectNames("undone");
  ASSERT_TRUE(bench.m_Undo.Redo());
  expectNames("redone");
  // Into a bar without a name chunk: the name goes with the staff's first
  // measure's place, the other bar's measure takes it.
  bench.Do([&](CScoreOperator& op) {
    CScoreAtomOperation::ExecuteThrough(&op, new COpSwapMeasures(Staff(0), Bar(0), Staff(1), Bar(2)));
  });
  expectNames("swapped with a later bar");
  // Bar 2 of staff 1 now holds the measure that stood first on staff 0, and it must have given up
  // its name on the way.
  EXPECT_EQ(Staff(1)->GetMeasure(2)->GetFirstMidiChunk(CMetaEvChunk::kType, -1), nullptr);
}

TEST_F(FrameEditing, DefaultTempoIsOneNamedAction) {
  // No operation is opened around this call, so SetDefaultTempo must open and finish its own. It
  // appears on the undo stack as one entry with name id 44098.
  bench.m_Score.SetDefaultTempo(&bench.m_Operator, QVF_DURATION(3), 0, 60);
  ASSERT_EQ(1, bench.m_Undo.GetUndoStackLength());
  EXPECT_EQ(44098u, bench.m_Undo.GetLastOperation()->GetNameID());
  EXPECT_TRUE(bench.m_Document.m_bModified);
  QVF_DURATION note;
  int dots = 0, value = 0;
  bench.m_Score.GetDefaultTempo(note, dots, value);
  EXPECT_EQ(60, value);
}

TEST_F(FrameEditing, WithoutUndoHistoryChangesAreMadeAtOnce) {
  // The null second argument takes the place of the undo history. Changes made through this
  // operator must still reach the score, but leave nothing to undo.
  CScoreOperator direct(&bench.m_Document, nullptr, &bench.m_Document.m_Generator);
  direct.BeginOperation(0);
  bench.Part()->SetParam(&direct, PART_SHOW_TITLE, 1);
  Bar(0)->Resize(&direct, 0);
  CPageInfoManager templates = bench.Part()->GetPageTemplates();
  templates.m_mode = 3;
  bench.Part()->SetPageTemplates(&direct, templates, false, nullptr);
  direct.FinishOperation();
  EXPECT_EQ(1, bench.Part()->GetParam(PART_SHOW_TITLE));
  EXPECT_EQ(1, Bar(0)->GetFavouriteWidth()) << "a width below 1 is stored as 1";
  EXPECT_EQ(3, bench.Part()->GetPageTemplates().m_mode);
  EXPECT_EQ(0, bench.m_Undo.GetUndoStackLength());
}

TEST_F(FrameEditing, ScalingTruncatesTowardZero) {
  Bar(0)->SetFavouriteSystemParamDirect(SYSTEM_DISTANCE, -101);
  Bar(0)->SetFavouriteSystemParamDirect(SYSTEM_LEFT_INDENT, 333);
  bench.Do([&](CScoreOperator& op) { bench.Part()->Scale(&op, 50); });
  // Half of -101 is -50.5 and gives -50, where rounding down would give -51. Half of 333 is 166.5
  // and gives 166. Bar 1 was made 1000 wide and becomes 500.
  EXPECT_EQ(-50, Bar(0)->GetFavouriteSystemParam(SYSTEM_DISTANCE));
  EXPECT_EQ(166, Bar(0)->GetFavouriteSystemParam(SYSTEM_LEFT_INDENT));
  EXPECT_EQ(500, Bar(1)->GetFavouriteWidth());
}

// The measures' distances are set through the measures' own setters; what
// undo restores of them is the measures' concern.
TEST_F(FrameEditing, SpacingAndScaleReachEveryMeasure) {
  CPart* part = bench.Part();
  // The measure in the last bar on the last staff is watched, so a loop that stopped short on
  // either axis would be noticed.
  CMeasure* measure = Bar(2)->GetMeasureRef(1);
  measure->SetFavouriteMeasureParamDirect(MEASURE_LINE_DISTANCE, 260);
  // The three numbers are the bar distance, the top distance and the bottom distance, in that
  // order. The line distance has its own call below, and neither call may disturb what the other
  // sets.
  bench.Do([&](CScoreOperator& op) { part->SetupSpacing(&op, 1500, 700, 900); });
  EXPECT_EQ(1500, Bar(2)->GetFavouriteSystemParam(SYSTEM_DISTANCE));
  EXPECT_EQ(700, measure->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE));
  EXPECT_EQ(900, measure->GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE));
  EXPECT_EQ(260, measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE)) << "the line distance stays";

  bench.Do([&](CScoreOperator& op) { part->SetupLineDistances(&op, 300); });
  EXPECT_EQ(700, measure->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE));
  EXPECT_EQ(300, measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));

  // Scaling acts on the values the two edits above left: 1500 becomes 750, 700 becomes 350 and 300
  // becomes 150.
  bench.Do([&](CScoreOperator& op) { part->Scale(&op, 50); });
  EXPECT_EQ(750, Bar(2)->GetFavouriteSystemParam(SYSTEM_DISTANCE));
  EXPECT_EQ(350, measure->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE));
  EXPECT_EQ(150, measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));
}

TEST_F(FrameEditing, ResizesOfOneDragJoin) {
  int before = Bar(1)->GetFavouriteWidth();
  bench.Do([&](CScoreOperator& op) {
    Bar(1)->Resize(&op, 1100);
    Bar(2)->Resize(&op, 800);  // another bar between the steps
    Bar(1)->Resize(&op, 1300);
    Bar(1)->Resize(&op, 1500);
  });
  auto* group = dynamic_cast<CMultiOperation*>(bench.m_Undo.GetLastOperation());
  ASSERT_NE(nullptr, group);
  // Four resizes leave two atoms, one for each bar. The steps of bar 1 join although a resize of
  // bar 2 lies between them.
  ASSERT_EQ(2u, group->GetOperations().size());
  auto* joined = dynamic_cast<COpSystemResize*>(group->GetOperations().front());
  ASSERT_NE(nullptr, joined);
  // The joined atom keeps the old width of the first step and the new width of the last: 1000 to
  // 1100, 1300 and 1500 becomes 1000 to 1500. A single undo therefore goes straight back to 1000.
  EXPECT_EQ(before, joined->GetOldWidth());
  EXPECT_EQ(1500, joined->GetNewWidth());
  bench.m_Undo.Undo();
  EXPECT_EQ(before, Bar(1)->GetFavouriteWidth());
}

TEST_F(FrameEditing, DeletedBarComesBackWithItsIdentifiersAndSharedBarlines) {
  for (bool joinToPrevious : {true, false}) {
    SCOPED_TRACE(joinToPrevious ? "opening barline leaves" : "closing barline leaves");
    // The bar is looked up again on each pass, because the undo in the pass before has restored
    // bar 1 and an older pointer may no longer be valid.
    CSystem* bar = Bar(1);
    unsigned int barId = bar->GetID();
    // GetBarline(true) gives the opening barline and GetBarline(false) the closing one. Joining to
    // the previous bar takes away the opening one, otherwise the closing one goes. The identifiers
    // are read now, while the bar still exists.
    unsigned int leaving = bar->GetBarline(joinToPrevious)->GetID();
    unsigned int staying = bar->GetBarline(!joinToPrevious)->GetID();
    bench.Do([&](CScoreOperator& op) {
      // The measures go first, as the editing commands remove them.
      for (int s = 0; s < bar->GetNumOfMeasures(); ++s) delete bar->RemoveMeasureAtPos(s);
      CScoreAtomOperation::ExecuteThrough(&op, new COpSystemDel(bar, joinToPrevious));
    });
    ASSERT_EQ(2, grid->GetNumOfSystems());
    EXPECT_EQ(nullptr, grid->FindBarlineByID(leaving));
    bench.m_Undo.Undo();
    ASSERT_EQ(3, grid->GetNumOfSystems());
    EXPECT_EQ(barId, Bar(1)->GetID());
    EXPECT_EQ(leaving, Bar(1)->GetBarline(joinToPrevious)->GetID());
    EXPECT_EQ(staying, Bar(1)->GetBarline(!joinToPrevious)->GetID());
    // Pointers are compared, not identifiers: neighbouring bars share one barline object, and the
    // restored bar must be tied to the very objects its neighbours hold.
    EXPECT_EQ(Bar(0)->GetBarline(false), Bar(1)->GetBarline(true));
    EXPECT_EQ(Bar(1)->GetBarline(false), Bar(2)->GetBarline(true));
    // The measures were deleted outside the operator, so undo does not bring them back. Both
    // staves are filled again here, both for the consistency check and for the next pass.
    grid->CreateMissingMeasures(0);
    grid->CreateMissingMeasures(1);
    EXPECT_TRUE(grid->IsConsistent());
  }
}

// A clef that moves with its measure changes the clefs in force on both
// staves: after the swap, and after its undo and redo, every measure begins
// and ends with the clefs that a fresh set-up of the staves gives.
TEST_F(FrameEditing, SwappedMeasuresTakeTheClefsInForceAtTheirNewPlaces) {
  // A fourth bar is needed because the first case swaps with bar 3. Both staves are then filled so
  // that it has measures.
  grid->InsertNewSystem(3, 1000, BarlineType(1));
  grid->CreateMissingMeasures(0);
  grid->CreateMissingMeasures(1);
  // Treble clefs open both staves; bar 1 of the first staff changes to bass.
  for (int staff : {0, 1}) ASSERT_TRUE(COpClefIns::DoIt(Bar(0)->GetMeasureRef(staff), 0, bench.m_Document.m_Generator.GetNewID()));
  ASSERT_TRUE(COpClefIns::DoIt(Bar(1)->GetMeasureRef(0), 0, bench.m_Document.m_Generator.GetNewID()));
  CClefChunk* bass = Bar(1)->GetMeasureRef(0)->GetBeginingClef();
  ASSERT_NE(bass, nullptr);
  ASSERT_EQ(bass->GetMeasure(), Bar(1)->GetMeasureRef(0));
  bass->SetClefTypeDirect(CLEF_BASS);
  // Setting the type directly does not go through an atom, so the clefs in force are worked out
  // again here. The comparison below makes sure the starting state agrees with a reload before
  // anything is swapped.
  Staff(0)->RecalculateClefInfo();
  ASSERT_EQ(ClefsInForce(grid), ClefsInForceOfAReloadedCopy(bench));

  struct Case {
    const char* what;
    int staffA, barA, staffB, barB;
  } cases[] = {
      {"the clef's measure swapped with a later one of its staff", 0, 1, 0, 3},
      {"the clef's measure swapped onto the other staff", 0, 1, 1, 1},
      {"the clef's measure swapped onto a later bar of the other staff", 0, 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto swap = [&](CScoreOperator& op) {
      CScoreAtomOperation::ExecuteThrough(&op, new COpSwapMeasures(Staff(c.staffA), Bar(c.barA), Staff(c.staffB), Bar(c.barB)));
    };
    const std::string before = ClefsInForce(grid);
    bench.ExpectRoundTrip(c.what, swap);
    EXPECT_EQ(ClefsInForce(grid), ClefsInForceOfAReloadedCopy(bench)) << "swapped";
    // Guards against a swap that leaves the clefs as they were, for which the comparison with the
    // reloaded copy would prove nothing.
    EXPECT_NE(ClefsInForce(grid), before);
    // ExpectRoundTrip ends with the edit done, so one undo returns to the starting layout, from
    // which the next case begins.
    ASSERT_TRUE(bench.m_Undo.Undo());
    EXPECT_EQ(ClefsInForce(grid), before) << "undone";
  }
}

TEST_F(FrameEditing, AtomsOnVanishedTargetsFailAndChangeNothing) {
  CPart* part = bench.Part();
  auto* resize = new COpSystemResize(Bar(2), 50);
  auto* swap = new COpSwapMeasures(Staff(0), Bar(0), Staff(1), Bar(2));
  auto* staffDel = new COpStaffDel(Staff(1));
  // The atoms are made while their targets exist and drop their pointers before the targets go, so
  // Execute has to look them up again. They run without an operator, so each is given its document
  // by hand.
  for (CScoreAtomOperation* atom : std::initializer_list<CScoreAtomOperation*>{resize, swap, staffDel}) {
    atom->SetDocument(&bench.m_Document);
    atom->InvalidatePointers();
  }
  CRemovedObjectList removed;
  grid->RemoveSystemAndMeasures(Bar(2), false, &removed);
  grid->RemoveEmptyStaff(Staff(1));
  // Taken after the bar and the staff are gone, so the comparison covers only what the failing
  // atoms do. Each of the three names bar 2, staff 1 or both.
  std::vector<char> before = bench.Bytes();
  EXPECT_FALSE(resize->Execute());
  EXPECT_FALSE(swap->Execute());
  EXPECT_FALSE(staffDel->Execute());
  EXPECT_EQ(before, bench.Bytes());
  delete resize;
  delete swap;
  delete staffDel;

  // A deletion of a part at an index the score does not have fails too.
  COpPartDel del(5, part->GetID(), 0, 0, 0, 0, 0);
  del.SetDocument(&bench.m_Document);
  // The identifier belongs to the existing part and only the index 5 is wrong, so a matching
  // identifier must not be enough to delete it.
  EXPECT_FALSE(del.Execute());
  EXPECT_EQ(1, bench.m_Score.GetNumOfParts());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
