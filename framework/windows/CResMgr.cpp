// CResMgr: resource files by name and extension.
#include "framework/windows/CResMgr.h"

#include <cstring>
#include <string>

#include "platform/files/Bundle.h"
#include "platform/files/FileSystem.h"

bool CResMgr::GetResourceFilePath(const char* name, const char* extension, char* path, int size) {
  if (!name || !extension || !path || size < 1) return false;
  const std::string file = std::string(name) + "." + extension;
  const std::string full = plat::BundleResourcePath(file);
  if (full.empty() || !plat::IsRegularFile(full.c_str())) return false;
  // The + 1 counts the terminating NUL, which memcpy copies too: a path of 260 characters fits a
  // buffer of 261 bytes, and one of 261 fails with the buffer untouched.
  if (full.size() + 1 > size_t(size)) return false;
  std::memcpy(path, full.c_str(), full.size() + 1);
  return true;
}
