// The table of musical words and the chord-symbol parser.
#include <gtest/gtest.h>

#include <cstring>

#include "recognition/text/COCRSpecialStrings.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"

namespace {

// Checks two lookups on recognised text: musical words found in a fixed table of records, and
// chord symbols split into root, bass, kind, extension and alteration. Both run through lists of
// cases, with the outputs compared only where a match is expected. Some inputs carry recognition
// faults, which the lookups have to see through.
TEST(SpecialStrings, TableHoldsEveryRecord) { EXPECT_EQ(76, COCRSpecialStrings::RecordCount()); }

TEST(SpecialStrings, FindsPhrasesWithTheirCaseRules) {
  struct Case {
    const char* text;
    bool found;
    uint32_t kind;
    int value;
    const char* name;
  };
  // Case counts for some rows only: "P" and " ALLEGRO " are found, while "Cresc." and "TR" miss
  // although "cresc." and "tr" are found.
  const Case cases[] = {
      {"P", true, COCRSpecialStrings::kDynamic, 5, ""},  // case ignored
      {"F", false, 0, 0, ""},                            // exact row
      {"ff", true, COCRSpecialStrings::kDynamic, 9, ""},
      {"cresc.", true, COCRSpecialStrings::kCrescendo, 1, "cresc."},
      {"Cresc.", false, 0, 0, ""},
      {"dim", true, COCRSpecialStrings::kCrescendo, 2, "dim."},
      {"rit...", true, COCRSpecialStrings::kAccelerando, 9, ""},  // second pass
      {"poco rit.", true, COCRSpecialStrings::kAccelerando, 9, "poco rit."},
      {" ALLEGRO ", true, COCRSpecialStrings::kTempo, 5, ""},
      {"a  tempo", true, COCRSpecialStrings::kTempo, 9, ""},
      {"D.S. al Coda", true, COCRSpecialStrings::kRepeat, 2, ""},
      {"d.s. AL CODA", true, COCRSpecialStrings::kRepeat, 2, ""},
      {"To Coda -", true, COCRSpecialStrings::kRepeat, 9, ""},
      {"D.C.", true, COCRSpecialStrings::kRepeat, 11, ""},
      {"f*i~ne", true, COCRSpecialStrings::kRepeat, 5, ""},  // marks removed
      {"tr", true, COCRSpecialStrings::kTrill, 0, ""},
      {"TR", false, 0, 0, ""},
      {"8vb", true, COCRSpecialStrings::kOctave, 6, ""},
      {"andantino", false, 0, 0, ""},
      {"", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    // Value, name and extra start at values that no found case expects, so a match passes only if
    // the call writes them, even the empty name and the zero extra.
    uint32_t kind = 0, extra = 7;
    int value = -1;
    CString name = "old";
    EXPECT_EQ(c.found, COCRSpecialStrings::FindString(c.text, &kind, &value, name, &extra)) << c.text;
    if (!c.found) continue;
    EXPECT_EQ(c.kind, kind) << c.text;
    EXPECT_EQ(c.value, value) << c.text;
    EXPECT_STREQ(c.name, name) << c.text;
    EXPECT_EQ(0u, extra) << c.text;
  }
}

TEST(SpecialStrings, ParsesChordSymbols) {
  struct Case {
    const char* text;
    bool ok;
    // Letters count from C = 1 to B = 7 with the accidental's flag added, so F sharp is 4 | S; a
    // bass of 0 means none.
    unsigned char root, bass;
    const char *kind, *extension, *addition;
  };
  const unsigned char S = CGuitarChunkData::kSharp, B = CGuitarChunkData::kFlat;
  // Misread characters are mended: the l of "Cl3" gives extension 13, the % of "A%7" is taken as a
  // flat, giving 6 | B, and "C7b9)" gets its opening bracket. One stray x after the kind is
  // dropped, but "Cmxy" fails as a whole.
  const Case cases[] = {
      {"C", true, 1, 0, "", "", ""},
      {"F#m7", true, 4 | S, 0, "m", "7", ""},
      {"Bbmaj7", true, 7 | B, 0, "M", "7", ""},
      {"C7(b9)", true, 1, 0, "", "7", "(b9)"},
      {"C7b9)", true, 1, 0, "", "7", "(b9)"},
      {"D/F#", true, 2, 4 | S, "", "", ""},
      {"G/B", true, 5, 7, "", "", ""},
      {"Gm/Bb", true, 5, 7 | B, "m", "", ""},
      {"Cl3", true, 1, 0, "", "13", ""},
      {"A%7", true, 6 | B, 0, "", "7", ""},
      {"Csus4", true, 1, 0, "", "", "sus"},
      {"E m 7", true, 3, 0, "m", "7", ""},
      {"Cmx", true, 1, 0, "m", "", ""},
      {"Cmxy", false, 0, 0, "", "", ""},
      {"H7", false, 0, 0, "", "", ""},
      {"e", false, 0, 0, "", "", ""},
      {"", false, 0, 0, "", "", ""},
      // The small circle is diminished and the plus augmented.
      {"Co", true, 1, 0, "dim", "", ""},
      {"C+", true, 1, 0, "aug", "", ""},
      {"Eo7", true, 3, 0, "dim", "7", ""},
      // An accidental with no bass letter before it marks no bass.
      {"Csus4#", true, 1, 0, "", "", "sus"},
      {"Cx#", true, 1, 0, "", "", ""},
  };
  for (const Case& c : cases) {
    CGuitarChunkData chord;
    EXPECT_EQ(c.ok, COCRSpecialStrings::ConvertToGuitar(c.text, chord)) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(c.root, chord.m_root) << c.text;
    EXPECT_EQ(c.bass, chord.m_bass) << c.text;
    EXPECT_STREQ(c.kind, chord.m_kind) << c.text;
    EXPECT_STREQ(c.extension, chord.m_extension) << c.text;
    EXPECT_STREQ(c.addition, chord.m_alteration) << c.text;
  }
}

TEST(SpecialStrings, ChordParsingLeavesTheCallersTextAlone) {
  // The l has to become a 1 to give extension 11, so the last check fails if that replacement
  // reaches the caller's string.
  const CString text = "Fl1";
  CGuitarChunkData chord;
  EXPECT_TRUE(COCRSpecialStrings::ConvertToGuitar(text, chord));
  EXPECT_STREQ("11", chord.m_extension);
  EXPECT_STREQ("Fl1", text);
}

}  // namespace
