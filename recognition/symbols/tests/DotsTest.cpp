// Dots on drawn pages: the rule-based detector's size, roundness and margin
// rules, and the run-growing detector's closure, avoided rectangles and net
// hand-over.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/symbols/SymbolRoutines.h"
#include "recognition/symbols/tests/DrawnPage.h"
#include "varnok/Environment.h"
#include "varnok/HorLine.h"
#include "varnok/Image.h"
#include "varnok/Rect.h"
#include "varnok/Varnok.h"

TEST(RuleBasedDot, SizeRoundnessAndMarginDecide) {
  struct Case {
    const char* what;
    std::function<void(InkPage&)> draw;
    int m, M, g;
    bool found;
  };
  const Case cases[] = {
      {"a filled square within the size bounds", [](InkPage& p) { p.Fill(120, 110, 128, 118); }, 4, 12, 0, true},
      {"a round dot", [](InkPage& p) { p.Ellipse(120, 110, 10, 10); }, 4, 12, 0, true},
      {"a band lower than m rows", [](InkPage& p) { p.Fill(120, 110, 140, 113); }, 4, 12, 0, false},
      {"a blob narrower than m", [](InkPage& p) { p.Fill(120, 110, 123, 113); }, 4, 12, 0, false},
      {"a blob wider than M", [](InkPage& p) { p.Fill(120, 110, 136, 126); }, 4, 12, 0, false},
      {"an ellipse twice as wide as high", [](InkPage& p) { p.Ellipse(115, 110, 20, 10); }, 4, 24, 0, false},
      {"a dot within g of the area's right edge", [](InkPage& p) { p.Fill(150, 110, 158, 118); }, 4, 12, 4, false},
      {"the same dot without a margin", [](InkPage& p) { p.Fill(150, 110, 158, 118); }, 4, 12, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InkPage page(300, 300);
    c.draw(page);
    CRecogRoutines rr;
    ASSERT_TRUE(page.LoadImageOnly(rr));
    QZRECT area{100, 100, 160, 140}, dot{-1, -1, -1, -1};
    int16_t proj[64], edges[6 * 64];
    const int found = rr.IsDotInRect(&area, proj, edges, int16_t(c.m), int16_t(c.M), int16_t(c.g), &dot);
    EXPECT_EQ(found != 0, c.found);
    if (!c.found) { EXPECT_EQ(dot.left, -1) << "the rectangle is written only for a dot"; }
  }
  // A square's rows neither widen nor narrow: its box is the square's
  // (right edge its last column) and the result its last column.
  InkPage page(300, 300);
  page.Fill(120, 110, 128, 118);
  CRecogRoutines rr;
  ASSERT_TRUE(page.LoadImageOnly(rr));
  QZRECT area{100, 100, 160, 140}, dot{};
  int16_t proj[64], edges[6 * 64];
  EXPECT_EQ(rr.IsDotInRect(&area, proj, edges, 4, 12, 0, &dot), 127);
  EXPECT_EQ(dot.left, 120);
  EXPECT_EQ(dot.top, 110);
  EXPECT_EQ(dot.right, 127);
  EXPECT_EQ(dot.bottom, 118);
}

namespace {

// A stave of line distance 20 and line thickness `thick` for the metrics.
struct Metrics {
  StaveDescr stave{};
  CLocStaveParams params;
  Metrics(const TiffStruct* page, int thick) {
    stave.w[StaveDescr::kSpacing] = 20;
    stave.w[StaveDescr::kLineThickness] = thick;
    stave.w[StaveDescr::kLeftX] = 10;
    stave.w[StaveDescr::kRightX] = 290;
    stave.w[StaveDescr::kCutCount] = 1;
    stave.cut[0].x = 10;
    stave.cut[0].lineCount = 5;
    for (int k = 0; k < 5; ++k) stave.cut[0].y[k] = 200 + 20 * k;
    params.Set(&stave, page, 24, 24, 0);
  }
};

}  // namespace

TEST(GrownDot, ClosureAvoidedRectanglesAndNet) {
  struct Case {
    const char* what;
    std::function<void(InkPage&)> draw;
    varnok::Rect area;
    std::vector<varnok::Rect> avoid;
    bool found;
  };
  const varnok::Rect wide(100, 100, 60, 40);
  const Case cases[] = {
      {"a round dot closed at both ends", [](InkPage& p) { p.Ellipse(120, 110, 10, 10); }, wide, {}, true},
      {"a perfect dot meeting a rectangle to avoid", [](InkPage& p) { p.Ellipse(120, 110, 10, 10); }, wide,
       {varnok::Rect(127, 104, 10, 10)}, false},
      {"a bar taller than a dot", [](InkPage& p) { p.Fill(120, 105, 128, 135); }, wide, {}, false},
      {"a blob open at both ends of the area", [](InkPage& p) { p.Ellipse(120, 110, 10, 10); },
       varnok::Rect(100, 111, 60, 8), {}, false},
      {"one open end goes to the net, and a page without nets confirms nothing",
       [](InkPage& p) { p.Fill(120, 110, 129, 119); }, varnok::Rect(100, 112, 60, 20), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InkPage page(300, 300);
    c.draw(page);
    CRecogRoutines rr;
    ASSERT_TRUE(page.LoadImageOnly(rr));
    Metrics m(&rr.m_page, 3);
    const varnok::Rect dot = rr.IsDotInRect(c.area, c.avoid.data(), int(c.avoid.size()), m.params);
    EXPECT_EQ(dot.width > 0 && dot.height > 0, c.found) << dot;
    if (c.found) { EXPECT_EQ(dot, varnok::Rect(120, 110, 10, 10)); }
  }
}

TEST(GrownDot, NetCheckAndSmallestSize) {
  InkPage page(300, 300);
  CRecogRoutines rr;
  ASSERT_TRUE(page.LoadImageOnly(rr));
  EXPECT_FALSE(rr.DotVerify(varnok::Rect(2, 2, 6, 6), 20)) << "a square reaching outside the page";
  EXPECT_FALSE(rr.DotVerify(varnok::Rect(100, 100, 6, 6), 0));
  struct Case {
    int thick, smallest;
  };
  for (const Case c : {Case{3, 4}, Case{1, 4}, Case{15, 5}, Case{25, 8}}) {
    Metrics m(&rr.m_page, c.thick);
    EXPECT_EQ(GetMinDotSize(m.params), c.smallest) << "line thickness " << c.thick;
  }
  Metrics none(&rr.m_page, 3);
  none.stave.cut[0].lineCount = 0;
  EXPECT_EQ(GetMinDotSize(none.params), 4) << "a stave without lines at its first cut";
  EXPECT_EQ(rr.IsDotInRect(varnok::Rect(0, 0, 300, 300), nullptr, 0, none.params), varnok::Rect());
}

// The dot net with its trained weights on a drawn stave (line distance 20,
// stave height 80): a dot in the space beside a head and its stem is a dot
// when the net is asked as the callers ask it, with the stave height; a
// small bar and a piece of a thick beam are not.
TEST(GrownDot, TheTrainedNetConfirmsADotBesideItsHead) {
  InkPage page(300, 300);
  page.Stave(10, 290, 100, 20, 3);
  page.Ellipse(100, 131, 24, 18);  // a head on the third line
  page.Fill(121, 60, 124, 140);    // its stem
  page.Ellipse(131, 126, 8, 8);    // its dot in the space above
  page.Fill(200, 125, 209, 129);   // a short bar in the second space
  page.Fill(240, 150, 290, 162);   // a thick beam in the fourth space
  CRecogRoutines rr;
  ASSERT_TRUE(page.LoadImageOnly(rr));
  auto grey = std::make_shared<varnok::Image>(300, 300, varnok::Image::Grayscale8);
  for (int y = 0; y < 300; ++y) {
    unsigned char* out = grey->data(0, y, 0);
    for (int x = 0; x < 300; ++x) out[x] = page.Get(x, y) ? 0 : 255;
  }
  varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
  varnok::Varnok library;
  library.loadNets();
  library.setSourceImage(grey);
  rr.m_facade = &library;
  EXPECT_TRUE(rr.DotVerify(varnok::Rect(131, 126, 8, 8), 80)) << "the dot";
  EXPECT_FALSE(rr.DotVerify(varnok::Rect(200, 125, 10, 5), 80)) << "the short bar";
  EXPECT_FALSE(rr.DotVerify(varnok::Rect(260, 150, 10, 10), 80)) << "a piece of the beam";
  rr.m_facade = nullptr;
}
