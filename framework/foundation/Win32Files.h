// The Win32 file-system functions: folders and files, temporary names,
// enumeration with wildcards, attributes, sizes and times of files, special
// folders, paths, and the file-time and calendar conversions.
//
// Paths are 8-bit (UTF-8) POSIX paths with '/' separators; fixed buffers hold
// MAX_PATH bytes (259 characters and the terminator). Failures are reported
// by the Win32 results (FALSE, 0, -1); nothing is thrown or shown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "framework/foundation/WinTypes.h"

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100

#define CSIDL_FONTS 0x0014

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_ALREADY_EXISTS
#define ERROR_ALREADY_EXISTS 183L
#endif

// A file time: seconds since 1 January 1904 UTC as a 48-bit count (high and
// low parts) and a fraction in 1/65535 of a second. Taken as a number of
// seconds it is highSeconds * 2^32 + lowSeconds + fraction / 65535. The two
// 16-bit fields come first so that the record is 8 bytes without packing.
typedef struct _FILETIME {
  WORD highSeconds;
  WORD fraction;
  DWORD lowSeconds;
} FILETIME, *PFILETIME, *LPFILETIME;
static_assert(sizeof(FILETIME) == 8, "a file time is 8 bytes");

typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1..12
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAA LPWIN32_FIND_DATA;

struct _SECURITY_ATTRIBUTES;
typedef _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// Conversions between file times and seconds since 1970 UTC.
double FileTimeToSeconds1970(const FILETIME& ft);
FILETIME SecondsToFileTime1970(double seconds);

// Files and folders.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL CreateDirectoryW(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// Deletes a file, or an empty folder.
BOOL DeleteFileA(LPCSTR lpFileName);
BOOL DeleteFileW(LPCSTR lpFileName);
// -1 for a path that cannot be read; FILE_ATTRIBUTE_READONLY when it cannot
// be written; 0 otherwise.
DWORD GetFileAttributesA(LPCSTR lpFileName);
// The stream's size: the low 32 bits, the high ones in *lpFileSizeHigh; -1 on
// failure. The stream's position is kept.
DWORD GetFileSize(std::FILE* stream, DWORD* lpFileSizeHigh);
// Creation, last-access and last-write times of the file, each in the form
// that FileTimeToLocalFileTime turns back into universal time.
BOOL GetFileTime(LPCSTR lpFileName, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                 LPFILETIME lpLastWriteTime);
// Sets the last-access and last-write times that are given (in the form
// GetFileTime gives them). The creation time cannot be set on the file
// systems here (the system fixes it when the file is made): when one is
// given the result is FALSE, the other times being set all the same. FALSE
// also when a given time cannot be set.
BOOL SetFileTime(LPCSTR lpFileName, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime);
DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);  // 0
BOOL ReplaceFileA(LPCSTR lpReplacedFileName, LPCSTR lpReplacementFileName, LPCSTR lpBackupFileName,
                  DWORD dwReplaceFlags, LPVOID lpExclude, LPVOID lpReserved);  // 0, no effect

// Creates a folder and every missing folder above it: ERROR_SUCCESS,
// ERROR_ALREADY_EXISTS when it existed, ERROR_BAD_PATHNAME otherwise. The
// path is UTF-16.
int SHCreateDirectory(HWND hwnd, const unsigned short* pszPath);
// Only CSIDL_FONTS is known: the user's fonts folder.
BOOL SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL fCreate);
// The temporary folder (made when missing) copied into the buffer; its
// length, or 0 when it cannot be had or does not fit.
DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer);

// A new temporary name "folder/prefixN_R" (N a process-wide counter, R a
// pseudo-random number from the seed). With uUnique 0 the file is created,
// empty and readable only by the user, in a way that never touches an
// existing file: on a clash the next name is tried. With a non-zero uUnique
// only the name is made, one that no file has. 1 on success, 0 (and an empty
// name) when no file can be created in the folder.
UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
// The same with ".extension" at the end, and a counter of its own.
UINT GetTempFileNameExt(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPCSTR lpExtension,
                        LPSTR lpTempFileName);

// The choose-folder dialog.
typedef struct _ITEMIDLIST ITEMIDLIST, *LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef int (*BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);
typedef struct _browseinfoA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;
  LPSTR pszDisplayName;
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
} BROWSEINFOA, *LPBROWSEINFOA;
typedef BROWSEINFOA BROWSEINFO;
// A new block holding the chosen folder's path (at most 259 characters), or
// null when the user cancelled. Free it with CoTaskMemFree.
LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA lpbi);
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath);
void CoTaskMemFree(LPVOID pv);

// Enumeration. The times of the find data have the form GetFileTime gives.
// The pattern is a folder path ending in '/' followed by a
// wildcard mask ('?' one character, '*' any sequence, case-sensitive); "."
// and ".." never match. INVALID_HANDLE_VALUE when nothing matches.
HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);
BOOL FindFileMatches(LPCSTR lpszName, LPCSTR lpszPattern);

// Paths.
// Module 0 only: the path of the running application; its length, 0 on
// failure or when it does not fit.
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
// An absolute path is copied; any other is taken from the application's
// folder. lpszPathOut holds MAX_PATH bytes; FALSE when the application's
// folder cannot be had or the result does not fit.
BOOL AfxFullPath(LPSTR lpszPathOut, LPCSTR lpszFileIn);
// The file name without its folder and extension, copied into at most nMax
// bytes with the terminator (cut when longer); 0.
UINT AfxGetFileTitle(LPCSTR lpszPathName, LPSTR lpszTitle, UINT nMax);
// TRUE when the paths are equal ignoring case.
BOOL AfxComparePath(LPCSTR lpszPath1, LPCSTR lpszPath2);
// The last '.' of the path (folders included), or its end when there is none.
LPSTR PathFindExtension(LPCSTR pszPath);
// Ends the path at its last '/'; TRUE when something was removed.
BOOL PathRemoveFileSpec(LPSTR pszPath);

// Time conversions. FALSE for a null argument or when the time zone cannot
// be had.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
// The calendar fields of the time in the local zone; the day of the week
// counts 1 (Monday) to 7 (Sunday). FALSE for a year beyond the 16-bit field.
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);

// Seconds since 1970 in 64 bits: the current time, the time of local
// calendar fields (-1 when they name no time), and the fields of a count
// (null when its year does not fit the record). The returned records belong
// to the calling thread and are overwritten by its next call.
typedef int64_t __time64_t;
__time64_t _time64(__time64_t* timer);
__time64_t _mktime64(std::tm* timeptr);
std::tm* _localtime64(const __time64_t* timer);
std::tm* _gmtime64(const __time64_t* timer);
char* _ctime64(const __time64_t* timer);
