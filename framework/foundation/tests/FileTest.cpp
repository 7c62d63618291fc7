// CFile, CMirrorFile and CFileStatus: opening in each mode, reading, writing,
// seeking, failures, and safe saving.
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/foundation/CFile.h"
#include "framework/foundation/CFileException.h"
#include "framework/foundation/CMirrorFile.h"
#include "framework/foundation/Win32Files.h"
#include "TempFolder.h"
#include "platform/files/FileSystem.h"
#include "platform/tests/SaveFaults.h"
#include "platform/tests/Unprivileged.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

namespace fs = std::filesystem;

TEST(CFile, WritesReadsSeeksAndCloses) {
  TempFolder dir;
  std::string path = dir / "data.bin";
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
  EXPECT_STREQ(file.m_strPath, path.c_str());
  file.Write("hello world", 11);
  EXPECT_EQ(file.GetLength(), 11u);
  EXPECT_EQ(file.GetPosition(), 11u);
  EXPECT_EQ(file.Seek(6, CFile::begin), 6);
  char buf[16] = {};
  EXPECT_EQ(file.Read(buf, 5), 5u);
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(file.Read(buf, 5), 0u);  // at the end
  EXPECT_EQ(file.Seek(-5, CFile::end), -5);
  EXPECT_EQ(file.GetPosition(), 6u);
  // Seek answers its argument, not the resulting position.
  EXPECT_EQ(file.Seek(2, CFile::current), 2);
  EXPECT_EQ(file.GetPosition(), 8u);
  EXPECT_STREQ(file.GetFilePath(), path.c_str());
  file.Close();
  EXPECT_EQ(file.m_pStream, nullptr);
  EXPECT_TRUE(file.m_strPath.IsEmpty());
  EXPECT_EQ(ReadText(path), "hello world");
}

TEST(CFile, AccessModes) {
  TempFolder dir;
  std::string path = dir / "f.txt";
  WriteText(path, "original");

  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeWrite));  // truncates
  file.Write("ab", 2);
  file.Close();
  EXPECT_EQ(ReadText(path), "ab");

  // Reading and writing: a write goes where the file is positioned, never
  // appended after a seek.
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeReadWrite));
  file.Seek(0, CFile::end);
  file.Write("cd", 2);
  file.Seek(0, CFile::begin);
  file.Write("x", 1);
  file.Close();
  EXPECT_EQ(ReadText(path), "xbcd");
  EXPECT_FALSE(file.Open((dir / "missing.txt").c_str(), CFile::modeReadWrite));

  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
  char first;
  EXPECT_EQ(file.Read(&first, 1), 1u);  // kept as it was, for reading and writing
  EXPECT_EQ(first, 'x');
  file.Seek(2, CFile::begin);
  file.Write("e", 1);
  file.Close();
  EXPECT_EQ(ReadText(path), "xbed");
  std::string fresh = dir / "fresh.txt";
  ASSERT_TRUE(file.Open(fresh.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
  file.Write("new", 3);
  file.Close();
  EXPECT_EQ(ReadText(fresh), "new");

  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
  file.Close();
  EXPECT_EQ(ReadText(path), "");

  EXPECT_FALSE(file.Open(path.c_str(), 3));  // no such access
}

TEST(CFile, OpenFailuresCarryTheirCause) {
  TempFolder dir;
  CFile file;
  CFileException e;
  std::string missing = dir / "missing.qvf";
  EXPECT_FALSE(file.Open(missing.c_str(), CFile::modeRead, &e));
  EXPECT_EQ(e.m_nCause, CFileException::fileNotFound);
  EXPECT_EQ(e.m_nOsError, ENOENT);
  EXPECT_STREQ(e.m_strPath, missing.c_str());

  std::string inFile = dir / "missing/x";
  EXPECT_FALSE(file.Open(inFile.c_str(), CFile::modeCreate | CFile::modeWrite, &e));
  EXPECT_EQ(e.m_nCause, CFileException::fileNotFound);

  std::string tooLong = "/" + std::string(259, 'x');
  EXPECT_FALSE(file.Open(tooLong.c_str(), CFile::modeRead, &e));
  EXPECT_EQ(e.m_nCause, CFileException::badPath);

  try {
    CFile thrower(missing.c_str(), CFile::modeRead);
    FAIL() << "the constructor must throw";
  } catch (CFileException* ex) {
    EXPECT_EQ(ex->m_nCause, CFileException::fileNotFound);
    EXPECT_STREQ(ex->m_strPath, missing.c_str());
    ex->Delete();
  }
}

TEST(CFile, RelativeNamesOpenInTheApplicationFolder) {
  std::string name = "cfile-relative-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".txt";
  CFile file;
  ASSERT_TRUE(file.Open(name.c_str(), CFile::modeCreate | CFile::modeWrite));
  std::string expected = std::string(ORKENNA_APP_DIR) + "/" + name;
  EXPECT_STREQ(file.m_strPath, expected.c_str());
  file.Close();
  EXPECT_TRUE(fs::exists(expected));
  CFile::Remove(expected.c_str());
}

TEST(CFile, AFullDiskIsReportedAndNeverPassesForASave) {
  CFile file;
  ASSERT_TRUE(file.Open("/dev/full", CFile::modeWrite));
  file.Write("buffered", 8);  // stays in the stream's buffer
  try {
    file.Flush();
    FAIL() << "Flush must report the full disk";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_nCause, CFileException::diskFull);
    EXPECT_EQ(e->m_nOsError, ENOSPC);
    e->Delete();
  }
  file.Write("more", 4);
  try {
    file.Close();
    FAIL() << "Close must report the full disk";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_nCause, CFileException::diskFull);
    EXPECT_STREQ(e->m_strPath, "/dev/full");
    e->Delete();
  }
  EXPECT_EQ(file.m_pStream, nullptr);  // closed all the same

  // A write larger than the stream's buffer fails at once.
  ASSERT_TRUE(file.Open("/dev/full", CFile::modeWrite));
  std::string big(1 << 20, 'x');
  try {
    file.Write(big.data(), static_cast<UINT>(big.size()));
    FAIL() << "Write must report the short write";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_nCause, CFileException::diskFull);
    e->Delete();
  }
  file.Abort();  // reports nothing
  EXPECT_EQ(file.m_pStream, nullptr);
}

TEST(CFile, ReverseReadAndWrite) {
  TempFolder dir;
  std::string path = dir / "r.bin";
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
  unsigned char value[4] = {1, 2, 3, 4};
  file.ReverseWrite(value, 4);
  file.Seek(0, CFile::begin);
  unsigned char back[4] = {};
  EXPECT_EQ(file.ReverseRead(back, 4), 4u);
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[3], 4);
  file.Close();
  EXPECT_EQ(ReadText(path), std::string("\x04\x03\x02\x01", 4));
}

TEST(CFile, StatusOfNamesAndOpenFiles) {
  TempFolder dir;
  std::string path = dir / "s.txt";
  WriteText(path, "12345");
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
  EXPECT_EQ(status.m_nSize, 5u);
  EXPECT_EQ(status.m_nAttributes, 0);  // a normal, writable file (0x80 masked off)
  EXPECT_STREQ(status.m_szPath, path.c_str());
  EXPECT_EQ(status.m_timeModified.GetTime(), 0);  // the static form fills no times
  EXPECT_FALSE(CFile::GetStatus((dir / "none").c_str(), status));
  ASSERT_TRUE(CFile::GetStatus(dir.path().c_str(), status));
  EXPECT_EQ(status.m_nAttributes, FILE_ATTRIBUTE_DIRECTORY);

  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  ASSERT_TRUE(file.GetStatus(status));
  EXPECT_EQ(status.m_nSize, 5u);
  int64_t now = CTime::GetCurrentTime().GetTime();
  EXPECT_NEAR(static_cast<double>(status.m_timeModified.GetTime()), static_cast<double>(now), 60.0);
  EXPECT_GE(status.m_timeCreated.GetTime(), status.m_timeModified.GetTime() - 60);
  file.Close();
  ASSERT_TRUE(file.GetStatus(status));  // closed: only the (empty) path
  EXPECT_STREQ(status.m_szPath, "");
}

class MirrorSave : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_dir / "score.qvf";
    WriteText(m_path, "old contents");
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  // The names in the folder other than the document.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir.path()))
      if (entry.path().filename() != "score.qvf") names.push_back(entry.path().filename());
    return names;
  }
  TempFolder m_dir;
  std::string m_path;
};

TEST_F(MirrorSave, CloseReplacesTheFileInOneStep) {
  CMirrorFile file;
  ASSERT_TRUE(file.Open(m_path.c_str(), CFile::modeCreate | CFile::modeWrite));
  ASSERT_FALSE(file.m_strTempPath.IsEmpty());
  EXPECT_STREQ(file.m_strPath, m_path.c_str());
  file.Write("new", 3);
  EXPECT_EQ(ReadText(m_path), "old contents");  // untouched while the mirror is written
  EXPECT_EQ(Others().size(), 1u);
  file.Close();
  EXPECT_EQ(ReadText(m_path), "new");
  EXPECT_TRUE(Others().empty());
  EXPECT_EQ(fs::status(m_path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(MirrorSave, AbortKeepsTheFileAndRemovesTheMirror) {
  CMirrorFile file;
  ASSERT_TRUE(file.Open(m_path.c_str(), CFile::modeCreate | CFile::modeWrite));
  file.Write("half", 4);
  file.Abort();
  EXPECT_EQ(ReadText(m_path), "old contents");
  EXPECT_TRUE(Others().empty());

  // Destroyed while open: the same.
  {
    CMirrorFile dropped;
    ASSERT_TRUE(dropped.Open(m_path.c_str(), CFile::modeCreate | CFile::modeWrite));
    dropped.Write("half", 4);
  }
  EXPECT_EQ(ReadText(m_path), "old contents");
  EXPECT_TRUE(Others().empty());
}

TEST_F(MirrorSave, AFailedSwapThrowsAndLeavesTheOriginalIntact) {
  CMirrorFile file;
  ASSERT_TRUE(file.Open(m_path.c_str(), CFile::modeCreate | CFile::modeWrite));
  file.Write("new", 3);
  // The mirror vanishes before Close: the rename cannot succeed.
  fs::remove(static_cast<LPCSTR>(file.m_strTempPath));
  try {
    file.Close();
    FAIL() << "Close must report the failed swap";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_nCause, CFileException::fileNotFound);
    EXPECT_STREQ(e->m_strPath, m_path.c_str());
    e->Delete();
  }
  EXPECT_EQ(ReadText(m_path), "old contents");
  EXPECT_TRUE(Others().empty());
}

TEST_F(MirrorSave, NewFilesAndReadingUseTheFileItself) {
  CMirrorFile file;
  ASSERT_TRUE(file.Open(m_path.c_str(), CFile::modeRead));
  EXPECT_TRUE(file.m_strTempPath.IsEmpty());
  file.Close();
  std::string fresh = m_dir / "fresh.qvf";
  ASSERT_TRUE(file.Open(fresh.c_str(), CFile::modeCreate | CFile::modeWrite));
  EXPECT_TRUE(file.m_strTempPath.IsEmpty());
  file.Write("x", 1);
  file.Close();
  EXPECT_EQ(ReadText(fresh), "x");
}

// The contents of a save, told apart by a repeated letter.
std::string Contents(char letter, size_t size) { return std::string(size, letter); }

// Saves through a mirror; whether the save reported a failure.
bool SaveThrows(const std::string& path, const std::string& contents) {
  CMirrorFile file;
  try {
    if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) return true;
    file.Write(contents.data(), static_cast<UINT>(contents.size()));
    file.Close();
    return false;
  } catch (CFileException* e) {
    e->Delete();
    file.Abort();
    return true;
  }
}

// A volume with no room: in a child process no file may grow past `limit`
// bytes (the write fails as on a full disk). The child's exit status says
// whether the save reported its failure (0) or claimed success (1).
int SaveOnAFullDisk(const std::string& path, const std::string& contents, rlim_t limit) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit room = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &room);
    _exit(SaveThrows(path, contents) ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(MirrorSave, AFullDiskFailsTheSaveAndKeepsTheFile) {
  const std::string old = Contents('o', 30000);
  WriteText(m_path, old);
  EXPECT_EQ(SaveOnAFullDisk(m_path, Contents('n', 70000), 40000), 0);
  EXPECT_EQ(ReadText(m_path), old);
  EXPECT_TRUE(Others().empty());
}

// Where the folder refuses new files but the file may be written, the save
// goes into the file itself, and only once the room for all of it is
// reserved: a full disk refuses it before the old contents are touched.
TEST_F(MirrorSave, AFolderWithoutRoomForNewFilesIsWrittenInPlace) {
  const std::string old = Contents('o', 30000);
  WriteText(m_path, old);
  chmod(m_path.c_str(), 0666);
  chmod(m_dir.path().c_str(), 0555);
  EXPECT_TRUE(RunWithoutPrivileges({}, [&] {
    ASSERT_NE(access(m_dir.path().c_str(), W_OK), 0) << "the folder must refuse new files here";
    EXPECT_EQ(SaveOnAFullDisk(m_path, Contents('n', 70000), 40000), 0);
    EXPECT_EQ(ReadText(m_path), old);
    EXPECT_FALSE(SaveThrows(m_path, Contents('n', 70000)));
    EXPECT_EQ(ReadText(m_path), Contents('n', 70000));
    EXPECT_FALSE(SaveThrows(m_path, "short"));  // a shorter version leaves no tail
    EXPECT_EQ(ReadText(m_path), "short");
  }));
  chmod(m_dir.path().c_str(), 0755);
  EXPECT_TRUE(Others().empty());
}

TEST_F(MirrorSave, ALinkSavesTheFileItLeadsTo) {
  fs::create_directory(m_dir / "elsewhere");
  const std::string link = m_dir / "elsewhere/link.qvf";
  fs::create_symlink(m_path, link);
  EXPECT_FALSE(SaveThrows(link, "through the link"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadText(m_path), "through the link");
  EXPECT_EQ(fs::directory_iterator(m_dir / "elsewhere")->path(), link);  // nothing else there
  EXPECT_EQ(Others(), std::vector<std::string>{"elsewhere"});
}

// A save that was killed leaves its mirror; the next save of the file takes
// it away, but never the mirror of a save still running.
TEST_F(MirrorSave, MirrorsOfKilledSavesGoAtTheNextSave) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    CMirrorFile* file = new CMirrorFile;  // never closed: the process ends mid-save
    if (!file->Open(m_path.c_str(), CFile::modeCreate | CFile::modeWrite)) _exit(1);
    file->Write("half", 4);
    std::fflush(nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_EQ(Others().size(), 1u);
  WriteText(m_dir / ".orkenna-save-other", "not a mirror of this file");

  CMirrorFile running;
  ASSERT_TRUE(running.Open(m_path.c_str(), CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(Others().size(), 2u);  // the killed save's mirror is gone, the running one is there
  EXPECT_FALSE(SaveThrows(m_path, "second save"));
  EXPECT_EQ(Others().size(), 2u);  // the running save keeps its mirror
  running.Abort();
  EXPECT_EQ(Others(), std::vector<std::string>{".orkenna-save-other"});
  EXPECT_EQ(ReadText(m_path), "second save");
}

// The faults of the save-fault table, for the mirror file.
TEST(SaveFaults, MirrorFile) {
  save_faults::Writer writer;
  writer.name = "score.qvf";
  writer.save = [](const std::string& path, int version) {
    return !SaveThrows(path, version == 0 ? Contents('o', 200000) : Contents('n', 150000));
  };
  save_faults::RunTable(writer);
}

// A file opened to be kept and added to: its mirror starts from its contents,
// so that what is not overwritten stays.
TEST_F(MirrorSave, KeptContentsStartTheMirror) {
  CMirrorFile file;
  ASSERT_TRUE(file.Open(m_path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
  ASSERT_FALSE(file.m_strTempPath.IsEmpty());
  char start[3] = {};
  EXPECT_EQ(file.Read(start, 3), 3u);
  EXPECT_EQ(std::string(start, 3), "old");
  file.Seek(0, CFile::end);
  file.Write(" and more", 9);
  EXPECT_EQ(ReadText(m_path), "old contents");
  file.Close();
  EXPECT_EQ(ReadText(m_path), "old contents and more");
  EXPECT_TRUE(Others().empty());
}

// The mirror reaches the disk before it replaces the file, and the folder
// after the rename.
std::vector<std::string> g_syncs;
std::string g_syncedFile;

void RecordSync(bool folder, const char* path) {
  const bool replaced = ReadText(g_syncedFile) == "new";
  g_syncs.push_back(std::string(folder ? "folder " + std::string(path) : "file") +
                    (replaced ? " after" : " before"));
}

TEST_F(MirrorSave, TheMirrorAndTheFolderReachTheDisk) {
  g_syncs.clear();
  g_syncedFile = m_path;
  plat::SetDiskSyncObserver(RecordSync);
  EXPECT_FALSE(SaveThrows(m_path, "new"));
  plat::SetDiskSyncObserver(nullptr);
  EXPECT_EQ(g_syncs, (std::vector<std::string>{"file before", "folder " + m_dir.path() + " after"}));
}

// What the file system can keep of the file it replaces: its permissions,
// its owner and group (where the process may set them), and the times a
// caller sets; not its creation time, which the system sets.
TEST_F(MirrorSave, TheNewFileKeepsOwnerAndTimesCanBeSet) {
  const bool privileged = geteuid() == 0;
  if (privileged) {
    ASSERT_EQ(chown(m_path.c_str(), 4321, 4322), 0);
  }
  EXPECT_FALSE(SaveThrows(m_path, "new"));
  struct stat st;
  ASSERT_EQ(stat(m_path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, privileged ? 4321u : geteuid());
  EXPECT_EQ(st.st_gid, privileged ? 4322u : getegid());

  FILETIME created, accessed, modified;
  ASSERT_TRUE(GetFileTime(m_path.c_str(), &created, &accessed, &modified));
  std::string other = m_dir / "other";
  WriteText(other, "x");
  EXPECT_TRUE(SetFileTime(other.c_str(), nullptr, &accessed, &modified));
  FILETIME accessed2, modified2;
  ASSERT_TRUE(GetFileTime(other.c_str(), nullptr, &accessed2, &modified2));
  EXPECT_NEAR(FileTimeToSeconds1970(modified2), FileTimeToSeconds1970(modified), 0.001);
  EXPECT_NEAR(FileTimeToSeconds1970(accessed2), FileTimeToSeconds1970(accessed), 0.001);
  EXPECT_FALSE(SetFileTime(other.c_str(), &created, nullptr, nullptr));  // cannot be set here
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
