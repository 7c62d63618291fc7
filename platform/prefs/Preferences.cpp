#include "platform/prefs/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/files/FileSystem.h"

namespace plat {

namespace {

// Read-modify-write of one file by two threads of this process must not
// interleave. Between processes the later write wins.
std::mutex& storeMutex() {
  static std::mutex m;
  return m;
}

// A settings file larger than this is not a settings file.
const off_t kMaximumFileSize = 16 * 1024 * 1024;

std::string configFolder(PrefUser user) {
  if (user == PrefUser::Any) {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    if (dirs && dirs[0] == '/') {
      std::string first(dirs);
      size_t colon = first.find(':');
      if (colon != std::string::npos) first.resize(colon);
      return first;
    }
    return "/etc/xdg";
  }
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return config;
  std::string home = HomeFolder();
  if (home.empty()) return std::string();
  return home + "/.config";
}

std::string hostName() {
  char buf[256] = {0};
  if (gethostname(buf, sizeof buf - 1) != 0 || buf[0] == 0) return "localhost";
  std::string name(buf);
  for (char& c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
  return name;
}

// Creates the folder and its parents (mode 0700 for those it makes).
bool makeFolders(const std::string& path) {
  if (path.empty()) return false;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class ReadResult { Ok, Missing, Failed, Damaged };

ReadResult readFile(const std::string& path, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaximumFileSize) {
    close(fd);
    return ReadResult::Failed;
  }
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return ReadResult::Failed;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > static_cast<size_t>(kMaximumFileSize)) {
      close(fd);
      return ReadResult::Failed;
    }
  }
  close(fd);
  return ReadResult::Ok;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The temporaries of a domain's file begin with this: a killed write leaves
// one behind, and the next write of the file removes it.
std::string temporaryPrefix(const std::string& name) { return "." + name + "."; }

// Writes the text to a temporary file beside path, forces it to the disk and
// renames it over path, then forces the folder to the disk: a reader, and
// the disk after a power loss, hold the old file or the whole new one. The
// temporary is marked in use while it is written, so that the removal of
// the temporaries of killed writes passes it by.
bool replaceFile(const std::string& path, const std::string& text) {
  size_t slash = path.rfind('/');
  std::string folder = path.substr(0, slash);
  if (!makeFolders(folder)) return false;
  const std::string prefix = temporaryPrefix(path.substr(slash + 1));
  RemoveUnusedFiles(folder.c_str(), prefix.c_str());
  std::string tmp = folder + "/" + prefix + "XXXXXX";
  int fd = mkostemp(&tmp[0], O_CLOEXEC);
  if (fd < 0) return false;
  MarkFileInUse(fd);
  bool ok = writeAll(fd, text) && SyncFile(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  SyncFolder(folder.c_str());
  return true;
}

// Keeps a damaged domain file under a name that says so ("<file>.damaged",
// else "<file>.damaged-2" and on), beside it, so that a fresh file can take
// its place without the values it may still hold being lost. The file stays
// where it is until the fresh one replaces it. False when it cannot be kept.
bool keepDamagedFile(const std::string& path) {
  for (int n = 1; n <= 100; ++n) {
    std::string aside = path + ".damaged";
    if (n > 1) aside += "-" + std::to_string(n);
    if (link(path.c_str(), aside.c_str()) == 0) {
      std::fprintf(stderr, "Orkenna: the settings file %s is damaged; it is kept as %s and a fresh one written\n",
                   path.c_str(), aside.c_str());
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// The domain's dictionary as the file holds it. Missing and damaged files
// give an empty dictionary (Damaged tells the latter apart); Failed means the
// file exists but cannot be read, in which case it must not be overwritten.
ReadResult loadDomain(const std::string& path, PListValue& domain) {
  domain = PListValue::makeDictionary();
  std::string text;
  ReadResult r = readFile(path, text);
  if (r != ReadResult::Ok) return r;
  PListValue root;
  if (!ParsePropertyList(text, root) || !root.isDictionary()) return ReadResult::Damaged;
  domain = std::move(root);
  return ReadResult::Ok;
}

}  // namespace

bool Preferences::IsValidDomain(const std::string& domain) {
  if (domain.empty() || domain == "." || domain == ".." || domain.size() > 200) return false;
  for (char c : domain)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

std::string Preferences::FilePath(const std::string& domain, PrefUser user, PrefHost host) {
  if (!IsValidDomain(domain)) return std::string();
  std::string folder = configFolder(user);
  if (folder.empty()) return std::string();
  std::string name = domain;
  if (host == PrefHost::Current) {
    name += '.';
    name += hostName();
  }
  return folder + "/" + name + ".plist";
}

PListValue Preferences::ReadDomain(const std::string& domain, PrefUser user, PrefHost host) {
  PListValue dict;
  std::string path = FilePath(domain, user, host);
  if (path.empty()) return dict;
  std::lock_guard<std::mutex> lock(storeMutex());
  if (loadDomain(path, dict) != ReadResult::Ok) dict = PListValue::makeDictionary();
  return dict;
}

bool Preferences::CopyValue(const std::string& key, const std::string& domain, PrefUser user,
                            PrefHost host, PListValue& out) {
  PListValue dict = ReadDomain(domain, user, host);
  const PListValue* v = dict.find(key);
  if (!v) return false;
  out = *v;
  return true;
}

bool Preferences::SetValue(const std::string& key, const PListValue* value,
                           const std::string& domain, PrefUser user, PrefHost host) {
  std::string path = FilePath(domain, user, host);
  if (path.empty()) return false;
  // A linked file is rewritten where the link leads; the link stays.
  std::string target = ResolvedPath(path.c_str());
  if (!target.empty()) path = target;
  std::lock_guard<std::mutex> lock(storeMutex());
  PListValue dict;
  ReadResult r = loadDomain(path, dict);
  if (r == ReadResult::Failed) return false;
  if (value) {
    dict.set(key, *value);
  } else if (!dict.remove(key)) {
    return true;  // nothing to remove
  }
  std::string text;
  if (!WritePropertyList(dict, text)) return false;
  if (r == ReadResult::Damaged && !keepDamagedFile(path)) return false;
  return replaceFile(path, text);
}

bool Preferences::Synchronize(const std::string& domain, PrefUser user, PrefHost host) {
  return !FilePath(domain, user, host).empty();
}

}  // namespace plat
