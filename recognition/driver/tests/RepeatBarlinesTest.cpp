// Repeat dots beside close pairs of lines on drawn staves.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"

namespace {

// Half-open in both directions: x1 and y1 are the first column and row left white, so {625, 426,
// 633, 434} is a dot of 8 by 8 pixels.
struct Box {
  int x0, y0, x1, y1;
};
struct Bar {
  int left, right, kind;
};

// One 300 dpi stave (u = 4): five lines 3 rows thick, 20 apart from row 400.
struct RepeatPage {
  int w = 2000, h = 1000;
  std::vector<BYTE> bits;
  // Rows are padded to 32 bits: 2000 pixels take 63 words, that is 252 bytes.
  int RowBytes() const { return ((w + 31) >> 5) * 4; }
  RepeatPage() : bits(size_t(RowBytes()) * size_t(h)) {
    for (int k = 0; k < 5; ++k) Fill({200, 400 + 20 * k, 1800, 403 + 20 * k});
  }
  // Only sets bits, so overlapping boxes merge. Nothing is clipped: a box that leaves the page
  // would write into a neighbouring row or outside the buffer.
  void Fill(Box b) {
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x) bits[size_t(h - 1 - y) * size_t(RowBytes()) + size_t(x >> 3)] |= BYTE(0x80 >> (x & 7));
  }
};

TEST(RepeatBarlines, DotsBesideClosePairs) {
  // The dots fill rows 426-433 and 446-453, the two spaces either side of the middle line at
  // 440-442. Right-hand dots start 6 columns after a line ending at 619; left-hand ones end 6
  // columns before a line starting at 600.
  const Box dotsRight[] = {{625, 426, 633, 434}, {625, 446, 633, 454}};
  const Box dotsLeft[] = {{586, 426, 594, 434}, {586, 446, 594, 454}};
  struct Case {
    const char* what;
    std::vector<Bar> bars;
    std::vector<Box> ink;
    // A thin line found to be a repeat goes from 2 to 18, which is 2 with 16 added; the thick line
    // keeps its 4.
    std::vector<int> kinds;  // after the pass, entries 1 ..
  } cases[] = {
      {"thick, thin, dots right: start repeat", {{600, 610, 4}, {616, 619, 2}},
       {dotsRight[0], dotsRight[1]}, {4, 18}},
      {"no dots", {{600, 610, 4}, {616, 619, 2}}, {}, {4, 2}},
      {"a dot in the top space defeats it", {{600, 610, 4}, {616, 619, 2}},
       {dotsRight[0], dotsRight[1], {625, 406, 633, 414}}, {4, 2}},
      {"a tall line beside the pair defeats it", {{600, 610, 4}, {616, 619, 2}},
       {dotsRight[0], dotsRight[1], {622, 400, 625, 483}}, {4, 2}},
      {"thin, thick, dots left: end repeat", {{600, 603, 2}, {609, 619, 4}},
       {dotsLeft[0], dotsLeft[1]}, {18, 4}},
      {"two thin lines too far apart are not tested", {{600, 603, 2}, {618, 621, 2}},
       {{627, 426, 635, 434}, {627, 446, 635, 454}}, {2, 2}},
      {"lines without a kind are dropped first", {{600, 610, 4}, {612, 613, 0}, {616, 619, 2}},
       {dotsRight[0], dotsRight[1]}, {4, 18}},
      {"thin, thick, thin: both sides", {{600, 603, 2}, {609, 619, 4}, {625, 628, 2}},
       {dotsLeft[0], dotsLeft[1], {634, 426, 642, 434}, {634, 446, 642, 454}}, {18, 4, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RepeatPage pg;
    // A line of kind 0 is not drawn, yet it still gets a table entry below, so the pass has
    // something to drop.
    for (const Bar& b : c.bars)
      if (b.kind) pg.Fill({b.left, 400, b.right, 483});
    for (const Box& b : c.ink) pg.Fill(b);
    CRecogRoutines rr;
    rr.m_page = {uint16_t(pg.w), uint16_t(pg.h), uint16_t(pg.RowBytes()), uint32_t(pg.RowBytes() * pg.h), 0};
    rr.SetResolution(300);
    ASSERT_EQ(1, rr.FileConvert(pg.bits.data()));
    ASSERT_EQ(1, rr.m_pageDescr->staveCount);
    std::vector<BarlineRow> table(kMaxStaves);
    for (auto& row : table) std::fill(&row[0][0], &row[0][0] + kBarEntries * 5, int16_t(0));
    // Entry 0 holds the number of bars plus one, the index just past the last bar: three bars give
    // 4. The check reads it back after the pass, because dropped lines make it smaller.
    table[0][0][0] = int16_t(c.bars.size() + 1);
    for (size_t k = 0; k < c.bars.size(); ++k) {
      const int16_t e[5] = {int16_t(c.bars[k].left), 400, int16_t(c.bars[k].right), 483, int16_t(c.bars[k].kind)};
      std::copy(e, e + 5, table[0][k + 1]);
    }
    rr.m_correctedBars = table.data();
    rr.FindRepeatBarlines();
    std::vector<int> kinds;
    for (int k = 1; k < table[0][0][0]; ++k) kinds.push_back(table[0][k][4]);
    EXPECT_EQ(c.kinds, kinds);
    // The table is declared after rr and is destroyed first, so the borrowed pointer is cleared
    // before rr could be left holding freed memory.
    rr.m_correctedBars = nullptr;
  }
}

}  // namespace

namespace {

TEST(RepeatBarlines, EndingHooksAboveABarline) {
  struct Case {
    const char* what;
    int lineX0, lineX1, hookX;  // the bracket's line at rows 340-342, its hook from 340 to 380
    int flags;
  } cases[] = {
      {"an ending starting right of the barline", 1005, 1400, 1005, 64},
      {"an ending closing left of the barline", 600, 996, 993, 128},
      {"a hook without a line", 0, 0, 1005, 0},
      {"nothing above the barline", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RepeatPage pg;
    pg.Fill({1000, 400, 1003, 483});
    // Equal ends mean that no bracket line is drawn, and a hookX of 0 means no hook. The hooks
    // stand 2 columns right of the barline (1005 against its end at 1003) or 4 columns left of it
    // (996 against 1000).
    if (c.lineX1 > c.lineX0) pg.Fill({c.lineX0, 340, c.lineX1, 343});
    if (c.hookX) pg.Fill({c.hookX, 340, c.hookX + 3, 380});
    CRecogRoutines rr;
    rr.m_page = {uint16_t(pg.w), uint16_t(pg.h), uint16_t(pg.RowBytes()), uint32_t(pg.RowBytes() * pg.h), 0};
    rr.SetResolution(300);
    ASSERT_EQ(1, rr.FileConvert(pg.bits.data()));
    QZRECT line = {1000, 400, 1003, 483};
    EXPECT_EQ(c.flags, rr.LookForAlternativeEndings(&line, &rr.m_pageDescr->stave[0]));
  }
}

}  // namespace
