// The long pedal line test on drawn pedal lines below a stave (line
// distance 20, bottom line at row 300): hooks, notches, plain ends, hooks
// reaching below the line, and the ratings of thin lines by their length.
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <vector>

#include "recognition/localizers/CLocLongPedal.h"
#include "recognition/localizers/tests/SymbolPage.h"

namespace {

constexpr int kD = 20, kLine = 360, kThick = 2;

struct PedalPage : SymbolPage {
  PedalPage() : SymbolPage(kD) {
    // The lines' ink per column, as the stave description holds it: five
    // lines of two rows (a tolerance of five rows).
    descr->stave[0].w[StaveDescr::kLineThickness] = 5 * t;
  }
  // The pedal line's stroke from x0 to x1 on the line's rows.
  void Flat(int x0, int x1) { image.Fill(x0, kLine, x1, kLine + kThick); }
  // A hook of the stroke's width at column x: up (or down) by h rows.
  void Hook(int x, int h) {
    if (h > 0) image.Fill(x, kLine - h, x + kThick, kLine + kThick);
    else image.Fill(x, kLine, x + kThick, kLine + kThick - h);
  }
  // A notch from x0 to x1: up to a peak h rows above the line and down.
  void Notch(int x0, int x1, int h) {
    const int mid = (x0 + x1) / 2;
    for (int x = x0; x < x1; ++x) {
      const double f = x < mid ? double(x - x0) / (mid - x0) : double(x1 - x) / (x1 - mid);
      const int y = kLine - int(std::lround(f * h));
      image.Fill(x, y, x + 1, y + kThick + 1);
    }
  }
  CLocLongPedal Test() { return CLocLongPedal(rr.m_rle, params()); }
};

CRect Candidate(int x0, int x1) { return CRect(x0, kLine - 4, x1, kLine + kThick); }

TEST(LongPedal, LinesWithHooksOrNotchesArePedalLines) {
  struct Case {
    const char* what;
    void (*draw)(PedalPage&);
    CRect candidate;
    bool pedal;
    std::vector<int> notches;
    CRect found;  // checked when the line is a pedal line
  };
  const Case cases[] = {
      {"hooks up at both ends",
       [](PedalPage& p) {
         p.Flat(100, 400);
         p.Hook(100, 30);
         p.Hook(398, 30);
       },
       Candidate(150, 350), true, {}, CRect(100, kLine - 30, 401, kLine + kThick)},
      {"a hook at one end only",
       [](PedalPage& p) {
         p.Flat(100, 400);
         p.Hook(100, 30);
       },
       Candidate(150, 350), true, {}, CRect(100, kLine - 30, 400, kLine + kThick)},
      {"a bare line, however straight", [](PedalPage& p) { p.Flat(100, 400); }, Candidate(150, 350), false, {}, {}},
      {"a hook reaching below the line",
       [](PedalPage& p) {
         p.Flat(100, 400);
         p.Hook(100, -30);
         p.Hook(398, 30);
       },
       Candidate(150, 350), false, {}, {}},
      {"two notches: three segments, hooks at the outer ends",
       [](PedalPage& p) {
         p.Flat(60, 200);
         p.Hook(60, 30);
         p.Notch(200, 240, 20);
         p.Flat(240, 380);
         p.Notch(380, 420, 20);
         p.Flat(420, 580);
         p.Hook(578, 30);
       },
       Candidate(260, 360), true, {220, 400}, CRect(60, kLine - 30, 581, kLine + kThick)},
      // The plain line's ends are not walked: the notch's x is where the
      // two segments' facing ends meet, the plain segment's first column.
      {"beyond a notch, a short segment ending in a hook below is taken as a plain line",
       [](PedalPage& p) {
         p.Flat(100, 300);
         p.Hook(100, 30);
         p.Notch(300, 340, 20);
         p.Flat(340, 420);
         p.Hook(418, -30);
       },
       Candidate(150, 250), true, {339}, CRect(100, kLine - 30, 420, kLine + kThick)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PedalPage p;
    c.draw(p);
    p.Load();
    CLocLongPedal pedal = p.Test();
    ASSERT_EQ(c.pedal, pedal.Recognize(c.candidate));
    if (!c.pedal) continue;
    const std::list<int>& n = pedal.GetNotches();
    std::vector<int> got(n.begin(), n.end());
    std::sort(got.begin(), got.end());
    ASSERT_EQ(c.notches.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(c.notches[i], got[i], 3);
    const CRect& f = pedal.GetFound();
    EXPECT_NEAR(c.found.left, f.left, 2);
    EXPECT_NEAR(c.found.right, f.right, 2);
    EXPECT_NEAR(c.found.top, f.top, 2);
    EXPECT_EQ(c.found.bottom, f.bottom);
  }
}

TEST(LongPedal, OnlyBelowTheStave) {
  PedalPage p;
  p.Flat(100, 400);
  p.Hook(100, 30);
  p.Load();
  CLocLongPedal pedal = p.Test();
  // The bottom line is row 300: a candidate must begin below it.
  for (const auto& [top, below] : {std::pair{299, false}, {300, false}, {301, true}}) {
    pedal.SetCandidate(CRect(150, top, 350, top + 4));
    EXPECT_EQ(below, pedal.CheckPosition()) << top;
  }
  EXPECT_FALSE(pedal.Recognize(CRect(150, 300, 350, kLine + kThick)));
}

// A candidate of paper under the stave, nearer its bottom line than any ink
// below: the line the test reaches is the stave's own, with the system's
// barlines rising from its ends like hooks. It is no pedal line.
TEST(LongPedal, TheStavesBottomLineIsNoPedalLine) {
  PedalPage p;
  const int bottom = p.Y(4) + p.t / 2;
  p.image.Fill(10, p.Y(0), 12, bottom);
  p.image.Fill(628, p.Y(0), 630, bottom);
  p.Load();
  CLocLongPedal pedal = p.Test();
  EXPECT_FALSE(pedal.Recognize(CRect(150, bottom + 4, 350, bottom + 30)));
}

TEST(LongPedal, ThinLinesRateByTheirLength) {
  // A thin line 4 d long rates 1, 2 d long 0.5; with its plain ends rated
  // the 2 d line reaches 0.75, short of a pedal line's 0.875.
  struct Case {
    int length;
    double line, shape;
  };
  for (const Case& c : {Case{4 * kD, 1.0, 1.0}, Case{2 * kD, 0.5, 0.75}, Case{6 * kD, 1.0, 1.0}}) {
    SCOPED_TRACE(c.length);
    PedalPage p;
    p.Flat(200, 200 + c.length);
    p.Load();
    CLocLongPedal pedal = p.Test();
    pedal.SetCandidate(Candidate(200, 200 + c.length));
    EXPECT_TRUE(pedal.RecognizeSimpleLine(Candidate(200, 200 + c.length)));
    EXPECT_DOUBLE_EQ(c.line, pedal.RateLine());
    EXPECT_DOUBLE_EQ(c.shape, pedal.RateShape(false));
    EXPECT_EQ(CLocLongPedal::kPlain, pedal.GetLeftEnding());
    EXPECT_EQ(CLocLongPedal::kPlain, pedal.GetRightEnding());
  }
}

}  // namespace
