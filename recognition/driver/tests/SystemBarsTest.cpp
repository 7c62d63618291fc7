// The system pass of barline finding: candidates merged from the gaps of a
// system, followed through its staves, and the line shape tests it uses.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/tests/DrawnBitmap.h"

namespace {

using driver_test::Drawn;

// A projection of `n` columns, `value` over columns [from, to) and 2 elsewhere.
std::vector<int16_t> Projection(int n, int from, int to, int value) {
  std::vector<int16_t> p(size_t(n), 2);
  for (int x = from; x < to; ++x) p[size_t(x)] = int16_t(value);
  return p;
}

TEST(SystemBars, ALineInAWindowIsThinThickOrTooWideByItsWidth) {
  CRecogRoutines rr;
  rr.SetResolution(300);  // u = 4: thin up to 8 columns, too wide beyond 20
  const QZRECT win{1000, 100, 1060, 180};
  struct Case {
    int from, to, kind, x, width;
  };
  const Case cases[] = {
      {26, 34, 2, 1026, 8}, {26, 35, 4, 1026, 9}, {20, 40, 4, 1020, 20}, {20, 41, 32, 1020, 21},
      // Nothing reaches the threshold: none, at the window's centre.
      {0, 0, 0, 1030, 0},
      // The seed is the column nearest the middle; the line is grown from it.
      {50, 54, 2, 1050, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const auto p = Projection(60, c.from, c.to, 70);
    int16_t x = -1, w = -1;
    EXPECT_EQ(rr.AnalyseSystemBarlineTrace(&win, 60, &x, &w, p.data()), c.kind);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(w, c.width);
  }
}

TEST(SystemBars, APreTestConfirmsOnlyStraightLinesNearTheMiddle) {
  CRecogRoutines rr;
  rr.SetResolution(300);
  const QZRECT win{0, 0, 40, 80};
  // A line of maximum 70 over [18, 22), with shoulders reaching `low` (20).
  auto with = [](int from, int to, int shoulder) {
    auto p = Projection(40, from, to, 70);
    for (int x = from - shoulder; x < from; ++x) p[size_t(x)] = 30;
    return p;
  };
  EXPECT_EQ(rr.PreAnalyseSystemBarlineTrace(&win, 20, 70, with(18, 22, 0).data()), 2);
  EXPECT_EQ(rr.PreAnalyseSystemBarlineTrace(&win, 20, 70, with(16, 24, 0).data()), 4);
  EXPECT_EQ(rr.PreAnalyseSystemBarlineTrace(&win, 20, 70, with(12, 28, 0).data()), 0) << "too wide";
  EXPECT_EQ(rr.PreAnalyseSystemBarlineTrace(&win, 20, 70, with(18, 22, 6).data()), 0) << "ragged";
  EXPECT_EQ(rr.PreAnalyseSystemBarlineTrace(&win, 20, 70, with(18, 22, 5).data()), 4);
  EXPECT_EQ(rr.PreAnalyseSystemBarlineTrace(&win, 20, 70, with(2, 6, 0).data()), 0) << "outside the middle half";
}

// Three staves 160 rows apart from row 400, lines 3 thick and 20 apart,
// from x 200 to 1800, joined by barlines over the whole system.
struct SystemPage {
  static constexpr int kLeft = 200, kRight = 1800, kTop = 400, kStep = 160;
  Drawn pg{2000, 1300};
  CRecogRoutines rr;
  SystemPage() {
    for (int s = 0; s < 3; ++s) pg.Stave(kLeft, kRight, kTop + s * kStep, 20, 3);
  }
  void Line(int x, int top, int bottom, int width = 3) { pg.Fill(x, top, x + width, bottom); }
  // The x of the lines (thin or thick) of each stave's row right of the
  // system's opening line.
  std::vector<std::vector<int>> Rows() {
    std::vector<std::vector<int>> out;
    for (const auto& row : Lines()) {
      out.emplace_back();
      for (const auto& [x, kind] : row) out.back().push_back(x);
    }
    return out;
  }
  // The same lines with their thin (2) or thick (4) mark.
  std::vector<std::vector<std::pair<int, int>>> Lines() {
    pg.Load(rr);
    std::vector<std::vector<std::pair<int, int>>> out;
    if (rr.FileConvert(pg.bits.data()) != 1 || rr.m_pageDescr->staveCount != 3) {
      ADD_FAILURE() << "three staves are not found";
      return out;
    }
    EXPECT_EQ(rr.GetBarLines(), 1);
    for (int s = 0; s < 3; ++s) {
      out.emplace_back();
      const int16_t* row = rr.StaveBarRow(s);
      for (int j = 1; j < row[0]; ++j)
        if ((row[5 * j + 4] & 6) && row[5 * j] > kLeft + 20) out.back().push_back({row[5 * j], row[5 * j + 4] & 6});
    }
    return out;
  }
};

TEST(SystemBars, StemsRunningIntoAGapAreNotTheSystemsBarlines) {
  SystemPage page;
  const int top = SystemPage::kTop, bottom = SystemPage::kTop + 2 * SystemPage::kStep + 83;
  for (int x : {SystemPage::kLeft, 700, 1200, 1797}) page.Line(x, top, bottom);
  // A stem down from the first stave into the gap below it, and one up from
  // the third stave into the gap above it.
  page.Line(950, top + 20, top + 83 + 40);
  page.Line(1450, top + 2 * SystemPage::kStep - 40, top + 2 * SystemPage::kStep + 60);
  const auto rows = page.Rows();
  ASSERT_EQ(rows.size(), 3u);
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(rows[size_t(s)], (std::vector<int>{700, 1200, 1797}));
    EXPECT_TRUE(page.rr.m_pageDescr->stave[s].w[StaveDescr::kBarFlags] & 2) << "settled by the system pass";
  }
}

TEST(SystemBars, ALineMissingFromOneStaveIsNoSystemBarline) {
  SystemPage page;
  const int top = SystemPage::kTop, bottom = SystemPage::kTop + 2 * SystemPage::kStep + 83;
  for (int x : {SystemPage::kLeft, 600, 1000, 1400, 1797}) page.Line(x, top, bottom);
  // A line over the first two staves and the gap between them only.
  page.Line(1200, top, top + SystemPage::kStep + 83);
  const auto rows = page.Rows();
  ASSERT_EQ(rows.size(), 3u);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(rows[size_t(s)], (std::vector<int>{600, 1000, 1400, 1797})) << s;
}

TEST(SystemBars, TheSystemsLinesAreClassedThinOrThickTogether) {
  // Lines over the whole system at 700 and 1200 and a final bar (thin at
  // 1770, thick from 1780). Over the first stave the line at 1200 is nine
  // columns wide, as thick as a stave's window can tell; over the third
  // the final bar's thick line only seven, which its window takes for
  // thin. The system's widths set both right.
  SystemPage page;
  const int top = SystemPage::kTop, third = SystemPage::kTop + 2 * SystemPage::kStep;
  const int bottom = third + 83;
  for (int x : {SystemPage::kLeft, 700, 1770}) page.Line(x, top, bottom);
  page.Line(1200, top, top + 83, 9);
  page.Line(1200, top + 83, bottom);
  page.Line(1780, top, third - 20, 10);
  page.Line(1780, third - 20, bottom, 7);
  const auto lines = page.Lines();
  ASSERT_EQ(lines.size(), 3u);
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_TRUE(page.rr.m_pageDescr->stave[s].w[StaveDescr::kBarFlags] & 2) << "settled by the system pass";
    EXPECT_EQ(lines[size_t(s)], (std::vector<std::pair<int, int>>{{700, 2}, {1200, 2}, {1770, 2}, {1780, 4}}));
  }
}

}  // namespace

namespace {

// The stave line tests of a stave in a system and of a stave that is a
// system by itself agree on every line and differ only where the window has
// no seed: -1 (the trace is dropped) against 0 (not a barline).
TEST(StaveBars, TheSingleStaveTestsDifferOnlyWithoutASeed) {
  CRecogRoutines rr;
  rr.SetResolution(300);  // u = 4
  const QZRECT win{1000, 100, 1060, 180};
  struct Case {
    const char* name;
    int from, to;
    int multi, single;
  } cases[] = {
      {"thin", 28, 32, 2, 2},
      {"thick", 26, 36, 4, 4},
      {"too wide", 20, 40, 0, 0},
      {"no seed", 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = Projection(60, c.from, c.to, 76);
    int16_t x1 = -1, w1 = -1, x2 = -2, w2 = -2;
    EXPECT_EQ(rr.AnalyseStaveBarlineTrace(&win, 60, 76, 10, &x1, &w1, p.data()), c.multi);
    EXPECT_EQ(rr.AnalyseSingleStaveBarlineTrace(&win, 60, 76, 10, &x2, &w2, p.data()), c.single);
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(w1, w2);
    const int16_t xs = c.to > c.from ? int16_t(1000 + c.from) : int16_t(1030);
    EXPECT_EQ(x1, xs);
    const QZRECT outer{0, 0, 60, 80};
    int16_t a = -1, b = -1, e = -2, f = -2;
    EXPECT_EQ(rr.PreAnalyseStaveBarlineTrace(&outer, 20, 76, &a, &b, p.data()),
              rr.PreAnalyseSingleStaveBarlineTrace(&outer, 20, 76, &e, &f, p.data()));
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(e, f));
  }
}

}  // namespace
