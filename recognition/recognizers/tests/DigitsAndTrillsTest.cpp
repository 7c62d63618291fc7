// Single digits and trills among the leftover rectangles of a drawn page
// (one stave, line distance 20, top line at row 220): the size, position and
// text-line tests of a digit, the library's answer turned into a digit; the
// trill's refusals before any fill, the "t" grown and joined with its "r"
// and the r's head, the ink tests, and the library's answer on the grown
// rectangle.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

#include "recognition/localizers/tests/SymbolPage.h"
#include "recognition/ocr/CLineInfo.h"
#include "recognition/recognizers/CLocSingleDigits.h"
#include "recognition/recognizers/FloodFill.h"
#include "recognition/recognizers/TrillRecognizer.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"
#include "varnok/tests/BiasedLibrary.h"
#include "varnok/tests/VarnokTestUtil.h"

namespace {

// The drawn page as the library's black-and-white image (ink 0).
std::shared_ptr<varnok::Image> LibraryImage(const InkPage& p) {
  auto image = std::make_shared<varnok::Image>(p.w, p.h, varnok::Image::Grayscale8);
  image->fill(0xFFFFFFFFu);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if (p.Get(x, y)) *image->data(x, y, 0) = 0;
  return image;
}

using varnok::BiasedLibrary;

CLineResults TextLine(std::initializer_list<std::pair<const char*, CRect>> words) {
  CLineResults line;
  for (const auto& [text, rect] : words) {
    COCRInfo w;
    w.Recognized = text;
    w.Rect = rect;
    w.Group = 1;
    line.words.push_back(w);
  }
  return line;
}

// "tr" over the stave: the t's stem, bar and foot, the r's stem and, apart
// from it, the r's head. Its box: x 96 to 124, rows 140 to 166.
void DrawTrill(SymbolPage& p) {
  p.image.Fill(100, 140, 104, 167);
  p.image.Fill(96, 147, 110, 150);
  p.image.Fill(104, 163, 108, 167);
  p.image.Fill(112, 150, 116, 167);
  p.image.Fill(118, 148, 125, 154);
}

// The engraver's sign: the t's bar drawn as a thin loop out to the left of
// its stem, the bar on to the r, the r's arm and head below the t's top. Its
// box: x 102 to 150, rows 120 to 164.
void DrawEngravedTrill(SymbolPage& p) {
  p.Oval(102, 140, 0, 0, 1.0, 0.55, 0.8, 0.35);  // the loop, 20 by 11
  p.image.Fill(118, 120, 125, 164);             // the t's stem
  p.image.Fill(125, 140, 130, 143);             // the bar on to the r
  p.image.Fill(130, 138, 136, 164);             // the r's stem
  p.image.Fill(136, 136, 146, 141);             // its arm
  p.Oval(142, 134, 0, 0, 0.4, 0.4);             // its head, 8 by 8
}

// A letter "r" of sung words: serifs at the stem's top and foot, the arm
// and its drop at the top right. Its box: x 300 to 322, rows 150 to 174.
void DrawLyricR(SymbolPage& p) {
  p.image.Fill(303, 150, 308, 174);
  p.image.Fill(300, 150, 309, 153);
  p.image.Fill(300, 171, 312, 174);
  p.image.Fill(308, 152, 318, 157);
  p.Oval(314, 150, 0, 0, 0.4, 0.4);
}

}  // namespace

TEST(SingleDigitsTest, SizePositionAndText) {
  SymbolPage p(20);
  p.Load();
  CLocSingleDigits digits(p.page);
  struct Size {
    int w, h;
    bool ok;
  };
  const Size sizes[] = {{5, 15, true},  {4, 15, false}, {26, 32, true}, {27, 32, false},
                        {10, 14, false}, {10, 33, false}, {16, 15, false}};
  for (const Size& s : sizes)
    EXPECT_EQ(digits.TestDimensions(varnok::Rect(300, 150, s.w, s.h), p.params()), s.ok) << s.w << " x " << s.h;

  // A clef of the stave [200, 240) shares column 239 with a digit from 239;
  // one of another stave does not count.
  CRect clef(200, 220, 240, 300);
  p.page.m_mgrClef.Add(0, clef, 1);
  CRect other(300, 500, 340, 560);
  p.page.m_mgrClef.Add(1, other, 1);
  EXPECT_FALSE(digits.TestPosition(varnok::Rect(239, 180, 10, 16), 0));
  EXPECT_TRUE(digits.TestPosition(varnok::Rect(240, 180, 10, 16), 0));
  EXPECT_TRUE(digits.TestPosition(varnok::Rect(310, 180, 10, 16), 0));

  // A digit rectangle of 10 x 20 at (400, 150) against one recognised word.
  const varnok::Rect digit(400, 150, 10, 20);
  struct Word {
    const char* text;
    CRect rect;
    bool onText;
  };
  const Word words[] = {
      {"3", CRect(400, 150, 410, 170), false},      // a triplet's "3" never blocks
      {"Allegro", CRect(380, 150, 420, 170), true},  // a word over all of it
      {"Allegro", CRect(403, 150, 440, 170), false},  // over 70 % of it
      {"Allegro", CRect(402, 150, 440, 170), true},   // over 80 %
      {"35", CRect(400, 150, 410, 170), true},       // two characters beginning with "3"
      {"ab", CRect(400, 150, 410, 170), false},      // two characters otherwise
      {"*bcd", CRect(400, 150, 410, 170), false},    // rejected
      {"~ab", CRect(400, 150, 410, 170), false},
      {"~abc", CRect(400, 150, 410, 170), true},
  };
  for (const Word& w : words) {
    std::list<CLineResults> lines{TextLine({{w.text, w.rect}})};
    digits.SetTextLines(&lines);
    EXPECT_EQ(digits.IsOnTextLine(digit), w.onText) << w.text << " from " << w.rect.left;
  }
  digits.SetTextLines(nullptr);
  EXPECT_TRUE(digits.IsOnTextLine(digit)) << "without text recognition every rectangle counts as text";
}

TEST(SingleDigitsTest, TheNetworkNamesTheDigit) {
  SymbolPage p(20);
  p.image.Fill(400, 150, 408, 168);
  p.Load();
  const std::list<CLineResults> noText;
  struct Case {
    const char* what;
    unsigned winner;  // of the network's six outputs: 1 to 5, then none
    int stave;
    bool text;
    int digit;  // 0: none found
  };
  const Case cases[] = {
      {"output 3 is the digit 3", 2, 0, true, 3},
      {"output 1 is the digit 1", 0, 0, true, 1},
      {"the network's no-symbol output", 5, 0, true, 0},
      {"a negative stave", 2, -1, true, 0},
      {"a stave beyond the page's", 2, 1, true, 0},
      {"a page without text recognition", 2, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BiasedLibrary library("SingleDigitsNet", 6, c.winner, LibraryImage(p.image));
    p.page.SetVarnok(&library.facade);
    CLocSingleDigits digits(p.page, c.text ? &noText : nullptr);
    const varnok::Rect r(400, 150, 8, 18);
    EXPECT_EQ(digits.Recognize(r, c.stave, p.params()), c.digit != 0);
    if (c.digit != 0) {
      ASSERT_EQ(digits.GetDigits().size(), 1u);
      EXPECT_EQ(digits.GetDigits()[0].digit, c.digit);
      EXPECT_EQ(digits.GetDigits()[0].rect, r);
      digits.Clear();
      EXPECT_TRUE(digits.GetDigits().empty());
    } else {
      EXPECT_TRUE(digits.GetDigits().empty());
    }
    p.page.SetVarnok(nullptr);
  }
  // Without networks nothing is a digit.
  varnok::Varnok bare;
  p.page.SetVarnok(&bare);
  CLocSingleDigits digits(p.page, &noText);
  EXPECT_FALSE(digits.Recognize(varnok::Rect(400, 150, 8, 18), 0, p.params()));
  p.page.SetVarnok(nullptr);
}

TEST(TrillTest, DrawnTrillIsGrownJoinedAndAsked) {
  SymbolPage p(20);
  DrawTrill(p);
  p.Load();
  auto image = LibraryImage(p.image);
  orkenna::FloodFill fill(*image);
  // The leftover rectangle holds only the t's stem and foot.
  const varnok::Rect leftover(99, 150, 10, 17);
  struct Case {
    unsigned winner;
    int type;
  };
  for (const Case c : {Case{0, 201}, Case{1, 171}}) {
    BiasedLibrary library("TrillNet", 2, c.winner, image);
    p.page.SetVarnok(&library.facade);
    TrillRecognizer trill(p.page, fill, *image);
    const varnok::SymbolData found = trill.Recognize(leftover);
    EXPECT_EQ(int(found.type), c.type);
    EXPECT_EQ(found.rect, varnok::Rect(96, 140, 29, 27));
    EXPECT_EQ(fill.sizeLimit, CSize(0, 0)) << "the shared fill's limit is set back";
    p.page.SetVarnok(nullptr);
  }
  TrillRecognizer trill(p.page, fill, *image);
  EXPECT_EQ(int(trill.Recognize(leftover).type), 0) << "no library, no trill";
}

TEST(TrillTest, RefusedBeforeAnyFill) {
  SymbolPage p(20);
  DrawTrill(p);
  p.image.Fill(300, 330, 320, 360);  // ink below the stave
  p.Load();
  auto image = LibraryImage(p.image);
  BiasedLibrary library("TrillNet", 2, 0, image);
  p.page.SetVarnok(&library.facade);
  orkenna::FloodFill fill(*image);
  TrillRecognizer trill(p.page, fill, *image);
  struct Case {
    const char* what;
    varnok::Rect r;
  };
  const Case cases[] = {
      {"touching the top line", varnok::Rect(99, 150, 10, 71)},
      {"below the last stave", varnok::Rect(300, 330, 20, 30)},
      {"leaving the page", varnok::Rect(-5, 150, 10, 17)},
  };
  for (const Case& c : cases) EXPECT_EQ(int(trill.Recognize(c.r).type), 0) << c.what;
  EXPECT_EQ(int(trill.Recognize(varnok::Rect(99, 150, 10, 17)).type), 201);

  // A page without staves finds no trill (and asks for no stave).
  CRecogRoutines rr;
  ASSERT_TRUE(p.image.LoadImageOnly(rr));
  PageDescr* none = nullptr;
  CStaffCuts cuts(none);
  CLocPage bare(&rr.m_rle, &cuts, &rr);
  bare.SetVarnok(&library.facade);
  TrillRecognizer lonely(bare, fill, *image);
  EXPECT_EQ(int(lonely.Recognize(varnok::Rect(99, 150, 10, 17)).type), 0);
}

TEST(TrillTest, GrowingAndInkTests) {
  SymbolPage p(20);
  // A "t" taller than the fill's limit (5 * 20 + 1) / 2 = 50.
  p.image.Fill(50, 80, 54, 140);
  // A t 10 wide and 20 high at (300, 100); ink in the square right of it,
  // 5 rows down, 6 wide: (310, 105) to (316, 111).
  p.image.Fill(300, 100, 310, 120);
  p.image.Fill(311, 106, 315, 118);
  // A t with blank top-left quarter.
  p.image.Fill(420, 120, 440, 140);
  p.Load();
  auto image = LibraryImage(p.image);
  orkenna::FloodFill fill(*image);
  TrillRecognizer trill(p.page, fill, *image);

  const varnok::Rect tall = trill.ApplyFloodFill(varnok::Rect(49, 90, 8, 20), p.stave());
  EXPECT_EQ(tall, varnok::Rect()) << "outgrew the limit";
  EXPECT_FALSE(TrillRecognizer::IsHeightOk(tall, p.params()));

  varnok::Rect t(300, 100, 10, 20);
  trill.FindPotentialRLetter(t, p.params());
  EXPECT_EQ(t, varnok::Rect(300, 100, 15, 20)) << "the r found in the square beside the t";
  varnok::Rect shifted(300, 100, 10, 20);
  shifted.y -= 10;  // the square now lies at rows 95 to 100: no ink there
  trill.FindPotentialRLetter(shifted, p.params());
  EXPECT_EQ(shifted, varnok::Rect(300, 90, 10, 20));

  EXPECT_TRUE(trill.HasVeryWhiteLeftTopCorner(varnok::Rect(420, 120, 20, 20), p.params()));
  EXPECT_FALSE(trill.HasVeryWhiteLeftTopCorner(varnok::Rect(410, 110, 30, 30), p.params()))
      << "a blank top-left quarter";
}

// The sign as the engraver draws it is lighter in its left third (the
// loop) than in its right (the r): it is taken on the right third being
// no heavier than the middle. A letter of lyrics passes the shape tests
// too; the ink in its top-right quarter tells it from the sign, and the
// first or last letter of a word in a text line has a like letter on one
// side. The network (answering "trill" for anything here) is asked on the
// sign's box grown a twentieth on each side.
TEST(TrillTest, TheEngravedSignIsTakenAndALetterOfLyricsIsNot) {
  SymbolPage p(20);
  DrawEngravedTrill(p);
  DrawLyricR(p);
  p.Oval(324, 156, 0, 0, 1.1, 0.9, 0.5, 0.4);  // the "e" after the r, 22 by 18
  p.Load();
  auto image = LibraryImage(p.image);
  orkenna::FloodFill fill(*image);
  BiasedLibrary library("TrillNet", 2, 0, image);
  p.page.SetVarnok(&library.facade);
  TrillRecognizer trill(p.page, fill, *image);
  const CLocStaveParams& params = p.params();

  const varnok::Rect sign(102, 120, 48, 44);
  const varnok::Rect leftover(118, 125, 7, 30);  // the t's stem
  const varnok::SymbolData found = trill.Recognize(leftover);
  EXPECT_EQ(int(found.type), 201);
  EXPECT_EQ(found.rect, sign);
  EXPECT_EQ(trill.CreateRectForNet(sign), varnok::Rect(100, 118, 52, 48));
  EXPECT_TRUE(trill.IsLastVerticalThirdLeastBlack(sign, params));
  EXPECT_TRUE(trill.IsRightTopCornerVeryWhite(sign, params));

  // The r passes every other test of the sign's shape.
  const varnok::Rect r(300, 150, 22, 24);
  EXPECT_TRUE(TrillRecognizer::IsHeightOk(r, params));
  EXPECT_TRUE(TrillRecognizer::AreFinalDimensionsOk(r, params));
  EXPECT_TRUE(trill.IsLeftHalfMoreBlackThanRight(r, params));
  EXPECT_TRUE(trill.IsLastHorizontalThirdNotMostBlack(r, params));
  EXPECT_TRUE(trill.IsLastVerticalThirdLeastBlack(r, params));
  EXPECT_TRUE(trill.HasVeryWhiteLeftTopCorner(r, params));
  EXPECT_FALSE(trill.IsRightTopCornerVeryWhite(r, params));
  EXPECT_EQ(int(trill.Recognize(varnok::Rect(303, 160, 5, 10)).type), 0) << "the r of the lyrics";

  // In a line of text: the r, first letter of its word, has the e on its
  // right only; the sign has nothing beside it.
  std::list<CLineResults> lines{TextLine({{"re", CRect(298, 148, 348, 176)}, {"tr", CRect(100, 118, 152, 166)}})};
  TrillRecognizer reading(p.page, fill, *image, &lines);
  EXPECT_TRUE(reading.IsTextLine(r, params));
  EXPECT_FALSE(reading.IsTextLine(sign, params));
  EXPECT_EQ(int(reading.Recognize(leftover).type), 201);
  p.page.SetVarnok(nullptr);
}
