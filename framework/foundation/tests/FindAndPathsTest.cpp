// Wildcards, folder enumeration, folders, temporary names and path helpers.
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "framework/foundation/CFileFind.h"
#include "framework/foundation/Win32Files.h"
#include "TempFolder.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

namespace fs = std::filesystem;

// The pattern has to cover the whole name, so "abc" fails against "ab" and "ab" against "abc". A
// '*' may stand for nothing, a '?' takes exactly one character, and the '.' in "*.*" is an
// ordinary character that "song" lacks. For "axbxb" and "a*b" the star must stretch past the first
// 'b' to reach the last one. Case counts, and "." and ".." are refused even by "*".
TEST(FindFileMatches, Wildcards) {
  const struct {
    const char* name;
    const char* pattern;
    BOOL match;
  } cases[] = {
      {".", "*", FALSE},          {"..", "*", FALSE},        {".hidden", "*", TRUE},
      {"ab", "a*b", TRUE},        {"axb", "a*b", TRUE},      {"axbxb", "a*b", TRUE},
      {"axbx", "a*b", FALSE},     {"ab", "?b", TRUE},        {"b", "?b", FALSE},
      {"song.qvf", "*.qvf", TRUE}, {"song.QVF", "*.qvf", FALSE}, {"song.qvf", "*.*", TRUE},
      {"song", "*.*", FALSE},     {"abc", "abc", TRUE},      {"abc", "ab", FALSE},
      {"ab", "abc", FALSE},       {"abc", "a**c", TRUE},     {"abc", "abc***", TRUE},
      {"", "*", TRUE},            {"", "?", FALSE},          {"aXbYc", "a?b*c", TRUE},
      {"page12.tif", "page?*.tif", TRUE}, {"x", "*?*", TRUE}, {"", "", TRUE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindFileMatches(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
  EXPECT_FALSE(FindFileMatches(nullptr, "*"));
  EXPECT_FALSE(FindFileMatches("a", nullptr));
}

// Each test gets its own folder with files of 2, 4 and 0 bytes, so one test may delete or add
// entries without disturbing another.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(m_dir / "a.qvf", "12");
    WriteText(m_dir / "b.qvf", "1234");
    WriteText(m_dir / "c.mid", "");
    // A folder with the files' extension: a search for *.qvf returns it too, and only IsDirectory
    // tells it apart.
    fs::create_directory(m_dir / "sub.qvf");
  }
  TempFolder m_dir;
};

TEST_F(Folder, FindFileWalksTheMatches) {
  // In a POSIX zone string the sign is reversed, so "JST-9" is nine hours ahead of UTC. Mixing up
  // local time and UTC would shift a time by 32400 seconds, far outside the 60 allowed below.
  ScopedTimeZone zone("JST-9");  // times must come out right away from UTC too
  CFileFind find;
  std::string pattern = m_dir / "*.qvf";
  ASSERT_TRUE(find.FindFile(pattern.c_str()));
  EXPECT_STREQ(find.GetRoot(), m_dir.path().c_str());
  EXPECT_TRUE(find.GetFileName().IsEmpty());  // nothing current before FindNextFile

  std::set<std::string> files, folders;
  BOOL more = TRUE;
  while (more) {
    // FindNextFile makes an entry current and answers whether another follows it. The three
    // matches give TRUE, TRUE, FALSE, so the body must still handle the entry that came with
    // FALSE; using the call as the loop condition would lose the last match.
    more = find.FindNextFile();
    std::string name = static_cast<LPCSTR>(find.GetFileName());
    EXPECT_STREQ(find.GetFilePath(), (m_dir / name).c_str());
    EXPECT_STREQ(find.GetFileURL(), ("file://" + (m_dir / name)).c_str());
    EXPECT_FALSE(find.IsDots());
    (find.IsDirectory() ? folders : files).insert(name);
    FILETIME written;
    EXPECT_TRUE(find.GetLastWriteTime(&written));
    CTime when;
    EXPECT_TRUE(find.GetLastWriteTime(when));
    EXPECT_NEAR(static_cast<double>(when.GetTime()), static_cast<double>(std::time(nullptr)), 60.0);
  }
  // Sets are compared because the order in which a folder lists its entries is not fixed.
  EXPECT_EQ(files, (std::set<std::string>{"a.qvf", "b.qvf"}));
  EXPECT_EQ(folders, (std::set<std::string>{"sub.qvf"}));
  EXPECT_FALSE(find.FindNextFile());
  find.Close();
  EXPECT_FALSE(find.FindNextFile());
  EXPECT_FALSE(find.GetLastWriteTime(nullptr));
}

TEST_F(Folder, NothingToFind) {
  CFileFind find;
  EXPECT_FALSE(find.FindFile((m_dir / "*.xml").c_str()));
  EXPECT_FALSE(find.FindFile((m_dir / "missing/*").c_str()));
  EXPECT_FALSE(find.FindFile("*.qvf"));  // no folder
  // The slash and 260 letters make a path of 261 characters, which is refused for its length.
  EXPECT_FALSE(find.FindFile(("/" + std::string(260, 'x')).c_str()));
  WIN32_FIND_DATAA data;
  // The failure value is INVALID_HANDLE_VALUE, not null, so a caller that tests the handle against
  // null would miss it.
  EXPECT_EQ(FindFirstFile("*.qvf", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstFile((m_dir / "*.xml").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FindNextFile(INVALID_HANDLE_VALUE, &data));
  EXPECT_FALSE(FindClose(nullptr));
}

TEST_F(Folder, FindDataOfOneFile) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFile((m_dir / "b.*").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "b.qvf");
  EXPECT_EQ(data.nFileSizeLow, 4u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(data.cAlternateFileName[0], '\0');
  // FindFirstFile already delivered the only match, so there is no second one. The handle stays
  // open after this FALSE and still has to be closed.
  EXPECT_FALSE(FindNextFile(h, &data));
  EXPECT_TRUE(FindClose(h));
}

TEST_F(Folder, CreateAndDeleteFolders) {
  // Each byte becomes one 16-bit unit, which gives the right path only for ASCII names.
  std::u16string existing(m_dir.path().begin(), m_dir.path().end());
  EXPECT_EQ(SHCreateDirectory(nullptr, reinterpret_cast<const unsigned short*>(existing.c_str())),
            ERROR_ALREADY_EXISTS);
  // Neither x nor y exists yet, so one call has to create both levels, and it has to accept the
  // trailing slash.
  std::string deepPath = m_dir / "x/y/";
  std::u16string deep(deepPath.begin(), deepPath.end());
  EXPECT_EQ(SHCreateDirectory(nullptr, reinterpret_cast<const unsigned short*>(deep.c_str())), ERROR_SUCCESS);
  EXPECT_TRUE(fs::is_directory(m_dir / "x/y"));
  std::string underFile = m_dir / "c.mid/z";
  std::u16string bad(underFile.begin(), underFile.end());
  EXPECT_EQ(SHCreateDirectory(nullptr, reinterpret_cast<const unsigned short*>(bad.c_str())),
            ERROR_BAD_PATHNAME);
  std::u16string relative = u"relative";
  EXPECT_EQ(SHCreateDirectory(nullptr, reinterpret_cast<const unsigned short*>(relative.c_str())),
            ERROR_BAD_PATHNAME);
  EXPECT_EQ(SHCreateDirectory(nullptr, nullptr), ERROR_BAD_PATHNAME);

  EXPECT_TRUE(CreateDirectoryA((m_dir / "new").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA((m_dir / "new").c_str(), nullptr));
  EXPECT_FALSE(DeleteFileA((m_dir / "x").c_str()));  // not empty
  EXPECT_TRUE(DeleteFileA((m_dir / "x/y").c_str()));  // an empty folder
  EXPECT_TRUE(DeleteFileA((m_dir / "c.mid").c_str()));
  EXPECT_FALSE(DeleteFileA((m_dir / "c.mid").c_str()));
  EXPECT_FALSE(DeleteFileA(nullptr));

  // A plain file answers 0 here, while the find data reports FILE_ATTRIBUTE_NORMAL for one.
  EXPECT_EQ(GetFileAttributesA((m_dir / "a.qvf").c_str()), 0u);
  EXPECT_EQ(GetFileAttributesA((m_dir / "none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Folder, TemporaryNamesAreCreatedExclusively) {
  char first[MAX_PATH], second[MAX_PATH];
  ASSERT_EQ(GetTempFileNameA(m_dir.path().c_str(), "tmp", 0, first), 1u);
  ASSERT_EQ(GetTempFileNameA(m_dir.path().c_str(), "tmp", 0, second), 1u);
  int n1 = 0, n2 = 0, r1 = 0, r2 = 0;
  std::string prefix = m_dir / "tmp";
  // The names are the folder, the prefix, a running number, '_' and a second number; skipping the
  // known prefix leaves just the two numbers to parse.
  ASSERT_EQ(std::sscanf(first + prefix.size(), "%d_%d", &n1, &r1), 2);
  ASSERT_EQ(std::sscanf(second + prefix.size(), "%d_%d", &n2, &r2), 2);
  EXPECT_EQ(n2, n1 + 1);
  EXPECT_TRUE(fs::is_regular_file(first));
  EXPECT_EQ(fs::file_size(first), 0u);
  EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // Files already holding the next names are stepped over, never reused.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::time_t before = std::time(nullptr);
    // The second number is predicted by seeding rand with the current second, so the forecast
    // holds only while the clock stays within that second.
    std::srand(static_cast<unsigned>(before));
    int r = std::rand();
    std::vector<std::string> taken;
    for (int k = 1; k <= 3; ++k) {
      // Occupies the next three running numbers. If the last one was 2, then 3, 4 and 5 are taken
      // and the call has to settle on 6.
      taken.push_back(prefix + std::to_string(n2 + k) + "_" + std::to_string(r));
      WriteText(taken.back(), "keep");
    }
    char name[MAX_PATH];
    ASSERT_EQ(GetTempFileNameA(m_dir.path().c_str(), "tmp", 0, name), 1u);
    n2 += 4;
    if (std::time(nullptr) != before) continue;  // the seed changed: try again
    EXPECT_EQ(std::string(name), prefix + std::to_string(n2) + "_" + std::to_string(r));
    for (const std::string& t : taken) EXPECT_EQ(ReadText(t), "keep");
    break;
  }

  // With a seed of its own the name is only made, never created.
  char named[MAX_PATH];
  ASSERT_EQ(GetTempFileNameExt(m_dir.path().c_str(), "QZT", 7, "tif", named), 1u);
  EXPECT_EQ(fs::path(named).extension(), ".tif");
  EXPECT_FALSE(fs::exists(named));
  // The buffer still holds the name made above, so the empty string checked next shows that a
  // failure clears it.
  EXPECT_EQ(GetTempFileNameA((m_dir / "missing").c_str(), "tmp", 0, named), 0u);
  EXPECT_STREQ(named, "");
}

TEST(Paths, TitlesExtensionsAndFolders) {
  // Room for seven characters and the terminator, which is why "Symphony No 9" ends as "Symphon".
  char title[8];
  AfxGetFileTitle("/music/scores/Sonata.qvf", title, sizeof title);
  EXPECT_STREQ(title, "Sonata");
  AfxGetFileTitle("/music/scores/Symphony No 9.qvf", title, sizeof title);
  EXPECT_STREQ(title, "Symphon");  // cut to the buffer
  AfxGetFileTitle("/a.b/c", title, sizeof title);
  EXPECT_STREQ(title, "a");  // the last '.' is in a folder name
  AfxGetFileTitle("plain", title, sizeof title);
  EXPECT_STREQ(title, "plain");
  // A size of 1 leaves room for the terminator alone.
  AfxGetFileTitle("x", title, 1);
  EXPECT_STREQ(title, "");

  EXPECT_STREQ(PathFindExtension("/a.b/c"), ".b/c");
  EXPECT_STREQ(PathFindExtension("/a/b"), "");
  EXPECT_STREQ(PathFindExtension("/a/b.qvf"), ".qvf");

  char path[MAX_PATH] = "/a/b/c.qvf";
  // The path is shortened in place, so it needs a writable buffer. The answer is TRUE only if a
  // folder part was there to split off.
  EXPECT_TRUE(PathRemoveFileSpec(path));
  EXPECT_STREQ(path, "/a/b");
  char bare[MAX_PATH] = "c.qvf";
  EXPECT_FALSE(PathRemoveFileSpec(bare));
  EXPECT_STREQ(bare, "c.qvf");

  // Paths compare without regard to case, unlike the names in FindFileMatches.
  EXPECT_TRUE(AfxComparePath("/A/Score.QVF", "/a/score.qvf"));
  EXPECT_FALSE(AfxComparePath("/a/score.qvf", "/a/score.qv"));

  char module[MAX_PATH];
  DWORD n = GetModuleFileName(nullptr, module, sizeof module);
  ASSERT_GT(n, 0u);
  std::string app = std::string(ORKENNA_APP_DIR) + "/";
  EXPECT_EQ(std::string(module).substr(0, app.size()), app);
  // A buffer that is too small gives 0 rather than a shortened path.
  EXPECT_EQ(GetModuleFileName(nullptr, module, 3), 0u);
  char full[MAX_PATH];
  // A relative name is joined to the application folder, and an absolute one passes through
  // unchanged.
  EXPECT_TRUE(AfxFullPath(full, "x.txt"));
  EXPECT_EQ(std::string(full), app + "x.txt");
  EXPECT_TRUE(AfxFullPath(full, "/abs/x.txt"));
  EXPECT_STREQ(full, "/abs/x.txt");
  EXPECT_FALSE(AfxFullPath(full, std::string(MAX_PATH, 'y').c_str()));  // would not fit

  char temp[MAX_PATH];
  DWORD len = GetTempPath(sizeof temp, temp);
  ASSERT_GT(len, 0u);
  EXPECT_TRUE(fs::is_directory(temp));
  EXPECT_EQ(GetTempPath(2, temp), 0u);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
