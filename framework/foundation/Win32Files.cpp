/*
 * Carries out Win32 file, path and time calls on POSIX paths through the platform layer, turning
 * its answers into Win32 results. File times meet in one form, a 48-bit count of seconds since
 * 1904, which the platform's 1970-based times are converted to and from. FindFirstFile lists a
 * folder once and keeps the matching names behind its handle; FindNextFile then describes one name
 * per call until FindClose frees the list. A chosen folder travels in a similar way, from
 * SHBrowseForFolderA through SHGetPathFromIDListA to CoTaskMemFree. Both temporary-name functions
 * share one body but count separately.
 */
#include "framework/foundation/Win32Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/Bundle.h"
#include "platform/files/FileSystem.h"
#include "platform/windows/FolderChooser.h"
#include "platform/system/LocalTime.h"
#include "platform/text/TextEncoding.h"

namespace {

// Seconds from 1 January 1904 to 1 January 1970, and to 1 January 2001.
const double kSeconds1904To1970 = 2082844800.0;
// Serves the weekday calculation in FileTimeToSystemTime, which needs a known Monday to count
// from.
const double kSeconds1904To2001 = 3061152000.0;

// The length of a text, counting at most `max` bytes.
size_t BoundedLength(const char* text, size_t max) {
  // The search stops at `max`, so a text without a terminator in that range counts as exactly
  // `max` bytes.
  const void* end = std::memchr(text, '\0', max);
  return end ? static_cast<size_t>(static_cast<const char*>(end) - text) : max;
}

// Copies text and terminator when they fit in `size` bytes.
bool CopyIfFits(const std::string& text, LPSTR out, size_t size) {
  // The terminator counts: 259 characters fit in 260 bytes, 260 do not. On failure nothing is
  // written, so callers that promise an empty result must clear the buffer themselves.
  if (!out || text.size() + 1 > size) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// Joins the three fields into one number. A fraction of 65535 counts as a full second, so callers
// that need whole seconds take the floor of this sum rather than the two integer fields.
double FileTimeSeconds(const FILETIME& ft) {
  return static_cast<double>(ft.highSeconds) * 4294967296.0 + ft.lowSeconds + ft.fraction / 65535.0;
}

// The largest count of whole seconds a file time holds (48 bits).
const int64_t kMaxFileTimeSeconds = (int64_t{1} << 48) - 1;

// Stores a count of whole seconds since 1904, clamped to what the 48-bit
// field holds: a time before 1904 becomes 1904, never a wrapped later one.
void SetWholeSeconds(FILETIME& ft, int64_t seconds) {
  // The clamp comes before the conversion to unsigned, where a negative count would turn into a
  // huge one. A count of 2^32 + 5 is stored as high 1, low 5.
  uint64_t s = static_cast<uint64_t>(std::clamp<int64_t>(seconds, 0, kMaxFileTimeSeconds));
  ft.highSeconds = static_cast<WORD>(s >> 32);
  ft.lowSeconds = static_cast<DWORD>(s);
}

// The local zone's offset from universal time at the instant of a file time.
bool ZoneOffsetAt(const FILETIME& ft, long& offset) {
  // Floor, not a plain cast, keeps times before 1970 in their own second: -0.5 becomes -1, where a
  // cast would give 0.
  double unix = FileTimeSeconds(ft) - kSeconds1904To1970;
  return plat::LocalZoneOffset(static_cast<int64_t>(std::floor(unix)), offset);
}

// The state behind a find handle: the names that matched when the search began, and the index of
// the next one to report. The handle owns it from FindFirstFile until FindClose.
struct FindFileStruct {
  std::string folder;  // ends in '/'
  std::vector<std::string> names;
  size_t next = 0;
};

// Filters out the two values that mean "no search". Any other value is cast unchecked, so it must
// come from FindFirstFile and not have been closed yet.
FindFileStruct* FindStruct(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<FindFileStruct*>(h);
}

// Atomic, so that threads making names at the same time draw different numbers.
std::atomic<int> g_tempCounter{0};
std::atomic<int> g_tempExtCounter{0};

// The body of both temporary-name forms.
UINT MakeTempName(LPCSTR folder, LPCSTR prefix, UINT uUnique, LPCSTR extension,
                  std::atomic<int>& counter, LPSTR out) {
  // The buffer must hold MAX_PATH bytes whatever the length of the folder, since no size is
  // passed. It is emptied first, so a null folder also leaves an empty name.
  if (!out) return 0;
  out[0] = '\0';
  if (!folder) return 0;
  if (!prefix) prefix = "";
  unsigned seed = uUnique ? uUnique : static_cast<unsigned>(std::time(nullptr));
  // Enough tries to step over any number of leftovers; a folder that refuses
  // every name refuses the first one already (any error but a clash).
  for (int attempt = 0; attempt < 10000; ++attempt) {
    // The seed is the same on every attempt, so the random part stays the same within a call. It
    // is the counter that makes each attempt's name differ.
    std::srand(seed);
    int r = std::rand();
    int n = ++counter;
    // A null extension selects the form without a dot. Folder "/t", prefix "ab", counter 3 and
    // random number 71 give "/t/ab3_71", or "/t/ab3_71.txt" with extension "txt".
    int len = extension ? std::snprintf(out, MAX_PATH, "%s/%s%i_%i.%s", folder, prefix, n, r, extension)
                        : std::snprintf(out, MAX_PATH, "%s/%s%i_%i", folder, prefix, n, r);
    // A result of MAX_PATH or more means the name was cut. A cut name is given up, because it
    // could lack its number or extension.
    if (len < 0 || len >= MAX_PATH) break;
    if (uUnique == 0) {
      // The name is taken by creating the file: a file already there is
      // never opened, truncated or replaced.
      int err = plat::CreateFileExclusively(out);
      if (err == 0) return 1;
      // A clash goes on to the next counter value; any other error would repeat for each name, so
      // it ends the search.
      if (err != EEXIST) break;
    } else if (!plat::PathExists(out)) {
      return 1;
    }
  }
  // The buffer still holds the last rejected name here; clearing it keeps a caller from using that
  // name after a failure.
  out[0] = '\0';
  return 0;
}

}  // namespace

double FileTimeToSeconds1970(const FILETIME& ft) { return FileTimeSeconds(ft) - kSeconds1904To1970; }

// Clamps to the range of a file time first, then splits into whole seconds and fraction. A time
// before 1904 gives the zero file time.
FILETIME SecondsToFileTime1970(double seconds) {
  double s1904 = seconds + kSeconds1904To1970;
  if (!(s1904 >= 0)) s1904 = 0;  // NaN as well
  // The limit is applied while the value is still a double, because casting a double beyond the
  // integer's range is undefined. 2^48 - 1 is exact in a double.
  if (s1904 > static_cast<double>(kMaxFileTimeSeconds)) s1904 = static_cast<double>(kMaxFileTimeSeconds);
  double whole = std::floor(s1904);
  FILETIME ft;
  SetWholeSeconds(ft, static_cast<int64_t>(whole));
  // The remainder is below 1, so the rounded result is at most 65535 and fits the field without a
  // carry into the seconds. Half a second gives 32768.
  ft.fraction = static_cast<WORD>(std::lround((s1904 - whole) * 65535.0));
  return ft;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  return plat::MakeFolder(lpPathName) ? TRUE : FALSE;
}

// Takes the same 8-bit path as the A form, so no conversion is needed; SHCreateDirectory is the
// one that takes UTF-16.
BOOL CreateDirectoryW(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  return CreateDirectoryA(lpPathName, lpSecurityAttributes);
}

BOOL DeleteFileA(LPCSTR lpFileName) { return plat::RemoveFileOrEmptyFolder(lpFileName) ? TRUE : FALSE; }

BOOL DeleteFileW(LPCSTR lpFileName) { return DeleteFileA(lpFileName); }

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  // Readability is tested first, so an unreadable path gives the error value even if it could be
  // written. Folders get no directory flag here; the find functions report that.
  if (!plat::IsReadable(lpFileName)) return INVALID_FILE_ATTRIBUTES;
  return plat::IsWritable(lpFileName) ? 0 : FILE_ATTRIBUTE_READONLY;
}

DWORD GetFileSize(std::FILE* stream, DWORD* lpFileSizeHigh) {
  if (!stream) return INVALID_FILE_SIZE;
  // Cleared before the stream is touched, so the high part is 0 when a later step fails.
  if (lpFileSizeHigh) *lpFileSizeHigh = 0;
  long pos = std::ftell(stream);
  if (pos < 0 || std::fseek(stream, 0, SEEK_END) != 0) return INVALID_FILE_SIZE;
  long end = std::ftell(stream);
  // The old position is restored before `end` is judged, so a failed size query still leaves the
  // stream where it was.
  if (std::fseek(stream, pos, SEEK_SET) != 0 || end < 0) return INVALID_FILE_SIZE;
  // Widened to 64 bits before the shift, since `long` may have only 32. A 5 GiB file gives high 1
  // and low 1073741824.
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(end) >> 32);
  return static_cast<DWORD>(end);
}

BOOL GetFileTime(LPCSTR lpFileName, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                 LPFILETIME lpLastWriteTime) {
  // With nothing asked for, the result is TRUE without looking at the file, even for a path that
  // does not exist.
  if (!lpCreationTime && !lpLastAccessTime && !lpLastWriteTime) return TRUE;
  plat::FileInfo info;
  if (!plat::GetFileInfo(lpFileName, info)) return FALSE;
  struct {
    LPFILETIME out;
    double seconds;
  } times[] = {{lpCreationTime, info.created}, {lpLastAccessTime, info.accessed},
               {lpLastWriteTime, info.modified}};
  for (auto& t : times) {
    if (!t.out) continue;
    FILETIME universal = SecondsToFileTime1970(t.seconds);
    // Subtracts the zone offset, the reverse of what FileTimeToLocalFileTime does. With an offset
    // of 3600, a file changed at 10:00 universal time is reported as 09:00, and adding the offset
    // gives 10:00 again.
    if (!LocalFileTimeToFileTime(&universal, t.out)) return FALSE;
  }
  return TRUE;
}

BOOL SetFileTime(LPCSTR lpFileName, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime) {
  if (!lpFileName) return FALSE;
  double seconds[2];
  // A null entry stands for a time that was not given; otherwise it points at the converted value
  // in `seconds`.
  const double* times[2] = {nullptr, nullptr};
  const FILETIME* given[2] = {lpLastAccessTime, lpLastWriteTime};
  for (int i = 0; i < 2; ++i) {
    if (!given[i]) continue;
    FILETIME universal;
    // Undoes the shift made by GetFileTime. Both times are converted before the file is touched,
    // so one that cannot be converted leaves the file as it was.
    if (!FileTimeToLocalFileTime(given[i], &universal)) return FALSE;
    seconds[i] = FileTimeToSeconds1970(universal);
    times[i] = &seconds[i];
  }
  bool ok = (!times[0] && !times[1]) || plat::SetFileTimes(lpFileName, times[0], times[1]);
  return ok && !lpCreationTime;
}

DWORD GetFullPathNameA(LPCSTR, DWORD, LPSTR, LPSTR*) { return 0; }

BOOL ReplaceFileA(LPCSTR, LPCSTR, LPCSTR, DWORD, LPVOID, LPVOID) { return 0; }

int SHCreateDirectory(HWND, const unsigned short* pszPath) {
  if (!pszPath) return ERROR_BAD_PATHNAME;
  size_t units = 0;
  while (units < MAX_PATH && pszPath[units] != 0) ++units;
  std::u16string wide(reinterpret_cast<const char16_t*>(pszPath), units);
  std::string path;
  if (units == 0 || !plat::Utf16ToUtf8(wide.data(), wide.size(), path) || path.size() > 2080)
    return ERROR_BAD_PATHNAME;
  // One trailing slash is dropped, since it would otherwise produce an empty last name. The path
  // "/" becomes empty and is refused.
  if (path.back() == '/') path.pop_back();
  if (path.empty()) return ERROR_BAD_PATHNAME;

  // Walk up to the deepest folder that exists, noting the missing names.
  std::vector<std::string> missing;  // deepest first
  // For "/a/b/c" with just "/a" present, this collects "c" and then "b" and leaves `path` as "/a".
  // A relative path whose first folder is missing runs out of slashes and is refused.
  while (!plat::PathExists(path.c_str())) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ERROR_BAD_PATHNAME;
    missing.push_back(path.substr(slash + 1));
    path.erase(slash);
    // The walk stops short of the root: when the topmost folder is missing too, the call fails
    // before anything has been made.
    if (path.empty()) return ERROR_BAD_PATHNAME;
  }
  // The deepest existing entry may be a plain file, in which no folder can be made.
  if (!plat::IsFolder(path.c_str())) return ERROR_BAD_PATHNAME;
  if (missing.empty()) return ERROR_ALREADY_EXISTS;
  // Runs backwards, because the names were collected deepest first and a parent must exist before
  // its child. Folders made before a failure stay in place.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (it->empty()) return ERROR_BAD_PATHNAME;  // "a//b": an empty name
    path += '/';
    path += *it;
    if (!plat::MakeFolder(path.c_str())) return ERROR_BAD_PATHNAME;
  }
  return ERROR_SUCCESS;
}

BOOL SHGetSpecialFolderPathA(HWND, LPSTR pszPath, int csidl, BOOL fCreate) {
  if (!pszPath || csidl != CSIDL_FONTS) return FALSE;
  std::string folder = plat::FontsFolder(fCreate != 0);
  return !folder.empty() && CopyIfFits(folder, pszPath, MAX_PATH);
}

DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer) {
  if (!lpBuffer || nBufferLength == 0) return 0;
  // Emptied first, so every later failure leaves an empty string. The returned length leaves out
  // the terminator: a folder of 20 characters needs 21 bytes and returns 20.
  lpBuffer[0] = '\0';
  std::string folder = plat::TemporaryFolder(true);
  if (folder.empty() || !CopyIfFits(folder, lpBuffer, nBufferLength)) return 0;
  return static_cast<DWORD>(folder.size());
}

UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
  return MakeTempName(lpPathName, lpPrefixString, uUnique, nullptr, g_tempCounter, lpTempFileName);
}

UINT GetTempFileNameExt(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPCSTR lpExtension,
                        LPSTR lpTempFileName) {
  // A null extension becomes an empty one, because null would tell MakeTempName to leave out the
  // dot. The name then ends in '.'.
  return MakeTempName(lpPathName, lpPrefixString, uUnique, lpExtension ? lpExtension : "",
                      g_tempExtCounter, lpTempFileName);
}

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA lpbi) {
  plat::FolderChoiceRequest request;
  // The dialog names its client by the last component of the application's path: "/x/Demo" gives
  // "Demo". If the path cannot be had, clientName is left unset.
  char title[MAX_PATH] = "";
  if (GetModuleFileName(nullptr, title, sizeof title) > 0) {
    const char* name = std::strrchr(title, '/');
    request.clientName = name ? name + 1 : title;
  }
  if (lpbi && lpbi->lpszTitle)
    plat::ToUtf8WithFallback(lpbi->lpszTitle, std::strlen(lpbi->lpszTitle), request.message);
  std::string folder;
  // A path that would not fit in MAX_PATH bytes with its terminator is answered like a cancelled
  // dialog.
  if (!plat::ChooseFolder(request, folder) || folder.empty() || folder.size() >= MAX_PATH) return nullptr;
  // The item list is really a plain character array holding the path. It must come from new[], to
  // match the delete[] in CoTaskMemFree.
  char* block = new char[MAX_PATH]();
  std::memcpy(block, folder.c_str(), folder.size() + 1);
  return reinterpret_cast<LPITEMIDLIST>(block);
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath) {
  if (!pidl || !pszPath) return FALSE;
  const char* path = reinterpret_cast<const char*>(pidl);
  // At most 259 bytes are copied, leaving room for the terminator; the output buffer must hold
  // MAX_PATH bytes.
  size_t n = BoundedLength(path, MAX_PATH - 1);
  std::memcpy(pszPath, path, n);
  pszPath[n] = '\0';
  return TRUE;
}

// Fits just blocks made as character arrays, as SHBrowseForFolderA makes them. Null is allowed,
// since delete[] ignores it.
void CoTaskMemFree(LPVOID pv) { delete[] static_cast<char*>(pv); }

BOOL FindFileMatches(LPCSTR lpszName, LPCSTR lpszPattern) {
  if (!lpszName || !lpszPattern) return FALSE;
  if (std::strcmp(lpszName, ".") == 0 || std::strcmp(lpszName, "..") == 0) return FALSE;
  const char* n = lpszName;
  const char* p = lpszPattern;
  while (*n) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return TRUE;  // a trailing run matches the rest
      // Try the rest of the pattern from each place where its next character
      // occurs, earliest first.
      for (; *n; ++n) {
        // For "notes.txt" and "*.txt", `p` stands at '.', so `n` moves on to ".txt" before the
        // recursive call compares the rest. If a later part fails, the next occurrence is tried.
        if ((*p == '?' || *n == *p) && FindFileMatches(n, p)) return TRUE;
      }
      return FALSE;
    }
    if (*p != '?' && *p != *n) return FALSE;
    ++n;
    ++p;
  }
  while (*p == '*') ++p;
  // The name is used up, so what remains of the pattern may be stars alone: "ab" matches "ab*" but
  // not "ab?".
  return *p == '\0';
}

HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!lpFileName) return INVALID_HANDLE_VALUE;
  const char* slash = std::strrchr(lpFileName, '/');
  if (!slash) return INVALID_HANDLE_VALUE;
  FindFileStruct* find = new FindFileStruct;
  find->folder.assign(lpFileName, static_cast<size_t>(slash - lpFileName + 1));
  const char* mask = slash + 1;
  std::vector<std::string> names;
  if (!plat::ListFolder(find->folder.c_str(), names)) {
    delete find;
    return INVALID_HANDLE_VALUE;
  }
  for (std::string& name : names)
    if (FindFileMatches(name.c_str(), mask)) find->names.push_back(std::move(name));
  // The first record is filled by the same code as later ones. With no match, or a null record,
  // that call fails and the state is freed, so the caller has no handle to close.
  if (!FindNextFile(find, lpFindFileData)) {
    delete find;
    return INVALID_HANDLE_VALUE;
  }
  return find;
}

BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  FindFileStruct* find = FindStruct(hFindFile);
  if (!find || !lpFindFileData || find->next >= find->names.size()) return FALSE;
  const std::string& name = find->names[find->next];
  std::string path = find->folder + name;
  plat::FileInfo info;
  if (!plat::GetFileInfo(path.c_str(), info)) return FALSE;

  WIN32_FIND_DATAA& data = *lpFindFileData;
  // The flags add up: a hidden folder that the user cannot write gets 0x10 + 0x02 + 0x01 = 0x13.
  data.dwFileAttributes = info.isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  if (info.hidden) data.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
  if (!info.userWritable) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  // The times take the form GetFileTime gives them, so that CTime and the
  // calendar conversions read every file time alike.
  FILETIME created = SecondsToFileTime1970(info.created);
  FILETIME accessed = SecondsToFileTime1970(info.accessed);
  FILETIME modified = SecondsToFileTime1970(info.modified);
  if (!LocalFileTimeToFileTime(&created, &data.ftCreationTime) ||
      !LocalFileTimeToFileTime(&accessed, &data.ftLastAccessTime) ||
      !LocalFileTimeToFileTime(&modified, &data.ftLastWriteTime))
    return FALSE;
  data.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(info.size);
  data.dwReserved0 = 0;
  data.dwReserved1 = 0;
  size_t n = name.size() < MAX_PATH - 1 ? name.size() : MAX_PATH - 1;
  std::memcpy(data.cFileName, name.data(), n);
  data.cFileName[n] = '\0';
  data.cAlternateFileName[0] = '\0';
  // The position moves only after the record is complete. `name` refers into the list, which stays
  // unchanged throughout.
  ++find->next;
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  FindFileStruct* find = FindStruct(hFindFile);
  if (!find) return FALSE;
  delete find;
  return TRUE;
}

DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  if (hModule != nullptr || !lpFilename) return 0;
  std::string path = plat::ApplicationPath();
  if (path.empty() || !CopyIfFits(path, lpFilename, nSize)) return 0;
  return static_cast<DWORD>(path.size());
}

BOOL AfxFullPath(LPSTR lpszPathOut, LPCSTR lpszFileIn) {
  if (!lpszPathOut || !lpszFileIn) return FALSE;
  if (lpszFileIn[0] == '/') {
    // An absolute path stands as it is, cut to the buffer.
    size_t n = BoundedLength(lpszFileIn, MAX_PATH - 1);
    // memmove allows both arguments to be the same buffer, so a path can be completed in place.
    std::memmove(lpszPathOut, lpszFileIn, n);
    lpszPathOut[n] = '\0';
    return TRUE;
  }
  char app[MAX_PATH];
  if (GetModuleFileName(nullptr, app, MAX_PATH) == 0) return FALSE;
  char* slash = std::strrchr(app, '/');
  if (!slash) return FALSE;
  // Cuts after the last slash, keeping it as the separator: "/x/bin/app" and "data/a.txt" give
  // "/x/bin/data/a.txt". Unlike an absolute path, a result that is too long fails instead of being
  // cut.
  slash[1] = '\0';
  std::string full = std::string(app) + lpszFileIn;
  return CopyIfFits(full, lpszPathOut, MAX_PATH) ? TRUE : FALSE;
}

UINT AfxGetFileTitle(LPCSTR lpszPathName, LPSTR lpszTitle, UINT nMax) {
  if (!lpszPathName || !lpszTitle || nMax == 0) return 0;
  std::string title(lpszPathName);
  std::string::size_type dot = title.rfind('.');
  if (dot != std::string::npos) title.erase(dot);
  std::string::size_type slash = title.rfind('/');
  if (slash != std::string::npos) title.erase(0, slash + 1);
  // nMax is not 0 here, so the subtraction cannot wrap. With nMax 5, the title "report" is cut to
  // "repo"; the result is 0 in either case.
  size_t n = title.size() < nMax - 1 ? title.size() : nMax - 1;
  std::memcpy(lpszTitle, title.data(), n);
  lpszTitle[n] = '\0';
  return 0;
}

BOOL AfxComparePath(LPCSTR lpszPath1, LPCSTR lpszPath2) {
  if (!lpszPath1 || !lpszPath2) return FALSE;
  for (;; ++lpszPath1, ++lpszPath2) {
    // The cast is needed because tolower is undefined for negative values, which bytes above 127
    // can have as plain char. Paths of different length differ at the shorter one's terminator.
    int a = std::tolower(static_cast<unsigned char>(*lpszPath1));
    int b = std::tolower(static_cast<unsigned char>(*lpszPath2));
    if (a != b) return FALSE;
    if (a == 0) return TRUE;
  }
}

LPSTR PathFindExtension(LPCSTR pszPath) {
  if (!pszPath) return nullptr;
  const char* dot = std::strrchr(pszPath, '.');
  // The result points into the caller's own text, so it lasts as long as that text and may be
  // written through only if the text is writable.
  return const_cast<LPSTR>(dot ? dot : pszPath + std::strlen(pszPath));
}

BOOL PathRemoveFileSpec(LPSTR pszPath) {
  if (!pszPath) return FALSE;
  // "/x/y" becomes "/x", while "/x" becomes an empty string, since its one slash is also its first
  // character.
  char* slash = std::strrchr(pszPath, '/');
  if (!slash) return FALSE;
  *slash = '\0';
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  if (!lpFileTime || !lpLocalFileTime) return FALSE;
  long offset;
  if (!ZoneOffsetAt(*lpFileTime, offset)) return FALSE;
  // Copied before the output is written, so both pointers may name the same record.
  FILETIME in = *lpFileTime;
  int64_t whole = static_cast<int64_t>(in.highSeconds) << 32 | in.lowSeconds;
  // Adding the offset can leave the range of a file time; SetWholeSeconds then clamps. The
  // fraction is carried over unchanged, as zone offsets are whole seconds.
  SetWholeSeconds(*lpLocalFileTime, whole + offset);
  lpLocalFileTime->fraction = in.fraction;
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  if (!lpLocalFileTime || !lpFileTime) return FALSE;
  long offset;
  if (!ZoneOffsetAt(*lpLocalFileTime, offset)) return FALSE;
  FILETIME in = *lpLocalFileTime;
  int64_t whole = static_cast<int64_t>(in.highSeconds) << 32 | in.lowSeconds;
  // The mirror of FileTimeToLocalFileTime. With an offset of 3600, a count of 10000 becomes 6400,
  // and a count of 1800 is clamped to 0.
  SetWholeSeconds(*lpFileTime, whole - offset);
  lpFileTime->fraction = in.fraction;
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (!lpFileTime || !lpSystemTime) return FALSE;
  double seconds = FileTimeSeconds(*lpFileTime);
  double whole = std::floor(seconds);
  std::tm fields;
  if (!plat::LocalCalendar(static_cast<int64_t>(whole - kSeconds1904To1970), fields)) return FALSE;
  // The year field is 16 bits: a later year is refused, never wrapped.
  if (fields.tm_year < -1900 || fields.tm_year > 0xFFFF - 1900) return FALSE;
  lpSystemTime->wYear = static_cast<WORD>(fields.tm_year + 1900);
  lpSystemTime->wMonth = static_cast<WORD>(fields.tm_mon + 1);
  lpSystemTime->wDay = static_cast<WORD>(fields.tm_mday);
  lpSystemTime->wHour = static_cast<WORD>(fields.tm_hour);
  lpSystemTime->wMinute = static_cast<WORD>(fields.tm_min);
  lpSystemTime->wSecond = static_cast<WORD>(fields.tm_sec);
  // Cut, not rounded, so the value stays at 999 or below and never needs a carry into the seconds.
  lpSystemTime->wMilliseconds = static_cast<WORD>((seconds - whole) * 1000.0);
  // The day of the week of the universal date, 1 (Monday) to 7 (Sunday):
  // 1 January 2001 was a Monday.
  int64_t days = static_cast<int64_t>(std::floor((seconds - kSeconds1904To2001) / 86400.0));
  // The remainder of a negative count is negative in C++, so 7 is added before the second
  // remainder. 31 December 2000 is day -1, which gives 6 and then 7, a Sunday.
  lpSystemTime->wDayOfWeek = static_cast<WORD>(((days % 7) + 7) % 7 + 1);
  return TRUE;
}

__time64_t _time64(__time64_t*) { return static_cast<int64_t>(std::time(nullptr)); }

__time64_t _mktime64(std::tm* timeptr) {
  if (!timeptr) return -1;
  return plat::LocalCalendarToSeconds(*timeptr);
}

std::tm* _localtime64(const __time64_t* timer) {
  // Separate from the record in _gmtime64, so a local and a universal result can be held side by
  // side on one thread.
  static thread_local std::tm fields;
  if (!timer || !plat::LocalCalendar(*timer, fields)) return nullptr;
  return &fields;
}

std::tm* _gmtime64(const __time64_t* timer) {
  static thread_local std::tm fields;
  if (!timer || !plat::UniversalCalendar(*timer, fields)) return nullptr;
  return &fields;
}

char* _ctime64(const __time64_t* timer) {
  static thread_local char text[64];  // room for any year an int holds
  // Goes through _localtime64, so this call also overwrites the record that function returned
  // earlier on the same thread.
  std::tm* fields = _localtime64(timer);
  if (!fields || std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", fields) == 0) return nullptr;
  return text;
}
