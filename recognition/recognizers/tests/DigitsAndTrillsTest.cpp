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
