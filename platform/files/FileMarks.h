// Files held by a live process, and folders private to the user: what the
// autosave needs so that one running instance never takes another's files.
#pragma once

namespace plat {

// Opens the regular file at `path` (links not followed) and marks it in use
// (an advisory lock that ends with the descriptor, also when the process is
// killed): the descriptor, or -1 when the file is missing, not a plain file,
// or marked by another open descriptor (of this or another process).
int OpenMarkedInUse(const char* path);
// Closes a descriptor of OpenMarkedInUse, which ends its mark.
void CloseMarked(int fd);

// Makes sure `path` is a folder private to this user, creating it (its
// parents as needed) with permissions 0700. An existing folder must be a real
// folder (not a link) owned by this user; its permissions are narrowed to
// 0700. 0, or the error: ENOTDIR for a link or a file, EPERM for a folder
// of another user.
int MakePrivateFolder(const char* path);

}  // namespace plat
