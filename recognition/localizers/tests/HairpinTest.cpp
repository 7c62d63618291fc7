// Hairpins and long pedal lines of the arc localizer, on drawn pages.
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>
#include <vector>

#include "recognition/localizers/CLocLongPedal.h"
#include "recognition/localizers/ILongPedalRecognizer.h"
#include "recognition/localizers/tests/ArcPage.h"

namespace {

// A straight stroke thickness pixels tall in every column from (x0, y0)
// to (x1, y1).
void Line(ArcPage& p, int x0, int y0, int x1, int y1, int thickness) {
  for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
    const int y = int(std::lround(y0 + double(y1 - y0) * (x - x0) / double(x1 - x0)));
    p.Fill(x, y, x + 1, y + thickness);
  }
}

// A wedge whose apex is at (ax, ay) and whose open end, at column ox,
// spreads half pixels above and below the apex row.
void Wedge(ArcPage& p, int ax, int ay, int ox, int half, int thickness = 2) {
  Line(p, ax, ay, ox, ay - half, thickness);
  Line(p, ax, ay, ox, ay + half, thickness);
}

int CountKind(const CLocArches& a, int kind) {
  int n = 0;
  for (int i = 0; i < a.GetArcCount(); ++i) n += a.GetArc(i).m_kind == kind;
  return n;
}

}  // namespace

// Stave 0 at rows 150-192, stave 1 at 350-392; hw 15, bt 5, lt 10.
TEST(Hairpins, WedgesOffTheStaveAreHairpins) {
  struct Case {
    const char* name;
    int ax, ay, ox, half;
    int crescendos, decrescendos;
  } cases[] = {
      {"crescendo below the stave", 200, 240, 360, 10, 1, 0},
      {"decrescendo below the stave", 360, 240, 200, 10, 0, 1},
      {"crescendo above the stave", 300, 100, 450, 9, 1, 0},
      {"decrescendo above the lower stave", 600, 310, 450, 9, 0, 1},
      {"wedge narrower than two half notes", 200, 240, 228, 8, 0, 0},
      {"wedge flatter than 0.6 line thicknesses", 200, 240, 360, 2, 0, 0},
      {"wedge on the stave", 200, 171, 360, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150, 350});
    Wedge(p, c.ax, c.ay, c.ox, c.half);
    p.Done();
    p.Localize();
    const CLocArches& a = p.arches();
    EXPECT_EQ(c.crescendos, CountKind(a, CArcheInfo::kCrescendo));
    EXPECT_EQ(c.decrescendos, CountKind(a, CArcheInfo::kDecrescendo));
    for (int i = 0; i < a.GetArcCount(); ++i) {
      const CArcheInfo& h = a.GetArc(i);
      if (!h.IsHairpin()) continue;
      // The body runs from the apex to the open end.
      EXPECT_NEAR(std::min(c.ax, c.ox), h.m_rect.left, 4);
      EXPECT_NEAR(std::max(c.ax, c.ox), h.m_rect.right, 6);
      EXPECT_NEAR(2 * c.half, h.m_rect.Height(), 5);
      EXPECT_EQ(c.ay > 300 ? 1 : 0, h.m_staff);
    }
  }
}

TEST(Hairpins, ADecrescendoFoundTwiceIsListedOnce) {
  for (bool crescendo : {true, false}) {
    SCOPED_TRACE(crescendo ? "crescendo" : "decrescendo");
    ArcPage p({150});
    if (crescendo) Wedge(p, 200, 240, 360, 10);
    else Wedge(p, 360, 240, 200, 10);
    p.Done();
    CLocArches& a = p.arches();
    a.SetStaveCount(1);
    a.SetCurrentStave(0);
    // The first run wider than a half note from the top: the seed the
    // top-down scan hands over.
    CRect first(0, 0, 0, 0);
    for (int yy = 200; yy < 260 && first.IsRectNull(); ++yy)
      for (int xx = 190; xx < 370;) {
        int16_t s = int16_t(xx), e = 0;
        const int colour = p.routines.m_rle.GetXSectionForPoint(&s, &e, yy);
        if (s >= e) break;
        if (colour == 0 && e - s > 15) {
          first = CRect(s, yy, e, yy);
          break;
        }
        xx = e;
      }
    ASSERT_FALSE(first.IsRectNull());
    for (int i = 0; i < 2; ++i) {
      CRect seed = first;
      ASSERT_TRUE(crescendo ? a.RecognizeCrescendo(seed) : a.RecognizeDecrescendo(seed));
      EXPECT_EQ(a.GetArc(0).m_rect, seed) << "the seed becomes the body";
    }
    EXPECT_EQ(crescendo ? 2 : 1, a.GetArcCount());
  }
}

TEST(Hairpins, ArmsOfUnequalLength) {
  // The lower leg ends short of the open end: the body ends where it ends,
  // and the upper leg measured to the apex is longer.
  struct Case {
    const char* name;
    int lowerEnd;
    bool hairpin;
  } cases[] = {
      {"equal", 360, true},
      {"shorter by less than 0.4 of the shorter arm", 280, true},
      {"shorter by more", 240, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150});
    Line(p, 200, 240, 360, 230, 2);
    Line(p, 200, 240, c.lowerEnd, 240 + (c.lowerEnd - 200) / 16, 2);
    p.Done();
    p.Localize();
    // A crescendo may be found again from a lower row of its upper leg.
    EXPECT_EQ(c.hairpin, CountKind(p.arches(), CArcheInfo::kCrescendo) > 0);
  }
}

namespace {

// Finds the pedal line it was told of wherever it is asked.
struct PedalRecognizer : ILongPedalRecognizer {
  CRect pedal;
  std::list<int> steps;
  mutable int calls = 0;
  bool Recognize(CRLE&, const CLocStaveParams&, const CRect&, CRect& p, std::list<int>& s) const override {
    ++calls;
    if (pedal.IsRectEmpty()) return false;
    p = pedal;
    s = steps;
    return true;
  }
};

}  // namespace

TEST(Hairpins, LongPedalsMergeWithTheOneTheyMeet) {
  ArcPage p({150});
  p.Done();
  CLocArches& a = p.arches();
  a.SetStaveCount(1);
  a.SetCurrentStave(0);
  PedalRecognizer rec;
  // Without a recogniser only registered pedals count.
  EXPECT_FALSE(a.IsLongPedal(CRect(100, 230, 300, 240), 0));
  p.page.SetLongPedalRecognizer(&rec);
  EXPECT_FALSE(a.IsLongPedal(CRect(100, 230, 300, 240), 0)) << "nothing found";
  rec.pedal = CRect(100, 230, 300, 240);
  rec.steps = {150, 250};
  ASSERT_TRUE(a.IsLongPedal(CRect(100, 230, 300, 240), 0));
  ASSERT_EQ(1, p.page.m_mgrLongPedal.GetSize());
  // Registered already: the recogniser is not asked.
  const int calls = rec.calls;
  EXPECT_TRUE(a.IsLongPedal(CRect(120, 232, 130, 236), 0));
  EXPECT_EQ(calls, rec.calls);
  // One overlapping it extends it, its steps merged without repeats.
  rec.pedal = CRect(280, 228, 500, 238);
  rec.steps = {250, 400};
  ASSERT_TRUE(a.IsLongPedal(CRect(310, 230, 500, 240), 0));
  ASSERT_EQ(1, p.page.m_mgrLongPedal.GetSize());
  const auto* merged = p.page.m_mgrLongPedal.Get(0);
  EXPECT_EQ(CRect(100, 228, 500, 240), merged->rect);
  EXPECT_EQ((std::list<int>{150, 250, 400}), merged->steps);
  // One apart from it is a second pedal.
  rec.pedal = CRect(600, 228, 700, 238);
  rec.steps = {650};
  ASSERT_TRUE(a.IsLongPedal(CRect(600, 230, 700, 240), 0));
  EXPECT_EQ(2, p.page.m_mgrLongPedal.GetSize());
}

namespace {

// The page's long pedal line test, as a run installs it.
struct LinePedalRecognizer : ILongPedalRecognizer {
  bool Recognize(CRLE& rle, const CLocStaveParams& params, const CRect& rect, CRect& pedal,
                 std::list<int>& steps) const override {
    CLocLongPedal line(rle, const_cast<CLocStaveParams&>(params));
    if (!line.Recognize(rect)) return false;
    pedal = line.GetFound();
    steps = line.GetNotches();
    return true;
  }
};

}  // namespace

// A pedal line under the stave (row 220, hooks up at x 100 and 700) with no,
// one or two release notches reaches the long pedal test from the traces
// below it: with one notch each trace rises at one end only, which made it
// an arc with too short arms that was dropped before the test.
TEST(Hairpins, PedalLinesWithAndWithoutNotchesReachTheLongPedalTest) {
  struct Case {
    const char* name;
    std::vector<int> notches;  // the notches' left columns, 18 wide and 9 high
  } cases[] = {
      {"no notch", {}},
      {"one notch", {380}},
      {"two notches", {280, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150});
    int x = 100;
    for (int n : c.notches) {
      p.Fill(x, 220, n, 222);
      for (int k = 0; k < 18; ++k) {
        const int y = 220 - std::min(k, 18 - k);
        p.Fill(n + k, y, n + k + 1, y + 3);
      }
      x = n + 18;
    }
    p.Fill(x, 220, 702, 222);
    p.Fill(100, 205, 102, 222);
    p.Fill(700, 205, 702, 222);
    p.Done();
    // Noteheads 20 wide: the arms a trace must add to its seed are 10
    // columns, more than the 9 a trace climbs up one side of a notch.
    p.page.SetStaveParams(0, &p.descr.stave[0], &p.routines.m_page, 20, 21, 0);
    p.page.GetLocStave(0)->GetParams().SetBeamThickness(5);
    LinePedalRecognizer recognizer;
    p.page.SetLongPedalRecognizer(&recognizer);
    p.Localize();
    ASSERT_EQ(1, p.page.m_mgrLongPedal.GetSize());
    const auto* pedal = p.page.m_mgrLongPedal.Get(0);
    EXPECT_EQ(0, pedal->stave);
    EXPECT_NEAR(100, pedal->rect.left, 3);
    EXPECT_NEAR(702, pedal->rect.right, 3);
    EXPECT_EQ(c.notches.size(), pedal->steps.size());
    EXPECT_EQ(0, p.arches().GetArcCount()) << "no arc is made of the line";
  }
}
