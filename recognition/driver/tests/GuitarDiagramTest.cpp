// Chord diagrams drawn above a stave: the grid, finger dots, open strings
// and barre read into the chord record, and the settings that govern the
// search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IPageNotation.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/driver/tests/DrawnBitmap.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"

namespace {

using driver_test::Drawn;

// A filled disc and a ring of thickness t on the drawn page.
void Disc(Drawn& pg, int cx, int cy, int r) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) pg.Set(x, y);
}
void Ring(Drawn& pg, int cx, int cy, int r, int t) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x) {
      const int q = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (q <= r * r && q > (r - t) * (r - t)) pg.Set(x, y);
    }
}


// One diagram: strings string lines kStringGap apart, frets fret lines
// kFretGap apart, its top left corner at (x, y).
constexpr int kStringGap = 18, kFretGap = 22, kLine = 2;
struct Diagram {
  Diagram(int left, int top) : x(left), y(top) {}
  int x, y, strings = 6, frets = 5;
  std::vector<std::pair<int, int>> dots;  // string (0-based), fret space (1-based)
  std::vector<int> open;                  // strings with a ring above
  int barreFrom = -1, barreTo = -1;       // strings under a barre bracket
  // Rows of each string line's two upper steps, each a column to the right
  // of the one below it, as a turned page leaves its vertical lines (0: the
  // strings are straight).
  int stepRows = 0;
  int StringX(int k) const { return x + k * kStringGap; }
  void Draw(Drawn& pg) const {
    const int right = StringX(strings - 1) + kLine + (stepRows ? 1 : 0);
    for (int f = 0; f < frets; ++f) pg.Fill(x, y + f * kFretGap, right, y + f * kFretGap + kLine);
    const int bottom = y + (frets - 1) * kFretGap + kLine;
    for (int k = 0; k < strings; ++k) {
      const int sx = StringX(k);
      if (stepRows == 0) {
        pg.Fill(sx, y, sx + kLine, bottom);
        continue;
      }
      pg.Fill(sx + kLine, y, sx + kLine + 1, y + stepRows);
      pg.Fill(sx + 1, y + stepRows, sx + kLine + 1, y + 2 * stepRows);
      pg.Fill(sx, y + 2 * stepRows, sx + kLine, bottom);
    }
    for (auto [k, f] : dots) Disc(pg, StringX(k) + 1, y + (f - 1) * kFretGap + kFretGap / 2 + 1, 6);
    for (int k : open) Ring(pg, StringX(k) + 1, y - 12, 6, 2);
    if (barreFrom >= 0) {
      const int top = y - 26;
      // A flat arc: its bar, then both ends bending down a little outward.
      const int x0 = StringX(barreFrom), x1 = StringX(barreTo) + kLine;
      pg.Fill(x0, top, x1, top + 3);
      pg.Fill(x0 - 1, top + 3, x0 + 2, top + 10);
      pg.Fill(x1 - 2, top + 3, x1 + 1, top + 10);
    }
  }
};

struct Host : IRecognitionHost {
  int strings = 6;
  bool off = false;
  bool GetHiddenPropertyValue_bool(int k) override { return k == 535 && off; }
  int GetHiddenPropertyValue_int(int k) override { return k == 513 ? strings : 0; }
  int MessageBoxInMainThread(const CString&, const CString&) override { return 2; }
};

struct Notation : IPageNotation {
  struct Chord {
    int stave;
    QZRECT frame;
    CGuitarChunkData data;
  };
  std::vector<Chord> chords;
  std::vector<QZRECT> frames;
  int RecognizePageNotation(PageDescr*, BarlineRow*, RECOGNIZED_PAGE_INFO*, CProgressInterface*) override { return 1; }
  void AddBarline(int, QZRECT*, bool, int) override {}
  void AddClef(int, const QZRECT&, int) override {}
  void AddGuitarChord(int stave, const QZRECT& frame, const CGuitarChunkData& chord) override {
    chords.push_back({stave, frame, chord});
  }
  void AddGuitarFrame(const QZRECT& r) override { frames.push_back(r); }
};

constexpr int kStaveTop = 700, kSpacing = 20;

IPageNotation* MakeNotation(CRecogRoutines&) { return new Notation; }
// Installs the test's page notation for the recogniser made next.
struct NotationMaker {
  NotationMaker() { CRecogRoutines::SetPageNotationMaker(MakeNotation); }
};

// Runs the search above the first stave of a page holding the diagrams.
struct Search {
  Drawn pg{1600, 1200};
  NotationMaker maker;
  CRecogRoutines rr;
  Host host;
  Notation& notation = *static_cast<Notation*>(rr.GetPageNotation());
  Search() { CRecogRoutines::SetPageNotationMaker(nullptr); }
  std::vector<std::vector<int16_t>> store = std::vector<std::vector<int16_t>>(11, std::vector<int16_t>(3200, 0));
  int16_t* buffers[11];
  bool Run(const std::vector<Diagram>& diagrams) {
    pg.Stave(100, 1500, kStaveTop, kSpacing);
    for (const auto& d : diagrams) d.Draw(pg);
    pg.Load(rr);
    if (rr.FileConvert(pg.bits.data()) != 1 || rr.m_pageDescr->staveCount < 1) return false;
    rr.m_host = &host;
    for (int k = 0; k < 11; ++k) buffers[k] = store[size_t(k)].data(), buffers[k][0] = 4, buffers[k][1] = 4;
    StaveDescr* stave = &rr.m_pageDescr->stave[0];
    StaveDescr** staves[3] = {nullptr, &stave, nullptr};
    QZRECT rects[4] = {};
    rects[1] = QZRECT{0, 0, int16_t(pg.w), int16_t(kStaveTop)};
    return rr.GetGuitarFretsInStave(0, &staves, &buffers, rects) == 1;
  }
};

}  // namespace

TEST(GuitarDiagrams, FingeringOpenStringsAndBarreIntoTheChordRecord) {
  Diagram d{400, 560};
  d.dots = {{1, 3}, {2, 2}, {4, 1}};
  d.open = {0};
  Search s;
  ASSERT_TRUE(s.Run({d}));
  ASSERT_EQ(s.notation.chords.size(), 1u);
  const auto& c = s.notation.chords[0];
  EXPECT_EQ(c.data.m_gridSize, 6 * 16 + 5);
  const unsigned short want[6] = {16, 19, 18, 0, 17, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(c.data.m_strings[k], want[k]) << "string " << k;
  EXPECT_NEAR(c.frame.left, 400, 1);
  EXPECT_NEAR(c.frame.right, 400 + 5 * kStringGap + kLine, 1);
  EXPECT_NEAR(c.frame.bottom, 560 + 4 * kFretGap + kLine, 1);
  EXPECT_LT(c.frame.top, 560) << "the ring raises the top";
  ASSERT_EQ(s.notation.frames.size(), 1u);
}

// String lines that step a column sideways below the top fret line keep
// their rows up to it: the grid keeps its top line and the dots their frets
// (with the longest column's run alone, the top line and the first fret
// space were left out of the grid).
TEST(GuitarDiagrams, SteppedStringLinesReachTheTopFretLine) {
  for (const int rows : {0, 6, 9}) {
    SCOPED_TRACE(testing::Message() << "steps of " << rows << " rows");
    Diagram d{400, 560};
    d.dots = {{0, 1}, {2, 2}, {5, 1}};
    d.stepRows = rows;
    Search s;
    ASSERT_TRUE(s.Run({d}));
    ASSERT_EQ(s.notation.chords.size(), 1u);
    const auto& c = s.notation.chords[0];
    EXPECT_EQ(c.data.m_gridSize, 6 * 16 + 5);
    EXPECT_NEAR(c.frame.top, 560, 1);
    const unsigned short want[6] = {17, 0, 18, 0, 0, 17};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(c.data.m_strings[k], want[k]) << "string " << k;
  }
}

TEST(GuitarDiagrams, BarreMarksItsFirstStringWithTheLastOne) {
  Diagram d{400, 560};
  d.dots = {{0, 1}, {3, 3}};
  d.barreFrom = 0, d.barreTo = 5;
  Search s;
  ASSERT_TRUE(s.Run({d}));
  ASSERT_EQ(s.notation.chords.size(), 1u);
  const auto& c = s.notation.chords[0];
  EXPECT_EQ(c.data.m_strings[0], 17 | 128 | (5 << 12));
  EXPECT_EQ(c.data.m_strings[3], 19);
}

TEST(GuitarDiagrams, SettingsAndPlaceDecideWhetherADiagramIsTaken) {
  struct Case {
    const char* what;
    int setting;
    bool off;
    int strings, top;
    size_t found;
  } cases[] = {
      {"six strings wanted", 6, false, 6, 560, 1},
      {"five strings wanted", 5, false, 6, 560, 0},
      {"any count", 0, false, 6, 560, 1},
      {"five-string diagram, any count", 0, false, 5, 560, 1},
      {"search switched off", 6, true, 6, 560, 0},
      {"lowest fret line below the stave's second line", 6, false, 6, kStaveTop - 4 * kFretGap + kSpacing + 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Diagram d{400, c.top};
    d.strings = c.strings;
    d.dots = {{1, 2}};
    Search s;
    s.host.strings = c.setting;
    s.host.off = c.off;
    ASSERT_TRUE(s.Run({d}));
    EXPECT_EQ(s.notation.chords.size(), c.found);
    EXPECT_EQ(s.notation.frames.size(), c.found);
  }
}

TEST(GuitarDiagrams, LineDistanceIsTheCommonestSpacing) {
  CRecogRoutines rr;
  rr.SetResolution(300);
  struct Case {
    std::vector<int> xs;
    int d, spacing;
  } cases[] = {
      {{100, 118, 136, 154, 172, 190}, 20, 18},
      {{100, 118, 136, 172, 190}, 20, 18},  // one line missing
      {{100, 118}, 20, 0},                  // a single spacing is not enough
      {{100, 160, 220}, 20, 0},             // too far apart
  };
  for (const auto& c : cases) {
    std::vector<int16_t> list(200, 0);
    list[0] = 4, list[1] = 4;
    for (int x : c.xs) {
      int16_t* r = list.data() + list[0];
      r[0] = int16_t(x), r[1] = 2, r[2] = 0, r[3] = 80;
      list[0] = int16_t(list[0] + 4);
    }
    EXPECT_EQ(rr.GetLineDistance(list.data(), int16_t(c.d), 4), c.spacing) << c.xs.size();
  }
}

TEST(GuitarDiagrams, WideTracesSplitIntoSingleLines) {
  CRecogRoutines rr;
  rr.SetResolution(300);  // u = 4
  struct Case {
    const char* what;
    std::vector<int> projection;  // from the area's left edge
    int traceX, traceWidth;
    std::vector<std::pair<int, int>> lines;  // x, width
  } cases[] = {
      // The falling edge is part of the line when it holds ink (here the
      // fret lines' ink between two strings).
      {"two lines in one trace", {0, 0, 0, 50, 50, 10, 10, 10, 10, 50, 50, 0, 0, 0}, 3, 8, {{3, 3}, {9, 2}}},
      {"one line", {0, 0, 0, 50, 50, 0, 0}, 3, 2, {{3, 2}}},
      {"a wide blob narrowed round its fullest column", {0, 0, 0, 50, 52, 55, 60, 55, 52, 50, 50, 0, 0}, 3, 8,
       {{5, 3}}},
      {"no steep rise: the trace goes", {0, 0, 5, 10, 15, 20, 15, 10, 5, 0}, 2, 7, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QZRECT area{0, 0, int16_t(c.projection.size()), 100};
    std::vector<int16_t> p(c.projection.begin(), c.projection.end());
    std::vector<int16_t> list(100, 0);
    list[0] = 8, list[1] = 4;
    list[4] = int16_t(c.traceX), list[5] = int16_t(c.traceWidth), list[6] = 50, list[7] = 50;
    rr.GetGuitarLines(20, 4, &area, nullptr, list.data(), p.data());
    ASSERT_EQ((list[0] - 4) / 4, int(c.lines.size()));
    for (size_t k = 0; k < c.lines.size(); ++k) {
      EXPECT_EQ(list[4 + 4 * k], c.lines[k].first) << "line " << k;
      EXPECT_EQ(list[5 + 4 * k], c.lines[k].second) << "line " << k;
    }
  }
}

TEST(GuitarDiagrams, LineListsAreRegularisedToTheirSpacing) {
  CRecogRoutines rr;
  rr.SetResolution(300);  // u = 4
  struct Case {
    const char* what;
    std::vector<int> in, out;  // line centres
  } cases[] = {
      {"regular lines stay", {100, 122, 144, 166, 188}, {100, 122, 144, 166, 188}},
      {"a missing line is put back midway", {100, 122, 166, 188}, {100, 122, 144, 166, 188}},
      {"a stray line between two is removed", {100, 122, 133, 144, 166}, {100, 122, 144, 166}},
      {"one line found three times", {100, 104, 108, 130, 152, 174}, {108, 130, 152, 174}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int16_t lines[20][2] = {{1, 0}};
    for (int x : c.in) {
      const int k = lines[0][0]++;
      lines[k][0] = int16_t(x), lines[k][1] = int16_t(x + 1);
    }
    EXPECT_EQ(rr.CheckGuitarTrace(lines, 20), 1);
    ASSERT_EQ(lines[0][0] - 1, int(c.out.size()));
    for (size_t k = 0; k < c.out.size(); ++k) EXPECT_NEAR((lines[k + 1][0] + lines[k + 1][1]) / 2, c.out[k], 1) << k;
  }
}
