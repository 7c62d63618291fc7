// Articulation marks at a drawn note: staccato dots below or above within
// the size the line thickness allows, and portato lines that are thin,
// about a notehead wide and not crossed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/symbols/tests/DrawnPage.h"

namespace {

// A notehead 24 wide at rows 100..118 with its stem up to row 40.
const QZRECT kNote{100, 40, 124, 118};

// Eleven scratch buffers of 2000 entries each, cut from one zeroed block. The pointers refer to
// this object's own storage, so a copied Buffers would still point into the one it was copied
// from; the tests hand over the address of b in place.
struct Buffers {
  std::vector<int16_t> store = std::vector<int16_t>(11 * 2000);
  int16_t* b[11];
  Buffers() {
    // Buffer k starts at entry k * 2000, so the last one covers 20000 to 21999 and ends with the
    // block.
    for (int k = 0; k < 11; ++k) b[k] = &store[size_t(k) * 2000];
  }
};

// The stem's right edge, column 124, is also the right edge of kNote, and its foot at row 108 runs
// into the head, so head and stem form one piece of ink.
void DrawNote(InkPage& p) {
  p.Ellipse(100, 100, 24, 18);
  p.Fill(121, 40, 124, 108);
}

}  // namespace

// The result is a bit for the side: 2048 below, 1024 above. The side below wins, so two dots never
// give 3072.
TEST(Articulation, StaccatoBelowFirstWithinTheDotSizes) {
  struct Case {
    const char* what;
    std::function<void(InkPage&)> draw;
    int T;
    int bits;
  };
  // The accepted size moves with the thickness T: the dot 4 wide is refused at 4 and taken at 5,
  // while one 5 wide is refused at 5 and taken at 8.
  const Case cases[] = {
      {"a dot below", [](InkPage& p) { p.Fill(108, 121, 113, 126); }, 8, 2048},
      {"a dot above", [](InkPage& p) { p.Fill(108, 30, 113, 35); }, 8, 1024},
      {"dots on both sides: only the one below", [](InkPage& p) { p.Fill(108, 121, 113, 126); p.Fill(108, 30, 113, 35); },
       8, 2048},
      {"no mark", [](InkPage&) {}, 8, 0},
      {"a thin line thickness admits no dot at all", [](InkPage& p) { p.Fill(108, 120, 112, 124); }, 4, 0},
      {"thickness 5 admits a dot 4 wide", [](InkPage& p) { p.Fill(108, 120, 112, 124); }, 5, 2048},
      {"but not one 5 wide", [](InkPage& p) { p.Fill(108, 120, 113, 125); }, 5, 0},
  };
  // Page, recogniser and buffers are made anew for each case, so no result can depend on the case
  // before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InkPage page(300, 300);
    DrawNote(page);
    c.draw(page);
    CRecogRoutines rr;
    ASSERT_TRUE(page.LoadImageOnly(rr));
    Buffers buf;
    // The -1 marks show whether a rectangle was written: first belongs to a dot above, second to
    // one below.
    QZRECT note = kNote, first{-1, -1, -1, -1}, second{-1, -1, -1, -1};
    EXPECT_EQ(rr.LookForStaccato(&note, int16_t(c.T), &buf.b, &first, &second), c.bits);
    if (c.bits == 2048) { EXPECT_GE(second.top, kNote.bottom); }
    if (c.bits == 1024) { EXPECT_LE(first.bottom, kNote.top); }
    // With dots on both sides this also proves that the upper one leaves no rectangle behind.
    if (c.bits != 1024) { EXPECT_EQ(first.left, -1); }
  }
}

// Unlike staccato dots, portato lines are reported on both sides at once: 256 above plus 512 below
// gives 768.
TEST(Articulation, PortatoLinesThinWideAndUncrossed) {
  struct Case {
    const char* what;
    std::function<void(InkPage&)> draw;
    int bits;
  };
  // With thickness 6 the limit is 4 rows: a line on rows 126 to 128 is 3 thick and passes, one 5
  // thick fails. Against a notehead of 24, length 24 passes, 10 and 60 fail.
  const Case cases[] = {
      {"a line below", [](InkPage& p) { p.Fill(100, 126, 124, 129); }, 512},
      {"a line above", [](InkPage& p) { p.Fill(100, 30, 124, 33); }, 256},
      {"lines on both sides", [](InkPage& p) { p.Fill(100, 126, 124, 129); p.Fill(100, 30, 124, 33); }, 768},
      {"a line thicker than two thirds of the staff line", [](InkPage& p) { p.Fill(100, 126, 124, 131); }, 0},
      {"a line crossed by a vertical stroke",
       [](InkPage& p) { p.Fill(100, 126, 124, 129); p.Fill(111, 120, 114, 136); }, 0},
      {"a line much shorter than a notehead", [](InkPage& p) { p.Fill(106, 126, 116, 129); }, 0},
      {"a line twice and a half a notehead long", [](InkPage& p) { p.Fill(82, 126, 142, 129); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InkPage page(300, 300);
    DrawNote(page);
    c.draw(page);
    CRecogRoutines rr;
    ASSERT_TRUE(page.LoadImageOnly(rr));
    Buffers buf;
    QZRECT note = kNote, first{}, second{};
    const int bits = rr.LookForPortato(&note, 6, 24, &buf.b, &first, &second);
    EXPECT_EQ(bits, c.bits);
    // The rectangle must have exactly the rows of the drawn line, with no margin; it is checked
    // only when its bit is set.
    if (bits & 512) {
      EXPECT_EQ(second.top, 126);
      EXPECT_EQ(second.bottom, 129);
    }
    if (bits & 256) {
      EXPECT_EQ(first.top, 30);
      EXPECT_EQ(first.bottom, 33);
    }
  }
}

namespace {

// A solid triangle, apex (112, 18), base at row 30.
void FilledWedge(InkPage& p) {
  // Each row is one unbroken run, from a single pixel at row 18 to 25 pixels at row 30, so the
  // outline is that of an accent but no paper separates two arms.
  for (int r = 18; r <= 30; ++r) p.Fill(112 - (r - 18), r, 113 + (r - 18), r + 1);
}

}  // namespace

// The apex points away from the note on either side: up for 64, down for 128.
TEST(Articulation, InvertedAccentsHaveTwoStraightArms) {
  struct Case {
    const char* what;
    std::function<void(InkPage&)> draw;
    int bits;
  };
  const Case cases[] = {
      {"an apex above the note", [](InkPage& p) { p.Slant(100, 30, 112, 18, 4); p.Slant(112, 18, 124, 30, 4); }, 64},
      {"an apex below the note",
       [](InkPage& p) { p.Slant(100, 124, 112, 136, 4); p.Slant(112, 136, 124, 124, 4); }, 128},
      {"one slanted stroke is no accent", [](InkPage& p) { p.Slant(104, 36, 120, 22, 3); }, 0},
      {"a bar is no accent", [](InkPage& p) { p.Fill(100, 28, 124, 31); }, 0},
      {"no mark", [](InkPage&) {}, 0},
      {"a filled wedge is one stroke, not two arms", FilledWedge, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InkPage page(300, 300);
    DrawNote(page);
    c.draw(page);
    CRecogRoutines rr;
    ASSERT_TRUE(page.LoadImageOnly(rr));
    Buffers buf;
    QZRECT note = kNote, first{}, second{};
    const int bits = rr.LookForInvAccent(&note, 4, 24, 200, 280, &buf.b, &first, &second, 0);
    EXPECT_EQ(bits, c.bits);
    // The apex is at column 112, so reaching 6 columns to both sides shows that the rectangle
    // covers both arms and not just one.
    if (bits & 64) {
      EXPECT_LE(first.left, 106);
      EXPECT_GE(first.right, 118);
      EXPECT_LE(first.bottom, kNote.top);
    }
    if (bits & 128) {
      EXPECT_LE(second.left, 106);
      EXPECT_GE(second.right, 118);
      EXPECT_GE(second.top, kNote.bottom);
    }
  }
}

// The shape test alone answers true for the filled wedge, which the accent search above refuses. A
// true result therefore does not prove two arms; widths of -1 tell that none could be measured.
TEST(Articulation, AnApexShapeOfOneStrokeHasNoArmWidths) {
  InkPage page(300, 300);
  FilledWedge(page);
  CRecogRoutines rr;
  ASSERT_TRUE(page.LoadImageOnly(rr));
  Buffers buf;
  QZRECT area{100, 16, 124, 40}, out{};
  // Starting from 0 makes sure that the -1 expected below was written by the call.
  int wa = 0, wb = 0;
  EXPECT_TRUE(rr.IsVAccentInRect(&area, 4, 24, &buf.b, 0, &out, &wa, &wb));
  EXPECT_EQ(wa, -1);
  EXPECT_EQ(wb, -1);
}

namespace {

// Half a ring round (cx, cy), radii 10 to 14: the upper half (up) or the
// lower half; with a dot of 5 pixels inside it.
void Arc(InkPage& p, int cx, int cy, bool up, bool dot) {
  for (int y = cy - 14; y <= cy + 14; ++y)
    for (int x = cx - 14; x <= cx + 14; ++x) {
      // Squared distances 100 to 196 stand for radii 10 to 14, which avoids a square root; the
      // centre row belongs to either half.
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if ((up ? y <= cy : y >= cy) && d2 >= 100 && d2 <= 196) p.Set(x, y);
    }
  // The dot's farthest pixel has squared distance 4 + 25 = 29, well inside 100, so paper separates
  // it from the arc.
  if (dot) p.Fill(cx - 2, up ? cy - 5 : cy + 1, cx + 3, up ? cy : cy + 6);
}

}  // namespace

// Arc and dot are needed together: 4 above the note, 8 below.
TEST(Articulation, FermatasAreArcsWithTheirDot) {
  struct Case {
    const char* what;
    std::function<void(InkPage&)> draw;
    int bits;
  };
  const Case cases[] = {
      {"a fermata above", [](InkPage& p) { Arc(p, 112, 34, true, true); }, 4},
      {"a fermata below", [](InkPage& p) { Arc(p, 112, 124, false, true); }, 8},
      {"an arc without its dot", [](InkPage& p) { Arc(p, 112, 34, true, false); }, 0},
      {"an inverted accent is no fermata", [](InkPage& p) { p.Slant(100, 30, 112, 18, 4); p.Slant(112, 18, 124, 30, 4); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InkPage page(300, 300);
    DrawNote(page);
    c.draw(page);
    CRecogRoutines rr;
    ASSERT_TRUE(page.LoadImageOnly(rr));
    Buffers buf;
    QZRECT note = kNote, first{}, second{};
    EXPECT_EQ(rr.LookForFermata(&note, 4, 24, 200, 118, &buf.b, 80, &first, &second), c.bits);
  }
}

TEST(Articulation, BowingSignsAboveTheNote) {
  struct Case {
    const char* what;
    std::function<void(InkPage&)> draw;
    int bits;
  };
  // The bracket's legs leave columns 101 to 122 empty under the bar, and a stroke there spoils the
  // sign. The V has its apex at the bottom, the reverse of the inverted accent above a note.
  const Case cases[] = {
      {"a bracket: a bar with two legs", [](InkPage& p) { p.Fill(98, 20, 126, 24); p.Fill(98, 20, 101, 36);
                                                            p.Fill(123, 20, 126, 36); }, 2},
      {"a bar without legs", [](InkPage& p) { p.Fill(98, 20, 126, 24); }, 0},
      {"a bar with a stroke between its legs",
       [](InkPage& p) { p.Fill(98, 20, 126, 24); p.Fill(98, 20, 101, 36); p.Fill(123, 20, 126, 36);
                          p.Fill(111, 20, 113, 36); }, 0},
      {"a V", [](InkPage& p) { p.Slant(100, 18, 112, 30, 4); p.Slant(112, 30, 124, 18, 4); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InkPage page(300, 300);
    DrawNote(page);
    c.draw(page);
    CRecogRoutines rr;
    ASSERT_TRUE(page.LoadImageOnly(rr));
    Buffers buf;
    QZRECT note = kNote, first{}, second{};
    EXPECT_EQ(rr.LookForBowing(&note, 4, 24, 200, 280, &buf.b, &first, &second), c.bits);
    if (c.bits == 2) {
      EXPECT_LE(first.left, 98);
      EXPECT_GE(first.right, 124);
      // The bar itself ends at row 24, so 36 shows that the legs were included.
      EXPECT_EQ(first.bottom, 36) << "down to the legs' ends";
    }
  }
}

TEST(Articulation, AccentsOpenToTheLeft) {
  struct Case {
    const char* what;
    std::function<void(InkPage&)> draw;
    int bits;
  };
  // The arms meet at the right, at column 122, and are 22 columns long against a notehead of 24;
  // those of the last case span only 10. The single stroke is the upper arm of the first case
  // alone.
  const Case cases[] = {
      {"an accent above", [](InkPage& p) { p.Slant(100, 16, 122, 24, 3); p.Slant(100, 32, 122, 24, 3); }, 16},
      {"an accent below", [](InkPage& p) { p.Slant(100, 124, 122, 132, 3); p.Slant(100, 140, 122, 132, 3); }, 32},
      {"one slanted stroke", [](InkPage& p) { p.Slant(100, 16, 122, 24, 3); }, 0},
      {"arms too short for a notehead", [](InkPage& p) { p.Slant(108, 20, 118, 24, 3); p.Slant(108, 28, 118, 24, 3); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InkPage page(300, 300);
    DrawNote(page);
    c.draw(page);
    CRecogRoutines rr;
    ASSERT_TRUE(page.LoadImageOnly(rr));
    Buffers buf;
    QZRECT note = kNote, first{}, second{};
    EXPECT_EQ(rr.LookForAccent(&note, 4, 24, 200, 118, &buf.b, &first, &second), c.bits);
  }
}
