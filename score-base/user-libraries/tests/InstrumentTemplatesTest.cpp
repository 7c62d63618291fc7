// Instrument templates: the default text, the text form's reading rules, the
// stream record and the table operations.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "services/PathUtils.h"
#include "score-base/user-libraries/CVoices.h"
#include "score-base/user-libraries/Resources.h"
#include "score-base/user-libraries/tests/UiDataTestSupport.h"

namespace {

// Read as raw bytes, so the comparisons below also cover line ends and padding.
std::string ShippedFile() { return ReadFileBytes(GetResourceDir().GetString() + std::string("instemp.def")); }

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text. Turning "\n" into "\r\n" would otherwise find its
  // own result again and never end.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// Gives back only the reader's verdict. After a failure the table may already hold rows from the
// text, which the tests below rely on.
bool Load(CVoices& voices, const std::string& text) {
  std::istringstream in(text);
  return voices.LoadFromStream(in);
}

// Builds one row in the layout of the shipped file. The texts arrive with their quotes,
// written-out "\0" and dots, so a test controls the exact field; the columns after the program are
// fixed.
std::string Row(int index, const std::string& quotedName, const std::string& quotedAbbr, int program) {
  char line[200];
  std::snprintf(line, sizeof line, "        %3d, %s, %s, %3d,   0, 0,   0, \"\\000\", \"\\000\", 0,\n", index,
                quotedName.c_str(), quotedAbbr.c_str(), program);
  return line;
}

// Pads a field to its stored size, 26 bytes for a name and 12 for an abbreviation: "Lute" is 4 + 1
// + 21 dots, "Lt" is 2 + 1 + 9.
std::string Dots(size_t n) { return std::string(n, '.'); }

}  // namespace

TEST(CVoicesTest, DefaultTextIsTheShippedFileByteForByte) {
  ScopedHome home;  // no user file: the default text
  // The constructor loads the table itself, so the home folder above has to be in place first.
  CVoices voices;
  ASSERT_EQ(voices.m_count, 69);
  EXPECT_EQ(voices.m_instrSet, 0);
  EXPECT_EQ(voices.m_drumSet, 7);
  EXPECT_STREQ(voices.m_voices[9].name, "Nylon Guitar");
  EXPECT_STREQ(voices.m_voices[9].abbr, "GuitNyl");
  EXPECT_EQ(voices.m_voices[9].transposition, -12);
  EXPECT_EQ(voices.m_voices[9].colour, 6291456u);
  EXPECT_EQ(voices.m_voices[26].transposition, 15);
  EXPECT_STREQ(voices.m_voices[43].name, "Contrabass Trombone");
  EXPECT_EQ(voices.m_voices[68].instrument, 118);
  // In the default table a template's id equals its row.
  EXPECT_EQ(voices.m_voices[68].id, 68);
  EXPECT_EQ(voices.m_voices[68].percussion, 0);

  const std::string shipped = ShippedFile();
  // Writing is the exact inverse of reading: the parsed table gives back the file, down to the
  // dots behind each terminator.
  EXPECT_EQ(voices.ToText(), shipped);
  EXPECT_EQ(Resources::getInstempDat(), shipped);
  const std::string path = home.UserFolder() + "instemp.def";
  EXPECT_TRUE(voices.SaveToFile(path.c_str()));
  EXPECT_EQ(ReadFileBytes(path), shipped);
  EXPECT_NE(shipped.find("        0, \"PianoR\\0...................\", \"PiaR\\0.......\""), std::string::npos);
}

TEST(CVoicesTest, LineEndsDoNotMatter) {
  const std::string lf = Resources::getInstempDat();
  CVoices reference;
  ASSERT_TRUE(reference.LoadTemplate());
  for (const std::string& text : {Replace(lf, "\n", "\r"), Replace(lf, "\n", "\r\n")}) {
    CVoices voices;
    // Emptied so that the rows compared below come from this text and not from the constructor's
    // own load.
    voices.RemoveAllVoices();
    ASSERT_TRUE(Load(voices, text));
    ASSERT_EQ(voices.m_count, reference.m_count);
    // Compares whole structures, so the bytes behind each terminator must agree as well as the
    // texts.
    EXPECT_EQ(std::memcmp(voices.m_voices, reference.m_voices, sizeof(VOICE_TEMPLATE) * 69), 0);
    // The writer uses "\n" whichever line ends were read.
    EXPECT_EQ(voices.ToText(), lf);
  }
}

TEST(CVoicesTest, UserFileWinsOverTheDefaultText) {
  ScopedHome home;
  WriteFileBytes(home.UserFolder() + "instemp.def",
                 "1, 1, 8,\n" + Row(0, "\"Lute\\0" + Dots(21) + "\"", "\"Lt\\0" + Dots(9) + "\"", 24));
  CVoices voices;
  EXPECT_EQ(voices.m_count, 1);
  EXPECT_STREQ(voices.m_voices[0].name, "Lute");
  // The header gives the row count, the instrument set and the drum set, in that order.
  EXPECT_EQ(voices.m_instrSet, 1);
  EXPECT_EQ(voices.m_drumSet, 8);
  // An unreadable user file: the default text.
  WriteFileBytes(home.UserFolder() + "instemp.def", "0, 0, 7,\n");
  // A count of 0 makes the load fail, and the constructor then takes the default text.
  CVoices fallback;
  EXPECT_EQ(fallback.m_count, 69);
}

TEST(CVoicesTest, ReadingRulesOfTheTextForm) {
  // The longest name that fits: 25 bytes and a terminator fill the 26-byte field. The 11-byte
  // abbreviation below fills its 12 in the same way.
  const std::string name25(25, 'N');
  const std::string header = "3, 0, 7,\n";
  const std::string rows = Row(0, "\"" + name25 + "\\0\"", "\"AbbreviatnX\\0\"", 5) +
                           Row(1, "\"Two\\0" + Dots(22) + "\"", "\"T\\0" + Dots(10) + "\"", 6) +
                           Row(2, "\"Three\\0" + Dots(20) + "\"", "\"Th\\0" + Dots(9) + "\"", 7);
  CVoices voices;
  ASSERT_EQ(voices.m_count, 69);
  ASSERT_TRUE(Load(voices, header + rows));
  EXPECT_EQ(voices.m_count, 3);  // three rows into a table of 69
  EXPECT_EQ(std::string(voices.m_voices[0].name), name25);
  EXPECT_STREQ(voices.m_voices[0].abbr, "AbbreviatnX");
  EXPECT_EQ(voices.m_voices[2].instrument, 7);
  // Written back, the full-length name has no dots.
  EXPECT_NE(voices.ToText().find("\"" + name25 + "\\0\", \"AbbreviatnX\\0\""), std::string::npos);

  CVoices grow;
  grow.RemoveAllVoices();
  ASSERT_TRUE(Load(grow, header + rows));
  ASSERT_TRUE(grow.LoadTemplate());  // 69 rows into a table of 3
  EXPECT_EQ(grow.m_count, 69);
  EXPECT_EQ(grow.m_voices[60].id, 60);

  // A header without its final comma loses the drum set's last digit.
  CVoices noComma;
  // The rows still load. The single digit 7 is the one lost, which leaves 0.
  ASSERT_TRUE(Load(noComma, "3, 0, 7\n" + rows));
  EXPECT_EQ(noComma.m_drumSet, 0);

  // A row out of sequence fails after storing the rows before it.
  CVoices broken;
  // Row 2 arrives where row 1 is due, so reading stops there.
  EXPECT_FALSE(Load(broken, header + Row(0, "\"First\\0" + Dots(20) + "\"", "\"F\\0" + Dots(10) + "\"", 9) +
                                Row(2, "\"Second\\0" + Dots(19) + "\"", "\"S\\0" + Dots(10) + "\"", 9)));
  EXPECT_STREQ(broken.m_voices[0].name, "First");
  // The failed load is not rolled back: row 0 is already replaced, while the count stays as it was
  // before.
  EXPECT_EQ(broken.m_count, 69);

  CVoices zero;
  EXPECT_FALSE(Load(zero, "0, 0, 7,\n"));
  EXPECT_FALSE(Load(zero, ""));
  std::string tooMany = "257, 0, 7,\n";
  // One row more than the table's limit of 256.
  for (int i = 0; i < 257; ++i) tooMany += Row(i, "\"X\\0" + Dots(24) + "\"", "\"X\\0" + Dots(10) + "\"", 0);
  CVoices full;
  EXPECT_FALSE(Load(full, tooMany));
  // The rows up to the limit are stored and counted even though the load reports failure.
  EXPECT_EQ(full.m_count, 256);
}

TEST(CVoicesTest, MacRomanNamesAreCutAtCharacterBoundaries) {
  // 25 Mac Roman characters, each two bytes in UTF-8: the name keeps the
  // first 12 characters (24 bytes).
  const std::string roman(25, '\x9f');  // u with diaeresis
  CVoices voices;
  // The 25 bytes fit the field as Mac Roman but need 50 in UTF-8. A thirteenth character would end
  // at byte 26 and leave no room for the terminator.
  ASSERT_TRUE(Load(voices, "1, 0, 7,\n" + Row(0, "\"" + roman + "\\0\"", "\"Fl\x9f\\0" + Dots(8) + "\"", 0)));
  std::string expected;
  for (int i = 0; i < 12; ++i) expected += "\xc3\xbc";
  EXPECT_EQ(std::string(voices.m_voices[0].name), expected);
  EXPECT_STREQ(voices.m_voices[0].abbr, "Fl\xc3\xbc");
  // Written back in Mac Roman.
  EXPECT_NE(voices.ToText().find("\"Fl\x9f\\0........\""), std::string::npos);

  // The 25 digits fill the name. Only whole characters are kept, so the two-byte one is dropped
  // altogether.
  voices.SetName(0, CString("0123456789012345678901234\xc3\xa9"));  // 27 bytes
  EXPECT_STREQ(voices.m_voices[0].name, "0123456789012345678901234");
  voices.SetAbbr(0, CString("abcdefghij\xc3\xa9"));  // the character would span bytes 11 and 12
  EXPECT_STREQ(voices.m_voices[0].abbr, "abcdefghij");
}

TEST(CVoicesTest, StreamRecordRoundTripsWithItsGates) {
  CVoices voices;
  // These values differ from the defaults, where percussion is 0 and the id equals the row, so a
  // field lost on the way shows up in the comparison below.
  voices.m_voices[3].percussion = 1;
  voices.m_voices[3].id = 0x1234;
  voices.SetName(4, CString("Fl\xc3\xbcgelhorn"));
  voices.m_instrSet = 2;
  CQVFSaver saver("");
  voices.Save(saver);
  CQVFLoader loader(&saver, nullptr);
  CVoices back;
  back.RemoveAllVoices();
  // Neither the default 7 nor a value written by the saver, so finding it afterwards shows that
  // Load leaves the drum set alone.
  back.m_drumSet = 9;
  back.Load(loader);
  // Load must use up exactly what Save wrote, or whatever follows in a stream would be misread.
  EXPECT_TRUE(loader.IsAtEnd());
  ASSERT_EQ(back.m_count, 69);
  EXPECT_EQ(back.m_instrSet, 2);
  EXPECT_EQ(back.m_drumSet, 9);  // not stored: kept
  EXPECT_EQ(std::memcmp(back.m_voices, voices.m_voices, sizeof(VOICE_TEMPLATE) * 69), 0);

  // Version 275: four more bytes after the program; version 582: no encoding
  // byte, Windows Latin-1 texts.
  CQVFSaver old("");
  // The word packs two fields: the top bit of 0x8005 is the percussion flag and the rest is id 5.
  // 0xFFFE read as a signed 16-bit value is -2.
  const unsigned short count = 1, set = 0, word = 0x8005, program = 40, transposition = 0xFFFE;
  // A pattern that cannot pass unnoticed: if these bytes were not skipped, the transposition would
  // come out as 0xAAAA.
  const unsigned int padding = 0xAAAAAAAA, colour = 0x00123456;
  old.AddNumber(reinterpret_cast<const char*>(&count), 2);
  old.AddNumber(reinterpret_cast<const char*>(&set), 2);
  old.AddNumber(reinterpret_cast<const char*>(&word), 2);
  // 0xFC is the u with diaeresis in Latin-1. It turns into the two bytes C3 BC on loading.
  char name[26] = "Fl\xfcgelhorn";
  char abbr[12] = "Flg";
  old.AddBuffer(name, 26);
  old.AddBuffer(abbr, 12);
  old.AddNumber(reinterpret_cast<const char*>(&program), 2);
  old.AddNumber(reinterpret_cast<const char*>(&padding), 4);
  old.AddNumber(reinterpret_cast<const char*>(&transposition), 2);
  old.AddNumber(reinterpret_cast<const char*>(&colour), 4);
  CQVFLoader oldLoader(&old, nullptr);
  // Set before Load, because the version decides which layout is read.
  oldLoader.SetVersion(275);
  CVoices fromOld;
  fromOld.Load(oldLoader);
  EXPECT_TRUE(oldLoader.IsAtEnd());
  ASSERT_EQ(fromOld.m_count, 1);
  EXPECT_EQ(fromOld.m_voices[0].id, 5);
  EXPECT_EQ(fromOld.m_voices[0].percussion, 1);
  EXPECT_STREQ(fromOld.m_voices[0].name, "Fl\xc3\xbcgelhorn");
  EXPECT_EQ(fromOld.m_voices[0].transposition, -2);
  EXPECT_EQ(fromOld.m_voices[0].colour, colour);
}

TEST(CVoicesTest, StoredCountAboveTheTableSkipsTheSurplus) {
  CVoices big;
  big.RemoveAllVoices();
  for (int i = 0; i < 256; ++i) big.AddVoice();
  // Marks the last template that fits, to show that record 256 was stored and not skipped with the
  // surplus.
  big.m_voices[255].instrument = 77;
  CQVFSaver saver("");
  big.Save(saver);
  // Two more records behind the 256, and a count of 258.
  CVoices two;
  two.RemoveAllVoices();
  two.AddVoice();
  two.AddVoice();
  CQVFSaver extra("");
  two.Save(extra);
  char* bytes = nullptr;
  // The buffer is allocated for the caller, who frees it with delete[].
  const int length = extra.CopyBuffer(bytes);
  // Starts behind the count and the instrument set, two bytes each, so only the two records are
  // appended.
  for (int i = 4; i < length; ++i) saver.AddNumber(bytes + i, 1);
  delete[] bytes;
  const unsigned short count = 258;
  // Overwrites the count at the start of the stream, which said 256.
  saver.AddNumberAtPos(reinterpret_cast<const char*>(&count), 0, 2);
  const char marker = 0x5A;
  saver.AddNumber(&marker, 1);

  CQVFLoader loader(&saver, nullptr);
  CVoices back;
  back.Load(loader);
  EXPECT_EQ(back.m_count, 256);
  EXPECT_EQ(back.m_voices[255].instrument, 77);
  char after = 0;
  // The marker comes out right only if both surplus records were consumed in full.
  loader.GetNumber(&after, 1);
  EXPECT_EQ(after, marker);  // the surplus records were read past
}

TEST(CVoicesTest, TableOperations) {
  CVoices voices;
  voices.RemoveAllVoices();
  EXPECT_EQ(voices.AddVoice(), 0);
  EXPECT_STREQ(voices.m_voices[0].name, "Instrument");
  EXPECT_STREQ(voices.m_voices[0].abbr, "Instrument");
  EXPECT_EQ(voices.m_voices[0].colour, 0u);
  voices.m_voices[0].colour = 5;
  voices.SetDefault(0);
  // SetDefault restores the default texts but leaves the colour alone.
  EXPECT_EQ(voices.m_voices[0].colour, 5u);

  CVoices other;  // the 69 defaults
  EXPECT_EQ(voices.Find(other, 9), -1);
  EXPECT_EQ(voices.AddVoiceExt(other, 9), 1);
  // The copy is renumbered to its new row; in the source table its id is 9.
  EXPECT_EQ(voices.m_voices[1].id, 1);
  // An equal template is found and its row returned, with nothing added. The ids differ here, 1
  // against 9, so they do not count in the comparison.
  EXPECT_EQ(voices.AddVoiceExt(other, 9), 1);
  other.m_voices[9].colour += 1;  // differs only in colour: a new template
  EXPECT_EQ(voices.AddVoiceExt(other, 9), 2);
  // Rows 1 and 2 now share this name, and the first is returned. The match is case-sensitive.
  EXPECT_EQ(voices.FindByName("Nylon Guitar"), 1);
  EXPECT_EQ(voices.FindByName("nylon guitar"), -1);
  EXPECT_EQ(voices.FindWithInstrIdx(24), 1);
  // Name and program must both fit: the name exists, but with program 24.
  EXPECT_EQ(voices.FindByNameAndInstrIndex("Nylon Guitar", 25), -1);
  EXPECT_EQ(voices.FindByNameAndInstrIndex("Nylon Guitar", 24), 1);

  voices.SwapVoices(0, 1);
  EXPECT_STREQ(voices.m_voices[0].name, "Nylon Guitar");
  // The contents trade places while the ids stay with the rows, so an id still equals its
  // position.
  EXPECT_EQ(voices.m_voices[0].id, 0);
  EXPECT_EQ(voices.m_voices[1].id, 1);
  EXPECT_EQ(voices.GetInstrumentName(0), CString("Acoustic Guitar (nylon)"));
  // The same field serves as a program or as a drum key, depending on which name is asked for; key
  // 38 is the snare.
  voices.m_voices[0].instrument = 38;
  EXPECT_EQ(voices.GetDrumName(0), CString("Acoustic Snare"));

  CVoices full;
  full.RemoveAllVoices();
  for (int i = 0; i < 256; ++i) full.AddVoice();
  EXPECT_EQ(full.AddVoice(), -1);
  int map[69];
  full.AddNonExistVoices(&other, map);
  // The map holds one target row for each template of the other table, so it needs as many entries
  // as that table has. A template that finds no room gets -1.
  EXPECT_EQ(map[0], -1);
  CVoices some;
  some.RemoveAllVoices();
  some.AddNonExistVoices(&other, map);
  EXPECT_EQ(some.m_count, 69);
  // Starting from an empty table, each template keeps its row, so no two of the 69 count as equal.
  EXPECT_EQ(map[68], 68);
}
