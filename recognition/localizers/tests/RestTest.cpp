// The rest localiser on drawn rests: every rest value at three staff sizes
// through the shape route, accidentals of rest size refused, the parts the
// flagged-rest tests find, the rectangle fitting and the network route.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "recognition/localizers/CLocRest.h"
#include "recognition/localizers/tests/SymbolPage.h"

namespace {

// The rests, drawn from their top-left corner in staff spaces.
void WholeRest(SymbolPage& p, int x) { p.Polygon(x, p.Y(1), {{0, 0}, {1.4, 0}, {1.4, 0.55}, {0, 0.55}}); }
void HalfRest(SymbolPage& p, int x) { p.Polygon(x, p.Y(2) - int(0.55 * p.d), {{0, 0}, {1.4, 0}, {1.4, 0.55}, {0, 0.55}}); }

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
    const double slope = 0.6 / 1.76;
    p.Oval(x, y, 0, 0, 0.6, 0.64);
    p.Polygon(x, y, {{0.35, 0.4}, {1.0 - slope * 0.15, 0.05}, {1.0 - slope * 0.15, 0.3}, {0.4, 0.64}});
    p.Polygon(x, y, {{0.76, 0.0}, {1.02, 0.0}, {1.02 - 0.6, 1.76}, {0.76 - 0.6, 1.76}});
    return;
  }
  const double h = n == 2 ? 2.8 : 3.9, slope = 0.2, legTop = n == 2 ? 0.95 : 1.05;
  for (int k = 0; k < n; ++k) {
    const double hx = (n - 1 - k) * slope;
    p.Oval(x, y, hx, k, 0.58, 0.63);
    const double join = n == 2 ? 0.05 : 0.45;  // the flag's top where it meets the leg
    const double legX = legTop - slope * (k + join + 0.15);
    const double from = n == 2 ? 0.05 : 0.3;  // where the flag leaves the head
    p.Polygon(x, y, {{hx + 0.4, k + from}, {legX + 0.05, k + join}, {legX + 0.05, k + join + 0.3}, {hx + 0.45, k + from + 0.3}});
  }
  p.Polygon(x, y, {{legTop, 0.0}, {legTop + 0.25, 0.0}, {legTop + 0.25 - slope * h, h}, {legTop - slope * h, h}});
}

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
  SymbolPage& p;
  CLocRest loc{p.page, &p.rr.m_rle, &p.cuts, nullptr, p.descr.get(), p.projection.data()};
  int code = -1, surety = -1;
  bool ok = false;
  CRect rect{0, 0, 0, 0};
  RestRun(SymbolPage& page, const CRect& r) : p(page), rect(r) { ok = loc.Recognize(rect, 0, code, surety); }
};

// Accidentals of rest size, drawn from their top-left corner.
void Sharp(SymbolPage& p, int x, int y) {
  p.Polygon(x, y, {{0.2, 0.0}, {0.32, 0.0}, {0.32, 2.6}, {0.2, 2.6}});
  p.Polygon(x, y, {{0.62, -0.1}, {0.74, -0.1}, {0.74, 2.5}, {0.62, 2.5}});
  p.Polygon(x, y, {{0.0, 0.9}, {0.95, 0.65}, {0.95, 1.0}, {0.0, 1.25}});
  p.Polygon(x, y, {{0.0, 1.75}, {0.95, 1.5}, {0.95, 1.85}, {0.0, 2.1}});
}
void Natural(SymbolPage& p, int x, int y) {
  p.Polygon(x, y, {{0.0, 0.0}, {0.12, 0.0}, {0.12, 2.0}, {0.0, 2.0}});
  p.Polygon(x, y, {{0.55, 0.6}, {0.67, 0.6}, {0.67, 2.7}, {0.55, 2.7}});
  p.Polygon(x, y, {{0.0, 0.75}, {0.67, 0.6}, {0.67, 0.95}, {0.0, 1.1}});
  p.Polygon(x, y, {{0.0, 1.65}, {0.67, 1.5}, {0.67, 1.85}, {0.0, 2.0}});
}
void Flat(SymbolPage& p, int x, int y) {
  p.Polygon(x, y, {{0.0, 0.0}, {0.12, 0.0}, {0.12, 2.5}, {0.0, 2.5}});
  p.Oval(x, y, 0.0, 1.4, 0.8, 1.1, 0.6);
}

}  // namespace

TEST(RestLocalizer, EveryRestValueAtThreeStaffSizes) {
  for (int d : {16, 20, 26}) {
    for (const Drawn& rest : kRests) {
      SymbolPage p(d);
      rest.draw(p, 200);
      const CRect box = p.TakeBox();
      p.Load();
      RestRun run(p, box);
      const std::string what = std::string(rest.what) + " at d = " + std::to_string(d);
      ASSERT_TRUE(run.ok) << what;
      EXPECT_EQ(rest.code, run.code) << what;
      if (rest.code <= CLocRest::kHalf) {
        // The caller's rectangle and surety stay as they were.
        EXPECT_EQ(box, run.rect) << what;
        EXPECT_EQ(0, run.surety) << what;
      } else {
        // The fitted rectangle holds the rest and little else.
        EXPECT_GE(run.surety, 85) << what;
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
    bool accidental;  // also refused by the accidental test itself
  };
  const Case cases[] = {
      {"sharp", [](SymbolPage& p) { Sharp(p, 200, p.Y(0) + p.d / 2); }, true},
      {"natural", [](SymbolPage& p) { Natural(p, 200, p.Y(0) + p.d / 2); }, true},
      {"flat", [](SymbolPage& p) { Flat(p, 200, p.Y(0) + p.d / 2); }, true},
      {"a dot no taller than a space", [](SymbolPage& p) { p.Oval(200, p.Y(2) - p.d / 3, 0, 0, 0.8, 0.8); }, false},
      {"a block taller than the stave",
       [](SymbolPage& p) { p.Polygon(200, p.Y(0) - p.d, {{0, 0}, {0.9, 0}, {0.9, 6.2}, {0, 6.2}}); }, false},
      {"a filled notehead on a stem",
       [](SymbolPage& p) {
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
      if (c.accidental) EXPECT_TRUE(run.loc.IsAccidental(box)) << what;
    }
  }
  // The rests themselves are no accidentals.
  for (const Drawn& rest : kRests) {
    SymbolPage p(20);
    rest.draw(p, 200);
    const CRect box = p.TakeBox();
    p.Load();
    RestRun run(p, box);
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
    CRect r = box;
    EXPECT_FALSE(loc.Init(r, stave)) << stave;
    int code = -1, surety = -1;
    EXPECT_FALSE(loc.Recognize(r, stave, code, surety)) << stave;
    EXPECT_EQ(0, code) << stave;
    EXPECT_EQ(box, r) << stave;
  }
  CRect r = box;
  EXPECT_TRUE(loc.Init(r, 0));
  EXPECT_EQ(box.Height(), loc.GetHeight());
}

TEST(RestLocalizer, WholeAndHalfRestsByTheLineTheyTouch) {
  struct Case {
    const char* what;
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
         p.Polygon(200, p.Y(0) + int(0.28 * p.d), {{0, 0}, {1.4, 0}, {1.4, 0.45}, {0, 0.45}});
         return p.TakeBox();
       },
       0},
      {"a square block hanging under line 2",
       [](SymbolPage& p) {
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
      EXPECT_EQ(c.code != 0, run.ok) << what;
      if (c.code == CLocRest::kWhole || c.code == CLocRest::kHalf) EXPECT_EQ(box, run.rect) << what;
    }
  }
}
