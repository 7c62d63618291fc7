// Octave lines on drawn pages: dashes, dotted lines, the eight left of the
// line, the hook at its end and the stave the line belongs to.
#include <gtest/gtest.h>

#include "recognition/localizers/CLocOttava.h"
#include "recognition/localizers/tests/ArcPage.h"
#include "recognition/localizers/tests/ScriptedTextReader.h"

namespace {

// Dashes 6 wide and 3 tall every 12 columns from x 120 on row y, count of
// them; the column after the last one.
int Dashes(ArcPage& p, int y, int count, int from = 120) {
  int x = from;
  for (int i = 0; i < count; ++i, x += 12) p.Fill(x, y, x + 6, y + 3);
  return x - 6;
}

}  // namespace

// One stave, its lines at rows 300 to 341; d 10, line-thickness value 10.
TEST(OctaveLines, AnEightADottedLineAndAHook) {
  struct Case {
    const char* name;
    int y;            // the dashes' top row
    bool hookAbove;   // the hook goes up from the line's end, else down
    const char* text;
    CRect eight;      // where the reader places its text
    int count, direction;
  } cases[] = {
      {"above the stave, hook down", 260, false, "8va", CRect(100, 255, 110, 270), 1, 1},
      {"below the stave, hook up, read as g", 380, true, "g", CRect(100, 375, 110, 390), 1, -1},
      {"above the stave, across its top line", 288, false, "8", CRect(100, 285, 110, 305), 0, 0},
      {"below the stave with its hook down", 380, false, "8", CRect(100, 375, 110, 390), 0, 0},
      {"no eight at its left", 260, false, "x", CRect(100, 255, 110, 270), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({300});
    ScriptedTextReader reader;
    reader.chars = {{c.text}};
    reader.absolute = true;
    reader.at = c.eight;
    p.page.SetTextReader(&reader);
    p.Fill(c.eight.left, c.eight.top, c.eight.right, c.eight.bottom);
    const int end = Dashes(p, c.y, 15);
    if (c.hookAbove) p.Fill(end - 2, c.y - 15, end, c.y - 1);
    else p.Fill(end - 2, c.y + 4, end, c.y + 18);
    p.Done();
    p.page.RecognizeOttavas(&p.descr, nullptr);
    const auto& lines = p.page.GetOttava().GetLines();
    ASSERT_EQ(size_t(c.count), lines.size());
    if (!c.count) continue;
    EXPECT_EQ(c.direction, lines[0].direction);
    EXPECT_EQ(0, lines[0].stave);
    EXPECT_EQ(15u, lines[0].dashes.size());
    EXPECT_EQ(CRect(c.eight.left, c.eight.top, end - 10, c.eight.bottom), lines[0].rect);
    EXPECT_TRUE(p.page.IsAll8(CRect(200, c.eight.top, 210, c.eight.top + 1)));
    EXPECT_FALSE(p.page.IsAll8(CRect(200, c.eight.bottom, 210, c.eight.bottom + 5)));
  }
}

TEST(OctaveLines, DashesAndDottedLines) {
  struct Case {
    const char* name;
    void (*draw)(ArcPage&);
    size_t elements;
    std::vector<size_t> lines;  // dashes per dotted line
  } cases[] = {
      {"a single dash makes no dotted line", [](ArcPage& p) { Dashes(p, 260, 1); }, 1, {}},
      {"two dashes make one", [](ArcPage& p) { Dashes(p, 260, 2); }, 2, {2}},
      {"a dash 2d right of the previous one starts a new line",
       [](ArcPage& p) {
         Dashes(p, 260, 2);
         Dashes(p, 260, 2, 120 + 12 + 6 + 20);
       },
       4, {2, 2}},
      {"a dash of another size starts a new line",
       [](ArcPage& p) {
         Dashes(p, 260, 2);
         p.Fill(144, 260, 164, 263);
       },
       3, {2}},
      {"a piece taller than half a line distance is no dash", [](ArcPage& p) { p.Fill(120, 250, 126, 256); }, 0, {}},
      {"pieces touching the area's top row are left out", [](ArcPage& p) { Dashes(p, 220, 3); }, 0, {}},
      {"pixels too small to be a dash", [](ArcPage& p) {
         p.Fill(120, 260, 122, 262);
         p.Fill(130, 260, 131, 263);
       }, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({300});
    c.draw(p);
    p.Done();
    CLocOttava& o = p.page.GetOttava();
    ASSERT_TRUE(o.SetStave(0));
    o.LocalizeElements(CRect(40, 220, 760, 300), true, true);
    EXPECT_EQ(c.elements, o.GetElements().size());
    o.CreateDottedLines();
    ASSERT_EQ(c.lines.size(), o.GetDottedLines().size());
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(c.lines[i], o.GetDottedLines()[i].dashes.size());
  }
}

TEST(OctaveLines, OfTwoOverlappingLinesTheNearerToItsStaveStays) {
  // Stave 0 centred on row 170, stave 1 on row 370.
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "lower stave's line first" : "upper stave's line first");
    ArcPage p({150, 350});
    p.Done();
    CLocOttava& o = p.page.GetOttava();
    CLocAll8 near, far;
    near.stave = 0;
    near.rect = CRect(100, 260, 300, 275);  // 97 from its stave's centre
    far.stave = 1;
    far.rect = CRect(150, 262, 350, 277);  // 101 from its stave's centre
    o.GetLines() = swap ? std::vector<CLocAll8>{far, near} : std::vector<CLocAll8>{near, far};
    o.RemoveIncorrectAll8();
    ASSERT_EQ(1u, o.GetLines().size());
    EXPECT_EQ(0, o.GetLines()[0].stave);
  }
}

// An engraved octave line: dashes 4 wide every 8 columns (less than a line
// distance), its hook drawn on one more dash, which is then too tall to be a
// dash; the hook is still found past the last dash. Between two staves (rows
// 150 and 350) a line nearer the upper stave whose hook goes down belongs
// to the lower one.
TEST(OctaveLines, AHookOnOneMoreDashGivesTheLinesSide) {
  struct Case {
    const char* name;
    std::initializer_list<int> staves;
    int y;
    bool hookAbove;
    int stave, direction;
  } cases[] = {
      {"above a stave, hook down", {300}, 260, false, 0, 1},
      {"below a stave, hook up", {300}, 380, true, 0, -1},
      {"between two staves, nearer the upper, hook down", {150, 350}, 230, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p(c.staves);
    ScriptedTextReader reader;
    reader.chars = {{"8", ""}};
    reader.absolute = true;
    reader.at = CRect(100, c.y - 5, 110, c.y + 10);
    p.page.SetTextReader(&reader);
    p.Fill(100, c.y - 5, 110, c.y + 10);
    int x = 120;
    for (int i = 0; i < 15; ++i, x += 8) p.Fill(x, c.y, x + 4, c.y + 3);
    const int end = x - 4;  // the right of the dash with the hook
    if (c.hookAbove) p.Fill(end - 2, c.y - 14, end, c.y);
    else p.Fill(end - 2, c.y + 3, end, c.y + 17);
    p.Done();
    p.page.RecognizeOttavas(&p.descr, nullptr);
    const auto& lines = p.page.GetOttava().GetLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(14u, lines[0].dashes.size()) << "the dash with the hook is no dash";
    EXPECT_EQ(c.direction, lines[0].direction);
    EXPECT_EQ(c.stave, lines[0].stave);
  }
}

TEST(OctaveLines, TheScratchImageKeepsItsBits) {
  CLocImgCopy img(21, 3);
  img.SetHLineAt(3, 20, 1);
  img.SetAt(0, 2);
  for (int x = 0; x < 21; ++x) EXPECT_EQ(x >= 3 && x < 20, img.GetAt(x, 1)) << x;
  EXPECT_FALSE(img.GetAt(20, 1));
  EXPECT_TRUE(img.GetAt(0, 2));
  EXPECT_FALSE(img.GetAt(0, 0));
  img.ClearAt(10, 1);
  EXPECT_FALSE(img.GetAt(10, 1));
  EXPECT_TRUE(img.GetAt(9, 1));
}
