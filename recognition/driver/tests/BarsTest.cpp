// Barlines on drawn staves: which vertical strokes a stave keeps as its
// barlines, and of which kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/tests/DrawnBitmap.h"

namespace {

using driver_test::Drawn;


// One stave from x 200 to its right end, lines 3 rows thick and 20 apart
// from row 400: its top line is rows 400-402, its bottom line 480-482.
constexpr int kTop = 400, kBottom = 483, kLeft = 200;

struct Stroke {
  int x0, y0, x1, y1;
};

// The kinds of the stave's barline entries right of its opening line,
// as (x, kind) pairs.
std::vector<std::pair<int, int>> FoundBars(const std::vector<Stroke>& strokes, int right = 1800, int width = 2000) {
  Drawn pg(width, 900);
  for (int k = 0; k < 5; ++k) pg.Fill(kLeft, kTop + 20 * k, right, kTop + 20 * k + 3);
  for (const Stroke& s : strokes) pg.Fill(s.x0, s.y0, s.x1, s.y1);
  CRecogRoutines rr;
  rr.m_settleSystemBarlines = false;
  pg.Load(rr);
  std::vector<std::pair<int, int>> out;
  if (rr.FileConvert(pg.bits.data()) != 1 || rr.m_pageDescr->staveCount != 1) {
    ADD_FAILURE() << "the stave is not found";
    return out;
  }
  EXPECT_EQ(rr.GetBarLines(), 1);
  const int16_t* row = rr.StaveBarRow(0);
  for (int j = 1; j < row[0]; ++j) {
    const int16_t* e = row + 5 * j;
    if (e[0] > kLeft + 20 && e[4] != 0) out.push_back({e[0], e[4]});
  }
  return out;
}

TEST(Bars, AStaveKeepsTheLinesThatSpanItAndRejectsOtherStrokes) {
  using Found = std::vector<std::pair<int, int>>;
  struct Case {
    const char* what;
    std::vector<Stroke> strokes;
    Found want;
  };
  const Case cases[] = {
      {"thin line from the top line to the bottom line", {{1000, kTop, 1003, kBottom}}, {{1000, 2}}},
      {"thick line", {{1000, kTop, 1010, kBottom}}, {{1000, 4}}},
      {"thin and thick lines of a final bar", {{1770, kTop, 1773, kBottom}, {1780, kTop, 1790, kBottom}},
       {{1770, 2}, {1780, 4}}},
      {"a stem running on above the stave", {{1000, kTop - 60, 1003, kBottom}}, {}},
      {"a stem running on below the stave", {{1000, kTop, 1003, kBottom + 60}}, {}},
      {"a stroke over half the stave", {{1000, kTop + 40, 1003, kBottom}}, {}},
      {"a stroke too wide for a barline", {{1000, kTop, 1020, kBottom}}, {}},
      {"a stem with a notehead at its side", {{1000, kTop, 1003, kBottom}, {980, kTop + 20, 1000, kTop + 37}}, {}},
      // The stem of a half note on the top line: as long as the stave is
      // high, but half a space short of the bottom line.
      {"a stem down from an open notehead on the top line",
       {{1000, kTop - 8, 1003, kBottom - 11},
        {1003, kTop - 8, 1021, kTop - 5}, {1003, kTop + 7, 1021, kTop + 10}, {1018, kTop - 8, 1021, kTop + 10}},
       {}},
      {"a line one row short of the bottom line's last row", {{1000, kTop, 1003, kBottom - 1}}, {{1000, 2}}},
      // Ink three columns wide on both sides of the line over one end
      // quarter: too narrow for the side strips to see, too wide for the
      // quick path to take the line, and the line's end is buried in it.
      {"a line whose top quarter is buried in ink", {{1000, kTop, 1003, kBottom}, {997, kTop, 1006, kTop + 21}}, {}},
      {"a line whose bottom quarter is buried in ink",
       {{1000, kTop, 1003, kBottom}, {997, kBottom - 22, 1006, kBottom}}, {}},
      {"a line with ink on one side of its top quarter", {{1000, kTop, 1003, kBottom}, {997, kTop, 1003, kTop + 21}},
       {{1000, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FoundBars(c.strokes), c.want);
  }
}

TEST(Bars, LinesThroughTheGapOfATwoStaveSystemAreKeptOnBothStaves) {
  // Two staves 160 rows apart, joined by their opening line and by lines
  // from the upper stave's top line to the lower stave's bottom line; a
  // stem runs on above the upper stave.
  Drawn pg(2000, 1200);
  for (int top : {kTop, kTop + 160})
    for (int k = 0; k < 5; ++k) pg.Fill(kLeft, top + 20 * k, 1800, top + 20 * k + 3);
  for (int x : {kLeft, 800, 1300, 1797}) pg.Fill(x, kTop, x + 3, kBottom + 160);
  pg.Fill(1000, kTop - 60, 1003, kBottom);
  CRecogRoutines rr;
  pg.Load(rr);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  ASSERT_EQ(rr.m_pageDescr->staveCount, 2);
  ASSERT_TRUE(rr.m_pageDescr->stave[1].w[StaveDescr::kConnection] & 8) << "one system";
  ASSERT_EQ(rr.GetBarLines(), 1);
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    std::vector<int> lines;
    const int16_t* row = rr.StaveBarRow(s);
    for (int j = 1; j < row[0]; ++j)
      if ((row[5 * j + 4] & 6) && row[5 * j] > kLeft + 20) lines.push_back(row[5 * j]);
    EXPECT_EQ(lines, (std::vector<int>{800, 1300, 1797}));
  }
}

TEST(Bars, ALineAtThePagesRightEdgeIsMeasuredInsideThePage) {
  // The stave and its closing line reach the last column of the page.
  const auto found = FoundBars({{1000, kTop, 1003, kBottom}, {1996, kTop, 2000, kBottom}}, 2000, 2000);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front(), std::make_pair(1000, 2));
}

TEST(Bars, AColumnTraceKeepsAtMostNinetyNineRuns) {
  CRecogRoutines rr;
  std::vector<int16_t> projection(400, 0);
  for (size_t x = 0; x < projection.size(); x += 3) projection[x] = 10;  // 134 runs of one column
  const QZRECT r{100, 0, 500, 50};
  EXPECT_EQ(rr.GetBarTrace(5, &r, projection.data(), rr.barTrace), 198);
  EXPECT_EQ(rr.barTrace[2], 100);
  EXPECT_EQ(rr.barTrace[3], 1);
  EXPECT_EQ(rr.barTrace[198], 100 + 98 * 3);
  // Runs below the threshold are no traces.
  EXPECT_EQ(rr.GetBarTrace(11, &r, projection.data(), rr.barTrace), 0);
}

}  // namespace

TEST(Bars, ALineOfAStaveInASystemMustStandOutOfTheInkAtItsEnds) {
  // Two staves 160 rows apart joined by their opening line only: no line
  // crosses the gap, so each stave's lines are tested on that stave. The
  // upper stave has a clean line at 800 and at 1300 one whose top quarter
  // is buried in ink three columns wide on both sides.
  Drawn pg(2000, 1200);
  for (int top : {kTop, kTop + 160})
    for (int k = 0; k < 5; ++k) pg.Fill(kLeft, top + 20 * k, 1800, top + 20 * k + 3);
  pg.Fill(kLeft, kTop, kLeft + 3, kBottom + 160);
  pg.Fill(800, kTop, 803, kBottom);
  pg.Fill(1300, kTop, 1303, kBottom);
  pg.Fill(1297, kTop, 1306, kTop + 21);
  CRecogRoutines rr;
  rr.m_settleSystemBarlines = false;  // the upper stave's own verdicts
  pg.Load(rr);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  ASSERT_EQ(rr.m_pageDescr->staveCount, 2);
  ASSERT_TRUE(rr.m_pageDescr->stave[1].w[StaveDescr::kConnection] & 8) << "one system";
  ASSERT_EQ(rr.GetBarLines(), 1);
  std::vector<int> lines;
  const int16_t* row = rr.StaveBarRow(0);
  for (int j = 1; j < row[0]; ++j)
    if ((row[5 * j + 4] & 6) && row[5 * j] > kLeft + 20) lines.push_back(row[5 * j]);
  EXPECT_EQ(lines, std::vector<int>{800});
}

TEST(Bars, RepeatDotsBesideAPairOfLinesAreFoundWithTheBarlines) {
  // A start repeat (thick and thin line, dots right) and an end repeat
  // (dots left, thin and thick line) on one stave, with a plain line
  // between them: the repeat lines carry the dots mark (16).
  const std::vector<Stroke> strokes = {
      {600, kTop, 610, kBottom},   {616, kTop, 619, kBottom},   {625, kTop + 26, 633, kTop + 34},
      {625, kTop + 46, 633, kTop + 54}, {1100, kTop, 1103, kBottom}, {1586, kTop + 26, 1594, kTop + 34},
      {1586, kTop + 46, 1594, kTop + 54}, {1600, kTop, 1603, kBottom}, {1609, kTop, 1619, kBottom}};
  using Found = std::vector<std::pair<int, int>>;
  EXPECT_EQ(FoundBars(strokes), (Found{{600, 4}, {616, 18}, {1100, 2}, {1600, 18}, {1609, 4}}));
}

TEST(Bars, AStemRunningIntoTheGapOfAJoinedStaveIsNoBarline) {
  // Two staves joined by their opening line and one line through the gap:
  // too few for the system pass, so each stave is tested on its own. On
  // the lower stave a stem runs up into the gap before its last line; only
  // a stave's last line may run on beyond it.
  Drawn pg(2000, 1200);
  for (int top : {kTop, kTop + 160})
    for (int k = 0; k < 5; ++k) pg.Fill(kLeft, top + 20 * k, 1800, top + 20 * k + 3);
  for (int x : {kLeft, 1000}) pg.Fill(x, kTop, x + 3, kBottom + 160);
  pg.Fill(1400, kTop + 110, 1403, kBottom + 160);
  pg.Fill(1600, kTop + 160, 1603, kBottom + 160);
  CRecogRoutines rr;
  rr.m_settleSystemBarlines = false;  // the lower stave's own verdicts
  pg.Load(rr);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  ASSERT_EQ(rr.m_pageDescr->staveCount, 2);
  ASSERT_TRUE(rr.m_pageDescr->stave[1].w[StaveDescr::kConnection] & 8) << "one system";
  ASSERT_EQ(rr.GetBarLines(), 1);
  ASSERT_FALSE(rr.m_pageDescr->stave[1].w[StaveDescr::kBarFlags] & 2) << "left to the stave pass";
  std::vector<int> lines;
  const int16_t* row = rr.StaveBarRow(1);
  for (int j = 1; j < row[0]; ++j)
    if ((row[5 * j + 4] & 6) && row[5 * j] > kLeft + 20) lines.push_back(row[5 * j]);
  EXPECT_EQ(lines, (std::vector<int>{1000, 1600}));
}

TEST(Bars, TheStavesOfASystemSettleThinAndThickLinesTogether) {
  // Three staves 160 rows apart, joined by their opening line only (each
  // stave has its own barlines, as a choir's staves do), so every stave is
  // tested on its own. Each has lines at 700 and 1200 and a final bar (a
  // thin line at 1770, a thick one from 1780). On the upper stave the line
  // at 1200 is drawn nine columns wide, as thick as a stave test can tell;
  // on the lower stave the final bar's thick line only seven, which the
  // stave test takes for thin. The system's widths set both right: the
  // thick line that two staves see stays thick on all three.
  struct Case {
    const char* what;
    int staves;
  } cases[] = {{"one stave", 1}, {"three staves", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawn pg(2000, 1400);
    for (int s = 0; s < c.staves; ++s) {
      const int top = kTop + 160 * s;
      for (int k = 0; k < 5; ++k) pg.Fill(kLeft, top + 20 * k, 1800, top + 20 * k + 3);
      const bool upper = s == 0 && c.staves > 1, lower = s == 2;
      pg.Fill(700, top, 703, top + 83);
      pg.Fill(1200, top, upper ? 1209 : 1203, top + 83);
      pg.Fill(1770, top, 1773, top + 83);
      pg.Fill(1780, top, lower ? 1787 : 1790, top + 83);
    }
    if (c.staves > 1) pg.Fill(kLeft, kTop, kLeft + 3, kBottom + 160 * (c.staves - 1));
    CRecogRoutines rr;
    pg.Load(rr);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    ASSERT_EQ(rr.m_pageDescr->staveCount, c.staves);
    ASSERT_EQ(rr.GetBarLines(), 1);
    for (int s = 0; s < c.staves; ++s) {
      SCOPED_TRACE(s);
      ASSERT_FALSE(rr.m_pageDescr->stave[s].w[StaveDescr::kBarFlags] & 2) << "left to the stave pass";
      std::vector<std::pair<int, int>> lines;
      const int16_t* row = rr.StaveBarRow(s);
      for (int j = 1; j < row[0]; ++j)
        if (row[5 * j] > kLeft + 20 && row[5 * j + 4] != 0) lines.push_back({row[5 * j], row[5 * j + 4] & 6});
      EXPECT_EQ(lines, (std::vector<std::pair<int, int>>{{700, 2}, {1200, 2}, {1770, 2}, {1780, 4}}));
    }
  }
}
