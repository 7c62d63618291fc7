// Test helper: the faults a save must survive, as one table that every
// writer of user files runs (the score file, the mirror file, the settings
// store, the MIDI file writer, ...). Each row puts one version of the file in
// place, makes one fault and saves the other version; afterwards the file is
// one version or the other, whole, a failed save said so, and nothing of the
// save is left in the folder.
//
// Rows:
//   full volume      a small volume filled to its last byte (a tmpfs in a
//                    private mount namespace; needs the superuser, skipped
//                    elsewhere with a message): the save fails, the old file
//                    stays; once there is room again the save succeeds
//   read-only folder folder and file refuse writing: the save fails
//   refusing folder  the folder takes no new file but the file may be
//                    written: the save succeeds in place (or, for a writer
//                    that never writes in place, fails)
//   symlink          the path is a link in another folder: the file it leads
//                    to gets the new version, the link stays a link
//   long name        a name as long as a name may be, in a deep folder: the
//                    save succeeds, also through the kills below
//   kill             the saving process killed at each stage of the save:
//                    after N bytes of its files (N from the first byte to the
//                    last) and after each forced write to the disk
//   many kills       the kills in a row without a save between them; the
//                    next save leaves nothing behind
//
// Faults that need the superuser's rights to make (the full volume) or to
// lose (the read-only and refusing folders run as the unprivileged user
// "nobody" under the superuser) are made in child processes.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/FileSystem.h"
#include "platform/tests/Unprivileged.h"

namespace save_faults {

// A writer under test.
struct Writer {
  // Saves version 0 or 1 of the file at `path`; whether the save reported
  // success. Version 0 is the larger, and each is larger than a few pages,
  // so that a kill can fall in the middle of writing it.
  std::function<bool(const std::string& path, int version)> save;
  // A name of the kind the writer saves ("score.qvf"): the rows put it in
  // their folders.
  std::string name;
  // Files beside the saved one that belong to the writer, not to the save
  // (a lock file, a folder of its own), ignored by the "nothing left" checks.
  std::set<std::string> own;
  // Whether the writer writes the file in place where the folder refuses new
  // files (else that save fails and the old file stays).
  bool writesInPlace = true;
  // The bytes of a file as the rows compare them: without what changes from
  // one save of the same version to the next (a date). All of them if null.
  std::function<std::string(const std::string& bytes)> comparable;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The names in a folder, less the given ones.
inline std::vector<std::string> Names(const std::string& folder, const std::set<std::string>& less) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename();
    if (!less.count(name)) names.push_back(name);
  }
  return names;
}

class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/orkenna-faults-XXXXXX";
    if (mkdtemp(pattern)) m_path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_path, ec);
  }
  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Runs `part` in a child process in which a fresh tmpfs of `bytes` is
// mounted on `folder`, in a mount namespace of the child's own. 0 when the
// part passed, 1 when it failed, 77 when the volume could not be made.
template <typename Part>
int RunOnSmallVolume(const std::string& folder, size_t bytes, Part part) {
  if (geteuid() != 0) return 77;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    const std::string size = "size=" + std::to_string(bytes);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
      _exit(77);
    part();
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 1;
  return WEXITSTATUS(status);
}

// Fills the volume holding `folder` to its last byte with the file `name`.
inline void FillVolume(const std::string& folder, const std::string& name) {
  std::FILE* filler = std::fopen((folder + "/" + name).c_str(), "wb");
  ASSERT_NE(filler, nullptr);
  std::setvbuf(filler, nullptr, _IONBF, 0);
  std::vector<char> block(4096, 'f');
  for (size_t size = block.size(); size > 0; size /= 2)
    while (std::fwrite(block.data(), 1, size, filler) == size) {
    }
  std::fclose(filler);
}

// The stages at which a save is killed: after `bytes` bytes reached its
// files, or at its `sync`-th forced write to the disk (counting from 1).
struct KillPoint {
  long long bytes = -1;
  int sync = 0;
};

inline int g_syncsToKill = 0;
inline void KillAtSync(bool, const char*) {
  if (--g_syncsToKill == 0) kill(getpid(), SIGKILL);
}
inline void KillOnSizeLimit(int) { kill(getpid(), SIGKILL); }

// Runs the save of `version` in a child killed at `point`; true when the
// child was killed (false: the save ran to its end before the point came).
inline bool SaveKilled(const Writer& writer, const std::string& path, int version, KillPoint point) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (point.bytes >= 0) {
      signal(SIGXFSZ, KillOnSizeLimit);
      struct rlimit limit = {static_cast<rlim_t>(point.bytes), static_cast<rlim_t>(point.bytes)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (point.sync > 0) {
      g_syncsToKill = point.sync;
      plat::SetDiskSyncObserver(KillAtSync);
    }
    writer.save(path, version);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The kill points of a save of `size` bytes: through the bytes, then the
// forced writes.
inline std::vector<KillPoint> KillPoints(size_t size) {
  std::vector<KillPoint> points;
  for (long long bytes : {0LL, 1LL, 4095LL, 4096LL, static_cast<long long>(size / 2),
                          static_cast<long long>(size) - 1})
    points.push_back({bytes, 0});
  for (int sync = 1; sync <= 3; ++sync) points.push_back({-1, sync});
  return points;
}

// Runs every row for `writer`. `versions` are the bytes of versions 0 and 1
// as the writer writes them.
inline void RunTable(const Writer& writer) {
  std::string versions[2];
  {
    Folder scratch;
    for (int v = 0; v < 2; ++v) {
      ASSERT_TRUE(writer.save(scratch / writer.name, v));
      versions[v] = ReadFile(scratch / writer.name);
      if (writer.comparable) versions[v] = writer.comparable(versions[v]);
    }
  }
  ASSERT_NE(versions[0], versions[1]);
  // What the file holds, said briefly: "version 0", "version 1" or neither.
  auto which = [&](const std::string& path) -> std::string {
    std::string now = ReadFile(path);
    if (writer.comparable) now = writer.comparable(now);
    if (now == versions[0]) return "version 0";
    if (now == versions[1]) return "version 1";
    return "neither version (" + std::to_string(now.size()) + " bytes)";
  };
  auto isWhole = [&](const std::string& path) { return which(path).compare(0, 8, "version ") == 0; };

  {
    SCOPED_TRACE("full volume");
    Folder dir;
    const std::string volume = dir / "volume";
    std::filesystem::create_directory(volume);
    const size_t room = 64 * 1024 + 4 * versions[0].size();
    int result = RunOnSmallVolume(volume, room, [&] {
      const std::string path = volume + "/" + writer.name;
      ASSERT_TRUE(writer.save(path, 0));
      FillVolume(volume, "filler");
      EXPECT_FALSE(writer.save(path, 1)) << "a save onto a full volume must fail";
      EXPECT_EQ(which(path), "version 0");
      std::set<std::string> known = writer.own;
      known.insert({writer.name, "filler"});
      EXPECT_EQ(Names(volume, known), std::vector<std::string>{});
      std::filesystem::remove(volume + "/filler");
      EXPECT_TRUE(writer.save(path, 1));
      EXPECT_EQ(which(path), "version 1");
    });
    if (result == 77)
      std::printf("[ SKIPPED  ] full volume: making a small full volume needs the superuser "
                  "(a tmpfs in a private mount namespace)\n");
    else
      EXPECT_EQ(result, 0);
  }

  {
    SCOPED_TRACE("read-only folder");
    Folder dir;
    const std::string path = dir / writer.name;
    ASSERT_TRUE(writer.save(path, 0));
    chmod(path.c_str(), 0444);
    chmod(dir.path().c_str(), 0555);
    EXPECT_TRUE(RunWithoutPrivileges({}, [&] {
      EXPECT_FALSE(writer.save(path, 1)) << "a save into a read-only folder must fail";
      EXPECT_EQ(which(path), "version 0");
    }));
    chmod(dir.path().c_str(), 0755);
    std::set<std::string> known = writer.own;
    known.insert(writer.name);
    EXPECT_EQ(Names(dir.path(), known), std::vector<std::string>{});
  }

  {
    SCOPED_TRACE("folder that refuses new files");
    Folder dir;
    const std::string path = dir / writer.name;
    ASSERT_TRUE(writer.save(path, 0));
    chmod(path.c_str(), 0666);
    chmod(dir.path().c_str(), 0555);
    EXPECT_TRUE(RunWithoutPrivileges({}, [&] {
      EXPECT_EQ(writer.save(path, 1), writer.writesInPlace);
      EXPECT_EQ(which(path), "version " + std::to_string(writer.writesInPlace ? 1 : 0));
      if (writer.writesInPlace) {
        EXPECT_TRUE(writer.save(path, 0));
        EXPECT_EQ(which(path), "version 0");
      }
    }));
    chmod(dir.path().c_str(), 0755);
    std::set<std::string> known = writer.own;
    known.insert(writer.name);
    EXPECT_EQ(Names(dir.path(), known), std::vector<std::string>{});
  }

  {
    SCOPED_TRACE("symlink");
    Folder dir;
    const std::string path = dir / writer.name;
    ASSERT_TRUE(writer.save(path, 0));
    std::filesystem::create_directory(dir / "elsewhere");
    const std::string link = dir / ("elsewhere/" + writer.name);
    std::filesystem::create_symlink(path, link);
    EXPECT_TRUE(writer.save(link, 1));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(which(path), "version 1");
    std::set<std::string> known = writer.own;
    known.insert({writer.name, "elsewhere"});
    EXPECT_EQ(Names(dir.path(), known), std::vector<std::string>{});
    EXPECT_EQ(Names(dir / "elsewhere", writer.own), std::vector<std::string>{writer.name});
  }

  // A path of 259 bytes, the longest a file's path may be here, most of it
  // folders: the mirror's name beside it would pass that length.
  Folder longDir;
  std::string deep = longDir.path();
  for (;;) {
    const long rest = 259L - static_cast<long>(deep.size()) - 1 - static_cast<long>(writer.name.size());
    if (rest < 2) break;
    deep += "/" + std::string(std::min(100L, rest - 1), 'd');
    std::filesystem::create_directory(deep);
  }
  const std::string longPath =
      deep + "/" + std::string(259 - deep.size() - 1 - writer.name.size(), 'n') + writer.name;

  for (const std::string& name : {std::string("kill"), std::string("long name")}) {
    SCOPED_TRACE(name);
    Folder dir;
    const std::string path = name == "kill" ? dir / writer.name : longPath;
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string file = path.substr(path.rfind('/') + 1);
    ASSERT_TRUE(writer.save(path, 0));
    int killed = 0;
    for (const KillPoint& point : KillPoints(versions[0].size())) {
      for (int version : {1, 0}) {
        if (SaveKilled(writer, path, version, point)) ++killed;
        ASSERT_TRUE(isWhole(path)) << which(path) << ": torn by a kill at byte " << point.bytes << ", sync " << point.sync;
      }
    }
    EXPECT_GT(killed, 8);
    // Many kills in a row left their remains; the next save removes them.
    EXPECT_TRUE(writer.save(path, 1));
    EXPECT_EQ(which(path), "version 1");
    std::set<std::string> known = writer.own;
    known.insert(file);
    EXPECT_EQ(Names(folder, known), std::vector<std::string>{});
  }
}

}  // namespace save_faults
