// Sections of keys over the preferences store, and the registry functions.
#include "framework/foundation/CMacPreferences.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "framework/foundation/WinRegistry.h"
#include "platform/tests/ScopedSettingsFolder.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Any failure of stat counts as absent, not just a missing file, and a folder counts as present as
// well as a file.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class MacPreferences : public ::testing::Test {
 protected:
  // Members are built in declaration order and destroyed in reverse, so the folder object exists
  // before m_prefs is made and is still there when m_prefs goes.
  ScopedSettingsFolder m_folder;
  CMacPreferences m_prefs{"Acme", "Tool", "Default"};
  std::string File() const { return m_folder.DomainFile("com.Acme.Tool"); }
};

TEST_F(MacPreferences, DomainIsMadeFromCompanyAndApplication) {
  EXPECT_EQ(m_prefs.GetDomain(), "com.Acme.Tool");
  EXPECT_STREQ(CMacPreferences::MakeDomain("Acme", "Tool"), "com.Acme.Tool");
  // A name that would leave the settings folder makes no domain at all.
  CMacPreferences escape("x/../..", "y", "S");
  // Without a domain the setter reports failure and the getter hands back the caller's default,
  // here 9, so callers need no separate check before reading.
  EXPECT_FALSE(escape.HasDomain());
  EXPECT_FALSE(escape.SetInt("S", "k", 1));
  EXPECT_EQ(escape.GetInt("S", "k", 9), 9);
}

TEST_F(MacPreferences, IntegersTextsAndBlocksRoundTrip) {
  // Nothing has been written yet, so both reads return the defaults passed in. The key "40" is a
  // text like any other key, although it looks like a number.
  EXPECT_EQ(m_prefs.GetInt("Settings", "40", 17), 17);
  EXPECT_STREQ(m_prefs.GetString("Settings", "name", "def"), "def");
  ASSERT_TRUE(m_prefs.SetInt("Settings", "40", -5));
  ASSERT_TRUE(m_prefs.SetString("Settings", "name", "caf\xC3\xA9\r\n"));
  unsigned char block[3] = {9, 0, 200};
  ASSERT_TRUE(m_prefs.SetBinary("Settings", "blk", block, 3));

  // A fresh object (as every profile call makes) reads them back.
  CMacPreferences again("Acme", "Tool", nullptr);
  // The null default section does no harm here, because each of these calls names its section
  // itself.
  EXPECT_EQ(again.GetInt("Settings", "40", 17), -5);
  EXPECT_STREQ(again.GetString("Settings", "name", "def"), "caf\xC3\xA9\r\n");
  unsigned char* data = nullptr;
  unsigned size = 0;
  // On success GetBinary hands over an array that the caller owns and must release with delete[],
  // as done below. The size is the plain byte count, 3, and the zero byte in the middle does not
  // end the block.
  ASSERT_TRUE(again.GetBinary("Settings", "blk", &data, &size));
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(std::memcmp(data, block, 3), 0);
  delete[] data;

  // The kinds are not mixed up: a text read as a number gives 0, a number
  // read as a text or a block gives the default.
  EXPECT_EQ(again.GetInt("Settings", "name", 17), 0);
  EXPECT_STREQ(again.GetString("Settings", "40", "def"), "def");
  // The pointer still holds the address of the array just deleted. Clearing it lets the check
  // below show that a failed read leaves it untouched.
  data = nullptr;
  EXPECT_FALSE(again.GetBinary("Settings", "40", &data, &size));
  EXPECT_EQ(data, nullptr);
  // The block does exist; the call fails because there is nowhere to put the data pointer.
  EXPECT_FALSE(again.GetBinary("Settings", "blk", nullptr, &size));
}

TEST_F(MacPreferences, TextsInTheApplicationEncodingAreStoredAsUtf8) {
  // 0x8E is an e with acute accent in the application's 8-bit encoding.
  ASSERT_TRUE(m_prefs.SetString("S", "k\x8E", "caf\x8E"));
  // Key and value were both written with the byte 0x8E and are both found as C3 A9, so the two
  // spellings of the key name one entry.
  EXPECT_STREQ(m_prefs.GetString("S", "k\xC3\xA9", ""), "caf\xC3\xA9");
}

TEST_F(MacPreferences, FirstWriteCreatesSectionAndFailedWritesStoreNothing) {
  // Removing from a section that does not exist succeeds without a file.
  EXPECT_TRUE(m_prefs.RemoveKey("Nope", "k"));
  EXPECT_FALSE(Exists(File()));
  // Empty blocks and null texts are refused.
  unsigned char b = 1;
  EXPECT_FALSE(m_prefs.SetBinary("S", "k", &b, 0));
  EXPECT_FALSE(m_prefs.SetBinary("S", "k", nullptr, 4));
  EXPECT_FALSE(m_prefs.SetString("S", "k", nullptr));
  // The refused writes above must fail before anything reaches the disk, otherwise an empty
  // section or file would be left behind.
  EXPECT_FALSE(Exists(File()));

  ASSERT_TRUE(m_prefs.SetInt("New", "one", 1));
  // FindDictionary selects the section, and GetObject then looks the key up in that selected
  // section, so the order of these two calls matters.
  ASSERT_TRUE(m_prefs.FindDictionary("New"));
  ASSERT_NE(m_prefs.GetObject("one"), nullptr);
  m_prefs.Release();
  // Reads the domain straight from the platform store, past m_prefs, to show that the write really
  // arrived there: section "New" holds exactly one key.
  EXPECT_EQ(plat::Preferences::ReadDomain("com.Acme.Tool", plat::PrefUser::Current, plat::PrefHost::Any)
                .find("New")
                ->count(),
            1u);

  // The object stays usable after Release; the next write selects the section again and keeps the
  // key stored earlier, which the removal below relies on.
  ASSERT_TRUE(m_prefs.SetInt("New", "two", 2));
  ASSERT_TRUE(m_prefs.RemoveKey("New", "one"));
  EXPECT_EQ(m_prefs.GetInt("New", "one", -1), -1);
  EXPECT_EQ(m_prefs.GetInt("New", "two", -1), 2);
  ASSERT_TRUE(m_prefs.RemoveDictionary("New"));
  EXPECT_FALSE(m_prefs.FindDictionary("New"));
}

TEST_F(MacPreferences, SectionOfAnotherKindCountsAsMissing) {
  plat::PListValue number = plat::PListValue::makeInteger(3);
  // Puts a plain number at the place where a section's dictionary would be, bypassing
  // CMacPreferences.
  ASSERT_TRUE(plat::Preferences::SetValue("S", &number, "com.Acme.Tool", plat::PrefUser::Current,
                                          plat::PrefHost::Any));
  EXPECT_FALSE(m_prefs.FindDictionary("S"));
  EXPECT_EQ(m_prefs.GetInt("S", "k", 4), 4);
  // Writing replaces it with a dictionary.
  ASSERT_TRUE(m_prefs.SetInt("S", "k", 5));
  EXPECT_EQ(m_prefs.GetInt("S", "k", 4), 5);
}

// --------------------------------------------------------------------------
// Registry

class Registry : public ::testing::Test {
 protected:
  ScopedSettingsFolder m_folder;
};

TEST_F(Registry, OpeningKeysParsesThePath) {
  struct Case {
    HKEY root;
    const char* path;
    LONG result;
    const char* domain;
    const char* section;
  };
  // The first path component is not compared with "Software", as "Whatever" shows. The second and
  // third form the domain, and what follows is the section, so "C\D" stays one name; with nothing
  // left over the section is "Default". Fewer than three components, or a root other than the
  // current user or local machine, fails to open.
  const Case cases[] = {
      {HKEY_CURRENT_USER, "Software\\A\\B", ERROR_SUCCESS, "com.A.B", "Default"},
      {HKEY_LOCAL_MACHINE, "Whatever\\A\\B\\C", ERROR_SUCCESS, "com.A.B", "C"},
      {HKEY_CURRENT_USER, "Software\\A\\B\\C\\D", ERROR_SUCCESS, "com.A.B", "C\\D"},
      {HKEY_CURRENT_USER, "Software\\A", ERROR_OPEN_FAILED, nullptr, nullptr},
      {HKEY_CURRENT_USER, "Software", ERROR_OPEN_FAILED, nullptr, nullptr},
      {HKEY_CURRENT_USER, nullptr, ERROR_OPEN_FAILED, nullptr, nullptr},
      {HKEY_CLASSES_ROOT, "Software\\A\\B", ERROR_OPEN_FAILED, nullptr, nullptr},
      {HKEY_USERS, "Software\\A\\B", ERROR_OPEN_FAILED, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(c.root, c.path, 0, KEY_READ, &key), c.result) << (c.path ? c.path : "null");
    if (c.result != ERROR_SUCCESS) continue;
    ASSERT_NE(key, nullptr);
    // An opened key is a pointer to a CMacPreferences object behind the HKEY type, so its parsed
    // parts can be read directly until RegCloseKey is called.
    CMacPreferences* prefs = reinterpret_cast<CMacPreferences*>(key);
    EXPECT_EQ(prefs->GetDomain(), c.domain);
    EXPECT_STREQ(prefs->GetSection(), c.section);
    EXPECT_EQ(prefs->GetUser(),
              c.root == HKEY_CURRENT_USER ? plat::PrefUser::Current : plat::PrefUser::Any);
    // Keys do not nest.
    HKEY inner = nullptr;
    EXPECT_EQ(RegOpenKeyExA(key, "Software\\A\\B", 0, KEY_READ, &inner), ERROR_OPEN_FAILED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\A\\B", 0, KEY_READ, nullptr), ERROR_OPEN_FAILED);
  // A null key is an invalid handle, yet closing a predefined root succeeds although it was not
  // opened.
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(Registry, QueryReadsValuesFromTheStore) {
  {
    CMacPreferences writer("A", "B", "Sec");
    // A null section means the one given to the constructor, so these values land in "Sec", the
    // section the path below opens.
    ASSERT_TRUE(writer.SetInt(nullptr, "num", -2));
    ASSERT_TRUE(writer.SetString(nullptr, "text", "hello"));
    unsigned char block[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(writer.SetBinary(nullptr, "blk", block, 5));
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\A\\B\\Sec", 0, KEY_READ, &key), ERROR_SUCCESS);

  // 99 is a marker: it must survive the failed lookup below, which shows that a missing value
  // leaves the type alone.
  DWORD type = 99, size = 0;
  unsigned char buf[16] = {0};
  // The assignment yields size itself, so its address can be passed in the same expression that
  // sets the capacity to 16.
  EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, &type, buf, &(size = 16)), ERROR_NOT_FOUND);
  EXPECT_EQ(type, 99u);
  EXPECT_EQ(RegQueryValueExA(HKEY_LOCAL_MACHINE, "num", nullptr, &type, buf, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(nullptr, "num", nullptr, &type, buf, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(key, "", nullptr, &type, buf, &size), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, buf, &size), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(key, "num", nullptr, &type, buf, nullptr), ERROR_INVALID_PARAMETER);

  // The size goes in as the buffer's capacity and comes back as the number of bytes in the value,
  // so it has to be set again before a larger value is read.
  size = 16;
  ASSERT_EQ(RegQueryValueExA(key, "num", nullptr, &type, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, (DWORD)REG_DWORD);
  EXPECT_EQ(size, 4u);
  int32_t n;
  std::memcpy(&n, buf, 4);
  EXPECT_EQ(n, -2);

  size = 0;
  // With a null buffer the call succeeds and reports the size needed, even though the capacity
  // given is 0.
  ASSERT_EQ(RegQueryValueExA(key, "text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, (DWORD)REG_SZ);
  EXPECT_EQ(size, 6u);  // with the terminating zero
  size = 3;
  // Three bytes cannot hold "hello" and its zero. The call fails but stores 6 in size, which is
  // exactly the capacity the next call then passes in.
  EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, &type, buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  ASSERT_EQ(RegQueryValueExA(key, "text", nullptr, &type, buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "hello");

  size = 16;
  ASSERT_EQ(RegQueryValueExA(key, "blk", nullptr, &type, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, (DWORD)REG_BINARY);
  // Blocks carry no terminator, so five bytes stay five.
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(buf[4], 5);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Registry, WritingFunctionsAreNotAvailable) {
  HKEY key = nullptr;
  // Asking for full access succeeds but grants nothing extra: the set, create, enumerate and
  // delete calls below still answer ERROR_OPEN_FAILED.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\A\\B", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  BYTE v = 1;
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_BINARY, &v, 1), ERROR_OPEN_FAILED);
  HKEY created = nullptr;
  EXPECT_EQ(RegCreateKeyExA(key, "x", 0, nullptr, 0, 0, nullptr, &created, nullptr), ERROR_OPEN_FAILED);
  char name[256];
  DWORD len = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_OPEN_FAILED);
  EXPECT_EQ(RegDeleteKeyA(key, "x"), ERROR_OPEN_FAILED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
