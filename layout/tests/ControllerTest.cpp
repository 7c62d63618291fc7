// The graphic controllers of a laid-out staff: velocity bars in front of
// chords, changed by dragging a line across them; the tempo staircase through
// the tempo marks, thinned by dragging across it. Both edits undo and redo to
// the same bytes.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "layout/tests/LayoutTestSupport.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {

// A velocity step is 44 units high, so velocity 100 stands 4400 above GRCT_BAND_BOTTOM. Nothing is
// limited here: VelocityPos(300) gives a point above the highest velocity, which the drag test
// uses on purpose.
int VelocityPos(int v) { return GRCT_BAND_BOTTOM + 44 * v; }

// Three bars of 1000 on one staff; chords at x 100, 300 and 500 of the first
// bar, each with a rectangle on the staff.
class Controllers : public ::testing::Test {
 protected:
  Controllers() {
    n.bench.Grid()->GetSystemRef(0)->SetFavouriteWidth(1000);
    line.reset(new CQVFSystem(&n.bench.m_Score.GetStaffPropRects()));
    for (int i = 0; i < 3; ++i) line->AddSystemRef(n.bench.Grid()->GetSystemRef(i));
    line->CreateQVFStaffs(&n.bench.m_Score.GetStaffRects(), &n.bench.m_Score.GetEditShapePoints(),
                          &n.bench.m_Score.GetVelocityRects(), &n.bench.m_Score.GetTempoRects());
    // The three bars share 3000 units, 1000 each, so in the first bar a symbol's x on the staff
    // equals its offset in the bar.
    line->CorrectWidth(3000);
    staff = line->GetFirstStaff();
    for (int x : {100, 300, 500}) {
      // Logical positions count 32768 to a bar, so x is scaled and truncated: 100 becomes 3276,
      // 300 becomes 9830 and 500 becomes 16384.
      CStemChunk* stem = n.Chord(0, x * 32768 / 1000, QVF_QUARTER, {0x8002});
      chords.push_back(stem->GetVerticalEvent());
      const int index = staff->GetRectPool()->GetNew();
      // The rectangle is laid by hand, 40 units wide from x. The accelerando test relies on that
      // width for the place where the tempo returns.
      staff->GetRectPool()->GetAt(index)->Set(chords.back(), x, 0x08800000, x + 40, 0x08800800, x);
      staff->GetObjectRects().push_back(index);
    }
    staff->SortAndAttachObjectRects();
    staff->CalculateGrctControllersPitchesRectangles();
  }
  // The velocity bars' heights, in the order of the chords.
  std::vector<int> BarHeights() {
    const std::map<int, int> table = staff->GetVelocityTable();
    std::vector<int> heights;
    for (CVerticalEventChunk* chord : chords)
      for (const auto& [index, position] : table)
        if (staff->GetRectPool()->GetAt(index)->GetChunk() == chord) heights.push_back(position);
    return heights;
  }
  std::vector<int> Velocities() const {
    std::vector<int> v;
    for (CVerticalEventChunk* chord : chords) v.push_back(chord->GetVelocity());
    return v;
  }

  NotationBench n;
  // Declared after the bench, so it is destroyed first: its staves were created on the bench's
  // rectangle pools. The staff pointer below is borrowed from this line.
  std::unique_ptr<CQVFSystem> line;
  CQVFStaff* staff = nullptr;
  std::vector<CVerticalEventChunk*> chords;
};

}  // namespace

// A drag sets each chord whose bar centre it passes to the line's height there. From velocity 0 at
// x 98 to 100 at x 498, the centre at 298 lies halfway and gets 50, whichever end the drag starts
// from. Heights outside the band are held to 0 and 128.
TEST_F(Controllers, AVelocityDragSetsTheChordsUnderTheLineEitherWay) {
  // The bars' centres lie at 98, 298 and 498.
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    std::vector<int> velocities;
  } cases[] = {
      {"left to right", 98, VelocityPos(0), 498, VelocityPos(100), {0, 50, 100}},
      {"right to left", 498, VelocityPos(100), 98, VelocityPos(0), {0, 50, 100}},
      {"above the band", 0, VelocityPos(300), 600, VelocityPos(300), {128, 128, 128}},
      {"below the band", 0, 0x7F0000, 600, 0x7F0000, {0, 0, 0}},
      {"staff flags ignored", 0, 0x08000000 | VelocityPos(90), 600, 0x08000000 | VelocityPos(90), {90, 90, 90}},
      {"only the middle one", 200, VelocityPos(20), 400, VelocityPos(20), {64, 20, 64}},
  };
  for (const Case& c : cases) {
    // Every case starts from 64, so a chord the line does not reach shows up as 64 in the expected
    // list.
    for (CVerticalEventChunk* chord : chords) chord->SetVelocity(nullptr, 64);
    n.bench.ExpectRoundTrip(c.what, [&](CScoreOperator& op) {
      EXPECT_TRUE(staff->UpdateGrctControllerVerticalEvents(&op, c.x1, c.y1, c.x2, c.y2));
    });
    EXPECT_EQ(Velocities(), c.velocities) << c.what;
  }
  // A vertical drag (x1 = x2) changes nothing; nor does the same value again.
  EXPECT_FALSE(staff->UpdateGrctControllerVerticalEvents(nullptr, 298, 0, 298, VelocityPos(128)));
  // The last case left the middle chord at 20, so this drag finds nothing to change.
  EXPECT_FALSE(staff->UpdateGrctControllerVerticalEvents(nullptr, 200, VelocityPos(20), 400, VelocityPos(20)));
  // The two lookups fix the edge of the middle chord's bar to the unit: 296 still finds the chord,
  // 297 no longer does.
  EXPECT_EQ(staff->FindGrctVelocityControllerVerticalEvent(296, 0x08800000), chords[1]);
  EXPECT_EQ(staff->FindGrctVelocityControllerVerticalEvent(297, 0x08800000), nullptr);
}

TEST_F(Controllers, TempoMarksMakeTheStaircaseUnclampedAndADragAcrossThemRemovesThem) {
  CMeasure* first = n.Measure(0);
  // Created before the mark at x 250, yet expected after it: the staircase follows position, not
  // the order of creation.
  CTempoMarkChunk::Create(&n.bench.m_Operator, first, 16384, n.NewID())->SetData(QVF_QUARTER, 0, 220, true);  // x 500
  CTempoMarkChunk::Create(&n.bench.m_Operator, first, 8192, n.NewID())->SetData(QVF_QUARTER, 0, 90, true);    // x 250
  CTempoMarkChunk::Create(&n.bench.m_Operator, n.Measure(1), 8192, n.NewID())->SetData(QVF_QUARTER, 0, 60, true);  // x 1250
  staff->CalculateGrctControllersTempoRectangles();
  std::vector<std::pair<int, int>> corners;
  for (int index : staff->GetTempoRects()) {
    const CRect& r = staff->GetTempoPool()->GetAt(index)->GetRect();
    corners.push_back({r.left, r.top});
  }
  EXPECT_EQ(corners, (std::vector<std::pair<int, int>>{
                         {250, 33 * 90 + GRCT_TEMPO_BASE}, {500, 33 * 220 + GRCT_TEMPO_BASE}, {1250, 33 * 60 + GRCT_TEMPO_BASE}}));
  // Both marks of the first bar lie in (200, 600]: both go, as one action.
  n.bench.ExpectRoundTrip("drag across two marks", [&](CScoreOperator& op) {
    EXPECT_TRUE(staff->UpdateTempoController(&op, 600, 0, 200));
  });
  // The test does not recalculate here, so the edit itself must have refreshed the rectangles. The
  // second bar's mark is left.
  EXPECT_EQ(staff->GetTempoRects().size(), 1u);
  // The mark at 1250 sits exactly on the excluded left end of the range, so nothing is removed.
  EXPECT_FALSE(staff->UpdateTempoController(nullptr, 1250, 0, 1300));  // (1250, 1300]: none
  n.bench.ExpectRoundTrip("marks of a tempo behind x", [&](CScoreOperator& op) {
    EXPECT_TRUE(staff->UpdateTempoControllerBehindPosX(&op, 1000, 0, 60));
  });
  EXPECT_TRUE(staff->GetTempoRects().empty());
}

TEST_F(Controllers, AnAccelerandoClimbsInElevenStepsAndReturnsAfterItsLastEvent) {
  struct Case {
    int begin, end;
    // Begin and end values are percentages of the tempo before, here 120, and the result is held
    // to 30..200: 200 percent would be 240 and shows as 200, 10 percent would be 12 and shows as
    // 30.
    int startTempo, endTempo;
  } const cases[] = {{100, 150, 120, 180}, {100, 200, 120, 200}, {50, 10, 60, 30}};
  for (const Case& c : cases) {
    CAccelerandoChunkData* accel = nullptr;
    n.bench.Do([&](CScoreOperator& op) {
      // Position 20000 lies beyond the last chord at 16384, so all three chords fall under the
      // accelerando.
      accel = CAccelerandoChunkData::Create(&op, n.Measure(0), 0, n.Measure(0), 20000, LONG_SUBTYPE_ACCELERANDO);
    });
    ASSERT_NE(accel, nullptr);
    accel->CheckMeasures();
    accel->SetBeginValue(c.begin);
    accel->SetEndValue(c.end);
    ASSERT_EQ(accel->GetFirstVerticalEvent(), chords[0]);
    ASSERT_EQ(accel->GetLastVerticalEvent(), chords[2]);
    staff->CalculateGrctControllersTempoRectangles();
    std::vector<std::pair<int, int>> corners;
    for (int index : staff->GetTempoRects()) {
      const CRect& r = staff->GetTempoPool()->GetAt(index)->GetRect();
      corners.push_back({r.left, r.top});
    }
    // Without a tempo before it the accelerando starts from 120.
    const int xa = staff->GetChunkX(chords[0]), xb = staff->GetChunkX(chords[2]);
    const int y0 = 33 * c.startTempo + GRCT_TEMPO_BASE, dy = 33 * (c.endTempo - c.startTempo);
    std::vector<std::pair<int, int>> expected;
    // Ten equal steps give eleven corners, both ends included. For 120 to 180, dy is 1980 and each
    // step rises 198; the dy of every case divides by ten without remainder.
    for (int i = 0; i <= 10; ++i) expected.push_back({xa + i * (xb - xa) / 10, y0 + i * (dy / 10)});
    expected.push_back({xb + 40, GRCT_DEFAULT_TEMPO_POS});  // past the last chord's rectangle
    EXPECT_EQ(corners, expected) << c.begin << ".." << c.end;
    // The cases share one staff, so the accelerando must go before the next one is created.
    n.bench.Do([&](CScoreOperator& op) { accel->Remove(&op, nullptr); });
  }
}

TEST_F(Controllers, AHairpinRampsTheBarsOfDefaultVelocityAndLeavesOwnVelocities) {
  // This chord now has a velocity of its own; the other two keep the default, whose bars stand at
  // 85.
  chords[1]->SetVelocity(nullptr, 64);
  CHairpinChunkData* hairpin = nullptr;
  n.bench.Do([&](CScoreOperator& op) {
    hairpin = CHairpinChunkData::Create(&op, n.Measure(0), 0, n.Measure(0), 20000, LONG_SUBTYPE_CRESCENDO);
  });
  ASSERT_NE(hairpin, nullptr);
  hairpin->CheckMeasures();
  hairpin->SetBeginVelocity(40);
  hairpin->SetEndVelocity(100);
  ASSERT_EQ(hairpin->GetStemsList().size(), 3u);
  // Without the piece's rectangle on the staff the hairpin is not seen.
  EXPECT_EQ(BarHeights(), (std::vector<int>{VelocityPos(85), VelocityPos(64), VelocityPos(85)}));
  CMeasureChunk* piece = n.Measure(0)->GetFirstChunk(CHarpinChunk::kType);
  ASSERT_NE(piece, nullptr);
  const int index = staff->GetRectPool()->GetNew();
  // The rectangle runs from the first chord's left edge to the last chord's right edge, 500 + 40.
  staff->GetRectPool()->GetAt(index)->Set(piece, 100, 0x08800000, 540, 0x08800100, 100);
  staff->GetObjectRects().push_back(index);
  // The heights change with no recalculation in between, so the table is worked out at each call.
  // The outer chords take the ramp's ends, 40 and 100, while the middle one stays at 64, where an
  // even ramp would give 70.
  EXPECT_EQ(BarHeights(), (std::vector<int>{VelocityPos(40), VelocityPos(64), VelocityPos(100)}));
}
