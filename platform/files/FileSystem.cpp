#include "platform/files/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace plat {
namespace {

double Seconds(const struct statx_timestamp& t) {
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

std::string EnvFolder(const char* name) {
  const char* value = std::getenv(name);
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
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  return mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsFolder(path.c_str()));
}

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
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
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
  info.created = (sx.stx_mask & STATX_BTIME) ? Seconds(sx.stx_btime) : info.modified;
  const char* name = std::strrchr(path, '/');
  name = name ? name + 1 : path;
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

bool IsReadable(const char* path) { return path && access(path, R_OK) == 0; }
bool IsWritable(const char* path) { return path && access(path, W_OK) == 0; }

bool MakeFolder(const char* path) { return path && mkdir(path, 0777) == 0; }

bool RemoveFileOrEmptyFolder(const char* path) {
  if (!path) return false;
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

int FlushStreamToDisk(std::FILE* stream) {
  if (!stream) return EBADF;
  if (std::fflush(stream) != 0) return errno ? errno : EIO;
  int fd = fileno(stream);
  if (fd >= 0 && fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
  return 0;
}

uint64_t FreeSpaceOfVolume(const char* path) {
  struct statvfs vfs;
  if (!path || statvfs(path, &vfs) != 0) return 0;
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

std::string HomeFolder() {
  std::string home = EnvFolder("HOME");
  if (!home.empty()) return home;
  struct passwd pw;
  struct passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return std::string();
}

std::string TemporaryFolder(bool create) {
  std::string folder = EnvFolder("TMPDIR");
  if (folder.empty()) folder = EnvFolder("TEMP");
  if (folder.empty()) folder = "/tmp";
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
