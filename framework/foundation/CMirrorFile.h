// CMirrorFile: safe saving. A file opened for creation over an existing file
// is written as a mirror beside it; Close puts the mirror in the file's place
// in one atomic step, Abort throws the mirror away. The existing file stays
// untouched until the mirror is complete and on the disk, and stays intact
// when the swap fails.
#pragma once

#include "framework/foundation/CFile.h"

class CMirrorFile : public CFile {
  DECLARE_DYNAMIC(CMirrorFile)
 public:
  CMirrorFile() = default;
  // A mirror still open is thrown away: the existing file stays as it was.
  ~CMirrorFile() override;

  // With modeCreate over an existing file, and when its volume has room for
  // twice the file, writes to a new temporary file in the same folder;
  // otherwise opens the file itself.
  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  // Closes and, with a mirror, forces it to the disk and renames it over the
  // file (keeping the file's permissions). Throws CFileException when the
  // mirror cannot be completed or swapped in; the mirror is then removed and
  // the existing file is left as it was.
  void Close() override;
  // Closes and removes the mirror; reports nothing.
  void Abort() override;

  CString m_strTempPath;  // the mirror being written; empty when none
};
