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
// A plain file (links followed): not a folder, device, pipe or socket.
bool IsRegularFile(const char* path);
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

// Gives the file the permission bits any new file of the user gets (read and
// write for all, less the process's file creation mask); false when it
// cannot be reached.
bool GiveNewFilePermissions(const char* path);

// Gives `to` the owner and group of `from` where the process may (the
// superuser always, others only their own groups); false when not.
bool CopyOwnership(const char* from, const char* to);

// Sets the last-access and last-modification times (seconds since 1970, with
// their fraction) of the item at `path`; a null time stays as it is. False
// when the times cannot be set. The creation (birth) time cannot be set on
// the file systems here: the system sets it when the file is made.
bool SetFileTimes(const char* path, const double* accessed, const double* modified);

// The path of the file itself: symbolic links followed, "." and ".."
// removed. Empty when the path does not lead to an existing item.
std::string ResolvedPath(const char* path);

// Writes a stream's buffer and forces its file's data to the disk. Returns 0
// or the error number (ENOSPC when the disk is full).
int FlushStreamToDisk(std::FILE* stream);

// Forces the data of an open file to the disk: 0 or the error number.
int SyncFile(int fd);

// Reads `count` pieces of `pieceSize` bytes that follow one another in an
// open file from `offset` on, piece i into pieces[i], wherever each lies in
// memory: the bytes go straight to their places in a few system calls, and
// the file's position does not move. False when the file ends before the
// last byte or a read fails.
bool ReadPiecesAt(int fd, uint64_t offset, size_t pieceSize, void* const* pieces, size_t count);

// Forces a folder's entries to the disk, so that a file created, renamed or
// removed in it stays so after a power loss: 0 or the error number.
int SyncFolder(const char* folder);

// Test seam: called after every forced write to the disk (FlushStreamToDisk,
// SyncFile, SyncFolder) with whether it was a folder's and, for folders, the
// folder's path (empty for files). Null removes the observer. Returns the
// previous one.
typedef void (*DiskSyncObserver)(bool folder, const char* path);
DiskSyncObserver SetDiskSyncObserver(DiskSyncObserver observer);

// Marks an open file as being written by this process, for as long as the
// stream stays open (an advisory lock that ends with the process, also when
// it is killed). False when another open stream holds the mark.
bool MarkFileInUse(std::FILE* stream);
// The same for an open file descriptor.
bool MarkFileInUse(int fd);

// Removes the regular files in `folder` whose names begin with `prefix` and
// that no stream marks as in use (see MarkFileInUse): what saves that were
// killed left behind. Returns how many were removed.
int RemoveUnusedFiles(const char* folder, const char* prefix);

// A stream open for reading and writing whose bytes live in memory; they go
// when the stream is closed. Null when it cannot be made.
std::FILE* OpenMemoryStream();

// Puts the whole contents of `source` (from its start) into the existing
// file at `path` in place, for when no new file can be made beside it: the
// room for the new contents is reserved first, so that a full disk refuses
// the write before the old contents are touched (the file then stays as it
// was). The file is forced to the disk. Returns 0 or the error number.
int WriteStreamInPlace(std::FILE* source, const char* path);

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
