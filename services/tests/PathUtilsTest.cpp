// Path splitting, the folders of the installation and of the user, folder
// creation and listing, and the divisor helpers.
#include "services/PathUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/ScopedSettingsFolder.h"
#include "platform/files/Bundle.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Checks the path helpers against literal results, then the folder helpers against real folders
// and a changed environment. Tests that touch HOME or create files first set up a
// ScopedSettingsFolder, whose Home() is the root they work under. The divisor helpers are checked
// by a table that includes zeros and values at the edge of int.
TEST(PathUtils, SplitsPaths) {
  struct Case {
    const char* path;
    const char* folder0;
    const char* folder1;
    const char* name;
    const char* stem;
    const char* extension;
  };
  // FileFolder's second argument keeps the closing slash, so "/b" gives "" or "/". Stem ends at
  // the first dot of the name but Extension starts at the last dot: "b.c.d" splits into "b" and
  // ".d". Names made only of dots have neither.
  const Case cases[] = {
      {"/a/b.txt", "/a", "/a/", "b.txt", "b", ".txt"},
      {"/a/b.c.d", "/a", "/a/", "b.c.d", "b", ".d"},
      {"b.txt", "", "", "b.txt", "b", ".txt"},
      {"/b", "", "/", "b", "b", ""},
      {"/a.dir/file", "/a.dir", "/a.dir/", "file", "file", ".dir/file"},
      {"..", "", "", "..", "", ""},
      {".", "", "", ".", "", ""},
      {"", "", "", "", "", ""},
      {"/x/y/", "/x/y", "/x/y/", "", "", ""},
  };
  for (const Case& c : cases) {
    CString path(c.path);
    EXPECT_STREQ(FileFolder(path, 0), c.folder0) << c.path;
    EXPECT_STREQ(FileFolder(path, 1), c.folder1) << c.path;
    EXPECT_STREQ(FileName(path), c.name) << c.path;
    EXPECT_STREQ(Stem(path), c.stem) << c.path;
    EXPECT_STREQ(Extension(path), c.extension) << c.path;
  }
}

TEST(PathUtils, UserFolderFollowsHome) {
  ScopedSettingsFolder settings;
  // A home with or without a closing slash must give the same path, with no doubled slash.
  for (const char* home : {"/Users/x", "/Users/x/"}) {
    setenv("HOME", home, 1);
    EXPECT_STREQ(GetDefaultUserDir("Pages"), "/Users/x/Library/Orkenna/Pages");
  }
  // Without HOME the path starts at the root, and an empty subfolder name leaves the closing
  // slash.
  unsetenv("HOME");
  EXPECT_STREQ(GetDefaultUserDir(""), "/Library/Orkenna/");
}

TEST(PathUtils, ApplicationFolders) {
  plat::SetApplicationFolder("/opt/apps/Orkenna");
  EXPECT_STREQ(GetDefaultDir("varnok"), "/opt/apps/Orkenna/varnok");
  EXPECT_STREQ(GetResourceDir(), "/opt/apps/Orkenna/Resources/");
  // The installation folder is the one that holds the application folder.
  EXPECT_STREQ(GetInstallationDir(), "/opt/apps/");
  // The application folder is process-wide, so the test's value must not stay set for later tests.
  plat::SetApplicationFolder(nullptr);
}

TEST(PathUtils, DocumentsFolderIsFoundNotMade) {
  ScopedSettingsFolder settings;
  // A missing folder gives an empty text instead of being created.
  EXPECT_STREQ(GetDocumentsDir(), "");
  ASSERT_EQ(mkdir((settings.Home() + "/Documents").c_str(), 0700), 0);
  EXPECT_STREQ(GetDocumentsDir(), (settings.Home() + "/Documents/").c_str());
}

TEST(PathUtils, CreatesAndListsFolders) {
  ScopedSettingsFolder settings;
  CString root(settings.Home().c_str());
  ASSERT_TRUE(CreateDirectoryRecursively(root + "/a/b/c"));
  struct stat st;
  EXPECT_EQ(stat(root + "/a/b/c", &st), 0);
  // Creating it again reports that nothing was made.
  EXPECT_FALSE(CreateDirectoryRecursively(root + "/a/b/c"));

  for (const char* file : {"/a/one.txt", "/a/b/two.qvf", "/a/b/c/three.tif"})
    std::ofstream(std::string(root) + file) << "x";
  CStringArray flat;
  ListFiles(root + "/a", flat, false);
  // The subfolder b is not listed, only the file beside it.
  ASSERT_EQ(flat.GetSize(), 1);
  EXPECT_STREQ(flat[0], root + "/a/one.txt");

  CStringArray deep;
  ListFiles(root + "/a", deep, true);
  std::vector<std::string> names;
  for (int i = 0; i < deep.GetSize(); ++i) names.push_back(std::string(deep[i]));
  // Sorted because the order in which files are listed is not part of the check.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], std::string(root) + "/a/b/c/three.tif");
  EXPECT_EQ(names[1], std::string(root) + "/a/b/two.qvf");
  EXPECT_EQ(names[2], std::string(root) + "/a/one.txt");
}

// The result has one byte per character: the two bytes C3 A9 shrink to 8E.
TEST(PathUtils, ConvertsUtf8ToTheApplicationEncoding) {
  EXPECT_STREQ(convUTF8toASCII("abc"), "abc");
  // e with acute accent is 0x8E in the application's 8-bit encoding.
  EXPECT_STREQ(convUTF8toASCII("caf\xC3\xA9"), "caf\x8E");
  // A character the encoding lacks gives an empty text.
  EXPECT_STREQ(convUTF8toASCII("\xE4\xB8\xAD"), "");
}

TEST(PathUtils, DivisorsAndMultiples) {
  struct Case {
    int a, b, gcd, lcm;
  };
  // LCM must not divide by a GCD of 0. For 98304 and 65536 the product is 6442450944, beyond 32
  // bits, but divided by 32768 it is 196608. For INT_MIN and -1 the product 2147483648 fits only a
  // wider type, and divided by -1 it is INT_MIN again.
  const Case cases[] = {
      {12, 18, 6, 36},
      {18, 12, 6, 36},
      {4, 6, 2, 12},
      {1, 0, 1, 0},
      {0, 5, 5, 0},
      {0, 0, 0, 0},
      {7, 7, 7, 7},
      // The product passes 32 bits although the multiple does not.
      {65536, 65536, 65536, 65536},
      {98304, 65536, 32768, 196608},
      {INT_MIN, -1, -1, INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GCD(c.a, c.b), c.gcd) << c.a << " " << c.b;
    EXPECT_EQ(LCM(c.a, c.b), c.lcm) << c.a << " " << c.b;
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
