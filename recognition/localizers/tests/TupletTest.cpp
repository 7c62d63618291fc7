// Tuplets: the tuplet record, hooks, number reading (one and two digits),
// brackets and half brackets from the seed search, brackets beside digits,
// slur-shaped brackets, and the queries the insertion and the fingerings use.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>

#include "recognition/localizers/CTuplet.h"
#include "recognition/localizers/tests/TupletPage.h"

namespace {

CTuplet Made(CLocPage* page, const CRect& left, const CRect& right, int source, int stave = 0, int direction = -1) {
  CTuplet t(nullptr, page);
  if (!left.IsRectEmpty()) t.SetLeftRect(left);
  if (!right.IsRectEmpty()) t.SetRightRect(right);
  t.SetSource(CTuplet::RecognitionSource(source));
  t.SetStave(stave);
  t.SetDirection(direction);
  return t;
}

const CRect kNone(0, 0, 0, 0);

}  // namespace

TEST(TupletRecord, PartsRectangleAndCopies) {
  ArcPage p({200});
  CTuplet t(nullptr, &p.page);
  EXPECT_EQ(3, t.GetNumber());
  EXPECT_EQ(CTuplet::kNone, t.GetSource());
  EXPECT_FALSE(t.IsComplete());
  t.SetLeftRect(CRect(100, 150, 140, 162));
  EXPECT_FALSE(t.IsComplete());
  EXPECT_FALSE(t.IsTuplet(CRect(110, 152, 120, 155)));  // half a bracket is no tuplet
  t.SetRightRect(CRect(160, 148, 200, 160));
  EXPECT_TRUE(t.IsComplete());
  EXPECT_TRUE(t.GetTuplet().EqualRect(CRect(100, 148, 200, 162)));

  // A rectangle may stick out of the tuplet by 10 pixels, not by 11.
  struct Case {
    CRect r;
    bool inside;
  } cases[] = {
      {CRect(90, 138, 210, 172), true},
      {CRect(89, 150, 150, 160), false},
      {CRect(150, 150, 211, 160), false},
      {CRect(150, 137, 160, 160), false},
      {CRect(150, 150, 160, 173), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.inside, t.IsTuplet(c.r)) << c.r.left << "," << c.r.top;

  // Touching edges are part of the tuplet.
  EXPECT_TRUE(t.IsPartOfTuplet(CRect(200, 162, 220, 170)));
  EXPECT_FALSE(t.IsPartOfTuplet(CRect(201, 162, 220, 170)));

  // A copy by assignment turns a number below 2 into 3; 2 stays.
  for (auto [number, copied] : {std::pair{1, 3}, {0, 3}, {2, 2}, {7, 7}}) {
    t.SetNumber(number);
    CTuplet u(nullptr, &p.page);
    u = t;
    EXPECT_EQ(copied, u.GetNumber()) << number;
    EXPECT_TRUE(u.GetTuplet().EqualRect(t.GetTuplet()));
  }

  // The stave is kept within the page's staves.
  t.SetStave(5);
  EXPECT_EQ(0, t.GetStave());
  t.SetStave(-2);
  EXPECT_EQ(0, t.GetStave());
}

TEST(TupletRecord, NumberAreaBetweenOrBesideTheParts) {
  ArcPage p({200});
  struct Case {
    CRect left, right;
    int direction, width;
    CRect area;
  } cases[] = {
      // Between the parts of a complete bracket, around its line.
      {CRect(100, 150, 140, 162), CRect(160, 150, 200, 162), -1, 0, CRect(141, 138, 160, 162)},
      {CRect(100, 150, 140, 162), CRect(160, 150, 200, 162), 1, 0, CRect(141, 150, 160, 174)},
      // Beside one part.
      {CRect(100, 150, 140, 162), kNone, -1, 20, CRect(141, 138, 161, 162)},
      {kNone, CRect(160, 150, 200, 162), -1, 20, CRect(140, 138, 160, 162)},
      {kNone, CRect(160, 150, 200, 162), -1, 0, kNone},
  };
  for (const Case& c : cases) {
    CTuplet t = Made(&p.page, c.left, c.right, 1, 0, c.direction);
    EXPECT_TRUE(t.CalculateTriRect(c.width).EqualRect(c.area)) << c.direction << " " << c.width;
  }
}

TEST(TupletRecord, NumberRectangleCoversMoreThan649PerMille) {
  ArcPage p({200});
  CTuplet t(nullptr, &p.page);
  t.SetNumberRect(CRect(100, 100, 110, 110));
  EXPECT_TRUE(t.IsTupletNumber(CRect(100, 100, 110, 110)));
  EXPECT_TRUE(t.IsTupletNumber(CRect(100, 97, 110, 107)));   // 7 rows of 10 covered
  EXPECT_FALSE(t.IsTupletNumber(CRect(100, 96, 110, 106)));  // 6 rows of 10
  EXPECT_FALSE(t.IsTupletNumber(kNone));
}

TEST(TupletHooks, LongestHookAtABracketEnd) {
  struct Case {
    const char* name;
    int hook;     // rows below the line (negative: above), 0 none
    bool slant;   // the hook's lower half one column further out
    int length;
    bool down;
    int x;  // the first column that reaches the length
  } cases[] = {
      // The line's column beside the hook already reaches down the hook.
      {"down", 12, false, 12, true, 101},
      {"up", -10, false, 10, false, 102},
      {"slanted down", 12, true, 12, true, 102},
      {"none", 0, false, 1, true, 100},
  };
  for (const Case& c : cases) {
    ArcPage p({400});
    p.Fill(100, 150, 160, 152);
    if (c.hook > 0 && !c.slant) p.Fill(102, 150, 103, 150 + c.hook + 1);
    if (c.hook > 0 && c.slant) {
      p.Fill(102, 150, 103, 156);
      p.Fill(101, 156, 102, 150 + c.hook + 1);
    }
    if (c.hook < 0) p.Fill(102, 150 + c.hook, 103, 152);
    p.Done();
    int length = -1;
    bool down = false;
    const int x = CTuplet::FindBrace(p.routines.m_rle, 100, 105, 150, length, down);
    EXPECT_EQ(c.length, length) << c.name;
    EXPECT_EQ(c.down, down) << c.name;
    EXPECT_EQ(c.x, x) << c.name;
  }
}

// Reading a number: single digits, two digits ("1" before a "2" is 12, a
// "0" after a "1" is not taken, a "1" before a "0" is 10), and rectangles
// too tall or too low for a digit.
TEST(TupletNumbers, OneAndTwoDigits) {
  struct Case {
    const char* name;
    const char* digits;  // drawn from x 300 on, 12 apart
    int number;
    CRect found;
  } cases[] = {
      {"3", "3", 3, CRect(300, 160, 308, 172)},
      {"12", "12", 12, CRect(300, 160, 320, 172)},
      {"10", "10", 10, CRect(300, 160, 320, 172)},
  };
  for (const Case& c : cases) {
    TupletPage p({250});
    int x = 300;
    for (const char* d = c.digits; *d; ++d, x += 12) p.Digit(x, 160, *d);
    p.Done();
    p.arches().SetCurrentStave(0);
    // The area around the last digit.
    const CRect area(x - 14, 155, x, 176);
    CRect found(0, 0, 0, 0);
    const int n = CTuplet::RecognizeNumber(found, p.reader, p.routines.m_rle, p.page, p.arches().GetParams(), area,
                                           false, nullptr);
    EXPECT_EQ(c.number, n) << c.name;
    EXPECT_TRUE(found.EqualRect(c.found)) << c.name << ": " << found.left << "," << found.top << "," << found.right
                                          << "," << found.bottom;
  }
  // A "0" after a "1": the number stays 1.
  TupletPage p({250});
  const CRect one = p.Digit(300, 160, '1');
  p.Digit(312, 160, '0');
  p.Done();
  p.arches().SetCurrentStave(0);
  CRect found(0, 0, 0, 0);
  EXPECT_EQ(1, CTuplet::RecognizeNumber(found, p.reader, p.routines.m_rle, p.page, p.arches().GetParams(),
                                        CRect(296, 155, 310, 176), false, nullptr));
  EXPECT_TRUE(found.EqualRect(one));
}

TEST(TupletNumbers, RectangleHeightsThatAreRead) {
  // I is 10: rectangles 10 to 30 rows high are read.
  struct Case {
    int height;
    int number;
  } cases[] = {{9, -1}, {10, 4}, {30, 4}, {31, -1}};
  for (const Case& c : cases) {
    TupletPage p({300});
    p.reader.glyphs.push_back({CRect(100, 100, 108, 100 + c.height), '4'});
    p.Done();
    p.arches().SetCurrentStave(0);
    CRect r(100, 100, 108, 100 + c.height);
    EXPECT_EQ(c.number, CTuplet::RecognizeNumberInRect(r, p.reader, p.page, p.arches().GetParams())) << c.height;
  }
}

TEST(TupletNumbers, PageTextAndSingleDigitsFirst) {
  TupletPage p({300});
  p.Done();
  p.arches().SetCurrentStave(0);
  // A character of the page's text that meets the area.
  p.reader.pageChars = {{CRect(50, 50, 58, 62), "x"}, {CRect(100, 100, 108, 112), "5"}};
  CRect found(0, 0, 0, 0);
  EXPECT_EQ(5, CTuplet::RecognizeNumber(found, p.reader, p.routines.m_rle, p.page, p.arches().GetParams(),
                                        CRect(104, 90, 130, 120), true, nullptr));
  EXPECT_TRUE(found.EqualRect(CRect(100, 100, 108, 112)));
  // A single digit counts when it and the area overlap by 600 per mille of
  // the smaller of the two, not by 599.
  p.reader.pageChars.clear();
  struct Case {
    int areaLeft;
    int number;
  } cases[] = {{100, 6}, {104, 6}, {105, -1}};  // 6 of the digit's 10 columns, then 5
  for (const Case& c : cases) {
    p.reader.digits = {{varnok::Rect(100, 100, 10, 10), 6}};
    CRect r(c.areaLeft, 100, c.areaLeft + 40, 110);
    EXPECT_EQ(c.number, CTuplet::FindNumberInSingleDigits(p.reader.digits, r)) << c.areaLeft;
  }
}

// What the text engine reads as a digit is a number only when it is no
// wider than high for each leading digit: on the scan-like corpus pages a
// tie read as "7", a slur as "5" and a notehead pair as "3" became tuplets.
TEST(TupletNumbers, FlatOrLongReadingsAreNoNumber) {
  struct Case {
    const char* name;
    CRect box;
    const char* text;
    int inText;  // found among the page's text
    int read;    // read from a rectangle of the page (one character)
  } cases[] = {
      {"an upright 3", CRect(100, 100, 116, 127), "3", 3, 3},
      {"a square 4", CRect(100, 100, 120, 120), "4", 4, 4},
      {"a tie read as 7", CRect(100, 100, 129, 107), "7", -1, -1},
      {"a slur read as 5", CRect(100, 100, 303, 128), "5", -1, -1},
      {"a wide 3", CRect(100, 100, 137, 126), "3", -1, -1},
      {"12 as one word, or a wide 1", CRect(100, 100, 132, 126), "12", 1, -1},
  };
  for (const Case& c : cases) {
    TupletPage p({300});
    p.Done();
    p.arches().SetCurrentStave(0);
    p.reader.pageChars = {{c.box, c.text}};
    CRect hit(c.box.left, c.box.top, c.box.left + 10, c.box.top + 10);
    EXPECT_EQ(c.inText, CTuplet::FindNumberInTextRecogResults(&p.reader, hit)) << c.name;
    // The rectangle read is 10 to 30 rows high (I is 10) and holds the box.
    p.reader.pageChars.clear();
    p.reader.glyphs = {{c.box, c.text[0]}};
    CRect r(c.box.left, c.box.top, c.box.right, std::max<int>(c.box.bottom, c.box.top + 20));
    EXPECT_EQ(c.read, CTuplet::RecognizeNumberInRect(r, p.reader, p.page, p.arches().GetParams())) << c.name;
  }
}

// Brackets found by the seed search above the stave (its top line at 200).
TEST(TupletBrackets, WholeBracketsAndWhatIsNoBracket) {
  struct Case {
    const char* name;
    int hookL, hookR;
    bool stroke;  // a vertical stroke through the middle of the line
    int tuplets;
  } cases[] = {
      {"hooks of 12", 12, 12, false, 1},
      {"hooks of 9", 9, 9, false, 1},
      {"hooks of 15", 15, 15, false, 1},
      {"hooks of 8", 8, 8, false, 0},
      // Measured from the line's second row, 16 rows are 15.
      {"hooks of 16", 16, 16, false, 1},
      {"hooks of 17", 17, 17, false, 0},
      {"hooks pointing both ways", 12, -12, false, 0},
      {"a stroke through the middle", 12, 12, true, 0},
  };
  for (const Case& c : cases) {
    TupletPage p({200});
    p.Bracket(100, 200, 140, c.hookL, c.hookR);
    p.Digit(146, 146, '3');  // under the line, between the hooks
    if (c.stroke) p.Fill(125, 132, 127, 150);
    p.Done();
    p.LocalizeTuplets();
    const auto complete = p.Complete();
    ASSERT_EQ(size_t(c.tuplets), complete.size()) << c.name;
    EXPECT_EQ(0, p.arches().GetArcCount()) << c.name;
    if (c.tuplets == 0) continue;
    const CTuplet& t = *complete[0];
    EXPECT_EQ(3, t.GetNumber()) << c.name;
    EXPECT_EQ(CTuplet::kBracket, t.GetSource()) << c.name;
    EXPECT_EQ(-1, t.GetDirection()) << c.name;
    EXPECT_EQ(0, t.GetStave()) << c.name;
    EXPECT_EQ(100, t.GetTuplet().left) << c.name;
    EXPECT_EQ(200, t.GetTuplet().right) << c.name;
    EXPECT_TRUE(p.arches().IsTupletValid(0)) << c.name;
  }
  // Without the page asking for tuplets nothing is searched.
  TupletPage p({200});
  p.Bracket(100, 200, 140, 12, 12);
  p.Digit(146, 146, '3');
  p.Done();
  p.LocalizeTuplets(false);
  EXPECT_EQ(0, p.arches().GetTupletCount());
}

// Two halves with the number in the gap between them become one tuplet; a
// half whose other half is a plain line is completed from it, also under the
// notes, where the half's hook rises from its line; a half with nothing near
// it stays a half and is never entered.
TEST(TupletBrackets, HalvesJoinedCompletedOrLeft) {
  struct Case {
    const char* name;
    int hook;          // the hooks' length, downwards when positive
    int rightHook;     // the right half's hook as a multiple of hook, 0: a plain line
    int rightStart;    // where the right half begins
    bool complete;
    int number;
  } cases[] = {
      {"two halves", 12, 1, 160, true, 3},
      {"a half and a plain line", 12, 0, 160, true, 3},
      {"a half alone", 12, 1, 0, false, 0},
      {"two halves under the notes", -12, 1, 160, true, 3},
      {"a half and a plain line under the notes", -12, 0, 160, true, 3},
  };
  for (const Case& c : cases) {
    TupletPage p({200});
    p.Bracket(100, 140, 140, c.hook, 0);  // the left half
    if (c.rightStart) p.Bracket(c.rightStart, c.rightStart + 40, 140, 0, c.rightHook * c.hook);
    const CRect digit = p.Digit(146, 135, '5');
    p.Done();
    p.LocalizeTuplets();
    const auto complete = p.Complete();
    ASSERT_EQ(c.complete ? 1u : 0u, complete.size()) << c.name;
    if (!c.complete) {
      EXPECT_EQ(1, p.arches().GetTupletCount()) << c.name;
      EXPECT_FALSE(p.arches().IsTupletValid(0)) << c.name;
      EXPECT_FALSE(p.arches().IsTuplet(CRect(110, 141, 120, 143))) << c.name;
      continue;
    }
    const CTuplet& t = *complete[0];
    EXPECT_EQ(5, t.GetNumber()) << c.name;
    EXPECT_TRUE(t.GetNumberRect().EqualRect(digit)) << c.name;
    EXPECT_EQ(CTuplet::kBracket, t.GetSource()) << c.name;
    EXPECT_EQ(100, t.GetTuplet().left) << c.name;
    EXPECT_EQ(200, t.GetTuplet().right) << c.name;
    EXPECT_EQ(1, p.arches().GetTupletCount()) << c.name;
    EXPECT_TRUE(p.arches().IsTupletValid(0)) << c.name;
  }
}

// A bracket slants with its notes: each row holds only a step of its line,
// shorter than the shortest bracket (one and a half half-note widths). The
// line is followed to its ends before its length is measured.
TEST(TupletBrackets, AHalfSlantingWithItsNotesIsFollowedToItsEnds) {
  TupletPage p({200});
  // The left half of a bracket under rising notes: two rows thick, a row
  // higher every 10 columns over [100, 141), its hook 12 rows down.
  for (int k = 0; k < 4; ++k) p.Fill(100 + 10 * k, 143 - k, 111 + 10 * k, 145 - k);
  p.Fill(100, 143, 103, 156);
  p.Done();
  p.LocalizeTuplets();
  ASSERT_EQ(1, p.arches().GetTupletCount());
  const CTuplet& half = p.arches().GetTupletAt(0);
  EXPECT_FALSE(half.IsComplete());
  EXPECT_LE(half.GetLeftRect().left, 100);
  EXPECT_GE(half.GetLeftRect().right, 140);
}

// The other half of a bracket slants with the notes: every row holds a step
// of its line no longer than a half notehead, too short for a seed of its
// own. The half found completes it along the step on its row, followed to
// the line's ends.
TEST(TupletBrackets, AHalfIsCompletedByASlantingOtherHalf) {
  TupletPage p({200});
  p.Bracket(100, 140, 140, 12, 0);
  // Two rows thick, a row higher every 7 columns over [160, 203).
  for (int k = 0; k < 6; ++k) p.Fill(160 + 7 * k, 140 - k, 168 + 7 * k, 142 - k);
  const CRect digit = p.Digit(146, 135, '5');
  p.Done();
  p.LocalizeTuplets();
  const auto complete = p.Complete();
  ASSERT_EQ(1u, complete.size());
  const CTuplet& t = *complete[0];
  EXPECT_EQ(5, t.GetNumber());
  EXPECT_TRUE(t.GetNumberRect().EqualRect(digit));
  EXPECT_EQ(100, t.GetTuplet().left);
  EXPECT_GE(t.GetTuplet().right, 200);
}

// A half that fails to join keeps its own rectangle.
TEST(TupletBrackets, AFailedJoinKeepsTheHalf) {
  TupletPage p({200});
  p.Done();  // no number anywhere
  p.arches().SetCurrentStave(0);
  CTuplet left = Made(&p.page, CRect(100, 140, 140, 153), kNone, 3);
  left.SetLocArches(&p.arches());
  CTuplet right = Made(&p.page, kNone, CRect(160, 140, 200, 153), 3);
  int n = 0;
  CRect numberRect(0, 0, 0, 0);
  CLocStaveParams params = p.arches().GetParams();
  EXPECT_FALSE(left.ConnectTuplets(&right, &params, n, numberRect));
  EXPECT_FALSE(left.IsComplete());
  EXPECT_TRUE(left.GetTuplet().EqualRect(CRect(100, 140, 140, 153)));
}

// Brackets beside a digit the page read: only 3, 5 and 6, and only with a
// line at least one line distance long one or two digit widths away.
TEST(TupletNumbersFirst, LinesBesideDigits) {
  struct Case {
    const char* name;
    int value;
    int lineStart, lineEnd;  // the line right of the digit (digit 300..308)
    int tuplets;
  } cases[] = {
      {"3 with a line", 3, 312, 360, 1},
      {"6 with a line two widths away", 6, 318, 360, 1},
      {"4 with a line", 4, 312, 360, 0},
      {"a line shorter than a line distance", 5, 312, 321, 0},
      {"a line three widths away", 3, 326, 380, 0},
  };
  for (const Case& c : cases) {
    TupletPage p({300});
    p.Fill(c.lineStart, 150, c.lineEnd, 152);
    p.Fill(c.lineEnd - 3, 150, c.lineEnd, 163);
    p.reader.digits = {{varnok::Rect(300, 145, 8, 12), c.value}};
    p.Done();
    p.arches().SetCurrentStave(0);
    p.arches().RecognizeTupletsStartingFromNumbers();
    ASSERT_EQ(c.tuplets, p.arches().GetTupletCount()) << c.name;
    if (!c.tuplets) continue;
    const CTuplet& t = p.arches().GetTupletAt(0);
    EXPECT_EQ(c.value, t.GetNumber()) << c.name;
    EXPECT_TRUE(t.GetNumberRect().EqualRect(CRect(300, 145, 308, 157))) << c.name;
    EXPECT_EQ(-1, t.GetDirection()) << c.name;
    EXPECT_EQ(c.lineStart, t.GetRightRect().left) << c.name;
    EXPECT_EQ(c.lineEnd, t.GetRightRect().right) << c.name;
    EXPECT_FALSE(t.IsComplete()) << c.name;
  }
}

// A slur-shaped bracket with its number under its middle becomes a tuplet
// and no slur; without the tuplet search it stays a slur.
TEST(TupletArcs, SlurShapedBracketWithANumber) {
  for (bool on : {true, false}) {
    TupletPage p({150});
    p.Arc(200, 135, 300, 135, 15, 4);
    p.Digit(246, 126, '3');
    p.Done();
    p.LocalizeTuplets(on);
    if (on) {
      EXPECT_EQ(0, p.arches().GetArcCount());
      ASSERT_EQ(1, p.arches().GetTupletCount());
      const CTuplet& t = p.arches().GetTupletAt(0);
      EXPECT_EQ(CTuplet::kArc, t.GetSource());
      EXPECT_EQ(3, t.GetNumber());
      EXPECT_TRUE(t.IsComplete());
      EXPECT_TRUE(p.arches().IsTupletValid(0));
    } else {
      EXPECT_EQ(1, p.arches().GetArcCount());
      EXPECT_EQ(0, p.arches().GetTupletCount());
    }
  }
}

TEST(TupletArcs, ArcsOnBracketPartsAreRemoved) {
  struct Case {
    const char* name;
    CRect body;
    int source;
    int left;  // arcs left
  } cases[] = {
      {"on the left part", CRect(100, 140, 130, 144), 1, 0},
      {"half on the right part", CRect(170, 140, 210, 144), 1, 0},
      {"less than half on the right part", CRect(171, 140, 213, 144), 1, 1},
      {"on a beam tuplet", CRect(100, 140, 130, 144), 2, 1},
      {"flat body", CRect(100, 140, 130, 140), 1, 1},
  };
  for (const Case& c : cases) {
    TupletPage p({250});
    p.Done();
    p.arches().AddTuplet(Made(&p.page, CRect(100, 138, 140, 150), CRect(160, 138, 190, 150), c.source));
    CArcheInfo a = p.arches().MakeArc();
    a.m_rect = c.body;
    p.arches().AddArc(a);
    p.arches().RemoveArcsOnTuplets();
    EXPECT_EQ(c.left, p.arches().GetArcCount()) << c.name;
  }
}

// Which listed tuplets are entered: complete ones of a known source, the
// first of duplicates of the same source on the same stave and side, none
// on a long pedal; the fingerings find them by their numbers.
TEST(TupletQueries, ValidDuplicateAndByNumber) {
  TupletPage p({250, 400});
  p.Done();
  CLocArches& a = p.arches();
  auto add = [&](int source, int stave, int direction, CRect number, int x = 100) {
    CTuplet t = Made(&p.page, CRect(x, 140, x + 40, 150), CRect(x + 60, 140, x + 100, 150), source, stave, direction);
    t.SetNumberRect(number);
    a.AddTuplet(t);
  };
  const CRect n1(145, 136, 153, 148);
  add(1, 0, -1, n1);                        // 0 valid
  add(1, 0, -1, CRect(147, 137, 155, 149));  // 1 duplicate of 0
  add(1, 1, -1, n1);                        // 2 other stave
  add(1, 0, 1, n1);                         // 3 other side
  add(2, 0, -1, n1);                        // 4 a beam tuplet over a bracket: duplicate
  add(0, 0, -1, kNone, 400);                // 5 an arc tuplet elsewhere
  add(3, 0, -1, kNone, 600);                // 6 source not set
  a.AddTuplet(Made(&p.page, CRect(100, 300, 140, 310), kNone, 1));  // 7 half
  const bool valid[] = {true, false, true, true, false, true, false, false};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(valid[i], a.IsTupletValid(i)) << i;
  EXPECT_FALSE(a.IsTupletValid(8));
  EXPECT_FALSE(a.IsTupletValid(-1));

  EXPECT_EQ(&a.GetTupletAt(0), a.GetTuplet(CRect(146, 137, 152, 147)));
  EXPECT_EQ(nullptr, a.GetTuplet(CRect(500, 137, 510, 147)));
  // Only a beam tuplet is removed for a fingering.
  TupletPage q({250});
  q.Done();
  q.arches().AddTuplet(Made(&q.page, CRect(100, 140, 140, 150), CRect(160, 140, 200, 150), 1));
  q.arches().GetTupletAt(0).SetNumberRect(n1);
  q.arches().RemoveBeamTuplet(n1);
  EXPECT_EQ(1, q.arches().GetTupletCount());
  q.arches().GetTupletAt(0).SetSource(CTuplet::kBeam);
  q.arches().RemoveBeamTuplet(n1);
  EXPECT_EQ(0, q.arches().GetTupletCount());
}

TEST(TupletLines, HorizontalLineEnds) {
  struct Case {
    const char* name;
    bool bridge;
    int gapLeft, gapRight;  // paper gaps cut into the line left and right of the seed
    int left, right;
  } cases[] = {
      {"solid", false, 0, 0, 100, 300},
      {"gaps not bridged", false, 2, 4, 148, 251},
      {"gaps of 2 and 4 bridged", true, 2, 4, 100, 300},
      {"a gap of 3 on the left", true, 3, 4, 148, 300},
      {"a gap of 5 on the right", true, 2, 5, 100, 251},
  };
  for (const Case& c : cases) {
    ArcPage p({400});
    p.Fill(100, 150, 300, 152);
    if (c.gapLeft) p.Erase(148 - c.gapLeft, 150, 148, 152);
    if (c.gapRight) p.Erase(251, 150, 251 + c.gapRight, 152);
    p.Done();
    p.arches().SetCurrentStave(0);
    CRect r(200, 150, 220, 150);
    CPoint l(0, 0), rr(0, 0);
    p.arches().HorizontalLine(r, c.bridge, &l, &rr);
    EXPECT_EQ(c.left, r.left) << c.name;
    EXPECT_EQ(c.right, r.right) << c.name;
    EXPECT_EQ(c.right, rr.x) << c.name;
    EXPECT_EQ(151, rr.y) << c.name;  // one row below the row it was found on
  }
}

// Numbers by a beam: three stems up (x 100, 140, 180) under a beam along row
// 230; the number over the beam's middle, or a single digit under the
// notes when no number is read by the beam.
struct BeamGroupPage {
  BeamGroupPage() : p({300}) {
    p.Fill(100, 230, 183, 235);
    for (int x : {180, 140, 100}) {
      CLocStem& s = p.page.GetLocStave(0)->GetEmptyLocStem();
      s.Clear();
      s.m_rcStem = s.m_rcFull = CRect(x, 230, x + 3, 290);
      p.Fill(x, 230, x + 3, 290);
    }
  }
  // The beam group of the stems, from stem `first` (0 the rightmost) on.
  void Group(int first) {
    CLocStem& s = p.page.GetLocStem(0, first);
    CLocBeam& b = s.m_aFirstBeam[CLocStem::kUp];
    b.m_pPage = &p.page;
    b.m_bRecognized = 1;
    b.m_ptLeft = CPoint(100, 230);
    b.m_ptRight = CPoint(182, 230);
    b.m_nThickness = 5;
    b.m_nBeams = 1;
    p.page.m_mgrBeam.AddBeam(s, p.page.GetLocStave(0)->GetParams(), 0, first);
    for (int i = first + 1; i < 3; ++i) p.page.m_mgrBeam.GetBeam(0).AddStem(0, i, CLocStem::kUp);
  }
  bool Recognize(const varnok::HorParlgrm& line, CTuplet& t) {
    p.Done();
    p.arches().SetCurrentStave(0);
    return p.arches().RecognizeBeamTuplet(line, 0, &t);
  }
  TupletPage p;
};

TEST(BeamTuplet, NumberOverTheBeam) {
  BeamGroupPage f;
  f.Group(0);
  const CRect digit = f.p.Digit(137, 212, '3');
  CTuplet t(&f.p.routines.m_rle, &f.p.page);
  ASSERT_TRUE(f.Recognize(varnok::HorParlgrm(100, 230, 182, 230, 5), t));
  EXPECT_TRUE(t.IsComplete());
  EXPECT_EQ(3, t.GetNumber());
  EXPECT_EQ(CTuplet::kBeam, t.GetSource());
  EXPECT_TRUE(t.GetNumberRect().EqualRect(digit));
  EXPECT_EQ(-1, t.GetDirection());  // the number lies above the line
  EXPECT_EQ(93, t.GetTuplet().left);
  EXPECT_EQ(183, t.GetTuplet().right);
}

TEST(BeamTuplet, LinesAndDigitsThatGiveNoOrAnotherNumber) {
  struct Case {
    const char* name;
    int lineRight;  // the beam line's right end
    int digit;      // a single digit's value under the notes, 0 none
    bool found;
    int number;
  } cases[] = {
      {"a line over one stem", 110, 0, false, 0},
      {"no number anywhere", 182, 0, false, 0},
      {"a single digit 1 is a 3", 182, 1, true, 3},
      {"a single digit 2 stays 2", 182, 2, true, 2},
  };
  for (const Case& c : cases) {
    BeamGroupPage f;
    f.Group(0);
    if (c.digit) f.p.reader.digits = {{varnok::Rect(130, 295, 8, 12), c.digit}};
    CTuplet t(&f.p.routines.m_rle, &f.p.page);
    EXPECT_EQ(c.found, f.Recognize(varnok::HorParlgrm(100, 230, c.lineRight, 230, 5), t)) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(c.number, t.GetNumber()) << c.name;
    EXPECT_TRUE(t.IsComplete()) << c.name;
  }
  // A group of one stem is never examined.
  BeamGroupPage f;
  f.Group(2);
  f.p.Digit(137, 212, '3');
  f.p.Done();
  EXPECT_EQ(1, f.p.page.m_mgrBeam.GetBeam(0).GetStemCount());
  f.p.arches().SetCurrentStave(0);
  f.p.arches().RecognizeBeamTuplet();
  EXPECT_EQ(0, f.p.arches().GetTupletCount());
}

// A number over a recognised time signature is one of its digits: an area
// covered by the signature for half its size or more reads nothing; one
// covered for less reads the number.
TEST(TupletNumbers, AreaOnATimeSignatureReadsNothing) {
  struct Case {
    int signLeft;  // the signature's left edge; the area spans 100 to 120
    int number;
  } cases[] = {{111, 5}, {110, -1}, {90, -1}, {140, 5}};  // 450, 500, 1000, 0 per mille
  for (const Case& c : cases) {
    TupletPage p({300});
    p.Done();
    p.arches().SetCurrentStave(0);
    p.reader.pageChars = {{CRect(100, 100, 108, 112), "5"}};
    p.page.m_mgrTimeSign.Add(1, 0, CRect(c.signLeft, 80, c.signLeft + 40, 140), 3, 4);
    CRect found(0, 0, 0, 0);
    EXPECT_EQ(c.number, CTuplet::RecognizeNumber(found, p.reader, p.routines.m_rle, p.page, p.arches().GetParams(),
                                                 CRect(100, 100, 120, 120), true, nullptr))
        << c.signLeft;
  }
}
