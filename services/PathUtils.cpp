/*
 * Splits paths, locates the program's and the user's folders, and offers small helpers for files,
 * text and whole numbers. The folder functions for the installation start from the executable's
 * path and cut it with FileFolder, so they follow the program when it is moved. Results are plain
 * strings, and asking for a folder does not create it.
 */
#include "services/PathUtils.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/foundation/CFileFind.h"
#include "framework/foundation/Win32Files.h"
#include "platform/files/Bundle.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Launcher.h"
#include "platform/text/TextEncoding.h"

// With keepSlash the cut moves one place right, past the slash. For "a/b" the slash is at 1,
// giving "a" or "a/"; for "/b" it is at 0, giving nothing or "/".
CString FileFolder(CString path, int keepSlash) {
  int p = path.ReverseFind('/');
  if (keepSlash) p += 1;
  if (p >= 1) return path.Left(p);
  return CString();
}

CString FileName(CString path) {
  int p = path.ReverseFind('/');
  if (p < 0) return path;
  return path.Mid(p + 1);
}

// Cuts at the first dot while Extension cuts at the last, so "song.old.txt" gives "song" and
// ".txt" and the middle part is in neither.
CString Stem(const CString& path) {
  CString name = FileName(path);
  int dot = name.Find('.');
  if (dot < 0) return name;
  return name.Left(dot);
}

CString Extension(const CString& path) {
  if (path == "." || path == "..") return CString();
  int dot = path.ReverseFind('.');
  if (dot < 0) return CString();
  return path.Mid(dot);
}

namespace {

CString ExecutablePath() {
  std::string path = plat::ApplicationPath();
  return CString(path.c_str(), static_cast<int>(path.size()));
}

}  // namespace

// The application folder holds the executable with Resources/ beside it, and
// the installation folder is the folder that holds the application folder.
CString GetDefaultDir(CString relative) { return FileFolder(ExecutablePath(), 1) + relative; }

CString GetResourceDir() { return FileFolder(ExecutablePath(), 1) + "Resources/"; }

// The inner call must drop the slash, or the outer one would find that same slash again.
// "/Apps/Music/run" becomes "/Apps/Music", then "/Apps/".
CString GetInstallationDir() { return FileFolder(FileFolder(ExecutablePath(), 0), 1); }

CString GetDefaultUserDir(CString relative) {
  const char* home = std::getenv("HOME");
  CString dir(home ? home : "");
  // The emptiness test comes first because the index of the last character would be -1 in an empty
  // text.
  if (dir.IsEmpty() || dir[dir.GetLength() - 1] != '/') dir += '/';
  dir += "Library/Orkenna/";
  dir += relative;
  return dir;
}

CString GetDocumentsDir() {
  std::string folder = plat::DocumentsFolder(false);
  if (folder.empty()) return CString();
  CString dir(folder.c_str(), static_cast<int>(folder.size()));
  if (dir[dir.GetLength() - 1] != '/') dir += '/';
  return dir;
}

BOOL CreateDirectoryRecursively(const CString& path) {
  for (int i = 0; i < path.GetLength(); ++i) {
    // Makes each parent in turn: "/a/b" tries the empty prefix, then "/a". These results are
    // ignored, since a parent that already exists is the normal case.
    if (path[i] == '/' || path[i] == '\\') CreateDirectoryA(path.Left(i), nullptr);
  }
  return CreateDirectoryA(path, nullptr);
}

void ListFiles(const char* folder, CStringArray& files, bool recursive) {
  if (!folder) return;
  // "*" rather than the Win32 "*.*": the folder search matches wildcards
  // literally, and "*.*" would pass over every name without a dot (most
  // folders among them).
  CString pattern(folder);
  pattern += "/*";
  CFileFind finder;
  BOOL more = finder.FindFile(pattern);
  while (more) {
    // Moves to the next match before any test, so that every continue below still advances the
    // loop. The value returned tells whether another match follows this one.
    more = finder.FindNextFile();
    // Without this skip, "." and ".." would count as folders and the recursion would not end.
    if (finder.IsDots()) continue;
    if (finder.IsDirectory()) {
      if (recursive) ListFiles(finder.GetFilePath(), files, true);
      continue;
    }
    files.Add(finder.GetFilePath());
  }
  finder.Close();
}

BOOL BrowseFolder(UINT, CString&) { return FALSE; }

void Mac_OpenFile(const CString& path) {
  plat::OpenWithDefaultApplication(std::string(path.GetString(), path.GetLength()));
}

bool ShowWWWAddress(const CString& address) {
  if (address.IsEmpty()) return false;
  return plat::OpenWebAddress(std::string(address.GetString(), address.GetLength()));
}

bool ShowWWWAddress(UINT id) {
  CString address;
  address.LoadString(id);
  return ShowWWWAddress(address);
}

CString GetManualDirectory() {
  CString folder = GetInstallationDir();
  while (!folder.IsEmpty() && folder[folder.GetLength() - 1] == '/') folder = folder.Left(folder.GetLength() - 1);
  return folder;
}

// UTF-8 is the middle step, and the target is the application's encoding, not necessarily ASCII.
CString convUTF8toASCII(const CString& text) {
  std::string utf8;
  if (!plat::ToUtf8WithFallback(text.GetString(), text.GetLength(), utf8)) return CString();
  std::string converted;
  if (!plat::ConvertText(utf8.data(), utf8.size(), plat::TextEncoding::UTF8,
                         plat::ApplicationTextEncoding(), converted))
    return CString();
  // The result ends at its first zero byte.
  return CString(converted.c_str());
}

int GCD(int a, int b) {
  // In 64 bits, so that the remainder of the most negative number by -1
  // cannot trap.
  int64_t x = a > b ? a : b;
  int64_t y = a > b ? b : a;
  // Euclid's method: 18 and 12 become 12 and 6, then 6 and 0, giving 6. A zero second value skips
  // the loop.
  while (y != 0) {
    int64_t r = x % y;
    x = y;
    y = r;
  }
  return static_cast<int>(x);
}

int LCM(int a, int b) {
  // The divisor is 0 only when both arguments are, so one zero passes on and yields 0. For 4 and 6
  // it is 2, and 24 / 2 gives 12.
  int g = GCD(a, b);
  if (g == 0) return 0;  // both are 0
  return static_cast<int>(static_cast<int64_t>(a) * b / g);
}
