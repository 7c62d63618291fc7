// CResMgr: finds files of the bundle's resources by name and extension.
#pragma once

class CResMgr {
 public:
  // Writes the path of the resource file name.extension, NUL-terminated,
  // into the caller's buffer of `size` bytes (callers pass 261). False for
  // a null argument, a size below 1, a missing file, or a path that does
  // not fit.
  static bool GetResourceFilePath(const char* name, const char* extension, char* path, int size);
};
