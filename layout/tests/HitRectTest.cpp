// Finding symbols by their hit rectangles on a laid-out staff: the smallest
// rectangle under a point wins once the list is sorted by area, equal areas
// keep the builders' order, only symbols that accept the command count, a
// rubber band selects what it touches, and on an ossia staff only what lies
// under an ossia piece can be hit (barlines always can).
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "layout/CQVFStaff.h"
#include "score-model/elements/CChunk.h"

namespace {

class Symbol : public CChunk {
 public:
  explicit Symbol(unsigned long type = MakeTypeCode("zSym"), bool accepts = true)
      : CChunk(type, 1), accepts(accepts) {}
  void Draw(CScoreDC*, CStaffRect*, unsigned long, bool) override {}
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  bool IsOperationRealizable(CStaffRect*, int, unsigned int, unsigned long) override { return accepts; }
  bool accepts;
};

// Positions of a five-line staff: bottom line 0x08800000, top line 0x08800800.
const int kBottom = 0x08800000;
const int kStep = 0x100;

class HitRects : public ::testing::Test {
 protected:
  HitRects() : staff(nullptr, nullptr, &rects, &points, nullptr, nullptr) {
    rects.Realloc(1000);
    points.Realloc(1000);
    staff.SetLeft(1000);
  }
  int Lay(Symbol& symbol, int x1, int y1, int x2, int y2, unsigned long kind = 0) {
    const int index = rects.GetNew();
    rects.GetAt(index)->Set(&symbol, x1, y1, x2, y2, x1);
    rects.GetAt(index)->SetFlags(kind);
    (kind & STAFFRECT_BARLINE ? staff.GetBarlineRects() : staff.GetObjectRects()).push_back(index);
    return index;
  }
  CChunk* Hit(int x, int step) {
    CStaffRect* found = nullptr;
    const bool hit = staff.FindStaffRect(1000 + x, (kBottom >> 8) + step, 0, 0, 0, found);
    EXPECT_EQ(hit, found != nullptr);
    return found != nullptr ? found->GetChunk() : nullptr;
  }

  CRectManager<CStaffRect> rects;
  CRectManager<CEditShapePoint> points;
  CQVFStaff staff;
};

}  // namespace

TEST_F(HitRects, TheSmallestRectangleUnderThePointWins) {
  Symbol slur, note, refusing(MakeTypeCode("zSym"), false), barline;
  Lay(slur, 0, kBottom, 400, kBottom + 8 * kStep);
  Lay(note, 100, kBottom + 2 * kStep, 150, kBottom + 4 * kStep);
  Lay(refusing, 110, kBottom + 3 * kStep, 120, kBottom + 3 * kStep);
  Lay(barline, 395, kBottom, 405, kBottom + 8 * kStep, STAFFRECT_BARLINE);
  staff.SortAndAttachObjectRects();
  EXPECT_EQ(Hit(110, 3), &note);  // the refusing symbol is smaller but does not count
  EXPECT_EQ(Hit(150, 4), &note);  // edges included
  EXPECT_EQ(Hit(300, 1), &slur);
  EXPECT_EQ(Hit(402, 1), &barline);
  EXPECT_EQ(Hit(500, 1), nullptr);
}

TEST_F(HitRects, SortingByAreaKeepsEqualAreasInOrderAndHugeOnesLast) {
  Symbol a, b, c, huge;
  const int ia = Lay(a, 0, 0, 10, 10);
  const int ih = Lay(huge, 0, 0, 70000, 70000);
  const int ib = Lay(b, 20, 0, 30, 10);
  const int ic = Lay(c, 0, 0, 5, 5);
  staff.SortAndAttachObjectRects();
  EXPECT_EQ(staff.GetObjectRects(), (std::list<int>{ic, ia, ib, ih}));
  EXPECT_EQ(rects.GetAt(ih)->GetSize(), 65535u * 65535u);
  EXPECT_EQ(rects.GetAt(ia)->GetStaff(), &staff);
  // Freeing the chunk's rectangles takes them off the staff.
  staff.RemoveAllRectsForChunk(&b);
  EXPECT_EQ(staff.GetObjectRects(), (std::list<int>{ic, ia, ih}));
  EXPECT_EQ(staff.FindStaffRectForVerticalEvent(&b), -1);
  EXPECT_EQ(staff.FindStaffRectForVerticalEvent(&a), ia);
}

TEST_F(HitRects, ARubberBandSelectsWhatItTouches) {
  Symbol left, right, refusing(MakeTypeCode("zSym"), false);
  const int il = Lay(left, 0, kBottom, 100, kBottom + 2 * kStep);
  Lay(right, 300, kBottom, 400, kBottom + 2 * kStep);
  Lay(refusing, 50, kBottom, 60, kBottom + kStep);
  // The band's left edge touches the first symbol's right edge.
  const CRect band(100, kBottom + kStep, 200, kBottom + 6 * kStep);
  EXPECT_EQ(staff.FindRectsInBand(band, 0, 0, 0), std::list<int>{il});
  EXPECT_TRUE(staff.FindRectsInBand(CRect(101, kBottom, 200, kBottom + kStep), 0, 0, 0).empty());
}

TEST_F(HitRects, OnAnOssiaStaffOnlyWhatLiesUnderAnOssiaCanBeHit) {
  Symbol piece(MakeTypeCode("oss~")), inside, overlapping, outside, barline;
  Lay(piece, 200, kBottom, 400, kBottom + 8 * kStep);
  Lay(inside, 250, kBottom + 2 * kStep, 260, kBottom + 3 * kStep);
  Lay(overlapping, 150, kBottom + 2 * kStep, 210, kBottom + 3 * kStep);
  Lay(outside, 50, kBottom + 2 * kStep, 60, kBottom + 3 * kStep);
  Lay(barline, 45, kBottom, 55, kBottom + 8 * kStep, STAFFRECT_BARLINE);
  staff.SortAndAttachObjectRects();
  staff.CalculateOssiaZones();
  staff.RemoveOssiaInvisibleRectangles();
  EXPECT_EQ(Hit(255, 2), &inside);
  EXPECT_EQ(Hit(155, 2), &overlapping);
  EXPECT_EQ(Hit(55, 2), &barline);  // the outside symbol is gone; the barline stays
  EXPECT_EQ(staff.GetObjectRects().size(), 3u);
}
