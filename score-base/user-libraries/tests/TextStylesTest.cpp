// Text styles: the built-in table, recognition styles, equality, the score
// file's block and the library file.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "services/PathUtils.h"
#include "score-base/user-libraries/CETextStyleLib.h"
#include "score-base/user-libraries/tests/UiDataTestSupport.h"

namespace {

tagETextStyle Style(const char* name, int height) {
  tagETextStyle style;
  // Cleared first because styles are later compared and written as raw bytes; strcpy alone would
  // leave the rest of the text fields undefined.
  std::memset(&style, 0, sizeof style);
  std::strcpy(style.szName, name);
  style.lf.lfHeight = height;
  std::strcpy(style.lf.lfFaceName, "Serif");
  return style;
}

// A library file is four bytes of magic, four of version and then the styles, with no count: their
// number follows from the file's length.
std::string LibraryBytes(const std::string& version, const std::string& body) {
  return std::string("QTSL") + version + body;
}

// On disk a style is its structure's memory image, so a change to the layout of tagETextStyle also
// changes the file format.
std::string StyleBytes(const tagETextStyle& style) {
  return std::string(reinterpret_cast<const char*>(&style), sizeof style);
}

// The length is given explicitly, since the leading zero byte would otherwise end the string at
// once.
const std::string kVersion1("\0\0\0\1", 4);

}  // namespace

TEST(CETextStyleMgrTest, BuiltInStyles) {
  CETextStyleMgr table;
  ASSERT_EQ(table.GetSize(), 5);
  // A negative height in a LOGFONT means the character height, not the height of the whole cell.
  const int heights[5] = {-16, -13, -32, -18, -12};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(table[i].lf.lfHeight, heights[i]) << i;
    EXPECT_EQ(table[i].lf.lfCharSet, 1) << i;
    EXPECT_STREQ(table[i].lf.lfFaceName, "Times New Roman") << i;
    EXPECT_NE(table[i].szName[0], 0) << i;
    EXPECT_EQ(table[i].dwExtra, 0u) << i;
  }
  EXPECT_STREQ(table[0].szName, "Text");
  EXPECT_EQ(table[1].crColor, 0x00FF0000u);
  EXPECT_EQ(table[2].lf.lfWeight, 700);
  EXPECT_EQ(table[4].lf.lfItalic, 1);
  EXPECT_EQ(table[0].lf.lfWeight, 0);

  // Fields that the defaults do not name keep their content.
  table[0].lf.lfWeight = 400;
  table[0].crColor = 0x123;
  table.SetupDefaults();
  EXPECT_EQ(table[0].lf.lfWeight, 400);
  EXPECT_EQ(table[0].crColor, 0x123u);
}

TEST(CETextStyleMgrTest, RecognitionStyles) {
  CETextStyleMgr table;
  EXPECT_EQ(table.FindRecogStyle(12, false), -1);  // entry 4 has -12 but sits below 5
  // The five built-in styles fill rows 0 to 4, so the first recognition style lands in row 5. The
  // size goes into the name as given and into lfHeight negated.
  EXPECT_EQ(table.AddRecogStyle(14, true), 5);
  EXPECT_STREQ(table[5].szName, "Recognition 14");
  EXPECT_EQ(table[5].lf.lfHeight, -14);
  EXPECT_EQ(table[5].lf.lfItalic, 1);
  EXPECT_STREQ(table[5].lf.lfFaceName, table[0].lf.lfFaceName);
  EXPECT_EQ(table.FindRecogStyle(14, true), 5);
  // Size alone is not enough for a match; the italic flag has to agree too.
  EXPECT_EQ(table.FindRecogStyle(14, false), -1);
  EXPECT_EQ(table.AddRecogStyle(12, false), 6);
  // The search finds the new row 6 and still passes over built-in row 4, which has the same
  // height.
  EXPECT_EQ(table.FindRecogStyle(12, false), 6);
}

TEST(CETextStyleMgrTest, EqualityIgnoresWeightAndMerging) {
  tagETextStyle a = Style("Lyrics", -12), b = a;
  b.lf.lfWeight = 700;
  // Character set and quality are left out of the comparison along with the weight.
  b.lf.lfCharSet = 3;
  b.lf.lfQuality = 9;
  EXPECT_TRUE(a == b);
  b.lf.lfUnderline = 1;
  EXPECT_FALSE(a == b);
  b = a;
  b.dwExtra = 1;
  EXPECT_FALSE(a == b);
  b = a;
  // Names are compared with regard to case.
  b.szName[0] = 'l';
  EXPECT_FALSE(a == b);

  CETextStyleMgr mine, theirs;
  mine.Add(a);
  tagETextStyle bold = a;
  bold.lf.lfWeight = 700;
  theirs.Add(bold);
  theirs.Add(Style("Other", -20));
  // The index refers to the other table, the result to this one. The bold copy is found as row 5
  // because weight does not count.
  EXPECT_EQ(mine.Find(&theirs, 5), 5);
  EXPECT_EQ(mine.Find(&theirs, 99), 0);  // other's entry 0
  std::multimap<int, int> map;
  // Of the seven styles on the other side, the five built-in ones and the bold copy already exist
  // here, so only "Other" is added: 6 + 1 = 7.
  mine.AddNonExistTextStyles(&theirs, &map);
  EXPECT_EQ(mine.GetSize(), 7);
  EXPECT_EQ(map.find(5)->second, 5);
  EXPECT_EQ(map.find(6)->second, 6);
  EXPECT_EQ(map.find(0)->second, 0);
  // The map has a pair for each style of the other table, including those that were already
  // present.
  EXPECT_EQ(map.size(), 7u);

  CETextStyleMgr none;
  none.RemoveAll();
  // An empty table has no entry 0 to fall back on, so the result is -1.
  EXPECT_EQ(mine.Find(&none, 0), -1);
  EXPECT_EQ(mine.AddTextStyleExt(&none, 0), -1);
  CQVFSaver emptySaver("");
  // An index outside the table still writes a record.
  none.SaveStyle(emptySaver, 3);  // an empty style
  EXPECT_GT(emptySaver.GetLength(), 0);

  CETextStyleMgr copy(mine);
  EXPECT_EQ(copy.GetSize(), 7);
  CETextStyleMgr assigned;
  assigned = copy;
  EXPECT_EQ(std::memcmp(assigned.GetData(), mine.GetData(), 7 * sizeof(tagETextStyle)), 0);
}

TEST(CETextStyleMgrTest, ScoreBlockRoundTripsEveryField) {
  CETextStyleMgr table;
  std::strcpy(table[2].lf.lfFaceName, "Serif");  // shorter than the default face
  // Uses all four bytes, so a field stored too narrow would not come back equal.
  table[2].dwExtra = 0xDEADBEEF;
  table[2].lf.lfEscapement = -900;
  table[2].lf.lfPitchAndFamily = 0x22;
  tagETextStyle extra = Style("Recognition 9 \xc3\xa9", -9);
  extra.crColor = 0x00123456;
  table.Add(extra);

  CQVFSaver saver("");
  table.Save(saver);
  CQVFLoader loader(&saver, nullptr);
  CETextStyleMgr back;  // five defaults overwritten field by field
  ASSERT_TRUE(back.Load(loader));
  EXPECT_TRUE(loader.IsAtEnd());
  ASSERT_EQ(back.GetSize(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(back[i] == table[i]) << i;
    EXPECT_EQ(back[i].lf.lfEscapement, table[i].lf.lfEscapement) << i;
    EXPECT_EQ(back[i].lf.lfPitchAndFamily, table[i].lf.lfPitchAndFamily) << i;
  }
  EXPECT_STREQ(back[2].lf.lfFaceName, "Serif");
  // "Serif" ends at index 5, and index 6 held the N of "Times New Roman", so a copy that stopped
  // at the terminator would leave it there.
  EXPECT_EQ(back[2].lf.lfFaceName[6], 0);  // nothing of "Times New Roman" left
}

TEST(CETextStyleMgrTest, CountBeyondTheStreamFailsCleanly) {
  // One style too many, a count far beyond the data, and the largest value, which is -1 if taken
  // as signed.
  for (uint32_t count : {2u, 100000u, 0xFFFFFFFFu}) {
    CETextStyleMgr one;
    // Cut to one style, so that SaveStyle below has just a single record to write behind the
    // count.
    one.SetSize(1);
    CQVFSaver saver("");
    saver.AddNumber(reinterpret_cast<const char*>(&count), 4);
    one.SaveStyle(saver, 0);  // one style where count are promised
    CQVFLoader loader(&saver, nullptr);
    CETextStyleMgr table;
    EXPECT_FALSE(table.Load(loader)) << count;
    EXPECT_TRUE(loader.HasReadPastEnd()) << count;
    // For the two large counts the five defaults must still be the whole table. For a count of 2
    // the size after the failure is left open.
    if (count > 2) {
      EXPECT_EQ(table.GetSize(), 5) << count;
    }
  }
}

TEST(CETextStyleLibTest, LibraryFileRoundTripsAndReportsDamage) {
  ScopedHome home;
  const std::string path = home.UserFolder() + "Orkenna.tsl";
  EXPECT_EQ(std::string(CETextStyleLib::GetLibraryPath()), path);

  // Exactly the header: an empty library, loaded.
  WriteFileBytes(path, LibraryBytes(kVersion1, ""));
  {
    CETextStyleLib lib;
    // Unlike CETextStyleMgr, a library starts without the five built-in styles.
    EXPECT_EQ(lib.GetSize(), 0);
    lib.RemoveAll();
    EXPECT_TRUE(lib.Load());
    // There is no call to Save: the destructor writes the changed library when the block ends,
    // which is why the file is read only after it.
    lib.Add(Style("Mine", -10));
    lib.Add(Style("Yours", -11));
    EXPECT_EQ(lib.FindName("Yours"), 1);
    EXPECT_EQ(lib.FindName("yours"), -1);
  }
  const std::string written = ReadFileBytes(path);
  EXPECT_EQ(written, LibraryBytes(kVersion1, StyleBytes(Style("Mine", -10)) + StyleBytes(Style("Yours", -11))));
  {
    CETextStyleLib lib;
    EXPECT_EQ(lib.GetSize(), 2);
  }
  // A library that was opened but not changed leaves its file as it was.
  EXPECT_EQ(ReadFileBytes(path), written);

  // A partial style at the end: the whole ones are kept, the load fails.
  WriteFileBytes(path, written + std::string(100, 'x'));
  {
    CETextStyleLib lib;
    EXPECT_EQ(lib.GetSize(), 2);
    // Emptied and loaded again because the constructor has already loaded the file but cannot
    // return the result.
    lib.RemoveAll();
    EXPECT_FALSE(lib.Load());
    EXPECT_EQ(lib.GetSize(), 2);
  }
}

TEST(CETextStyleLibTest, DamagedLibraryIsNeverReplacedUnnoticed) {
  ScopedHome home;
  const std::string path = home.UserFolder() + "Orkenna.tsl";
  const std::string body = StyleBytes(Style("Kept", -10));
  const std::string damaged[] = {
      LibraryBytes(std::string("\1\0\0\0", 4), body),  // big-endian version 1
      std::string("QTSX") + kVersion1 + body,          // wrong magic
      LibraryBytes(kVersion1, body + "xyz"),           // cut inside a style
      std::string("QT"),                               // cut inside the header
  };
  for (const std::string& bytes : damaged) {
    WriteFileBytes(path, bytes);
    { CETextStyleLib lib; }  // unchanged: nothing written back
    // Compared after the library's destructor has run, which is where an unwanted write would
    // happen.
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_FALSE(FileExists(path + ".bak"));

    {
      CETextStyleLib lib;
      // The added style makes the destructor save, and that is the moment the damaged file is set
      // aside.
      lib.Add(Style("New", -30));
    }
    // Edited: the damaged file is kept as a backup, the library rewritten.
    EXPECT_EQ(ReadFileBytes(path + ".bak"), bytes);
    CETextStyleLib reread;
    // The row is not fixed: a whole style rescued from a damaged file comes ahead of the new one.
    EXPECT_GE(reread.FindName("New"), 0);
    // The next pass expects no backup before its own edit.
    std::remove((path + ".bak").c_str());
  }
}

TEST(CETextStyleLibTest, FailedSaveIsReportedAndKeepsTheFile) {
  ScopedHome home;
  // Created before the library so that it catches the message of the failing save.
  MessageBoxRecorder boxes;
  // A folder in the library's place cannot be replaced by a file.
  const std::string path = home.UserFolder() + "Orkenna.tsl";
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  {
    CETextStyleLib lib;
    lib.Add(Style("Lost?", -10));
    EXPECT_FALSE(lib.Save());
  }
  // Counted after the library is gone, so a second message from its destructor would be noticed.
  ASSERT_EQ(boxes.m_texts.size(), 1u);
  EXPECT_EQ(boxes.m_texts[0], "The text-style library could not be saved.");
}

TEST(CETextStyleLibTest, LibraryBesideTheExecutableMovesToTheUserFolder) {
  ScopedHome home;
  const std::string old(CETextStyleLib::GetLibraryPathOld());
  EXPECT_EQ(old, std::string(GetDefaultDir("")) + "Orkenna.tsl");
  const std::string bytes = LibraryBytes(kVersion1, StyleBytes(Style("Old", -10)));
  // This location is outside the temporary home, so the test has to remove the file itself further
  // down.
  WriteFileBytes(old, bytes);
  { CETextStyleLib lib; EXPECT_EQ(lib.FindName("Old"), 0); }
  // The result is ignored, so it does not matter here whether the old file is still in place.
  std::remove(old.c_str());
  EXPECT_EQ(ReadFileBytes(home.UserFolder() + "Orkenna.tsl"), bytes);
}
