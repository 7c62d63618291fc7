// The page's text recogniser: the rectangles between the staves, reading a
// page with the engine, and the combination with the library's symbols.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/ocr/CSVM.h"
#include "recognition/ocr/CImage.h"
#include "recognition/recognizers/RecogImg.h"
#include "recognition/text/CPageReaders.h"
#include "recognition/text/CQZOcr.h"
#include "recognition/text/CRectTextReader.h"

namespace {

// A stave of five lines from top to top + 4 * gap over x 50..850, with two
// cuts (the second one shift lower than the first).
void SetStave(StaveDescr& s, int top, int gap, int shift = 0) {
  std::memset(&s, 0, sizeof s);
  s.w[StaveDescr::kCutCount] = 2;
  for (int c = 0; c < 2; ++c) {
    s.cut[c].x = c == 0 ? 50 : 850;
    s.cut[c].lineCount = 5;
    for (int l = 0; l < 5; ++l) s.cut[c].y[l] = top + l * gap + c * shift;
  }
}

struct Page {
  std::unique_ptr<PageDescr> staves = std::make_unique<PageDescr>();
  RECOGNIZED_PAGE_INFO info;
  explicit Page(IMGSTRUCT* image) {
    std::memset(staves.get(), 0, sizeof(PageDescr));
    info.pageImage = image;
  }
};

TEST(TextRecognizer, RectanglesLieBetweenTheStavesAndSkipOverlaps) {
  std::unique_ptr<IMGSTRUCT, void (*)(IMGSTRUCT*)> image(NewImgBW(1000, 900), FreeImg);
  Page page(image.get());
  page.staves->staveCount = 3;
  SetStave(page.staves->stave[0], 100, 10, 4);
  SetStave(page.staves->stave[1], 300, 10);
  SetStave(page.staves->stave[2], 320, 10);  // overlaps the stave above
  varnok::Varnok library;
  CQZOcr ocr(library, nullptr);
  ocr.PrepareRecogRects(&page.info, page.staves.get());
  const std::vector<CRect> want = {CRect(0, 0, 900, 104), CRect(50, 140, 850, 300), CRect(0, 360, 900, 1000)};
  EXPECT_EQ(want, std::vector<CRect>(ocr.GetRecogRects().begin(), ocr.GetRecogRects().end()));

  // Staves that fill the page leave nothing to read, and reading such a
  // page finds nothing.
  Page full(image.get());
  full.staves->staveCount = 1;
  SetStave(full.staves->stave[0], 0, 250);
  CQZOcr fullOcr(library, nullptr);
  fullOcr.Recognize(&full.info, full.staves.get(), nullptr);
  EXPECT_TRUE(fullOcr.GetRecogRects().empty());
  EXPECT_TRUE(fullOcr.GetResults().empty());
  EXPECT_TRUE(fullOcr.GetLinesResults().empty());
}

// The engine's tables loaded, and the rendered text lines
// (recognition/ocr/tests/data, a P4 bitmap with ink as set bits) read into
// bits, w by h.
static void LoadTablesAndTextLines(std::vector<unsigned char>& bits, int& w, int& h) {
  std::string error;
  const std::string tables = std::string(ORKENNA_APP_DIR) + "/Resources/ocr/";
  ASSERT_TRUE(CSVMClassifier::LoadTable((tables + CSVMClassifier::kFileName).c_str(),
                                        (tables + CSVMClassifier::kLimitsFileName).c_str(), error))
      << error;
  std::ifstream in(std::string(ORKENNA_SOURCE_DIR) + "/recognition/ocr/tests/data/text-lines.pbm", std::ios::binary);
  std::string magic;
  in >> magic >> w >> h;
  in.get();
  ASSERT_EQ("P4", magic);
  bits.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text lines drawn into an engine image of their size: paper as set bits.
static void DrawTextLines(CImage& page, const std::vector<unsigned char>& bits, int w, int h) {
  page.Erase(1);
  const int row = (w + 7) / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((bits[y * row + x / 8] >> (7 - x % 8)) & 1) page.SetAtXY(x, y, 0);
}

// The rendered text lines (recognition/ocr/tests/data) as a page with a thin
// stave across the middle: the lines above and below it are read.
TEST(TextRecognizer, ReadsTheTextAboveAndBelowTheStaves) {
  std::vector<unsigned char> bits;
  int w = 0, h = 0;
  ASSERT_NO_FATAL_FAILURE(LoadTablesAndTextLines(bits, w, h));
  CImage page(w, h);
  DrawTextLines(page, bits, w, h);

  Page p(page.GetImage());
  p.staves->staveCount = 1;
  SetStave(p.staves->stave[0], 401, 2);  // between "Sonata No. 14" and "Piano 2"
  varnok::Varnok library;
  CQZOcr ocr(library, nullptr);
  ocr.Recognize(&p.info, p.staves.get(), nullptr);
  std::vector<std::string> lines;
  for (const CLineResults& line : ocr.GetLinesResults()) {
    std::string text = line.getLineText().GetString();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    lines.push_back(text);
  }
  const std::vector<std::string> want = {"Andante cantabile", "Allegro ma non troppo", "Menuet and Trio",
                                         "Sonata No. 14",     "Piano 2",               "Words by Mary Brown",
                                         "rit. e dim.",       "Fine"};
  EXPECT_EQ(want, lines);
  // Characters are in page coordinates.
  ASSERT_FALSE(ocr.GetResults().empty());
  EXPECT_GE(ocr.GetResults().back().Rect.top, 700);
}

// The page's readers read the page text once the page asks for text
// (setting 515) and give its words to the tuplets and the dynamics check;
// a page that asks for none reads nothing.
TEST(TextRecognizer, ThePageReadersReadThePageTextWhenThePageAsksForIt) {
  std::vector<unsigned char> bits;
  int w = 0, h = 0;
  ASSERT_NO_FATAL_FAILURE(LoadTablesAndTextLines(bits, w, h));
  CImage page(w, h);
  DrawTextLines(page, bits, w, h);
  for (bool asked : {false, true}) {
    Page p(page.GetImage());
    p.staves->staveCount = 1;
    SetStave(p.staves->stave[0], 401, 2);
    p.info.hidden515 = asked;
    CRecogRoutines routines;
    CPageReaders readers(routines, &p.info);
    readers.RecognizePageText(p.staves.get(), nullptr);
    std::vector<ITupletNumberReader::TChar> words;
    readers.GetTupletNumberReader()->GetPageCharacters(words);
    std::vector<std::string> texts;
    for (const auto& word : words) texts.push_back(word.text);
    if (!asked) {
      EXPECT_TRUE(texts.empty());
      EXPECT_EQ(nullptr, readers.GetPageText());
      continue;
    }
    ASSERT_NE(nullptr, readers.GetPageText());
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "Andante"));
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "Fine"));
    // The words lie on the page where their lines are.
    for (const auto& word : words) EXPECT_FALSE(word.rect.IsRectEmpty()) << word.text;
  }
}

// The engine's tables loaded and the rendered text lines as a page bitmap
// (a packed DIB, ink as 0-bits) in block, described by image.
static void LoadTextLinesPage(std::vector<char>& block, RecogImg& image) {
  std::vector<unsigned char> pbm;
  int w = 0, h = 0;
  ASSERT_NO_FATAL_FAILURE(LoadTablesAndTextLines(pbm, w, h));
  const int row = (w + 7) / 8, stride = (w + 31) / 32 * 4;
  block.assign(sizeof(BITMAPINFOHEADER) + 8 + size_t(stride) * h, char(0xFF));
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = w;
  header.biHeight = h;
  header.biPlanes = 1;
  header.biBitCount = 1;
  std::memcpy(block.data(), &header, sizeof header);
  std::memset(block.data() + sizeof header, 0, 4);  // colour 0 black, colour 1 white
  auto* bits = reinterpret_cast<unsigned char*>(block.data()) + sizeof header + 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((pbm[y * row + x / 8] >> (7 - x % 8)) & 1) bits[size_t(h - 1 - y) * stride + x / 8] &= ~(0x80 >> (x % 8));
  image.bitmap = reinterpret_cast<BITMAPINFO*>(block.data());
}

// One rectangle of a page bitmap (a packed DIB, ink as 0-bits), read by
// the engine alone: a fresh recogniser per rectangle, as the localizers use.
TEST(TextRecognizer, ReadsOneRectangleOfThePageBitmap) {
  std::vector<char> block;
  RecogImg image;
  ASSERT_NO_FATAL_FAILURE(LoadTextLinesPage(block, image));

  varnok::Varnok library;
  CQZOcr ocr(library, nullptr);
  ocr.RecognizeInRect(image, CRect(0, 300, 900, 400));
  ASSERT_EQ(1u, ocr.GetLinesResults().size());
  EXPECT_STREQ("Sonata No. 14 ", ocr.GetLinesResults().front().getLineText());
  for (const COCRInfo& c : ocr.GetResults()) {
    EXPECT_GE(c.Rect.top, 300);
    EXPECT_LE(c.Rect.bottom, 400);
  }
}

// The same rectangle through the reader the localizers use: the
// characters with their places on the page.
TEST(TextRecognizer, TheRectangleReaderGivesTheCharacters) {
  std::vector<char> block;
  RecogImg image;
  ASSERT_NO_FATAL_FAILURE(LoadTextLinesPage(block, image));
  varnok::Varnok library;
  CRectTextReader reader(library, image);
  std::vector<IRectTextReader::TText> found;
  reader.ReadRect(CRect(0, 300, 900, 400), found);
  std::string text;
  for (const IRectTextReader::TText& t : found) {
    text += t.text;
    EXPECT_GE(t.rect.top, 300);
    EXPECT_LE(t.rect.bottom, 400);
  }
  EXPECT_EQ("SonataNo.14", text);
  // Left to right: the digits come last.
  ASSERT_GE(found.size(), 2u);
  EXPECT_LT(found[found.size() - 2].rect.left, found.back().rect.left);
}

// Engine records and library symbols by hand.
struct Combining : ::testing::Test {
  varnok::Varnok library;
  CQZOcr ocr{library, nullptr};

  void Engine(const char* text, CRect r, int group = 1, const char* alternative = "") {
    COCRInfo c;
    c.Recognized = text;
    c.Alternative = alternative;
    c.Rect = r;
    c.Group = group;
    ocr.GetResults().push_back(c);
  }
  void Library(char c, CRect r, float best, float second = 0, unsigned flags = 0) {
    auto s = std::make_shared<varnok::ComplexSymbolData>(varnok::Rect(r.left, r.top, r.Width(), r.Height()), 4);
    s->update(0, static_cast<varnok::SymbolType>(c - 31), best);
    s->candidate(0).flags = flags;
    s->update(1, static_cast<varnok::SymbolType>('x' - 31), second);
    ocr.GetLibrarySymbols().symbols.push_back(s);
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const COCRInfo& c : ocr.GetResults()) out.emplace_back(c.Recognized.GetString());
    return out;
  }
};

TEST_F(Combining, AddsOnlySureLibrarySymbolsWhereTheEngineFoundNothing) {
  Engine("a", CRect(10, 10, 18, 20));
  Library('b', CRect(40, 10, 48, 20), 0.44f);
  Library('c', CRect(60, 10, 68, 20), 0.45f);
  ocr.CombineTextSymbols();
  std::vector<std::string> texts = Texts();
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::vector<std::string>({"a", "c"}), texts);
  for (const COCRInfo& c : ocr.GetResults())
    if (c.Recognized == "c") { EXPECT_TRUE(c.Rect == CRect(60, 10, 68, 20)); }
}

TEST_F(Combining, ASureColonTakesThePlaceOfTwoEngineDots) {
  Engine(".", CRect(10, 10, 13, 13));
  Engine(".", CRect(10, 20, 13, 23));
  Library(':', CRect(10, 10, 13, 23), 0.95f);
  ocr.CombineTextSymbols();
  EXPECT_EQ(std::vector<std::string>({":"}), Texts());
}

TEST_F(Combining, UpdatesFollowTheSuretyTables) {
  struct Case {
    const char* engine;
    int group;
    const char* alternative;
    char library;
    float best, second;
    unsigned flags;
    const char* after;
    int groupAfter;
  } cases[] = {
      {"C", 1, "", 'c', 0.99f, 0.0f, 0, "C", 1},          // the engine's case wins
      {"0", 1, "", 'O', 0.99999f, 0.0f, 0, "O", 1},
      {"0", 1, "", 'O', 0.999f, 0.0f, 0, "0", 1},         // not sure enough for an accepted record
      {"u", 1, "", 'u', 0.99999f, 0.0f, 1, "\x9F", 1},     // umlaut flag
      {"e", 1, "", 'e', 0.02f, 0.0f, 0, "*", -1},          // below the false-positive limit
      {"*", -1, "e", 'e', 0.2f, 0.5f, 0, "e", 1},          // the engine's own guess confirmed
      {"*", -1, "", 'k', 0.88f, 0.01f, 0, "k", 1},
      {"*", -1, "", 'k', 0.88f, 0.05f, 0, "*", -1},
  };
  for (const Case& c : cases) {
    ocr.GetResults().clear();
    ocr.GetLibrarySymbols().symbols.clear();
    Engine(c.engine, CRect(10, 10, 18, 20), c.group, c.alternative);
    Library(c.library, CRect(10, 10, 18, 20), c.best, c.second, c.flags);
    ocr.CombineTextSymbols();
    ASSERT_EQ(1u, ocr.GetResults().size());
    const COCRInfo& r = ocr.GetResults().front();
    EXPECT_STREQ(c.after, r.Recognized) << c.engine << " " << c.library << " " << c.best;
    EXPECT_EQ(c.groupAfter, r.Group) << c.engine << " " << c.library << " " << c.best;
    if (c.flags) { EXPECT_EQ(1, r.Umlaut); }
    if (c.groupAfter == -1 && c.group == 1) { EXPECT_STREQ(c.engine, r.Alternative); }
  }
}

// The tables by type: rows that set some columns and take the default in
// the others, a type without a row, and the type of no character.
TEST(TextRecognizer, SuretyTablesHoldTheirRowsByType) {
  struct Row {
    int type;
    float good[2], badNoAlt[2], badAlt, falsePositive;
  } rows[] = {
      {'e' - 31, {0.752f, 0.0206f}, {0.82f, 0.02f}, 0.12f, 0.03f},
      {'n' - 31, {0.6882f, 0.3657f}, {0.14f, 0.06f}, 0.17f, 0.01f},
      {',' - 31, {0.9999f, 0.0007f}, {0.87f, 0.18f}, 0.8f, 0.01f},
      {'8' - 31, {0.7051f, 0.0539f}, {0.87f, 0.02f}, 0.19f, 0.01f},
      {'w' - 31, {0.9999f, 0.0007f}, {0.87f, 0.02f}, 0.63f, 0.01f},
      {'k' - 31, {0.9999f, 0.0007f}, {0.87f, 0.02f}, 0.8f, 0.01f},
      {0, {0.9999f, 0.0007f}, {0.87f, 0.02f}, 0.8f, 0.01f},
  };
  EXPECT_EQ(96u, CQZOcr::suretyTableGood2.size());
  for (const Row& r : rows) {
    const size_t t = size_t(r.type);
    EXPECT_FLOAT_EQ(r.good[0], CQZOcr::suretyTableGood2[t].best) << r.type;
    EXPECT_FLOAT_EQ(r.good[1], CQZOcr::suretyTableGood2[t].second) << r.type;
    EXPECT_FLOAT_EQ(r.badNoAlt[0], CQZOcr::suretyTableBadNoAlt2[t].best) << r.type;
    EXPECT_FLOAT_EQ(r.badNoAlt[1], CQZOcr::suretyTableBadNoAlt2[t].second) << r.type;
    EXPECT_FLOAT_EQ(r.badAlt, CQZOcr::suretyTableBadAlt1[t]) << r.type;
    EXPECT_FLOAT_EQ(r.falsePositive, CQZOcr::suretyTableFalsePositive1[t]) << r.type;
    EXPECT_FLOAT_EQ(0.44f, CQZOcr::suretyTableNone1[t]) << r.type;
  }
  // Beyond the tables: the default row.
  EXPECT_FLOAT_EQ(0.8f, CQZOcr::SuretyBadAlt1(120));
}

TEST_F(Combining, RemovesDotsAndCommasThatOverlapAnotherCharacter) {
  Engine("h", CRect(10, 10, 20, 30));
  Engine(",", CRect(20, 25, 24, 34));  // touches along the edge only
  Engine("k", CRect(40, 10, 50, 30));
  Engine(".", CRect(49, 26, 53, 30));  // overlaps one pixel column
  ocr.RemoveRedundantDotsAndCommas();
  EXPECT_EQ(std::vector<std::string>({"h", ",", "k"}), Texts());
}

TEST(TextRecognizer, DecodesTheEnginesClassCodes) {
  struct Case {
    const char* code;
    int type;
  } cases[] = {{"a", 'a' - 31}, {"7", '7' - 31}, {"*", 11}, {"_", 64}, {"_.", 15}, {"sa", 8},
               {"sh", 120},     {"st", 30},      {"sz", 0},  {"&", 0},  {"abc", 0}};
  for (const Case& c : cases) EXPECT_EQ(c.type, CQZOcr::DecodeTextSymbol(c.code)) << c.code;
}

}  // namespace
