// Pages marked as tablature pages: their staffs (six-line tablature,
// one-line percussion lines, systems broken into a left and a right half)
// found by the alternative staff localizer on drawn pages, and the page
// description it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "recognition/driver/CPageStructLocalizer.h"
#include "recognition/driver/CRecogRoutines.h"

namespace {

// A drawn 300 dpi page, 1-bits ink, rows bottom-up.
struct Page {
  int w, h;
  std::vector<BYTE> bits;
  Page(int width, int height) : w(width), h(height), bits(size_t(RowBytes(width)) * size_t(height)) {}
  static int RowBytes(int width) { return ((width + 31) >> 5) * 4; }
  void Set(int x, int y, bool ink) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    BYTE& b = bits[size_t(h - 1 - y) * size_t(RowBytes(w)) + size_t(x >> 3)];
    if (ink) b |= BYTE(0x80 >> (x & 7));
    else b &= BYTE(~(0x80 >> (x & 7)));
  }
  void Fill(int x0, int y0, int x1, int y1, bool ink = true) {  // [x0, x1) x [y0, y1)
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, ink);
  }
  // `lines` lines of `thick` rows, the first starting at row top.
  void Staff(int x0, int x1, int top, int spacing, int lines, int thick = 3) {
    for (int k = 0; k < lines; ++k) Fill(x0, top + k * spacing, x1, top + k * spacing + thick);
  }
  // A filled notehead centred at (cx, cy) with a stem rising from its right side.
  void Note(int cx, int cy, int d) {
    const int rx = (d * 2) / 3, ry = d / 2;
    for (int y = -ry; y <= ry; ++y)
      for (int x = -rx; x <= rx; ++x)
        if (x * x * ry * ry + y * y * rx * rx <= rx * rx * ry * ry) Set(cx + x, cy + y, true);
    Fill(cx + rx - 2, cy - 7 * d / 2, cx + rx + 1, cy);
  }
  // A fret digit's box stand-in: a small block that interrupts a line.
  void Digit(int cx, int cy, int d) {
    Fill(cx - d / 2, cy - d / 2, cx + d / 2, cy + d / 2, false);
    Fill(cx - d / 3, cy - d / 2 + 2, cx - d / 3 + 3, cy + d / 2 - 2);
    Fill(cx - d / 3, cy - d / 2 + 2, cx + d / 3, cy - d / 2 + 5);
  }
  void Load(CRecogRoutines& rr) {
    rr.m_page = {uint16_t(w), uint16_t(h), uint16_t(RowBytes(w)), uint32_t(RowBytes(w) * h), 0};
    rr.SetResolution(300);
    rr.m_nonStandardPage = true;
  }
};

// The line count and the y of every line at the stave's middle cut.
struct Want {
  int lines, top, spacing, left, right, broken;
};

void ExpectStaves(const PageDescr& page, const std::vector<Want>& want) {
  ASSERT_EQ(page.staveCount, int(want.size()));
  for (size_t s = 0; s < want.size(); ++s) {
    SCOPED_TRACE("stave " + std::to_string(s));
    const StaveDescr& S = page.stave[s];
    const Want& e = want[s];
    EXPECT_NEAR(S.w[StaveDescr::kLeftX], e.left, 6);
    EXPECT_NEAR(S.w[StaveDescr::kRightX], e.right, 6);
    EXPECT_EQ(S.w[StaveDescr::kBroken], e.broken);
    EXPECT_EQ(S.w[StaveDescr::kCutCount], 9);
    EXPECT_NEAR(S.w[StaveDescr::kLineThickness], 3, 1);
    if (e.lines > 1) { EXPECT_NEAR(S.w[StaveDescr::kSpacing], e.spacing, 1); }
    for (int k = 0; k < 9; ++k) {
      const StaveVCut& cut = S.cut[k];
      ASSERT_EQ(cut.lineCount, e.lines) << "cut " << k;
      for (int j = 0; j < e.lines; ++j) EXPECT_NEAR(cut.y[j], e.top + j * e.spacing + 1, 1) << "cut " << k;
    }
  }
}

TEST(TablaturePage, SixLineTablatureUnderEachMelodyStaff) {
  // Three systems of a five-line staff over a six-line tablature staff; the
  // tablature lines are broken by fret digits, the staff carries notes.
  Page pg(2000, 2600);
  const int d = 20, tabD = 24;
  std::vector<Want> want;
  for (int s = 0; s < 3; ++s) {
    const int top = 250 + s * 750, tabTop = top + 220;
    pg.Staff(200, 1800, top, d, 5);
    pg.Staff(200, 1800, tabTop, tabD, 6);
    pg.Fill(200, top, 203, tabTop + 5 * tabD + 3);  // the system's opening line
    for (int x = 400; x < 1750; x += 150) {
      pg.Note(x, top + 30 + (x / 150 % 5) * 10, d);
      pg.Digit(x, tabTop + (x / 150 % 6) * tabD + 1, tabD);
    }
    want.push_back({5, top, d, 200, 1800, 0});
    want.push_back({6, tabTop, tabD, 200, 1800, 0});
  }
  CRecogRoutines rr;
  pg.Load(rr);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  ExpectStaves(*rr.m_pageDescr, want);
  // The stave pairs joined by their opening line are the page's systems.
  for (int s = 0; s < 6; s += 2) EXPECT_NE(rr.m_pageDescr->stave[s].w[StaveDescr::kConnection], 0) << s;
}

TEST(TablaturePage, PercussionLinesWithNotesStayAndBareRulesGo) {
  struct Case {
    const char* what;
    bool notesOnLine;
  };
  for (const Case c : {Case{"a percussion line with stems on it", true}, Case{"a bare rule", false}}) {
    SCOPED_TRACE(c.what);
    Page pg(2000, 2000);
    const int d = 20;
    pg.Staff(200, 1800, 300, d, 5);
    pg.Staff(200, 1800, 1300, d, 5);
    pg.Fill(200, 800, 1800, 803);
    if (c.notesOnLine)
      for (int x = 350; x < 1750; x += 120) pg.Note(x, 801, d);
    CRecogRoutines rr;
    pg.Load(rr);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    std::vector<Want> want = {{5, 300, d, 200, 1800, 0}};
    if (c.notesOnLine) want.push_back({1, 800, d, 200, 1800, 0});
    want.push_back({5, 1300, d, 200, 1800, 0});
    ExpectStaves(*rr.m_pageDescr, want);
  }
}

TEST(TablaturePage, PercussionLinesOneUnderAnotherAreOneLineStaffsEach) {
  // Lines whose ends agree are grouped first; a group spaced far wider than
  // the page's staffs is taken apart into its lines, however many it has.
  for (int lines : {2, 4}) {
    SCOPED_TRACE(lines);
    Page pg(2000, 2200);
    const int d = 20;
    // Two staffs give the page its reference spacing.
    pg.Staff(200, 1800, 200, d, 5);
    pg.Staff(200, 1800, 1950, d, 5);
    std::vector<Want> want = {{5, 200, d, 200, 1800, 0}};
    for (int k = 0; k < lines; ++k) {
      const int y = 700 + 300 * k;
      pg.Fill(200, y, 1800, y + 3);
      for (int x = 350; x < 1750; x += 120) pg.Note(x, y + 1, d);
      want.push_back({1, y, d, 200, 1800, 0});
    }
    want.push_back({5, 1950, d, 200, 1800, 0});
    CRecogRoutines rr;
    pg.Load(rr);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    ExpectStaves(*rr.m_pageDescr, want);
  }
}

TEST(TablaturePage, SystemsSideBySideAreLeftAndRightParts) {
  Page pg(2000, 2200);
  const int d = 20;
  for (int s = 0; s < 3; ++s) {
    pg.Staff(150, 950, 300 + s * 500, d, 5);
    pg.Staff(1100, 1850, 300 + s * 500, d, 5);
  }
  CRecogRoutines rr;
  pg.Load(rr);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  // Reading order: the whole left half, then the right half.
  ExpectStaves(*rr.m_pageDescr, {{5, 300, d, 150, 950, 1 | 2},
                                 {5, 800, d, 150, 950, 1},
                                 {5, 1300, d, 150, 950, 1 | 4},
                                 {5, 300, d, 1100, 1850, 16 | 32},
                                 {5, 800, d, 1100, 1850, 16},
                                 {5, 1300, d, 1100, 1850, 16 | 64}});
}

TEST(TablaturePage, AMiddleLineInTwoFragmentsIsCompletedWhenTheGapsComeOutEven) {
  struct Case {
    int gapFrom, gapTo;
    int lines;
  };
  // A gap of a fifth of the width is bridged; one of nearly half is not.
  for (const Case c : {Case{800, 1120, 5}, Case{600, 1320, 4}}) {
    SCOPED_TRACE(c.gapTo - c.gapFrom);
    Page pg(2000, 1600);
    const int d = 20;
    pg.Staff(200, 1800, 300, d, 5);
    pg.Staff(200, 1800, 1000, d, 5);
    pg.Fill(c.gapFrom, 1040, c.gapTo, 1043, false);
    CRecogRoutines rr;
    pg.Load(rr);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    const PageDescr& page = *rr.m_pageDescr;
    ASSERT_EQ(page.staveCount, 2);
    const StaveVCut& mid = page.stave[1].cut[4];
    ASSERT_EQ(mid.lineCount, c.lines);
    if (c.lines == 5) {
      for (int j = 0; j < 5; ++j) EXPECT_NEAR(mid.y[j], 1000 + j * d + 1, 1) << j;
    } else {
      EXPECT_NEAR(mid.y[2] - mid.y[1], 2 * d, 1);  // the gap stays where the line is missing
    }
  }
}

TEST(TablaturePage, SevenLinesSplitAtTheirLargestGapAndSixStayWhole) {
  struct Case {
    int lines;
    std::vector<int> counts;
  };
  for (const Case& c : {Case{6, {6}}, Case{7, {5, 2}}, Case{8, {5, 3}}}) {
    SCOPED_TRACE(c.lines);
    Page pg(2000, 1400);
    pg.Staff(200, 1800, 200, 20, 5);
    // Equal spacing except one wider gap after the fifth line.
    for (int k = 0; k < c.lines; ++k) pg.Fill(200, 600 + k * 22 + (k >= 5 ? 20 : 0), 1800, 603 + k * 22 + (k >= 5 ? 20 : 0));
    CRecogRoutines rr;
    pg.Load(rr);
    rr.m_nonStandardPage = false;
    rr.FileConvert(pg.bits.data());  // the run-length page
    CPageStructLocalizer loc(&rr.m_rle, &rr.m_page);
    ASSERT_TRUE(loc.FindScoreRect());
    loc.SearchLinesInVerticalParts();
    loc.MergeParts();
    loc.ImproveStafflineRects();
    loc.GroupLinesIntoStaffs();
    std::vector<int> counts;
    for (const auto* s : loc.Staffs())
      if (s->rect.top >= 500) counts.push_back(s->LineCount());
    std::sort(counts.rbegin(), counts.rend());
    EXPECT_EQ(counts, c.counts);
  }
}

TEST(TablaturePage, AWideTwoLineGroupBecomesTwoOneLineStaffs) {
  Page pg(2000, 2000);
  for (int s = 0; s < 2; ++s) pg.Staff(200, 1800, 200 + s * 300, 20, 5);
  pg.Fill(200, 1000, 1800, 1003);
  pg.Fill(200, 1150, 1800, 1153);  // 150 rows apart: far more than four spacings
  CRecogRoutines rr;
  pg.Load(rr);
  rr.m_nonStandardPage = false;
  rr.FileConvert(pg.bits.data());
  CPageStructLocalizer loc(&rr.m_rle, &rr.m_page);
  ASSERT_TRUE(loc.FindScoreRect());
  loc.SearchLinesInVerticalParts();
  loc.MergeParts();
  loc.ImproveStafflineRects();
  loc.GroupLinesIntoStaffs();
  ASSERT_TRUE(loc.RemoveIncorrectStaffs());
  std::vector<int> counts;
  for (const auto* s : loc.Staffs()) counts.push_back(s->LineCount());
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 5, 5}));
}

TEST(TablaturePage, ScoreAreaLeavesDarkBordersOut) {
  Page pg(1600, 1400);
  pg.Fill(0, 0, 60, pg.h);          // a dark left border
  pg.Fill(0, pg.h - 40, pg.w, pg.h);  // and one along the bottom
  pg.Staff(200, 1400, 400, 20, 5);
  pg.Staff(200, 1400, 800, 20, 5);
  CRecogRoutines rr;
  pg.Load(rr);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  CPageStructLocalizer loc(&rr.m_rle, &rr.m_page);
  ASSERT_TRUE(loc.FindScoreRect());
  EXPECT_EQ(loc.ScoreRect().left, 200);
  EXPECT_EQ(loc.ScoreRect().right, 1400);
  EXPECT_EQ(loc.ScoreRect().top, 400);
  EXPECT_EQ(loc.ScoreRect().bottom, 883);
  ExpectStaves(*rr.m_pageDescr, {{5, 400, 20, 200, 1400, 0}, {5, 800, 20, 200, 1400, 0}});
}

TEST(TablaturePage, PagesWithoutAFullStaffFail) {
  struct Case {
    const char* what;
    int lines;  // per group; 0 for an empty page
  };
  for (const Case c : {Case{"empty page", 0}, Case{"only four-line groups", 4}, Case{"only single rules", 1}}) {
    SCOPED_TRACE(c.what);
    Page pg(1600, 1400);
    for (int s = 0; s < 3 && c.lines; ++s) pg.Staff(200, 1400, 200 + s * 400, 20, c.lines);
    CRecogRoutines rr;
    pg.Load(rr);
    EXPECT_EQ(rr.FileConvert(pg.bits.data()), 0);
    EXPECT_EQ(rr.m_pageDescr ? rr.m_pageDescr->staveCount : 0, 0);
  }
}

}  // namespace
