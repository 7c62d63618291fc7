// The shadow note follows the pointer on the staff under it, within eleven
// steps of its outer lines (on tablature only between them), and skips the
// erase that the first repaint made unnecessary.
#include <gtest/gtest.h>

#include <list>
#include <memory>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "layout/CShadowNote.h"
#include "layout/tests/LayoutTestSupport.h"
#include "score-drawing/CScoreDC.h"

namespace {

int g_page;

class ShadowNotes : public ::testing::Test {
 protected:
  ShadowNotes() : bench({3000}) {
    line.reset(bench.Line(0, 1));
    line->CorrectWidth(3000);
    staff = line->GetFirstStaff();
    dc.SetZoom(10);
    dc.BeginCalculations(4);
    dc.CalculatePage(&g_page, 4000, 2000, 0, 0, 0, 0, 0, 0, true);
    dc.CalculateStaff(0, staff, 0, 1500, 100, 500, 1, false, false, true, true, false, std::list<CQVFOssiaEnds>(),
                      32776, 32768);
    dc.FinishCalculations();
    shadow.m_pScoreDC = &dc;
    shadow.m_bActive = true;
  }
  // Whether drawing at the staff position left any ink; the pointer at
  // layout x 1000.
  bool Draws(int pitch, bool tablature = false) {
    DrawingCanvas canvas(500, 300);
    dc.SetCurrentStaff(staff);
    shadow.m_curPos.FromZoomed(CPoint(100, dc.GetScaledPosForPitch(pitch | 0x80000)), dc.GetZoom());
    shadow.DrawOnCurrPos(&canvas.dc(), 0, staff, tablature);
    int x0, y0, x1, y1;
    return canvas.inkBounds(&x0, &y0, &x1, &y1);
  }

  LayoutBench bench;
  std::unique_ptr<CQVFSystem> line;
  CQVFStaff* staff = nullptr;
  CScoreDC dc;
  CShadowNote shadow;
};

}  // namespace

TEST_F(ShadowNotes, ThePreviewFollowsThePointerWithinElevenStepsOfTheOuterLines) {
  EXPECT_TRUE(Draws(32772));
  EXPECT_EQ(shadow.m_nPitch, 0x80000 | 32772);
  EXPECT_TRUE(Draws(32776 + 11));
  EXPECT_FALSE(Draws(32776 + 12));
  EXPECT_TRUE(Draws(32768 - 11));
  EXPECT_FALSE(Draws(32768 - 12));
  // On tablature only between the outer lines.
  EXPECT_TRUE(Draws(32776, true));
  EXPECT_FALSE(Draws(32777, true));
  // An inactive preview draws nothing.
  shadow.m_bActive = false;
  EXPECT_FALSE(Draws(32772));
}

TEST_F(ShadowNotes, TheFirstEraseAfterConstructionIsSkipped) {
  shadow.m_lastPos.FromZoomed(CPoint(100, dc.GetScaledPosForPitch(32772 | 0x80000)), dc.GetZoom());
  DrawingCanvas canvas(500, 300);
  shadow.EraseFromLastPos(&canvas.dc(), 0, staff, false);
  int x0, y0, x1, y1;
  EXPECT_FALSE(canvas.inkBounds(&x0, &y0, &x1, &y1));
  EXPECT_EQ(shadow.m_nEraseSkip, 0);
  shadow.EraseFromLastPos(&canvas.dc(), 0, staff, false);
  EXPECT_TRUE(canvas.inkBounds(&x0, &y0, &x1, &y1));
}
