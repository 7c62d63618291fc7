// The treble clef test's lower loop on drawn shapes: a stem from above the
// candidate down through a loop in its lower half to a tail below it. A
// round loop scores fully; a box and a loop open on one side measure
// clearly less; a loop much narrower than the candidate and one whose
// strokes differ more than sixfold in thickness fail the feature.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/symbols/tests/DrawnPage.h"

namespace {

// Inks the pixels of [x0, x1) x [y0, y1) for which inside(x, y) holds.
void Paint(InkPage& p, int x0, int y0, int x1, int y1, const std::function<bool(double, double)>& inside) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (inside(x + 0.5, y + 0.5)) p.Set(x, y);
}

// A ring of outer radius ro centred at (cx, cy); the stroke is `left`
// pixels thick on the left half and `right` on the right half; `open`
// leaves out the part right of the centre below cy + ro / 4.
void Ring(InkPage& p, double cx, double cy, double ro, double left, double right, bool open = false) {
  Paint(p, int(cx - ro) - 1, int(cy - ro) - 1, int(cx + ro) + 2, int(cy + ro) + 2, [=](double x, double y) {
    const double d = std::hypot(x - cx, y - cy);
    const double thick = x < cx ? left : right;
    if (open && x > cx && y > cy + ro / 4) return false;
    return d <= ro && d > ro - thick;
  });
}

}  // namespace

TEST(TrebleClefTest, LowerLoopFollowsARing) {
  // The candidate: stave height 96, width 40; the stem runs from above the
  // candidate through the loop, whose widest row lies a little below the
  // middle of the ink, to below the candidate.
  const int l = 100, t = 100, r = 140, b = 196;
  const double cx = 120, cy = 170;
  const double kFails = 0.1 - 1;  // the feature's outer minimum less 1
  auto lowerLoop = [&](const std::function<void(InkPage&)>& loop) {
    InkPage page(300, 320);
    page.Fill(118, 80, 122, 215);  // the stem
    loop(page);
    CRecogRoutines rr;
    EXPECT_TRUE(page.LoadImageOnly(rr));
    std::vector<int16_t> scratch(4 * 320);
    QZRECT rect{l, t, r, b};
    rr.ClefViolin(&rect, scratch.data(), 1);
    return rr.m_clefFeatures[8];
  };
  // A round loop scores fully (0.75 and more).
  const double round = lowerLoop([&](InkPage& p) { Ring(p, cx, cy, 19.5, 5, 5); });
  EXPECT_GE(round, 0.75);
  struct Case {
    const char* what;
    std::function<void(InkPage&)> loop;
    bool fails;  // else it scores clearly less than the round loop
  };
  const Case cases[] = {
      {"a square box of the same extent",
       [&](InkPage& p) {
         p.Fill(101, 151, 140, 190);
         p.Fill(106, 156, 135, 185, false);
       },
       false},
      {"a loop open at the lower right", [&](InkPage& p) { Ring(p, cx, cy, 19.5, 5, 5, true); }, false},
      {"a loop narrower than three quarters of the width", [&](InkPage& p) { Ring(p, cx, cy, 12.5, 4, 4); },
       true},
      {"a thin stroke more than six times thinner than the other", [&](InkPage& p) { Ring(p, cx, cy, 19.5, 3, 16); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double value = lowerLoop(c.loop);
    if (c.fails) EXPECT_EQ(value, kFails);
    else EXPECT_LT(value, round - 1);
  }
}
