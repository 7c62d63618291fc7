// Stem geometry: notehead sides, the stem's widths for spacing, its ends,
// rectangles and edit point, and what it draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A drawing context that writes down the stem, dot and ledger-line calls.
class StemDC : public CScoreDC {
 public:
  void SetDefaultColor(unsigned long, int, unsigned long) override { ++colours; }
  void RestoreColor(int k) override { colours -= k; }
  void DrawStem(int x, int duration, int low, int high, int stem, bool, int, bool beamed) override {
    stems.push_back({x, duration, low, high, stem, beamed ? 1 : 0});
  }
  void DrawStemDots(int, int count, int n, const int* pitches) override {
    dotCount = count;
    dotPositions.assign(pitches, pitches + n);
  }
  void DrawLedgerLines(int, int lowLeft, int highLeft, int lowRight, int highRight, int widthType, int bottom,
                       int top) override {
    ledgers.push_back({lowLeft, highLeft, lowRight, highRight, widthType, bottom, top});
  }
  int colours = 0;
  std::vector<std::vector<int>> stems, ledgers;
  int dotCount = 0;
  std::vector<int> dotPositions;
};

class StemGeometry : public ::testing::Test {
 protected:
  // The sides of the stem's notes from the lowest up: 'L' or 'R'.
  static std::string Sides(CStemChunk* stem) {
    std::string sides;
    for (const CNoteChunk* note : stem->GetNotes().GetList()) sides += note->IsLeftOfStem() ? 'L' : 'R';
    return sides;
  }
  CStemChunk* Down(CStemChunk* stem) {
    stem->SetHeightDirect(-1792);
    stem->ManageNoteSides();
    return stem;
  }
  int Rect(CStemChunk* stem) {
    std::list<int> rects;
    stem->CalculateChunkRectangles(&pool, -1, 0, 0, rects, 0);
    return rects.front();
  }

  // The pools go last, after the score whose chunks still name them.
  CRectManager<CStaffRect> pool;
  CRectManager<CEditShapePoint> points;
  NotationBench n;
};

TEST_F(StemGeometry, SecondsAlternateSidesFromTheStemsRoot) {
  struct Case {
    const char* what;
    bool down;
    std::initializer_list<int> steps;
    const char* sides;  // from the lowest note up
    bool second;
  } cases[] = {
      {"up 10 11 12", false, {0x800a, 0x800b, 0x800c}, "LRL", true},
      {"up 10 11 13: a third breaks the chain", false, {0x800a, 0x800b, 0x800d}, "LRL", true},
      {"down 12 11", true, {0x800c, 0x800b}, "LR", true},
      {"up triad", false, {0x8000, 0x8002, 0x8004}, "LLL", false},
      {"down unison", true, {0x8004, 0x8004}, "LR", true},
  };
  int pos = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CStemChunk* stem = n.Chord(0, pos += 1000, QVF_QUARTER, c.steps);
    if (c.down) Down(stem);
    EXPECT_EQ(Sides(stem), c.sides);
    EXPECT_EQ(stem->HasSecond(), c.second);
  }
  // Notes on two staves are never neighbours: the own staff's lowest note
  // keeps its side beside the note on the staff below.
  CStemChunk* cross = n.Chord(1, 0, QVF_QUARTER, {0x8000});
  auto* below = static_cast<CNoteChunk*>(cross->CreateNote(n.NewID()));
  below->ChangePitchDirect(NOTE_CLASS_BELOW | 0x8009, true);
  EXPECT_EQ(Sides(cross), "LL");
  EXPECT_FALSE(cross->HasSecond());
}

TEST_F(StemGeometry, SizesForSpacingCountHeadsFlagAndAccidentals) {
  CStemChunk* second = n.Chord(0, 0, QVF_QUARTER, {0x8002, 0x8003});
  CStemChunk* eighthUp = n.Chord(0, 4000, QVF_EIGHTH, {0x8002});
  CStemChunk* eighthDown = Down(n.Chord(0, 8000, QVF_EIGHTH, {0x8002}));
  second->SetShift(3);
  EXPECT_EQ(second->CalculateRightSize(), 3 + 8);   // heads on both sides
  EXPECT_EQ(eighthUp->CalculateRightSize(), 8);     // left heads and the flag
  EXPECT_EQ(eighthDown->CalculateRightSize(), 4);   // right heads; the flag is not added
  EXPECT_EQ(eighthUp->CalculateLeftSize(), 0);
  n.AddNote(eighthUp, 0x8006, ACC_SHARP);
  int top = 0, bottom = 0, width = 0;
  CNoteChunk::GetAccidentalSizes(ACC_SHARP, top, bottom, width);
  // The chord layout stands the accidental one quarter left of the head.
  EXPECT_EQ(eighthUp->FindNote(OwnPitch(0x8006))->GetAccidentalOffset(), -1);
  EXPECT_EQ(eighthUp->CalculateLeftSize(), width + 1);
}

TEST_F(StemGeometry, EndsOfStemAndFlag) {
  CStemChunk* up = n.Chord(0, 0, QVF_SIXTEENTH, {0x8002, 0x8004});
  const int low = OwnPitch(0x8002) * 256, high = OwnPitch(0x8004) * 256;
  EXPECT_EQ(up->GetUpEnd(false), high + 1792);
  EXPECT_EQ(up->GetDownEnd(false), low);
  EXPECT_EQ(up->GetEndPitchExNormal(), high + 1792);
  EXPECT_EQ(up->GetUpFlagEnd(), high + 1792);
  EXPECT_EQ(up->GetDownFlagEnd(), high + 1792 - 6 * 256);
  CStemChunk* down = Down(n.Chord(0, 4000, QVF_THIRTY_SECOND, {0x8002, 0x8004}));
  EXPECT_EQ(down->GetUpEnd(false), high);
  EXPECT_EQ(down->GetDownEnd(false), low - 1792);
  EXPECT_EQ(down->GetUpFlagEnd(), low - 1792 + 256 + 1536);  // a 32nd: one step more
  EXPECT_EQ(down->GetDownFlagEnd(), low - 1792);
  CStemChunk* whole = n.Chord(0, 8000, QVF_WHOLE, {0x8002});
  EXPECT_EQ(whole->GetUpEnd(false), low);
  EXPECT_EQ(whole->GetDownEnd(false), low);
  EXPECT_EQ(whole->GetUpFlagEnd(), 0);
}

TEST_F(StemGeometry, TheEndsEditPointChangesTheHeightOutsideTheChordOnly) {
  CStemChunk* stem = n.Chord(0, 0, QVF_QUARTER, {0x8002, 0x8006});
  std::list<int> added;
  stem->CreateEditShapePoints(&points, added, pool.GetAt(Rect(stem)));
  ASSERT_EQ(added.size(), 1u);
  CEditShapePoint* point = points.GetAt(added.front());
  EXPECT_EQ(point->GetKind(), 5);
  EXPECT_EQ(point->GetY(), OwnPitch(0x8006) * 256 + 1792);
  const int low = OwnPitch(0x8002) * 256, high = OwnPitch(0x8006) * 256;
  stem->RealizeMoveTo(point, 0, low + 300, nullptr);
  EXPECT_EQ(stem->GetHeight(), 1792) << "inside the chord";
  stem->RealizeMoveTo(point, 0, high + 1000, nullptr);
  EXPECT_EQ(stem->GetHeight(), 1000);
  stem->RealizeMoveTo(point, 0, low - 900, nullptr);
  EXPECT_EQ(stem->GetHeight(), -900) << "below the chord the stem turns down";

  CStemChunk* whole = n.Chord(0, 4000, QVF_WHOLE, {0x8002});
  added.clear();
  whole->CreateEditShapePoints(&points, added, pool.GetAt(Rect(whole)));
  EXPECT_TRUE(added.empty());
}

TEST_F(StemGeometry, RectanglesCoverHeadsFlagAndArticulationAreas) {
  CStemChunk* stem = n.Chord(0, 0, QVF_EIGHTH, {0x8002, 0x8003});
  CStemArticulation marks;
  marks.Apply(ARTIC_STACCATO, true);
  stem->SetArticulationDirect(marks);
  std::list<int> rects;
  stem->CalculateChunkRectangles(&pool, -1, 16, 100, rects, 0);
  ASSERT_EQ(rects.size(), 4u);  // the stem, the area above, then each head
  const CStaffRect* r = pool.GetAt(rects.front());
  const int w = 18;  // 9/8 of 16
  EXPECT_EQ(r->GetAnchorX(), stem->GetCurrentPos(16) + 100);
  EXPECT_EQ(r->GetRect().left, r->GetAnchorX() - w);
  EXPECT_EQ(r->GetRect().right, r->GetAnchorX() + w);
  const CStaffRect* above = pool.GetAt(*std::next(rects.begin()));
  EXPECT_EQ(above->GetFlags(), 0x200u);
  EXPECT_EQ(pool.GetAt(rects.back())->GetChunk(), stem->GetNoteOnPos(1));
  EXPECT_EQ(std::min(above->GetRect().top, above->GetRect().bottom), stem->GetUpEnd(false) + 512);
}

TEST_F(StemGeometry, DrawingGivesStemDotsAndLedgerLines) {
  CStemChunk* stem = n.Chord(0, 0, QVF_EIGHTH, {0x7ffc, 0x8003});
  stem->SetNumDotsDirect(2);
  StemDC dc;
  stem->Draw(&dc, pool.GetAt(Rect(stem)), 0, false);
  EXPECT_EQ(dc.colours, 0);
  ASSERT_EQ(dc.stems.size(), 1u);
  EXPECT_EQ(dc.stems[0][1], QVF_EIGHTH);
  EXPECT_EQ(dc.stems[0][2], OwnPitch(0x7ffc));
  EXPECT_EQ(dc.stems[0][3], OwnPitch(0x8003));
  EXPECT_EQ(dc.stems[0][4], 1792);
  EXPECT_EQ(dc.dotCount, 2);
  // A note on a line has its dot in the space above.
  EXPECT_EQ(dc.dotPositions, (std::vector<int>{OwnPitch(0x7ffd), OwnPitch(0x8003)}));
  stem->DrawLedgerLines(&dc, 0);
  ASSERT_EQ(dc.ledgers.size(), 1u);
  EXPECT_EQ(dc.ledgers[0][0], 0x7ffc);
  EXPECT_EQ(dc.ledgers[0][1], 0x8003);
  EXPECT_EQ(dc.ledgers[0][5], 0x8000);
  EXPECT_EQ(dc.ledgers[0][6], 0x8008);

  // A whole note draws a stem of length 0; a beamed stem no flag.
  CStemChunk* whole = n.Chord(0, 4000, QVF_WHOLE, {0x8002});
  StemDC wdc;
  whole->Draw(&wdc, pool.GetAt(Rect(whole)), 0, false);
  ASSERT_EQ(wdc.stems.size(), 1u);
  EXPECT_EQ(wdc.stems[0][4], 0);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
