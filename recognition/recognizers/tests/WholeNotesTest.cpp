// Whole notes on drawn pages (five lines 10 apart from row 100: row 100 the
// top line, position 136; row 140 the bottom line, 128), confirmed by
// stand-in whole-note networks that answer "whole note" or "nothing" for
// every square. A stand-in says yes to a note's neighbouring levels too, so
// the tests draw notes in spaces only or on lines only and let only that
// network say yes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocWholeNote.h"
#include "recognition/recognizers/WholeNotesRecognitionCenter.h"
#include "recognition/recognizers/WholeNotesRecognizer.h"
#include "recognition/recognizers/tests/DrawnPage.h"
#include "recognition/recognizers/tests/StandInNetworks.h"

namespace {

using WholeNote = WholeNotesRecognizer::WholeNote;
using Nets = std::vector<std::pair<std::string, unsigned>>;
// The number beside each network is its fixed answer: 0 says whole note, 1 says nothing. Here the
// network for notes on lines alone says yes.
const Nets kOnLines = {{"wholeNotesOnLinesNet", 0}, {"wholeNotesOnSpacesNet", 1}};
const Nets kInSpaces = {{"wholeNotesOnLinesNet", 1}, {"wholeNotesOnSpacesNet", 0}};
const Nets kNothing = {{"wholeNotesOnLinesNet", 1}, {"wholeNotesOnSpacesNet", 1}};

// Five lines of two rows each, since the end row is left out: rows 100 and 101, then 110 and 111,
// down to 140 and 141. A page with no call to this has a stave in its model but no line ink.
void Lines(DrawnPage& p) {
  for (int k = 0; k < 5; ++k) p.Fill(20, 100 + 10 * k, 380, 102 + 10 * k);
}

enum Shape { Whole, Filled, ThinRing };

// An engraved whole note around (cx, cy): an oval with a hole tilted
// against it, thick at the sides; or a filled oval, or a ring with thin sides.
void Note(DrawnPage& p, double cx, double cy, Shape shape = Whole) {
  // Turns the offset by the angle into the ellipse's own axes, u along a and v along b, then tests
  // the ellipse equation. A point exactly on the edge is inside.
  auto inside = [](double dx, double dy, double a, double b, double angle) {
    const double u = dx * std::cos(angle) - dy * std::sin(angle), v = dx * std::sin(angle) + dy * std::cos(angle);
    return u * u / (a * a) + v * v / (b * b) <= 1;
  };
  // The square must reach past the outer half axes, 8.6 across and 5.3 down, or the oval would be
  // clipped.
  for (int y = int(cy) - 8; y <= int(cy) + 8; ++y)
    for (int x = int(cx) - 11; x <= int(cx) + 11; ++x) {
      // Measured at the pixel's centre, so a note at cx 150.5 is symmetric about column 150. It
      // inks columns 142 to 158 and, for a whole cy, the ten rows from cy - 5 to cy + 4.
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (!inside(dx, dy, 8.6, 5.3, 0)) continue;
      // Skipped pixels stay as they are, nothing is erased. A staff line drawn before the note
      // therefore still runs through its hole, which the case on a line depends on.
      if (shape == Whole && inside(dx, dy, 4.6, 3.1, -0.9)) continue;
      // The inner oval is one pixel smaller on both half axes, so the ring is about a pixel thick
      // all round. A filled head meets neither skip.
      if (shape == ThinRing && inside(dx, dy, 7.6, 4.3, 0)) continue;
      p.Fill(x, y, x + 1, y + 1);
    }
}

// One position is five rows, and the added 1 is the middle of a two-row line: position 130 gives
// 131, the border between rows 130 and 131. Position 133 gives 116, between the lines at 110 and
// 120.
int RowOf(int position) { return 100 + (136 - position) * 5 + 1; }

// The bounding box of a note drawn at (cx, row of the position).
varnok::Rect Box(int cx, int position) { return varnok::Rect(cx - 9, RowOf(position) - 6, 18, 12); }

// Keeps the order of the finds, so comparisons with an expected list check the order as well.
std::vector<int> Positions(const std::vector<WholeNote>& found) {
  std::vector<int> out;
  for (const WholeNote& n : found) out.push_back(n.position);
  return out;
}

// Both window tests run on the same four drawings, because they must differ on one: a filled head
// has black at both sides but no white between them.
TEST(WholeNotes, BlackWhiteBlackAcrossTheWindow) {
  struct Case {
    const char* what;
    Shape shape;
    int position;
    // The first flag needs a white middle between dark sides, the second only the dark sides. Thin
    // sides fail both.
    bool blackWhiteBlack, blackBlack;
  } cases[] = {
      {"a whole note in a space", Whole, 133, true, true},
      {"a filled head: its middle is black", Filled, 133, false, true},
      {"a ring with thin sides", ThinRing, 133, false, false},
      {"a whole note on a line: the line through its hole is thin", Whole, 130, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    Lines(p);
    Note(p, 150.5, RowOf(c.position), c.shape);
    p.Done();
    WholeNotesRecognizer r(p.page);
    CLocStave& stave = *p.page.GetLocStave(0);
    // The window of 15 columns centred on the note, over the band from the
    // level above to the level below.
    const int level = 136 - c.position;
    // For position 133 the level is 3, so the window holds rows 110 to 120, from one line to the
    // next. For 130 it holds rows 125 to 135. Columns are 143 to 157 in both.
    const varnok::Rect window(143, 100 + 5 * (level - 1), 15, 11);
    int split = 0;
    const int score = r.FindBlackSpaceBlack(window, stave, &split);
    EXPECT_EQ(c.blackWhiteBlack, score >= 700) << score;
    // The split lies two thirds across the window, rounded: (60 + 3) / 6 is 10, giving column 153.
    // It is checked only where the pattern is expected.
    if (c.blackWhiteBlack) { EXPECT_EQ(143 + (4 * 15 + 3) / 6, split); }
    EXPECT_EQ(c.blackBlack, r.IsBlackBlack(window, stave));
  }
  // Without any ink the score is 0, yet the split is still written: 51, one column right of the
  // window's left edge, not the 0 it held before.
  DrawnPage p;
  p.Done();
  WholeNotesRecognizer r(p.page);
  int split = 0;
  EXPECT_EQ(0, r.FindBlackSpaceBlack(varnok::Rect(50, 50, 15, 3), *p.page.GetLocStave(0), &split));
  EXPECT_EQ(51, split);
  EXPECT_FALSE(r.IsBlackBlack(varnok::Rect(50, 50, 15, 11), *p.page.GetLocStave(0)));
}

TEST(WholeNotes, OfOverlappingTriplesTheBestStays) {
  DrawnPage p;
  p.Done();
  WholeNotesRecognizer r(p.page);
  // All triples share row and size, so only their distance, score and ink in the middle can decide
  // which stays.
  auto triple = [](int x, int score, int middle) {
    WholeNotesRecognizer::Triple t;
    t.rect = varnok::Rect(x, 100, 15, 11);
    t.score = score;
    t.middleBlack = middle;
    return t;
  };
  // The white-space rectangle of a 15-column window is 5 columns wide.
  struct Case {
    const char* what;
    std::vector<WholeNotesRecognizer::Triple> before;
    WholeNotesRecognizer::Triple newest;
    std::vector<int> kept;  // x of the triples left
  } cases[] = {
      {"a better neighbour keeps its place", {triple(100, 900, 3)}, triple(103, 850, 3), {100}},
      {"a better newcomer replaces its neighbours", {triple(100, 800, 3), triple(102, 820, 3)}, triple(104, 850, 3), {104}},
      {"equal scores: the less ink in the hole stays", {triple(100, 850, 5)}, triple(102, 850, 4), {102}},
      {"equal scores and ink: the earlier stays", {triple(100, 850, 4)}, triple(102, 850, 4), {100}},
      {"apart by the hole's width: both stay", {triple(100, 900, 3)}, triple(105, 850, 3), {100, 105}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto triples = std::make_unique<WholeNotesRecognizer::Triples>();
    for (const auto& t : c.before) triples->push_back(t);
    // The earlier triples go in without an update between them, so those at 100 and 102 stand side
    // by side until the newcomer at 104 removes both. The single update runs with the newest one
    // last.
    triples->push_back(c.newest);
    r.UpdateTriples(*triples);
    std::vector<int> kept;
    for (const auto& t : *triples) kept.push_back(t.rect.x);
    EXPECT_EQ(c.kept, kept);
  }
}

TEST(WholeNotes, LeftOverRectanglesOnTheStave) {
  struct Case {
    const char* what;
    int position;
    const Nets* nets;
    bool underRest;
    std::vector<int> expected;
  } cases[] = {
      {"in a space", 133, &kInSpaces, false, {133}},
      {"on a line", 130, &kOnLines, false, {130}},
      {"in the space above the stave", 137, &kInSpaces, false, {137}},
      {"the network sees none", 133, &kNothing, false, {}},
      {"mostly covered by a recognised rest", 133, &kInSpaces, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    Lines(p);
    Note(p, 150.5, RowOf(c.position));
    p.Done();
    StandInNetworks nets(*c.nets);
    p.page.SetVarnok(&nets.facade());
    const varnok::Rect box = Box(150, c.position);
    // The rest starts two rows below the top of the box and covers its full width: 10 of 12 rows,
    // about five sixths of the area. The network would say yes here, so only the rest can suppress
    // the note.
    if (c.underRest)
      p.page.m_mgrRest.Add(0, CRect(box.x, box.y + 2, box.xEnd(), box.yEnd()), 1, varnok::Rest4);
    RECOGNIZED_PAGE_INFO info{};
    WholeNotesRecognitionCenter center(p.page, info);
    center.FoundRects() = {box};
    std::vector<WholeNote> found;
    center.RecognizeOnStaves(found);
    EXPECT_EQ(c.expected, Positions(found));
    for (const WholeNote& n : found) {
      EXPECT_EQ(0, n.stave);
      EXPECT_LE(std::abs(n.rect.x + n.rect.width / 2 - 150), 2) << n.rect.x;
    }
  }
}

// The first rectangle ends at column 110. A second one at 118 leaves a gap of 8, under the line
// distance of 10, while one at 121 leaves 11.
TEST(WholeNotes, RectanglesCloseTogetherAreSearchedAsOneArea) {
  struct Case {
    const char* what;
    varnok::Rect second;
    bool barline;
    size_t areas;
  } cases[] = {
      {"within a line distance", varnok::Rect(118, 110, 10, 10), false, 1},
      {"further apart", varnok::Rect(121, 110, 10, 10), false, 2},
      {"within a line distance, a barline between", varnok::Rect(118, 110, 10, 10), true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    Lines(p);
    p.Done();
    if (c.barline) {
      // Columns 112 and 113 lie inside the gap from 110 to 118. The barline exists in the page
      // model only and is not drawn.
      CRect bar(112, 100, 114, 142);
      p.page.m_mgrBarline.Add(0, bar, false, 1);
    }
    RECOGNIZED_PAGE_INFO info{};
    WholeNotesRecognitionCenter center(p.page, info);
    center.FoundRects() = {varnok::Rect(100, 112, 10, 10), c.second};
    const std::vector<varnok::Rect> areas = center.CreateSearchAreas();
    ASSERT_EQ(c.areas, areas.size());
    if (c.areas == 1) {
      // The area is the box around both rectangles: columns 100 up to 128, rows 110 up to 122.
      EXPECT_EQ(varnok::Rect(100, 110, 28, 12), areas[0]);
    }
    // Cut to the stave's reach: one line distance beyond its outer lines.
    const std::vector<varnok::Rect> parts = center.DivideForStaves({varnok::Rect(100, 40, 20, 200)});
    ASSERT_EQ(1u, parts.size());
    // One line distance beyond rows 100 and 140 gives rows 90 to 150, both included, hence 61
    // rows. Columns are left alone.
    EXPECT_EQ(varnok::Rect(100, 90, 20, 61), parts[0]);
  }
}

TEST(WholeNotes, OnLedgerLinesBesideStemmedNotes) {
  struct Case {
    const char* what;
    int position;
    const Nets* nets;
  } cases[] = {
      {"on the second ledger line above", 140, &kOnLines},
      {"between the ledger lines above", 139, &kInSpaces},
      {"beyond the last ledger line above", 141, &kInSpaces},
      {"on the first ledger line below", 126, &kOnLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    Lines(p);
    const bool above = c.position > 136;
    // Two ledger lines running under a whole note and, further right, under
    // a stemmed note drawn like a whole note at the same position.
    for (int k = 1; k <= 2; ++k) {
      // Above the stave the ledger lines start at rows 90 and 80 (positions 138 and 140), below it
      // at 150 and 160 (126 and 124).
      const int row = above ? 100 - 10 * k : 140 + 10 * k;
      p.Fill(135, row, 225, row + 2);
    }
    Note(p, 150.5, RowOf(c.position));
    Note(p, 205.5, RowOf(c.position));
    p.Done();
    CLocStave& stave = *p.page.GetLocStave(0);
    // The stem and its head are entered in the page model, the stem without ink. It stands at
    // columns 214 and 215, just right of the head's last column 213, and runs away from the stave.
    const int i = stave.InsertStem(CRect(214, above ? 40 : RowOf(c.position), 216, above ? RowOf(c.position) : 200));
    const varnok::Rect stemmed = Box(205, c.position);
    stave.GetLocStem(i).AddNote(CRect(stemmed.x, stemmed.y, stemmed.xEnd(), stemmed.yEnd()), c.position);
    StandInNetworks nets(*c.nets);
    p.page.SetVarnok(&nets.facade());
    RECOGNIZED_PAGE_INFO info{};
    WholeNotesRecognitionCenter center(p.page, info);
    std::vector<WholeNote> found;
    center.RecognizeOutsideStaves(found);
    ASSERT_EQ(std::vector<int>{c.position}, Positions(found));
    // The stemmed note is cut out of the ledger line: only the whole note.
    EXPECT_LE(std::abs(found[0].rect.x + found[0].rect.width / 2 - 150), 3) << found[0].rect.x;
  }
}

// The collector's chords as (stave, positions).
struct Collector : IWholeNoteCollector {
  std::vector<std::pair<int, std::vector<int>>> chords;
  // Called once for each chord; the pitches are copied out in the chord's own order, so the
  // comparison covers that order too.
  void AddWholeNote(int stave, CLocWholeNote& note) override {
    std::vector<int> positions;
    for (int i = 0; i < note.getCount(); ++i) positions.push_back(note.GetPitch(i));
    chords.emplace_back(stave, positions);
  }
};

TEST(WholeNotes, NotesWithinOneWidthBecomeChords) {
  auto note = [](int stave, int x, int position) {
    WholeNote n;
    n.rect = varnok::Rect(x, 100, 17, 10);
    n.position = position;
    n.stave = stave;
    return n;
  };
  using Chords = std::vector<std::pair<int, std::vector<int>>>;
  struct Case {
    const char* what;
    std::vector<WholeNote> notes;
    // Width is measured from the chord's first note: with 17 columns, a note at 117 still joins
    // the one at 100, but 118 starts a new chord although it is one column from its neighbour.
    Chords chords;
  } cases[] = {
      {"a third and a note further on", {note(0, 100, 133), note(0, 104, 131), note(0, 130, 133)},
       {{0, {133, 131}}, {0, {133}}}},
      {"the same position twice never shares a chord", {note(0, 100, 133), note(0, 102, 133)}, {{0, {133}}, {0, {133}}}},
      {"other staves apart", {note(0, 100, 133), note(1, 100, 131)}, {{0, {133}}, {1, {131}}}},
      {"exactly one width apart", {note(0, 100, 133), note(0, 117, 135), note(0, 118, 137)},
       {{0, {133, 135}}, {0, {137}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A working copy, because the insertion empties the list it is given and the case itself is
    // const.
    std::vector<WholeNote> found = c.notes;
    Collector collector;
    WholeNotesRecognitionCenter::InsertToManager(found, collector);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(c.chords, collector.chords);
  }
}

}  // namespace
