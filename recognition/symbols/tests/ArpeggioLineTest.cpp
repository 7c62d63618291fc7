// The arpeggio line test on drawn lines: wavy lines are taken and
// tightened, straight, broken, short-waved, lopsided and too wide ones are
// refused, and a candidate too long for the scratch buffer is refused
// without writing beyond it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/symbols/tests/DrawnPage.h"

namespace {

// Draws, on rows [top, bottom), the ink [left(y), right(y)) of each row.
void DrawLine(InkPage& p, int top, int bottom, const std::function<int(int)>& left,
              const std::function<int(int)>& right) {
  for (int y = top; y < bottom; ++y) p.Fill(left(y), y, right(y), y + 1);
}

int Wave(int y, double amplitude, double period) {
  return int(std::lround(amplitude * std::sin(2.0 * M_PI * y / period)));
}

}  // namespace

TEST(ArpeggioLineTest, WavyLinesAreTakenOthersRefused) {
  struct Case {
    const char* what;
    std::function<void(InkPage&)> draw;
    CRect candidate;
    int period;
    bool yes;
  };
  // Lines on rows 40 to 160 around column 100.
  const auto wavy = [](double amp, double per) {
    return [amp, per](InkPage& p) {
      DrawLine(p, 40, 160, [&](int y) { return 100 + Wave(y, amp, per); },
               [&](int y) { return 104 + Wave(y, amp, per); });
    };
  };
  const Case cases[] = {
      {"a wave of period 16 and amplitude 3", wavy(3, 16), CRect(90, 36, 114, 164), 20, true},
      {"a straight line 4 wide (a barline)", [](InkPage& p) { p.Fill(100, 40, 104, 160); },
       CRect(90, 36, 114, 164), 20, false},
      {"edges wavering by one pixel only", wavy(1, 16), CRect(90, 36, 114, 164), 20, false},
      {"a candidate wider than half its height", wavy(3, 16), CRect(40, 36, 110, 164), 20, false},
      {"a gap in the middle rows",
       [&](InkPage& p) {
         wavy(3, 16)(p);
         p.Fill(90, 98, 114, 102, false);
       },
       CRect(90, 36, 114, 164), 20, false},
      {"fewer than two full periods", wavy(3, 80), CRect(90, 36, 114, 164), 60, false},
      {"waves longer than the largest period", wavy(3, 40), CRect(90, 36, 114, 164), 20, false},
      {"edges with amplitudes 6 against 1",
       [](InkPage& p) {
         DrawLine(p, 40, 160, [](int y) { return 100 + Wave(y, 3, 16); },
                  [](int y) { return 106 + (Wave(y, 3, 16) > 0 ? 1 : 0); });
       },
       CRect(90, 36, 114, 164), 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InkPage page(300, 220);
    c.draw(page);
    CRecogRoutines rr;
    ASSERT_TRUE(page.LoadImageOnly(rr));
    std::vector<int16_t> scratch(1000, 0);
    CRect r = c.candidate;
    EXPECT_EQ(rr.IsArpeggioInRect(r, scratch.data(), int(scratch.size()), c.period), c.yes);
    if (c.yes) {
      // Tightened to the line: its rows and about its columns.
      EXPECT_GE(r.top, 40);
      EXPECT_LE(r.bottom, 160);
      EXPECT_GE(r.Height(), 110);
      EXPECT_GE(r.left, 94);
      EXPECT_LE(r.right, 110);
    } else {
      EXPECT_EQ(r, c.candidate) << "a refused candidate is left as it was";
    }
  }
}

TEST(ArpeggioLineTest, BarlineCandidatesAndScratchLimit) {
  InkPage page(300, 220);
  DrawLine(page, 40, 160, [](int y) { return 100 + Wave(y, 3, 16); }, [](int y) { return 104 + Wave(y, 3, 16); });
  page.Fill(200, 40, 204, 160);
  CRecogRoutines rr;
  ASSERT_TRUE(page.LoadImageOnly(rr));
  const QZRECT wave{90, 36, 114, 164}, bar{190, 36, 214, 164};
  EXPECT_TRUE(rr.CheckRectForArpeggio(&wave));
  EXPECT_FALSE(rr.CheckRectForArpeggio(&bar));

  // The profiles need twice the line's height: a buffer of 200 entries is
  // too short for a line of about 120 rows, and nothing past it is touched.
  std::vector<int16_t> scratch(260, 77);
  CRect r(90, 36, 114, 164);
  EXPECT_FALSE(rr.IsArpeggioInRect(r, scratch.data(), 200, 20));
  for (size_t i = 200; i < scratch.size(); ++i) ASSERT_EQ(scratch[i], 77) << i;
  EXPECT_TRUE(rr.IsArpeggioInRect(r, scratch.data(), 260, 20));
}

TEST(ArpeggioLineTest, LineOfARow) {
  InkPage page(100, 10);
  page.Fill(20, 2, 26, 3);  // a run [20, 26) on row 2
  CRecogRoutines rr;
  ASSERT_TRUE(page.LoadImageOnly(rr));
  struct Case {
    int a, b, row, left, right;
  };
  const Case cases[] = {
      {16, 32, 2, 20, 26},  // the probe (20) is on the run
      {10, 30, 2, 20, 26},  // the probe (15) is on paper: the run that follows
      {21, 30, 2, -1, -1},  // the run starts left of the bounds
      {10, 24, 2, -1, -1},  // the run ends right of the bounds
      {10, 30, 5, -1, -1},  // an empty row
  };
  for (const Case& c : cases) {
    int a = c.a, b = c.b;
    rr.GetArpeggioLine(a, b, c.row);
    EXPECT_EQ(a, c.left) << c.a << " " << c.b;
    EXPECT_EQ(b, c.right) << c.a << " " << c.b;
  }
}
