/*
 * Finds a version text for the running system by trying sources in order: two os-release files,
 * then uname. An empty string from one step means "not found" and leads to the next.
 */
#include "platform/system/SystemInfo.h"

#include <fstream>
#include <sys/utsname.h>

namespace plat {
namespace {

std::string OsReleaseVersion(const char* path) {
  std::ifstream in(path);
  std::string line;
  const std::string key = "VERSION_ID=";
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    // The length check keeps a lone quote, which is both front and back, from being stripped.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::string();
}

}  // namespace

std::string SystemProductVersion() {
  std::string version = OsReleaseVersion("/etc/os-release");
  if (version.empty()) version = OsReleaseVersion("/usr/lib/os-release");
  if (!version.empty()) return version;
  struct utsname names;
  if (uname(&names) == 0) return names.release;
  return std::string();
}

}  // namespace plat
