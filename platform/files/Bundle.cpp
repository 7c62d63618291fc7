/*
 * Works out the application folder and builds the other paths from it. BundleFolder looks it up
 * afresh on each call: the explicitly set text first, then the environment variable, then the
 * folder of the running executable. An empty result means not found, and the resource functions
 * and ApplicationPath pass it on rather than build a path that starts at the root. The mutex
 * guards the explicit text, not the environment.
 */
#include "platform/files/Bundle.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace plat {
namespace {

// Made on first use: test programs set the folder during static
// initialisation, possibly before this file's own globals would exist.
std::mutex& FolderMutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& ExplicitFolder() {
  static std::string folder;
  return folder;
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string SelfExecutable() {
  char buf[PATH_MAX + 1];
  // readlink writes no terminating zero, so the text is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return std::string();
  return std::string(buf, static_cast<size_t>(n));
}

std::string FolderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  // Here the slash is the folder itself: "/app" gives "/", while "/opt/app" gives "/opt".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

void SetApplicationFolder(const char* folder) {
  std::lock_guard<std::mutex> lock(FolderMutex());
  ExplicitFolder() = (folder && *folder) ? StripTrailingSlashes(folder) : std::string();
}

std::string BundleFolder() {
  {
    std::lock_guard<std::mutex> lock(FolderMutex());
    if (!ExplicitFolder().empty()) return ExplicitFolder();
  }
  const char* env = std::getenv("ORKENNA_APP_DIR");
  if (env && *env) return StripTrailingSlashes(env);
  return FolderOf(SelfExecutable());
}

std::string BundleResourcesFolder() {
  std::string folder = BundleFolder();
  if (folder.empty()) return folder;
  return folder + "/Resources";
}

std::string BundleResourcePath(const std::string& name) {
  std::string folder = BundleResourcesFolder();
  if (folder.empty()) return folder;
  return folder + "/" + name;
}

std::string ExecutableFolder() { return BundleFolder(); }

std::string ApplicationPath() {
  std::string folder = BundleFolder();
  if (folder.empty()) return folder;
  std::string self = SelfExecutable();
  std::string::size_type slash = self.rfind('/');
  std::string name = slash == std::string::npos ? self : self.substr(slash + 1);
  if (name.empty()) name = "Orkenna";
  // The root folder already ends in the separator, so "/" and "app" give "/app", not "//app".
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string ApplicationParentFolder() { return FolderOf(BundleFolder()); }

}  // namespace plat
