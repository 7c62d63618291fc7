// Text-symbol recognition on small drawn pages, with a character network
// that tells ink-filled symbols (after the 29 x 29 fit: dots) from mostly
// white ones (strokes): the first it calls "." and the second "l".
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "varnok/Environment.h"
#include "varnok/TextSymbolRecognizer.h"
#include "varnok/Varnok.h"
#include "varnok/tests/VarnokTestUtil.h"

using namespace varnok;

namespace {

using Symbol = TextSymbolRecognizer::Symbol;

// A symbol as the network left it: its first candidate's type and surety.
Symbol symbol(const Rect& r, SymbolType t, float s) {
  auto d = std::make_shared<ComplexSymbolData>(r, 4);
  d->update(0, t, s);
  return d;
}

// AllNet's outputs: "l" is output 37, "." output 74.
constexpr unsigned kSmallL = 37, kFullStop = 74;

// Layer 1 map 0 sums its window (ink +1, paper about -1); layer 2 map 0 sums
// those; layer 3 neuron 0 sums layer 2 map 0: near +1 for a mostly-ink input,
// near -1 otherwise. Layer 4 turns that into "." or "l".
std::vector<float> inkNet() {
  std::vector<float> a = zeroNet(93);
  for (size_t k = 0; k < 25; ++k) a[NetLayout::kLayer1Weights + k] = 0.2f;
  for (size_t k = 0; k < 25; ++k) a[NetLayout::kLayer2Weights + k] = 0.2f;
  for (size_t k = 0; k < 25; ++k) a[NetLayout::kLayer3Neurons + k] = 0.2f;
  a[NetLayout::layer4(kFullStop, 0)] = 3.0f;
  a[NetLayout::layer4(kSmallL, 0)] = -3.0f;
  return a;
}

// A character network stand-in: each rectangle of its table gets the
// table's answers, best first; any other rectangle is read as nothing.
class TableNet : public AllNet {
 public:
  using AllNet::forward;
  struct Reading {
    Rect rect;
    std::vector<std::pair<SymbolType, float>> answers;
  };
  std::vector<Reading> readings;

  void forward(const Image&, ComplexSymbolData& candidates) const override {
    for (const Reading& r : readings) {
      if (!(r.rect == candidates.rect())) continue;
      for (unsigned k = 0; k < r.answers.size() && k < candidates.size(); ++k)
        candidates.update(k, r.answers[k].first, r.answers[k].second);
      return;
    }
  }
};

// The symbols of `net`'s table at the given rectangles, as the network read them.
Varnok::SymbolList readAt(const TableNet& net, std::initializer_list<Rect> rects) {
  auto blank = pageWith(1, 1, {});
  Varnok::SymbolList out;
  for (const Rect& r : rects) {
    auto d = std::make_shared<ComplexSymbolData>(r, 4);
    net.forward(*blank, *d);
    out.push_back(d);
  }
  return out;
}

// Joins the parts of `net`'s table at the given rectangles.
Varnok::SymbolList joined(const TableNet& net, std::initializer_list<Rect> rects) {
  Varnok::SymbolList out = readAt(net, rects);
  auto page = pageWith(200, 60, {});
  VerScanner::Objects none;
  TextSymbolRecognizer recognizer(page, Rect(0, 0, 200, 60), net, none, out, 4, nullptr);
  recognizer.joinSplittedSymbols(0);
  return out;
}

class TextSymbolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Environment::init(folder.path());
    writeNet(folder.path(), "all", 93, inkNet());
    ASSERT_TRUE(net.load());
  }

  Varnok::SymbolList recognize(const std::shared_ptr<Image>& page, const Rect& area) {
    VerScanner scanner(page, area);
    scanner.run();
    std::unique_ptr<VerScanner::Objects> components(scanner.releaseObjects());
    Varnok::SymbolList out;
    TextSymbolRecognizer recognizer(page, area, net, *components, out, 4, nullptr);
    EXPECT_TRUE(recognizer.run());
    return out;
  }

  ScopedFolder folder;
  AllNet net;
};

}  // namespace

TEST_F(TextSymbolTest, TheNetworkTellsDotsFromStrokes) {
  auto page = pageWith(40, 40, {{5, 5, 2, 14}, {20, 10, 3, 3}});
  ComplexSymbolData stroke(Rect(5, 5, 2, 14), 4), dot(Rect(20, 10, 3, 3), 4);
  net.forward(*page, stroke);
  net.forward(*page, dot);
  EXPECT_EQ(Smalll, stroke.type());
  EXPECT_GT(stroke.surety(), 0.95f);
  EXPECT_EQ(CharFullStop, dot.type());
  EXPECT_GT(dot.surety(), 0.95f);
}

TEST_F(TextSymbolTest, StrokeWithADotBelowBecomesAnExclamationMark) {
  auto page = pageWith(60, 40, {{10, 5, 2, 16}, {10, 23, 2, 2}, {30, 5, 2, 16}});
  const Varnok::SymbolList out = recognize(page, Rect(0, 0, 60, 40));
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ(CharExclamation, out[0]->type());
  EXPECT_EQ(Rect(10, 5, 2, 20), out[0]->rect());
  EXPECT_EQ(Smalll, out[1]->type());
  EXPECT_EQ(4u, out[1]->size());
}

TEST_F(TextSymbolTest, TwoDotsAboveEachOtherBecomeAColon) {
  // Letters on both sides: marks join a line only within its columns.
  auto page = pageWith(60, 40, {{10, 5, 2, 16}, {20, 12, 3, 3}, {20, 18, 3, 3}, {30, 5, 2, 16}});
  const Varnok::SymbolList out = recognize(page, Rect(0, 0, 60, 40));
  ASSERT_EQ(3u, out.size());
  EXPECT_EQ(Smalll, out[0]->type());
  EXPECT_EQ(CharColon, out[1]->type());
  EXPECT_EQ(Rect(20, 12, 3, 9), out[1]->rect());
  EXPECT_EQ(Smalll, out[2]->type());
}

TEST_F(TextSymbolTest, BorderComponentsStrayMarksAndSmallNoiseAreDropped) {
  auto page = pageWith(80, 60, {
                                   {0, 5, 2, 16},    // touches the area's left border
                                   {10, 5, 2, 16},   // a letter: starts the line
                                   {40, 5, 2, 16},   // a second letter on the line
                                   {60, 50, 3, 3},   // a dot far below the line: no line takes it
                                   {30, 12, 3, 3},   // a dot on the line: kept
                                   {50, 40, 2, 2},   // a speck: no line takes it either
                                   {20, 15, 1, 1},   // a speck of one pixel on the line, read as a dot
                                   {66, 10, 1, 4},   // a 4 x 4 corner, read as a letter: noise
                                   {66, 13, 4, 1},
                               });
  const Varnok::SymbolList out = recognize(page, Rect(0, 0, 80, 60));
  ASSERT_EQ(3u, out.size());
  EXPECT_EQ(Rect(10, 5, 2, 16), out[0]->rect());
  EXPECT_EQ(Rect(30, 12, 3, 3), out[1]->rect());
  EXPECT_EQ(CharFullStop, out[1]->type());
  EXPECT_EQ(Rect(40, 5, 2, 16), out[2]->rect());
}

TEST_F(TextSymbolTest, NothingToScanLeavesTheOutputAsItWas) {
  auto page = pageWith(30, 30, {});
  VerScanner::Objects none;
  Varnok::SymbolList out{std::make_shared<ComplexSymbolData>(Rect(1, 1, 1, 1), 4)};
  TextSymbolRecognizer recognizer(page, Rect(0, 0, 30, 30), net, none, out, 4, nullptr);
  EXPECT_TRUE(recognizer.run());
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(Rect(1, 1, 1, 1), out[0]->rect());
}

// The joins of parts the scan found apart, on symbols as the network left
// them: their types and rectangles are what each join reads.
TEST_F(TextSymbolTest, UmlautsQuotationMarksAndSemicolonsAreJoinedFromTheirParts) {
  auto page = pageWith(120, 40, {});
  Varnok::SymbolList out{
      symbol(Rect(10, 10, 8, 8), Smalla, 1.0f),       // an "a" with two dots above
      symbol(Rect(11, 5, 2, 2), CharFullStop, 1.0f),
      symbol(Rect(15, 5, 2, 2), CharFullStop, 1.0f),
      symbol(Rect(30, 5, 2, 4), CharComma, 1.0f),     // two commas side by side
      symbol(Rect(33, 5, 2, 4), CharComma, 1.0f),
      symbol(Rect(50, 5, 2, 2), CharFullStop, 1.0f),  // a dot over a comma
      symbol(Rect(50, 9, 2, 4), CharComma, 1.0f),
      symbol(Rect(70, 5, 2, 4), CharComma, 1.0f),     // a comma one column too far from the next
      symbol(Rect(74, 5, 2, 4), CharComma, 1.0f),
  };
  VerScanner::Objects none;
  TextSymbolRecognizer recognizer(page, Rect(0, 0, 120, 40), net, none, out, 4, nullptr);
  recognizer.joinSplittedSymbols(0);
  ASSERT_EQ(5u, out.size());
  EXPECT_EQ(Smalla, out[0]->type());
  EXPECT_EQ(ComplexSymbolData::kUmlautFlag, out[0]->candidate(0).flags);
  EXPECT_EQ(Rect(10, 5, 8, 13), out[0]->rect());
  EXPECT_EQ(CharQuotation, out[1]->type());
  EXPECT_EQ(Rect(30, 5, 5, 4), out[1]->rect());
  EXPECT_EQ(CharSemicolon, out[2]->type());
  EXPECT_EQ(Rect(50, 5, 2, 8), out[2]->rect());
  EXPECT_EQ(CharComma, out[3]->type());
  EXPECT_EQ(CharComma, out[4]->type());
}

TEST_F(TextSymbolTest, AStrokeAndTheDotAboveItBecomeAnI) {
  // A character network that calls mostly white symbols "i" rather than "l".
  unsigned smallI = 0;
  while (AllNet::s_symbols[smallI] != Smalli) ++smallI;
  std::vector<float> weights = inkNet();
  weights[NetLayout::layer4(kSmallL, 0)] = 0.0f;
  weights[NetLayout::layer4(smallI, 0)] = -3.0f;
  ScopedFolder other;
  Environment::init(other.path());
  writeNet(other.path(), "all", 93, weights);
  AllNet iNet;
  ASSERT_TRUE(iNet.load());
  auto page = pageWith(60, 40, {{20, 5, 2, 2}, {20, 10, 2, 12}});
  Varnok::SymbolList out{symbol(Rect(20, 10, 2, 12), Smalll, 1.0f), symbol(Rect(20, 5, 2, 2), CharFullStop, 1.0f)};
  VerScanner::Objects none;
  TextSymbolRecognizer recognizer(page, Rect(0, 0, 60, 40), iNet, none, out, 4, nullptr);
  recognizer.joinSplittedSymbols(0);
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(Smalli, out[0]->type());
  EXPECT_EQ(Rect(20, 5, 2, 17), out[0]->rect());
  // A dot further above than the stroke is long stays apart.
  Varnok::SymbolList apart{symbol(Rect(20, 30, 2, 6), Smalll, 1.0f), symbol(Rect(20, 5, 2, 2), CharFullStop, 1.0f)};
  TextSymbolRecognizer again(page, Rect(0, 0, 60, 40), iNet, none, apart, 4, nullptr);
  again.joinSplittedSymbols(0);
  EXPECT_EQ(2u, apart.size());
}

// A bold i's stem may be read as another letter with its stroke second
// ("x", then "1"): its dot is still tried on it, and the union's reading
// decides. A second answer that is no stroke leaves the parts apart.
TEST(TextSymbolJoin, TheDotIsTriedOnAStemWhoseSecondAnswerIsAStroke) {
  const Rect stem(20, 12, 6, 16), dot(20, 4, 6, 6), both(20, 4, 6, 24);
  struct Case {
    SymbolType second;
    SymbolType unionReads;
    size_t parts;  // symbols left
  };
  for (const Case& c : {Case{Digit1, Smalli, 1}, Case{Smalll, Smallj, 1}, Case{Smallo, Smalli, 2},
                        Case{Digit1, Smallx, 2}}) {
    SCOPED_TRACE(testing::Message() << "second " << int(c.second) << ", union " << int(c.unionReads));
    TableNet net;
    net.readings = {{stem, {{Smallx, 0.66f}, {c.second, 0.5f}}},
                    {dot, {{CharFullStop, 0.97f}}},
                    {both, {{c.unionReads, 0.9f}}}};
    const Varnok::SymbolList out = joined(net, {stem, dot});
    ASSERT_EQ(c.parts, out.size());
    if (c.parts == 1) {
      EXPECT_EQ(c.unionReads, out[0]->type());
      EXPECT_EQ(both, out[0]->rect());
    } else {  // the dot first (left to right, then top to bottom), the stem as read
      EXPECT_EQ(dot, out[0]->rect());
      EXPECT_EQ(Smallx, out[1]->type());
      EXPECT_EQ(stem, out[1]->rect());
    }
  }
}

// An n, an i's stem and its dot: n and the stem read "m", the stem and the
// dot "i". The three together may read "m" as well (surely or not), but a
// union that takes in the dot is no letter without one: the n and the i stay.
TEST(TextSymbolJoin, AnIsStemAndDotAreNotSwallowedIntoALetterWithoutADot) {
  const Rect n(10, 20, 30, 25), stem(41, 21, 14, 24), dot(45, 8, 6, 6);
  const Rect nStem(10, 20, 45, 25), i(41, 8, 14, 37), all(10, 8, 45, 37);
  for (float unionSurety : {0.15f, 0.99f}) {
    SCOPED_TRACE(testing::Message() << "the three read m at " << unionSurety);
    TableNet net;
    net.readings = {{n, {{Smalln, 0.994f}, {Smallu, 0.33f}}},
                    {stem, {{Digit1, 0.934f}, {Smalll, 0.75f}}},
                    {dot, {{CharFullStop, 0.901f}}},
                    {nStem, {{Smallm, 0.998f}}},
                    {i, {{Smalli, 0.995f}}},
                    {all, {{Smallm, unionSurety}}}};
    const Varnok::SymbolList out = joined(net, {n, stem, dot});
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(Smalln, out[0]->type());
    EXPECT_EQ(n, out[0]->rect());
    EXPECT_EQ(Smalli, out[1]->type());
    EXPECT_EQ(i, out[1]->rect());
  }
}

TEST(TextLineTest, GuideLinesFollowTheFirstSymbolAndRefuseMisfits) {
  // An "l" from row 10 to 29: ascender 10, mean line 20, base line 30.
  TextSymbolRecognizer::TextLine line(symbol(Rect(0, 10, 4, 20), Smalll, 1.0f));
  EXPECT_EQ(10, line.ascenderLine);
  EXPECT_EQ(20, line.meanLine);
  EXPECT_EQ(30, line.baseLine);
  EXPECT_EQ(40, line.descenderLine);
  // An "o" between mean and base line fits; one reaching the ascender line does not.
  EXPECT_TRUE(line.addGoodSymbol(symbol(Rect(8, 20, 6, 10), Smallo, 1.0f)));
  EXPECT_FALSE(line.addGoodSymbol(symbol(Rect(16, 10, 6, 20), Smallo, 1.0f)));
  // A "g" must reach below the base line.
  EXPECT_FALSE(line.addGoodSymbol(symbol(Rect(16, 20, 6, 10), Smallg, 1.0f)));
  EXPECT_TRUE(line.addGoodSymbol(symbol(Rect(16, 20, 6, 25), Smallg, 1.0f)));
  EXPECT_EQ(45, line.descenderLine);
  EXPECT_EQ(3u, line.symbols().size());
  // Marks: near enough the line's columns and rows.
  EXPECT_TRUE(line.addBadSymbol(symbol(Rect(24, 28, 2, 2), CharFullStop, 0.5f)));
  EXPECT_FALSE(line.addBadSymbol(symbol(Rect(24, 50, 2, 2), CharFullStop, 0.5f)));
  EXPECT_FALSE(line.addBadSymbol(symbol(Rect(60, 28, 2, 2), CharFullStop, 0.5f)));
}

TEST(TextLineTest, MarksInsideANeighbourAreDroppedOneAfterAnother) {
  TextSymbolRecognizer::TextLine line(symbol(Rect(0, 0, 20, 20), CapitalO, 1.0f));
  line.insert(symbol(Rect(2, 2, 3, 3), CharComma, 0.5f));
  line.insert(symbol(Rect(3, 8, 3, 3), CharFullStop, 0.5f));  // directly follows a dropped mark
  line.insert(symbol(Rect(40, 0, 3, 3), CharFullStop, 0.5f));  // outside: kept
  line.validateSymbols();
  ASSERT_EQ(2u, line.symbols().size());
  EXPECT_EQ(CapitalO, line.symbols()[0]->type());
  EXPECT_EQ(40, line.symbols()[1]->rect().x);
}
