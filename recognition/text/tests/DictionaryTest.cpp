// The dictionary: loading, matching, correcting words, texts and verses.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "recognition/text/CDictionary.h"
#include "score-model/structure/CLyricDictionaryData.h"

namespace {

CDictionary Make(const char* words) {
  CDictionary d;
  std::istringstream in(words);
  d.LoadFromStream(in);
  return d;
}

TEST(Dictionary, LoadsFilesAsUtf8IntoTheApplicationsEncoding) {
  CDictionary d;
  d.LoadFromTextFile((std::string(ORKENNA_TEST_DATA) + "/small.dic").c_str());
  ASSERT_TRUE(d.IsLoaded());
  ASSERT_EQ(6, d.GetWordCount());
  // Umlaut letters and the sharp s arrive as single Mac OS Roman bytes.
  EXPECT_STREQ("Gr\x9F|\xA7" "e", d.GetWord(2, true));
  EXPECT_STREQ("s\x9F\xA7", d.GetWord(3, false));
  EXPECT_EQ(3, d.VerifyWord("S\x9F\xA7", -1, false));
  EXPECT_EQ(2, d.VerifyWord("GR\x86\xA7" "E", 2, false));  // capital umlaut matches the small one

  CDictionary missing;
  missing.LoadFromTextFile((std::string(ORKENNA_TEST_DATA) + "/no-such.dic").c_str());
  EXPECT_FALSE(missing.IsLoaded());
  CString word = "tlie";
  EXPECT_EQ(-1, missing.CorrectWord(word, -1));

  CDictionary empty = Make("");
  EXPECT_TRUE(empty.IsLoaded());
  EXPECT_EQ(-1, empty.VerifyWord("a", -1, true));
}

TEST(Dictionary, MatchesWordsByLettersAndSyllables) {
  const CDictionary d = Make("hal|le|lu|jah Hallo glo|ry gory glory");
  struct Case {
    const char* word;
    int syllables;
    bool marks;
    int result;
  };
  const Case cases[] = {
      {"HALLO", -1, false, 1},
      {"hallelujah", 4, false, 0},
      {"hallelujah", 3, false, -1},
      {"hallelujah", -1, false, 0},
      {"gl*ry", -1, true, -2},
      {"gl*ry", -1, false, -1},
      {"gl*ry", 2, true, -2},
      {"***", -1, true, -1},
      {"hal~o", -1, true, -1},
      {"", -1, false, 5},
      {"xyz", -1, false, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, d.VerifyWord(c.word, c.syllables, c.marks)) << c.word;
  std::vector<int> matches;
  EXPECT_EQ(-2, d.VerifyWord("g*ry", -1, true, &matches));
  EXPECT_EQ(std::vector<int>({3}), matches);
  EXPECT_EQ(-2, d.VerifyWord("**ory", -1, true, &matches));
  EXPECT_EQ(std::vector<int>({2, 4}), matches);
}

TEST(Dictionary, CandidatesDropEverySubsetOfMarks) {
  std::list<CString> list;
  CDictionary::AddCandidates("a*b^c", list, 0);
  std::vector<std::string> got;
  for (const CString& s : list) got.emplace_back(s.GetString());
  EXPECT_EQ(std::vector<std::string>({"a*b^c", "a*bc", "ab^c", "abc"}), got);
}

TEST(Dictionary, CorrectsWordsThroughReplacementsAndMarks) {
  const CDictionary d = Make("the turn music Tone hat Lu It");
  struct Case {
    const char* word;
    int result;
    const char* after;
  };
  const Case cases[] = {
      {"tlie", 0, "the"},        // "li" read for "h"
      {"tum", 1, "turn"},        // "m" read for "rn"
      {"mu*ic", 2, "music"},     // the only word through the mark
      {"the", 0, "the"},
      {"ha@t", 4, "hat"},        // the mark stands for nothing
      {"Tonc", 3, "Tone"},       // "c" read for "e"
      {"T*NE", 3, "TONE"},       // capitals allowed: the mark filled in upper case
      {"m**ic", -1, "m**ic"},    // 2 marks in 5 letters: over the limit
      {"mus***ic**", -1, "mus***ic**"},
      {"t", -1, "t"},            // one character: never
      {"t*e", -1, "t*e"},        // three characters with a mark: never
      {"xyzzy", -1, "xyzzy"},
      {"tu", -1, "tu"},          // "t" read for "l" would make the name "Lu" of a plain syllable
      {"lt", 6, "It"},           // a capital the replacement itself gives
  };
  for (const Case& c : cases) {
    CString word = c.word;
    EXPECT_EQ(c.result, d.CorrectWord(word, -1)) << c.word;
    EXPECT_STREQ(c.after, word) << c.word;
  }
}

TEST(Dictionary, VerifiesTextsWordByWord) {
  const CDictionary d = Make("the turn music Stra\xa7" "e");
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"tlie tum, 1999 mu*ic!", "the turn, 1999 music!"},
      {"''tlie''", "\"the\""},
      {"Stra*e", "Stra\xc3\x9f" "e"},  // filled with the sharp s, written back as UTF-8
      {"unknown words stay", "unknown words stay"},
      {"", ""},
  };
  for (const Case& c : cases) {
    CString text = c.in;
    d.VerifyText(text);
    EXPECT_STREQ(c.out, text) << c.in;
  }
}

TEST(Dictionary, VerifiesVersesKeepingSyllableCounts) {
  CDictionary d = Make("glo|ry hal|le|lu|jah to the Lu");
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"gl*|ry to the ", "glo|ry to the "},
      {"hal|le|lu|jah ", "hal|le|lu|jah "},
      {"haI|le|lu|jah ", "hal|le|lu|jah "},  // "I" read for "l", the word written with its syllables
      {"gl*ry ", "gl*ry "},                  // one syllable: no two-syllable word offered
      {"tlie ", "the "},
      {"tu ", "tu "},  // not the name "Lu"
  };
  for (const Case& c : cases) {
    CLyricDictionaryData verse;
    verse.m_strText = c.in;
    d.VerifyLyric(verse, nullptr);
    EXPECT_STREQ(c.out, verse.m_strText) << c.in;
  }
}

TEST(Dictionary, HelpersAnswerAsDocumented) {
  EXPECT_EQ(4, CDictionary::GetEndPos("word, more", 0));
  EXPECT_EQ(0, CDictionary::GetEndPos("(word)", 0));
  EXPECT_EQ(5, CDictionary::GetEndPos("(word)", 1));
  EXPECT_EQ(-1, CDictionary::GetEndPos("a(b)c", 0));
  EXPECT_TRUE(CDictionary::AllowCapitals("ABc"));
  EXPECT_TRUE(CDictionary::AllowCapitals("12"));
  EXPECT_FALSE(CDictionary::AllowCapitals("Abc"));
  EXPECT_EQ(0, CDictionary::VerifyNumOnly("2026"));
  EXPECT_EQ(-1, CDictionary::VerifyNumOnly("20x"));
  std::vector<int> a = {1, 3, 5, 7};
  CDictionary::IntersectList(a, {3, 4, 7});
  EXPECT_EQ(std::vector<int>({3, 7}), a);
}

}  // namespace
