// The laid-out staff's side of the hit-test records: its lists follow the
// records given back to the pools, it gives back what it holds when it goes,
// and its address serves as the drawing context's staff key.
#include <gtest/gtest.h>

#include <vector>

#include "layout/CQVFStaff.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CChunk.h"

namespace {

// Draws nothing but notes where each rectangle was drawn.
class Symbol : public CChunk {
 public:
  Symbol() : CChunk(MakeTypeCode("zSym"), 1) {}
  void Draw(CScoreDC* dc, CStaffRect*, unsigned long flags, bool) override {
    drawn.push_back({dc->GetCurrentStaff(), flags});
  }
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  std::vector<std::pair<void*, unsigned long>> drawn;
};

// A context whose calculation pass placed the given staves on one page.
class PlacedDC : public CScoreDC {
 public:
  explicit PlacedDC(const std::vector<CQVFStaff*>& staves) {
    m_pages.resize(1);
    for (CQVFStaff* staff : staves) {
      m_staffMap[staff] = {0, static_cast<int>(m_pages[0].m_staves.size())};
      m_pages[0].m_staves.push_back(CDCStaffInfo{});
    }
  }
};

class QVFStaff : public ::testing::Test {
 protected:
  int Lay(CQVFStaff& staff, std::list<int>& list, unsigned long kind) {
    const int index = rects.GetNew();
    rects.GetAt(index)->Set(&symbol, 0, 0, 1, 1, 0);
    rects.GetAt(index)->SetFlags(kind);
    rects.GetAt(index)->SetStaff(&staff);
    list.push_back(index);
    return index;
  }

  CRectManager<CStaffRect> rects;
  CRectManager<CEditShapePoint> points;
  Symbol symbol;
};

TEST_F(QVFStaff, FreedRecordsLeaveTheListOfTheirKind) {
  CQVFStaff staff(nullptr, nullptr, &rects, &points, nullptr, nullptr);
  const int object = Lay(staff, staff.GetObjectRects(), 0);
  const int barline = Lay(staff, staff.GetBarlineRects(), STAFFRECT_BARLINE);
  const int lyric = Lay(staff, staff.GetLyricRects(), STAFFRECT_LYRIC);
  staff.GetObjectRects().push_back(barline);  // the wrong list: kept
  rects.FreeRect(barline);
  rects.FreeRect(lyric);
  EXPECT_TRUE(staff.GetBarlineRects().empty());
  EXPECT_TRUE(staff.GetLyricRects().empty());
  EXPECT_EQ(std::vector<int>(staff.GetObjectRects().begin(), staff.GetObjectRects().end()),
            (std::vector<int>{object, barline}));
  staff.GetObjectRects().pop_back();

  const int point = points.GetNew();
  points.GetAt(point)->Set(0, 0, static_cast<ESMoveType>(2), &symbol, 0);
  points.GetAt(point)->SetStaff(&staff);
  staff.GetEditShapePoints().push_back(point);
  symbol.RemoveEditShapePoint(point, true);
  EXPECT_TRUE(staff.GetEditShapePoints().empty());
  EXPECT_EQ(std::vector<int>(symbol.GetRects().begin(), symbol.GetRects().end()),
            (std::vector<int>{object}));
}

TEST_F(QVFStaff, LyricsAloneOrEverythingGoesBackToThePools) {
  auto* staff = new CQVFStaff(nullptr, nullptr, &rects, &points, nullptr, nullptr);
  Lay(*staff, staff->GetObjectRects(), 0);
  Lay(*staff, staff->GetBarlineRects(), STAFFRECT_BARLINE);
  const int lyric = Lay(*staff, staff->GetLyricRects(), STAFFRECT_LYRIC);
  const int point = points.GetNew();
  points.GetAt(point)->Set(0, 0, static_cast<ESMoveType>(1), &symbol, 0);
  points.GetAt(point)->SetStaff(staff);
  staff->GetEditShapePoints().push_back(point);
  EXPECT_EQ(symbol.GetRects().size(), 3u);

  staff->RemoveChunkRectangles(true);
  EXPECT_EQ(rects.GetAt(lyric)->GetPool(), nullptr);
  EXPECT_EQ(symbol.GetRects().size(), 2u);
  EXPECT_EQ(staff->GetObjectRects().size(), 1u);

  delete staff;
  EXPECT_EQ(rects.GetFreeCount(), rects.GetCapacity());
  EXPECT_EQ(points.GetFreeCount(), points.GetCapacity());
  EXPECT_TRUE(symbol.GetRects().empty());
  EXPECT_TRUE(symbol.GetEditShapePoints().empty());
}

TEST_F(QVFStaff, ItsAddressIsTheDrawingKeyOfItsRectangles) {
  CQVFStaff upper(nullptr, nullptr, &rects, &points, nullptr, nullptr), lower(nullptr, nullptr, &rects, &points, nullptr, nullptr);
  EXPECT_EQ(static_cast<void*>(static_cast<ILaidOutStaff*>(&upper)), static_cast<void*>(&upper));
  Lay(upper, upper.GetObjectRects(), 0);
  Lay(lower, lower.GetObjectRects(), 0);
  EXPECT_EQ(symbol.GetRectForStaff(&lower), rects.GetAt(symbol.GetRects().back()));

  PlacedDC dc({&upper, &lower});
  symbol.DrawAll(&dc, &lower, 0, false);
  ASSERT_EQ(symbol.drawn.size(), 2u);
  EXPECT_EQ(symbol.drawn[0], std::make_pair(static_cast<void*>(&upper), 0ul));
  EXPECT_EQ(symbol.drawn[1], std::make_pair(static_cast<void*>(&lower), 8ul));
}

}  // namespace
