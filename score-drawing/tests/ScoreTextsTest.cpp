// The score's texts on the page through the text drawer: title, composer
// line and staff names placed by their boxes, in their styles' colours; the
// lyric lines spaced by the height of an empty text.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CScoreDC.h"
#include "score-drawing/IScoreTextDrawer.h"
#include "score-base/user-libraries/CETextStyleMgr.h"

namespace {

// Every text is 10 units a character wide and 20 tall at zoom 100, scaled by
// the zoom; draws are recorded.
class FakeTextDrawer : public IScoreTextDrawer {
 public:
  struct Draw {
    std::string text;
    int style;
    double zoom;
    int x, y;
    COLORREF colour;
  };
  CSize MeasureText(CDC*, const CString& text, int, const CETextStyleMgr*, double zoom) override {
    return CSize(int(text.GetLength() * 10 * zoom / 100), int(20 * zoom / 100));
  }
  void DrawText(CDC*, const CString& text, int style, const CETextStyleMgr*, double zoom, int x,
                int y, COLORREF colour) override {
    draws.push_back({std::string(text), style, zoom, x, y, colour});
  }
  std::vector<Draw> draws;
};

int g_page, g_staff;

}  // namespace

TEST(ScoreTexts, TitleComposerAndStaffNameSitByTheirBoxes) {
  CETextStyleMgr styles;
  styles[2].crColor = 0x0000ff;
  styles[3].crColor = 0x00ff00;
  styles[4].crColor = 0xff0000;
  CScoreDC dc(&styles);
  FakeTextDrawer drawer;
  dc.SetTextDrawer(&drawer);
  DrawingCanvas canvas(10, 10);
  dc.BeginCalculations(4);
  dc.CalculatePage(&g_page, 1000, 2000, 100, 200, 150, 100, 300, 0, true);
  dc.CalculateStaff(0, &g_staff, 0, 100, 40, 100, 1, false, false, true, true, false,
                    std::list<CQVFOssiaEnds>(), 32776, 32768);
  dc.FinishCalculations();
  dc.DrawTitle(100, CString("Song"));  // no device context: nothing
  EXPECT_TRUE(drawer.draws.empty());
  dc.BeginPainting(&canvas.dc(), false, false);
  dc.DrawTitle(100, CString("Song"));
  dc.DrawComposer(250, CString("Anon"));
  dc.DrawStaffName(&g_staff, CString("Vl"), 30, true);
  ASSERT_EQ(drawer.draws.size(), 3u);
  // Title: centred on the page, its bottom at y below the top margin.
  EXPECT_EQ(drawer.draws[0].x, 500 - 20);
  EXPECT_EQ(drawer.draws[0].y, 300 - 20);
  EXPECT_EQ(drawer.draws[0].style, 2);
  EXPECT_EQ(drawer.draws[0].colour, 0x0000ffu);
  // Composer: ending at the right margin.
  EXPECT_EQ(drawer.draws[1].x, 850 - 40);
  EXPECT_EQ(drawer.draws[1].y, 450 - 20);
  EXPECT_EQ(drawer.draws[1].colour, 0x00ff00u);
  // Staff name, small: three quarters size, centred on the staff's middle.
  const int middle = 200 + 300 + 100 + 2 * 40;
  EXPECT_DOUBLE_EQ(drawer.draws[2].zoom, 75.0);
  EXPECT_EQ(drawer.draws[2].x, 30);
  EXPECT_EQ(drawer.draws[2].y, middle - 15 / 2);
  EXPECT_EQ(drawer.draws[2].colour, 0xff0000u);
  // Lyric lines: one empty text (20 high) apart, raised by eighths of a line.
  const int packed = (32768 | 0x80000) << 8;
  const int base = dc.GetScaledPosForPitchEx(packed);
  EXPECT_EQ(dc.GetLyricPositionToDraw(packed, 2, 4), base + 40 - 10);
}

TEST(ScoreTexts, AScoreWithFewerStylesUsesStyleZero) {
  CETextStyleMgr styles;
  styles.SetSize(2);
  styles[0].crColor = 0x123456;
  CScoreDC dc(&styles);
  FakeTextDrawer drawer;
  dc.SetTextDrawer(&drawer);
  DrawingCanvas canvas(10, 10);
  dc.BeginCalculations(4);
  dc.CalculatePage(&g_page, 1000, 2000, 0, 0, 0, 0, 0, 0, true);
  dc.BeginPainting(&canvas.dc(), false, false);
  dc.DrawTitle(100, CString("Song"));
  ASSERT_EQ(drawer.draws.size(), 1u);
  EXPECT_EQ(drawer.draws[0].style, 0);
  EXPECT_EQ(drawer.draws[0].colour, 0x123456u);
}
