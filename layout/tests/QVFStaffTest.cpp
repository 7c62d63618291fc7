// The laid-out staff's side of the hit-test records: its lists follow the
// records given back to the pools, it gives back what it holds when it goes,
// its address serves as the drawing context's staff key, and it finds the
// highest symbol around a barline that the bar number stands above.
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
  int Lay(CQVFStaff& staff, std::list<int>& list, unsigned long kind, int left = 0, int top = 0, int right = 1,
          int bottom = 1) {
    const int index = rects.GetNew();
    rects.GetAt(index)->Set(&symbol, left, top, right, bottom, 0);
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

TEST_F(QVFStaff, ABarNumberStandsAboveTheHighestSymbolOfItsOwnStaffAroundTheBarline) {
  // Packed positions: the staff selector 0x08 (own staff) above bits 24,
  // the step (top line 0x8008) above bits 8.
  auto at = [](int step) { return 0x08000000 | ((0x8000 + step) << 8); };
  CQVFStaff staff(nullptr, nullptr, &rects, &points, nullptr, nullptr);
  EXPECT_EQ(staff.GetHighestSymbolPos(0, 1000), 0);  // nothing drawn: no anchor
  Lay(staff, staff.GetObjectRects(), 0, 100, at(2), 200, at(6));     // on the staff
  Lay(staff, staff.GetObjectRects(), 0, 150, at(13), 250, at(11));   // a high note, top and bottom swapped
  Lay(staff, staff.GetObjectRects(), 0, 900, at(20), 950, at(18));   // far from the barline
  Lay(staff, staff.GetLyricRects(), STAFFRECT_LYRIC, 100, at(30), 200, at(29));
  Lay(staff, staff.GetObjectRects(), 0, 120, 0x20000000 | (0x8020 << 8), 180, 0x20000000 | (0x8010 << 8));  // the staff above's
  struct Case {
    int left, right, highest;
  } cases[] = {{0, 300, at(13)}, {0, 140, at(6)}, {260, 800, 0}, {0, 1000, at(20)}};
  for (const Case& c : cases) EXPECT_EQ(staff.GetHighestSymbolPos(c.left, c.right), c.highest) << c.left << ".." << c.right;
  for (int index : std::vector<int>(staff.GetObjectRects().begin(), staff.GetObjectRects().end())) rects.FreeRect(index);
  for (int index : std::vector<int>(staff.GetLyricRects().begin(), staff.GetLyricRects().end())) rects.FreeRect(index);
}
