// The drum-set templates file: the bytes written, read back by name with
// spaces, files of every kind of damage read without going past their end,
// keys the format cannot hold, the first of two equal maps found, and a
// damaged file kept before it is replaced.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/Bundle.h"
#include "platform/tests/ScopedSettingsFolder.h"
#include "platform/windows/Alert.h"
#include "ui/CDrumSetTemplates.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Sets the application folder during static initialization, so it is in place before a test body
// runs.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// Binary mode brings line feeds and zero bytes through unchanged. A file that cannot be opened
// gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content, and the stream is closed on return, so the file can be read right
// away.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// 125 entries " <byte>" all of one key.
std::string Entries(unsigned char key, int count = 125) {
  // Entry i takes bytes 2i and 2i + 1, a space and then the key. The tests use this to place a
  // single key: entry 124 has its key at byte 249.
  std::string s;
  for (int i = 0; i < count; ++i) {
    s += ' ';
    s += static_cast<char>(key);
  }
  return s;
}

// The same key in all five rows of 25, the counterpart in memory of Entries(key).
CDrumSet Filled(unsigned char key) {
  CDrumSet map;
  for (auto& row : map.m_map)
    for (unsigned char& k : row) k = key;
  return map;
}

class DrumSetTemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessAlerts::Reset();
    // Only a path at this point: each test decides whether a file exists there.
    m_path = m_settings.Home() + "/templates.dat";
  }
  ScopedSettingsFolder m_settings;
  std::string m_path;
};

}  // namespace

// Writes two templates, compares the file byte by byte, then reads it into a second object, so an
// error shared by writer and reader would still show in the bytes.
TEST_F(DrumSetTemplatesTest, TheFileHoldsTheHeaderAndEachTemplateByItsStoredName) {
  CDrumSetTemplates templates;
  CDrumSet kit = Filled(40);
  kit.m_map[0][0] = 0;   // a zero byte
  // The first and the last key of the map are made different from the rest, to pin down both ends
  // of the 125 entries and their row-by-row order.
  kit.m_map[4][24] = 81;
  // The stored name has an underscore for the space, because in the file the first space after a
  // name already belongs to the entries.
  templates.Set(CDrumSetTemplate(CDrumSetTemplate::StoredName("Rock kit"), kit));
  // Added second but written first, since templates are kept in name order.
  templates.Set(CDrumSetTemplate("Brushes", Filled(38)));
  ASSERT_TRUE(templates.SaveToFile(m_path.c_str()));

  std::string rock = Entries(40);
  rock[1] = '\0';
  // Position [4][24] is entry 4 * 25 + 24 = 124, and its key is at byte 2 * 124 + 1 = 249.
  rock[249] = static_cast<char>(81);
  // The second and third numbers are the rows and the positions per row. Each template begins with
  // a line feed, and none follows the last one.
  EXPECT_EQ(ReadBytes(m_path), "0\n5\n25\nBrushes" + Entries(38) + "\nRock_kit" + rock);

  CDrumSetTemplates again;
  EXPECT_EQ(again.LoadFromFile(m_path.c_str()), CDrumSetTemplates::kRead);
  ASSERT_EQ(again.m_map.size(), 2u);
  EXPECT_EQ(again.m_map.begin()->first, "Brushes");
  ASSERT_EQ(again.m_map.count("Rock kit"), 1u) << "listed with spaces again";
  EXPECT_EQ(again.m_map["Rock kit"].m_strName, "Rock_kit");
  EXPECT_TRUE(again.m_map["Rock kit"].m_map == kit);

  // Saving under a listed name replaces that template.
  again.Set(CDrumSetTemplate(CDrumSetTemplate::StoredName("Rock kit"), Filled(36)));
  EXPECT_EQ(again.m_map.size(), 2u);
  EXPECT_TRUE(again.m_map["Rock kit"].m_map == Filled(36));
}

// A missing file, or a damaged one with no template to recover, gives the one template "Default".
// A sound file that lists no templates gives an empty collection instead.
TEST_F(DrumSetTemplatesTest, FilesOfEveryKindAreReadWithinTheirBytes) {
  const CDrumSet defaults;
  // For "Short #$&" the keys are read one after another, past any spaces: 35, 36 and 38. The file
  // ends there and the last key fills the remaining places, so everything from [0][2] on is 38.
  CDrumSet cutShort = Filled(38);
  cutShort.m_map[0][0] = 35;
  cutShort.m_map[0][1] = 36;
  const struct {
    const char* what;
    std::string bytes;  // empty name: no file at all
    // Decides whether the file is written at all. The missing file and the empty file both have
    // empty bytes, and only this flag tells them apart.
    bool present;
    CDrumSetTemplates::LoadResult result;
    std::string name;  // the one template expected, empty: none
    CDrumSet map;
  } cases[] = {
      {"no file", "", false, CDrumSetTemplates::kMissing, "Default", defaults},
      {"only the numbers", "0\n5\n25", true, CDrumSetTemplates::kRead, "", defaults},
      {"empty file", "", true, CDrumSetTemplates::kDamaged, "Default", defaults},
      {"four rows", "0\n4\n25\nA" + Entries(40), true, CDrumSetTemplates::kDamaged, "Default", defaults},
      {"no numbers", "drums" + Entries(40), true, CDrumSetTemplates::kDamaged, "Default", defaults},
      {"cut short", "0\n5\n25\nShort #$&", true, CDrumSetTemplates::kDamaged, "Short", cutShort},
      {"a key above 127", "0\n5\n25\nHigh" + Entries(200), true, CDrumSetTemplates::kDamaged, "High", Filled(0)},
      {"a name twice", "0\n5\n25\nTwo" + Entries(40) + "\nTwo" + Entries(41), true, CDrumSetTemplates::kRead, "Two",
       Filled(41)},
      {"a huge first number", "99999999999999999999\n5\n25", true, CDrumSetTemplates::kRead, "", defaults},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears away the file of the case before, or "no file" could find one. There may be nothing
    // to remove, so the result is not looked at.
    std::remove(m_path.c_str());
    if (c.present) WriteBytes(m_path, c.bytes);
    CDrumSetTemplates templates;
    EXPECT_EQ(templates.LoadFromFile(m_path.c_str()), c.result);
    // An empty name stands for a file that is read well and holds no template, so there is no
    // first entry to look at.
    if (c.name.empty()) {
      EXPECT_TRUE(templates.m_map.empty());
      continue;
    }
    ASSERT_EQ(templates.m_map.size(), 1u);
    EXPECT_EQ(templates.m_map.begin()->first, c.name);
    EXPECT_TRUE(templates.m_map.begin()->second.m_map == c.map);
    if (c.present) {
      EXPECT_EQ(ReadBytes(m_path), c.bytes) << "reading never changes the file";
    }
  }
}

// Keys are read past white space, so a space, tab or carriage return stored as a key would be
// skipped and every key after it would move up one place. Writing 0 instead keeps the count at
// 125.
TEST_F(DrumSetTemplatesTest, KeysTheFormatCannotHoldAreStoredAsNone) {
  CDrumSet map = Filled(42);
  map.m_map[1][3] = 32;   // a space
  map.m_map[2][4] = 9;    // a tab
  map.m_map[3][5] = 13;   // a carriage return
  // Above 127, the highest key, so it is stored as 0 as well.
  map.m_map[4][6] = 130;  // not a key
  CDrumSetTemplates templates;
  templates.Set(CDrumSetTemplate("Odd", map));
  ASSERT_TRUE(templates.SaveToFile(m_path.c_str()));
  CDrumSetTemplates again;
  EXPECT_EQ(again.LoadFromFile(m_path.c_str()), CDrumSetTemplates::kRead) << "the rest of the file stays in step";
  CDrumSet expected = Filled(42);
  // Exactly the four odd positions become 0, while the other 121 keys stay 42.
  expected.m_map[1][3] = expected.m_map[2][4] = expected.m_map[3][5] = expected.m_map[4][6] = 0;
  EXPECT_TRUE(again.m_map["Odd"].m_map == expected);
}

TEST_F(DrumSetTemplatesTest, TheFirstOfTwoEqualMapsInNameOrderIsFound) {
  CDrumSetTemplates templates;
  // Added before "Alpha" although it sorts after it, so the result shows name order and not the
  // order of adding.
  templates.Set(CDrumSetTemplate("Zeta", Filled(40)));
  templates.Set(CDrumSetTemplate("Alpha", Filled(40)));
  templates.Set(CDrumSetTemplate("Beta", Filled(41)));
  EXPECT_EQ(templates.FindByDrumSet(Filled(40)), "Alpha");
  EXPECT_EQ(templates.FindByDrumSet(Filled(41)), "Beta");
  CDrumSet oneKeyOff = Filled(41);
  // Changes only the very last key, so a comparison that stopped early would wrongly find "Beta".
  oneKeyOff.m_map[4][24] = 42;
  EXPECT_EQ(templates.FindByDrumSet(oneKeyOff), "") << "all 125 keys count";
  EXPECT_EQ(templates.Get("Missing").m_strName, "");
  EXPECT_TRUE(templates.Get("Missing").m_map == CDrumSet()) << "a missing name gives the default template";
}

TEST_F(DrumSetTemplatesTest, ADamagedFileIsReportedAndKeptBeforeItIsReplaced) {
  // This test goes through Load and Save, which use the application's own path, where the tests
  // above name a file themselves.
  const std::string path = std::string(CDrumSetTemplates::GetFilePath().GetString());
  // 60 of the 125 entries: the name and the first keys can still be read, but the file is damaged.
  const std::string damaged = "0\n5\n25\nCut" + Entries(40, 60);
  std::filesystem::create_directories(path.substr(0, path.rfind('/')));
  WriteBytes(path, damaged);
  CDrumSetTemplates templates;
  EXPECT_EQ(templates.Load(), CDrumSetTemplates::kDamaged);
  // Takes the alerts out of the list, so the check for an empty list further down sees only what
  // came later.
  std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  // The two texts are joined because the word may stand in either of them.
  EXPECT_NE((shown[0].message + shown[0].informative).find("damaged"), std::string::npos);
  templates.Set(CDrumSetTemplate("New", Filled(44)));
  ASSERT_TRUE(templates.Save());
  // Compared with the original bytes, so the copy must have been made before the new content was
  // written.
  EXPECT_EQ(ReadBytes(path + ".bak"), damaged) << "the damaged file is kept";
  CDrumSetTemplates again;
  EXPECT_EQ(again.Load(), CDrumSetTemplates::kRead);
  // The template recovered from the cut file was written back in full along with the new one,
  // which is why this second load finds no damage.
  EXPECT_EQ(again.m_map.size(), 2u) << "the template cut short and the new one";
  EXPECT_TRUE(plat::HeadlessAlerts::TakeShown().empty());

  // A file that cannot be written leaves a message and no file.
  const std::string nowhere = m_settings.Home() + "/no-such-folder/templates.dat";
  // The folder does not exist, so the write fails: the caller gets false and the user one alert.
  EXPECT_FALSE(again.SaveToFile(nowhere.c_str()));
  EXPECT_EQ(plat::HeadlessAlerts::TakeShown().size(), 1u);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
