// The one-measure repeat sign on a drawn stave: a drawn sign is found and
// rated, candidates off the middle spaces, on staves of other than five
// lines or with a stave index outside the page are refused, and the row
// ratings and the line reading of a row on small tables.
#include <gtest/gtest.h>

#include <functional>

#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocMeasureRepeat.h"
#include "recognition/localizers/tests/SymbolPage.h"

namespace {

// A stave of line distance 20 with the page information the localiser
// reads the page width from.
struct RepeatPage : SymbolPage {
  BITMAPINFO header{};
  IMGSTRUCT image1{}, image2{};
  RECOGNIZED_PAGE_INFO info;
  CLocMeasureRepeat repeat{&info, &rr.m_rle, descr.get(), &cuts};
  RepeatPage() : SymbolPage(20) {
    header.bmiHeader.biWidth = kWidth;
    header.bmiHeader.biHeight = kHeight;
    image1.bitmapInfo = image2.bitmapInfo = &header;
    info.pageImage = &image1;
    info.greyPage = &image2;
  }
  // The sign with its slash centred on column x: from the fourth line up to
  // the second, a dot in each middle space.
  void Sign(int x) {
    const int h = Y(3) - Y(1);
    for (int y = Y(1); y < Y(3); ++y) {
      const int cx = x + (h / 2 - (y - Y(1))) * 3 / 5;
      Ink(cx - 4, y, cx + 4, y + 1);
    }
    Oval(x - 18, Y(1) + 4, 0, 0, 0.6, 0.6);
    Oval(x + 6, Y(2) + 4, 0, 0, 0.6, 0.6);
  }
};

}  // namespace

TEST(MeasureRepeatTest, DrawnSignIsFoundAndTightened) {
  RepeatPage p;
  p.Sign(300);
  const CRect drawn = p.TakeBox();
  p.Load();
  const CRect candidate(drawn.left - 2, drawn.top, drawn.right + 2, drawn.bottom);
  ASSERT_TRUE(p.repeat.Localize(0, candidate));
  EXPECT_GE(p.repeat.CheckSymbol(), 0.81);
  EXPECT_FALSE(p.repeat.IsUncertain());
  const CRect& r = p.repeat.GetRect();
  EXPECT_GE(r.top, p.Y(1));
  EXPECT_LE(r.bottom, p.Y(3));
  EXPECT_NEAR(r.left, drawn.left, 4);
  EXPECT_NEAR(r.right, drawn.right, 4);

  // The same ink without its dots is a plain slash: refused.
  RepeatPage q;
  const int h = q.Y(3) - q.Y(1);
  for (int y = q.Y(1); y < q.Y(3); ++y) {
    const int cx = 300 + (h / 2 - (y - q.Y(1))) * 3 / 5;
    q.Ink(cx - 4, y, cx + 4, y + 1);
  }
  q.Load();
  EXPECT_FALSE(q.repeat.Localize(0, candidate));
}

// A clean engraving's sign is wider than the leftover scan's widest object,
// so the scan hands over its pieces: a dot, a part of the slash. The
// column profile of a piece stops where the slash's columns count alike,
// short of the sign's far end; the window of ink around the piece holds the
// whole sign.
TEST(MeasureRepeatTest, ThePieceOfAWideSignIsLookedForInTheInkAroundIt) {
  struct Case {
    const char* what;
    bool bar;  // a bar of ink on through the middle spaces, two staves long
    int piece;  // 0 the upper dot, 1 the slash's lower half, 2 a box above the stave
    bool window, found;
  };
  const Case cases[] = {
      {"from the upper dot", false, 0, true, true},
      {"from the slash's lower half", false, 1, true, true},
      {"from a box above the stave", false, 2, false, false},
      {"the sign's ink runs on for a stave height", true, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RepeatPage p;
    p.EngravedRepeatSign(300);
    const CRect drawn = p.TakeBox();
    if (c.bar) p.Ink(drawn.right, p.Y(2) + 4, drawn.right + 8 * p.d, p.Y(2) + 8);
    p.Load();
    const CRect pieces[] = {CRect(304, p.Y(1) + 5, 314, p.Y(1) + 15), CRect(300, p.Y(2) + 1, 318, p.Y(3) + 1),
                            CRect(304, p.Y(0) - 30, 314, p.Y(0) - 10)};
    const CRect& piece = pieces[c.piece];
    EXPECT_FALSE(p.repeat.Localize(0, piece)) << "the piece alone";
    CRect window;
    ASSERT_EQ(p.repeat.FindWindowAround(0, piece, window), c.window);
    if (c.window) {
      // The first and the last column hold ink only on a line's row.
      EXPECT_NEAR(window.left, drawn.left, 1);
      EXPECT_NEAR(window.right, drawn.right, 1);
      EXPECT_EQ(window.top, p.Y(1));
      EXPECT_EQ(window.bottom, p.Y(3));
    }
    ASSERT_EQ(p.repeat.LocalizeAround(0, piece), c.found);
    if (c.found) {
      const CRect& r = p.repeat.GetRect();
      EXPECT_NEAR(r.left, drawn.left, 1);
      EXPECT_NEAR(r.right, drawn.right, 1);
      EXPECT_FALSE(p.repeat.IsUncertain());
    }
  }
}

TEST(MeasureRepeatTest, PositionAndStaveRefusals) {
  struct Case {
    const char* what;
    int stave;
    int lines;
    int raise;  // the candidate's top above the second line
    bool yes;
  };
  // 15 % of two spaces (40) is 6 rows.
  const Case cases[] = {
      {"the sign on its stave", 0, 5, 0, true},
      {"a top 6 rows above the second line", 0, 5, 6, true},
      {"a top 7 rows above the second line", 0, 5, 7, false},
      {"a stave of four lines", 0, 4, 0, false},
      {"a stave index beyond the page's staves", 36, 5, 0, false},
      {"a negative stave index", -1, 5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RepeatPage p;
    p.descr->stave[0].cut[0].lineCount = c.lines;
    p.Sign(300);
    const CRect drawn = p.TakeBox();
    p.Load();
    const CRect candidate(drawn.left - 2, p.Y(1) - c.raise, drawn.right + 2, drawn.bottom);
    EXPECT_EQ(p.repeat.Localize(c.stave, candidate), c.yes);
  }
}

TEST(MeasureRepeatTest, RowRatings) {
  RepeatPage p;
  p.Load();
  ASSERT_FALSE(p.repeat.Localize(0, CRect(290, p.Y(1), 330, p.Y(3))));  // sets the rectangle and measures
  const CRect& r = p.repeat.GetRect();
  EXPECT_EQ(p.repeat.DotTolerance(), 2);

  struct Line {
    int n, s, e;
    double top, bottom;
  };
  const Line lines[] = {
      {0, 0, 0, 0, 0},
      {1, int(r.left), int(r.right), 1, 1},  // a row crossed only by the staff line
      {1, int(r.left) + 1, int(r.right) - 1, 1, 0},
      {1, int(r.left) - 1, int(r.right) - 1, 1, 0.25},
      {2, 0, 0, 1, 0.25},
      {3, 0, 0, 0.25, 0.25},
  };
  for (const Line& l : lines) {
    EXPECT_EQ(CLocMeasureRepeat::RateTopStaffLine(l.n), l.top) << l.n;
    EXPECT_EQ(p.repeat.RateBottomStaffLine(l.n, l.s, l.e), l.bottom) << l.n << " " << l.s << " " << l.e;
  }

  struct Slash {
    int n, L, R, s, e;
    double rating;
  };
  const Slash slashes[] = {
      {0, 10, 20, 8, 18, 0},      {1, 10, 20, 8, 18, 1},      {1, 10, 20, 10, 20, 0.75},
      {1, 10, 20, 12, 22, 0.5},   {1, 10, 20, 30, 40, 0},      {2, 10, 20, 9, 20, 0.875},
  };
  for (const Slash& s : slashes)
    EXPECT_EQ(CLocMeasureRepeat::RateSkewedLine(s.n, s.L, s.R, s.s, s.e), s.rating) << s.s << " " << s.e;

  // A dot followed row by row: it widens twice, holds, narrows, then the
  // empty row after it rates 1 once the state has reached -T.
  struct Dot {
    int n, s, e;
    double rating;
    int state;
  };
  const Dot rows[] = {
      {2, 10, 14, 0.75, 2},  // widening on both sides (span 12..13 before)
      {2, 9, 15, 1.0, 3},    // widening again, full marks at state T
      {2, 9, 15, 1.0, 3},    // held
      {2, 10, 14, 1.0, -2},  // narrowing on both sides after state T
      {0, 0, 0, 1, -2},
  };
  int state = 1, L = 12, R = 13;
  for (const Dot& d : rows) {
    const double got = p.repeat.RateDot(d.n, L, R, d.s, d.e, state);
    EXPECT_EQ(got, d.rating) << d.s << " " << d.e;
    EXPECT_EQ(state, d.state) << d.s << " " << d.e;
    if (d.n) L = d.s, R = d.e;
  }
}

// The rows of a middle space move from the staff line above to the slash
// and dot, and to the staff line below only on a full line after a dot.
TEST(MeasureRepeatTest, PhaseChangesOfTheRows) {
  using S = CLocMeasureRepeat;
  struct Step {
    const char* what;
    S::ElementsState before;
    int n;
    bool full;
    S::ElementsState after;
  };
  const Step steps[] = {
      {"a full line keeps the top line", {}, 1, true, {}},
      {"three lines keep the top line", {}, 3, false, {}},
      {"one short line starts the slash", {}, 1, false, {S::kMiddle, true, false, false}},
      {"two lines start slash and dot", {}, 2, false, {S::kMiddle, true, true, false}},
      {"a full line before any dot stays in the middle",
       {S::kMiddle, true, true, false}, 1, true, {S::kMiddle, true, false, false}},
      {"a full line after the dot starts the bottom line",
       {S::kMiddle, true, true, true}, 1, true, {S::kBottomLine, false, false, true}},
      {"two lines follow the dot again", {S::kMiddle, true, false, true}, 2, false, {S::kMiddle, true, true, true}},
      {"the bottom line is kept", {S::kBottomLine, false, false, true}, 2, false, {S::kBottomLine, false, false, true}},
  };
  for (const Step& s : steps) {
    S::ElementsState st = s.before;
    S::SetElementsState(s.n, s.full, st);
    EXPECT_EQ(st.phase, s.after.phase) << s.what;
    EXPECT_EQ(st.followSlash, s.after.followSlash) << s.what;
    EXPECT_EQ(st.followDot, s.after.followDot) << s.what;
    EXPECT_EQ(st.dotSeen, s.after.dotSeen) << s.what;
  }
}

TEST(MeasureRepeatTest, LinesOfARowIgnoreShortPieces) {
  RepeatPage p;
  const int y = 100;
  p.image.Fill(50, y, 60, y + 1);   // a line
  p.image.Fill(61, y, 62, y + 1);   // a one-pixel piece after a one-pixel gap
  p.image.Fill(80, y, 81, y + 1);   // a lone pixel
  p.image.Fill(90, y, 100, y + 1);  // a second line
  p.Load();
  ASSERT_FALSE(p.repeat.Localize(0, CRect(40, p.Y(1), 120, p.Y(3))));  // sets the measures
  ASSERT_EQ(p.repeat.MinRun(), 2);
  short s1 = 0, e1 = 0, s2 = 0, e2 = 0;
  EXPECT_EQ(p.repeat.GetLines(40, 120, short(y), s1, e1, s2, e2), 2);
  EXPECT_EQ(s1, 50);
  EXPECT_EQ(e1, 62);
  EXPECT_EQ(s2, 90);
  EXPECT_EQ(e2, 100);
  EXPECT_EQ(p.repeat.GetLines(40, 85, short(y), s1, e1, s2, e2), 1);
  short a = 640, b = 0;
  EXPECT_EQ(p.repeat.GetLine(a, b, short(y)), -1) << "a start at the right edge";
}

// A solid block across the middle of the stave has no thin row: the search
// for the symbol's bottom stays inside the rows measured (the band from the
// second to the fourth line), also when the candidate's top lies above it.
TEST(MeasureRepeatTest, SolidBlockAboveTheBandIsRefusedWithinTheRowsMeasured) {
  for (const int raise : {0, 6}) {
    SCOPED_TRACE(raise);
    RepeatPage p;
    p.Ink(290, p.Y(1) - raise, 330, p.Y(3));
    p.Load();
    EXPECT_FALSE(p.repeat.Localize(0, CRect(290, p.Y(1) - raise, 330, p.Y(3))));
  }
}
