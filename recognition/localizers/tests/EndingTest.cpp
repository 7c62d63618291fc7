// Endings of the arc localizer on drawn pages: the line, its hooks, its
// stave, and the numbers read under its start.
#include <gtest/gtest.h>

#include <string>

#include "recognition/localizers/tests/ArcPage.h"
#include "recognition/localizers/tests/ScriptedTextReader.h"

namespace {

// Coordinates are page pixels, and right is one past the last inked column. Hook lengths count
// from the top row, so they include the line's own thickness: top 100 with a hook of 20 inks rows
// 100 to 119.
struct Bracket {
  int left, top, right;
  int thickness;
  int hookL, hookR;  // lengths below the line top; 0 for none
};

// Both hooks are 3 columns wide and lie inside the line's ends, so they never widen the bracket
// beyond left and right.
void Draw(ArcPage& p, const Bracket& b) {
  p.Fill(b.left, b.top, b.right, b.top + b.thickness);
  if (b.hookL) p.Fill(b.left, b.top, b.left + 3, b.top + b.hookL);
  if (b.hookR) p.Fill(b.right - 3, b.top, b.right, b.top + b.hookR);
}

}  // namespace

// Stave 0 at rows 150-192, stave 1 at 350-392; d 10, hw 15, bt 5.
TEST(Endings, ThinLinesWithHooksOffTheStave) {
  // The refused cases sit just past a limit: hooks of 14 against 1.5 * 10 = 15, thickness 5
  // against 0.9 * 5 = 4.5, width 74 against 5 * 15 = 75. The line at row 196 is only 4 rows below
  // the stave's end at 192, and the hook from row 120 runs to 160, past the stave's top at 150.
  struct Case {
    const char* name;
    Bracket b;
    int count;
    bool begins, ends;
    int stave;
  } cases[] = {
      {"first ending above the stave", {200, 100, 400, 3, 20, 20}, 1, true, true, 0},
      {"an ending that only begins", {200, 100, 400, 3, 20, 0}, 1, true, false, 0},
      {"an ending that only ends", {200, 100, 400, 3, 0, 20}, 1, false, true, 0},
      {"hooks shorter than 1.5 line distances", {200, 100, 400, 3, 14, 14}, 0, false, false, 0},
      {"hooks of exactly 1.5 line distances", {200, 100, 400, 3, 15, 15}, 1, true, true, 0},
      {"a line as thick as 0.9 beams", {200, 100, 400, 5, 20, 20}, 0, false, false, 0},
      {"a line shorter than five half notes", {200, 100, 274, 3, 20, 20}, 0, false, false, 0},
      {"a line closer than a line distance below its stave", {200, 196, 400, 3, 20, 20}, 0, false, false, 0},
      {"a hook reaching into the stave", {200, 120, 400, 3, 40, 20}, 0, false, false, 0},
      {"below the upper stave: an ending of the lower one", {200, 300, 400, 3, 20, 20}, 1, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150, 350});
    Draw(p, c.b);
    p.Done();
    p.Localize();
    const CLocArches& a = p.arches();
    // A wrong count must stop the test here, since GetEnding(0) is read next.
    ASSERT_EQ(c.count, a.GetEndingCount());
    // For a count of 0, the expected begins, ends and stave are placeholders that are not
    // compared.
    if (!c.count) continue;
    const CEnding& e = a.GetEnding(0);
    EXPECT_EQ(c.begins, e.m_begins);
    EXPECT_EQ(c.ends, e.m_ends);
    EXPECT_EQ(c.stave, e.m_stave);
    EXPECT_EQ(c.b.left, e.m_rect.left);
    EXPECT_EQ(c.b.right, e.m_rect.right);
    EXPECT_EQ(c.b.top, e.m_rect.top);
    // The longer hook sets the bottom, so a bracket with one hook of 20 still ends at row 120.
    EXPECT_EQ(c.b.top + std::max(c.b.hookL, c.b.hookR), e.m_rect.bottom);
    EXPECT_EQ(0, e.m_numbers) << "no text reader";
  }
}

// On a scanned page a bracket's hooks may stand a pixel wider below the
// line's top row: the rows under it are seeds of their own a pixel longer,
// and the ending is found once.
TEST(Endings, TheRowsOfOneLineGiveOneEnding) {
  struct Case {
    const char* name;
    int left, right;  // the ends of the hooks below the top row
  } cases[] = {
      {"the left hook a pixel wider", 199, 400},
      {"the right hook a pixel wider", 200, 401},
      {"both", 199, 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150});
    Draw(p, {200, 100, 400, 3, 20, 20});
    // When the case keeps this side at 200 the rectangle has no width and adds no ink; the same
    // holds for the right side at 400.
    p.Fill(c.left, 101, 200, 120);
    p.Fill(400, 101, c.right, 120);
    p.Done();
    p.Localize();
    ASSERT_EQ(1, p.arches().GetEndingCount());
    // Top 100 shows that the ending kept comes from the top row, not from the longer row 101.
    EXPECT_EQ(100, p.arches().GetEnding(0).m_rect.top);
  }
}

// Row 260 is well over a line distance below the stave, so closeness is not what rules the bracket
// out.
TEST(Endings, BelowTheLastStaveThereIsNoNextStave) {
  ArcPage p({150});
  Draw(p, {200, 260, 400, 3, 20, 20});
  p.Done();
  p.Localize();
  EXPECT_EQ(0, p.arches().GetEndingCount());
}

TEST(Endings, ABracketOverASecondLineIsNoEnding) {
  ArcPage p({150});
  Draw(p, {200, 100, 400, 3, 20, 20});
  // The second line fills rows 112 to 114 between the hooks, which reach row 119.
  p.Fill(200, 112, 400, 115);
  p.Done();
  p.Localize();
  EXPECT_EQ(0, p.arches().GetEndingCount());
}

TEST(Endings, NumbersUnderTheStartOfAnEndingThatBegins) {
  using Char = ScriptedTextReader::Char;
  struct Case {
    const char* name;
    std::vector<Char> chars;
    int hookL;
    // Number n sets bit n - 1: 1 and 2 give 0x01 | 0x02 = 0x03, and 8 gives 0x80. A 9 would need a
    // ninth bit.
    unsigned char numbers;
  } cases[] = {
      {"one", {{"1"}}, 20, 0x01},
      {"a capital I for one", {{"I"}}, 20, 0x01},
      {"a small l for one", {{"l"}}, 20, 0x01},
      {"one and two", {{"1"}, {",", "", 9}, {"2", "", 14}}, 20, 0x03},
      {"eight", {{"8"}}, 20, 0x80},
      {"nine cannot be recorded", {{"9"}}, 20, 0x00},
      {"a character too far right", {{"2", "", 25}}, 20, 0x00},
      {"a character too far below", {{"2", "", 0, 25}}, 20, 0x00},
      {"an ending that only ends reads no numbers", {{"1"}}, 0, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150});
    ScriptedTextReader reader;
    reader.chars = c.chars;
    p.page.SetTextReader(&reader);
    Draw(p, {200, 100, 400, 3, c.hookL, 20});
    p.Done();
    p.Localize();
    ASSERT_EQ(1, p.arches().GetEndingCount());
    EXPECT_EQ(c.numbers, p.arches().GetEnding(0).m_numbers);
    if (c.hookL) {
      // The numbers are read under the line, right of the hook, above the stave.
      ASSERT_EQ(1u, reader.asked.size());
      const CRect& r = reader.asked[0];
      // The line covers rows 100 to 102 and the hook columns 200 to 202, so 103 and 203 are the
      // first free ones; the stave starts at row 150.
      EXPECT_GE(r.top, 103);
      EXPECT_GE(r.left, 203);
      EXPECT_LE(r.bottom, 149);
    } else {
      // The mask stays 0 here because the reader is not consulted at all, although its script
      // holds a 1.
      EXPECT_TRUE(reader.asked.empty());
    }
  }
}

TEST(Endings, HorizontalLineBridgesNarrowGaps) {
  struct Case {
    const char* name;
    // The limits differ by side: up to 2 columns are jumped on the left, up to 4 on the right.
    int gapLeft, gapRight;  // paper columns cut into the line left and right of the seed
    int left, right;
  } cases[] = {
      {"no gaps", 0, 0, 100, 400},
      {"two pixels on the left are jumped", 2, 0, 100, 400},
      {"three pixels on the left end the line", 3, 0, 153, 400},
      {"four pixels on the right are jumped", 0, 4, 100, 400},
      {"five pixels on the right end the line", 0, 5, 100, 340},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({300});
    p.Fill(100, 100, 400, 103);
    if (c.gapLeft) p.Erase(150, 100, 150 + c.gapLeft, 103);
    if (c.gapRight) p.Erase(340, 100, 340 + c.gapRight, 103);
    p.Done();
    // HorizontalLine is called directly without Localize, so the test selects the stave itself.
    p.arches().SetCurrentStave(0);
    CRect r(200, 102, 260, 102);
    CPoint l, rt;
    p.arches().HorizontalLine(r, true, &l, &rt);
    // A left gap of 3 clears columns 150 to 152, so the line then starts at 153.
    EXPECT_EQ(c.left, r.left);
    EXPECT_EQ(c.right, r.right);
    EXPECT_EQ(101, rt.y) << "found on the line's top row, given a row lower";
  }
}
