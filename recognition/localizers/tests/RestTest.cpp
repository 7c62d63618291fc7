// The rest localiser on drawn rests: every rest value at three staff sizes
// through the shape route, accidentals of rest size refused, the parts the
// flagged-rest tests find, the rectangle fitting and the network route.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "recognition/localizers/CLocRest.h"
#include "recognition/localizers/tests/SymbolPage.h"

namespace {

// The rests, drawn from their top-left corner in staff spaces.
void WholeRest(SymbolPage& p, int x) { p.Polygon(x, p.Y(1), {{0, 0}, {1.4, 0}, {1.4, 0.55}, {0, 0.55}}); }
// The offset truncates, so the bar's lower edge meets the line and never stops short of it: at d =
// 16, 0.55 d is 8.8, the bar starts 8 rows above Y(2) and ends 0.8 below that row.
void HalfRest(SymbolPage& p, int x) { p.Polygon(x, p.Y(2) - int(0.55 * p.d), {{0, 0}, {1.4, 0}, {1.4, 0.55}, {0, 0.55}}); }

// Five overlapping polygons make one connected shape, 3 spaces tall and 1 wide. It starts half a
// space under the top line, so it ends half a space above the bottom one.
void QuarterRest(SymbolPage& p, int x) {
  const int y = p.Y(0) + p.d / 2;
  p.Polygon(x, y, {{0.0, 0.1}, {0.45, 0.0}, {1.0, 0.8}, {0.4, 1.1}});
  p.Polygon(x, y, {{0.55, 1.05}, {1.0, 0.8}, {0.62, 1.7}, {0.35, 1.7}});
  p.Polygon(x, y, {{0.35, 1.7}, {0.62, 1.7}, {0.98, 2.2}, {0.7, 2.4}});
  p.Polygon(x, y, {{0.02, 2.15}, {0.95, 2.2}, {0.9, 2.45}, {0.05, 2.45}});
  p.Polygon(x, y, {{0.02, 2.3}, {0.3, 2.3}, {0.55, 3.0}, {0.35, 3.0}});
}

// A flagged rest: n heads down the left, each joined by its flag to the
// leg, which slants from the top right down to the left. The eighth rest's
// flag meets the leg at its top, the others' lower down.
void FlaggedRest(SymbolPage& p, int x, int y, int n) {
  if (n == 1) {
    // The slope is the leg's drift to the left per space down: 0.6 over its height of 1.76. The
    // flag's right end uses it to land in the leg at the flag's middle row, 0.15 down.
    const double slope = 0.6 / 1.76;
    p.Oval(x, y, 0, 0, 0.6, 0.64);
    p.Polygon(x, y, {{0.35, 0.4}, {1.0 - slope * 0.15, 0.05}, {1.0 - slope * 0.15, 0.3}, {0.4, 0.64}});
    p.Polygon(x, y, {{0.76, 0.0}, {1.02, 0.0}, {1.02 - 0.6, 1.76}, {0.76 - 0.6, 1.76}});
    return;
  }
  // Values for two heads, or else for three; other counts are not provided for. legTop is the x of
  // the leg's left edge at its top, from which the flags and the leg itself are placed.
  const double h = n == 2 ? 2.8 : 3.9, slope = 0.2, legTop = n == 2 ? 0.95 : 1.05;
  for (int k = 0; k < n; ++k) {
    // Heads step left by the leg's own slope, so each keeps the same distance to the leg. With n =
    // 3 they stand at 0.4, 0.2 and 0, the lowest at the drawing's left edge.
    const double hx = (n - 1 - k) * slope;
    p.Oval(x, y, hx, k, 0.58, 0.63);
    const double join = n == 2 ? 0.05 : 0.45;  // the flag's top where it meets the leg
    // The leg's left edge at the middle row of this flag. For n = 2 and k = 1 that is 0.95 - 0.2 *
    // 1.2 = 0.71; the flag runs 0.05 further so that it overlaps the leg and leaves no gap.
    const double legX = legTop - slope * (k + join + 0.15);
    const double from = n == 2 ? 0.05 : 0.3;  // where the flag leaves the head
    p.Polygon(x, y, {{hx + 0.4, k + from}, {legX + 0.05, k + join}, {legX + 0.05, k + join + 0.3}, {hx + 0.45, k + from + 0.3}});
  }
  p.Polygon(x, y, {{legTop, 0.0}, {legTop + 0.25, 0.0}, {legTop + 0.25 - slope * h, h}, {legTop - slope * h, h}});
}

// One rest value to draw and the code expected for it. The draw function gets only the column; it
// picks the row itself, because a rest's place in the stave is part of what is recognised.
struct Drawn {
  const char* what;
  std::function<void(SymbolPage&, int)> draw;
  int code;
};

const Drawn kRests[] = {
    {"whole", WholeRest, CLocRest::kWhole},
    {"half", HalfRest, CLocRest::kHalf},
    {"quarter", QuarterRest, CLocRest::kQuarter},
    {"eighth", [](SymbolPage& p, int x) { FlaggedRest(p, x, p.Y(1) + p.d / 4, 1); }, CLocRest::kEighth},
    {"sixteenth", [](SymbolPage& p, int x) { FlaggedRest(p, x, p.Y(1) - p.d / 8, 2); }, CLocRest::kSixteenth},
    {"thirty-second", [](SymbolPage& p, int x) { FlaggedRest(p, x, p.Y(0) + p.d / 8, 3); }, CLocRest::kThirtySecond},
};

// The localiser of a drawn page, and its shape route on one rectangle.
struct RestRun {
  // Must stay declared before loc, whose initializer reads the page through this reference. The
  // page has to be loaded and to outlive the run.
  SymbolPage& p;
  CLocRest loc{p.page, &p.rr.m_rle, &p.cuts, nullptr, p.descr.get(), p.projection.data()};
  // Both start at -1, a value no test expects afterwards, so a result that Recognize failed to
  // write shows up as a mismatch.
  int code = -1, surety = -1;
  bool ok = false;
  CRect rect{0, 0, 0, 0};
  // Recognize works on the member copy, so a test can compare the fitted rect with the box it
  // passed in.
  RestRun(SymbolPage& page, const CRect& r) : p(page), rect(r) { ok = loc.Recognize(rect, 0, code, surety); }
};

// Accidentals of rest size, drawn from their top-left corner.
void Sharp(SymbolPage& p, int x, int y) {
  // The second upright starts 0.1 above y, so the ink is 2.7 spaces tall and 0.95 wide, close to
  // the quarter rest's 3 by 1. Both crossbars rise to the right by 0.25.
  p.Polygon(x, y, {{0.2, 0.0}, {0.32, 0.0}, {0.32, 2.6}, {0.2, 2.6}});
  p.Polygon(x, y, {{0.62, -0.1}, {0.74, -0.1}, {0.74, 2.5}, {0.62, 2.5}});
  p.Polygon(x, y, {{0.0, 0.9}, {0.95, 0.65}, {0.95, 1.0}, {0.0, 1.25}});
  p.Polygon(x, y, {{0.0, 1.75}, {0.95, 1.5}, {0.95, 1.85}, {0.0, 2.1}});
}
void Natural(SymbolPage& p, int x, int y) {
  // The uprights are offset: the left one ends at 2.0 and the right one runs from 0.6 to 2.7. Two
  // slanting bars join them where they overlap in height.
  p.Polygon(x, y, {{0.0, 0.0}, {0.12, 0.0}, {0.12, 2.0}, {0.0, 2.0}});
  p.Polygon(x, y, {{0.55, 0.6}, {0.67, 0.6}, {0.67, 2.7}, {0.55, 2.7}});
  p.Polygon(x, y, {{0.0, 0.75}, {0.67, 0.6}, {0.67, 0.95}, {0.0, 1.1}});
  p.Polygon(x, y, {{0.0, 1.65}, {0.67, 1.5}, {0.67, 1.85}, {0.0, 2.0}});
}
void Flat(SymbolPage& p, int x, int y) {
  // The bowl spans 1.4 to 2.5 and so ends level with the stem, which gives a shape 2.5 spaces tall
  // and 0.8 wide.
  p.Polygon(x, y, {{0.0, 0.0}, {0.12, 0.0}, {0.12, 2.5}, {0.0, 2.5}});
  p.Oval(x, y, 0.0, 1.4, 0.8, 1.1, 0.45, 0.6);
}

}  // namespace

TEST(RestLocalizer, EveryRestValueAtThreeStaffSizes) {
  // Staff spaces in pixels. The shapes are given in spaces and scale with d, while some of the
  // tolerances below are plain pixels.
  for (int d : {16, 20, 26}) {
    for (const Drawn& rest : kRests) {
      SymbolPage p(d);
      rest.draw(p, 200);
      const CRect box = p.TakeBox();
      // The order matters: draw, take the box of the ink, load the page, and only then build the
      // localiser, which is handed the page's projection and descriptor.
      p.Load();
      RestRun run(p, box);
      const std::string what = std::string(rest.what) + " at d = " + std::to_string(d);
      ASSERT_TRUE(run.ok) << what;
      EXPECT_EQ(rest.code, run.code) << what;
      // Relies on the order of the codes: whole and half come before quarter and the flagged
      // rests. Only the latter are expected to get a fitted rectangle and a graded surety.
      if (rest.code <= CLocRest::kHalf) {
        // The caller's rectangle and surety stay as they were.
        EXPECT_EQ(box, run.rect) << what;
        // RestRun starts surety at -1, so this 0 is a value that Recognize has to write for whole
        // and half rests.
        EXPECT_EQ(0, run.surety) << what;
      } else {
        // The fitted rectangle holds the rest and little else.
        EXPECT_GE(run.surety, 85) << what;
        // Left and right share one budget of 4 pixels at every size. The top gets a margin that
        // grows with the staff: 5 rows at d = 16, 6 at 20 and 7 at 26.
        EXPECT_LE(std::abs(run.rect.left - box.left) + std::abs(run.rect.right - box.right), 4) << what;
        EXPECT_LE(std::abs(run.rect.bottom - box.bottom), 2) << what;
        EXPECT_LE(std::abs(run.rect.top - box.top), d / 4 + 1) << what;
      }
    }
  }
}

TEST(RestLocalizer, ShapesThatAreNoRestAreRefused) {
  struct Case {
    const char* what;
    std::function<void(SymbolPage&)> draw;
    // False means only that the accidental test is not asked about this shape, not that it must
    // deny it.
    bool accidental;  // also refused by the accidental test itself
  };
  // The three accidentals start half a space under the top line, just where the quarter rest is
  // drawn, so their shape and not their place has to rule them out. The block is 6.2 spaces tall
  // against the stave's 4.
  const Case cases[] = {
      {"sharp", [](SymbolPage& p) { Sharp(p, 200, p.Y(0) + p.d / 2); }, true},
      {"natural", [](SymbolPage& p) { Natural(p, 200, p.Y(0) + p.d / 2); }, true},
      {"flat", [](SymbolPage& p) { Flat(p, 200, p.Y(0) + p.d / 2); }, true},
      {"a dot no taller than a space", [](SymbolPage& p) { p.Oval(200, p.Y(2) - p.d / 3, 0, 0, 0.8, 0.8); }, false},
      {"a block taller than the stave",
       [](SymbolPage& p) { p.Polygon(200, p.Y(0) - p.d, {{0, 0}, {0.9, 0}, {0.9, 6.2}, {0, 6.2}}); }, false},
      {"a filled notehead on a stem",
       [](SymbolPage& p) {
         // Head and stem together are 3.9 spaces tall, from 3 above Y(3) to 0.9 below it, as tall
         // as the thirty-second rest. The stem ends at mid-head, flush with its right side.
         p.Oval(200, p.Y(3), 0, 0, 1.3, 0.9);
         p.Polygon(200, p.Y(3), {{1.18, -3.0}, {1.3, -3.0}, {1.3, 0.45}, {1.18, 0.45}});
       },
       false},
  };
  for (int d : {16, 20, 26}) {
    for (const Case& c : cases) {
      SymbolPage p(d);
      c.draw(p);
      const CRect box = p.TakeBox();
      p.Load();
      RestRun run(p, box);
      const std::string what = std::string(c.what) + " at d = " + std::to_string(d);
      EXPECT_FALSE(run.ok) << what << " read as code " << run.code;
      EXPECT_EQ(0, run.code) << what;
      if (c.accidental) {
        // Uses the box as drawn, because run.rect has been through Recognize and may have changed.
        EXPECT_TRUE(run.loc.IsAccidental(box)) << what;
      }
    }
  }
  // The rests themselves are no accidentals.
  for (const Drawn& rest : kRests) {
    SymbolPage p(20);
    rest.draw(p, 200);
    const CRect box = p.TakeBox();
    p.Load();
    RestRun run(p, box);
    // Here the rectangle that Recognize left behind is tested: the fitted one for quarter and
    // flagged rests, the unchanged one for whole and half.
    EXPECT_FALSE(run.loc.IsAccidental(run.rect)) << rest.what;
  }
}

TEST(RestLocalizer, StaveIndexesOutsideThePageAreRefused) {
  SymbolPage p(20);
  WholeRest(p, 200);
  const CRect box = p.TakeBox();
  p.Load();
  CLocRest loc(p.page, &p.rr.m_rle, &p.cuts, nullptr, p.descr.get(), p.projection.data());
  for (int stave : {-1, -36, 36, 1000}) {
    // A fresh copy for each index, so that the last check proves that neither Init nor Recognize
    // touched the rectangle on refusal.
    CRect r = box;
    EXPECT_FALSE(loc.Init(r, stave)) << stave;
    int code = -1, surety = -1;
    EXPECT_FALSE(loc.Recognize(r, stave, code, surety)) << stave;
    // A refused index still overwrites the code, from -1 to 0, so a caller does not read a stale
    // value.
    EXPECT_EQ(0, code) << stave;
    EXPECT_EQ(box, r) << stave;
  }
  // The counter-check: the same rectangle is accepted for stave 0, so the refusals above come from
  // the index alone.
  CRect r = box;
  EXPECT_TRUE(loc.Init(r, 0));
  EXPECT_EQ(box.Height(), loc.GetHeight());
}

TEST(RestLocalizer, WholeAndHalfRestsByTheLineTheyTouch) {
  struct Case {
    const char* what;
    // The rectangle may differ from the ink, as with the whole rest passed without its right part.
    std::function<CRect(SymbolPage&)> draw;  // returns the rectangle passed
    int code;
  };
  const Case cases[] = {
      {"a bar hanging under line 2", [](SymbolPage& p) { WholeRest(p, 200); return p.TakeBox(); }, CLocRest::kWhole},
      {"a bar sitting on line 3", [](SymbolPage& p) { HalfRest(p, 200); return p.TakeBox(); }, CLocRest::kHalf},
      {"a whole rest passed without its right part",
       [](SymbolPage& p) {
         WholeRest(p, 200);
         CRect r = p.TakeBox();
         // Cuts the bar from 1.4 spaces to about 0.9. It must still read as a whole rest, and the
         // rectangle must come back as passed, not widened to the ink.
         r.right -= p.d / 2;
         return r;
       },
       CLocRest::kWhole},
      {"a bar close under line 2 and over line 3 where they are close together",
       [](SymbolPage& p) {
         for (auto& c : p.descr->stave[0].cut) c.y[2] = c.y[1] + p.d * 3 / 4;
         p.Polygon(200, p.Y(1) + p.t, {{0, 0}, {1.4, 0}, {1.4, 0.5}, {0, 0.5}});
         return p.TakeBox();
       },
       CLocRest::kWhole},
      {"a bar in the middle of the top space",
       [](SymbolPage& p) {
         // Leaves about 0.28 of a space above the bar and 0.27 below it, so it touches neither
         // line and can be neither rest.
         p.Polygon(200, p.Y(0) + int(0.28 * p.d), {{0, 0}, {1.4, 0}, {1.4, 0.45}, {0, 0.45}});
         return p.TakeBox();
       },
       0},
      {"a square block hanging under line 2",
       [](SymbolPage& p) {
         // Same place as the whole rest, so only the proportions can refuse it: 0.8 by 0.8 instead
         // of 1.4 by 0.55.
         p.Polygon(200, p.Y(1), {{0, 0}, {0.8, 0}, {0.8, 0.8}, {0, 0.8}});
         return p.TakeBox();
       },
       0},
  };
  for (int d : {16, 26}) {
    for (const Case& c : cases) {
      SymbolPage p(d);
      const CRect box = c.draw(p);
      p.Load();
      RestRun run(p, box);
      const std::string what = std::string(c.what) + " at d = " + std::to_string(d);
      EXPECT_EQ(c.code, run.code) << what;
      // Success and code have to agree: a nonzero code exactly when Recognize returns true.
      EXPECT_EQ(c.code != 0, run.ok) << what;
      if (c.code == CLocRest::kWhole || c.code == CLocRest::kHalf) {
        EXPECT_EQ(box, run.rect) << what;
      }
    }
  }
}

TEST(RestLocalizer, FlaggedRestsByWhereTheirPartsSit) {
  struct Case {
    const char* what;
    std::function<void(SymbolPage&)> draw;
    int code;
  };
  const Case cases[] = {
      {"an eighth rest under the stave", [](SymbolPage& p) { FlaggedRest(p, 200, p.Y(4) + p.d, 1); },
       CLocRest::kEighth},
      {"the same with a ledger line across its top",
       [](SymbolPage& p) {
         FlaggedRest(p, 200, p.Y(4) + p.d, 1);
         // The line covers the rest's top row as far as the leg's right edge at 1.02 spaces, so
         // the box stays that of the rest alone. The flagged rest is then refused, unlike the
         // quarter rest under a ledger line further below.
         p.Ink(200, p.Y(4) + p.d, 200 + int(1.02 * p.d), p.Y(4) + p.d + p.t);
       },
       0},
      {"an eighth rest whose leg starts a space below its head",
       [](SymbolPage& p) {
         const int y = p.Y(1);
         // The head ends at 0.64 and the leg starts at 1.3 with no flag between them, so the parts
         // are there but not joined.
         p.Oval(200, y, 0, 0, 0.6, 0.64);
         p.Polygon(200, y, {{0.76, 1.3}, {1.02, 1.3}, {0.62, 2.6}, {0.36, 2.6}});
       },
       0},
      {"a sixteenth rest whose lower head stands right of the upper one",
       [](SymbolPage& p) {
         const int y = p.Y(1);
         // FlaggedRest puts the upper head 0.2 right of the lower one; here the lower one stands
         // 0.3 to the right instead. The leg has the usual place, width and slope, so the order of
         // the heads decides.
         p.Oval(200, y, 0.0, 0, 0.58, 0.63);
         p.Oval(200, y, 0.3, 1, 0.58, 0.63);
         p.Polygon(200, y, {{0.4, 0.05}, {0.95, 0.05}, {0.95, 0.35}, {0.45, 0.35}});
         p.Polygon(200, y, {{0.7, 1.05}, {0.85, 1.05}, {0.85, 1.35}, {0.75, 1.35}});
         p.Polygon(200, y, {{0.95, 0.0}, {1.2, 0.0}, {0.64, 2.8}, {0.39, 2.8}});
       },
       0},
  };
  for (int d : {16, 20, 26}) {
    for (const Case& c : cases) {
      SymbolPage p(d);
      c.draw(p);
      const CRect box = p.TakeBox();
      p.Load();
      RestRun run(p, box);
      const std::string what = std::string(c.what) + " at d = " + std::to_string(d);
      EXPECT_EQ(c.code, run.code) << what;
    }
  }
}

TEST(RestLocalizer, LegWithoutAFootNearTheBottom) {
  SymbolPage p(20);
  // A head alone: nothing starts within the bottom rows of the rectangle.
  p.Oval(200, p.Y(1), 0, 0, 0.6, 0.64);
  CRect box = p.TakeBox();
  // Two more spaces of height put the bottom rows well below the head, which is only 0.64 of a
  // space tall, so the search for the leg's foot finds no ink.
  box.bottom += 2 * p.d;
  box.right += p.d / 2;
  p.Load();
  CLocRest loc(p.page, &p.rr.m_rle, &p.cuts, nullptr, p.descr.get(), p.projection.data());
  CRect r = box;
  // The part finders are called directly here, without Recognize, so Init has to set up the
  // rectangle and stave first.
  ASSERT_TRUE(loc.Init(r, 0));
  loc.RecognizeLeg(box);
  EXPECT_EQ(0.0, loc.GetMeasures(CLocRest::k8).legLength);
  EXPECT_EQ(0.0, loc.GetMeasures(CLocRest::k16).legWidth);
  EXPECT_EQ(0, loc.GetLeg().Width());
}

TEST(RestLocalizer, TheEighthHeadStopsAtTheLastPageRow) {
  // A hairline at the middle of the head's window running off the bottom of
  // the page: the window's bottom follows it row by row.
  SymbolPage p(20, 220, false);
  const int H = SymbolPage::kHeight;
  const CRect r(100, H - 40, 120, H - 10);
  // One column wide, since Fill leaves out its right and bottom edges, and down to the last row H
  // - 1. It lies a quarter of the way across the rectangle.
  p.image.Fill(105, r.top, 106, H);
  p.Load();
  CLocRest loc(p.page, &p.rr.m_rle, &p.cuts, nullptr, p.descr.get(), p.projection.data());
  CRect copy = r;
  ASSERT_TRUE(loc.Init(copy, 0));
  loc.RecognizeRest1to8Head(r);
  // The bottom edge is exclusive, so H itself is still within the page.
  EXPECT_LE(loc.GetLowerHead().bottom, H);
}

TEST(RestLocalizer, NetworkRouteWithoutANetwork) {
  SymbolPage p(20);
  WholeRest(p, 200);
  const CRect box = p.TakeBox();
  p.Load();
  CLocRest loc(p.page, &p.rr.m_rle, &p.cuts, nullptr, p.descr.get(), p.projection.data());
  // No network on the page: its all-zero answer means no rest.
  int code = -1;
  varnok::SymbolData s = loc.RecognizeWithVarnok(ToVarnokRect(box), p.stave(), code);
  EXPECT_EQ(CLocRest::kNone, code);
  EXPECT_EQ(varnok::NoSymbol, s.type);
  EXPECT_EQ(0, s.rect.width);
  // Rectangles leaving the page never reach the network.
  for (const varnok::Rect& outside : {varnok::Rect(-2, 240, 20, 10), varnok::Rect(630, 240, 20, 10)}) {
    code = -1;
    s = loc.RecognizeWithVarnok(outside, p.stave(), code);
    // The code keeps its -1: the call returns before writing it, whereas the missing network above
    // yields kNone.
    EXPECT_EQ(-1, code);
    EXPECT_EQ(0, s.rect.width);
  }
}

TEST(RestLocalizer, NetworkRouteCorrections) {
  SymbolPage p(20);
  WholeRest(p, 100);
  const CRect whole = p.TakeBox();
  HalfRest(p, 200);
  const CRect half = p.TakeBox();
  // Bars above the stave, near it and far from it.
  p.Polygon(300, p.Y(0) - p.d - p.d / 2, {{0, 0}, {1.4, 0}, {1.4, 0.5}, {0, 0.5}});
  // Its lower edge is one space above the top line, where a first ledger line would run, and it is
  // expected to be a half rest. The far bar instead has its upper edge four spaces above the top
  // line and is expected to be a whole rest.
  const CRect near = p.TakeBox();
  p.Polygon(400, p.Y(0) - 4 * p.d, {{0, 0}, {1.4, 0}, {1.4, 0.5}, {0, 0.5}});
  const CRect far = p.TakeBox();
  // A thin bar of line thickness, passed without its right end.
  p.Ink(500, p.Y(2) + p.d / 2, 540, p.Y(2) + p.d / 2 + p.t);
  p.Load();
  CLocRest loc(p.page, &p.rr.m_rle, &p.cuts, nullptr, p.descr.get(), p.projection.data());

  const std::pair<CRect, int> bars[] = {{whole, CLocRest::kWhole},
                                        {half, CLocRest::kHalf},
                                        {near, CLocRest::kHalf},
                                        {far, CLocRest::kWhole}};
  for (const auto& [rect, code] : bars)
    EXPECT_EQ(code, loc.DecideRest1OrRest2(ToVarnokRect(rect), p.stave())) << rect.left;

  StaveVCut cut{};
  // The column has to be set before the call, which fills in the stave's lines for it.
  cut.x = 510;
  p.cuts.GetStaveCutForDescr(cut, p.descr->stave[0]);
  // One and a half line thicknesses, rounded up for odd t: a t of 3 would give 5.
  const int grow = (3 * p.t + 1) / 2;
  // Covers columns 500 to 520 of a bar that goes on to 540, so there is ink to grow into. The next
  // rectangle ends at 540 with the bar and keeps its width.
  const varnok::Rect thin(500, p.Y(2) + p.d / 2, 20, p.t);
  EXPECT_EQ(20 + grow, loc.CorrectPotentialWholeAndHalfRests(thin, p.stave(), cut).width);
  const varnok::Rect end(520, p.Y(2) + p.d / 2, 20, p.t);
  EXPECT_EQ(20, loc.CorrectPotentialWholeAndHalfRests(end, p.stave(), cut).width);
  // Also short of its bar's right end, by 6 pixels, but far thicker than a line, so it is left
  // alone.
  const varnok::Rect thick(100, whole.top, whole.Width() - 6, whole.Height());
  EXPECT_EQ(thick.width, loc.CorrectPotentialWholeAndHalfRests(thick, p.stave(), cut).width);

  // Quarter-rest fragments grow to a whole quarter rest inside the page.
  const int h4 = (9 * p.d + 2) / 4;
  struct Part {
    varnok::SymbolType type;
    varnok::Rect rect, expected;
    varnok::SymbolType becomes;
  };
  // A lower part keeps its bottom and grows upwards: 320 - 45 puts its top at 275. An upper part
  // keeps its top. The third would start at 22 - 45 = -23, off the page, and the fourth is already
  // taller than 45, so both keep rectangle and type.
  const Part parts[] = {
      {varnok::Rest4LowerPart, {200, 300, 18, 20}, {200, 320 - h4, 18, h4}, varnok::Rest4},
      {varnok::Rest4UpperPart, {200, 300, 18, 20}, {200, 300, 18, h4}, varnok::Rest4},
      {varnok::Rest4LowerPart, {200, 2, 18, 20}, {200, 2, 18, 20}, varnok::Rest4LowerPart},
      {varnok::Rest4UpperPart, {200, 300, 18, h4 + 1}, {200, 300, 18, h4 + 1}, varnok::Rest4UpperPart},
  };
  for (const Part& part : parts) {
    varnok::SymbolData s(part.rect, part.type, 0.9f);
    loc.CorrectRest4Part(s, p.stave());
    EXPECT_EQ(part.becomes, s.type) << part.rect.toString();
    EXPECT_EQ(part.expected.toString(), s.rect.toString());
  }

  // The longest name, "Other class", takes 12 bytes with its terminator.
  char text[16];
  const std::pair<int, const char*> names[] = {
      {4, "Rest 1/4"}, {5, "Rest 1/8"}, {6, "Rest 1/16"}, {7, "Other class"}, {2, "Other class"}};
  for (const auto& [code, name] : names) {
    CLocRest::RestType(code, text);
    EXPECT_STREQ(name, text);
  }
}

TEST(RestLocalizer, QuarterRestsWithLinesAndGaps) {
  // The quarter rest drawn at its place in the stave or wholly above it,
  // then changed: rows cleared across it, or a ledger line over its top.
  struct Case {
    const char* what;
    bool above;
    // From 1 up, gapRows counts pixel rows; below 1 it is a fraction of a staff space, so 0.3
    // clears 4, 6 and 7 rows at d = 16, 20 and 26. Zero clears none.
    double gapAt, gapRows;  // rows cleared from gapAt (staff spaces below its top)
    bool ledger;
    int code;
  };
  const Case cases[] = {
      {"in the stave", false, 0, 0, false, CLocRest::kQuarter},
      {"above the stave", true, 0, 0, false, CLocRest::kQuarter},
      {"above the stave with a ledger line across its top", true, 0, 0, true, CLocRest::kQuarter},
      {"in the stave cut by one empty row", false, 1.4, 1, false, CLocRest::kQuarter},
      {"above the stave cut by one empty row", true, 1.4, 1, false, 0},
      {"in the stave cut by empty rows over a tenth of its height", false, 1.4, 0.3, false, 0},
  };
  for (int d : {16, 20, 26}) {
    for (const Case& c : cases) {
      SymbolPage p(d);
      // Four spaces up puts the rest between 3.5 and 0.5 spaces above the top line, clear of the
      // stave. QuarterRest has a fixed row, so its polygons are repeated here with the shift.
      const int x = 200, shift = c.above ? -4 * d : 0;
      const int y = p.Y(0) + d / 2 + shift;
      p.Polygon(x, y, {{0.0, 0.1}, {0.45, 0.0}, {1.0, 0.8}, {0.4, 1.1}});
      p.Polygon(x, y, {{0.55, 1.05}, {1.0, 0.8}, {0.62, 1.7}, {0.35, 1.7}});
      p.Polygon(x, y, {{0.35, 1.7}, {0.62, 1.7}, {0.98, 2.2}, {0.7, 2.4}});
      p.Polygon(x, y, {{0.02, 2.15}, {0.95, 2.2}, {0.9, 2.45}, {0.05, 2.45}});
      p.Polygon(x, y, {{0.02, 2.3}, {0.3, 2.3}, {0.55, 3.0}, {0.35, 3.0}});
      // Taken before the gap and the ledger line, so the box is that of the whole rest and a
      // cleared stretch lies inside it.
      CRect box = p.TakeBox();
      if (c.gapRows > 0) {
        const int rows = c.gapRows >= 1 ? int(c.gapRows) : int(c.gapRows * d);
        p.image.Fill(box.left, y + int(c.gapAt * d), box.right, y + int(c.gapAt * d) + rows, false);
      }
      if (c.ledger) {
        p.Line(box.top + p.t / 2, box.left - 2, box.right + 2);
        // The line sticks out 2 pixels on both sides, but the box only gains a row at the top, so
        // the line crosses its full width.
        box.top -= 1;
      }
      p.Load();
      RestRun run(p, box);
      EXPECT_EQ(c.code, run.code) << c.what << " at d = " << d;
    }
  }
}
