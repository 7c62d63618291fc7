// Profile values named by string-table entries, rectangles, blocks and the
// registry helpers.
#include "services/CProfile.h"

#include <sys/stat.h>

#include <cstring>

#include <gtest/gtest.h>

#include "framework/foundation/CMacPreferences.h"
#include "services/tests/ServicesTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// ParseEntry cuts a string-table text at its first two newlines into section, key and default. A
// part that is missing takes over the one before it: a single word fills all three (901), and with
// two parts the key is its own default (902). Later newlines stay in the default (903), an empty
// default stays empty (905), and an unknown identifier gives FALSE with three empty parts (899).
TEST(ProfileEntries, SplitIntoSectionKeyAndDefault) {
  struct Case {
    UINT id;
    BOOL found;
    const char* section;
    const char* key;
    const char* fallback;
  };
  const Case cases[] = {
      {900, TRUE, "Window", "Placement", "12"},
      {901, TRUE, "Lonely", "Lonely", "Lonely"},
      {902, TRUE, "Two", "Lines", "Lines"},
      {903, TRUE, "A", "B", "C\nD"},
      {905, TRUE, "Window", "Empty", ""},
      {899, FALSE, "", "", ""},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that each row starts from empty strings and nothing from the row
    // before can reach its checks.
    CString parts[3];
    EXPECT_EQ(CProfile::ParseEntry(c.id, parts), c.found) << c.id;
    EXPECT_STREQ(parts[0], c.section) << c.id;
    EXPECT_STREQ(parts[1], c.key) << c.id;
    EXPECT_STREQ(parts[2], c.fallback) << c.id;
  }
}

// The walk starts at the last character and adds each one's distance from '0' times a growing
// power of ten. For "1a" that is 49 + 1 * 10 = 59. For "4-2" it reads 2, meets the '-' and returns
// -2 without reaching the 4. Eleven nines leave 99999999999 - 23 * 4294967296 = 1215752191.
TEST(ProfileEntries, DefaultIntegersAreReadBackwards) {
  const std::pair<const char*, int> cases[] = {
      {"", 0}, {"250", 250}, {"-3", -3}, {"12", 12}, {"-40", -40},
      {"4-2", -2},        // a '-' negates what was read and ends the walk
      {"1a", 59},         // no character is rejected: 'a' counts as 49
      {"99999999999", 1215752191},  // wraps at 32 bits
  };
  for (const auto& c : cases) EXPECT_EQ(CProfile::ParseDefaultInt(c.first), c.second) << c.first;
}

TEST(ProfileEntries, ValuesGoThroughTheApplicationProfile) {
  {
    // The inner block bounds the life of the application object. After it the same entry reads as
    // its own default 12 again, not as the stored 77, and a write reports FALSE.
    TestProfileApp app;
    EXPECT_EQ(CProfile::GetProfileInt(900), 12);
    EXPECT_EQ(CProfile::GetProfileInt(904), -40);
    EXPECT_EQ(CProfile::GetProfileInt(905), 0);
    EXPECT_STREQ(CProfile::GetProfileString(908), "fallback");

    EXPECT_TRUE(CProfile::WriteProfileInt(900, 77));
    EXPECT_TRUE(CProfile::WriteProfileString(908, "stored"));
    EXPECT_EQ(CProfile::GetProfileInt(900), 77);
    EXPECT_STREQ(CProfile::GetProfileString(908), "stored");
    // Reading by section and key shows that entry 900 is stored under the names its text was split
    // into.
    EXPECT_EQ(app.GetProfileInt("Window", "Placement", 0), 77);

    // An entry the string table lacks works on empty names.
    EXPECT_TRUE(CProfile::WriteProfileInt(899, 5));
    EXPECT_EQ(CProfile::GetProfileInt(899), 5);
  }
  // Without an application object nothing is stored.
  EXPECT_EQ(CProfile::GetProfileInt(900), 12);
  EXPECT_FALSE(CProfile::WriteProfileInt(900, 1));
}

TEST(ProfileEntries, BlocksAndRectangles) {
  TestProfileApp app;
  unsigned char buffer[28];
  // The fill byte occurs in no stored block, so untouched bytes can be recognised: a failed read
  // must leave the buffer alone, and a short block may change only as many bytes as it holds.
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_FALSE(CProfile::GetProfileBinary(907, buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], 0xEE);

  unsigned char block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(CProfile::WriteProfileBinary(907, block, 8));
  EXPECT_TRUE(CProfile::GetProfileBinary(907, buffer, sizeof buffer));
  EXPECT_EQ(std::memcmp(buffer, block, 8), 0);
  EXPECT_EQ(buffer[8], 0xEE);  // past the stored block: untouched
  // A buffer smaller than the block is no failure: the first 3 of the 8 bytes are copied and the
  // call still returns TRUE.
  unsigned char small[3] = {0, 0, 0};
  EXPECT_TRUE(CProfile::GetProfileBinary(907, small, 3));
  EXPECT_EQ(small[2], 3);

  RECT rect = {70000, -5, 10, 32767};
  // The rectangle is stored as four 16-bit numbers, 8 bytes in all, so only coordinates from
  // -32768 to 32767 come back unchanged; 70000 becomes 70000 - 65536 = 4464.
  ASSERT_TRUE(CProfile::WriteProfileRect(906, &rect));
  LPBYTE data = nullptr;
  UINT size = 0;
  ASSERT_TRUE(app.GetProfileBinary("Window", "Rect", &data, &size));
  EXPECT_EQ(size, 8u);
  // The application hands out an array that the caller has to delete, whereas the CProfile call
  // fills a buffer of the caller's.
  delete[] data;
  RECT back = {0, 0, 0, 0};
  ASSERT_TRUE(CProfile::GetProfileRect(906, &back));
  EXPECT_EQ(back.left, 4464);  // 70000 kept to 16 bits
  EXPECT_EQ(back.top, -5);
  EXPECT_EQ(back.right, 10);
  EXPECT_EQ(back.bottom, 32767);
  EXPECT_FALSE(CProfile::GetProfileRect(901, &back));
}

TEST(ProfileRegistry, ReadsValuesAndRefusesChanges) {
  TestProfileApp app;
  {
    CMacPreferences writer("TestCo", "Tool", "Default");
    ASSERT_TRUE(writer.SetString(nullptr, "Name", "from the store"));
  }
  unsigned char data[64] = {0};
  DWORD size = sizeof data;
  DWORD type = 0;
  ASSERT_TRUE(CProfile::QueryRegValue(HKEY_CURRENT_USER, "Software\\TestCo\\Tool", "Name", data, &size, &type));
  EXPECT_STREQ(reinterpret_cast<char*>(data), "from the store");
  EXPECT_EQ(type, (DWORD)REG_SZ);
  EXPECT_FALSE(CProfile::QueryRegValue(HKEY_CURRENT_USER, "Software\\TestCo\\Tool", "None", data, &size, &type));
  // A null buffer gives FALSE even though the value exists.
  EXPECT_FALSE(CProfile::QueryRegValue(HKEY_CURRENT_USER, "Software\\TestCo\\Tool", "Name", nullptr, &size, &type));

  EXPECT_FALSE(CProfile::SetRegValue(HKEY_CURRENT_USER, "Software\\TestCo\\Tool", "Name", data, 4, REG_BINARY));
  EXPECT_FALSE(CProfile::SetRegValue(HKEY_CURRENT_USER, "Software\\TestCo\\Tool", "Name", data, 0, REG_BINARY));
  // An empty or null subkey is refused with ERROR_BADKEY; a named key gets ERROR_OPEN_FAILED
  // instead, be it the program's own key or its parent.
  EXPECT_EQ(CProfile::RegDeleteKeyAndSubKeys(HKEY_CURRENT_USER, ""), ERROR_BADKEY);
  EXPECT_EQ(CProfile::RegDeleteKeyAndSubKeys(HKEY_CURRENT_USER, nullptr), ERROR_BADKEY);
  EXPECT_EQ(CProfile::RegDeleteKeyAndSubKeys(HKEY_CURRENT_USER, "Software\\TestCo\\Tool"), ERROR_OPEN_FAILED);
  EXPECT_EQ(CProfile::RegDeleteKeyAndSubKeys(HKEY_CURRENT_USER, "Software"), ERROR_OPEN_FAILED);
  EXPECT_TRUE(CProfile::DelRegKey(HKEY_CURRENT_USER, 909, 901));
  EXPECT_FALSE(CProfile::DelRegKey(HKEY_CLASSES_ROOT, 909, 901));

  // Machine-wide values are not kept here: the entry's default.
  EXPECT_STREQ(CProfile::GetHKLMString(909, 910), "default text");
  EXPECT_FALSE(CProfile::SetHKLMString(909, 910, "x"));
  EXPECT_FALSE(CProfile::SetRegKey("a", "b", "c"));
}

}  // namespace

namespace {

TEST(ApplicationProfile, WorksOnceKeyAndNameAreSetAndRemovesOnNull) {
  ScopedSettingsFolder settings;
  CWinApp app("Orkenna");
  // No registry key yet: defaults, and nothing is written.
  EXPECT_EQ(app.GetProfileInt("S", "k", 5), 5);
  EXPECT_FALSE(app.WriteProfileInt("S", "k", 1));
  EXPECT_STREQ(app.GetProfileString("S", "k", "d"), "d");
  EXPECT_STREQ(app.GetProfileString("S", "k"), "");
  // Both outputs start with values that cannot be a result, so the checks below prove that a
  // failed read sets them to null and 0.
  LPBYTE data = reinterpret_cast<LPBYTE>(&app);
  UINT size = 9;
  EXPECT_FALSE(app.GetProfileBinary("S", "k", &data, &size));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);

  // The company given here and the program name from the constructor together name the settings
  // file, com.Acme.Orkenna; from now on reads and writes go through.
  app.SetRegistryKey("Acme");
  ASSERT_TRUE(app.WriteProfileInt("S", "k", 1));
  ASSERT_TRUE(app.WriteProfileString("S", "t", "text"));
  ASSERT_TRUE(app.WriteProfileString("T", "u", "other"));
  struct stat st;
  EXPECT_EQ(stat(settings.DomainFile("com.Acme.Orkenna").c_str(), &st), 0);
  EXPECT_EQ(app.GetProfileInt("S", "k", 5), 1);

  // A null value removes the entry; a null entry the whole section.
  ASSERT_TRUE(app.WriteProfileString("S", "t", nullptr));
  EXPECT_STREQ(app.GetProfileString("S", "t", "gone"), "gone");
  EXPECT_EQ(app.GetProfileInt("S", "k", 5), 1);
  ASSERT_TRUE(app.WriteProfileString("S", nullptr, nullptr));
  EXPECT_EQ(app.GetProfileInt("S", "k", 5), 5);
  EXPECT_STREQ(app.GetProfileString("T", "u", ""), "other");
}

}  // namespace

namespace {

// A frame with the two standard bars, as the profile sees it.
struct FakeBar {
  BOOL visible = TRUE;
  BOOL IsWindowVisible() const { return visible; }
};

// Has no base class in common with a real frame, so CProfile has to work with it through its
// member names alone. GetControlBar returns null for a bar the frame lacks, which callers must
// allow for.
struct FakeFrame {
  FakeBar toolBar, statusBar;
  bool hasStatusBar = true;
  CString loadedState, savedState;
  FakeBar* GetControlBar(UINT id) {
    if (id == 0xE800) return &toolBar;
    if (id == 0xE801 && hasStatusBar) return &statusBar;
    return nullptr;
  }
  void ShowControlBar(FakeBar* bar, BOOL show, BOOL) { bar->visible = show; }
  void LoadBarState(LPCSTR name) { loadedState = name; }
  void SaveBarState(LPCSTR name) { savedState = name; }
};

// A set bit means a hidden bar: 1 for the tool bar, 2 for the status bar. Both visible is
// therefore 0, and only the status bar hidden is 2.
TEST(ProfileBars, StandardBarsAreStoredAsTwoBits) {
  TestProfileApp app;
  FakeFrame frame;
  struct Case {
    BOOL tool, status;
    int stored;
  };
  const Case cases[] = {{TRUE, TRUE, 0}, {TRUE, FALSE, 2}, {FALSE, TRUE, 1}, {FALSE, FALSE, 3}};
  for (const Case& c : cases) {
    frame.toolBar.visible = c.tool;
    frame.statusBar.visible = c.status;
    ASSERT_TRUE(CProfile::SaveStandardBarState(900, &frame));
    EXPECT_EQ(CProfile::GetProfileInt(900), c.stored);
    // Both bars get the opposite of the tool bar's saved state, so loading has to set the tool bar
    // in every row, not just leave it as it was.
    frame.toolBar.visible = frame.statusBar.visible = !c.tool;
    CProfile::LoadStandardBarState(900, &frame);
    EXPECT_EQ(frame.toolBar.visible, c.tool);
    EXPECT_EQ(frame.statusBar.visible, c.status);
  }
  // A frame without a status bar stores it as hidden.
  frame.hasStatusBar = false;
  frame.toolBar.visible = TRUE;
  ASSERT_TRUE(CProfile::SaveStandardBarState(900, &frame));
  EXPECT_EQ(CProfile::GetProfileInt(900), 2);

  // Bar states are kept under the entry's whole text, newline included, not under a split section
  // and key.
  CProfile::LoadBarState(902, &frame);
  CProfile::SaveBarState(902, &frame);
  EXPECT_STREQ(frame.loadedState, "Two\nLines");
  EXPECT_STREQ(frame.savedState, "Two\nLines");
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
