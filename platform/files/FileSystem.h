// Files and folders on the POSIX file system: the catalog facts the
// framework reads (kind, size, dates, access), folder listing, exclusive
// creation, flushing to the disk, free space, and the special folders.
//
// Paths are 8-bit (UTF-8) texts with '/' separators. Dates are seconds since
// 1 January 1970 UTC, with their fraction.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

struct FileInfo {
  bool isFolder = false;
  bool hidden = false;        // the name starts with '.'
  bool userWritable = false;  // the current user may write it
  uint64_t size = 0;          // bytes; 0 for folders
  double created = 0;         // birth time where the file system keeps it, else modification
  double modified = 0;
  double accessed = 0;
};

// The facts of the item at `path` (links followed); false when it does not
// exist or cannot be examined.
bool GetFileInfo(const char* path, FileInfo& info);

bool PathExists(const char* path);
bool IsFolder(const char* path);
bool IsReadable(const char* path);
bool IsWritable(const char* path);

// mkdir with mode 0777 (less the process's mask); false when it fails.
bool MakeFolder(const char* path);

// Removes a file, or else an empty folder; false when neither works.
bool RemoveFileOrEmptyFolder(const char* path);

// The names in a folder in the order the listing gives them, "." and ".."
// included; false when the folder cannot be opened.
bool ListFolder(const char* path, std::vector<std::string>& names);

// Creates an empty file that did not exist before (mode 0600). Returns 0, or
// the error number: EEXIST when a file of that name is already there.
int CreateFileExclusively(const char* path);

// Gives `to` the permission bits of `from`; false when either cannot be
// reached.
bool CopyPermissions(const char* from, const char* to);

// Writes a stream's buffer and forces its file's data to the disk. Returns 0
// or the error number (ENOSPC when the disk is full).
int FlushStreamToDisk(std::FILE* stream);

// Bytes free for the current user on the volume holding `path`; 0 when
// unknown.
uint64_t FreeSpaceOfVolume(const char* path);

// Special folders, without a trailing '/'; empty when they cannot be had.
// With `create` a missing folder is made (with its missing parents).
std::string HomeFolder();                           // $HOME, else the user's entry
std::string TemporaryFolder(bool create);           // $TMPDIR, $TEMP, else /tmp
std::string DocumentsFolder(bool create);           // XDG documents folder, else ~/Documents
std::string FontsFolder(bool create);               // $XDG_DATA_HOME/fonts, else ~/.local/share/fonts

}  // namespace plat
