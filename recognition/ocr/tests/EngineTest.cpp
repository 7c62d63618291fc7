// The text engine: one blob (dots, dashes, size limits, umlauts, splitting,
// the order of the characters list), lines and words, and rendered text
// lines read with the committed tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "OcrTestUtil.h"
#include "SvmTestUtil.h"
#include "imaging/IMGSTRUCT.h"
#include "recognition/ocr/CBlobifier.h"
#include "recognition/ocr/CDocArea.h"
#include "recognition/ocr/CFeatures.h"
#include "recognition/ocr/CLineInfo.h"
#include "recognition/ocr/CNormalizedPictureInterface.h"
#include "recognition/ocr/COCR.h"

namespace {

struct Installed {
  explicit Installed(std::shared_ptr<SVMTrainedTree> t) { CSVMClassifier::InstallTable(t); }
  ~Installed() { CSVMClassifier::InstallTable(nullptr); }
};

std::unique_ptr<CImage> Solid(int w, int h) {
  auto img = ocrtest::Blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img->SetAtXY(x, y, 1);
  return img;
}

COCRInfo Blob(int ink, int umlaut = -1) {
  COCRInfo info;
  info.countBlack = ink;
  info.Umlaut = umlaut;
  return info;
}

std::vector<std::string> Texts(const std::list<COCRInfo>& list) {
  std::vector<std::string> out;
  for (const COCRInfo& c : list) out.push_back(c.Recognized.GetString());
  return out;
}

// ------------------------------------------------------------ one blob

TEST(EngineBlobTest, ShapesAndSizeLimits) {
  // No classifier installed: whatever reaches it is rejected.
  struct Case {
    int w, h;
    double score;
    const char* recorded;
  } cases[] = {
      {5, 5, 0.25, "."},   // a solid square: the dot test
      {30, 4, 0.25, "-"},  // a flat bar: the dash test
      {30, 12, 0.0, "*"},  // too tall for the dash test: classified (and rejected)
      {351, 20, 0.0, "*"}, // too wide: rejected unread
      {20, 1, 0.0, "*"},   // one row: rejected unread
  };
  for (const Case& c : cases) {
    COCR engine;
    engine.SetImage(nullptr, 100, 200);
    auto img = Solid(c.w, c.h);
    COCRInfo info = Blob(c.w * c.h);
    EXPECT_DOUBLE_EQ(engine.Recognize(img.get(), CRect(0, 0, c.w, c.h), info, true), c.score) << c.w << "x" << c.h;
    ASSERT_EQ(engine.Characters().size(), 1u) << c.w << "x" << c.h;
    const COCRInfo& rec = engine.Characters().front();
    EXPECT_EQ(std::string(rec.Recognized.GetString()), c.recorded) << c.w << "x" << c.h;
    EXPECT_EQ(rec.Rect.left, 100);
    EXPECT_EQ(rec.Rect.top, 200);
    if (c.score == 0.0) {
      EXPECT_EQ(rec.Group, -1) << c.w << "x" << c.h;
    }
  }
  COCR engine;
  auto dot = Solid(5, 5);
  COCRInfo info = Blob(25);
  engine.Recognize(dot.get(), CRect(0, 0, 5, 5), info, true);
  COCRInfo part;
  ASSERT_TRUE(engine.GetFirstPart(part));
  EXPECT_EQ(std::string(part.Alternative.GetString()), ".");
  EXPECT_FALSE(engine.GetNextPart(part, false));
}

TEST(EngineBlobTest, UmlautDots) {
  struct Case {
    const char* leaf;
    int umlaut;
    double score;
    const char* recorded;  // null: nothing recorded
  } cases[] = {{"u", 3, 1.0, "\x9F"}, {"a", 3, 1.0, "\x8A"}, {"o", 3, 1.0, "\x9A"},
               {"e", 3, 1.0, "e"},    {"u", -1, 1.0, "u"},   {"u", 0, -1.0, nullptr}};
  auto img = ocrtest::FromRows({"..####..", ".#....#.", "#......#", "#......#", "#......#", "#......#",
                                "#......#", "#......#", "#......#", "#......#", "#......#", "#......#",
                                ".#....#.", "..####.."});
  for (const Case& c : cases) {
    Installed tree(ocrtest::FixedTree(c.leaf));
    COCR engine;
    COCRInfo info = Blob(36, c.umlaut);
    EXPECT_DOUBLE_EQ(engine.Recognize(img.get(), CRect(0, 0, 8, 14), info, true), c.score) << c.leaf << c.umlaut;
    if (!c.recorded) {
      EXPECT_TRUE(engine.Characters().empty());
      continue;
    }
    ASSERT_EQ(engine.Characters().size(), 1u);
    EXPECT_EQ(std::string(engine.Characters().front().Recognized.GetString()), c.recorded) << c.leaf << c.umlaut;
  }
}

// The tree's answer "e" for a bowl open in the middle and on the right is a
// "c" (the ball of a bold "c" almost closes it), its "f" for a stem with
// nothing wide at the top a "t" (one with no turn at its foot); an "e" with
// its bar, a closed bowl and an "f" with its arm keep the tree's answer.
// The small bold "c" (C059 Bold at 8 points) has its lower stroke curve in
// to the middle columns below the rows where an "e" has its bar.
TEST(EngineBlobTest, AnEWithoutItsBarIsACAndAnFWithoutItsArmIsAT) {
  const std::vector<std::string> c = {"..######..", ".##....##.", "##......##", "##........", "##........",
                                      "##........", "##........", "##........", "##......##", ".##....##.",
                                      "..######.."};
  const std::vector<std::string> boldC = {
      "......#######...", "....##########..", "...#####...####.", "..#####....#####", ".#####....######",
      ".#####.....#####", "######.....####.", "######..........", "######..........", "######..........",
      "######........##", ".######.......##", ".######......##.", "..#######..####.", "....##########..",
      "......######...."};
  const std::vector<std::string> e = {"..######..", ".##....##.", "##......##", "##......##", "##########",
                                      "##........", "##........", "##......##", ".##....##.", "..######.."};
  const std::vector<std::string> o = {"..######..", ".##....##.", "##......##", "##......##", "##......##",
                                      "##......##", "##......##", "##......##", ".##....##.", "..######.."};
  std::vector<std::string> t(14, "...##...."), f(14, "...##....");
  t[3] = f[3] = "#########";
  f[0] = "....####.";
  f[1] = "...##..##";
  struct Case {
    const std::vector<std::string>* rows;
    const char* leaf;
    const char* recorded;
  } cases[] = {{&c, "e", "c"}, {&boldC, "e", "c"}, {&e, "e", "e"}, {&o, "e", "e"}, {&c, "o", "o"},
               {&t, "f", "t"},  {&f, "f", "f"},     {&t, "l", "l"}};
  for (const Case& k : cases) {
    auto img = ocrtest::FromRows(*k.rows);
    Installed tree(ocrtest::FixedTree(k.leaf));
    COCR engine;
    COCRInfo info = Blob(40);
    const int w = static_cast<int>(k.rows->front().size()), h = static_cast<int>(k.rows->size());
    engine.Recognize(img.get(), CRect(0, 0, w, h), info, true);
    ASSERT_EQ(engine.Characters().size(), 1u) << k.leaf << " " << k.recorded;
    EXPECT_EQ(std::string(engine.Characters().front().Recognized.GetString()), k.recorded) << k.leaf;
  }
}

TEST(EngineBlobTest, CharactersWithTheSameLeftEdgeKeepTheirOrderOfArrival) {
  COCR engine;
  auto dot = Solid(5, 5);
  for (auto [left, top] : {std::pair{10, 0}, {10, 20}, {5, 40}, {10, 60}}) {
    COCRInfo info = Blob(25);
    engine.Recognize(dot.get(), CRect(left, top, left + 5, top + 5), info, false);
  }
  std::vector<std::pair<int, int>> got;
  for (const COCRInfo& c : engine.Characters()) got.push_back({c.Rect.left, c.Rect.top});
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{5, 40}, {10, 0}, {10, 20}, {10, 60}}));
}

TEST(EngineBlobTest, RejectedBlobIsSplitAtTheWhiteColumn) {
  // The tree answers "o"; the box of "o" takes only pictures whose feature
  // 0 (ten times height over width) lies from 36 to 50: the halves of a 30
  // x 60 blob cut at its white columns 17 and 18 (36 and 49), not the whole
  // (20).
  auto tree = ocrtest::FixedTree("o");
  int box = CSVMClassifier::BoxNumber(0, 'o');
  tree->limits[(2 * box) * CSVM::kFeatures] = 36;
  tree->limits[(2 * box + 1) * CSVM::kFeatures] = 50;
  Installed installed(tree);
  auto img = Solid(30, 60);
  for (int y = 0; y < 60; ++y) img->SetAtXY(17, y, 0), img->SetAtXY(18, y, 0);
  COCR engine;
  COCRInfo info = Blob(28 * 60);
  EXPECT_DOUBLE_EQ(engine.Recognize(img.get(), CRect(0, 0, 30, 60), info, true), 1.0);
  EXPECT_EQ(std::string(info.Recognized.GetString()), "*");
  ASSERT_EQ(engine.Characters().size(), 2u);
  EXPECT_EQ(Texts(engine.Characters()), (std::vector<std::string>{"o", "o"}));
  // The cut is the white column of the blob as it lies in the image.
  EXPECT_EQ(engine.Characters().front().Rect.right, 17);
  EXPECT_EQ(engine.Characters().back().Rect.left, 17);
  EXPECT_EQ(engine.Characters().back().Group, 1);
}

TEST(EngineBlobTest, ARejectedBlobIsReadAgainWithTheInkOfTheAreaInItsBox) {
  // A ring with a separate dot inside: the blob is the ring alone, the area
  // image holds both. The box of "o" takes exactly the features of ring and
  // dot together, so the ring alone is rejected and read again on the area.
  CImage area(60, 50);
  area.Erase(0);
  const CRect box(10, 10, 40, 40);
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (x < box.left + 4 || x >= box.right - 4 || y < box.top + 4 || y >= box.bottom - 4) area.SetAtXY(x, y, 1);
  CImage ring(box.Width(), box.Height());
  ring.Erase(0);
  int ringInk = 0;
  for (int y = 0; y < box.Height(); ++y)
    for (int x = 0; x < box.Width(); ++x)
      if (area.GetAtXY(box.left + x, box.top + y)) ring.SetAtXY(x, y, 1), ++ringInk;
  for (int y = 22; y < 28; ++y)
    for (int x = 22; x < 28; ++x) area.SetAtXY(x, y, 1);

  CRect r = box;
  CNormalizedPictureInterface picture;
  picture.SetImage(&area, r, box.left, box.top);
  CFeatures features;
  features.SetPictureInterface(&picture);
  features.CalculateFeatures(false);
  CVector whole(CFeatures::kCount);
  int w = 0, h = 0;
  features.CreateFeaturesVector(CFeatures::kCount, whole, w, h);
  auto tree = ocrtest::FixedTree("o");
  const int k = CSVMClassifier::BoxNumber(0, 'o');
  for (int f = 0; f < CSVM::kFeatures; ++f) {
    tree->limits[(2 * k) * CSVM::kFeatures + f] = static_cast<int>(whole.GetA(f));
    tree->limits[(2 * k + 1) * CSVM::kFeatures + f] = static_cast<int>(whole.GetA(f));
  }
  Installed installed(tree);

  for (bool withArea : {false, true}) {
    COCR engine;
    engine.SetImage(withArea ? &area : nullptr, 0, 0);
    COCRInfo info = Blob(ringInk);
    engine.Recognize(&ring, box, info, false);
    ASSERT_EQ(1u, engine.Characters().size()) << withArea;
    const COCRInfo& got = engine.Characters().front();
    EXPECT_STREQ(withArea ? "o" : "*", got.Recognized.GetString()) << withArea;
    if (withArea) {
      EXPECT_EQ(3, got.Group);
      EXPECT_EQ(ringInk + 36, got.countBlack);
    }
  }
}

TEST(EngineBlobTest, SplitVerticalReadsTheTwoPartsAboveAndBelowAnEmptyBand) {
  Installed installed(ocrtest::FixedTree("o"));
  struct Case {
    const char* name;
    std::vector<CRect> ink;  // in a 20 x 50 box
    double score;
    size_t parts;  // pieces kept
  } cases[] = {
      {"two blocks with an empty band between", {CRect(0, 0, 20, 20), CRect(0, 30, 20, 50)}, 1.0, 2},
      {"one block: no band", {CRect(0, 0, 20, 50)}, 0.0, 0},
      {"a part above a quarter of the lower's height", {CRect(8, 0, 12, 4), CRect(0, 12, 20, 50)}, 0.0, 0},
  };
  for (const Case& c : cases) {
    CImage img(20, 50);
    img.Erase(0);
    for (const CRect& r : c.ink)
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) img.SetAtXY(x, y, 1);
    CRect box(0, 0, 20, 50);
    CNormalizedPictureInterface picture;
    picture.SetImage(&img, box, 0, 0);
    CFeatures features;
    features.SetPictureInterface(&picture);
    features.CalculateFeatures(false);
    COCR engine;
    COCRInfo info = Blob(0);
    int count = 0;
    EXPECT_DOUBLE_EQ(c.score, engine.SplitVertical(features, box, &img, info, count, 0, 0)) << c.name;
    ASSERT_EQ(c.parts, static_cast<size_t>(engine.GetPartsSize())) << c.name;
    std::vector<CRect> parts;
    for (COCRInfo part; parts.empty() ? engine.GetFirstPart(part) : engine.GetNextPart(part, false);)
      parts.push_back(part.Rect);
    if (c.parts == 2) {
      EXPECT_EQ(CRect(0, 0, 20, 20), parts[0]) << c.name;  // trimmed to its ink
      EXPECT_EQ(CRect(0, 30, 20, 50), parts[1]) << c.name;
    }
  }
}

TEST(EngineBlobTest, CodeResultGivesTheClassCodeOfAPrintedText) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "*"}, {"*", "n"}, {"*x", "n"}, {".", "sd"}, {",", "sc"}, {"/", "ss"}, {"%", "sf"}, {"a", "a"}, {"Ab", "Ab"}};
  for (const auto& [text, code] : cases) {
    CString s = text;
    const CString copy = COCR::CodeResult(s);
    EXPECT_STREQ(code, s.GetString()) << text;
    EXPECT_STREQ(code, copy.GetString()) << text;
  }
}

// ------------------------------------------------------------ lines and words

COCRInfo Char(const char* text, int left, int top, int w, int h, int group = 1) {
  COCRInfo c;
  c.Recognized = text;
  c.Rect = CRect(left, top, left + w, top + h);
  c.Group = group;
  return c;
}

// The characters of one word: touching 20 x 30 letters on base 130.
std::list<COCRInfo> Word(const std::string& text, int left) {
  std::list<COCRInfo> chars;
  for (char ch : text) {
    chars.push_back(Char(std::string(1, ch).c_str(), left, 100, 20, 30));
    left += 20;
  }
  return chars;
}

// The line the engine keeps of one word of characters side by side.
std::string KeptWord(const char* text) {
  COCR engine;
  engine.Characters() = Word(text, 10);
  engine.PostRecognition();
  if (engine.LineResults().size() != 1) return "(" + std::to_string(engine.LineResults().size()) + " lines)";
  return std::string(engine.LineResults().front().getLineText().GetString());
}

// A zero the tree read as the letter o: in a word of digits and o alone, a
// capital O (an "o" of the digits' height) or a digit other than 1 makes it
// a number ("1O" is "10"); small o after ones alone may be the "l" of "lo".
TEST(EngineLinesTest, WordKeepingCorrectsDigitsAndCapitalI) {
  struct Case {
    const char* text;
    const char* kept;
  } cases[] = {{"1O", "10"}, {"1OO", "100"}, {"O1", "01"}, {"OO", "OO"}, {"2O", "20"},
               {"lll", "lll"}, {"lT", "IT"}, {"3l", "31"}, {"Ab", "Ab"}};
  for (const Case& c : cases) EXPECT_EQ(KeptWord(c.text), std::string(c.kept) + " ") << c.text;
  // After the word "Tan" (a capital 30 rows high, small letters 20 high),
  // digits 30 rows high beside an "o" of the small letters' height.
  struct SmallCase {
    const char* digits;
    const char* kept;
  } small[] = {{"2", "Tan 20"}, {"1", "Tan 1o"}, {"12", "Tan 120"}};
  for (const SmallCase& c : small) {
    COCR engine;
    engine.Characters() = {Char("T", 10, 100, 20, 30), Char("a", 30, 110, 20, 20), Char("n", 50, 110, 20, 20)};
    for (COCRInfo& d : Word(c.digits, 110)) engine.Characters().push_back(d);
    engine.Characters().push_back(Char("o", 110 + 20 * static_cast<int>(std::strlen(c.digits)), 110, 20, 20));
    engine.PostRecognition();
    ASSERT_EQ(1u, engine.LineResults().size()) << c.digits;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), std::string(c.kept) + " ")
        << c.digits;
  }
}

// The "l" of an oblique face is a plain slanted stroke the tree reads as
// "/"; beside small letters it is an "l" ("A//egro" is "Allegro"), between
// digits or before a capital a slash.
TEST(EngineLinesTest, SlashesBesideSmallLettersAreTheLOfAnObliqueFace) {
  struct Case {
    const char* text;
    const char* kept;
  } cases[] = {{"C/ara", "Clara"}, {"Ha//e", "Halle"}, {"/ight", "light"}, {"a/", "al"},
               {"3/4", "3/4"},     {"C/G", "C/G"},     {"Am/G", "Am/G"}};
  for (const Case& c : cases) EXPECT_EQ(KeptWord(c.text), std::string(c.kept) + " ") << c.text;
}

// Some faces' "l" the tree reads as the digit "1": in a word with no other
// digit, ones after a letter and before a small letter, or after a small
// letter at the word's end or before its full stop, are the word's "l".
TEST(EngineLinesTest, OnesBesideSmallLettersAreTheLOfTheirWord) {
  struct Case {
    const char* text;
    const char* kept;
  } cases[] = {{"s1owly", "slowly"}, {"ra11", "rall"}, {"a1", "al"}, {"C1ara", "Clara"}, {"1st", "1st"},
               {"21st", "21st"},     {"a19na", "a19na"}, {"C1", "C1"}, {"11", "11"}};
  for (const Case& c : cases) EXPECT_EQ(KeptWord(c.text), std::string(c.kept) + " ") << c.text;
}

// The sans-serif "l" and "I" are one stroke, and the tree reads grey ones
// "I": between two small letters the capital is the word's "l"; at the
// word's start, after a capital or at the word's end it stays.
TEST(EngineLinesTest, CapitalIBetweenSmallLettersIsTheLOfItsWord) {
  struct Case {
    const char* text;
    const char* kept;
  } cases[] = {{"moIto", "molto"}, {"EmiIy", "Emily"}, {"tranquiIIo", "tranquillo"}, {"Ich", "Ich"},
               {"AIDA", "AIDA"},   {"KIang", "KIang"}, {"yIII", "yIII"},             {"angeI", "angeI"}};
  for (const Case& c : cases) EXPECT_EQ(KeptWord(c.text), std::string(c.kept) + " ") << c.text;
}

TEST(EngineLinesTest, AStrokeOfTheSmallLettersHeightIsAnIWithoutItsDot) {
  // "Himmel" with the dot of the i lost: capitals and ascenders 30 high,
  // small letters 20, all on base 130.
  struct Case {
    const char* stroke;
    int height;
    const char* kept;
  } cases[] = {{"l", 20, "Himmel "}, {"I", 21, "Himmel "}, {"l", 30, "Hlmmel "}, {"l", 25, "Hlmmel "}};
  for (const Case& c : cases) {
    COCR engine;
    engine.Characters() = {Char("H", 10, 100, 20, 30), Char(c.stroke, 30, 130 - c.height, 5, c.height),
                           Char("m", 35, 110, 20, 20),  Char("m", 55, 110, 20, 20),
                           Char("e", 75, 110, 18, 20),  Char("l", 93, 100, 5, 30)};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.stroke << c.height;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), c.kept) << c.stroke << c.height;
  }
  // A line whose letters are all of one height shows no ascenders: its
  // strokes are left as read.
  COCR flat;
  flat.Characters() = Word("mel", 10);
  flat.PostRecognition();
  ASSERT_EQ(flat.LineResults().size(), 1u);
  EXPECT_EQ(std::string(flat.LineResults().front().getLineText().GetString()), "mel ");
}

// The one-storey "a" that the tree reads "d" has no ascender: a "d" of the
// small letters' height in a line that shows ascenders is an "a".
TEST(EngineLinesTest, ADOfTheSmallLettersHeightIsAOneStoreyA) {
  struct Case {
    int height;
    const char* kept;
  } cases[] = {{20, "Hande "}, {21, "Hande "}, {30, "Hdnde "}, {25, "Hdnde "}};
  for (const Case& c : cases) {
    COCR engine;
    engine.Characters() = {Char("H", 10, 100, 20, 30), Char("d", 30, 130 - c.height, 18, c.height),
                           Char("n", 48, 110, 20, 20), Char("d", 68, 100, 18, 30), Char("e", 86, 110, 18, 20)};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.height;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), c.kept) << c.height;
  }
}

// A movement's number ("II.", "IV.") whose sans-serif strokes the tree
// reads "l" or, oblique, "/": a word of at most four strokes, "V" and "X"
// with a full stop has its strokes read "I". A run of strokes without the
// stop, or beside other letters or digits, is left to the other rules.
TEST(EngineLinesTest, StrokesOfARomanNumberWithItsFullStopAreCapitalI) {
  struct Case {
    const char* text;
    const char* kept;
  } cases[] = {{"lll.", "Op III. "}, {"ll.", "Op II. "}, {"//.", "Op II. "},  {"/.", "Op I. "},
               {"Vll.", "Op VII. "}, {"lX.", "Op IX. "},  {"lll", "Op lll "},   {"all.", "Op all. "},
               {"lllll.", "Op lllll. "}};
  for (const Case& c : cases) {
    // "Op" and, a word's gap to its right, the number: strokes 5 wide and
    // letters 18 wide side by side, 30 high on base 130, the stop 5 x 5.
    COCR engine;
    engine.Characters() = {Char("O", 10, 100, 18, 30), Char("p", 28, 110, 18, 28)};
    int left = 66;
    for (const char* t = c.text; *t; ++t) {
      const char ch[2] = {*t, 0};
      const bool narrow = *t == '.' || *t == 'l' || *t == '/';
      if (*t == '.')
        engine.Characters().push_back(Char(".", left, 125, 5, 5));
      else
        engine.Characters().push_back(Char(ch, left, *t == 'a' ? 110 : 100, narrow ? 5 : 18, *t == 'a' ? 20 : 30));
      left += narrow ? 5 : 18;
    }
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.text;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), c.kept) << c.text;
  }
}

// An apostrophe stands above the small letters: a "'" of their full height
// on the base line is an "r" (the thickened bold sans-serif one reads
// "'"); one of their height but raised, or a short one, stays.
TEST(EngineLinesTest, AnApostropheOfTheSmallLettersHeightOnTheBaseIsAnR) {
  struct Case {
    int top, height;
    const char* kept;
  } cases[] = {{110, 20, "Hered "}, {111, 19, "Hered "}, {100, 10, "He'ed "}, {104, 20, "He'ed "}};
  for (const Case& c : cases) {
    COCR engine;
    engine.Characters() = {Char("H", 10, 100, 20, 30), Char("e", 30, 110, 18, 20), Char("'", 48, c.top, 8, c.height),
                           Char("e", 56, 110, 18, 20), Char("d", 74, 100, 18, 30)};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.top << " " << c.height;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), c.kept)
        << c.top << " " << c.height;
  }
}

// A rejected character of a letter's width that hangs below the base line
// is the small letter with a descender the tree named: "g" or "A" (no
// capital descends) a "g", "y" or "Y" a "y". Any other name, or the same
// names on the base line, keep their marks ("$", "^"). Named "j" it is an
// "i" on the base line (the same stem and dot without the descender), and
// keeps its mark below it; so named "i". Named "L" and narrower than five
// twelfths of its height (12 of 30 columns) it is the slanted "l" of an
// oblique face, which has no foot; 13 columns wide it keeps its mark.
TEST(EngineLinesTest, ARejectedCharacterBelowTheBaseIsTheDescendingLetterTheTreeNamed) {
  struct Case {
    const char* name;
    int top;
    const char* kept;
    int width;
  } cases[] = {{"_A", 110, "Heg ", 18}, {"g", 110, "Heg ", 18},  {"_Y", 110, "Hey ", 18}, {"y", 110, "Hey ", 18},
               {"_Q", 110, "He$ ", 18}, {"_A", 100, "He^ ", 18}, {"p", 110, "He$ ", 18}, {"j", 100, "Hei ", 18},
               {"j", 110, "He$ ", 18},  {"i", 100, "Hei ", 18},  {"i", 110, "He$ ", 18}, {"_L", 100, "Hel ", 12},
               {"_L", 100, "He^ ", 13}};
  for (const Case& c : cases) {
    COCR engine;
    COCRInfo rejected = Char("*", 48, c.top, c.width, 30, -1);
    rejected.Alternative = c.name;
    engine.Characters() = {Char("H", 10, 100, 20, 30), Char("e", 30, 110, 18, 20), rejected};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.name << c.top;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), c.kept) << c.name << c.top;
  }
}

// A rejected character that no join took is read as the tree's near miss
// (one near decision reversed, its leaf accepting it): a narrow stem, a
// letter, one taller than wide however wide beside the line's narrow
// pieces. One hanging below the base line that the tree named a descending
// letter stays that letter, one with no near miss the mark of its width,
// and so does one as wide as two letters and wider than tall (letters that
// touch, a chord diagram's grid).
TEST(EngineLinesTest, ARejectedCharacterNoJoinTookIsItsNearMiss) {
  struct Case {
    const char* near;
    int top, width, height;
    const char* name;
    const char* kept;
  } cases[] = {{"i", 110, 8, 20, "", "Hei "},      {"n", 110, 18, 20, "", "Hen "}, {"h", 94, 34, 36, "", "Heh "},
               {"m", 110, 40, 20, "", "He* "},     {"n", 118, 18, 20, "_A", "Heg "}, {"", 110, 18, 20, "", "He@ "},
               {"", 110, 8, 20, "", "He~ "}};
  for (const Case& c : cases) {
    COCR engine;
    COCRInfo x = Char("*", 48, c.top, c.width, c.height, -1);
    x.NearMiss = c.near;
    x.Alternative = c.name;
    engine.Characters() = {Char("H", 10, 100, 20, 30), Char("e", 30, 110, 18, 20), x};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.near << c.width;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), c.kept) << c.near << c.width;
  }
}

// A comma's tail reaches below the base line: a speck of a full stop's
// size read "," whose foot stands on the base line is the full stop; one
// reaching below it, or a stroke too tall for a stop, stays a comma.
TEST(EngineLinesTest, ACommaStandingOnTheBaseLineIsAFullStop) {
  struct Case {
    int top, w, h;
    const char* kept;
  } cases[] = {{124, 4, 6, "Op He. "}, {125, 5, 5, "Op He. "}, {126, 4, 6, "Op He, "}, {118, 4, 12, "Op He, "}};
  for (const Case& c : cases) {
    // Letters 2 columns apart, the words 20: the speck 2 columns after "e".
    COCR engine;
    engine.Characters() = {Char("O", 0, 100, 15, 30), Char("p", 17, 110, 15, 28), Char("H", 52, 100, 15, 30),
                           Char("e", 69, 110, 15, 20), Char(",", 86, c.top, c.w, c.h)};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.top;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), c.kept)
        << c.top << " " << c.w << "x" << c.h;
  }
}

// A "j" reaches below the base line: one the tree read that stands on the
// base line is the "i" (the stem of a thickened or rotated sans-serif "i"),
// one that hangs below it stays.
TEST(EngineLinesTest, AJStandingOnTheBaseLineIsAnI) {
  struct Case {
    int top;
    const char* kept;
  } cases[] = {{100, "Hei "}, {103, "Hei "}, {110, "Hej "}};
  for (const Case& c : cases) {
    COCR engine;
    engine.Characters() = {Char("H", 10, 100, 20, 30), Char("e", 30, 110, 18, 20), Char("j", 48, c.top, 6, 30)};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.top;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), c.kept) << c.top;
  }
}

// The tree sends the Gothic "h" to the leaf of "n", which rejects it: a
// rejected character named "n" that reaches the capitals' height and stands
// on the base line is the "h"; of the small letters' height, hanging below
// the base line, wider than four fifths of its height or named otherwise,
// it is not.
TEST(EngineLinesTest, ARejectedNOfTheCapitalsHeightIsAnH) {
  struct Case {
    const char* name;
    int top, w, h;
    const char* kept;
  } cases[] = {{"n", 100, 20, 30, "She "}, {"n", 100, 24, 30, "She "}, {"n", 110, 18, 20, "S@e "},
               {"n", 100, 26, 30, "S^e "}, {"n", 106, 20, 30, "S$e "}, {"d", 100, 20, 30, "S^e "}};
  for (const Case& c : cases) {
    // Touching letters on base 130, the small ones 20 high.
    COCR engine;
    COCRInfo rejected = Char("*", 30, c.top, c.w, c.h, -1);
    rejected.Alternative = c.name;
    engine.Characters() = {Char("S", 10, 100, 20, 30), rejected, Char("e", 30 + c.w, 110, 18, 20)};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.name << c.top;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), c.kept)
        << "\"" << c.name << "\" " << c.top << " " << c.w << "x" << c.h;
  }
}

// The arch of an "h" that lost the hairline from its stem, of the small
// letters' height, against the stem's right side, read "?" or rejected and
// named "#" by the tree, joins the stem as the "h"; at the capitals'
// height, two columns apart, named another or beside a stem no taller than
// itself, it stays apart.
TEST(EngineLinesTest, AnArchAgainstTheStemOfAnAscenderIsAnH) {
  struct Case {
    const char* text;
    const char* name;
    int left, top, h, stemH;
    bool joined;
  } cases[] = {{"*", "sh", 34, 110, 20, 30, true},  {"?", "", 34, 110, 20, 30, true},  {"?", "", 36, 110, 20, 30, true},
               {"?", "", 34, 100, 30, 30, false}, {"?", "", 38, 110, 20, 30, false}, {"*", "sn", 34, 110, 20, 30, false},
               {"?", "", 34, 110, 20, 20, false}};
  for (const Case& c : cases) {
    // Letters on base 130, the small ones 20 high; the stem at 30 to 36.
    COCR engine;
    COCRInfo arch = Char(c.text, c.left, c.top, 12, c.h, std::string(c.text) == "*" ? -1 : 1);
    arch.Alternative = c.name;
    engine.Characters() = {Char("S", 10, 100, 18, 30), Char("l", 30, 130 - c.stemH, 6, c.stemH), arch,
                           Char("e", c.left + 14, 110, 16, 20), Char("a", c.left + 32, 110, 16, 20)};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.text << c.name << c.left;
    std::string got = engine.LineResults().front().getLineText().GetString();
    got.erase(std::remove(got.begin(), got.end(), ' '), got.end());
    EXPECT_EQ(got == "Shea", c.joined) << got << " for \"" << c.text << "\" " << c.name << " at " << c.left << ","
                                        << c.top << " stem " << c.stemH;
  }
}

// The plain stroke of a "1" stands in a digit's cell, with paper on both
// sides: before a digit, or the tree's "o" for a zero, its gap counts less
// that paper, and a word of strokes and capital "O" is a number ("l O" and
// "l OO" for "10" and "100"). A round one that a letter follows close is
// the letter "O"; a stroke after a digit may be a numeral of its own.
TEST(EngineLinesTest, TheStrokeOfAOneJoinsTheDigitAfterItAcrossItsCell) {
  struct Case {
    std::vector<std::pair<const char*, int>> after;  // text and gap before it, after a stroke or a digit
    const char* first;
    const char* kept;
  } cases[] = {{{{"O", 14}}, "l", "Han 10 "},         {{{"O", 14}, {"O", 3}}, "l", "Han 100 "},
               {{{"6", 14}}, "l", "Han 16 "},         {{{"O", 14}, {"b", 3}}, "l", "Han l Ob "},
               {{{"I", 14}, {".", 3}}, "4", "Han 4 I. "}, {{{"O", 20}}, "l", "Han l O "}};
  for (const Case& c : cases) {
    // Letters 3 columns apart and 30 or 20 high on base 130, 20 between
    // words; the stroke 6 wide, a digit 24.
    COCR engine;
    std::list<COCRInfo> chars = {Char("H", 0, 100, 20, 30), Char("a", 23, 110, 18, 20), Char("n", 44, 110, 18, 20)};
    const bool stroke = std::string(c.first) == "l";
    chars.push_back(Char(c.first, 82, 100, stroke ? 6 : 24, 30));
    int right = chars.back().Rect.right;
    for (const auto& [text, gap] : c.after) {
      const std::string t = text;
      const int w = t == "I" ? 6 : t == "." ? 5 : 24;
      chars.push_back(t == "." ? Char(".", right + gap, 125, w, 5) : Char(text, right + gap, 100, w, 30));
      right = chars.back().Rect.right;
    }
    chars.push_back(Char("e", right + 20, 110, 18, 20));
    chars.push_back(Char("n", right + 41, 110, 18, 20));
    engine.Characters() = chars;
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.kept;
    std::string got = engine.LineResults().front().getLineText().GetString();
    EXPECT_EQ(got.substr(0, std::min(got.size(), std::string(c.kept).size())), c.kept) << got;
  }
}

// A rejected character starts no line: one before the line's first
// character, that the tree's near miss reads, as tall as an ascender, on
// the base line and a few columns apart, is the line's first letter
// ("froh", not "roh"); touching the first character, no taller than the
// line's letters, hanging below the base line or with no near miss it is
// left out as before.
TEST(EngineLinesTest, ARejectedLetterBeforeALinesFirstCharacterIsTheLinesToo) {
  struct Case {
    int right, top, h;
    const char* nearMiss;
    const char* kept;
  } cases[] = {{27, 100, 30, "f", "froh"}, {30, 100, 30, "f", "roh"}, {27, 105, 25, "f", "roh"},
               {27, 105, 30, "f", "roh"},  {27, 100, 30, "", "roh"}};
  for (const Case& c : cases) {
    // "roh" from column 30, on base 130, the small letters 20 high.
    COCR engine;
    COCRInfo start = Char("*", c.right - 8, c.top, 8, c.h, -1);
    start.Alternative = "t";
    start.NearMiss = c.nearMiss;
    engine.Characters() = {start, Char("r", 30, 110, 12, 20), Char("o", 44, 110, 18, 20), Char("h", 64, 100, 18, 30)};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.right << " " << c.h;
    std::string got = engine.LineResults().front().getLineText().GetString();
    got.erase(std::remove(got.begin(), got.end(), ' '), got.end());
    EXPECT_EQ(got, c.kept) << c.right << " " << c.top << " " << c.h << " \"" << c.nearMiss << "\"";
  }
}

// A line whose first character was a piece that the line stage joined into
// its letter (the upper ring of a "%", standing above the base line, taken
// into the "%" read again on the area) learns its base line again from the
// letters that stand on it: the stops the tree read as commas then stand on
// it and are full stops. Where the ring stands on the base line, nothing
// changes.
TEST(EngineLinesTest, ThePieceThatStartedALineDrawsNoBaseLineOnceJoined) {
  for (const int ringBottom : {114, 130}) {
    COCR engine;
    engine.Characters() = {Char("o", 10, ringBottom - 14, 12, 14), Char("%", 10, 100, 28, 30, 3),
                           Char("D", 60, 100, 20, 30), Char(",", 82, 125, 4, 5), Char("N", 110, 100, 20, 30),
                           Char("o", 132, 110, 18, 20), Char(",", 152, 125, 4, 5), Char("a", 180, 110, 18, 20),
                           Char("e", 200, 110, 18, 20), Char("n", 220, 110, 18, 20)};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << ringBottom;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), "% D. No. aen ") << ringBottom;
  }
}

// A rejected speck on the base line, about square and at most 0.3 of the
// letters' height, that the tree could not read or named a full stop, is a
// full stop; raised, named a letter or a mark, or long, it is dropped as
// before.
TEST(EngineLinesTest, ARejectedSpeckOnTheBaseIsAFullStop) {
  struct Case {
    const char* name;
    int top, w, h;
    const char* kept;
  } cases[] = {{"", 125, 5, 5, "Op He. "}, {".", 126, 4, 4, "Op He. "}, {"sd", 125, 5, 5, "Op He. "},
               {"", 118, 5, 5, "Op He "},  {"x", 125, 5, 5, "Op He "},  {"sa", 125, 5, 5, "Op He "},
               {"", 120, 4, 10, "Op He "}};
  for (const Case& c : cases) {
    // Letters 2 columns apart, the words 20: the speck 2 columns after "e".
    COCR engine;
    COCRInfo speck = Char("*", 86, c.top, c.w, c.h, -1);
    speck.Alternative = c.name;
    engine.Characters() = {Char("O", 0, 100, 15, 30), Char("p", 17, 110, 15, 28), Char("H", 52, 100, 15, 30),
                           Char("e", 69, 110, 15, 20), speck};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.name << c.top;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), c.kept)
        << "\"" << c.name << "\" " << c.top << " " << c.w << "x" << c.h;
  }
}

// The foot of an "L" makes it at least half as wide as it is tall: one
// narrower than five twelfths of its height is an "l" (30 high: 12 columns
// or fewer).
TEST(EngineLinesTest, AnLNarrowerThanFiveTwelfthsOfItsHeightIsAnL) {
  struct Case {
    int width;
    const char* kept;
  } cases[] = {{6, "Hall "}, {9, "Hall "}, {12, "Hall "}, {13, "HaLl "}, {18, "HaLl "}};
  for (const Case& c : cases) {
    COCR engine;
    engine.Characters() = {Char("H", 10, 100, 20, 30), Char("a", 30, 110, 18, 20), Char("L", 48, 100, c.width, 30),
                           Char("l", 48 + c.width, 100, 5, 30)};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.width;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), c.kept) << c.width;
  }
}

// A piece of a thinned letter that the tree reads as a letter of its own
// (the ball of a "c" read "x", the foot of a serif read "L") forms a
// cluster of the line's letter heights by itself, and the small letters
// then stand nearer the large one. The small letters 20 high on base 130
// stay small: by the mean heights of the capitals ("H", 30) and the small
// letters ("a", "e", "m", "n") where the line read both, and where it read
// no capital taller than them, by the small letters' height alone. A
// capital of the shape of its small letter stays a capital.
TEST(EngineLinesTest, APieceReadAsALetterLeavesTheSmallLettersSmall) {
  struct Case {
    const char* what;
    std::list<COCRInfo> chars;
    std::vector<std::string> kept;
  } cases[] = {
      {"capitals and small letters",
       {Char("H", 10, 100, 20, 30), Char("o", 32, 110, 18, 20), Char("r", 52, 110, 14, 20), Char("n", 68, 110, 18, 20),
        Char("c", 88, 110, 16, 20), Char("x", 98, 110, 8, 9), Char("a", 108, 110, 18, 20), Char("s", 128, 110, 16, 20)},
       {"H", "o", "r", "n", "c", "x", "a", "s"}},
      {"small letters and a piece read as a capital",
       {Char("s", 10, 110, 16, 20), Char("e", 28, 110, 18, 20), Char("v", 48, 110, 18, 20), Char("Y", 68, 110, 12, 20),
        Char("e", 82, 110, 18, 20), Char("n", 102, 110, 18, 20), Char("l", 122, 100, 6, 30), Char("L", 130, 122, 6, 8)},
       {"s", "e", "v", "Y", "e", "n", "l", "L"}},
      {"a capital o among them",
       {Char("H", 10, 100, 20, 30), Char("o", 32, 100, 28, 30), Char("m", 62, 110, 24, 20), Char("e", 88, 110, 18, 20),
        Char("x", 108, 110, 8, 9), Char("n", 118, 110, 18, 20)},
       {"H", "O", "m", "e", "x", "n"}},
  };
  for (Case& c : cases) {
    COCR engine;
    engine.Characters() = c.chars;
    engine.PostRecognition();
    EXPECT_EQ(Texts(engine.Characters()), c.kept) << c.what;
  }
}

// A full stop above the base line, or a speck too small for a letter, that
// the line's check turns into the rejected mark is dropped from its word as
// the rejected specks are: the ball of a thinned "c" broken off its bowl
// ("ac*cel"). A rejected mark of a letter's size stays for the dictionary.
TEST(EngineLinesTest, ASpeckTheLineRejectsIsDroppedFromItsWord) {
  struct Case {
    const char* what;
    COCRInfo speck;
    const char* kept;
  } cases[] = {
      {"full stop above the base", Char(".", 42, 110, 6, 6), "accel al "},
      {"speck too small for a letter", Char("x", 42, 112, 6, 6), "accel al "},
      {"full stop on the base", Char(".", 42, 124, 6, 6), "ac.cel al "},
      {"rejected letter", Char("*", 48, 110, 16, 20, -1), "ac@cel al "},
  };
  for (const Case& c : cases) {
    // Letters 2 columns apart, the next word 20 columns on.
    const int next = c.speck.Rect.right + 2;
    COCR engine;
    engine.Characters() = {Char("a", 10, 110, 18, 20),        Char("c", 30, 110, 16, 20),
                           c.speck,                           Char("c", next, 110, 16, 20),
                           Char("e", next + 18, 110, 18, 20), Char("l", next + 38, 100, 6, 30),
                           Char("a", next + 64, 110, 18, 20), Char("l", next + 84, 100, 6, 30)};
    engine.PostRecognition();
    ASSERT_EQ(engine.LineResults().size(), 1u) << c.what;
    EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), c.kept) << c.what;
  }
}

TEST(EngineLinesTest, LineMetricsAndResultsWriteTheirDiagnostics) {
  CLineInfo info;
  info.nLine = 2;
  info.littleGapWidth = 0.1;
  info.rcLine = CRect(10, 20, 110, 50);
  info.AnchorPoint = CPoint(10, 45);
  CString text;
  info.toString(text, 1);
  const std::string got = text.GetString();
  EXPECT_EQ(23, std::count(got.begin(), got.end(), '\n'));
  for (const char* line : {"\tnLine: 2\n", "\tlittleGapWidth: 0.10000000000000001\n", "\trcLine: [10 20 100 30]\n",
                           "\tAnchorPoint: [10 45]\n"})
    EXPECT_NE(std::string::npos, got.find(line)) << line;
  EXPECT_EQ(0u, got.find("\tnLine: "));

  CLineResults results;
  results.rect = CRect(10, 20, 110, 50);
  results.words = {Char("Fine", 10, 20, 40, 30), Char("al", 60, 20, 20, 30)};
  CString all;
  results.toString(all, 0);
  CString first, second;
  results.words.front().toString(first, 1);
  results.words.back().toString(second, 1);
  EXPECT_EQ(std::string("Rect: [10 20 100 30]\n") + first.GetString() + "\n" + second.GetString(), all.GetString());
}

TEST(EngineLinesTest, LinesWithoutLettersAreDropped) {
  COCR engine;
  engine.Characters() = Word("---", 10);
  for (COCRInfo& c : engine.Characters()) c.Rect = CRect(c.Rect.left, 110, c.Rect.right, 114);
  auto second = Word("Fine", 10);
  for (COCRInfo& c : second) c.Rect.OffsetRect(0, 100);
  engine.Characters().splice(engine.Characters().end(), second);
  engine.Characters().sort([](const COCRInfo& a, const COCRInfo& b) { return a.Rect.left < b.Rect.left; });
  engine.PostRecognition();
  ASSERT_EQ(engine.LineResults().size(), 1u);
  EXPECT_EQ(std::string(engine.LineResults().front().getLineText().GetString()), "Fine ");
}

// A piece of a broken letter read as a letter of its own, off the line's
// rows (the loop of a "g" hanging below the base line, the top of a "J"
// beside the ascender of a "d"), stays in the line without taking the
// line's rows along: the letters after it are still of the same line, in
// their order.
TEST(EngineLinesTest, APieceOffTheLinesRowsKeepsTheLettersAfterItInTheLine) {
  struct Case {
    const char* what;
    std::list<COCRInfo> chars;
  } cases[] = {
      {"loop below the base",
       {Char("A", 10, 100, 20, 30), Char("l", 30, 100, 6, 30), Char("l", 36, 100, 6, 30), Char("e", 42, 110, 18, 20),
        Char("c", 60, 122, 18, 18), Char("o", 61, 110, 16, 16), Char("r", 78, 110, 14, 20), Char("o", 92, 110, 18, 20)}},
      {"top beside an ascender",
       {Char("a", 10, 110, 18, 20), Char("d", 28, 100, 18, 30), Char("e", 46, 100, 10, 8), Char("o", 56, 110, 18, 20),
        Char("h", 74, 100, 18, 30), Char("n", 92, 110, 18, 20)}},
  };
  for (Case& c : cases) {
    COCR engine;
    engine.Characters() = c.chars;
    engine.PostRecognition();
    EXPECT_EQ(engine.Lines().size(), 1u) << c.what;
    std::vector<int> lefts, kept;
    for (const COCRInfo& x : c.chars) lefts.push_back(x.Rect.left);
    for (const COCRInfo& x : engine.Characters()) kept.push_back(x.Rect.left);
    EXPECT_EQ(kept, lefts) << c.what;
    EXPECT_EQ(engine.LineResults().size(), 1u) << c.what;
  }
}

// The lower loop of a "g" whose strokes broke hangs below the base line,
// under the letter's upper part, and fits no line's rows: a line made only
// of such pieces is dropped, and the line above keeps its letters. A small
// character under no descending letter, or one of the letters' height,
// still makes a line of its own.
TEST(EngineLinesTest, TheBrokenOffLoopOfADescenderStartsNoLineOfItsOwn) {
  struct Case {
    const char* what;
    COCRInfo below;
    size_t lines;
  } cases[] = {
      {"loop under the g", Char("K", 66, 132, 12, 9), 1},
      {"speck under no descender", Char("x", 12, 134, 10, 10), 2},
      {"letter of the line's height", Char("K", 66, 140, 20, 20), 2},
  };
  for (Case& c : cases) {
    std::list<COCRInfo> chars{Char("e", 10, 110, 18, 20), Char("v", 30, 110, 18, 20), Char("e", 50, 110, 18, 20),
                              c.below,
                              Char("g", 70, 110, 20, 32), Char("n", 92, 110, 18, 20)};
    chars.sort([](const COCRInfo& a, const COCRInfo& b) { return a.Rect.left < b.Rect.left; });
    COCR engine;
    engine.Characters() = chars;
    engine.PostRecognition();
    EXPECT_EQ(engine.Lines().size(), c.lines) << c.what;
    EXPECT_EQ(engine.LineResults().size(), c.lines) << c.what;
    std::string text;
    for (const CLineResults& line : engine.LineResults())
      for (char t : std::string(line.getLineText().GetString()))
        if (t != ' ') text += static_cast<char>(std::tolower(static_cast<unsigned char>(t)));
    EXPECT_EQ(text, c.lines == 2 ? "evegn" + std::string(1, std::tolower(c.below.Recognized.GetAt(0))) : "evegn")
        << c.what;
  }
}

TEST(EngineLinesTest, NearCharactersJoinAFarSmallOneStartsANewLine) {
  COCR engine;
  engine.Characters().push_back(Char("A", 10, 100, 20, 30));
  engine.Characters().push_back(Char("b", 33, 100, 20, 30));
  // 60 pixels on, a third of the height: a line of its own.
  engine.Characters().push_back(Char("x", 113, 120, 10, 10));
  engine.PostRecognition();
  std::vector<int> lines;
  for (const COCRInfo& c : engine.Characters()) lines.push_back(c.Line);
  EXPECT_EQ(lines, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(engine.Lines().size(), 2u);
  EXPECT_EQ(engine.GetYPos(1), 100);
  EXPECT_EQ(engine.GetYPos(3), -1);
  EXPECT_EQ(engine.CheckCharHeight(3), 0);
}

TEST(EngineLinesTest, WordsByGapsAndMarksByPosition) {
  COCR engine;
  // "Fine al", then a "." near the top of the line and a "-" on the base
  // line before an "x": letters 20 x 30 on base 130, 17 and 20 pixels
  // between words.
  auto chars = Word("Fine", 10);
  auto second = Word("al", 10 + 4 * 20 + 17);
  chars.splice(chars.end(), second);
  int end = chars.back().Rect.right;
  chars.push_back(Char(".", end + 20, 100, 5, 5));  // near the top of the line
  chars.push_back(Char("-", end + 45, 124, 12, 4));  // at the base line
  chars.push_back(Char("x", end + 60, 110, 20, 20));
  engine.Characters() = chars;
  engine.PostRecognition();
  ASSERT_EQ(engine.LineResults().size(), 1u);
  const CLineResults& line = engine.LineResults().front();
  // The period above the base line is rejected (and its word of no letter
  // dropped); the hyphen on it is an underscore.
  EXPECT_EQ(std::string(line.getLineText().GetString()), "Fine al _x ");
  EXPECT_EQ(line.words.size(), 3u);
  EXPECT_EQ(Texts(engine.Characters()), (std::vector<std::string>{"F", "i", "n", "e", "a", "l", "*", "_", "x"}));
  CRect all = line.getLineRect();
  EXPECT_EQ(all.left, 10);
  EXPECT_EQ(all.right, end + 80);
}

// A lyric syllable read with its extender line: the word keeps where its
// letters end, which the lyric reader anchors the syllable by; a word
// without one, or a line alone, keeps none.
TEST(EngineLinesTest, AWordReadWithItsExtenderKeepsWhereItsLettersEnd) {
  COCR engine;
  auto chars = Word("old", 10);
  // The extender on the base line from 72 to 200, then a word apart.
  chars.push_back(Char("-", 72, 127, 128, 3));
  auto next = Word("stone", 230);
  chars.splice(chars.end(), next);
  engine.Characters() = chars;
  engine.PostRecognition();
  ASSERT_EQ(engine.LineResults().size(), 1u);
  const CLineResults& line = engine.LineResults().front();
  EXPECT_EQ(std::string(line.getLineText().GetString()), "old_ stone ");
  ASSERT_EQ(line.words.size(), 2u);
  EXPECT_EQ(line.words.front().Rect.right, 200);
  EXPECT_EQ(line.words.front().LettersRight, 70);
  EXPECT_EQ(line.words.back().LettersRight, 0);
}

TEST(EngineLinesTest, StrokesTouchingTheAreaEdgesAreRejected) {
  COCR engine;
  engine.PostAreaRecognition(CRect(0, 100, 300, 200));
  engine.Characters() = {Char("l", 10, 98, 5, 30), Char("l", 30, 110, 5, 30), Char("a", 50, 102, 20, 20),
                         Char("-", 80, 190, 20, 8), Char(".", 110, 201, 5, 5)};
  engine.RemoveOnEdges();
  EXPECT_EQ(Texts(engine.Characters()), (std::vector<std::string>{"*", "l", "a", "*", "."}));
}

// ------------------------------------------------------------ rendered lines

int Distance(const std::string& a, const std::string& b) {
  std::vector<int> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      int up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// Reads one text line as the page's text stage hands it to the engine: the
// blobs of the strip, those that overlap in x joined into one character
// (the dots of i and j, the parts of ; : ! ? % =), each recognised on its
// own image, then lines and words.
std::string ReadLine(const CImage& page, int top, int bottom) {
  int w = page.GetWidth(), h = bottom - top;
  CImage strip(w, h);
  strip.Erase(0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) strip.SetAtXY(x, y, page.GetAtXY(x, top + y));
  CImage scratch(strip.GetImage());
  std::unique_ptr<std::vector<CBlob>> blobs(CBlobifier().Blobify(&scratch));
  struct Box {
    CRect r;
    int ink;
  };
  std::vector<Box> boxes;
  for (const CBlob& b : *blobs)
    boxes.push_back({CRect(b.position.x, b.position.y, b.position.x + b.width, b.position.y + b.height), b.inkCount});
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.r.left < b.r.left; });
  std::vector<Box> chars;
  for (const Box& b : boxes) {
    if (!chars.empty() && b.r.left < chars.back().r.right) {
      chars.back().r |= b.r;
      chars.back().ink += b.ink;
    } else {
      chars.push_back(b);
    }
  }
  COCR engine;
  engine.SetImage(&strip, 0, top);
  engine.InitLine();
  for (const Box& c : chars) {
    CImage own(c.r.Width(), c.r.Height());
    own.Erase(0);
    for (int y = 0; y < c.r.Height(); ++y)
      for (int x = 0; x < c.r.Width(); ++x) own.SetAtXY(x, y, strip.GetAtXY(c.r.left + x, c.r.top + y));
    COCRInfo info = Blob(c.ink);
    engine.Recognize(&own, c.r, info, true);
  }
  engine.PostAreaRecognition(CRect(0, 0, w, h));
  engine.PostRecognition();
  std::string text;
  for (const CLineResults& line : engine.LineResults()) text += line.getLineText().GetString();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(EngineRenderedTextTest, LinesReadWithTheCommittedTablesHoldTheirRecordedAccuracy) {
  std::string resources = std::string(ORKENNA_APP_DIR) + "/Resources/ocr/";
  std::string error;
  ASSERT_TRUE(CSVMClassifier::LoadTable((resources + CSVMClassifier::kFileName).c_str(),
                                        (resources + CSVMClassifier::kLimitsFileName).c_str(), error))
      << error;
  auto page = ocrtest::ReadPbm(ocrtest::DataPath("text-lines.pbm"));
  ASSERT_TRUE(page);
  std::ifstream in(ocrtest::DataPath("text-lines.txt"));
  // Per line, the share of its characters read right (1 - edit distance /
  // length) that the committed tables reached when they were made: every
  // line read exactly.
  const std::map<std::string, double> recorded = {
      {"Andante cantabile", 1.0}, {"Allegro ma non troppo", 1.0}, {"Menuet and Trio", 1.0}, {"Sonata No. 14", 1.0},
      {"Piano 2", 1.0}, {"Words by Mary Brown", 1.0}, {"rit. e dim.", 1.0}, {"Fine", 1.0}};
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int top, bottom;
    std::string font, text;
    f >> top >> bottom >> font;
    std::getline(f >> std::ws, text);
    std::string got = ReadLine(*page, top, bottom);
    double accuracy = 1.0 - static_cast<double>(Distance(got, text)) / text.size();
    ++lines;
    auto want = recorded.find(text);
    ASSERT_NE(want, recorded.end()) << text;
    EXPECT_GE(accuracy + 1e-9, want->second) << font << ": \"" << text << "\" read as \"" << got << "\"";
    std::printf("%-16s %-24s -> %-24s %.3f\n", font.c_str(), text.c_str(), got.c_str(), accuracy);
  }
  CSVMClassifier::InstallTable(nullptr);
  EXPECT_EQ(lines, static_cast<int>(recorded.size()));
}

// Reads one strip of a page as the page's text stage reads an area: the
// document area's blobs, dots and lines, each blob recognised, then the
// engine's lines and words.
std::string ReadArea(const CImage& page, int top, int bottom) {
  const int w = page.GetWidth(), h = bottom - top;
  auto* areaImage = new CImage(w, h);
  areaImage->Erase(0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (page.GetAtXY(x, top + y)) areaImage->SetAtXY(x, y, 1);
  CImage engineImage(areaImage->GetImage());
  CDocArea area;
  area.SetRectangles({CRect(0, 0, w, h)});
  area.SetImage(areaImage);
  area.OCR();
  COCR engine;
  engine.SetImage(&engineImage, 0, 0);
  engine.RecognizeAreaBlobs(area);
  engine.PostAreaRecognition(CRect(0, 0, w, h));
  engine.PostRecognition();
  engine.SetImage(nullptr, 0, 0);
  std::string text;
  for (const CLineResults& line : engine.LineResults()) {
    std::string t = line.getLineText().GetString();
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.empty()) continue;
    if (!text.empty()) text += ' ';
    text += t;
  }
  return text;
}

std::string WithoutSpaces(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// Reads the lines of a page of rendered text lines (heldout-lines,
// broken-lines) through the document area with the committed tables; the
// lines read, the characters of the truth and those read right (spaces left
// out).
struct ReadLines {
  std::vector<std::string> got;
  int characters = 0, right = 0;
};

ReadLines ReadFixtureLines(const std::string& name) {
  ReadLines out;
  std::string resources = std::string(ORKENNA_APP_DIR) + "/Resources/ocr/";
  std::string error;
  EXPECT_TRUE(CSVMClassifier::LoadTable((resources + CSVMClassifier::kFileName).c_str(),
                                        (resources + CSVMClassifier::kLimitsFileName).c_str(), error))
      << error;
  auto page = ocrtest::ReadPbm(ocrtest::DataPath(name + ".pbm"));
  EXPECT_TRUE(page);
  if (!page) {
    CSVMClassifier::InstallTable(nullptr);
    return out;
  }
  std::ifstream in(ocrtest::DataPath(name + ".txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int top, bottom, points;
    std::string face, text;
    f >> top >> bottom >> face >> points;
    std::getline(f >> std::ws, text);
    out.got.push_back(ReadArea(*page, top, bottom));
    const std::string want = WithoutSpaces(text);
    out.characters += static_cast<int>(want.size());
    out.right += static_cast<int>(want.size()) - Distance(WithoutSpaces(out.got.back()), want);
    std::printf("%-26s %-40s -> %s\n", face.c_str(), text.c_str(), out.got.back().c_str());
  }
  CSVMClassifier::InstallTable(nullptr);
  return out;
}

// Lines in ten faces of fonts that training never saw, at 10 points and
// 300 dpi, read through the document area: the characters read right (edit
// distance to the truth, spaces left out) may not fall below the figure
// the committed tables and engine reached. The "r" of "Guitar", which the
// tree rejects whole and names "r", is cut into a rejected piece and an "a"
// ("Guita@a", 210 right) unless the blob keeps the letter the tree named;
// the "l" of the oblique "Emily", read "/", is one more (212 without), and
// the Gothic "t" of "Alto" and "with", read "f" by the tree, two more (213);
// the "g" of "Hughes", rejected and named "A" by the tree, which the line
// stage reads as the "g" it is by its descender, one more (216; 215 with
// the mark "$" in its place). The "p" of "espressivo" and the Gothic "h" of
// "with", which the tree rejects, read by its near miss (the "p" had been
// merged with the "r" after it, "espessivo"), two more (218). A word whose
// rejected letter no near miss reads takes the letter of the line read again
// with its strokes grown by a pixel where that reading fills the mark. The
// oblique "h" of "brother", whose arch lost the hairline from its stem and
// was rejected beside it ("brotl@er"), joins its stem (220).
TEST(EngineRenderedTextTest, LinesInFacesTrainingNeverSawHoldTheirRecordedAccuracy) {
  const int kRecordedCharacters = 220, kRecordedRight = 220;  // 100 %
  const ReadLines read = ReadFixtureLines("heldout-lines");
  std::printf("%d of %d characters right (%.2f %%)\n", read.right, read.characters,
              100.0 * read.right / std::max(read.characters, 1));
  EXPECT_EQ(10u, read.got.size());
  EXPECT_EQ(kRecordedCharacters, read.characters);
  EXPECT_GE(read.right, kRecordedRight);
}

// Fixture lines of each of the line stage's readings, read with the
// committed tables: the characters read right may not fall below what the
// reading gives (each figure without it in the row's note), and the words it
// mends must come back. A check with whole set is the line's whole text.
TEST(EngineRenderedTextTest, FixtureLinesKeepWhatEachOfTheLineStagesReadingsMends) {
  struct Check {
    size_t line;
    const char* text;
    bool whole;
  };
  struct Case {
    const char* fixture;
    size_t lines;
    int characters;  // of the lines' truth, spaces left out
    int right;
    std::vector<Check> checks;
    bool noDescenderMark;  // no "$" left in any line
  };
  const std::vector<Case> cases = {
      // Thinned scan-like lines (blur and a low threshold) in faces training
      // never saw, whose serif hairlines break: an "o" falls into "(" and
      // ")", an "r" into its stem and a dash, an "m" into five pieces. The
      // pieces that lie side by side join again when their union reads as
      // one letter none of them read; apart they read "C()nce) t()" and
      // "tei-)-)po" (44 of 82 right; 75 joined). The first stem of each "m"
      // of the 24-point line, whose hairline broke off it, stands apart
      // from the rest of its letter ("inountain", "Truinpet"); it joins the
      // rest as the stroke of the small letters' height it is (79). With
      // the near miss of every rejected character, the second reading of broken
      // lines and the shapes of the clean lines: 81.
      {"broken-lines", 3, 82, 81, {{0, "Concerto", false}, {0, "mother", false}, {1, "tempo", false}, {2, "mountain arran", false}, {2, "Trumpet", false}}, false},
      // Clean oblique lines whose one-storey "a" the tree rejects whole.
      // Named "d", the Nimbus Roman one is cut into its strokes "l", "(" and
      // "l" or "i"; the blob keeps the letter it was named, which the line
      // stage reads as the "a" of the small letters' height ("l(irrl(inged
      // IV Cl,(irinet Grl(ice l(il" and "rit. l(iniml(ito in" when the cut's
      // strokes stood: 17 of 39 right, 38 with the letter kept). Named "a",
      // the C059 one is cut into a bowl and a stem, "c" and "t" ("Pctr^er -
      // Tctylor ctnd trctnquillo", 54 of 65 right; 62 kept), and keeps its
      // name too; so does the upright round one of a Gothic face, cut into
      // its bowl and a stem with the arcs of the bowl's right half, "c" and
      // "2" ("Frc2nz": 17 of 18 right, 18 kept). The bars of the "=" of
      // "Parker = Taylor", two blobs read as dashes, join as the sign (81).
      // The rejected "k" of "Par^er" is read where the line read again
      // with its strokes grown reads a letter in place of the mark (82).
      {"stroke-lines", 4, 83, 82, {{0, "arranged", false}, {0, "Clarinet Grace al", false}, {1, "animato", false}, {2, "Parker = Taylor and tranquillo", false}, {3, "Abend ist Words Franz", true}}, false},
      // A thinned and a noisy line whose letters broke into a letter and a
      // rejected piece of the full height: the "o" of "animato" and "Piano"
      // into a "c" and the rest of its bowl, the "n" of "queen" and an "m" of
      // "Himmel" into a stem and a rejected arch ("animatc@ Pianc@ Harp",
      // "Ann*a queei@ think Hi1nn@el night": 30 of their 41 right; 38
      // joined). They join by the margin where the union reads as a small
      // letter with a margin of at least 1; two clean oblique lines keep
      // apart rejected letters beside their neighbours, which a weaker or a
      // capital union would take in ("silent" read "s" and the sharp s,
      // "spring" "spdng"). The italic "n" of "silent" is read only while the
      // tree's node 42 sends it to its own side, not to the leaf of "8" that
      // rejects it ("si^e@t", 89 right; its "l" is read "^" either way).
      // The "i" of "spring" the tree rejects while naming it "j"; standing
      // on the base line it is read "i" (90 right as "spr^ng", 91 so). A
      // speck that the line's check rejects is dropped from its word as the
      // rejected specks are (92). The slanted "l" of "Flute", "slowly" and
      // "silent", which the tree rejects while naming it "L", is read "l"
      // where it is too narrow for the foot of an "L" (95). The slanted "l"
      // of "slowly" and "Prelude" that the tree rejects otherwise, read by
      // its near miss, where its union with the letter beside it reads no
      // surer than that letter alone ("sbwly", "Pre%de"; 99).
      {"half-lines", 4, 101, 99, {{0, "animato Piano Harp", true}, {1, "queen", false}, {2, "Flute", false}, {2, "silent Pre", false}, {3, "spring", false}}, false},
      // Thickened bold sans-serif lines and a clean oblique one: the tree
      // reads the "r" as an apostrophe ("p'aise sta'", "de'") and the
      // strokes of a Roman number as "l" or "/" ("lll.", "//."): 71 of 87
      // right. An apostrophe of the small letters' height on the base line
      // is the "r", the strokes of a word of Roman numerals with its full
      // stop "I" (82); the apostrophe of "ev'ry" (read "@?v'ry") stays. The
      // bars of the "=" after "dim.", two blobs read as dashes, join as the
      // sign (83). With the near miss of every rejected character, the second reading of broken
      // lines and the shapes of the clean lines: 87.
      {"sans-lines", 4, 87, 87, {{0, "Felix III. praise star", true}, {1, "der star dim. =", false}, {2, "v'ry", false}, {3, "with II. praise", false}}, false},
      // A noisy and a rotated serif line whose "l" the tree reads as the
      // digit "1" ("a1 9na wir ra11. sie", "accel. zur F1ute": 53 of 59
      // right; 57 with the word's "l"); the "1st" of a rotated line stays.
      // With the near miss of every rejected character, the second reading of broken
      // lines and the shapes of the clean lines: 59.
      {"one-lines", 3, 59, 59, {{0, "al ", false}, {0, "rall.", false}, {1, "Flute", false}, {2, "1st", false}}, false},
      // Lines whose two-storey "g" the tree rejects while naming it "g" or
      // "A", and whose "y" naming it "y" ("48 Voice $o nicht $reat", "f
      // allin$ arran$ed Tutti heart mornin$", "hills s^* Lc2rgo": 55 of 64
      // right); read by their descenders (60: the Gothic "y" of the last
      // line the tree rejects without naming it). The Gothic "a" of "Largo",
      // cut into "c" and "2", keeps the name the tree gave it (63 of the
      // three lines). The Gothic "y" of "slowly", rejected whole and named
      // "y", is cut into "Y" and "/", letters that stand on the base line
      // while the "Y" hangs below it ("slowlY/"); the blob is kept whole
      // and read by its descender (76 of the four lines, 74 cut). With the
      // tables as committed (eleven nodes weighing every character alike)
      // 77; 78 with a rejected letter read by the tree's near miss; 79 with
      // the Gothic "h" of "brother" ("brot^er") read so too.
      {"descender-lines", 4, 79, 79, {{0, "go nicht great", false}, {1, "arranged", false}, {1, "morning", false}, {2, "Largo", false}, {3, "3 8 brother slowly", true}}, true},
      // Lines whose full stops the blob stage rejects as too small for the
      // tree ("3 Oboe", "1 16 Fugue 1", "/// Dal", "D S."; 63 of 71 right):
      // the word stage reads them as the full stops on the base line (71).
      {"stop-lines", 4, 71, 71, {{0, "3. Oboe espressivo", true}, {1, "1. 16 Fugue 1.", true}, {2, "III. Dal", false}, {3, "D.S.", false}}, false},
      // Clean oblique serif lines whose slanted "l" the tree reads "L"
      // ("raLL. VioLa 8 Liebe", "Lemo Leise": 39 of 46 right; 43 with the
      // "L" too narrow for its foot read "l"); the capitals of "Liebe" and
      // "Lento" stay.
      {"foot-lines", 2, 46, 46, {{0, "rall. Viola 8 Liebe", true}, {1, "aus Tutti animato Music Lento leise", true}}, false},
      // Thinned lines in serif faces that neither training nor the held-out
      // lines draw, whose letters broke into three pieces ("a" of "Wald": a
      // rejected bowl, a dot and a stem; "W31d" while only the bowl's own
      // neighbour was tried with it), into a letter and a dot above the
      // base line ("r" of "zur" and "garden", read "l" and a dot), or into
      // halves of a round letter whose brackets read more surely than their
      // union ("o" of "Coda", read "()"): 34 of 92 right apart, 45 joined.
      // 48 right with the line's letter heights learned again from the
      // joined letters and capitals told by the mean heights of the line's
      // capitals and small letters (46 without either), and the specks the
      // line's check rejects dropped from their words (47 without). 53
      // with the tables as committed. A Caladea line of thin print whose
      // text holds no mark ("uiider"), read again grown and read surer
      // there (55). The "p" of "spring" and one of "shepherd", whose bowl
      // broke off its stem a column or two apart and closes again once
      // grown, joined (59).
      // Words no print sets ("81)e1)1)eni", "iiNci") take the
      // words of the line read again grown that could stand in print
      // ("shephem", "rivcr"): 66 with the bowls above.
      {"thinned-lines", 4, 92, 66, {{0, "Wald", false}, {1, "zur", false}, {2, "arden", false}, {2, "Voice sheph", false}, {3, "ocla", false}}, false},
      // Two more thinned lines of those faces. The "a" of "mountain" broke
      // into a rejected bowl, its top and its stem: the bowl and the top
      // alone read ";" ("mount;iin", 31 of 50 right); the longer run joins
      // as the "a" (33). The "p" of "peace", read "p" while its stem hangs
      // below the base line, and the pieces of the "e" after it read "W"
      // joined; a run that takes in a descending letter joins only as one
      // ("WaL-LY" in place of "pLYaL-LY": its "p" is kept). 37 with the
      // tables as committed. The word "pLYaL-LY", which no print sets,
      // takes the word of the line read again grown ("pcacc", 41); the
      // words whose stems read "ii" ("chiidren", "kiingen") are read again
      // as broken ones (42).
      {"join-lines", 2, 50, 42, {{0, "mountain", false}, {1, "p", false}}, false},
      // A noisy and a thinned line whose "=" comes as two blobs one above
      // the other, each read as a dash ("da$ No. -", "ro - 2 7": 18 of 21
      // right); joined, they read as the sign (20). The joined "=" of a
      // thinned Gentium Basic line is less than 0.4 as tall as the line's
      // mean letter, and the line's check took it for a speck and dropped
      // it ("D.^. k1in8;en"); the sign stays (28 of the 33 right, 27 so).
      // The ":" of a thinned Gentium Basic line comes as two specks one above
      // the other, which the word stage dropped as a word of no letter
      // ("eine."); joined, they read as the sign (35 of 47, 34 apart).
      // The rejected "y" of "day", read by the tree's near miss (39). With
      // the near miss of every rejected character, the second reading of broken
      // lines and the shapes of the clean lines: 40.
      {"sign-lines", 4, 47, 40, {{0, "day No. =", false}, {1, "=", false}, {2, ". = k", false}, {3, "eine :", false}}, false},
      // Thinned lines whose letters lost the hairline that held a stem: the
      // right stem of the "h" of an oblique "Scherzo" stands apart from its
      // ascender ("Scllerzo"), the first stem of each "m" of a Caladea line
      // from the rest of the letter ("anonyinous Theine"): 56 of 64 right.
      // A plain stroke of the small letters' height against a letter joins
      // it where their union reads clearly as one small letter (62). The
      // rejected "g" of "gently", read by the tree's near miss (63). Its
      // rounded oblique "v", which the tree reads "u" ("loue"), read by
      // the foot of its box (64).
      {"stem-lines", 2, 64, 64, {{0, "Scherzo", false}, {0, "love", false}, {1, "anonymous Theme", false}}, false},
      // Thinned serif lines at 8 points whose hairlines broke so that most
      // letters come as pieces standing as far apart as letters do, which
      // no join by the gap tells from letters ("Scn*g @all. lnc)thcY$.",
      // "r@n1n3r@/o _acn/L* G'1/11r@r2": 3 of 36 right). The blob stage
      // rejected a quarter of their characters and more; read again with
      // their strokes grown by a pixel, they reject fewer, and the second
      // reading holds fewer rejection marks (23).
      {"grown-lines", 2, 36, 23, {{0, "rall.", false}, {1, "uitar", false}}, false},
      // Thinned sans-serif lines whose text holds no rejection mark, though
      // their broken strokes read as other characters: the "III." as three
      // strokes apart, the "t" of "winter" as an "f" ("Hymn Herz l l l
      // mountain 2 Fugue", "zum falling winfer": 37 of 42 right). Their
      // strokes are thin for the lines' height; read again with the strokes
      // grown by a pixel, the blob stage rejects fewer, the line makes no
      // more characters and they read surer, so the grown reading is kept
      // (42).
      {"thin-lines", 2, 42, 42, {{0, "Hymn Herz III. mountain 2 Fugue", true}, {1, "zum falling winter", true}}, false},
      // Clean lines of oblique faces whose strokes are thin for their size,
      // so that they are read again grown. The grown Nimbus Roman Italic
      // line parts more words ("Stimme f orest walk &"), and the grown
      // letters of the Gentium Basic Italic lines merge and read surely all
      // the same ("NWme und dng 7oh", "mm blow Words D.S. light Tdo": 45 of
      // the 61 right). The line stage joined no pieces of them, and the
      // words the grown reading reads otherwise read less surely there
      // than they did: the first reading stays (55). Its word "ligVt",
      // which no print sets, takes the grown reading's "light" (56).
      {"light-lines", 3, 61, 56, {{0, "Stimme forest walk &", true}, {1, "Nocturne und sing", false}, {2, "zum", false}}, false},
      // Clean lines of shapes the tree sends astray (54 of the first three
      // lines' 62 characters right): the
      // small bold "c" whose lower stroke curves in to its middle columns
      // read "e" ("Noeturne eon eon"), read "c" where the middle columns
      // are paper in the rows of an "e"'s bar (57); the Gothic "h" the leaf
      // of "n" rejects ("Hug^es ... c^ildren"), the "h" by its height (60);
      // the bold "g" whose ear touches it, rejected whole and named "A",
      // cut into the "g" and its rejected ear ("Morg~en"), put back whole
      // as the "g" (61); the "i" the tree reads "l" though its dot is there
      // ("Violln", "Fellx"), the tall Gothic dot apart above its stem and an
      // oblique dot that came with its stem as one character, read "i" by
      // the dot (92 of the five lines, 90 without); the 16-point Gothic
      // "h", rejected whole and named "n", which the blob stage cuts into
      // "E" and an "A" of the small letters' height ("brotEAer"), put back
      // whole and read by its height (94). The Gothic "T" of "Theme", which
      // the tree rejects while naming it "T" ("Hughes ^heme"), read by the
      // bar over its stem (95).
      {"shape-lines", 5, 95, 95, {{0, "Lied Dal Nocturne con con", true}, {1, "Hughes", false}, {1, "children", false}, {2, "Morgen 24", false}, {3, "Violin brother", false}, {4, "Felix", false}}, false},
      // Clean oblique serif lines whose letters lost the hairline that
      // leaves a stem. The "h" its arch: the stem reads "/" or "l", the
      // arch "?" or is rejected ("der wir i/?rarranged", "winter Marcl@
      // Trumpet"); an arch of the small letters' height against the stem of
      // an ascender joins it as the "h". The "m" its first stem, rejected
      // beside the "n" of the rest ("Ja~nes E~nily"); a rejected stroke of
      // the small letters' height that touches a letter joins it where the
      // union reads clearly as a small letter. 51 of 59 right with neither,
      // 55 with the "h" alone, 59 with both.
      // Clean Gothic lines whose "T", a bar much wider than its thin stem,
      // the tree rejects while naming it "T": whole, which the near miss
      // reads "I" ("voung 4 children Iagor"), or cut into a piece of its
      // bar read "-", which started a line of its own, and the rest read
      // "L" ("Henry Franz anonymous lenor"): 39 of 45 right. A rejected
      // character named "T" that shows the bar over the stem in the middle
      // of its columns is the "T" (40), and the cut one is put back whole
      // (41).
      {"bar-lines", 2, 45, 41, {{0, "Henry Franz anonymous Tenor", true}, {1, "children Ta", false}}, false},
      // Clean lines whose letter the tree rejects whole while naming it,
      // and whose cut takes a serif or a spur off the rest, which the joins
      // read as that letter: the bold serif "u" ("March Lied z-um James
      // r-un"), the Gothic "G" ("poco G~race"), an oblique "n" ("tran~quillo"):
      // 61 of 65 right. The letter takes in the rest of the cut blob where
      // that is rejected pieces and marks of a piece alone (65).
      {"spur-lines", 3, 65, 65, {{0, "March Lied zum James run", true}, {1, "poco Grace Andante", true}, {2, "tranquillo", false}}, false},
      {"hairline-lines", 3, 59, 59, {{0, "ihr", false}, {1, "winter March Trumpet", true}, {2, "James Emily", false}}, false},
      // Lines whose letter of the small letters' height the tree rejects
      // whole while naming it, and the cut reads as pieces one of which is
      // a digit or a mark as tall as the letter: a noisy oblique "n" as "3",
      // "Y", "l" and a rejected piece ("Abenld"), a thickened bold "n" as
      // "t", "'" and "L" ("Tenlor anlimato"), a thickened oblique "n" as
      // "1", a rejected piece and "t" ("Toha1't1't"), a clean bold "u" as
      // "-", a rejected piece, ";" and "'" ("z-um r-un"): 61 of 79 right.
      // Such a whole is put back as the letter the tree named (76). The
      // word "!~Tohann", which no print sets, takes the word of the line
      // read again grown ("Johann", 79).
      {"cut-lines", 4, 79, 79, {{0, "Abend", false}, {1, "Tenor animato Trio Sonata", false}, {2, "Sonata", false}, {2, "ohann", false}, {3, "March Lied zum James run", true}}, false},
      // Thinned serif lines whose hairlines broke by more than a pixel on
      // each side (")/I lllcll@) ()uIhll /@/c/Isc /@/c/Isc", "joy slowly
      // zum N;@cht ;@rr;mgccl M;@rch": 48 of the four lines' 92 characters
      // right): grown by one pixel, their strokes still part and reject
      // letters, and that reading is not kept; grown by two, they reject at least two fewer, part as many
      // words and read surer, and that reading is kept (70). Two clean
      // Gentium Basic lines whose letters stand close, which grown by two
      // pixels merge and reject one fewer ("risin$ comeJoy" read "6 69",
      // "rit." read "dt.": 57), stay as they read.
      {"twice-lines", 4, 92, 70, {{1, "Nacht", false}, {1, "March", false}, {2, "risin$ comeJoy", true}, {3, "still legato 32 rit. bells 4.", true}}, false},
      // Serif lines whose small "m" or "n" broke into its stems, each a
      // stroke of the small letters' height read "l" or "1" or rejected:
      // the noisy oblique "immer" and "James" ("inuiier hoh Janles"), the
      // thinned bold "mother" ("niother") and "Hymn", five strokes ("Hynni"):
      // 75 of 95 right. Two or three such strokes join as the letter of
      // stems their union reads surely (85). A thinned "sun" whose "un"
      // stands as four strokes stays two letters of two stems, not an "m"
      // and a stroke ("smi"); the three stems of "immer" read the "m" more
      // surely than two of them the "n". The words "T.aylor" and
      // "c.ant.Qile", which no print sets, take the words of the line read
      // again grown (90).
      {"stems-lines", 4, 95, 90, {{0, "immer", false}, {0, "James", false}, {1, "Taylor mother", false}, {2, "Hymn", false}, {3, "sun", false}}, false},
      // Serif lines whose "n" the tree rejects whole and the cut reads as
      // pieces one of which, as tall as the whole, is a letter that rises
      // above the small letters, or a digit or mark: the oblique "n",
      // turned a little, as "r", "l" and a rejected piece ("Johari ri"),
      // the Gentium Basic "n", named "h", as "r" and "1" ("eirle
      // Joharlrl"), and the thickened oblique "n", named "&", as "'" and a
      // rejected piece ("arrar@ged &@dar@te"): 51 of 67 right. A whole of
      // the small letters' height is no such character, and no taller
      // character the tree named it; it is put back as the small letter
      // named (55 with the rising letter alone) or its near miss (67).
      {"rise-lines", 3, 67, 67, {{0, "Johann", false}, {1, "arranged 64 Andante", false}, {2, "dim. eine Licht Johann", true}}, false},
      // Noisy and rotated sans-serif lines whose "l", a plain stroke of the
      // capitals' height, the tree reads "I" between small letters ("the
      // Taylor moIto mother moIto", "EmiIy", "softIy"): 56 of 61 right. A
      // capital "I" between two small letters is the word's "l" (60).
      {"capital-lines", 3, 61, 60, {{0, "the Taylor molto mother molto", true}, {1, "Emily", false}, {2, "softly", false}}, false},
      // Lines whose "n" the tree rejects whole while naming it "h", and the
      // cut reads as pieces one of which is a digit or a mark as tall as
      // the letter: noisy oblique ones as "3", "v", "l" and a rejected piece
      // ("traditio3i~a1", "u3'i~d"), a clean Gentium Basic one as pieces
      // read "r" and "l" ("eirle Licht Joharlrl"), and a noisy oblique "n"
      // the tree reads "h" ("euenihg", "khow"): 56 of 74 right. A whole
      // named "h" of the small letters' height is put back as the "n" (70),
      // and an "h" no taller than the small letters is the "n" (72). The
      // rounded oblique "v" of "euening", read "u", is the "v" by the foot
      // of its box (73).
      {"short-h-lines", 4, 74, 73, {{0, "traditional", false}, {1, "und", false}, {1, "evening", false}, {2, "molto know die", true}, {3, "dim. eine Licht Johann", true}}, false},
      // A thickened bold serif line whose "r" touches the next letter by the
      // end of its arm: the cut reads the stem with the start of the arm
      // "'" (the "r" by its height on the base line) and the arm's end "."
      // beside the next letter ("chi'dr.en Mar.ch": 12 of 18 right). A
      // speck in the upper half of the small letters right beside such a
      // stem joins it (14). The heavy "l" beside it, read "'" at the
      // capitals' height on the base line, is the "l" (15). The "hi" of
      // "think", one blob read "w" on two stems of its full height, is cut
      // into its letters ("lWnk" read "mink", 16).
      {"arm-lines", 1, 18, 16, {{0, "children March", false}, {0, "ink", false}}, false},
      // Grey and leaning lines whose letter the tree reads as one of another
      // height or foot: the Gothic "r" as "f" ("Pfelude ! tfanquillo",
      // "undef", "V*fiations to Piano fit."), the thickened bold serif "l" as
      // "'" ("meno 'ight"), the rounded oblique serif "v" as "u" ("Graue",
      // "loue", "euenind"): 204 of 219 right. An "f" no taller than the
      // small letters is the "r" (209), a "'" as tall as the capitals on the
      // base line the "l" (210), and a "u" whose right stem does not reach
      // the foot of its box the "v" (213). The clean oblique sans-serif "u",
      // whose leaning stem ends left of its box's corner, and the Gothic "f"
      // stay.
      {"height-lines", 9, 219, 213, {{0, "Prelude ! tranquillo", false}, {1, "Liebe under", false}, {2, "Piano rit.", false},
                                     {3, "Abend ihr meno light heart", true}, {4, "10 Grave 3", true}, {5, "love", false},
                                     {6, "evenin", false}, {7, "Stimme autumn 5 Franz slowly staccato", true},
                                     {8, "sostenuto assai", false}, {8, "Adagio softly", false}}, false},
      // Marks the line stage lost: the first mark of a ":" or ";" that
      // starts a line, alone, held the line's rows and the other mark
      // started a line of its own, which the word stage dropped with the
      // first (": the falling Op.", clean; "; Piano", noisy); the dots of an
      // oblique ":" share less than half their columns ("Oboe :", rotated);
      // an apostrophe that ends above the small letters' rows fitted no line
      // ("ev ry"); the stop of a sans-serif "1." stood a word gap from its
      // one and made a word of no letter ("Song 1"); and the apostrophe of
      // three oblique lines of the light faces, rejected or read "'", joined
      // the next letter as the "Y" their union reads ("Xis", "ebn", "aYy"):
      // 130 of 152 right. Each mark is kept in its word (135 with all but
      // the last, 142).
      {"mark-lines", 8, 152, 142, {{0, ": the falling Op.", true}, {1, "; Piano 64 Herz night Symphony", true}, {2, "Oboe :", false}, {3, "7 little moon ev'ry", true}, {4, "Guitar over Song 1.", true}, {5, "'tis Words", false}, {6, "Young 3 e'en (1) D.S.", true}, {7, "a'ry", false}}, false},
      // Thinned bold serif lines whose bowls broke off their stems or in
      // two, a few columns apart, each part read as a character: the "d" as
      // "cl" ("lst clic", "ancl 13a11ac1c'"), the "o" as "c?" ("Nc?cturnc",
      // "(lc?lcc"). Beside them clean lines whose close letters read as one
      // letter together ("Viola", "field", "Cello", "accel.") and lines of
      // words whose letters stand close and face each other, thinned and
      // clean in five faces ("clock cliff cycle fancy Savvy"): 262 of 327
      // right. Two characters that stand closer than the line's letters join
      // where the ends of one meet the other at the top and at the bottom of
      // its open side and the union reads a small letter more surely than
      // each part (272). Joined wherever they stand that close and their
      // union reads so, the clean words read "Wola", "fidd", "Cdlo", "accd".
      // The "d" of "Wald" and the "o" of "dolce", which close their bowls
      // once grown (below), join too (277).
      // Words no print sets ("l?iu", "13a11adc'", "AAith") take the words of
      // the lines read again grown where those could stand in print (278;
      // 282 with the bowls above).
      {"bowl-apart-lines", 14, 327, 282, {{0, "lst die", false}, {1, "Nocturn", false}, {3, "of and", false}, {2, "animato - Viola Clarinet star Harp", true}, {4, "dim. rit. field Herz", true}, {5, "anonymous Cello die 27", true}, {6, "Lento accel. Symphony Tenor under", true}, {7, "clock", false}, {7, "cycle fancy Savvy", false}, {9, "clock", false}, {10, "cycle fancy Savvy", false}, {12, "clock cliff cycle fancy Savvy", true}, {13, "espressivo Violin field Felix accel.", true}}, false},
      // Lines whose "%" came as its two rings and its slash apart, read "o",
      // "/" and "o", whose union the tree reads as another sign or not at
      // all: a noisy heavy sans-serif line ("8 olo Part") and four of the
      // light faces, clean and noisy ("winter olo Andante"): 116 of 133
      // right. A ring at the slash's top left and one at its foot on the
      // right are the sign (129 with rings of at most three fifths of the
      // slash's height, 132 with the Charis SIL rings of two thirds). The
      // oblique sans-serif "Solo", whose "l" reads "/" between two "o"s on
      // the base line, stays.
      {"percent-lines", 6, 133, 132, {{0, "8 % Part", false}, {1, "Nacht a cantabile light Solo forest", true}, {2, "winter % Andante", true}, {3, "Andante % Himmel", false}, {4, "% ", false}, {5, "% con leise Part", true}}, false},
      // Thickened heavy sans-serif and Gothic lines at 8 points whose "i"
      // grew into its dot, one stroke as tall as an "l" that the tree reads
      // "l" ("elne", "plu", "Vlolln", "slsfer", "Stlmme Mlller"): 110 of 132
      // right. The rows where the dot meets the stem are narrower than both,
      // and the stem below them is of the small letters' height: the "i"
      // (117). A grey "l" notched by noise ("silent", at 24 points; read
      // "siient" where the notch needed to be only a quarter narrower) and
      // the "l"s of a clean heavy line beside its "i"s stay.
      {"dot-lines", 6, 132, 117, {{0, "shepherd eine", false}, {0, "piu", false}, {1, "Violin", false}, {2, "peace sis", false}, {3, "Maestoso falling Miller (1) 1 field", true}, {4, "Stimme Miller", false}, {5, "Ped. silent forest", true}}, false},
      // Lines whose small "m" or "n" lost a stem to a break through its
      // hairline, the stem read "l" or "1" beside the rest: two noisy
      // oblique serif lines ("sunimer", "allimato") and two thinned lines of
      // the light faces ("sununer", "inerio"): 119 of 149 right. A stroke
      // only as tall as the small letters is no "l" or "1" and joins the
      // letter beside it where their union reads a small letter more surely
      // than that letter reads alone (129). Three lines stay: the rotated
      // Gothic "rising", whose "i" lost its dot to the line stage but not
      // the ink above it ("mng" while the ink was not looked at); the noisy
      // oblique "Freude", whose "u" broke into a "t" and a stroke after its
      // "e" ("Frade" while two letters could join a stroke); and the
      // thickened bold "Henry", whose "r" ran its arm into the "y" ("Hemy"
      // while the arm was not looked at). The rest of the letter must be a
      // letter of stems: while any small letter could be, the "o" of the
      // thinned "anonymous" of stem-lines joined the first stem of its "u"
      // as an "m".
      {"cut-stems-lines", 7, 149, 129, {{0, "summer Nacht", false}, {1, "animato 9 Trumpet", false}, {2, "sun rising walk", true}, {3, "summer ", false}, {4, "12 men", false}, {4, "Hymn hear", false}, {5, "Freude", false}}, false},
      // Thinned serif lines whose bowls broke at both joints, the parts a
      // column or two apart, as far apart as the line's letters stand, each
      // read as a character of its own: the "d" as "cI" or "(1"
      // ("arrarngecI", "3r(1"), the "o" as "cy" ("frcym hcymc",
      // "T?hcymas"), the "b" as "l?" ("l?v"); beside them clean lines at 8
      // to 12 points whose close letters touch once grown by a pixel: 188
      // of 246 right. Two parts that are one blob once grown by a pixel and
      // close a bowl once grown by two, whose union reads a small letter
      // with a bowl more surely than each part, join (203). Joined wherever
      // the grown parts are one, the clean lines read "Dd" and "Clamlet"
      // (198); joined as any letter, "Tuui", "Faix", "aara" and "Paer"
      // (195); as an "a" too, "Faix", "aara" and "Paer" (197).
      {"closed-bowl-lines", 12, 246, 203, {{0, "nged 6", false}, {1, "over Tutti Book dolce Rondo", true}, {2, "morning day Waltz Alto Coda Dal", true}, {3, "Dal Clarinet Trio walk heart", true}, {4, "morning 2 under Felix joy Hughes", true}, {5, "Henry Abend Clara 7 14", true}, {6, "holy Oboe Peter Hughes", true}, {9, "from", false}, {10, "homas", false}, {11, "3rd", false}}, false},
      // Rotated, thinned, noisy and clean lines holding a word that no
      // print sets, read from pieces of broken letters ("Concer1;o",
      // "shec)hera", ",,,)okrl", "sKi", "~3mith", "lcllliin_"): 193 of 240
      // right. The line is read again with its strokes grown by a pixel,
      // and such a word takes the grown reading's word over the same
      // columns where that word could stand in print and reads no less
      // surely (207); a word the once-grown reading leaves broken takes the
      // word of the line grown by two pixels by the same rules ("Smith",
      // "t'alling": 211). A word whose only fault is a rejection mark is no
      // broken word: the "fi" of "(fine)" the tree rejects ("($ne)") stays,
      // where the grown reading merges it with its bracket ("mne)", 210).
      // Two clean oblique lines whose grown words read less surely ("ev'ry"
      // grown "ab"), or merge whole letters ("arranged" grown "wa"), keep
      // the words they read.
      {"broken-word-lines", 10, 240, 211, {{0, "Concerto", false}, {1, "Alto great shepherd of sie Clara", true}, {2, "2nd John Largo", false}, {3, "sta", false}, {4, "from Smith winter Andante 10 die", true}, {5, "alling", false}, {7, "(", false}, {8, "Sonata ev", false}, {9, "anged gently by little James Miller", false}}, false},
      // Thickened lines whose heavy "r" touches the next letter or lies
      // against it, read as one "m" with it: 109 of 124 right. In a serif
      // face the "ra" of "arranged" and "tranquillo" is one blob the tree
      // reads "m" ("mranged", "trmquillo"); it encloses the bowl of the
      // "a", which no "m" has, so it is cut, and the cut reads the "r" and
      // the "a" (115 with that alone). In a heavy sans-serif face the tree
      // reads the "r" of "dream", "sempre" and "Brown" "'", and the union
      // with the "e" or the "o" beside it "m" ("dmam sempm", "Bmwn"); a
      // union read "m" that encloses a bowl does not join (113 with that
      // alone, 119 with both). The thickened "m" of "immer" and "morning"
      // stays.
      {"touch-lines", 6, 124, 119, {{0, "arranged", false}, {1, "tranquillo", false}, {2, "Voice dream sempre sind 1 Felix", true}, {3, "Brown", false}, {4, "die Variations Soprano immer", true}, {5, "by morning Words D.S.", true}}, false},
      // Lines whose "fi" the face draws as one glyph, the hook of the "f"
      // run on into the ball that stands for the dot of the "i": the tree,
      // which learned the letters one by one, reads the glyph as a letter
      // of two stems or rejects it ("neld", "(nne)", "yeld"), or the blob
      // stage cuts it into pieces read as other characters ("(Qe)", "mne)",
      // "^eld"), and the one that starts a line, rejected with no near
      // miss, the line stage left out of every line ("eld"): 194 of 216
      // right. Where the ink shows a stroke as tall as the ascenders whose
      // hook meets a dot above a stem of the small letters' height, and the
      // part right of the cut reads as an "i" or a stroke, it is the "f" and
      // the "i" (210), and one that starts a line is the line's (216).
      {"fi-lines", 10, 216, 216, {{0, "shepherd garden field und", true}, {1, "(fine) Johann", false}, {2, "field Lied tranquillo Menuet Fine", true}, {3, "(fine)", false}, {4, "Largo field by Young", true}, {5, "see das (fine) river", true}, {6, "field", false}, {7, "(fine)", false}, {8, "field mother 24 und", true}, {9, "field ist Maestoso", true}}, false},
      // Lines whose "fi" glyph escapes those readings: the tree reads it
      // whole as a letter of two stems or of a stem and a bowl other than
      // an "n" ("Ueld", "(Hne)", the sharp s), the blob stage cut it at the
      // "i" into an "r" that kept the dot and a stem read "'" ("(rme)"),
      // or through the slanted "f" into a "J" and a rejected rest ("(J^ne)")
      // or into three pieces ("tield"); and two oblique lines whose "(2)"
      // and "(1)", the brackets spanning the digit's rows as the halves of
      // a round letter do, the line stage joined into one "m": 197 of 215
      // right. The glyph's readings and pieces are read as its "f" and "i"
      // by the same shape, and a character in brackets at least as tall as
      // it is joined to neither (215); the oblique "V" of "Voice", read
      // "v", passes the glyph's shape too and stays.
      {"fi-bracket-lines", 9, 215, 215, {{0, "ist (fine) bei Peter Clarinet", true}, {1, "shepherd field Clark Organ quickly", true}, {2, "field bells", false}, {3, "field ihr tempo", false}, {4, "(fine) sea Abend 2nd the", true}, {5, "ist (fine) bei Peter Clarinet", true}, {6, "(2) Harp Soprano Etude Fugue", true}, {7, "assai (1) Ballade forest", true}, {8, "rall. Voice Young animato", true}}, false},
      // Lines whose ";" comes as two blobs: its tail, read ",", and its dot,
      // too small for the tree, which rejects it naming nothing; the word
      // stage dropped both as a word of no letter ("Suite tranquillo",
      // "queen sostenuto"): 62 of 65 right. A speck stacked over a mark
      // joins it where their union reads as the sign, as two marks do (65).
      {"semicolon-lines", 3, 65, 65, {{0, "Suite tranquillo ;", true}, {1, "Maestoso James children ;", true}, {2, "queen ; sostenuto", false}}, false},
      // Lines whose letters broke by a pixel or two into two parts of which
      // one at least is no sound letter, rejected or read as a mark: the
      // "h" of a clean oblique "father" read "/?", the "e" of a thinned
      // "little" read "(x", the "p" and the "o" of a thinned "Symphony" read
      // "l?" and "c?" ("S*'I)IYI)(HI*"): 44 of 103 right. Grown by a pixel
      // the two parts are one blob, and they join where their union reads
      // clearly as a small letter, more surely than each part (69). Two
      // lines hold characters that grow into one with a third: the "m" of a
      // noisy "moon" broke into three pieces, its first two read "??"
      // beside a rejected third that grows into them as well, and the "ill"
      // of a turned oblique "still" reads "i//", its "l"s as strokes that
      // touch once grown; no two of them join where a third that is no
      // sound letter grows into them ("n@oon", "stdl" where they join).
      {"grown-one-lines", 5, 103, 69, {{0, "Symph", false}, {1, "eine moon", true}, {2, "father Taylor Herz Dal Stimme", true}, {3, "little", false}, {4, "sun bei still", true}}, false},
      // Thinned lines whose words are mostly broken and whose once-grown
      // reading parts the words otherwise, so that no grown word spans a
      // broken word's columns (")llcl)TTeml)o Te)lorme)lo" grown "niclv
      // tanpo Tenor meno", "Li)ie*op@,i)io" grown "Fine Soprano"), and
      // lines that must keep their reading: 119 of 158 right. The grown
      // reading replaces such a line where every word of it could stand in
      // print and reads surely and it keeps every character of the first
      // reading that is no piece (139). Without the last test the noisy
      // "eine" reads "dne" (137); without a piece in one of the broken
      // words, the clean words run together of "motothinkforAnnaunder"
      // read "tor" (138); without the sure grown words, "moon in~mermitPatt8"
      // reads "Pm~r" (138); taken with a third of the words broken, the
      // clean "Stimme" reads "Stm'me" (137); and the twice-grown reading
      // taken by the same rules reads "piu" as "pi@r" (137). A grown
      // reading of more characters is not taken: the thinned "Theme eine"
      // of `thinned-lines` would read "l hc mcy cyim" (64 of its 92).
      {"grown-whole-lines", 8, 158, 139, {{0, "Tenor meno", false}, {1, "Fine Soprano", false}, {2, "eine", false}, {3, "moon i", false}, {4, "Morgen", false}, {5, "for", false}, {6, "piu", false}, {7, "% % run Stimme 1st", true}}, false},
      // A noisy and a thinned oblique line whose broken words the grown
      // reading parts otherwise, so that neither the word steps nor the
      // whole line take it: "C()3ic erm" grown "Conceno", "Co13 c(?-to"
      // grown "Co'lcerto" (19 of 34 right). The grown words of such a
      // stretch of columns replace the first reading's by the rules of the
      // whole line (26). With the small letters' height learned from its
      // round letters as well, the broken "n" of the grown "Co'lcerto"
      // reads "ri" ("Coricerto").
      {"grown-stretch-lines", 2, 34, 26, {{0, "Viola Conce", false}, {1, "certo II.", false}}, false},
      // Thinned oblique serif lines whose letters broke into two parts that
      // stand further apart than a pixel's growth closes, one of them read
      // as a mark: the "u" of "Etude" and of "aus" read "i/", the "d" of
      // "field" read "(/" (73 of 112 right). The parts stand closer to each
      // other than to the letters beside them, and join where their union
      // reads surely as a small letter (80). The two clean oblique sans
      // lines stand as close: joined whatever their neighbours' distance,
      // "leise" reads "bise" and "little" "littb" (77).
      {"closer-lines", 5, 112, 80, {{0, "Etude ", false}, {2, " ld ", false}, {3, "Etude leise 7 auf Adagio %", true}, {4, "heute Voice little 1. shore", true}}, false},
      // Lines whose touching letters the tree reads as one letter of a
      // shape their blob lacks: the "ri" of an oblique "rit." and of heavy
      // "river" and "rising" as a "d" that encloses no bowl ("mit dt.",
      // "Nacht dver", "d@ing"), the "tur" of a heavy "Nocturne" and the
      // "me" of a turned oblique "immer" as a "w" standing on stems of its
      // full height ("Noetwne", "imwr"): 151 of 168 right. Such a blob is
      // cut, and the cut stands where it reads letters that have no part of
      // the shape the whole lacked (161). True "w"s, whose halves read "v"
      // ("VVords VVald", "Brovvn ... Levvis" where they are cut), and a
      // thinned heavy "d" whose bowl broke open, cut into "c" and "l"
      // ("clie", 159 so), stay.
      {"lacking-lines", 8, 168, 161, {{0, "mit rit. immer", false}, {1, "Nacht river", false}, {2, "to Words Wald", true}, {3, "Soprano die Largo", true}, {4, "accel. ri", false}, {5, "little Noeturne", false}, {6, "48 immer silent", true}, {7, "Brown Trumpet Brown No. Lewis", true}}, false},
      // Thickened bold serif lines whose heavy strokes made neighbouring
      // letters touch, so that the tree read them as one letter or rejected
      // them ("Wad nicht tranq@1iUo d61y @ee 1@t", "Hughes 6m", "6" for
      // "zur", "PWe@ si? Da"): 91 of 119 right. Read again thinned by a
      // pixel, the touching strokes part: a word that holds a mark or could
      // not stand in print takes the thinned word where that reads as print
      // and no less surely (112), and a word of print of a heavy line takes
      // it where it reads more letters, every letter it parts read unsurely
      // and each part surely ("Wald", "zur", "sing Dal": 119). Without that
      // last test the clean "and", whose "d" thinned parts into "cl" read
      // surely, reads "ancl" (117).
      {"heavy-lines", 5, 119, 119, {{0, "Wald nicht tranquillo slowly see 1st", true}, {1, "Hughes from", false}, {2, "16 Concerto zur Bass", true}, {3, "Parker sing Dal", true}, {4, "Erde Freude run from molto and", true}}, false},
      // Thinned and noisy lines of small serif and oblique faces whose thin
      // strokes are gone, so that a letter's bare stems and bowls stand as
      // far apart as letters do and read as strokes, digits, marks or
      // rejected pieces ("Le!ito", "iNt", "E1nihr1si)3g", "./a1(1/3/3",
      // "/1r@r/3": 85 of 152 right). A word that holds a mark or no print
      // takes the grouping of its pieces into letters that reads as print
      // and no less surely (99). Two noisy lines whose letters the blob
      // stage read surely keep them apart: grouped, "FIute" reads "ote"
      // and "Tutt@" "Tum" (97).
      {"group-lines", 7, 152, 99, {{0, "Lento", false}, {1, " ist ", false}, {2, "sing 9", false}, {5, "ute holy nicht", false}, {6, "Trumpet tranquillo Tutt", false}}, false},
      // Thinned serif lines and a thickened one whose "e" lost its bar, so
      // that the tree reads the open eye as a "c" ("mothcr", "Lc w is immc
      // r C?vc rturc", "NIacstoso ... dic", "scc ... comc hcutc": 90 of 108
      // right). An eye that still reaches down to the middle of its letter,
      // or ends flat where the bar left it, is the "e" (102); the clean bold
      // "c" whose ball reaches deep into its bowl and the small oblique "c"
      // stay.
      {"eye-lines", 6, 108, 102, {{0, "mother", false}, {1, "see Vol. aus dim. come heute", true}, {2, "aestoso 'tis 2nd die", false}, {3, "imme", false}, {4, "(1) rall. staccato", true}, {5, "staccato still 7 !", true}}, false},
      // A thinned oblique serif line, a thinned bold one and a noisy oblique
      // one whose "e" lost its bar and the thin top of its bowl, so that the
      // right side of its eye stands apart from the rest of the letter and
      // ends short of the middle ("shorc Flutc shorc", "Oc wir blutc",
      // "qucen": 54 of 90 right): that side, reaching 0.45 of the height, is
      // the "e" (60). The thinned "c" of "children" and "Scherzo", whose
      // ball broke off the same way and ends higher, stay.
      {"apart-eye-lines", 5, 90, 60, {{0, "ore Flute", false}, {1, "wir blute", false}, {2, "queen", false}, {3, "children", false}, {4, "Scherzo autumn", false}}, false},
      // Thinned serif lines whose "e" lost its bar and the thin top of its
      // bowl, so that the right side of the eye, a piece of its own at the
      // top right of the rest, reads as a mark or not at all and the rest
      // "c" ("dic", "clccd. 3 Hdd", "Xlcnuct": 42 of 87 right): the piece
      // and the "c" whose union shows the eye are the "e" (49). The bold "c"
      // of "con", whose ball broke off the same way, stays.
      {"eye-piece-lines", 4, 87, 49, {{0, "die Vol.", false}, {1, "eld", false}, {2, "enuet", false}, {3, "hann c", false}}, false},
      // Thinned sans-serif lines whose "d" has an ascender of two pixels, a
      // stroke too sparse for the tree's picture, which leaves it out of
      // the letter's box, so that the bowl and the rest of the stem read "a"
      // ("Wala Pea. Coaa", "Abena ... traaitional", "aolce ... Pea,": 66 of
      // 74 right). The stem that continues the ink above the right of the
      // box makes the "d" (73).
      {"ascender-lines", 3, 74, 73, {{0, "Wald Ped. Coda Concerto", true}, {1, "Abend 2nd moto traditional Fine zur", true}, {2, "dolce John", false}}, false},
      // Thinned lines a piece of whose broken character, read as a
      // character of its own, stands in the upper half of the line's rows:
      // the upper ring of a "%" read "6", the top of an "e" read "c". The
      // line's rows followed the piece, the next piece (the rest of the
      // "%", the foot of the "e") started a line of its own that took the
      // rest of the line, and the two lines came out in the order of their
      // base lines, the rest first ("'6 5 No. to Dal Robert 67'",
      // "DTUl*c* _ @ve1@11@gc@1@ge1c_2": none of the 35 right). The rows
      // follow no character whose foot stands in their upper half (30).
      {"upper-half-lines", 2, 35, 30, {{1, "evening angels 2", false}}, false},
      // Lines that hold fewer than two of the small letters whose capitals
      // differ from them in shape, but small letters of a shape their
      // capitals share ("o", "s", "w", "c"), and knew no small letters'
      // height by which to read a letter's case and its "i", "l" or "r":
      // "u)ir 32 Ped.", "wlr bells qulckly", "4 Paft dll glofy". Those
      // letters give the height while the line holds fewer than two of the
      // others (36 of 39 right).
      {"small-height-lines", 3, 39, 36, {{0, "wir 32 Ped.", true}, {1, "wir bells quickly", true}, {2, "4 Part", false}}, false},
      // A thinned serif line whose "u" broke into two pieces that stand
      // closer to each other than to their neighbours, both read as
      // letters, and unsurely ("GLlitac"); and two clean serif lines whose
      // letters side by side read surely, whose unions read as one letter
      // ("Ceno", "Dd"). Two letters that each read unsurely join as the
      // parts of one where their union reads surer; sure letters stay.
      {"sound-pieces-lines", 3, 54, 48, {{0, "Gui", false}, {1, "Paul Tutti 7 Cello know", true}, {2, "holy Dal think", true}}, false},
      // Serif and Gothic lines read again with their strokes grown, whose
      // grown reading still holds words of pieces: a clean oblique line at
      // 16 points ("canta9i1e") and thinned ones ("Ron@/o", "Hug/1es",
      // "heLile", "l,ir//1(/ /*'"): 51 of 144 right. Once the line's tests
      // have taken the grown reading whole or word by word as it read, its
      // broken words are read as their pieces group best, each group from
      // its pieces' own ink on the grown image, where the union's box would
      // take in the grown strokes of the neighbouring letters (67); "iilulie"
      // for "immer", whose stems read "ii", is broken too ("inune", 69).
      {"grown-group-lines", 6, 144, 69, {{0, "zum auf cantabile evening con dream", true}, {1, " Rondo ", false}, {2, "Hughes", false}, {3, "heute ", false}}, false},
      // Thinned serif lines whose letters broke into bare stems, read as
      // "i" side by side ("Tlieiiie" for "Theme", "isseii" for "assai",
      // "Rilliiic" for "falling"), and a noisy sans-serif "cantabiie": 36
      // of 66 right. Two small "i" side by side make no word of print but a
      // small Roman number, so the words are broken and their pieces are
      // grouped and read again grown (49).
      {"stem-pair-lines", 4, 66, 49, {{0, "Theme", false}, {1, "Part", false}, {3, "stay Ped. cantabile", true}}, false},
      // Two letters that rise above the small letters side by side, whose
      // union reads as an arched small letter: the Gothic "Th" of "Theme"
      // and "Thomas", whose "T" the tree rejects ("meme", "moma@"), the
      // oblique "th" of "brother" ("bromer"), the heavy "II" of "III."
      // ("m."): 80 of 95 right. They stay two letters where each stands
      // clearly taller than the small letters beside it (89). The pieces of
      // a thinned oblique line stand as tall against the line's small
      // letters' height, which they pull down, and still join: measured
      // against that height the line lost five ("a!@l@T)ato stay lst").
      {"tall-pair-lines", 5, 95, 89, {{0, "cantabile = field Theme", true}, {1, "Thoma", false}, {2, "Viola brother subito", true}, {3, "poco Part king III.", true}, {4, "stay ist 32", false}}, false},
      // A thinned oblique serif line whose "h" broke into a stroke and the
      // rest of the letter, both read surely as letters of their own
      // ("liear"), and a noisy serif line: 33 of 37 right. A sound stroke
      // and a sound letter that stand clearly closer than the line's
      // letters join where their union reads more surely than the weaker
      // of the two (34; the noisy "Emily" then reads "Emilv").
      {"stroke-pair-lines", 2, 37, 34, {{0, "Menuet Lied hear aus hills", true}, {1, "Emil", false}}, false},
      // Thinned serif lines whose "r" lost the thin join of its arm: the
      // bare stem, of the small letters' height, read "i" as a stroke
      // whose dot was lost, and the arm's speck beside its top was dropped
      // or read as a dash ("i it. Vai iati()n. Fi eude", "vv intei",
      // "Vai-iaiions ... Fi-eLide": 55 of 80 right). A speck that starts
      // beside the stem's top, level with it, is the arm of that "r" (59
      // where the speck was dropped already); the "r" takes the arm in, so
      // that neither a dash nor a gap is left of it (66). The dotted "i"
      // and the whole "r" of a thinned oblique line stay.
      {"arm-apart-lines", 4, 80, 66, {{0, "rit. Variations Freude", true}, {1, "inter", false}, {2, "ist spring rit.", true}, {3, "Variaiions", false}, {3, "FreLide", false}}, false},
      // Thinned oblique serif lines whose one-storey "a" lost its hairlines:
      // grown, the left half of its bowl reads "e" and its bare stem "i"
      // ("c'hedn" for "chain", "hedr" for "hair"), and the tree reads their
      // union as no letter: 7 of 56 right. A narrow half bowl and a bare
      // stem of the small letters' height close beside it, level with it,
      // group as that "a" (15).
      {"bowl-stem-lines", 3, 56, 15, {{0, "hain", false}, {1, "hai", false}, {2, " hair ", false}}, false},
      // A thinned Gothic line whose "T" the tree rejects while naming it
      // "T": its bar's first row, rounded at the corners, falls short of
      // nine tenths of the width, so that the bar was taken to be missing
      // and the letter cut into "l" and "-" ("l-rumpet": 24 of 26 right).
      // A first row of seven tenths above the full rows still starts the
      // bar (26).
      {"round-bar-lines", 1, 26, 26, {{0, "home 14 garden & Trumpet autumn", true}}, false},
      // Thickened and noisy heavy serif lines whose "t", its bar grown into
      // its stem, the tree reads "'", which the line's check took for the
      // "l" as tall as the capitals ("falher", "Roberl", "foresl", "'sr":
      // 83 of 100 right). A stroke that rises to a point and shows a bar
      // reaching right of its stem is the "t" (88); the heavy sans-serif
      // "l" of "Feld", read "'" as well, stays (taken for a "t" whatever
      // its shape, "Fetd": 87).
      {"pointed-t-lines", 5, 100, 88, {{0, "Paul father", false}, {1, "Robert", false}, {2, "Lento forest No. !", true}, {3, "1st (1) sie", true}, {4, "Feld", false}}, false},
      // Lines read again grown whose growing merged neighbouring small
      // letters that the line read before as sound letters of their own:
      // the oblique "ri" of "friend" read "W" ("ClmkJWeW"), the Gothic "ru"
      // of "run" read "m", the thinned "in" of "falling" read "m" ("hmmg"):
      // 62 of 91 right. The merged character gives way to those
      // letters where it reads clearly less surely than they do, or where
      // its word could stand in print only with them (73). The grown "m"
      // of the noisy "immer", whose ink read "n" and a bare stem, and the
      // thinned "k" of "know", read as surely as its pieces "i" and "e",
      // stay.
      {"merged-letters-lines", 5, 91, 73, {{0, "riend 1 mother", false}, {1, "run staccato", false}, {3, "immer", false}, {4, "know", false}}, false},
      // Thin lines read again grown once and twice, where the grown reading
      // taken parts a word's strokes otherwise than the other one and reads
      // no word of print there: grown twice "wait" read "?vait", grown once
      // "morning" "momi~ing" and the "%" of "Abend %" "9b" (53 of 66 right).
      // The word takes the other grown reading's word over its columns
      // where that one could stand in print (60).
      {"grown-words-lines", 3, 66, 60, {{0, "Soprmlo wait", false}, {1, "wieder morning", false}, {2, "Abend %", false}}, false},
      // A thickened heavy serif "III." whose first two strokes touch at
      // their serifs, one blob the tree reads "H" ("IH.": 37 of 45 right),
      // is read as the two strokes (39); the "H" of "Hughes", which
      // encloses no paper, and the "II." beside it stay.
      {"joined-strokes-lines", 2, 45, 39, {{0, "III.", false}, {1, "Hughes", false}, {1, "II.", false}}, false},
      // A thinned oblique line whose "h" of "Johann" lost the hairline where
      // the arch leaves the stem: the ascender reads "/" and the rest "3",
      // closer to it than the line's letters stand, and their union reads
      // "h" only unsurely ("1o/3(inn": 4 of 22 right). Read from the pair
      // grown by a pixel, the union reads "h" more surely than the weaker
      // part reads as itself, and the pair joins as that "h" ("loh(inn").
      // The line's first words stand in a line of their own whose box meets
      // this one's; read again as one with it they read "e(l 4,s" for
      // "Ped. 48", a character fewer than read apart (5 of 22 against 6).
      {"ascender-h-lines", 1, 22, 5, {{0, "loh(inn", false}}, false},
      // Thickened heavy sans-serif lines whose "e", its mouth closed nearly
      // to its bowl, the tree rejects whole while naming it "v" (its near
      // miss "e"): cut into "f" and ")", the whole put back as the "v" it
      // was named, or kept whole as that "v" where the cut read nothing but
      // letters and rejected pieces ("Pvtvr Voicv", "Gravv No. immvr": 24
      // of 29 right). A letter of open strokes encloses no paper: a whole
      // whose ink encloses some is read as its near miss, the round letter
      // (29); the "V" of "Voice" stays.
      {"closed-mouth-lines", 2, 29, 29, {{0, "Peter Voice spring", true}, {1, "Grave No. immer", true}}, false},
      // A thickened and a noisy Gothic line whose "6" the tree rejects whole
      // while naming it "&" (its near miss "6"), and the cut reads as its
      // bowl "e" and the rest of its round side ")" ("e) tranquillo",
      // "Robert e)": 39 of 43 right). A bracket reaches below the base
      // line: a whole that stands on it, cut into one letter and a ")", is
      // its near miss, the digit (43).
      {"round-digit-lines", 2, 43, 43, {{0, "6 tranquillo walk", true}, {1, "Robert 6 Menuet", false}}, false},
      // Thinned lines the line stage made two lines each, the box of either
      // holding the other's characters: read apart they were never read
      // again ("m cmd Drilni,s e?", and "C:5" of the pieces of the "g" of
      // "angels" as a line of its own: 21 of 36 right). Read again as one
      // line over the joint box, grown by a pixel, and taken whole (29).
      {"joint-lines", 2, 36, 29, {{0, "and Dru", false}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const ReadLines read = ReadFixtureLines(c.fixture);
    std::printf("%s: %d of %d characters right\n", c.fixture, read.right, read.characters);
    ASSERT_EQ(c.lines, read.got.size());
    EXPECT_EQ(c.characters, read.characters);
    EXPECT_GE(read.right, c.right);
    for (const Check& check : c.checks) {
      const std::string& got = read.got[check.line];
      if (check.whole) {
        EXPECT_EQ(got, check.text);
      } else {
        EXPECT_NE(got.find(check.text), std::string::npos) << got << " (wants " << check.text << ")";
      }
    }
    if (c.noDescenderMark) {
      for (const std::string& got : read.got) EXPECT_EQ(got.find('$'), std::string::npos) << got;
    }
  }
}

// Thinned oblique lines at 24 points. The one-storey "a" broke into its
// bowl, which the tree rejects, and its stem, and the tree rejects their
// union too while naming it "d" ("L@irgo", "O@il", "@irra@1ge", "Cod@l");
// a bowl and a stem of one height join as that "d", which the line's check
// reads as the "a" of the small letters' height where the line knows them.
// The two-storey "g" lost its lower loop, which lies below the base line
// under the letter and, read "K", made a line of its own, read after the
// rest ("No( tur@1e K K"); it is dropped. 14 of the 40 right with
// neither, 16 with the loops dropped alone, 23 with the bowls joined
// alone, 25 with both; 27 with the near miss of every rejected character,
// the second reading of broken lines and the shapes of the clean lines; 30
// with the lines of thin print read again where no mark is left (the first
// line, "Jo/1ailil ... arrailgeG/ No( turile", read "Johailil ... arrailged
// NocttirileNocttirile"); 38 with the broken stems of an "n" joined as the letter
// ("Johann ... arranged Nocttirne").
TEST(EngineRenderedTextTest, ABowlAndItsStemJoinAndTheLoopsOfGStartNoLine) {
  const ReadLines read = ReadFixtureLines("bowl-lines");
  std::printf("%d of %d characters right\n", read.right, read.characters);
  ASSERT_EQ(2u, read.got.size());
  EXPECT_EQ(40, read.characters);
  EXPECT_GE(read.right, 38);
  EXPECT_EQ(read.got[0].find('K'), std::string::npos) << read.got[0];
  for (const char* word : {"Largo", "al arra"}) EXPECT_NE(read.got[0].find(word), std::string::npos) << read.got[0];
  EXPECT_EQ(read.got[1].find('@'), std::string::npos) << read.got[1];
}

// Thinned and noisy lines whose letters broke with a few columns of paper
// between their pieces, or into pieces two of which read as letters: the
// "o" of "Horn" as "(" and ")", the "a" of "aus" as ";" and two "'", the
// "d" of "wieder" as "'", "(" and "/", the "c" of "poco" as "(", "G" and
// "x" (34 of the four lines' 82 characters right; 18 apart). The line
// stage joins them where the union reads as its letter more surely than
// each piece reads as itself, and leaves apart, in two clean lines, an
// apostrophe beside a small letter ("o'er", whose "'e" reads "b") and
// three letters side by side ("itt" of the Gothic "little", read "M").
// Joining a letter and a rejected piece of its height as well (the test
// above) reads 38 of the 82 right ("03 aus", "DrU", "undpoco"). The "a" of
// "staccato", a rejected bowl, a dot above the base line and a stem, joins
// as one letter too ("St*)" while only the bowl and the dot were tried),
// and the serif of the "S" of "D.S.", broken off into a dot above it, stays
// apart: joined by shape alone, the union reads "N" (75 of the 124 right).
// The small letters of the thinned lines are read as capitals by height
// while pieces read as letters skew the line's letter heights ("StaC*CatO",
// "Vieder"): 78 right. With the letter heights learned again from the
// joined letters, the capitals told by the mean heights of the line's
// capitals and small letters and by the small letters' height, the speck
// of a "c" broken off its bowl dropped from "staccato" and a piece less
// than half as tall as the other joined with it: 91 (87 without the small
// letters' height, 90 without the specks or without the small pieces).
// Learning the heights again costs the "S" of "D.S.", a third shorter
// than the "D" once its serif broke off, which now reads as a small letter
// by its height (92 without it). The lower loop of the "g" of "evening",
// broken off below the base line, made a line of its own read "K" after
// the rest; it is dropped (92). The tables as committed read 103 and send
// the thinned "s" of "aus", one blob, to the leaf of "&", which rejects it;
// the tree's near miss (one decision within its margin, reversed) reads it
// "s" (104). The thinned oblique line, whose blob stage rejects a quarter
// of its characters ("DruI)1s evening r~(lll. .T"), read again with its
// strokes grown by a pixel rejects fewer and holds fewer marks (105). The
// near miss reads its marks ("DruI)1s evening r'(lll. .T"), yet a
// character only a near miss read is still a rejection for the second
// reading: seen as read, the line is read once (104). The bowl of the
// "d" of "field", broken off its stem by two pixels at its foot and by
// four at its top, is one blob with the stem grown by a pixel and closes
// grown by two: joined, "HelcI" reads "Held" (107). A word no print
// sets takes the word of the line read again grown, where "D.s." is a
// word of print, letters each with its stop, and keeps its stops (110).
// The "fi" of "Held", one glyph the tree reads "H", is read as its "f" and
// "i" (114).
TEST(EngineRenderedTextTest, PiecesApartAreJoinedWhereTheUnionReadsSurer) {
  const ReadLines read = ReadFixtureLines("apart-lines");
  std::printf("%d of %d characters right\n", read.right, read.characters);
  ASSERT_EQ(6u, read.got.size());
  EXPECT_EQ(82 + 13 + 29, read.characters);
  EXPECT_NE(read.got[4].find("o'er"), std::string::npos) << read.got[4];
  EXPECT_NE(read.got[5].find("little"), std::string::npos) << read.got[5];
  EXPECT_GE(read.right, 114);
  EXPECT_NE(read.got[0].find("field staccato"), std::string::npos) << read.got[0];
  EXPECT_NE(read.got[1].find("aus"), std::string::npos) << read.got[1];
  std::string stops = read.got[1];
  std::transform(stops.begin(), stops.end(), stops.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_NE(stops.find("d.s."), std::string::npos) << read.got[1];
  EXPECT_NE(read.got[2].find("evening"), std::string::npos) << read.got[2];
  EXPECT_NE(read.got[2].find("ieder"), std::string::npos) << read.got[2];
  EXPECT_NE(read.got[3].find("poco"), std::string::npos) << read.got[3];
}

}  // namespace
