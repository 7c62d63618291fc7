// Edit points on a laid-out staff: found again by key after the rectangles
// were rebuilt, found by a click near where they were drawn, and a drag
// handed to the symbol measure-relative, to every ready symbol with the same
// key, or relative to the staff for points free on the staff.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "layout/tests/LayoutTestSupport.h"
#include "score-model/elements/CChunk.h"

namespace {

// A symbol with one edit point (key 3) at its rectangle's left; it records
// the drags it receives.
class Handle : public CChunk {
 public:
  explicit Handle(unsigned int id, bool ready = false) : CChunk(MakeTypeCode("zHdl"), id), m_bReady(ready) {}
  void Draw(CScoreDC*, CStaffRect*, unsigned long, bool) override {}
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  bool ReadyToMultiMove() override { return m_bReady; }
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override {
    const int index = pool->GetNew();
    pool->GetAt(index)->Set(rect->GetRect().left, 0x08800400, static_cast<ESMoveType>(1), this, 3);
    pool->GetAt(index)->SetFlags(m_nFlags);
    points.push_back(index);
  }
  void RealizeMoveTo(CEditShapePoint*, int x, int y, CScoreOperator*) override { moves.push_back({x, y}); }

  bool m_bReady;
  unsigned long m_nFlags = 0;
  std::vector<std::pair<int, int>> moves;
};

class EditPoints : public ::testing::Test {
 protected:
  EditPoints() : bench({100, 300}) {
    line.reset(bench.Line(0, 2));
    line->CorrectWidth(1000);  // measures of 250 and 750
    staff = line->GetFirstStaff();
    staff->SetLeft(2000);
  }
  // Lays a rectangle of the handle at x on the staff.
  void Lay(Handle& handle, int x) {
    CRectManager<CStaffRect>* rects = staff->GetRectPool();
    const int index = rects->GetNew();
    rects->GetAt(index)->Set(&handle, x, 0x08800000, x + 50, 0x08800800, x);
    staff->GetObjectRects().push_back(index);
  }

  LayoutBench bench;
  std::unique_ptr<CQVFSystem> line;
  CQVFStaff* staff = nullptr;
};

}  // namespace

TEST_F(EditPoints, ARebuiltPointIsFoundAgainByItsKey) {
  Handle a(41), b(42);
  Lay(a, 100);
  Lay(b, 300);
  staff->SortAndAttachObjectRects();
  staff->CalculateEditShapePoints();
  CEditShapePoint* point = staff->FindEditShapePoint(EditShapeKey{42, 1, 3});
  ASSERT_NE(point, nullptr);
  const int before = point->GetIndex();
  const EditShapeKey key = point->GetKey();
  // A drag step rebuilds every point; the same one comes back under another
  // index.
  staff->CalculateEditShapePoints();
  point = staff->FindEditShapePoint(key);
  ASSERT_NE(point, nullptr);
  EXPECT_NE(point->GetIndex(), before);
  EXPECT_EQ(point->GetOwner(), &b);
  EXPECT_EQ(staff->FindEditShapePoint(EditShapeKey{42, 1, 4}), nullptr);
}

TEST_F(EditPoints, AClickFindsAPointLessThanFourUnitsFromWhereItWasDrawn) {
  Handle a(41);
  Lay(a, 100);
  staff->SortAndAttachObjectRects();
  staff->CalculateEditShapePoints();
  CEditShapePoint* point = staff->FindEditShapePoint(EditShapeKey{41, 1, 3});
  ASSERT_NE(point, nullptr);
  point->SetScreenPos(500, 600);
  EXPECT_EQ(staff->FindEditShapePoint(503, 597), point);
  EXPECT_EQ(staff->FindEditShapePoint(504, 600), nullptr);
  EXPECT_EQ(staff->FindEditShapePoint(500, 596), nullptr);
}

TEST_F(EditPoints, ADragReachesTheSymbolMeasureRelativeOrNotAtAll) {
  Handle a(41), free(43);
  free.m_nFlags = EDITPOINT_FREE_ON_STAFF;
  Lay(a, 100);
  Lay(free, 200);
  staff->SortAndAttachObjectRects();
  staff->CalculateEditShapePoints();
  // x 2000 + 300: 50 into the second measure.
  staff->FindEditShapePoint(EditShapeKey{41, 1, 3})->MovePointTo(2300, 77, nullptr);
  // Past the last measure: no measure, no move.
  staff->FindEditShapePoint(EditShapeKey{41, 1, 3})->MovePointTo(2000 + 1000, 77, nullptr);
  EXPECT_EQ(a.moves, (std::vector<std::pair<int, int>>{{50, 77}}));
  // A point free on the staff gets x from the staff's left.
  staff->FindEditShapePoint(EditShapeKey{43, 1, 3})->MovePointTo(3100, 5, nullptr);
  EXPECT_EQ(free.moves, (std::vector<std::pair<int, int>>{{1100, 5}}));
}

TEST_F(EditPoints, ReadySymbolsMoveTogetherByTheDisplacement) {
  Handle one(41, true), two(42, true), other(44, false);
  staff->SetLeft(0);
  Lay(one, 100);
  Lay(two, 300);
  Lay(other, 500);
  staff->SortAndAttachObjectRects();
  staff->CalculateEditShapePoints();
  // Dragging the point of `one` (x 100) by (+20, +256) moves the same point
  // of every ready symbol by as much: `two`'s from 300 to 320, 70 into the
  // second measure.
  staff->FindEditShapePoint(EditShapeKey{41, 1, 3})->MovePointTo(120, 0x08800500, nullptr);
  EXPECT_EQ(one.moves, (std::vector<std::pair<int, int>>{{120, 0x08800500}}));
  EXPECT_EQ(two.moves, (std::vector<std::pair<int, int>>{{70, 0x08800500}}));
  EXPECT_TRUE(other.moves.empty());
  // A symbol not ready for a multiple move moves alone.
  staff->FindEditShapePoint(EditShapeKey{44, 1, 3})->MovePointTo(510, 0x08800400, nullptr);
  EXPECT_EQ(other.moves, (std::vector<std::pair<int, int>>{{260, 0x08800400}}));
  EXPECT_EQ(one.moves.size(), 1u);
}
