// The stem record: note storage and its capacity, copying, sorting, the
// rectangles and the direction; staff positions of rows; the stave's test
// for an occupied position; the fixed-capacity array.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/localizers/Array.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStem.h"

namespace {

// Sets just the step, the side, the fill and the head rectangle; the remaining fields keep what
// CLocNote's own construction gives them. Tests about order or counts can leave the rectangle
// empty, while those that check rectangles or the direction must pass one.
CLocNote Note(int step, bool left, bool solid = true, CRect r = CRect(0, 0, 0, 0)) {
  CLocNote n;
  n.m_step = step;
  n.m_left = left;
  n.m_solid = solid;
  n.m_notehead = r;
  return n;
}

// Relies on GetSortedNote returning null just past the last sorted note, which is what ends the
// loop. The result is empty if nothing has been sorted in.
std::vector<int> SortedSteps(const CLocStem& s) {
  std::vector<int> out;
  for (int i = 0; s.GetSortedNote(i); ++i) out.push_back(s.GetSortedNote(i)->m_step);
  return out;
}

TEST(CLocStem, EveryInsertionStopsAtFifteenNotes) {
  // Lambdas without captures convert to plain function pointers, so one loop can drive all four
  // ways of adding a note against the same limit. A new way of inserting belongs in this table.
  const std::vector<std::pair<const char*, void (*)(CLocStem&)>> insertions = {
      {"GetEmptyLocNote", [](CLocStem& s) { s.GetEmptyLocNote(); }},
      {"InsertNote", [](CLocStem& s) { s.InsertNote(Note(130, false), true); }},
      {"AddNote", [](CLocStem& s) { s.AddNote(CRect(10, 10, 20, 18), 130); }},
      {"InsertWholeNoteHead", [](CLocStem& s) { s.InsertWholeNoteHead(130, CRect(10, 10, 20, 18)); }},
  };
  for (const auto& [name, insert] : insertions) {
    CLocStem stem;
    for (int i = 0; i < 15; ++i) insert(stem);
    EXPECT_EQ(15, stem.GetNoteCount()) << name;
    // The refused insertion has to throw before it changes the record: the count checked next is
    // still 15.
    EXPECT_THROW(insert(stem), CLocExc_NoEmptyNote) << name;
    EXPECT_EQ(15, stem.GetNoteCount()) << name;
    EXPECT_EQ(0, stem.GetLocNote(15).m_step) << name;  // the sixteenth slot stays free
  }
  CLocStem stem;
  EXPECT_THROW(stem.EmptyLocNote(), CLocExc_NoTakenNote);
  // Slot 15 could be read above although no note was in it, so the accessor's bound is the sixteen
  // slots and not the note count. RemoveNote is stricter: on an empty record even index 0 is
  // refused.
  EXPECT_THROW(stem.GetLocNote(16), CLocExc_BadNumNote);
  EXPECT_THROW(stem.RemoveNote(0, true), CLocExc_BadNumNote);
}

TEST(CLocStem, WholeHeadsMakeAStemlessRecord) {
  CLocStem stem;
  stem.InsertWholeNoteHead(130, CRect(100, 50, 120, 60));
  stem.InsertWholeNoteHead(134, CRect(101, 30, 122, 40));
  EXPECT_TRUE(stem.m_bWhole);
  EXPECT_EQ(1, stem.m_bValid);
  // The union of both heads: left min(100, 101), top min(50, 30), right max(120, 122), bottom
  // max(60, 40). With no stick to measure, the stem rectangle takes the same value.
  EXPECT_EQ(CRect(100, 30, 122, 60), stem.m_rcFull);
  EXPECT_EQ(stem.m_rcFull, stem.m_rcStem);
  EXPECT_EQ(1, stem.GetLocNote(1).m_recognized);
  stem.SortWholeNotesByPitch();
  // Whole notes sort from the lowest step up, the opposite direction to SortNotesByPitch.
  EXPECT_EQ((std::vector<int>{130, 134}), SortedSteps(stem));
}

TEST(CLocStem, SortsByPitch) {
  struct Case {
    std::vector<CLocNote> notes;  // left notes first, each run descending
    std::vector<int> order;
    int left, right;
  } cases[] = {
      {{Note(132, true), Note(130, true), Note(131, false)}, {132, 131, 130}, 2, 1},
      {{Note(130, true), Note(130, false)}, {130, 130}, 1, 1},
      {{Note(128, false), Note(126, false)}, {128, 126}, 0, 2},
      {{}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    CLocStem stem;
    // The slots are filled in the order of the table. In the first case that is 132 and 130 on the
    // left, then 131 on the right, and the sorted view has to interleave the two runs as 132, 131,
    // 130.
    for (const CLocNote& n : c.notes) stem.InsertNote(n, false);
    stem.SortNotesByPitch();
    EXPECT_EQ(c.order, SortedSteps(stem));
    EXPECT_EQ(c.left, stem.GetSideNotes(CLocStem::kLeft));
    EXPECT_EQ(c.right, stem.GetSideNotes(CLocStem::kRight));
  }
  // Equal pitches: the right note comes first.
  CLocStem stem;
  stem.InsertNote(Note(130, true), false);
  stem.InsertNote(Note(130, false), false);
  stem.SortNotesByPitch();
  // Both notes have step 130, so only the address tells them apart: slot 1 is the right note.
  EXPECT_EQ(&stem.GetLocNote(1), stem.GetSortedNote(0));

  CLocStem whole;
  // The steps go in unordered, so this sort, unlike the one above, is not handed runs that are
  // already in order.
  for (int step : {134, 128, 131}) whole.InsertNote(Note(step, false), false);
  whole.SortWholeNotesByPitch();
  EXPECT_EQ((std::vector<int>{128, 131, 134}), SortedSteps(whole));
}

TEST(CLocStem, CopyPointsIntoItselfAndKeepsItsNetworkCandidates) {
  // Both records live on the heap so that the source can be destroyed before the copy is read for
  // the last time.
  auto source = std::make_unique<CLocStem>();
  source->InsertNote(Note(128, true), false);
  source->InsertNote(Note(134, false), false);
  source->SortNotesByPitch();
  source->m_aNetNoteTries.push_back(CLocStem::TNoteTry{CRect(1, 1, 2, 2), 0, 5});
  auto copy = std::make_unique<CLocStem>();
  CLocStem::TNoteTry kept{CRect(3, 3, 4, 4), 1, 7};
  copy->m_aNetNoteTries.push_back(kept);
  *copy = *source;
  // The sorted view consists of pointers into the record's own slots. Step 134 sits in slot 1 and
  // step 128 in slot 0, so after the assignment the copy's view must name its own slots 1 and 0.
  // Copying the pointers as they are would leave them aimed at the source.
  EXPECT_EQ(&copy->GetLocNote(1), copy->GetSortedNote(0));
  EXPECT_EQ(&copy->GetLocNote(0), copy->GetSortedNote(1));
  EXPECT_EQ(nullptr, copy->GetSortedNote(2));
  // Assignment leaves the target's candidate list alone: the entry with pitch 7 survives and the
  // source's entry with pitch 5 does not arrive.
  ASSERT_EQ(1, copy->m_aNetNoteTries.size());
  EXPECT_EQ(7, copy->m_aNetNoteTries[0].m_nPitch);
  source.reset();  // the copy must not lean on the source's slots
  EXPECT_EQ(134, copy->GetSortedNote(0)->m_step);
}

TEST(CLocStem, RemovingNotes) {
  CLocStem stem;
  stem.m_rcStem = CRect(50, 0, 52, 100);
  stem.InsertNote(Note(134, true, true, CRect(40, 10, 50, 18)), false);
  stem.InsertNote(Note(130, true, false, CRect(40, 30, 50, 38)), false);
  stem.InsertNote(Note(132, false, true, CRect(52, 20, 62, 28)), false);
  stem.SortNotesByPitch();
  // Removing slot 0 moves the later notes down, so 130 is now in slot 0 and indices held from
  // before are stale. The side count and the sorted view must follow in the same call.
  stem.RemoveNote(0, true);
  EXPECT_EQ(2, stem.GetNoteCount());
  EXPECT_EQ(1, stem.GetSideNotes(CLocStem::kLeft));
  EXPECT_EQ(nullptr, stem.GetSortedNote(2));
  EXPECT_EQ(130, stem.GetLocNote(0).m_step);

  stem.RemoveNotesFromDir(CLocStem::kLeft);
  ASSERT_EQ(1, stem.GetNoteCount());
  EXPECT_EQ(132, stem.GetLocNote(0).m_step);
  // The full rectangle is rebuilt from what remains: the stick, 50 to 52, joined with the right
  // head, 52 to 62. The columns from 40 to 50 went with the left heads.
  EXPECT_EQ(CRect(50, 0, 62, 100), stem.m_rcFull);

  // The one note left, 132, has a solid head, and the argument 0 removes it.
  stem.RemoveNotesOneKind(0);
  EXPECT_EQ(0, stem.GetNoteCount());
}

TEST(CLocStem, FullRectangleAndDirection) {
  CLocStem stem;
  stem.m_rcStem = CRect(100, 20, 102, 90);
  stem.InsertNote(Note(130, false, true, CRect(102, 80, 112, 90)), false);
  stem.m_nDots = 2;
  stem.m_xDotsRight = 130;
  stem.CalcFullRect(1);
  EXPECT_EQ(CRect(102, 80, 112, 90), stem.m_rcNotes);
  // Stick and head together reach column 112; the dots push the right edge on to 130.
  EXPECT_EQ(CRect(100, 20, 130, 90), stem.m_rcFull);

  // The rows follow the order of precedence. Beams decide first, and upper ones win over lower
  // ones. Without beams, heads on one side only decide: right gives down, left gives up, even
  // though the left head at rows 50 to 60 leaves more stick below it (40) than above (30). The
  // free stick matters once both sides have heads.
  struct Case {
    int upBeams, downBeams;
    std::vector<CLocNote> notes;
    CLocStem::TVertDirection dir;
  } cases[] = {
      {1, 1, {}, CLocStem::kUp},
      {0, 1, {Note(130, true)}, CLocStem::kDown},
      {0, 0, {Note(130, false, true, CRect(102, 50, 112, 60))}, CLocStem::kDown},
      {0, 0, {Note(130, true, true, CRect(90, 50, 100, 60))}, CLocStem::kUp},
      // Both sides, equal free stick above and below: down.
      {0, 0, {Note(131, true, true, CRect(90, 45, 100, 55)), Note(130, false, true, CRect(102, 50, 112, 65))},
       CLocStem::kDown},
      // Both sides, longer free stick above: up.
      {0, 0, {Note(131, true, true, CRect(90, 70, 100, 80)), Note(130, false, true, CRect(102, 75, 112, 85))},
       CLocStem::kUp},
  };
  for (const Case& c : cases) {
    CLocStem s;
    s.m_rcStem = CRect(100, 20, 102, 100);
    s.m_aBeamInfo[CLocStem::kUp].m_nLeft = c.upBeams;
    s.m_aBeamInfo[CLocStem::kDown].m_nRight = c.downBeams;
    for (const CLocNote& n : c.notes) s.InsertNote(n, true);
    s.DecideStemDir();
    EXPECT_EQ(c.dir, s.m_eDir) << &c - cases;
  }
}

TEST(CLocStem, DurationConstructor) {
  // Codes 4, 7 and 9 give code minus 4 flags, so 7 has 3 and 9 has 5. Code 12 lies outside that
  // run and gives a solid head without flags. Only code 2 sets the whole mark, although 3 is
  // hollow too.
  struct Case {
    int code, solid, flags;
    bool whole;
  } cases[] = {{2, 0, 0, true}, {3, 0, 0, false}, {4, 1, 0, false}, {7, 1, 3, false}, {9, 1, 5, false}, {12, 1, 0, false}};
  for (const Case& c : cases) {
    CLocStem s(nullptr, c.code, CLocStem::kDown);
    EXPECT_EQ(c.solid, s.m_bSolid) << c.code;
    EXPECT_EQ(c.flags, s.m_nFlags) << c.code;
    EXPECT_EQ(c.whole, s.m_bWhole) << c.code;
    EXPECT_EQ(CLocStem::kDown, s.m_eDir);
  }
}

// Builds a stave with a single cut over columns 0 to 1000. The rows must be given from top to
// bottom, and the braces zero every field not set here.
StaveDescr FiveLines(std::initializer_list<int> ys, int d) {
  StaveDescr s{};
  s.w[StaveDescr::kSpacing] = d;
  s.w[StaveDescr::kLeftX] = 0;
  s.w[StaveDescr::kRightX] = 1000;
  s.w[StaveDescr::kCutCount] = 1;
  s.cut[0].lineCount = int(ys.size());
  s.cut[0].spacing = d;
  int k = 0;
  for (int y : ys) s.cut[0].y[k++] = y;
  return s;
}

TEST(CLocStem, StaffPositionsOfRows) {
  const StaveDescr even = FiveLines({100, 110, 120, 130, 140}, 10);
  const StaveDescr uneven = FiveLines({96, 107, 118, 129, 140}, 10);
  // The bottom line is position 128 and each half spacing upwards adds one, so row 135 is 129 and
  // row 100 is 136. Below the stave, row 145 still counts as 128 and 147 is 127. On the uneven
  // stave, row 132 is 3 rows below the line at 129, which is position 130, and takes that line's
  // position.
  struct Case {
    const StaveDescr* stave;
    int y, pitch;
  } cases[] = {
      {&even, 140, 128}, {&even, 135, 129}, {&even, 100, 136}, {&even, 90, 138},  {&even, 150, 126},
      {&even, 147, 127}, {&even, 145, 128}, {&even, 120, 132}, {&even, 80, 140},  {&uneven, 132, 130},
  };
  for (const Case& c : cases) {
    CLocStaveParams params;
    const TiffStruct tiff{1000, 1000, 128, 0, 1};
    params.Set(c.stave, &tiff, 12, 12, 0);
    EXPECT_EQ(c.pitch, CLocStem::CalculatePitch(params, c.stave->cut[0], c.y)) << c.y;
    // The rectangle's middle row is y in integer division: for 140 it spans 137 to 144, and 281 /
    // 2 = 140. Both overloads must therefore agree.
    EXPECT_EQ(c.pitch, CLocStem::CalculatePitch(params, CRect(300, c.y - 3, 310, c.y + 4))) << c.y;
  }
  CLocStaveParams params;
  const TiffStruct tiff{1000, 1000, 128, 0, 1};
  params.Set(&even, &tiff, 16, 16, 0);
  CSize size;
  CLocStem::CalculateNoteHeadSize(params, even.cut[0], size);
  EXPECT_EQ(CSize(18, 8), size);
  // A one-line cut has no line distances to measure, so its own spacing must supply the height.
  // Both expected heights are the spacing less 2: 10 gives 8 and 12 gives 10.
  StaveVCut one = even.cut[0];
  one.lineCount = 1;
  one.spacing = 12;
  CLocStem::CalculateNoteHeadSize(params, one, size);
  EXPECT_EQ(10, size.cy);
}

TEST(CLocStem, RowsOfStaffPositionsAndTheSmallQueries) {
  // The row of a position between the top and bottom lines' rows: the
  // inverse of the position of a row on an even stave.
  const struct {
    int pitch, y;
  } rows[] = {{128, 140}, {129, 135}, {132, 120}, {136, 100}, {138, 90}, {126, 150}, {127, 145}};
  // Eight positions span the 40 rows between the outer lines, 5 rows each: 132 is 4 above the
  // bottom, 140 - 20 = 120. The same step carries on outside the lines, as 126 gives 150.
  for (const auto& r : rows) EXPECT_EQ(r.y, CLocStem::GetYForEMFPitch(r.pitch, 100, 140)) << r.pitch;

  CLocStem stem;
  stem.m_rcStem = CRect(50, 10, 52, 60);
  // The stem covers columns 50 to 52. The second rectangle starts at 51 and the third ends at 51,
  // so each cuts through the stem: partial overlap does not count as being in the measure.
  const QZRECT inside{40, 0, 60, 100}, leftOfIt{51, 0, 60, 100}, rightOfIt{40, 0, 51, 100};
  EXPECT_TRUE(stem.IsInMeasure(&inside));
  EXPECT_FALSE(stem.IsInMeasure(&leftOfIt));
  EXPECT_FALSE(stem.IsInMeasure(&rightOfIt));

  CLocNote byNet = Note(130, false);
  byNet.m_foundByNet = 1;
  stem.InsertNote(Note(132, false), false);
  stem.InsertNote(byNet, false);
  EXPECT_EQ(1, stem.GetNumNotesRecognizedBySolidVarnokNet());
}

TEST(CLocStave, PositionOccupiedByTheNearestStem) {
  struct Case {
    CRect existing, probe;
    bool occupied;
  } cases[] = {
      {CRect(0, 0, 10, 10), CRect(0, 0, 10, 10), true},
      {CRect(0, 0, 20, 10), CRect(9, 0, 20, 10), true},    // 11 of the smaller 11 x 10
      {CRect(0, 0, 20, 10), CRect(0, 0, 20, 20), true},    // 200 of the smaller 200
      {CRect(0, 0, 20, 10), CRect(9, 0, 29, 10), true},    // 110 of 200: exactly 55 %
      {CRect(0, 0, 20, 10), CRect(10, 0, 30, 10), false},  // 100 of 200
      // Stems without notes have no area: nothing is occupied.
      {CRect(0, 0, 0, 0), CRect(0, 0, 0, 0), false},
      {CRect(0, 0, 20, 10), CRect(5, 5, 5, 5), false},
  };
  for (const Case& c : cases) {
    auto stave = std::make_unique<CLocStave>(nullptr, 0);
    CLocStem placed;
    // The two sticks overlap in every case, including those expected to be free, so the answer has
    // to come from the note rectangles. Their common area is measured against the smaller of the
    // two, and 55 % is already enough.
    placed.m_rcStem = CRect(100, 0, 103, 50);
    placed.m_rcNotes = c.existing;
    stave->InsertStem(0, placed);
    CLocStem probe;
    probe.m_rcStem = CRect(101, 0, 104, 50);
    probe.m_rcNotes = c.probe;
    EXPECT_EQ(c.occupied, stave->IsPositionOccupied(probe)) << &c - cases;
  }
  // Stems at left 300 and 100: the column 150 is nearer the one at 100.
  auto stave = std::make_unique<CLocStave>(nullptr, 0);
  EXPECT_EQ(nullptr, stave->GetNearestLocStem(CPoint(150, 0)));
  CLocStem a, b;
  a.m_rcStem = CRect(300, 0, 303, 50);
  b.m_rcStem = CRect(100, 0, 103, 50);
  // Index order deliberately differs from column order, so the nearest stem cannot be found by
  // position in the list. For column 150 the left edges are 150 and 50 away, which selects index
  // 1.
  stave->InsertStem(0, a);
  stave->InsertStem(1, b);
  EXPECT_EQ(&stave->GetLocStem(1), stave->GetNearestLocStem(CPoint(150, 0)));
  EXPECT_EQ(&stave->GetLocStem(0), stave->GetNearestLocStem(CPoint(290, 0)));
  EXPECT_EQ(&stave->GetLocStem(1), stave->GetNearestLocStem(CPoint(50, 0)));
}

TEST(Array, InsertAndEraseWithinTheCapacity) {
  Array<int, 5> a;
  const int three[] = {1, 2, 3};
  a.insert(a.begin(), three, three + 3);
  const int two[] = {8, 9};
  a.insert(a.begin() + 1, two, two + 2);
  EXPECT_EQ((std::vector<int>{1, 8, 9, 2, 3}), std::vector<int>(a.begin(), a.end()));
  // A range that does not fit is refused whole.
  EXPECT_THROW(a.insert(a.begin(), three, three + 1), CLocExc_NoMemory);
  // Four elements remain, which leaves one free place: the insertion of two must throw without
  // storing the first of them.
  a.erase(a.begin() + 1);
  EXPECT_THROW(a.insert(a.end(), three, three + 2), CLocExc_NoMemory);
  EXPECT_EQ((std::vector<int>{1, 9, 2, 3}), std::vector<int>(a.begin(), a.end()));
  EXPECT_THROW(a.resize(6), CLocExc_NoMemory);
  a.resize(5);
  // This place held 3 before the erase, so growing has to set new elements to zero and not expose
  // old contents.
  EXPECT_EQ(0, a[4]);
}

}  // namespace
