// Multi-measure rests on a drawn stave: the opening stroke, the bar on the
// middle line and the closing stroke, and the count read above the stave.
#include <gtest/gtest.h>

#include "recognition/localizers/CLocMultimeasureRest.h"
#include "recognition/localizers/tests/ArcPage.h"
#include "recognition/localizers/tests/ScriptedTextReader.h"

namespace {

// Lines at rows 150, 160, ... 190 (2 thick): the second line at 160, the
// middle one at 170, the fourth at 180.
void Rest(ArcPage& p, int left = 300, int right = 403) {
  p.Fill(left, 160, left + 3, 182);
  p.Fill(left + 3, 166, right - 3, 176);
  p.Fill(right - 3, 160, right, 182);
}

const CRect kMeasure(250, 110, 450, 190);

}  // namespace

TEST(MultiMeasureRests, StrokesAndBarOnTheMiddleLine) {
  struct Case {
    const char* name;
    void (*draw)(ArcPage&);
    bool found;
  } cases[] = {
      {"a rest", [](ArcPage& p) { Rest(p); }, true},
      {"a bar thinned to the staff line in its middle",
       [](ArcPage& p) {
         Rest(p);
         p.Erase(340, 166, 350, 170);
         p.Erase(340, 172, 350, 176);
       },
       false},
      {"a bar without its closing stroke", [](ArcPage& p) { p.Fill(300, 160, 303, 182), p.Fill(303, 166, 400, 176); },
       false},
      {"a bar too thin", [](ArcPage& p) { p.Fill(300, 160, 303, 182), p.Fill(303, 169, 400, 173), p.Fill(400, 160, 403, 182); },
       false},
      {"strokes without a bar", [](ArcPage& p) { p.Fill(300, 160, 303, 182), p.Fill(400, 160, 403, 182); }, false},
      {"an empty measure", [](ArcPage&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150});
    c.draw(p);
    p.Done();
    CLocMultimeasureRest rest(p.routines.m_rle, p.descr.stave[0], nullptr);
    ASSERT_EQ(c.found, rest.Recognize(kMeasure));
    if (!c.found) continue;
    EXPECT_EQ(CRect(300, 160, 403, 180), rest.GetRect());
    EXPECT_EQ(2, rest.GetMeasureCount()) << "nothing read";
  }
}

TEST(MultiMeasureRests, AStaveWithoutFiveLinesHoldsNone) {
  ArcPage p({150});
  Rest(p);
  p.Done();
  StaveDescr four = p.descr.stave[0];
  for (auto& cut : four.cut) cut.lineCount = 4;
  CLocMultimeasureRest rest(p.routines.m_rle, four, nullptr);
  EXPECT_FALSE(rest.Recognize(kMeasure));
}

TEST(MultiMeasureRests, TheRatingsThatMakeARest) {
  struct Case {
    double s1, s2, s3;
    bool rest;
  } cases[] = {
      {0.4, 0.5, 0.5, true},    // a weighted sum of exactly 0.47
      {0.4, 0.5, 0.49, false},  // the closing stroke below its minimum
      {0.33, 0.4, 0.5, false},  // each at its minimum: 0.409
      {0.32, 1.0, 1.0, false},  // the opening stroke below its minimum
      {1.0, 0.39, 1.0, false},
      {1.0, 1.0, 1.0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.rest, CLocMultimeasureRest::Accepts(c.s1, c.s2, c.s3)) << c.s1 << " " << c.s2 << " " << c.s3;
}

TEST(MultiMeasureRests, TheCountAboveTheStave) {
  using Char = ScriptedTextReader::Char;
  struct Case {
    const char* name;
    std::vector<Char> chars;
    int count;
    bool read;
  } cases[] = {
      {"12", {{"1"}, {"2"}}, 12, true},
      {"1 and O give 10", {{"1"}, {"O"}}, 10, true},
      {"l and 2 give 12", {{"l"}, {"2"}}, 12, true},
      {"B, t and g", {{"B"}, {"t"}, {"g"}}, 913, true},
      {"a rejected character's alternative", {{"", "7"}}, 7, true},
      {"an empty text with an empty alternative adds no digit", {{"4"}, {"", ""}}, 4, true},
      {"nothing legible leaves 2", {{"x", "?"}}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150});
    Rest(p);
    p.Done();
    ScriptedTextReader reader;
    reader.chars = c.chars;
    CLocMultimeasureRest rest(p.routines.m_rle, p.descr.stave[0], &reader);
    ASSERT_TRUE(rest.Recognize(kMeasure));
    EXPECT_EQ(c.count, rest.GetMeasureCount());
    ASSERT_EQ(1u, reader.asked.size());
    // Over the middle half of the rest, from above the measure to the top line.
    EXPECT_EQ(CRect(325, 105, 378, 150), reader.asked[0]);
    EXPECT_EQ(c.read, rest.RecognizeNumber(kMeasure));
  }
}

namespace {

// Reads a rectangle as one character by its width: the text scripted for
// that width, else a rejection; and as a digit by the digit network: the
// digit scripted for that width, else none (no network).
struct CharactersByWidth : ITupletNumberReader {
  std::vector<std::pair<int, std::string>> texts;
  std::vector<std::pair<int, int>> digits;
  mutable std::vector<int> asked, askedDigits;
  void GetPageCharacters(std::vector<TChar>& out) const override { out.clear(); }
  void GetSingleDigits(std::vector<TDigit>& out) const override { out.clear(); }
  void ReadRect(const CRect& r, std::vector<TChar>& out) const override {
    asked.push_back(r.Width());
    out.clear();
    for (const auto& [width, text] : texts)
      if (width == r.Width()) out.push_back(TChar{r, text});
    if (out.empty()) out.push_back(TChar{r, "*"});
  }
  int ReadDigit(const CRect& r) const override {
    askedDigits.push_back(r.Width());
    for (const auto& [width, digit] : digits)
      if (width == r.Width()) return digit;
    return -1;
  }
};

// The count the page's rest reads from the text reader's scripted pieces,
// with characters reading their joins.
int CountRead(const std::vector<ScriptedTextReader::Char>& pieces, const CharactersByWidth& characters) {
  ArcPage p({150});
  Rest(p);
  p.Done();
  ScriptedTextReader reader;
  reader.chars = pieces;
  CLocMultimeasureRest rest(p.routines.m_rle, p.descr.stave[0], &reader, &characters);
  EXPECT_TRUE(rest.Recognize(kMeasure));
  return rest.GetMeasureCount();
}

}  // namespace

// A bold digit the text reader cuts into parts is read whole: the parts of
// one blob (each begins where the one before ends) are joined, widest first
// up to the number's height, when the joined box reads as one digit.
TEST(MultiMeasureRests, TheTextReadersPartsOfOneDigitAreReadWhole) {
  using Char = ScriptedTextReader::Char;
  struct Case {
    const char* name;
    std::vector<Char> pieces;  // dx, width; all 41 high unless given
    std::vector<std::pair<int, std::string>> characters;
    int count;
    std::vector<int> asked;  // the widths read as one character
  } cases[] = {
      {"a 7 cut into a stroke and a tick", {{"@", "", 0, 0, 20, 41}, {"'", "w", 20, 0, 10, 15}}, {{30, "7"}}, 7, {30}},
      {"the 1 of a touching 12 cut into its flag and its stem",
       {{"l", "", 0, 8, 7, 33}, {"l", "", 7, 0, 18, 41}, {"2", "", 25, 0, 32, 41}},
       {{25, "1"}},
       12,
       {25}},
      {"a joined box read as no digit leaves the pieces", {{"l", "", 0, 0, 14, 41}, {"2", "", 14, 0, 25, 41}}, {}, 12, {39}},
      {"pieces apart are never joined", {{"1", "", 0, 0, 10, 41}, {"1", "", 14, 0, 10, 41}}, {{24, "4"}}, 11, {}},
      {"a run wider than the number is high is not read whole",
       {{"l", "", 0, 0, 18, 41}, {"2", "", 18, 0, 31, 41}},
       {{49, "6"}},
       12,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharactersByWidth characters;
    characters.texts = c.characters;
    EXPECT_EQ(c.count, CountRead(c.pieces, characters));
    EXPECT_EQ(c.asked, characters.asked);
  }
  // Without a character reader every piece is a digit of its own, as read.
  ArcPage p({150});
  Rest(p);
  p.Done();
  ScriptedTextReader reader;
  reader.chars = {{"l", "", 0, 8, 7, 33}, {"l", "", 7, 0, 18, 41}, {"2", "", 25, 0, 32, 41}};
  CLocMultimeasureRest rest(p.routines.m_rle, p.descr.stave[0], &reader);
  ASSERT_TRUE(rest.Recognize(kMeasure));
  EXPECT_EQ(112, rest.GetMeasureCount());
  // A count of more digits than 32 bits hold keeps its first nine.
  reader.chars.assign(12, Char{"7", ""});
  ASSERT_TRUE(rest.Recognize(kMeasure));
  EXPECT_EQ(777777777, rest.GetMeasureCount());
}

// Where the character reader reads the joined parts of a cut digit as no
// digit, the parts do not count as digits of their own: the digit network
// reads the run whole when some piece of it falls short of the number's
// height; without the network such a piece gives no digit.
TEST(MultiMeasureRests, PartsOfADigitTheCharacterReaderRejectsCountOnce) {
  using Char = ScriptedTextReader::Char;
  const std::vector<Char> cutOne = {{"l", "", 0, 8, 7, 33}, {"l", "", 7, 0, 18, 41}, {"2", "", 25, 0, 32, 41}};
  struct Case {
    const char* name;
    std::vector<Char> pieces;  // dx, dy, width, height
    std::vector<std::pair<int, int>> digits;
    int count;
    std::vector<int> askedDigits;  // the widths the digit network reads
  } cases[] = {
      {"the flag and the stem of a 1, read by the digit network", cutOne, {{25, 1}}, 12, {25}},
      {"without the network the flag gives no digit", cutOne, {}, 12, {25}},
      {"a 7 cut into a stroke read l and a tick", {{"l", "", 0, 0, 20, 41}, {"'", "w", 20, 0, 10, 15}}, {{30, 7}}, 7,
       {30}},
      {"touching digits of the whole height stay two", {{"l", "", 0, 0, 14, 41}, {"2", "", 14, 0, 25, 41}},
       {{39, 4}}, 12, {}},
      {"parts read as no digit are not read as one", {{"~", "", 0, 0, 7, 20}, {"@", "", 7, 0, 18, 41}}, {{25, 4}}, 2,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharactersByWidth characters;
    characters.digits = c.digits;
    EXPECT_EQ(c.count, CountRead(c.pieces, characters));
    EXPECT_EQ(c.askedDigits, characters.askedDigits);
  }
}

TEST(MultiMeasureRests, TheNumberRectangle) {
  struct Case {
    const char* name;
    CRect r;
    bool inkAbove, lineAtBottom;
    CRect expected;
  } cases[] = {
      {"moved up five rows", CRect(325, 110, 378, 150), false, false, CRect(325, 105, 378, 150)},
      {"never above the top of the page", CRect(325, 3, 378, 40), false, false, CRect(325, 0, 378, 40)},
      {"up over the digits above it", CRect(325, 110, 378, 150), true, false, CRect(325, 95, 378, 150)},
      {"a line at its bottom is left out", CRect(325, 110, 378, 152), false, true, CRect(325, 105, 378, 150)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150});
    if (c.inkAbove) p.Fill(340, 100, 350, 115);
    p.Done();
    CLocMultimeasureRest rest(p.routines.m_rle, p.descr.stave[0], nullptr);
    CRect r = c.r;
    rest.CorrectNumberRect(r);
    EXPECT_EQ(c.expected, r);
  }
}

TEST(MultiMeasureRests, ThePageRecordsTheRestsOfItsMeasures) {
  ArcPage p({150});
  Rest(p);
  p.Done();
  BarlineRow rows[1] = {};
  rows[0][0][0] = 4;  // the header and three barlines: two measures
  const int16_t bars[3] = {60, 250, 450};
  for (int k = 0; k < 3; ++k) {
    rows[0][k + 1][0] = bars[k];
    rows[0][k + 1][2] = int16_t(bars[k] + 2);
  }
  p.page.RecognizeMultiMeasureRests(&p.descr, 0, rows);
  ASSERT_EQ(1, p.page.m_mgrMultiMeasureRests.GetSize());
  const auto* r = p.page.m_mgrMultiMeasureRests.Get(0);
  EXPECT_EQ(0, r->stave);
  EXPECT_EQ(CRect(300, 160, 403, 180), r->rect);
  EXPECT_EQ(2, r->measures);
}
