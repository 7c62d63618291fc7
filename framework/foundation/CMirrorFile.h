// CMirrorFile: safe saving. A file opened for creation over an existing file
// is written as a mirror beside it; Close puts the mirror in the file's place
// in one atomic step, Abort throws the mirror away. The existing file stays
// untouched until the mirror is complete and on the disk, and stays intact
// when the mirror cannot be written (a full disk) or swapped in.
//
// A path through symbolic links saves the file they lead to, with the mirror
// in that file's own folder; the links stay. A save that was killed leaves
// its mirror behind, marked as in use only while its process lived: the next
// save of the same file removes it.
//
// The mirror's name is short (a prefix and a number, whatever the length of
// the file's own name or folder). Only where the folder refuses new files
// (no permission, no entry or room left) while the file itself may be
// written is the file written in place: the new contents gather in memory,
// and Close reserves their room on the disk before it overwrites the old
// contents, so that a full disk fails the save and leaves the file as it was.
// (A kill in the middle of such a write can still tear the file.)
//
// A mirror file made to mirror new files too writes a file that does not
// exist yet the same way: under a mirror's name in its folder, renamed to the
// file's name only once complete and on the disk, with the permissions any
// new file of the user gets. A kill or a full disk then leaves no file of
// that name, only a mirror the next save removes.
#pragma once

#include "framework/foundation/CFile.h"

class CMirrorFile : public CFile {
  DECLARE_DYNAMIC(CMirrorFile)
 public:
  CMirrorFile() = default;
  // With true, also a file created anew is written through a mirror.
  explicit CMirrorFile(bool mirrorNewFiles) : m_bMirrorNewFiles(mirrorNewFiles) {}
  // A mirror still open is thrown away: the existing file stays as it was.
  ~CMirrorFile() override;

  // With modeCreate over an existing plain file writes to a new temporary file in
  // the folder of the file (links followed); with modeNoTruncate too, that
  // mirror starts as a copy of the file, positioned at its start. Where the
  // folder refuses new files, in place as described above; any other failure
  // to make the mirror fails the open. A file that does not exist yet is
  // mirrored when the object was made to mirror new files (a folder that
  // refuses new files then fails the open); otherwise, as any file that is
  // not replaced, it is opened itself.
  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  // Closes and, with a mirror, forces it to the disk, gives it the file's
  // permissions and, where the process may, its owner and group (a new
  // file's mirror: the permissions of a new file), and renames
  // it over the file; then forces the folder to the disk. The file's creation
  // time cannot be carried over: the file systems here set it themselves.
  // Throws CFileException when the save cannot be completed; the mirror is
  // then removed and the existing file is left as it was.
  void Close() override;
  // Closes and removes the mirror; reports nothing.
  void Abort() override;

  CString m_strTempPath;  // the mirror being written; empty when none

 private:
  bool m_bMirrorNewFiles = false;  // a file created anew is written through a mirror too
  bool m_bNewFile = false;         // the mirror will become a file that did not exist
  bool m_bInPlace = false;         // the contents gather in memory for the file itself
  CString m_strTarget;      // the file replaced: m_strPath with its links followed
};
