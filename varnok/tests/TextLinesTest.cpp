// The text-line pipeline: its working records, the isolation of lines and
// words, the repair of uncertain symbols, the recognizer that drives them
// and the lines former. The character network is replaced by a rule of the
// test wherever the answer matters.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "varnok/LineInfo.h"
#include "varnok/LinesFormer.h"
#include "varnok/SideProfiles.h"
#include "varnok/TextLinesIsolator.h"
#include "varnok/TextLinesRecognizer.h"
#include "varnok/VerScanner.h"
#include "varnok/tests/TextLineTestUtil.h"

using namespace varnok;
using detail::LineInfo;
using detail::SymbolInfo;
using detail::WordInfo;

namespace {

// The isolator's run over the symbols on a blank page.
struct Isolation {
  // The default rule answers 0.1 for whatever the network is asked, so a test that passes no rule
  // gets no symbol recognised anew and sees just the grouping by geometry. A null image is
  // replaced by a blank 200 x 200 page. The input list is moved in, but its entries stay shared
  // with the test, which can look at its own symbol after the run.
  explicit Isolation(TextLinesIsolator::Symbols input, RuleNet::Rule rule = nullptr,
                     std::shared_ptr<Image> image = nullptr)
      : symbols(std::move(input)),
        net(rule ? rule : RuleNet::Rule([](const Rect&, SymbolData& s) { s.surety = 0.1f; })),
        page(image ? image : pageWith(200, 200, {})),
        isolator(page, symbols, net, nullptr) {}

  // Searches by identity, not by position or type: the raw pointer of the shared symbol is
  // compared with the one behind each record. Null means the symbol stands in no line, or that a
  // repair put other symbols in its place. The tests call it before releaseLines, while the
  // isolator still holds its lines.
  const LineInfo* lineOf(const SymbolData* s) const {
    for (const auto& line : isolator.getLines())
      for (const auto& word : line->words)
        for (const SymbolInfo* info : word->symbols)
          if (info->symbol.get() == s) return line.get();
    return nullptr;
  }
  // Gives the number of symbols in each word of the line, in the line's word order. The index is
  // not checked, so the line must exist.
  std::vector<size_t> wordSizes(size_t line) const {
    std::vector<size_t> sizes;
    for (const auto& w : isolator.getLines()[line]->words) sizes.push_back(w->symbols.size());
    return sizes;
  }

  // The order of these members matters. They are initialised as declared, and the isolator is
  // built last from the page, the symbols and the net, so those three must already be complete; on
  // destruction the isolator goes first.
  TextLinesIsolator::Symbols symbols;
  RuleNet net;
  std::shared_ptr<Image> page;
  TextLinesIsolator isolator;
};

// Letters of type t, w x h, at the given left edges on row y, all sure.
TextLinesIsolator::Symbols letters(SymbolType t, std::initializer_list<int> xs, int y, int w, int h) {
  // The symbols come out in the order of the given edges, with surety 0.9 and a common top row y,
  // so letters of equal height share both top and bottom.
  TextLinesIsolator::Symbols out;
  for (int x : xs) out.push_back(sym(t, 0.9f, x, y, w, h));
  return out;
}

// The left operand is taken by value and extended, so a chain of additions keeps the order written
// and leaves the operands as they were. The entries are shared pointers: a symbol added this way
// is the same object the test holds.
TextLinesIsolator::Symbols operator+(TextLinesIsolator::Symbols a, const TextLinesIsolator::Symbols& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(TextLineRecordsTest, WordsKeepTheirSymbolsInOrderAndLinesTheirWords) {
  // The symbol lies far from the origin on purpose. Were the first merge a plain union with the
  // empty word's rectangle at (0, 0), the result would be 508 x 410 instead of 8 x 10.
  auto far = sym(Smalla, 1, 500, 400, 8, 10);
  SymbolInfo a(far, nullptr, false);
  WordInfo word;
  word.mergeSymbol(&a);
  EXPECT_EQ(Rect(500, 400, 8, 10), word.rect);  // not grown from the zero rectangle
  EXPECT_EQ(nullptr, a.word);                     // left for the caller

  // The three are merged out of order to fix the sorting: by x first, so the one at 490 leads;
  // then by y, so 400 comes before 420; on a full tie the later arrival goes behind the earlier
  // one, hence a before same. The union spans columns 490 to 507 and rows 400 to 429, which is 18
  // x 30.
  SymbolInfo below(sym(Smallb, 1, 500, 420, 8, 10), nullptr, false);
  SymbolInfo same(sym(Smallc, 1, 500, 400, 8, 10), nullptr, false);
  SymbolInfo left(sym(Smalld, 1, 490, 410, 8, 10), nullptr, false);
  word.mergeSymbol(&below);
  word.mergeSymbol(&same);
  word.mergeSymbol(&left);
  EXPECT_EQ((std::vector<SymbolInfo*>{&left, &a, &same, &below}), word.symbols);
  EXPECT_EQ(Rect(490, 400, 18, 30), word.rect);

  // Words merged out of x order are listed by x; joining two words moves
  // the symbols and leaves the line's rectangle alone.
  LineInfo line;
  // The line takes ownership of both words through mergeWord, so they are created with new and not
  // deleted here. The symbols stay on the stack, and their word pointers are set by hand because
  // mergeSymbol leaves them alone.
  auto* second = new WordInfo;
  SymbolInfo b1(sym(Smalle, 1, 30, 0, 8, 10), nullptr, false);
  second->mergeSymbol(&b1);
  b1.word = second;
  auto* first = new WordInfo;
  SymbolInfo a1(sym(Smallf, 1, 0, 2, 8, 10), nullptr, false);
  first->mergeSymbol(&a1);
  a1.word = first;
  line.mergeWord(second);
  line.mergeWord(first);
  ASSERT_EQ(2u, line.words.size());
  EXPECT_EQ(first, line.words[0].get());
  // Columns 0 to 7 and 30 to 37 with rows 2 to 11 and 0 to 9 unite to 38 x 12.
  EXPECT_EQ(Rect(0, 0, 38, 12), line.rect);
  // Joins word 0 with its right neighbour. The left word survives and takes over the symbols, so
  // b1 must now point to first; the pointer second may no longer be used after this call.
  line.joinConsecutiveWords(0);
  ASSERT_EQ(1u, line.words.size());
  EXPECT_EQ((std::vector<SymbolInfo*>{&a1, &b1}), line.words[0]->symbols);
  EXPECT_EQ(first, b1.word);
  EXPECT_EQ(Rect(0, 0, 38, 12), line.words[0]->rect);
  EXPECT_EQ(Rect(0, 0, 38, 12), line.rect);

  // A class of -1 stands for "not yet classified", the state a symbol must be back in before the
  // lines former can run over it again.
  a1.lineClass = 2;
  a1.alnumKindMappings.push_back({1, 2});
  a1.clearLinesFormerFlags();
  EXPECT_EQ(-1, a1.lineClass);
  EXPECT_TRUE(a1.alnumKindMappings.empty());
}

TEST(TextLinesIsolatorTest, HeightMeasures) {
  Isolation iso({});
  struct Metrics {
    int a, b;
    bool same;
  } metrics[] = {{10, 17, true}, {10, 18, false}, {18, 10, false}, {10, 10, true}, {0, 0, false}, {0, 5, false}};
  // The pairs 10/18 and 18/10 show that the order of the two symbols does not matter. A height of
  // zero matches nothing, not even another zero, so an empty rectangle never counts as similar
  // here.
  for (const Metrics& m : metrics)
    EXPECT_EQ(m.same, iso.isolator.checkIfSameMetrics(SymbolData(Rect(0, 0, 5, m.a), Smalla, 1),
                                                      SymbolData(Rect(0, 0, 5, m.b), Smalla, 1)))
        << m.a << " " << m.b;

  // The expected values are cut down to whole rows: 14 x 1.3 = 18.2 gives 18, 14 x 1.4 = 19.6
  // gives 19, and 10 x 2.3 gives 23. In the first row slots 1 and 3 both hold 14 and the factor is
  // 1.3, so slot 3 is consulted before slot 1. The result -1 means that no limit can be given.
  struct MaxHeight {
    CharactersDimensions dims;
    int expected;
  } maxHeights[] = {
      {{{10, 14, 0, 14, 0}}, 18},  // capitals 3 above the plain height: x 1.3
      {{{10, 14, 0, 12, 0}}, 19},  // ascenders 2 above: x 1.4
      {{{10, 11, 0, 12, 0}}, 23},  // plain letters: x 2.3
      {{{0, 0, 12, 0, 0}}, -1},    // descenders only: no statistics
      {{{0, 0, 0, 0, 0}}, -1},
  };
  for (const MaxHeight& m : maxHeights) EXPECT_EQ(m.expected, iso.isolator.determineMaxSymbolHeight(m.dims));

  // Slots 1 and 4 are zero, meaning no statistics, and must not take part: a height of 0 would
  // otherwise match them exactly, yet it yields slot 0. On a tie the lower slot wins: 12 is 2 away
  // from both 10 and 14 and gives 0, and 15 is 1 away from both 14 and 16 and gives 2.
  const CharactersDimensions dims{{10, 0, 14, 16, 0}};
  struct Nearest {
    int height, kind;
  } nearest[] = {{9, 0}, {12, 0}, {13, 2}, {15, 2}, {16, 3}, {100, 3}, {0, 0}};
  for (const Nearest& n : nearest)
    EXPECT_EQ(n.kind, iso.isolator.determineWhatHasNearestHeight(dims, SymbolData(Rect(0, 0, 3, n.height), Smalla, 1)))
        << n.height;
}

TEST(TextLinesIsolatorTest, EmptyOrUnsureInputGivesNoLines) {
  PrototypeFolder folder;
  // The second input has two ways of not starting a line: a letter whose surety of 0.49 is too
  // low, and a hyphen, which starts none even at 0.9. Finding nothing is no failure, so run still
  // returns true and releaseLines still hands over a list, an empty one.
  for (TextLinesIsolator::Symbols input :
       {TextLinesIsolator::Symbols{}, TextLinesIsolator::Symbols{sym(Smalla, 0.49f, 0, 0, 8, 10),
                                                                  sym(CharHyphen, 0.9f, 20, 4, 6, 2)}}) {
    Isolation iso(input);
    EXPECT_TRUE(iso.isolator.run());
    EXPECT_TRUE(iso.isolator.getLines().empty());
    EXPECT_TRUE(iso.isolator.releaseLines()->empty());
  }
}

TEST(TextLinesIsolatorTest, ASymbolOnTwoLinesJoinsTheOneOfMoreSharedRowsAndSimilarHeight) {
  PrototypeFolder folder;
  {
    // Rows 5..16 share 5 rows with the upper line and 3 with the lower one.
    auto s = sym(Smallx, 0.9f, 40, 5, 8, 12);
    Isolation iso(letters(Smallx, {0, 20}, 0, 8, 10) + letters(Smallx, {0, 20}, 14, 8, 10) +
                  TextLinesIsolator::Symbols{s});
    iso.isolator.run();
    ASSERT_EQ(2u, iso.isolator.getLines().size());
    EXPECT_EQ(iso.isolator.getLines()[0].get(), iso.lineOf(s.get()));
  }
  {
    // The upper line shares more rows but its letters are twice as tall.
    auto s = sym(Smallx, 0.9f, 40, 20, 8, 12);
    // Rows 20 to 31 of the symbol share 4 rows with the upper line (0 to 23) and 2 with the lower
    // one (30 to 39). By rows alone it would go up; its height of 12 is close to 10 but half of
    // 24, and that must outweigh the rows.
    Isolation iso(letters(Smallx, {0, 20}, 0, 8, 24) + letters(Smallx, {0, 20}, 30, 8, 10) +
                  TextLinesIsolator::Symbols{s});
    iso.isolator.run();
    ASSERT_EQ(2u, iso.isolator.getLines().size());
    EXPECT_EQ(iso.isolator.getLines()[1].get(), iso.lineOf(s.get()));
  }
}

TEST(TextLinesIsolatorTest, LineHeightsAreRunningMediansAndLimitWhatALineTakes) {
  PrototypeFolder folder;
  {
    // The lower line's figures take in the upper line's letters too.
    Isolation iso(letters(Smalla, {0}, 0, 8, 10) + letters(Smalla, {0, 20}, 100, 8, 20) +
                  letters(Smalla, {40}, 100, 8, 21) + letters(CapitalH, {60}, 100, 10, 27) +
                  letters(Digit3, {80}, 100, 7, 26));
    iso.isolator.run();
    ASSERT_EQ(2u, iso.isolator.getLines().size());
    // Slot 0 collects the plain small letters, slot 3 the capitals and slot 4 the digits, while
    // slot 1 takes both the H and the 3. That is why the lower line has {27, 26} there, whose
    // middle value 26.5 rounds up to 27. A slot without letters stays 0.
    const int upper[5] = {10, 0, 0, 0, 0};
    const int lower[5] = {20, 27, 0, 27, 26};  // medians of {10, 20, 20, 21}, {27, 26}, {27}, {26}
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(upper[k], iso.isolator.getLines()[0]->dimensions.heights[k]) << k;
      EXPECT_EQ(lower[k], iso.isolator.getLines()[1]->dimensions.heights[k]) << k;
    }
  }
  {
    Isolation iso(letters(Smalla, {0}, 0, 8, 10) + letters(Smalla, {20}, 0, 8, 11));
    iso.isolator.run();
    EXPECT_EQ(11, iso.isolator.getLines()[0]->dimensions.heights[0]);  // 10.5 rounded up
  }
  // A line of t, f, i and j letters, or of descender letters, has no
  // figure that bounds what it takes: it takes nothing.
  for (SymbolType first : {Smallt, Smallg}) {
    // The blob has the height and the rows of the two letters and stands right beside them, so
    // nothing but the missing height limit can keep it out of the line.
    auto blob = sym(NoSymbol, 0.1f, 40, 0, 8, 10);
    Isolation iso(letters(first, {0}, 0, 8, 10) + letters(first == Smallt ? Smallj : Smallp, {20}, 0, 8, 10) +
                  TextLinesIsolator::Symbols{blob});
    iso.isolator.run();
    ASSERT_EQ(1u, iso.isolator.getLines().size());
    EXPECT_EQ(-1, iso.isolator.determineMaxSymbolHeight(iso.isolator.getLines()[0]->dimensions));
    EXPECT_EQ(nullptr, iso.lineOf(blob.get()));
  }
}

TEST(TextLinesIsolatorTest, FlatAndLowMarksBecomeHyphensAndCommas) {
  PrototypeFolder folder;
  struct Case {
    SymbolType letter;
    int letterHeight;
    Rect mark;
    SymbolType expected;
  } cases[] = {
      {Smalla, 10, Rect(20, 4, 6, 4), CharHyphen},   // 4 < 10 / 2
      {Smalla, 10, Rect(20, 4, 6, 5), CharComma},    // not flat enough; low enough for a comma
      {CapitalH, 15, Rect(22, 6, 6, 5), CharHyphen}, // no plain letter: 5 <= 15 / 3
      {CapitalH, 15, Rect(22, 3, 7, 6), NoSymbol},   // 6 > 15 / 3, and too high for a comma
      {Smalla, 10, Rect(20, 7, 3, 3), CharComma},    // a dot at the foot: 7 >= 2 x 3 / 3
      {Smalla, 10, Rect(20, 1, 3, 3), NoSymbol},     // a dot at the top
  };
  // The mark stands between two sure letters at 0 and 40, so the line's heights come from them
  // alone. Its surety of 0.3 leaves it uncertain, which is what lets the isolator decide its type
  // from shape and position.
  for (const Case& c : cases) {
    auto mark = sym(CharFullStop, 0.3f, c.mark.x, c.mark.y, c.mark.width, c.mark.height);
    Isolation iso(letters(c.letter, {0, 40}, 0, 8, c.letterHeight) + TextLinesIsolator::Symbols{mark});
    iso.isolator.run();
    // Being in the line has to be checked first. An uncertain symbol outside any line keeps the
    // type it came with, so without this check a result of NoSymbol would be the sole sign that
    // the mark had been looked at.
    ASSERT_NE(nullptr, iso.lineOf(mark.get())) << c.mark;
    // Releasing is part of the case: types of symbols still uncertain are reset at this point, not
    // during run.
    iso.isolator.releaseLines();
    EXPECT_EQ(c.expected, mark->type) << c.mark;  // an uncertain mark reads NoSymbol once released
  }
}

// The network cannot tell c from C (o from O, ...): its window is scaled.
// The line tells them: at its small letters' height a small letter, at its
// capitals' (or, lacking them, its b, d and h's) a capital.
TEST(TextLinesIsolatorTest, SizeOnlyLettersTakeTheCaseOfTheirHeightInTheLine) {
  PrototypeFolder folder;
  struct Letter {
    SymbolType type;
    int height;
  };
  struct Case {
    const char* name;
    std::vector<Letter> line;  // sure letters standing on one base line
    Letter read;               // and the one to decide, after them
    SymbolType expected;
  } cases[] = {
      {"a capital read at the small letters' height", {{Smalla, 10}, {Smalle, 10}, {CapitalH, 14}}, {CapitalC, 10}, Smallc},
      {"a small letter read at the capitals' height", {{Smalla, 10}, {Smalle, 10}, {CapitalH, 14}}, {Smallo, 14}, CapitalO},
      {"the nearer height decides", {{Smalla, 10}, {CapitalH, 14}, {CapitalB, 14}}, {Smallw, 13}, CapitalW},
      {"the ascenders stand for missing capitals", {{Smalla, 10}, {Smallh, 15}, {Smalld, 15}}, {CapitalS, 10}, Smalls},
      {"with no capitals nor ascenders the network's case stays", {{Smalla, 10}, {Smalle, 10}}, {CapitalC, 10}, CapitalC},
      {"with no plain small letters the network's case stays", {{CapitalH, 14}, {Smallh, 15}}, {Smallz, 14}, Smallz},
      {"heights within a fifth of each other decide nothing", {{Smalla, 10}, {CapitalH, 12}}, {CapitalX, 10}, CapitalX},
      {"other letters keep their case", {{Smalla, 10}, {Smalle, 10}, {CapitalH, 14}}, {CapitalP, 10}, CapitalP},
  };
  // In the third case the read letter is 13 high, 3 away from the small letters' 10 and 1 away
  // from the capitals' 14, so it becomes a capital. In the seventh, 12 is no more than 1.2 x 10,
  // too close to tell the two sizes apart, and the type stays as read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextLinesIsolator::Symbols input;
    int x = 0;
    for (const Letter& l : c.line) {
      // The bottom edge is kept at 20 for every height: a letter 14 high starts at row 6, one 10
      // high at row 10. All of them thus share rows and end up in one line, which the assertion on
      // the line count relies on.
      input.push_back(sym(l.type, 0.9f, x, 20 - l.height, 8, l.height));
      x += 12;
    }
    auto read = sym(c.read.type, 0.9f, x, 20 - c.read.height, 8, c.read.height);
    input.push_back(read);
    Isolation iso(input);
    iso.isolator.run();
    ASSERT_EQ(1u, iso.isolator.getLines().size());
    // No release is needed here: the case is changed in the shared symbol itself during run,
    // unlike the reset of uncertain types.
    EXPECT_EQ(c.expected, read->type);
  }
}

TEST(TextLinesIsolatorTest, WordsAreFormedOnlyInLinesOfTwelveSymbolsOrMore) {
  PrototypeFolder folder;
  // Letters 8 wide, 2 columns apart within a word and 12 between words.
  auto line = [](int count) {
    TextLinesIsolator::Symbols out;
    int x = 0;
    for (int k = 0; k < count; ++k) {
      out.push_back(sym(Smalla, 0.9f, x, 0, 8, 10));
      // A step of 10 leaves 2 columns after a letter 8 wide, a step of 20 leaves 12. After each
      // third letter the wide step follows, so words start at 0, 40, 80 and 120.
      x += (k % 3 == 2) ? 20 : 10;
    }
    return out;
  };
  // The same spacing with one letter fewer: below twelve symbols the gaps are not judged and each
  // letter remains a word of its own. Tests with short lines therefore count one word per symbol.
  Isolation eleven(line(11));
  eleven.isolator.run();
  EXPECT_EQ(std::vector<size_t>(11, 1), eleven.wordSizes(0));
  Isolation twelve(line(12));
  twelve.isolator.run();
  EXPECT_EQ((std::vector<size_t>{3, 3, 3, 3}), twelve.wordSizes(0));
  const auto released = twelve.isolator.releaseLines();
  ASSERT_EQ(1u, released->size());
  ASSERT_EQ(4u, released->front()->words.size());
  // The released words hold the very symbols that were passed in, not copies. The second word
  // begins with the fourth letter at 40 and ends with the sixth at 60, 8 wide, so it spans 40 to
  // 67, which is 28 columns.
  EXPECT_EQ(twelve.symbols[3], released->front()->words[1]->symbols[0]);
  EXPECT_EQ(Rect(40, 0, 28, 10), released->front()->words[1]->rect);
}

TEST(TextLinesIsolatorTest, UncertainSymbolsOfALineReadNoSymbolWhenReleased) {
  PrototypeFolder folder;
  auto blob = sym(Smallm, 0.2f, 20, 0, 12, 10);
  auto lone = sym(Smallm, 0.2f, 20, 100, 12, 10);
  // Both blobs are equally unsure; they differ in where they stand. One is beside a sure letter
  // and is taken into its line, the other is alone on row 100, where no sure symbol starts a line.
  Isolation iso(letters(Smalla, {0}, 0, 8, 10) + TextLinesIsolator::Symbols{blob, lone});
  iso.isolator.run();
  const auto lines = iso.isolator.releaseLines();
  ASSERT_EQ(1u, lines->size());
  ASSERT_EQ(2u, lines->front()->words.size());
  EXPECT_EQ(blob, lines->front()->words[1]->symbols[0]);
  EXPECT_EQ(NoSymbol, blob->type);
  EXPECT_EQ(Smallm, lone->type);  // in no line: left as it was
  EXPECT_EQ(Smalla, iso.symbols[0]->type);
}

namespace {

// An L: a bar 3 columns wide with a foot 3 rows high, drawn at (x, y).
void drawL(Image& image, int x, int y, int width, int height) {
  // For the 9 x 16 letter used below, the bar covers columns 0 to 2 over the full height and the
  // foot rows 13 to 15 over the full width. Height must be at least 3, or the foot would begin
  // above y.
  image.fillRect(x, y, 3, height, 0);
  image.fillRect(x, y + height - 3, width, 3, 0);
}

detail::SideProfiles lProfiles() {
  // The prototype is taken from the same drawing the repair test puts on its page, so the profiles
  // of a correctly cut piece agree with the record. A change to the size or shape here must be
  // made there too.
  auto image = pageWith(9, 16, {});
  drawL(*image, 0, 0, 9, 16);
  detail::SideProfiles record(CapitalL);
  for (int side = 0; side < 4; ++side)
    detail::SideProfiles::profile(*image, Rect(0, 0, 9, 16), detail::SideProfiles::Side(side), record.profiles[side]);
  return record;
}

}  // namespace

TEST(SymbolRepairTest, TouchingCharactersAreCutIntoRecognisedPieces) {
  PrototypeFolder folder({lProfiles()});
  struct Case {
    const char* name;
    int blobWidth;  // of two touching L's (18), or a sliver
    bool netKnowsL;
    std::vector<Rect> pieces;  // of the blob's word after the run; empty: the blob stays whole
  } cases[] = {
      {"two letters", 18, true, {Rect(20, 0, 9, 16), Rect(29, 0, 9, 16)}},
      {"nothing recognisable", 18, false, {}},
      {"a sliver", 2, true, {}},
  };
  for (const Case& c : cases) {
    auto page = pageWith(60, 20, {});
    drawL(*page, 0, 0, 9, 16);
    if (c.blobWidth == 18) {
      drawL(*page, 20, 0, 9, 16);
      drawL(*page, 29, 0, 9, 16);
    } else {
      page->fillRect(20, 0, c.blobWidth, 16, 0);
    }
    const bool knows = c.netKnowsL;
    auto blob = sym(NoSymbol, 0.1f, 20, 0, c.blobWidth, 16);
    // The sure L at the left starts the line and gives it its height; the blob joins that line as
    // its second word, since two symbols are too few for word forming.
    Isolation iso({sym(CapitalL, 0.9f, 0, 0, 9, 16), blob},
                  [knows](const Rect& r, SymbolData& s) {
                    // The rule answers by size alone. Cutting the 18 columns from 20 at column 29
                    // gives two pieces of exactly 9 x 16; any other cut is read at 0.2 and fails.
                    // Where the net does not know L, the 9 x 16 pieces are still read at 0.9, but
                    // as an asterisk, and the blob stays whole: a high surety alone is not enough.
                    const bool oneL = r.width == 9 && r.height == 16;
                    s.type = oneL && knows ? CapitalL : CharAsterisk;
                    s.surety = oneL ? 0.9f : 0.2f;
                  },
                  page);
    iso.isolator.run();
    ASSERT_EQ(1u, iso.isolator.getLines().size()) << c.name;
    const auto& words = iso.isolator.getLines()[0]->words;
    ASSERT_EQ(2u, words.size()) << c.name;
    if (c.pieces.empty()) {
      ASSERT_EQ(1u, words[1]->symbols.size()) << c.name;
      EXPECT_EQ(blob, words[1]->symbols[0]->symbol) << c.name;
      EXPECT_FALSE(words[1]->symbols[0]->certain) << c.name;
      // A sliver of two columns is passed over before the network is asked at all, hence the empty
      // list of questions.
      if (c.blobWidth <= 2) { EXPECT_TRUE(iso.net.asked.empty()) << c.name; }
      iso.isolator.releaseLines();
      EXPECT_EQ(NoSymbol, blob->type);
      continue;
    }
    std::vector<Rect> pieces;
    // The pieces stay in the blob's word, in x order, and each must point back to that word; a
    // piece with a stale or null word pointer would be lost to later steps that go from symbol to
    // word.
    for (const SymbolInfo* s : words[1]->symbols) {
      pieces.push_back(s->rect());
      EXPECT_TRUE(s->certain);
      EXPECT_EQ(CapitalL, s->symbol->type);
      EXPECT_EQ(s->word, words[1].get());
    }
    EXPECT_EQ(c.pieces, pieces) << c.name;
    EXPECT_EQ(nullptr, iso.lineOf(blob.get())) << c.name;
    // The isolator's own list holds the pieces in place of the blob.
    const auto& records = iso.isolator.getSymbols();
    EXPECT_EQ(3u, records.size());
    EXPECT_TRUE(std::none_of(records.begin(), records.end(), [&](const auto& r) { return r->symbol == blob; }));
    // Three records are the first L and the two pieces. They have to be put in at their sorted
    // places, not appended, because the list must still follow SymbolInfoComparator after a
    // repair.
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(), [](const auto& a, const auto& b) {
      return detail::SymbolInfoComparator()(*a, *b);
    }));
  }
}

TEST(SymbolRepairTest, MiddleSplitTriesColumnsStrictlyInsideTheSymbol) {
  PrototypeFolder folder;
  struct Case {
    int width;
    std::vector<int> leftWidths;  // of the left parts the network is asked about, in order
  } cases[] = {{4, {2}}, {10, {5, 3, 7}}};
  for (const Case& c : cases) {
    auto blob = sym(NoSymbol, 0.1f, 20, 0, c.width, 10);
    // The rule refuses whatever starts at the blob's left edge, with 0.29, and would accept
    // anything else. The order of questions is the middle, then 2 columns to the left and to the
    // right of it: 5, 3, 7 for a width of 10. For a width of 4 the side cuts would fall on 0 and
    // 4, leaving an empty part, so just 2 is tried.
    Isolation iso(letters(Smalla, {0}, 0, 8, 10) + TextLinesIsolator::Symbols{blob},
                  [](const Rect& r, SymbolData& s) { s.surety = r.x == 20 ? 0.29f : 0.9f; });
    iso.isolator.run();
    iso.isolator.splitSymbols();
    std::vector<int> asked;
    // The list of questions is not cleared between run and splitSymbols, so the comparison also
    // holds that run asked nothing about these blobs.
    for (const Rect& r : iso.net.asked) asked.push_back(r.width);
    EXPECT_EQ(c.leftWidths, asked) << c.width;  // every left part too unsure: no right part asked
  }
  auto blob = sym(NoSymbol, 0.1f, 20, 0, 10, 10);
  // Here both parts are read at 0.3, which is just enough where 0.29 was not. The first cut tried,
  // in the middle at 5, succeeds and ends the search; the parts then count as certain in spite of
  // their low surety.
  Isolation iso(letters(Smalla, {0}, 0, 8, 10) + TextLinesIsolator::Symbols{blob},
                [](const Rect&, SymbolData& s) { s.type = Smallr, s.surety = 0.3f; });
  iso.isolator.run();
  iso.isolator.splitSymbols();
  const auto& word = iso.isolator.getLines()[0]->words[1];
  ASSERT_EQ(2u, word->symbols.size());
  EXPECT_EQ(Rect(20, 0, 5, 10), word->symbols[0]->rect());
  EXPECT_EQ(Rect(25, 0, 5, 10), word->symbols[1]->rect());
  EXPECT_TRUE(word->symbols[0]->certain && word->symbols[1]->certain);
}

// A stem with a dot above becomes an i of its own word. The stem's word
// (holding a further letter) is destroyed: no symbol may keep referring to
// it, and the further letter, visited afterwards, must find its line anew.
TEST(SymbolRepairTest, JoiningADotLeavesNoSymbolReferringToTheDestroyedWord) {
  // The rule answers for the exact union of dot and stem alone: rows 14 to 16 and 20 to 29 unite
  // to 14 to 29, 16 high. For any other rectangle the symbol is left as it came.
  Isolation iso({}, [](const Rect& r, SymbolData& s) {
    if (r == Rect(20, 14, 3, 16)) s.type = Smalli, s.surety = 0.9f;
  });
  // The records and the line are built by hand, without run, so that joinWithDots is tried on a
  // known state: the dot in no word, the stem and a letter together in one.
  auto& records = iso.isolator.getSymbols_();
  auto& lines = iso.isolator.getLines_();
  records.push_back(std::make_unique<SymbolInfo>(sym(Smalli, 0.9f, 20, 14, 3, 3), nullptr, false));  // the dot
  records.push_back(std::make_unique<SymbolInfo>(sym(NoSymbol, 0.1f, 20, 20, 3, 10), nullptr, false));  // stem
  records.push_back(std::make_unique<SymbolInfo>(sym(Smalla, 0.9f, 30, 20, 8, 10), nullptr, true));
  // Raw pointers are safe to keep here although joinWithDots adds a record: the list holds unique
  // pointers, so its growth moves those and not the records themselves.
  SymbolInfo* dot = records[0].get();
  SymbolInfo* stem = records[1].get();
  SymbolInfo* letter = records[2].get();
  lines.push_back(std::make_unique<LineInfo>());
  LineInfo* line = lines[0].get();
  // Stands in for the statistics run would have gathered: the height of plain small letters, 10
  // like the stem and the letter.
  line->dimensions.heights[0] = 10;
  auto* word = new WordInfo;
  for (SymbolInfo* s : {stem, letter}) {
    word->mergeSymbol(s);
    s->word = word;
  }
  // The back pointer to the line is set by hand, and the word then passes into the line's
  // ownership. It is destroyed during the join, so the variable word must not be used after that
  // call.
  word->line = line;
  line->mergeWord(word);

  iso.isolator.joinWithDots();

  EXPECT_EQ(nullptr, stem->word);
  EXPECT_EQ(nullptr, letter->word);
  EXPECT_EQ(nullptr, dot->word);
  EXPECT_FALSE(stem->certain);
  // The joined i has a new word to itself. The letter that shared the old word is in no word now;
  // its record remains in the list with a null word pointer, ready to be placed again.
  ASSERT_EQ(1u, line->words.size());
  ASSERT_EQ(1u, line->words[0]->symbols.size());
  const SymbolInfo* joined = line->words[0]->symbols[0];
  EXPECT_EQ(Smalli, joined->symbol->type);
  EXPECT_EQ(Rect(20, 14, 3, 16), joined->rect());
  EXPECT_TRUE(joined->certain);
  EXPECT_EQ(line->words[0].get(), joined->word);
  // The dot, the stem and the letter keep their records, and the joined i is the fourth.
  EXPECT_EQ(4u, records.size());  // the joined i is in the isolator's list
}

namespace {

// The recognizer works on the objects member itself, not on a copy: a test may fill it after
// construction and before run. This also fixes the member order, since page and objects must exist
// before the recognizer and outlive it.
struct Recognition {
  explicit Recognition(std::shared_ptr<Image> image, RuleNet::Rule rule)
      : page(std::move(image)), recognizer(page, objects, nullptr) {
    // The recognizer's own networks are removed first, so that the rule is the one voice and no
    // network data decides an answer.
    recognizer.getNets().clear();
    recognizer.getNets().emplace_back(new RuleNet(std::move(rule)));
  }
  std::shared_ptr<Image> page;
  TextLinesRecognizer::Objects objects;
  TextLinesRecognizer recognizer;
};

}  // namespace

TEST(TextLinesRecognizerTest, WithoutObjectsNothingIsFound) {
  PrototypeFolder folder;
  Recognition r(pageWith(10, 10, {}), [](const Rect&, SymbolData&) {});
  EXPECT_TRUE(r.recognizer.run());
  EXPECT_TRUE(r.recognizer.getSymbols().empty());
  ASSERT_NE(nullptr, r.recognizer.getLines());
  EXPECT_TRUE(r.recognizer.getLines()->empty());
}

TEST(TextLinesRecognizerTest, PiecesOfCharactersAreJoined) {
  // Traced for the first case: the dot covers rows 5 to 7 and the stem rows 10 to 19, so the union
  // starts at 5 and is 15 high. The result keeps the base's surety of 0.8, not the dot's 0.2. A
  // base at 0.8 is sure enough and one at 0.79 is not, while the dot's own surety does not matter.
  struct Case {
    const char* name;
    std::vector<SymbolData> symbols;
    std::vector<SymbolData> expected;
  } cases[] = {
      {"dot of an i",
       {{Rect(10, 10, 3, 10), Digit1, 0.8f}, {Rect(10, 5, 3, 3), CharFullStop, 0.2f}},
       {{Rect(10, 5, 3, 15), Smalli, 0.8f}}},
      {"dot too high",
       {{Rect(10, 10, 3, 10), Smalll, 0.9f}, {Rect(10, 2, 3, 3), CharFullStop, 0.9f}},
       {{Rect(10, 10, 3, 10), Smalll, 0.9f}, {Rect(10, 2, 3, 3), CharFullStop, 0.9f}}},
      {"unsure base",
       {{Rect(10, 10, 3, 10), CapitalI, 0.79f}, {Rect(10, 5, 3, 3), CharFullStop, 0.9f}},
       {{Rect(10, 10, 3, 10), CapitalI, 0.79f}, {Rect(10, 5, 3, 3), CharFullStop, 0.9f}}},
      {"two apostrophes",
       {{Rect(10, 10, 3, 6), CharApostrophe, 0.9f}, {Rect(15, 10, 3, 6), CharApostrophe, 0.5f}},
       {{Rect(10, 10, 8, 6), CharQuotation, 0.9f}}},
      {"apostrophes touching, the second lower",
       {{Rect(10, 10, 3, 6), CharApostrophe, 0.9f}, {Rect(12, 12, 3, 6), CharGrave, 0.9f}},
       {{Rect(10, 10, 5, 8), CharQuotation, 0.9f}}},
      {"a lone apostrophe", {{Rect(10, 10, 30, 6), CharApostrophe, 0.9f}}, {{Rect(10, 10, 30, 6), CharApostrophe, 0.9f}}},
      {"semicolon",
       {{Rect(10, 10, 3, 3), CharFullStop, 0.9f}, {Rect(10, 16, 3, 5), CharComma, 0.3f}},
       {{Rect(10, 10, 3, 11), CharSemicolon, 0.9f}}},
      {"colon",
       {{Rect(10, 10, 3, 3), CharFullStop, 0.9f}, {Rect(9, 18, 4, 3), CharFullStop, 0.9f}},
       {{Rect(9, 10, 4, 11), CharColon, 0.9f}}},
      // The last row a second dot may start on is 10 + 3 x 3 - 1 = 18.
      {"second dot too low",
       {{Rect(10, 10, 3, 3), CharFullStop, 0.9f}, {Rect(10, 19, 3, 3), CharFullStop, 0.9f}},
       {{Rect(10, 10, 3, 3), CharFullStop, 0.9f}, {Rect(10, 19, 3, 3), CharFullStop, 0.9f}}},
      // The candidate goes to the first base in list order.
      {"one dot for two stems",
       {{Rect(10, 5, 3, 3), CharFullStop, 0.9f}, {Rect(10, 10, 3, 10), Smalll, 0.9f},
        {Rect(10, 10, 3, 10), Digit1, 0.9f}},
       {{Rect(10, 5, 3, 15), Smalli, 0.9f}, {Rect(10, 10, 3, 10), Digit1, 0.9f}}},
  };
  for (const Case& c : cases) {
    Recognition r(pageWith(10, 10, {}), [](const Rect&, SymbolData&) {});
    // The symbols are put straight into the recognizer's list and the join is called by itself.
    // The rule does nothing, so the outcomes follow from types, sureties and rectangles. Order
    // counts as well: results are compared by place in the list.
    for (const SymbolData& s : c.symbols) r.recognizer.getSymbols_().push_back(std::make_shared<SymbolData>(s));
    r.recognizer.joinSplittedSymbols();
    const auto& out = r.recognizer.getSymbols();
    ASSERT_EQ(c.expected.size(), out.size()) << c.name;
    for (size_t k = 0; k < out.size(); ++k) {
      EXPECT_EQ(c.expected[k].rect, out[k]->rect) << c.name;
      EXPECT_EQ(c.expected[k].type, out[k]->type) << c.name;
      EXPECT_EQ(c.expected[k].surety, out[k]->surety) << c.name;
    }
  }
}

TEST(TextLinesRecognizerTest, ObjectsOfAPageBecomeLinesOfWords) {
  PrototypeFolder folder;
  // Two rows of blocks: 8 x 10 letters, and one stem with its dot.
  auto page = pageWith(120, 60, {{5, 5, 8, 10}, {18, 5, 8, 10}, {31, 5, 3, 10}, {31, 1, 3, 2},
                                 {5, 40, 8, 10}, {18, 40, 8, 10}});
  // Block sizes stand for characters: 2 rows high is a dot, 3 columns wide a stem, the rest
  // letters. The height is tested first because the dot is 3 columns wide too.
  Recognition r(page, [](const Rect& rect, SymbolData& s) {
    if (rect.height == 2) s.type = CharFullStop, s.surety = 0.9f;
    else if (rect.width == 3) s.type = Smalll, s.surety = 0.9f;
    else s.type = Smallo, s.surety = 0.9f;
  });
  VerScanner scanner(page, Rect());
  scanner.run();
  // Assigned after the recognizer was built, which works because it refers to this member. The
  // scan has to be finished before that.
  r.objects = *scanner.getObjects();
  ASSERT_EQ(6u, r.objects.size());
  EXPECT_TRUE(r.recognizer.run());
  EXPECT_EQ(5u, r.recognizer.getSymbols().size());  // the dot joined its stem
  const TextLines& lines = *r.recognizer.getLines();
  ASSERT_EQ(2u, lines.size());
  // The dot, at row 1, pulls the line's top up from 5: rows 1 to 14 and columns 5 to 33 give 29 x
  // 14. With three symbols in the line, each is its own word.
  EXPECT_EQ(Rect(5, 1, 29, 14), lines[0]->rect);
  ASSERT_EQ(3u, lines[0]->words.size());
  EXPECT_EQ(Smalli, lines[0]->words[2]->symbols[0]->type);
  EXPECT_EQ(2u, lines[1]->words.size());
}

namespace {

// Lines of one word each for the lines former, built by hand.
struct FormerLines {
  // Lines up to the given index are created on demand, each with a single empty word. That word is
  // put in directly rather than through mergeWord, so the line's rectangle is copied from the word
  // after each symbol. The returned pointer stays valid while the symbol list grows, since the
  // list holds unique pointers.
  SymbolInfo* add(size_t line, SymbolType t, int x, int y, int w, int h, bool certain = true) {
    while (lines.size() <= line) {
      lines.push_back(std::make_unique<LineInfo>());
      auto* word = new WordInfo;
      word->line = lines.back().get();
      lines.back()->words.emplace_back(word);
    }
    symbols.push_back(std::make_unique<SymbolInfo>(sym(t, 0.9f, x, y, w, h), nullptr, certain));
    SymbolInfo* s = symbols.back().get();
    WordInfo* word = lines[line]->words[0].get();
    word->mergeSymbol(s);
    s->word = word;
    lines[line]->rect = word->rect;
    return s;
  }
  detail::LinesFormer::SymbolInfos symbols;
  detail::LinesFormer::Lines lines;
};

}  // namespace

TEST(LinesFormerTest, HeightClassesOfABase) {
  struct Case {
    SymbolType base;
    int baseHeight;
    SymbolType other;
    int otherHeight;
    bool sameClass;
  } cases[] = {
      {Smalla, 10, Smallo, 13, true},  {Smalla, 10, Smallo, 14, false}, {Smalla, 10, Smallo, 7, true},
      {Smalla, 10, Smallo, 6, false},  {Smalla, 10, Smallh, 14, true},  {Smalla, 10, Smallh, 19, true},
      {Smalla, 10, Smallh, 20, false}, {Smalla, 10, Smallh, 13, false}, {Smalla, 10, Smallp, 13, true},
      {Smalla, 10, Smallj, 15, false}, {Smalla, 17, Smallo, 12, true},  {Smalla, 17, Smallo, 22, true},
      {Smalla, 17, Smallo, 23, false}, {Smalla, 17, Smallo, 11, false}, {Smalla, 17, Smallh, 23, true},
      {Smalla, 17, Smallh, 22, false}, {CapitalH, 14, Smallo, 8, true},  {CapitalH, 14, Smallo, 12, false},
      {CapitalH, 30, Smallh, 21, true}, {CapitalH, 30, Smallh, 20, false}, {Smallg, 14, Smallg, 14, false},
      {Smallj, 14, Smallj, 14, false},
  };
  // The one symbol is there to build the former; areSameClass judges just the two records it is
  // given.
  FormerLines f;
  f.add(0, Smalla, 0, 0, 8, 10);
  detail::LinesFormer former(pageWith(10, 10, {}), f.symbols, f.lines);
  // With a small letter 10 high as the base, small letters from 7 to 13 match and an h from 14 to
  // 19, so the two ranges do not overlap. At 17 the bounds move to 12 and 22, and an h matches at
  // 23. Letters with a descender, and j, match nothing as a base, not even their own like.
  for (const Case& c : cases) {
    SymbolInfo base(sym(c.base, 1, 0, 0, 8, c.baseHeight), nullptr, true);
    SymbolInfo other(sym(c.other, 1, 10, 0, 8, c.otherHeight), nullptr, true);
    EXPECT_EQ(c.sameClass, former.areSameClass(base, other)) << c.baseHeight << " " << c.otherHeight;
  }
}

TEST(LinesFormerTest, EachClassGrowsFromTheSymbolWithMostPeers) {
  FormerLines f;
  SymbolInfo* tall = f.add(0, Smallh, 0, 0, 8, 22);  // peers: itself only
  SymbolInfo* a = f.add(0, Smalla, 10, 0, 8, 10);
  SymbolInfo* b = f.add(0, Smallo, 20, 0, 8, 11);
  SymbolInfo* p = f.add(0, Smallp, 30, 0, 8, 14);
  // The h stands first by x but has no peer besides itself, while a and o lie within each other's
  // range and also take the p. The larger group is therefore numbered 0 and the h is left for
  // class 1: numbers follow the count of peers, not the position.
  detail::LinesFormer former(pageWith(10, 10, {}), f.symbols, f.lines);
  // run writes its trace to standard output; capturing keeps it out of the test log. The capture
  // must be ended before another one is started, even where the text is not used.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(former.run());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(0, a->lineClass);
  EXPECT_EQ(0, b->lineClass);
  EXPECT_EQ(0, p->lineClass);
  EXPECT_EQ(1, tall->lineClass);
}

TEST(LinesFormerTest, TheTraceOfARun) {
  FormerLines f;
  f.add(0, Smalla, 0, 0, 8, 10);
  f.add(0, Smallh, 10, -4, 8, 14);
  f.add(0, Smallg, 20, 0, 8, 14);
  f.add(1, Smallg, 0, 40, 8, 14);             // a descender is never a base
  f.add(1, Smalla, 10, 40, 8, 10, false);     // nor is an uncertain symbol
  f.lines.push_back(std::make_unique<LineInfo>());  // a line without words
  f.lines.back()->rect = Rect(0, 80, 0, 0);
  detail::LinesFormer former(pageWith(10, 10, {}), f.symbols, f.lines);
  testing::internal::CaptureStdout();
  former.run();
  // The whole text is compared, so any change to the former's printing shows up here. The symbols
  // are first listed with the class they had before, -1, and then once more as members of the new
  // class. The second line has no possible base and the third no words, so just their rectangles
  // are printed.
  const std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(
      "STARTING LINE FORMER\n"
      "Line: [0 -4 28 18]\n"
      "\tBase symbol: [0 0 8 10]\n"
      "\tKlasa: 0\n"
      "\tCreating class\n"
      "\t\tSymbol: [0 0 8 10]\n\t\t\tClass no: -1\n"
      "\t\tSymbol: [10 -4 8 14]\n\t\t\tClass no: -1\n"
      "\t\tSymbol: [20 0 8 14]\n\t\t\tClass no: -1\n"
      "\t\tSymbol: [0 0 8 10]\n"
      "\t\tSymbol: [10 -4 8 14]\n"
      "\t\tSymbol: [20 0 8 14]\n"
      "Line: [0 40 18 14]\n"
      "Line: [0 80 0 0]\n",
      trace);
}

TEST(LinesFormerTest, SameLineTest) {
  FormerLines f;
  f.add(0, Smalla, 0, 0, 8, 10);  // bottom edge 10
  detail::LinesFormer former(pageWith(10, 10, {}), f.symbols, f.lines);
  struct Case {
    SymbolType type;
    Rect rect;
    bool expected;
  } cases[] = {
      {Smallo, Rect(100, 3, 8, 10), true},  // bottom 3 off, however far
      {Smallo, Rect(2, 4, 8, 10), true},    // 4 off, 2 apart: atan(0.5) < 0.6
      {Smallo, Rect(1, 4, 8, 10), false},   // 4 off, 1 apart: atan(1) > 0.6
      {Smallo, Rect(0, 4, 8, 10), false},   // no horizontal distance: a right angle
      {Smallp, Rect(100, 0, 8, 10), false}, // a descender is never on the line
      {Smallj, Rect(100, 0, 8, 10), false},
  };
  // The angle matters once the bottoms are more than 3 rows apart: atan(0.5) is about 0.46 and
  // passes the limit of 0.6, atan(1) is about 0.79 and does not.
  for (const Case& c : cases) {
    SymbolInfo s(sym(c.type, 1, c.rect.x, c.rect.y, c.rect.width, c.rect.height), nullptr, true);
    EXPECT_EQ(c.expected, former.belongsToLine(s, *f.lines[0])) << c.rect;
  }
  // The first descender or j of the first word ends the search.
  FormerLines g;
  // The a behind the j has the same bottom edge as the tested symbol and would accept it, but the
  // search never gets that far. The former was built on other lines, yet it judges by the line it
  // is handed.
  g.add(0, Smallj, 0, 0, 8, 14);
  g.add(0, Smalla, 10, 0, 8, 10);
  SymbolInfo s(sym(Smallo, 1, 100, 0, 8, 10), nullptr, true);
  EXPECT_FALSE(former.belongsToLine(s, *g.lines[0]));
  FormerLines h;
  h.add(0, Smallp, 0, 1, 8, 14);
  h.add(0, Smalla, 10, 0, 8, 10);
  EXPECT_TRUE(former.belongsToLine(s, *h.lines[0]));  // tops 1 apart
  // Its top is 1 row from the p's, just like that of the o before, but an ascender rises above the
  // plain letters, so its top says nothing about sharing a line with a p. The a further on, with
  // an equal bottom edge, is not reached.
  SymbolInfo tall(sym(Smallh, 1, 100, 0, 8, 10), nullptr, true);
  EXPECT_FALSE(former.belongsToLine(tall, *h.lines[0]));
}
