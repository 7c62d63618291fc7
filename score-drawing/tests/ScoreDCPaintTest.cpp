// The drawing context's painting side: colours chosen by state flags from
// the preference colours, the stacks that put pens, brushes and text colours
// back, and a few pieces of page furniture measured in pixels.
#include <gtest/gtest.h>

#include <list>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CPen.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CScoreDC.h"

namespace {

// The default preference colours, as the application creates them.
const COLORREF kDefaults[19] = {0x000000, 0xffaaff, 0x000000, 0x0000cc, 0x00cc00, 0xcc0000,
                                0x999999, 0x999999, 0x9999ff, 0xc0ffff, 0x99ff99, 0xff9999,
                                0x408080, 0x00ffff, 0xffffff, 0xffd639, 0xf9edd7, 0x808080,
                                0x804000};

// A drawing context painting into a canvas with the default colours.
class PaintDC : public CScoreDC {
 public:
  explicit PaintDC(CDC* dc = nullptr) { Paint(dc); }
  void Paint(CDC* dc) {
    BeginPainting(dc, false, false);
    for (int i = 0; i < 19; ++i) m_colors[i] = kDefaults[i];
  }
  size_t Pens() const { return m_penStack.size(); }
};

int g_keys[8];

}  // namespace

TEST(ScoreDCPaint, ColoursFollowTheStateFlags) {
  PaintDC dc;
  struct Case {
    int voice;
    unsigned long flags;
    unsigned long given;
    COLORREF colour;
  };
  const Case cases[] = {
      {-1, 8, 0, 0x000000},            // active staff, no voice colours wanted
      {-1, 0, 0, 0xaaaaaa},            // inactive staff: a third toward white
      {0, 1, 0, 0x408080},             // selected: untinted
      {2, 128 | 1, 0, 0x000000},       // monochrome wins
      {1, 8, 0, 0x0000cc},             // voice 2
      {1, 8 | 16, 0, 0x99ff99},        // hidden note of voice 2
      {1, 16, 0, RGB((0x99 + 510) / 3, (0xff + 510) / 3, (0x99 + 510) / 3)},
      {-1, 8 | 16, 0, 0x999999},       // hidden without a voice
      {-1, 32, 0, 0xffffff},           // erase
      {-1, 8 | 4 | 2, 0, 0xffd639},    // the second highlight before the first
      {-1, 2, 0, 0x00ffff},            // highlighted: untinted
      {-1, 8 | 0x100, 0, 0x804000},    // slur or tie
      {-1, 8 | 64, 0x123456, 0x123456},  // the caller's colour
  };
  for (const Case& c : cases)
    EXPECT_EQ(dc.GetDefaultColor(c.voice, c.flags, c.given), c.colour)
        << c.voice << " " << c.flags;
  dc.SetVoiceColors(false);
  EXPECT_EQ(dc.GetDefaultColor(1, 8, 0), 0x000000u);
  EXPECT_EQ(dc.GetBackSystemColor(), RGB(255 * 7 / 8, 255 * 7 / 8, 255 * 7 / 8));
}

TEST(ScoreDCPaint, EverySetIsUndoneByItsRestore) {
  DrawingCanvas canvas(40, 40);
  CDC& cdc = canvas.dc();
  CPen* pen = cdc.GetCurrentPen();
  CBrush* brush = cdc.GetCurrentBrush();
  const COLORREF text = cdc.GetTextColor();
  PaintDC dc(&cdc);
  dc.SetDefaultColor(1, -1, 0);
  dc.SetColor(0x112233);
  EXPECT_EQ(cdc.GetTextColor(), 0x112233u);
  EXPECT_EQ(dc.Pens(), 2u);
  dc.RestoreColor(1);
  EXPECT_EQ(cdc.GetTextColor(), 0x408080u);
  dc.RestoreColor(1);
  EXPECT_EQ(cdc.GetCurrentPen(), pen);
  EXPECT_EQ(cdc.GetCurrentBrush(), brush);
  EXPECT_EQ(cdc.GetTextColor(), text);
  dc.RestoreColor(3);  // more than were set: nothing left to undo
  EXPECT_EQ(cdc.GetCurrentPen(), pen);

  // Without a device context nothing is pushed.
  PaintDC detached;
  detached.SetColor(0x112233);
  EXPECT_EQ(detached.Pens(), 0u);
  EXPECT_EQ(detached.DrawStaffPropRect(10, 10), CRect(0, 0, 0, 0));
}

TEST(ScoreDCPaint, TheSheetCastsItsShadowBelowAndRight) {
  for (double zoom : {1.0, 10.0}) {
    DrawingCanvas canvas(200, 200);
    PaintDC dc(&canvas.dc());
    dc.SetZoom(zoom);
    dc.BeginCalculations(4);
    dc.CalculatePage(&g_keys[0], int(100 * 100 / zoom), int(140 * 100 / zoom), 0, 0, 0, 0, 0, 0,
                     true);
    dc.Paint(&canvas.dc());
    dc.PageRectangle(&g_keys[0], false);
    const int s = dc.Zoomed(457) + 1;  // 5 at 1 %, 46 at 10 %
    const int w = 100, h = 140;
    EXPECT_NEAR(canvas.at(w + s - 1, h + s - 1).g, 0x88, 1) << zoom;
    EXPECT_EQ(canvas.at(w + s, h + s), kWhitePixel) << zoom;
    EXPECT_EQ(canvas.at(w + 1, s - 1), kWhitePixel) << zoom;  // the shadow starts s down
    EXPECT_EQ(canvas.at(s - 1, h + 1), kWhitePixel) << zoom;
  }
}
