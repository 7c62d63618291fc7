// The symbol numbering's predicates and conversions, and the text of a result.
#include <gtest/gtest.h>

#include <string>

#include "varnok/ComplexSymbolData.h"
#include "varnok/SymbolData.h"
#include "varnok/SymbolTypeQuery.h"

using namespace varnok;
using Q = SymbolTypeQuery;

// Pins down the symbol numbering by sample: which types count as characters, notes, rests or
// accidentals, and how types convert to and from character codes, digits, noteheads and time
// signatures. The queries are called on the class itself and keep nothing between tests, so the
// tests can run in any order. The last two tests turn to the recognition results that carry these
// types: the text written for a single result, and a list of candidates whose first entry supplies
// the overall type and surety.
TEST(SymbolTypeQueryTest, CharacterClasses) {
  struct Case {
    int type;
    bool digit, letter, ascender, descender;
    // Adds 1 for an ascender and 2 for a descender, so "b" gives 1, "g" gives 2, "j" gives 3 and
    // "a" gives 0.
    int alnumKind;
  } cases[] = {
      {17, true, false, true, false, 1},   // "0"
      {34, false, true, true, false, 1},   // "A"
      {66, false, true, false, false, 0},  // "a"
      {67, false, true, true, false, 1},   // "b"
      {72, false, true, false, true, 2},   // "g"
      {75, false, true, true, true, 3},    // "j"
      {15, false, false, false, false, 0}, // "."
      {91, false, true, false, false, 0},  // "z"
      {96, false, false, false, false, 0}, // breve: no character
  };
  for (const Case& c : cases) {
    // The table holds plain numbers, so a renumbered enumeration fails here even if its names
    // still agree with each other.
    const SymbolType t = SymbolType(c.type);
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.digit, Q::isDigit(t));
    EXPECT_EQ(c.letter, Q::isLetter(t));
    EXPECT_EQ(c.digit || c.letter, Q::isAlphanumeric(t));
    EXPECT_EQ(c.ascender, Q::hasAscender(t));
    EXPECT_EQ(c.descender, Q::hasDescender(t));
    // Also holds for types that are no characters: the breve has neither part, so the answer is
    // true.
    EXPECT_EQ(!c.ascender && !c.descender, Q::hasNoAscenderAndNoDescender(t));
    EXPECT_EQ(c.alnumKind, Q::getAlnumKind(t));
  }
}

TEST(SymbolTypeQueryTest, CodeConversions) {
  EXPECT_EQ(CapitalA, Q::fromUnicode(65));
  // A code without a symbol gives NoSymbol, while the other direction answers 0 for a type without
  // a character.
  EXPECT_EQ(NoSymbol, Q::fromUnicode(200));
  EXPECT_EQ(65u, Q::toUnicode(CapitalA));
  EXPECT_EQ(0u, Q::toUnicode(Note0));
  EXPECT_EQ(7, Q::toDigit(Digit7));
  // Failure has to be -1 because 0 is itself a digit.
  EXPECT_EQ(-1, Q::toDigit(CapitalA));
  EXPECT_TRUE(Q::isAsciiChar(Space));
  EXPECT_FALSE(Q::isAsciiChar(Note0));
  // 127 is the last code accepted and 128 the first refused.
  EXPECT_TRUE(Q::isAsciiChar(127u));
  EXPECT_FALSE(Q::isAsciiChar(128u));
}

TEST(SymbolTypeQueryTest, NotesRestsAndHeads) {
  EXPECT_TRUE(Q::isStemUpNote(Note8Up));
  EXPECT_FALSE(Q::isStemUpNote(Note8Down));
  EXPECT_TRUE(Q::isStemDownNote(Note128Down));
  // A whole note is a note without a stem, so it belongs to neither stem direction.
  EXPECT_FALSE(Q::isStemNote(Note1));
  EXPECT_TRUE(Q::isNote(Note0));
  EXPECT_TRUE(Q::isRest(Rest128));
  EXPECT_FALSE(Q::isRest(AccSharp));
  EXPECT_TRUE(Q::isAccidental(AccDoubleSharp));
  EXPECT_EQ(NoteheadBreve, Q::toNotehead(Note0));
  EXPECT_EQ(NoteheadWhole, Q::toNotehead(Note1));
  EXPECT_EQ(NoteheadHalf, Q::toNotehead(Note2Down));
  EXPECT_EQ(NoteheadSolid, Q::toNotehead(Note4Up));
  // The solid head is also the answer for a type that is no note, so the result doesn't prove that
  // a note was passed.
  EXPECT_EQ(NoteheadSolid, Q::toNotehead(Rest1));
}

TEST(SymbolTypeQueryTest, TimeSignatures) {
  // A pair without a symbol of its own gives NoSymbol; it is not reduced or matched to a near one.
  EXPECT_EQ(NoSymbol, Q::toTimeSignatureSymbolType(4, 8));
  EXPECT_EQ(TimeSignature42, Q::toTimeSignatureSymbolType(4, 2));
  EXPECT_EQ(TimeSignature41, Q::toTimeSignatureSymbolType(4, 1));
  EXPECT_EQ(TimeSignature12, Q::toTimeSignatureSymbolType(1, 2));
  // The common-time sign prints no numbers, so it answers -1 for both and the loop below passes
  // over it.
  EXPECT_EQ(std::make_pair(-1, -1), Q::toTimeSignature(TimeSignatureCommon));
  EXPECT_EQ(std::make_pair(2, 1), Q::toTimeSignature(TimeSignature21));
  EXPECT_EQ(std::make_pair(12, 8), Q::toTimeSignature(TimeSignature128));
  EXPECT_EQ(-1, Q::fromTimeSignNumber(Rejected));
  EXPECT_EQ(-1, Q::fromTimeSignNumber(StemMiddle));
  EXPECT_EQ(12, Q::fromTimeSignNumber(SymbolType(183)));
  // Every listed pair converts both ways.
  for (int t = 127; t <= 166; ++t) {
    const auto pair = Q::toTimeSignature(SymbolType(t));
    if (pair.first < 0) continue;
    // This also shows that no two types in the range share a pair, since the way back can return
    // only one of them.
    EXPECT_EQ(t, Q::toTimeSignatureSymbolType(pair.first, pair.second));
  }
}

TEST(SymbolDataTest, TextOfACharacterType) {
  // Starting with other text shows that a character replaces the string instead of being appended
  // to it.
  std::string text = "unchanged";
  SymbolData(Rect(), CharApostrophe, 1).toString(text);
  EXPECT_EQ("'", text);
  SymbolData(Rect(), Space, 1).toString(text);
  EXPECT_EQ("_", text);
  SymbolData(Rect(), NoSymbol, 1).toString(text);
  // A result without a type prints the same underscore as a space, so the text alone can't tell
  // them apart.
  EXPECT_EQ("_", text);
  SymbolData(Rect(), CharTilde, 1).toString(text);
  EXPECT_EQ("~", text);
  // A type that is no character leaves the caller's string as it was, so a reused string keeps its
  // earlier text.
  text = "kept";
  SymbolData(Rect(), TimeSignature44, 1).toString(text);
  EXPECT_EQ("kept", text);
}

TEST(ComplexSymbolDataTest, CandidatesStartEmptyAndUpdateKeepsFlags) {
  ComplexSymbolData d(4);
  EXPECT_EQ(Rect(), d.rect());
  ASSERT_EQ(4u, d.size());
  EXPECT_EQ(NoSymbol, d.type());
  // Set before the update, so an update that overwrote the whole candidate would lose the flag and
  // fail below.
  d.candidate(0).flags = ComplexSymbolData::kUmlautFlag;
  d.update(0, Smallo, 0.75f);
  EXPECT_EQ(Smallo, d.type());
  EXPECT_FLOAT_EQ(0.75f, d.surety());
  EXPECT_EQ(ComplexSymbolData::kUmlautFlag, d.candidate(0).flags);
}
