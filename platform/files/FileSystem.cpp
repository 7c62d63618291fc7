/*
 * Wraps POSIX calls for file facts, creation, locking, forced writes and special folders. Failures
 * come back as false, an empty text or an errno value, not as exceptions of its own. Forced writes
 * end in SyncFile or SyncFolder, which report to one shared observer. The in-use marks are flock
 * locks tied to an open descriptor: MarkFileInUse and OpenMarkedInUse take them, and
 * RemoveUnusedFiles deletes only what it can lock itself. The special-folder functions pick a path
 * from the environment or a default, then pass it through Prepared, except for HomeFolder.
 */
#include "platform/files/FileSystem.h"
#include "platform/files/FileMarks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

namespace plat {
namespace {

double Seconds(const struct statx_timestamp& t) {
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

std::string EnvFolder(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one count the same, so callers test only for an empty text
  // before taking their default.
  if (!value || !*value) return std::string();
  std::string folder(value);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Makes `path` and every missing folder above it.
bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  if (IsFolder(path.c_str())) return true;
  std::string::size_type slash = path.rfind('/');
  // Parents come first, since mkdir makes one level only. With just "/a" present, "/a/b/c"
  // recurses up to "/a", then makes "/a/b" and "/a/b/c". The test slash > 0 ends the climb below
  // the root.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  // Another process may make the folder between the check above and mkdir; EEXIST is then a
  // success, provided that a folder and not a file has the name.
  return mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsFolder(path.c_str()));
}

// Gives the folder back only if it exists or could be made, so a caller that passes create as
// false gets an empty text for a missing one.
std::string Prepared(std::string folder, bool create) {
  if (folder.empty()) return folder;
  if (IsFolder(folder.c_str())) return folder;
  if (create && MakeFolders(folder)) return folder;
  return std::string();
}

// The documents folder named in the XDG user-dirs file, "$HOME/..." or an
// absolute path; empty when the file does not name one.
std::string XdgDocumentsFromUserDirs(const std::string& home) {
  std::string config = EnvFolder("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    std::string::size_type start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // With home "/home/u", "$HOME/Docs" becomes "/home/u/Docs"; the five characters of "$HOME" are
    // cut and the rest kept.
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    // The first line with the key decides. A value that is still not absolute ends the search, and
    // DocumentsFolder then uses its default.
    if (value.empty() || value[0] != '/') return std::string();
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
  }
  return std::string();
}

}  // namespace

bool GetFileInfo(const char* path, FileInfo& info) {
  if (!path || !*path) return false;
  struct statx sx;
  if (statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  info = FileInfo();
  info.isFolder = S_ISDIR(sx.stx_mode);
  info.size = info.isFolder ? 0 : sx.stx_size;
  info.modified = Seconds(sx.stx_mtime);
  info.accessed = Seconds(sx.stx_atime);
  // The mask tells which fields the file system really filled in; without the birth-time bit
  // stx_btime means nothing.
  info.created = (sx.stx_mask & STATX_BTIME) ? Seconds(sx.stx_btime) : info.modified;
  const char* name = std::strrchr(path, '/');
  name = name ? name + 1 : path;
  // The name is taken from the path as given, so a link is judged by its own name although the
  // other facts are its target's. "." and ".." start with a dot but are not hidden.
  info.hidden = name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
  info.userWritable = access(path, W_OK) == 0;
  return true;
}

bool PathExists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0;
}

bool IsFolder(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool IsReadable(const char* path) { return path && access(path, R_OK) == 0; }
bool IsWritable(const char* path) { return path && access(path, W_OK) == 0; }

bool MakeFolder(const char* path) { return path && mkdir(path, 0777) == 0; }

bool RemoveFileOrEmptyFolder(const char* path) {
  if (!path) return false;
  // unlink refuses a folder, and rmdir then removes it only if it is empty; a full folder is left
  // alone.
  return unlink(path) == 0 || rmdir(path) == 0;
}

bool ListFolder(const char* path, std::vector<std::string>& names) {
  names.clear();
  if (!path) return false;
  DIR* dir = opendir(path);
  if (!dir) return false;
  while (struct dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  return true;
}

int CreateFileExclusively(const char* path) {
  if (!path) return EINVAL;
  // O_EXCL makes the existence check and the creation one step, so of two processes trying the
  // same name only one succeeds.
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

bool CopyPermissions(const char* from, const char* to) {
  struct stat st;
  if (!from || !to || stat(from, &st) != 0) return false;
  return chmod(to, st.st_mode & 07777) == 0;
}

bool GiveNewFilePermissions(const char* path) {
  if (!path) return false;
  // The mask is read without changing it where the system shows it, so that
  // files other threads create meanwhile keep their permissions.
  mode_t mask = 0;
  bool known = false;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (!known && std::getline(status, line))
    if (line.compare(0, 6, "Umask:") == 0) {
      mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
      known = true;
    }
  if (!known) {
    // umask can be read only by setting a new value, so the old one is put back at once. This path
    // changes the mask for the whole process for a moment, hence the look in /proc first.
    mask = umask(0);
    umask(mask);
  }
  // A mask of 022 gives 0644, one of 077 gives 0600.
  return chmod(path, 0666 & ~mask & 07777) == 0;
}

bool CopyOwnership(const char* from, const char* to) {
  struct stat st;
  if (!from || !to || stat(from, &st) != 0) return false;
  return chown(to, st.st_uid, st.st_gid) == 0;
}

bool SetFileTimes(const char* path, const double* accessed, const double* modified) {
  if (!path || !*path) return false;
  struct timespec times[2];
  const double* given[2] = {accessed, modified};
  for (int i = 0; i < 2; ++i) {
    if (!given[i]) {
      times[i].tv_sec = 0;
      // UTIME_OMIT tells utimensat to leave this time alone; tv_sec is then ignored.
      times[i].tv_nsec = UTIME_OMIT;
      continue;
    }
    // Rounding down, not toward zero, keeps the nanoseconds from going negative for dates before
    // 1970: -1.25 becomes -2 seconds and 750000000 nanoseconds.
    double whole = std::floor(*given[i]);
    times[i].tv_sec = static_cast<time_t>(whole);
    times[i].tv_nsec = static_cast<long>((*given[i] - whole) * 1e9);
    // A fraction just below zero, such as -1e-20, rounds to a whole second after the subtraction
    // and would give 1000000000, which utimensat rejects.
    if (times[i].tv_nsec > 999999999) times[i].tv_nsec = 999999999;
  }
  return utimensat(AT_FDCWD, path, times, 0) == 0;
}

std::string ResolvedPath(const char* path) {
  if (!path || !*path) return std::string();
  char* resolved = realpath(path, nullptr);
  if (!resolved) return std::string();
  std::string result(resolved);
  // realpath allocated this text with malloc because it was given no buffer, so it is released
  // with free once copied.
  std::free(resolved);
  return result;
}

namespace {

// Atomic, so that the observer can be exchanged while another thread is reporting a sync.
std::atomic<DiskSyncObserver> g_syncObserver{nullptr};

void ReportSync(bool folder, const char* path) {
  if (DiskSyncObserver observer = g_syncObserver.load()) observer(folder, path ? path : "");
}

}  // namespace

DiskSyncObserver SetDiskSyncObserver(DiskSyncObserver observer) { return g_syncObserver.exchange(observer); }

bool ReadPiecesAt(int fd, uint64_t offset, size_t pieceSize, void* const* pieces, size_t count) {
  if (fd < 0) return false;
  if (pieceSize == 0 || count == 0) return true;
  // off_t is signed, so a larger offset would turn negative in the conversion below.
  if (offset > (uint64_t)INT64_MAX) return false;
  // Batches of at most 1024 pieces (the most one call takes on Linux); a
  // short read continues inside the piece where it stopped.
  const int kMostPieces = 1024;
  struct iovec parts[kMostPieces];
  size_t next = 0;     // the first piece not yet read whole
  size_t within = 0;   // bytes of it already read
  off_t at = (off_t)offset;
  while (next < count) {
    int n = 0;
    for (size_t i = next; i < count && n < kMostPieces; ++i, ++n) {
      // Only the first piece of a batch can be partly read; the others start at their beginning.
      size_t skip = i == next ? within : 0;
      parts[n].iov_base = (char*)pieces[i] + skip;
      parts[n].iov_len = pieceSize - skip;
    }
    ssize_t got = preadv(fd, parts, n, at);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended before the last piece was full, which counts as failure; pieces
    // read so far keep their new bytes.
    if (got <= 0) return false;
    at += got;
    size_t left = (size_t)got;
    // Turns the byte count into whole pieces and a remainder. With 4096-byte pieces, 10000 bytes
    // from a piece's start advance next by 2 and leave within at 1808, where the next batch
    // continues.
    while (left > 0) {
      size_t rest = pieceSize - within;
      if (left < rest) {
        within += left;
        left = 0;
      } else {
        left -= rest;
        within = 0;
        ++next;
      }
    }
  }
  return true;
}

int SyncFile(int fd) {
  if (fd < 0) return EBADF;
  // EINVAL and EROFS: a file (a pipe, a read-only volume) that has nothing
  // to force.
  int err = fsync(fd) != 0 && errno != EINVAL && errno != EROFS ? errno : 0;
  // The observer is told of the attempt even when fsync failed; the error was saved first, as the
  // observer may change errno.
  ReportSync(false, "");
  return err;
}

int SyncFolder(const char* folder) {
  if (!folder || !*folder) return EINVAL;
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The error is taken before close, which may overwrite errno.
  int err = fsync(fd) != 0 && errno != EINVAL && errno != EROFS ? errno : 0;
  close(fd);
  ReportSync(true, folder);
  return err;
}

int FlushStreamToDisk(std::FILE* stream) {
  if (!stream) return EBADF;
  // The stream's own buffer must reach the system first, since fsync knows nothing of bytes still
  // held in the process.
  if (std::fflush(stream) != 0) return errno ? errno : EIO;
  int fd = fileno(stream);
  // A stream without a descriptor, such as one from OpenMemoryStream, has nothing to force and
  // counts as done.
  return fd >= 0 ? SyncFile(fd) : 0;
}

bool MarkFileInUse(std::FILE* stream) { return MarkFileInUse(stream ? fileno(stream) : -1); }

// LOCK_NB makes a file that is already marked fail at once instead of waiting for its holder.
bool MarkFileInUse(int fd) { return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0; }

int OpenMarkedInUse(const char* path) {
  if (!path) return -1;
  // O_NOFOLLOW refuses a link as the last part of the path, and O_NONBLOCK keeps the open from
  // waiting when the name belongs to a pipe with no partner. The checks below run on the
  // descriptor, so they concern the very file that was opened.
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void CloseMarked(int fd) {
  if (fd >= 0) close(fd);
}

int MakePrivateFolder(const char* path) {
  if (!path || !*path) return ENOENT;
  // Trailing slashes must go before lstat: with "link/" it would follow the link and report the
  // target folder instead.
  std::string folder(path);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string::size_type slash = folder.rfind('/');
  // Missing parents get the ordinary permissions of MakeFolders; only the last folder is made
  // private.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return errno ? errno : EIO;
  // An existing item is not an error yet; the type, owner and permission checks below decide
  // whether it will do.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (st.st_uid != geteuid()) return EPERM;
  // Only bits for group and others cause a change: 0750 becomes 0700, while a folder with owner
  // bits alone stays as it is.
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return errno;
  return 0;
}

int RemoveUnusedFiles(const char* folder, const char* prefix) {
  std::vector<std::string> names;
  // An empty prefix would match every name in the folder, so it removes nothing.
  if (!prefix || !*prefix || !ListFolder(folder, names)) return 0;
  const size_t prefixLength = std::strlen(prefix);
  int removed = 0;
  for (const std::string& name : names) {
    if (name.compare(0, prefixLength, prefix) != 0) continue;
    std::string path = std::string(folder) + "/" + name;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // Holding the mark while removing: no save can take the file meanwhile.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        unlink(path.c_str()) == 0)
      ++removed;
    close(fd);
  }
  return removed;
}

namespace {

// The bytes of a memory stream and the position in them.
struct MemoryBytes {
  std::string bytes;
  // May lie beyond the end after a seek: a read there reports end of file, and a write fills the
  // gap with zero bytes.
  size_t position = 0;
};

ssize_t MemoryRead(void* cookie, char* buf, size_t size) {
  auto* m = static_cast<MemoryBytes*>(cookie);
  if (m->position >= m->bytes.size()) return 0;
  size_t n = std::min(size, m->bytes.size() - m->position);
  std::memcpy(buf, m->bytes.data() + m->position, n);
  m->position += n;
  return static_cast<ssize_t>(n);
}

ssize_t MemoryWrite(void* cookie, const char* buf, size_t size) {
  auto* m = static_cast<MemoryBytes*>(cookie);
  if (m->position > m->bytes.size()) m->bytes.resize(m->position, '\0');
  // Only the bytes under the new data are replaced; the rest is inserted. Writing 5 bytes at
  // position 4 of a 6-byte text replaces 2 and grows it to 9.
  size_t overlap = std::min(size, m->bytes.size() - m->position);
  m->bytes.replace(m->position, overlap, buf, size);
  m->position += size;
  return static_cast<ssize_t>(size);
}

// Works out the new position from the start, the current place or the end, and hands it back
// through offset, as fopencookie requires. A position before the start is refused and the old one
// kept.
int MemorySeek(void* cookie, off64_t* offset, int whence) {
  auto* m = static_cast<MemoryBytes*>(cookie);
  off64_t base = whence == SEEK_SET ? 0
                 : whence == SEEK_CUR ? static_cast<off64_t>(m->position)
                                      : static_cast<off64_t>(m->bytes.size());
  off64_t at = base + *offset;
  if (at < 0) {
    errno = EINVAL;
    return -1;
  }
  m->position = static_cast<size_t>(at);
  *offset = at;
  return 0;
}

int MemoryClose(void* cookie) {
  // The stream owns its bytes, so closing it is what frees them.
  delete static_cast<MemoryBytes*>(cookie);
  return 0;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped; an interrupted
// call is repeated. On failure errno is left for the caller.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::FILE* OpenMemoryStream() {
  auto* m = new MemoryBytes;
  cookie_io_functions_t io = {MemoryRead, MemoryWrite, MemorySeek, MemoryClose};
  std::FILE* stream = fopencookie(m, "w+", io);
  // With no stream made, MemoryClose will not run, so the bytes are freed here.
  if (!stream) delete m;
  return stream;
}

// Reads all of source into memory before opening the target, so a read error leaves the target
// alone. It then reserves room, overwrites from the start, cuts the length and syncs. The source
// stays open, with its position at the end.
int WriteStreamInPlace(std::FILE* source, const char* path) {
  if (!source || !path) return EINVAL;
  if (std::fflush(source) != 0 || std::fseek(source, 0, SEEK_SET) != 0) return errno ? errno : EIO;
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, source)) > 0) bytes.append(buf, n);
  if (std::ferror(source)) return EIO;

  // Without O_CREAT a missing file is an error, and without O_TRUNC the old contents survive until
  // the room is reserved.
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    return err;
  }
  if (!bytes.empty()) {
    // posix_fallocate returns its error instead of setting errno, and rejects a length of zero,
    // hence the test for empty contents.
    int err = posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
    if (err != 0) {
      // Blocks reserved before the failure may have grown the file: give it
      // back its old length. Its contents were never touched.
      struct stat now;
      if (fstat(fd, &now) == 0 && now.st_size != st.st_size) (void)!ftruncate(fd, st.st_size);
      close(fd);
      return err;
    }
  }
  int err = 0;
  // Truncating comes after writing and drops the old tail: 60 new bytes over 100 old ones would
  // otherwise leave 40 behind.
  if (!WriteAll(fd, bytes.data(), bytes.size()) || ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
    err = errno ? errno : EIO;
  if (err == 0) err = SyncFile(fd);
  // The descriptor is closed in any case, but a close error counts only if nothing failed earlier.
  if (close(fd) != 0 && err == 0) err = errno;
  return err;
}

uint64_t FreeSpaceOfVolume(const char* path) {
  struct statvfs vfs;
  if (!path || statvfs(path, &vfs) != 0) return 0;
  // f_bavail leaves out blocks kept for the superuser and is counted in units of f_frsize, not
  // f_bsize.
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

std::string HomeFolder() {
  std::string home = EnvFolder("HOME");
  if (!home.empty()) return home;
  struct passwd pw;
  struct passwd* found = nullptr;
  // The texts of the user entry lie in this buffer; the home path is copied into the returned
  // string before it goes.
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return std::string();
}

std::string TemporaryFolder(bool create) {
  std::string folder = EnvFolder("TMPDIR");
  if (folder.empty()) folder = EnvFolder("TEMP");
  if (folder.empty()) folder = "/tmp";
  // The choice is made before the folder is checked: if TMPDIR names a missing folder and create
  // is false, the result is empty, not "/tmp".
  return Prepared(folder, create);
}

std::string DocumentsFolder(bool create) {
  std::string home = HomeFolder();
  if (home.empty()) return home;
  std::string folder = XdgDocumentsFromUserDirs(home);
  if (folder.empty()) folder = home + "/Documents";
  return Prepared(folder, create);
}

std::string FontsFolder(bool create) {
  std::string data = EnvFolder("XDG_DATA_HOME");
  if (data.empty()) {
    std::string home = HomeFolder();
    if (home.empty()) return home;
    data = home + "/.local/share";
  }
  return Prepared(data + "/fonts", create);
}

}  // namespace plat
