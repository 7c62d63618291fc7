// A rubber band over a laid-out staff: the symbols it touches join the
// selection (only those that accept the command), the measures it overlaps
// are appended, and without a band nothing happens. The band comes in as the
// editor keeps it: layout x and device y, turned into staff coordinates.
#include <gtest/gtest.h>

#include <list>
#include <memory>

#include "editor-selection/CSelection.h"
#include "editor-selection/CSelectionRect.h"
#include "layout/tests/LayoutTestSupport.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CChunk.h"

namespace {

int g_page;

class Symbol : public CChunk {
 public:
  explicit Symbol(bool accepts = true) : CChunk(MakeTypeCode("zSym"), 1), accepts(accepts) {}
  void Draw(CScoreDC*, CStaffRect*, unsigned long, bool) override {}
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  bool IsOperationRealizable(CStaffRect*, int, unsigned int, unsigned long) override { return accepts; }
  bool accepts;
};

// Pitch units of a staff position (its step above the bottom line).
int PitchUnits(int step) { return (0x88000 + step) << 8; }

class SelectionBands : public ::testing::Test {
 protected:
  SelectionBands() : bench({1000, 1000, 1000}) {
    line.reset(bench.Line(0, 3));
    line->CorrectWidth(3000);
    staff = line->GetFirstStaff();
    dc.SetZoom(10);
    dc.BeginCalculations(4);
    dc.CalculatePage(&g_page, 4000, 2000, 0, 0, 0, 0, 0, 0, true);
    dc.CalculateStaff(0, staff, 0, 1500, 100, 500, 1, false, false, true, true, false, std::list<CQVFOssiaEnds>(),
                      32776, 32768);
    dc.FinishCalculations();
    dc.SetCurrentStaff(staff);
  }
  CStaffRect* Lay(Symbol& symbol, int x1, int step1, int x2, int step2) {
    CRectManager<CStaffRect>& pool = bench.m_Score.GetStaffRects();
    const int index = pool.GetNew();
    pool.GetAt(index)->Set(&symbol, x1, PitchUnits(step1), x2, PitchUnits(step2), x1);
    staff->GetObjectRects().push_back(index);
    return pool.GetAt(index);
  }
  // A band from (x1, step1) to (x2, step2): x in layout units of the line,
  // the steps turned into device y as the pointer gives them.
  void Drag(int x1, int step1, int x2, int step2) {
    CPointEx begin, end;
    begin.m_normal.x = staff->GetLeft() + x1;
    begin.m_zoomed.y = dc.GetScaledPosForPitch((32768 + step1) | 0x80000);
    end.m_normal.x = staff->GetLeft() + x2;
    end.m_zoomed.y = dc.GetScaledPosForPitch((32768 + step2) | 0x80000);
    band.SetSelBegin(begin);
    band.SetSelEnd(end);
    selection.SetSelectionRect(&band);
  }

  LayoutBench bench;
  std::unique_ptr<CQVFSystem> line;
  CQVFStaff* staff = nullptr;
  CScoreDC dc;
  CSelectionRect band;
  CSelection selection;
};

}  // namespace

TEST_F(SelectionBands, TheBandSelectsTheSymbolsItTouchesThatAcceptTheCommand) {
  Symbol inside, outside, refusing(false), above;
  CStaffRect* in = Lay(inside, 1200, 2, 1300, 4);
  Lay(outside, 100, 2, 200, 4);
  Lay(refusing, 1250, 3, 1260, 3);
  Lay(above, 1200, 14, 1300, 16);
  // Dragged upwards and leftwards: the band is normalised first.
  Drag(1900, 5, 1100, 1);
  line->FindActiveRects(&selection, &dc, 0, 0, 0);
  EXPECT_EQ(selection.GetStaffRects(), std::list<CStaffRect*>{in});
  EXPECT_TRUE(selection.IsInSelection(in));
}

TEST_F(SelectionBands, TheBandAppendsTheMeasuresItOverlaps) {
  Drag(1100, 2, 2100, 6);
  line->FindActiveMeasures(&selection, &dc);
  EXPECT_EQ(selection.GetMeasures(), (std::list<CMeasure*>{bench.Measure(1, 0), bench.Measure(2, 0)}));
  // Far above the staff's lines no measure is caught.
  CSelection high;
  Drag(0, 14, 3000, 16);
  high.SetSelectionRect(&band);
  line->FindActiveMeasures(&high, &dc);
  EXPECT_TRUE(high.GetMeasures().empty());
}

TEST_F(SelectionBands, WithoutABandNothingIsSelected) {
  Symbol inside;
  Lay(inside, 1200, 2, 1300, 4);
  line->FindActiveRects(&selection, &dc, 0, 0, 0);
  line->FindActiveMeasures(&selection, &dc);
  line->FindActiveRects(nullptr, &dc, 0, 0, 0);
  EXPECT_TRUE(selection.GetStaffRects().empty());
  EXPECT_TRUE(selection.GetMeasures().empty());
}
