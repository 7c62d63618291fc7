#include "platform/prefs/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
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
ReadResult parseDomain(ReadResult r, const std::string& text, PListValue& domain) {
  domain = PListValue::makeDictionary();
  if (r != ReadResult::Ok) return r;
  PListValue root;
  if (!ParsePropertyList(text, root) || !root.isDictionary()) return ReadResult::Damaged;
  domain = std::move(root);
  return ReadResult::Ok;
}

// What the last read of a domain file found, kept so that the settings read
// one after the other at start-up parse the file once. Each read still
// opens the file: its identity (device, inode, size, modification and
// change times) stands for its contents only when those times lay more
// than kSettledSeconds before the read that took the text, as any later
// change then gives the file other times. Otherwise (a file written a
// moment ago, by this process or another) its text is read again and the
// kept dictionary serves only while the text is the same. A value written
// by another process is therefore seen by the next read, as before.
struct KeptDomain {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  timespec changed{};
  bool settled = false;  // the identity stands for the text
  std::string text;
  ReadResult result = ReadResult::Missing;
  PListValue dictionary;
};

const time_t kSettledSeconds = 3;

std::map<std::string, KeptDomain>& keptDomains() {
  static std::map<std::string, KeptDomain> kept;
  return kept;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool sameFile(const KeptDomain& kept, const struct stat& st) {
  return kept.device == st.st_dev && kept.inode == st.st_ino && kept.size == st.st_size &&
         sameTime(kept.modified, st.st_mtim) && sameTime(kept.changed, st.st_ctim);
}

// Reads the rest of an open file into out (the caller closes it).
ReadResult readOpenFile(int fd, std::string& out) {
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ReadResult::Failed;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > static_cast<size_t>(kMaximumFileSize)) return ReadResult::Failed;
  }
  return ReadResult::Ok;
}

// The domain file's dictionary and how it was read, from the kept copy when
// the file is the one it was made from.
// The caller holds the store's mutex; the answer lives until the next call.
ReadResult loadKeptDomain(const std::string& path, const PListValue*& domain) {
  std::map<std::string, KeptDomain>& kept = keptDomains();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    kept.erase(path);
    static const PListValue empty = PListValue::makeDictionary();
    domain = &empty;
    return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaximumFileSize) {
    close(fd);
    kept.erase(path);
    static const PListValue empty = PListValue::makeDictionary();
    domain = &empty;
    return ReadResult::Failed;
  }
  auto it = kept.find(path);
  if (it != kept.end() && it->second.settled && sameFile(it->second, st)) {
    close(fd);
    domain = &it->second.dictionary;
    return it->second.result;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::string text;
  ReadResult r = readOpenFile(fd, text);
  close(fd);
  if (r != ReadResult::Ok) {
    kept.erase(path);
    static const PListValue empty = PListValue::makeDictionary();
    domain = &empty;
    return r;
  }
  KeptDomain& entry = kept[path];
  if (it == kept.end() || entry.text != text) {
    entry.result = parseDomain(ReadResult::Ok, text, entry.dictionary);
    entry.text = std::move(text);
  }
  entry.device = st.st_dev;
  entry.inode = st.st_ino;
  entry.size = st.st_size;
  entry.modified = st.st_mtim;
  entry.changed = st.st_ctim;
  const time_t latest = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
  entry.settled = latest + kSettledSeconds < now.tv_sec;
  domain = &entry.dictionary;
  return entry.result;
}

// Keeps what a write just put into the domain's file: the next read finds
// the same text there and parses nothing.
void keepWritten(const std::string& path, const std::string& text, const PListValue& domain) {
  KeptDomain& entry = keptDomains()[path];
  entry.settled = false;
  entry.text = text;
  entry.result = ReadResult::Ok;
  entry.dictionary = domain;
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
  const PListValue* kept = nullptr;
  if (loadKeptDomain(path, kept) == ReadResult::Ok)
    dict = *kept;
  else
    dict = PListValue::makeDictionary();
  return dict;
}

bool Preferences::CopyValue(const std::string& key, const std::string& domain, PrefUser user,
                            PrefHost host, PListValue& out) {
  std::string path = FilePath(domain, user, host);
  if (path.empty()) return false;
  std::lock_guard<std::mutex> lock(storeMutex());
  const PListValue* dict = nullptr;
  if (loadKeptDomain(path, dict) != ReadResult::Ok) return false;
  const PListValue* v = dict->find(key);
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
  const PListValue* kept = nullptr;
  ReadResult r = loadKeptDomain(path, kept);
  if (r == ReadResult::Failed) return false;
  PListValue dict = *kept;
  if (value) {
    dict.set(key, *value);
  } else if (!dict.remove(key)) {
    return true;  // nothing to remove
  }
  std::string text;
  if (!WritePropertyList(dict, text)) return false;
  if (r == ReadResult::Damaged && !keepDamagedFile(path)) return false;
  if (!replaceFile(path, text)) return false;
  keepWritten(path, text, dict);
  return true;
}

bool Preferences::Synchronize(const std::string& domain, PrefUser user, PrefHost host) {
  return !FilePath(domain, user, host).empty();
}

}  // namespace plat
