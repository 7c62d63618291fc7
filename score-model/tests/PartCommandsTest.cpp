// The part-wide commands of a grid: multi-measure rests turned into bars,
// a copied grid pasted into another, the voice tables, the selection
// searches over a range of bars and staves, and the commands that pick a
// staff by identifier or template.
#include <gtest/gtest.h>

#include <list>

#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/ClipboardData.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Runs grid and part commands on a small score owned by a NotationBench, then checks the bars,
// measures, staves and events that result. Commands that need an operator usually get it inside a
// lambda passed to Do or ExpectRoundTrip, and the assertions after that call see the command
// applied. Setup builds on the bench's grid of three bars and one staff; the PartSelection fixture
// adds a second staff so that searches can be limited by bar and by staff. Bars and staves are
// addressed by 0-based index, so an index has to be worked out again after a command inserts or
// removes bars.
CSystem* BarOf(CSystemManager* grid, int i) { return grid->GetSystemRef(static_cast<unsigned long>(i)); }

TEST(PartCommands, AMultiMeasureRestBecomesThatManyBarsOfWholeRests) {
  NotationBench n;
  CSystemManager* grid = n.bench.Grid();
  n.Chord(2, 4000, QVF_QUARTER, {0x8002});
  // The rest of six sits in the middle bar, with the chord's bar after it. Conversion keeps that
  // bar as the first of the six and adds five, so 3 + 5 = 8 bars and the chord moves from index 2
  // to index 7.
  n.bench.Do([&](CScoreOperator& op) { BarOf(grid, 1)->SetMultiRest(&op, 6); });
  ASSERT_EQ(3, grid->GetNumOfSystems());
  n.bench.ExpectRoundTrip("convert", [&](CScoreOperator& op) { grid->ConvertMultiRestsToMeasures(&op); });
  ASSERT_EQ(8, grid->GetNumOfSystems()) << "five bars inserted after the rest";
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(0, BarOf(grid, i)->GetMultiRest());
    EXPECT_NE(nullptr, BarOf(grid, i)->GetMeasureRef(0)->GetFullRest());
    EXPECT_TRUE(BarOf(grid, i)->GetMeasureRef(0)->IsShown());
  }
  EXPECT_EQ(nullptr, BarOf(grid, 0)->GetMeasureRef(0)->GetFullRest()) << "the bars around keep their music";
  EXPECT_EQ(1, BarOf(grid, 7)->GetMeasureRef(0)->GetNumVEs());
  EXPECT_EQ(8, BarOf(grid, 7)->GetNumber()) << "the bars count one by one";
}

TEST(PartCommands, ACopiedGridIsInsertedWithItsMusic) {
  NotationBench n;
  CSystemManager* grid = n.bench.Grid();
  CSystemManager* copy = n.bench.AddPart()->GetSystemManager();
  // Gives the copy a second bar of width 2000. The width marks this bar, so it can be recognised
  // in the grid after the paste.
  copy->InsertNewSystem(1, 2000, BarlineType(0));
  auto* event = new CVerticalEventChunk(n.NewID());
  event->SetLogicalPos(5000);
  event->InsertSelfToMeasure(BarOf(copy, 1)->GetMeasureRef(0));
  n.AddStem(event, QVF_HALF, {0x8004});
  ClipboardData data;
  data.flags[ClipboardData::kInsert] = true;
  data.flags[ClipboardData::kBefore] = true;  // the copy's bars go in at index 1
  data.flags[ClipboardData::kHiddenMeasures] = true;
  CPasteAssociationsMap map;
  // Both of the copy's bars go in at index 1, so its bar 0 lands at 1 and its bar 1, with the
  // event, at 1 + 1 = 2. The grid grows from 3 bars to 5.
  n.bench.ExpectRoundTrip("paste", [&](CScoreOperator& op) { copy->PasteCopyOfSelf(grid, 1, &op, &map, &data); });
  ASSERT_EQ(5, grid->GetNumOfSystems());
  EXPECT_EQ(1, BarOf(grid, 2)->GetMeasureRef(0)->GetNumVEs()) << "the copy's second bar is the grid's third";
  EXPECT_EQ(0, BarOf(grid, 1)->GetMeasureRef(0)->GetNumVEs());
  EXPECT_EQ(2000, BarOf(grid, 2)->GetFavouriteWidth());
  // The map is keyed by the source staff's ID and gives the staff in the target grid that took its
  // place.
  EXPECT_EQ(grid->GetStaffRef(0), map.find(copy->GetStaffRef(0)->GetID()));
  EXPECT_TRUE(grid->IsConsistent());
}

TEST(PartCommands, VoiceTablesReadAndRemoveTheVoicesOfEachStaff) {
  NotationBench n;
  CSystemManager* grid = n.bench.Grid();
  CVerticalEventChunk* event = n.AddEvent(0, 4000);
  n.AddStem(event, QVF_QUARTER, {0x8002});
  // A second stem on the same event puts music in voice 1, giving the tables two voices to report
  // on one staff.
  n.AddStem(event, QVF_QUARTER, {0x8006});
  ASSERT_TRUE(n.Staff()->ContainsVoice(1));
  grid->InsertNewStaff(0u, 1, 0);  // an ossia above: no word of its own
  grid->CreateMissingMeasures(0);

  // The first word starts with bit 2 set and bits 0 and 1 clear, the reverse of what the staff
  // holds: low digit 4 (0100) must become 3 (0011). The second word is a guard that must stay as
  // it is, because the grid has a single normal staff.
  unsigned short words[2] = {0xFFF4, 0x1234};
  grid->GetVoiceUsage(words);
  EXPECT_EQ(0xFFF3, words[0]) << "voices 0 and 1 set, 2 cleared, the high bits kept";
  EXPECT_EQ(0x1234, words[1]) << "one word per normal staff";

  // Unlike the words, this table has a row for the ossia too: row 0 is the ossia and row 1 the
  // normal staff. The 7 in the last row shows that clearing covers the whole table, not just the
  // rows in use.
  int usage[100][STAFF_VOICES];
  usage[99][3] = 7;
  grid->GetVoiceUsage(usage);
  EXPECT_EQ(0, usage[99][3]) << "the table is cleared first";
  EXPECT_EQ(1, usage[1][0]);
  EXPECT_EQ(1, usage[1][1]);
  EXPECT_EQ(0, usage[0][0]) << "the ossia holds nothing";
  // For RemoveVoice a zero marks a voice to remove and a nonzero cell one to keep. Every cell of
  // the two existing staves is therefore set to 1, and only voice 1 of staff 1 is then zeroed.
  for (int s = 0; s < 2; ++s)
    for (int v = 0; v < STAFF_VOICES; ++v)
      if (!(s == 1 && v == 1)) usage[s][v] = 1;
  usage[1][1] = 0;
  n.bench.Do([&](CScoreOperator& op) { grid->RemoveVoice(&op, usage); });
  EXPECT_FALSE(grid->GetStaffRef(1)->ContainsVoice(1));
  EXPECT_TRUE(grid->GetStaffRef(1)->ContainsVoice(0));
}

TEST(PartCommands, TheBeamCommandBeamsASelectionAndUnbeamsABeamedOne) {
  NotationBench n;
  CSystemManager* grid = n.bench.Grid();
  CStemChunk* a = n.Chord(0, 4000, QVF_EIGHTH, {0x8002});
  CStemChunk* b = n.Chord(0, 8000, QVF_EIGHTH, {0x8004});
  a->Select();
  b->Select();
  n.bench.ExpectRoundTrip("beam", [&](CScoreOperator& op) { grid->BeamNotes(&op); });
  ASSERT_NE(nullptr, a->GetBeam());
  EXPECT_EQ(a->GetBeam(), b->GetBeam());
  // The same command runs again without selecting anew, so it relies on the selection outlasting
  // the first run. Finding the notes already beamed, it takes the beam away.
  n.bench.ExpectRoundTrip("unbeam", [&](CScoreOperator& op) { grid->BeamNotes(&op); });
  EXPECT_EQ(nullptr, a->GetBeam());
  EXPECT_EQ(nullptr, b->GetBeam());
}

TEST(PartCommands, DeletingTheSelectionRemovesSymbolsAndBarsLeftHidden) {
  NotationBench n;
  CSystemManager* grid = n.bench.Grid();
  CStemChunk* kept = n.Chord(0, 4000, QVF_QUARTER, {0x8002});
  n.Chord(0, 9000, QVF_QUARTER, {0x8004})->Select();
  // The grid has one staff here, so this measure is all there is of its bar.
  BarOf(grid, 2)->GetMeasureRef(0)->MeasureSelect();
  n.bench.ExpectRoundTrip("delete", [&](CScoreOperator& op) { grid->DeleteSelected(&op); });
  EXPECT_EQ(1, n.Measure(0)->GetNumVEs());
  EXPECT_EQ(n.Measure(0), kept->GetVerticalEvent()->GetMeasure());
  EXPECT_EQ(2, grid->GetNumOfSystems()) << "the selected measure was emptied and hidden, so its bar went";
}

// Shared grid for the search, highlight and staff commands. The grid pointer is borrowed from the
// bench and is set afresh in SetUp for each test.
class PartSelection : public ::testing::Test {
 protected:
  // Three bars by two staves.
  void SetUp() override {
    grid = n.bench.Grid();
    grid->InsertNewStaff(0u, 0, 1);
    // The argument is the index of the staff just inserted; its measures are what At(bar, 1)
    // reaches.
    grid->CreateMissingMeasures(1);
  }
  // Takes the bar first and the staff second, and does no range check of its own.
  CMeasure* At(int bar, int staff) const { return BarOf(grid, bar)->GetMeasureRef(staff); }

  NotationBench n;
  CSystemManager* grid = nullptr;
};

TEST_F(PartSelection, AllMeasuresOfARangeOfBarsAndStaves) {
  // A first or last of -1 leaves that end of the range open, and a staff of -1 takes both staves.
  // A last bar past the end is cut off: 2..9 yields bar 2 alone. The lists compare in order, so
  // measures must come bar by bar, with the staves in order inside each bar.
  struct Case {
    int first, last, staff;
    std::list<CMeasure*> expected;
  } cases[] = {{-1, -1, -1, {At(0, 0), At(0, 1), At(1, 0), At(1, 1), At(2, 0), At(2, 1)}},
               {1, -1, 0, {At(1, 0), At(2, 0)}},
               {0, 1, 1, {At(0, 1), At(1, 1)}},
               {2, 9, -1, {At(2, 0), At(2, 1)}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " staff " << c.staff);
    std::list<CMeasure*> measures;
    grid->FindAllMeasures(measures, c.first, c.last, c.staff);
    EXPECT_EQ(c.expected, measures);
  }
}

TEST_F(PartSelection, ChunksFoundAllOrSelected) {
  CStemChunk* a = n.Chord(0, 4000, QVF_QUARTER, {0x8002});
  CStemChunk* b = n.Chord(1, 4000, QVF_QUARTER, {0x8002});
  std::list<CChunk*> chunks;
  std::list<CMeasure*> measures;
  grid->FindAllChunks(chunks, measures, 0, 1, 0);
  EXPECT_EQ((std::list<CChunk*>{a, b}), chunks) << "the voice chunks stand for their events";
  EXPECT_EQ((std::list<CMeasure*>{At(0, 0), At(1, 0)}), measures);

  // Both lists are emptied so that the next comparison sees only what the second search found.
  chunks.clear();
  measures.clear();
  b->Select();
  At(2, 1)->MeasureSelect();
  // The two lists are filled separately: b is reported as a chunk without its measure being
  // listed, since that measure was not itself selected.
  grid->FindSelectedChunks(chunks, measures);
  EXPECT_EQ(std::list<CChunk*>{b}, chunks);
  EXPECT_EQ(std::list<CMeasure*>{At(2, 1)}, measures) << "a measure selected as a whole is found whole";

  // Unselecting through the bar must reach the measure on its second staff.
  BarOf(grid, 2)->MeasureUnselect();
  EXPECT_FALSE(At(2, 1)->IsMeasureSelected());
}

TEST_F(PartSelection, UnhighlightingReachesBarsAndStaves) {
  At(1, 1)->MeasureHighlight();
  CStemChunk* stem = n.Chord(2, 4000, QVF_QUARTER, {0x8002});
  stem->Highlight();
  grid->UnhighlightAll();
  EXPECT_FALSE(At(1, 1)->IsMeasureHighlighted());
  EXPECT_FALSE(stem->IsHighlighted());
}

// The part leaves out its walk over every symbol when nothing anywhere is
// highlighted; the count of highlighted objects follows copies, assignments
// and destruction, so that the walk still comes whenever something is.
TEST_F(PartSelection, UnhighlightingTheWholePartFollowsTheCountOfHighlightedObjects) {
  // The count is shared by all score objects, so the checks are made relative to its value at the
  // start.
  const int before = CScoreObject::CountHighlighted();
  CStemChunk* stem = n.Chord(2, 4000, QVF_QUARTER, {0x8002});
  stem->Highlight();
  // Highlighting an object twice must count once, or a single unhighlight would leave the count
  // too high.
  stem->Highlight();
  EXPECT_EQ(before + 1, CScoreObject::CountHighlighted());
  {
    CScoreObject original(MakeTypeCode("test"), 1), other(MakeTypeCode("test"), 2);
    original.Highlight();
    CScoreObject copy(original);  // highlighted as well
    EXPECT_EQ(before + 3, CScoreObject::CountHighlighted());
    // Assignment carries the highlight over. Stem, original, copy and other now make before + 4.
    other = copy;
    EXPECT_TRUE(other.IsHighlighted());
    EXPECT_EQ(before + 4, CScoreObject::CountHighlighted());
    copy.Unhighlight();
    // Assigning from an unhighlighted object must lower the count as well: the copy's own change
    // gives before + 3, and this assignment before + 2, leaving the stem and original.
    other = copy;
    EXPECT_EQ(before + 2, CScoreObject::CountHighlighted());
  }
  // The copies are gone; the stem is still highlighted and the walk finds it.
  EXPECT_EQ(before + 1, CScoreObject::CountHighlighted());
  At(1, 1)->MeasureHighlight();
  EXPECT_EQ(before + 2, CScoreObject::CountHighlighted());
  n.bench.Part()->UnhighlightAll();
  EXPECT_FALSE(stem->IsHighlighted());
  EXPECT_FALSE(At(1, 1)->IsMeasureHighlighted());
  EXPECT_EQ(before, CScoreObject::CountHighlighted());
}

TEST_F(PartSelection, CommandsPickTheirStaffByIdentifierOrTemplate) {
  CStaff* second = grid->GetStaffRef(1);
  n.bench.ExpectRoundTrip("distances", [&](CScoreOperator& op) {
    grid->SetFavouriteMeasureDistancesForStaff(&op, second->GetID(), 1111, 2222, 333);
  });
  // The new distance must show in every bar of the chosen staff and in none of the other staff's
  // measures.
  for (int bar = 0; bar < 3; ++bar) {
    EXPECT_EQ(1111, At(bar, 1)->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE));
    EXPECT_NE(1111, At(bar, 0)->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE));
  }
  grid->SetFavouriteMeasureDistancesForStaff(&n.bench.m_Operator, 0xFFFF, 1, 1, 1);  // no such staff: nothing

  ASSERT_EQ(0, second->GetTemplateIndex());
  n.bench.Do([&](CScoreOperator& op) { second->SetTemplateIndex(&op, 2); });
  ASSERT_EQ(2, second->GetTemplateIndex());
  // Indexed by the old template index, with the new one as the value: staff 0 goes from 0 to 0 and
  // the second staff from 2 to 5.
  const int map[] = {0, 1, 5};
  n.bench.Do([&](CScoreOperator& op) { grid->RenumberStaffTemplateIndexes(&op, map); });
  EXPECT_EQ(0, grid->GetStaffRef(0)->GetTemplateIndex());
  EXPECT_EQ(5, second->GetTemplateIndex());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
