// The committed dictionaries load with the figures their maker recorded,
// correct typical recognition faults, and the characters of old encodings
// survive the way from word list to dictionary and from recognised text to
// score text.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "framework/foundation/CEncodingConversion.h"
#include "recognition/text/CDictionary.h"
#include "score-model/structure/CLyricDictionaryData.h"
#include "services/PathUtils.h"

namespace {

std::map<std::string, int> RecordedWordCounts() {
  std::map<std::string, int> counts;
  std::ifstream in(std::string(ORKENNA_RESOURCES) + "/dictionaries/figures.txt");
  std::string file, what;
  while (in >> file) {
    if (file[0] == '#' || !(in >> what)) {
      std::getline(in, what);
      continue;
    }
    std::string value;
    std::getline(in, value);
    if (what == "words") counts[file] = std::stoi(value);
  }
  return counts;
}

// One test, as each test runs in a process of its own and the files are
// large: they load with the recorded counts and mend typical faults.
TEST(ResourceDictionaries, LoadWithTheRecordedCountsAndCorrectTypicalFaults) {
  const std::map<std::string, int> counts = RecordedWordCounts();
  ASSERT_EQ(1u, counts.count("en.dic"));
  ASSERT_EQ(1u, counts.count("ger.dic"));
  CDictionary english, german;
  CDictionary* en = &english;
  CDictionary* de = &german;
  en->LoadFromTextFile((std::string(ORKENNA_RESOURCES) + "/en.dic").c_str());
  de->LoadFromTextFile((std::string(ORKENNA_RESOURCES) + "/ger.dic").c_str());
  ASSERT_TRUE(en->IsLoaded());
  ASSERT_TRUE(de->IsLoaded());
  EXPECT_EQ(counts.at("en.dic"), en->GetWordCount());
  EXPECT_EQ(counts.at("ger.dic"), de->GetWordCount());

  CString text = "tlie glo*y of tum";
  en->VerifyText(text);
  EXPECT_STREQ("the glory of turn", text);
  CLyricDictionaryData verse;
  verse.m_strText = "hal|le|lu|jah ";
  en->VerifyLyric(verse, nullptr);
  EXPECT_STREQ("hal|le|lu|jah ", verse.m_strText);

  CString text2 = "Stra*enbahn und Br\xc3\xbc" "cke";  // UTF-8 in, UTF-8 out
  de->VerifyText(text2);
  EXPECT_STREQ("Stra\xc3\x9f" "enbahn und Br\xc3\xbc" "cke", text2);
}

// Characters of sung and printed texts with their Mac OS Roman bytes and
// their bytes in the Windows Latin-1 of older text records: each comes out
// of a UTF-8 word list as its Mac OS Roman byte, goes back to the score as
// the same UTF-8, and a Windows Latin-1 text reaches both forms through the
// platform's converters.
TEST(OldEncodings, CharactersSurviveTheWayIntoAndOutOfADictionary) {
  struct Case {
    const char* utf8;
    unsigned char macRoman;
    unsigned char windowsLatin1;
  };
  const Case cases[] = {
      {"\xc3\xa4", 0x8A, 0xE4}, {"\xc3\xb6", 0x9A, 0xF6}, {"\xc3\xbc", 0x9F, 0xFC}, {"\xc3\x84", 0x80, 0xC4},
      {"\xc3\x96", 0x85, 0xD6}, {"\xc3\x9c", 0x86, 0xDC}, {"\xc3\x9f", 0xA7, 0xDF}, {"\xc3\xa9", 0x8E, 0xE9},
      {"\xc3\xa8", 0x8F, 0xE8}, {"\xc3\xa0", 0x88, 0xE0}, {"\xc3\xa7", 0x8D, 0xE7}, {"\xc3\xb1", 0x96, 0xF1},
      {"\xc3\xa2", 0x89, 0xE2}, {"\xc3\xaa", 0x90, 0xEA}, {"\xc3\xae", 0x94, 0xEE}, {"\xc3\xb4", 0x99, 0xF4},
      {"\xc3\xbb", 0x9E, 0xFB}, {"\xc3\xab", 0x91, 0xEB}, {"\xc3\xaf", 0x95, 0xEF}, {"\xe2\x80\x99", 0xD5, 0x92},
  };
  for (const Case& c : cases) {
    const CString word = CString("a") + c.utf8 + "b";
    const CString mac = convUTF8toASCII(word);
    ASSERT_EQ(3, mac.GetLength()) << c.utf8;
    EXPECT_EQ(c.macRoman, static_cast<unsigned char>(mac[1])) << c.utf8;
    EXPECT_STREQ(word, CEncodingConversion::Mac_ConvertEncoding(mac, plat::TextEncoding::MacRoman,
                                                                 plat::TextEncoding::UTF8))
        << c.utf8;
    const CString latin1 = CString("a") + CString(static_cast<char>(c.windowsLatin1)) + "b";
    EXPECT_STREQ(word, CEncodingConversion::Mac_ConvertEncoding(latin1, plat::TextEncoding::WindowsLatin1,
                                                                 plat::TextEncoding::UTF8))
        << c.utf8;
    EXPECT_STREQ(mac, CEncodingConversion::Mac_ConvertEncoding(latin1, plat::TextEncoding::WindowsLatin1,
                                                                plat::TextEncoding::MacRoman))
        << c.utf8;
    CDictionary d;
    d.AddWord(mac);
    CString upper = mac;
    EXPECT_EQ(0, d.VerifyWord(upper, -1, false)) << c.utf8;
  }
}

}  // namespace
