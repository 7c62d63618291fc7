// Catalog facts, exclusive creation, flushing and the special folders.
#include "platform/files/FileSystem.h"

#include <filesystem>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Tries the file functions on real files in a fresh folder under /tmp, which is made before each
// test and deleted with its contents afterwards. Set-up also records five environment variables
// and tear-down puts them back, so a test may point them at its own folder. The tests share
// nothing else and can run in any order. Some results depend on Linux: the full disk is played by
// /dev/full, and the special folders follow HOME and the XDG settings.
class FileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orkenna-fs-XXXXXX";
    // mkdtemp replaces the X letters in place, so the pattern must be a writable array and is
    // copied only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    const char* names[] = {"HOME", "TMPDIR", "TEMP", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    for (const char* n : names) {
      const char* v = std::getenv(n);
      // An unset variable is kept apart from an empty one, so that tear-down can unset it again.
      m_saved.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (auto& [name, value] : m_saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    std::error_code ignored;
    // The overload with an error code does not throw if something cannot be deleted.
    std::filesystem::remove_all(m_dir, ignored);
  }
  std::string m_dir;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(FileSystem, InfoOfFilesAndFolders) {
  std::string file = m_dir + "/.hidden";
  // The temporary stream is closed at the end of this statement, so all five bytes are in the file
  // before it is examined.
  std::ofstream(file) << "12345";
  plat::FileInfo info;
  ASSERT_TRUE(plat::GetFileInfo(file.c_str(), info));
  EXPECT_FALSE(info.isFolder);
  EXPECT_TRUE(info.hidden);
  EXPECT_TRUE(info.userWritable);
  EXPECT_EQ(info.size, 5u);
  EXPECT_GT(info.modified, 1e9);
  EXPECT_GT(info.created, 1e9);
  ASSERT_TRUE(plat::GetFileInfo(m_dir.c_str(), info));
  EXPECT_TRUE(info.isFolder);
  EXPECT_FALSE(info.hidden);
  EXPECT_FALSE(plat::GetFileInfo((m_dir + "/missing").c_str(), info));
  EXPECT_FALSE(plat::GetFileInfo(nullptr, info));
}

// Pieces scattered in memory in the reverse of their order in the file, more
// of them than one system call takes, from an offset; a file that ends before
// the last piece and a closed descriptor are failures.
TEST_F(FileSystem, PiecesReadFromAnOffsetIntoTheirPlaces) {
  const size_t kPiece = 3, kCount = 2500, kOffset = 7;
  std::string file = m_dir + "/pieces";
  std::string bytes(kOffset + kPiece * kCount, '\0');
  // The values repeat only after 251 bytes, so a piece put in a neighbour's place is noticed.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (char)(i * 131 % 251);
  std::ofstream(file, std::ios::binary) << bytes;
  // The extra byte at the end must keep its x, which shows that nothing was written past the last
  // place.
  std::vector<char> memory(kPiece * kCount + 1, 'x');
  std::vector<void*> pieces(kCount);
  // Piece 0 goes to byte 7497 of the memory and piece 2499 to byte 0.
  for (size_t i = 0; i < kCount; ++i) pieces[i] = memory.data() + (kCount - 1 - i) * kPiece;
  int fd = open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(plat::ReadPiecesAt(fd, kOffset, kPiece, pieces.data(), kCount));
  for (size_t i = 0; i < kCount; ++i)
    ASSERT_EQ(std::string((char*)pieces[i], kPiece), bytes.substr(kOffset + i * kPiece, kPiece)) << "piece " << i;
  EXPECT_EQ(memory.back(), 'x');
  // The descriptor's own position has not moved, so the offset applies to this call alone.
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
  // The file has 7 + 7500 = 7507 bytes; starting one byte later, the last piece lacks a byte.
  EXPECT_FALSE(plat::ReadPiecesAt(fd, kOffset + 1, kPiece, pieces.data(), kCount));
  EXPECT_FALSE(plat::ReadPiecesAt(fd, bytes.size(), kPiece, pieces.data(), 1));
  close(fd);
  EXPECT_FALSE(plat::ReadPiecesAt(fd, 0, kPiece, pieces.data(), 1));
  EXPECT_FALSE(plat::ReadPiecesAt(-1, 0, kPiece, pieces.data(), 1));
}

TEST_F(FileSystem, ExclusiveCreationRefusesAnExistingName) {
  std::string path = m_dir + "/name";
  EXPECT_EQ(plat::CreateFileExclusively(path.c_str()), 0);
  EXPECT_EQ(plat::CreateFileExclusively(path.c_str()), EEXIST);
  std::ofstream(path) << "kept";
  // A refusal must also leave the contents alone, so the text is read back below.
  EXPECT_EQ(plat::CreateFileExclusively(path.c_str()), EEXIST);
  std::ifstream in(path);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "kept");
}

TEST_F(FileSystem, FlushReportsAFullDisk) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // The text fits in the stream's buffer, so the write and its error come only with the flush.
  std::fputs("data", full);
  EXPECT_EQ(plat::FlushStreamToDisk(full), ENOSPC);
  std::fclose(full);

  std::FILE* ok = std::fopen((m_dir + "/f").c_str(), "w");
  std::fputs("data", ok);
  EXPECT_EQ(plat::FlushStreamToDisk(ok), 0);
  std::fclose(ok);
}

TEST_F(FileSystem, SpecialFoldersFollowTheEnvironment) {
  setenv("HOME", m_dir.c_str(), 1);
  // Without this variable the fonts folder falls back to .local/share under the home folder.
  unsetenv("XDG_DATA_HOME");
  setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);
  EXPECT_EQ(plat::HomeFolder(), m_dir);
  EXPECT_EQ(plat::DocumentsFolder(false), "");  // missing and not created
  EXPECT_EQ(plat::DocumentsFolder(true), m_dir + "/Documents");
  EXPECT_TRUE(plat::IsFolder((m_dir + "/Documents").c_str()));
  EXPECT_EQ(plat::FontsFolder(true), m_dir + "/.local/share/fonts");

  // The XDG user-dirs file names another documents folder.
  plat::MakeFolder((m_dir + "/config").c_str());
  std::ofstream(m_dir + "/config/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  // $HOME in the file's entry is replaced by the home folder, and the entry wins over the existing
  // Documents folder.
  EXPECT_EQ(plat::DocumentsFolder(true), m_dir + "/Papers");

  setenv("TMPDIR", (m_dir + "/tmp/").c_str(), 1);
  // The slash at the end of TMPDIR is dropped from the result.
  EXPECT_EQ(plat::TemporaryFolder(true), m_dir + "/tmp");
  unsetenv("TMPDIR");
  // TEMP is used once TMPDIR is unset.
  setenv("TEMP", m_dir.c_str(), 1);
  EXPECT_EQ(plat::TemporaryFolder(false), m_dir);
}

TEST_F(FileSystem, RemovesFilesAndEmptyFoldersOnly) {
  std::string sub = m_dir + "/sub";
  ASSERT_TRUE(plat::MakeFolder(sub.c_str()));
  EXPECT_FALSE(plat::MakeFolder(sub.c_str()));
  std::ofstream(sub + "/f") << "x";
  // The folder still holds a file; it can go only after the file has been removed.
  EXPECT_FALSE(plat::RemoveFileOrEmptyFolder(sub.c_str()));
  EXPECT_TRUE(plat::RemoveFileOrEmptyFolder((sub + "/f").c_str()));
  EXPECT_TRUE(plat::RemoveFileOrEmptyFolder(sub.c_str()));
  EXPECT_GT(plat::FreeSpaceOfVolume(m_dir.c_str()), 0u);
  // A path that does not exist counts as no free space.
  EXPECT_EQ(plat::FreeSpaceOfVolume("/no/such/folder"), 0u);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
