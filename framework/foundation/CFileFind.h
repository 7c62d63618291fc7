// CFileFind: the files of a folder that match a wildcard pattern
// ("/folder/*.qvf"). FindFile starts the search; each FindNextFile makes the
// next file current and tells whether another one follows, so the first file
// is current after the first FindNextFile.
#pragma once

#include "framework/foundation/CObject.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/CTime.h"
#include "framework/foundation/Win32Files.h"
#include "framework/foundation/WinTypes.h"

class CFileFind : public CObject {
  DECLARE_DYNAMIC(CFileFind)
 public:
  CFileFind();
  ~CFileFind() override;

  // A null pattern means "*.*". FALSE when nothing matches or the pattern is
  // longer than 259 bytes.
  virtual BOOL FindFile(LPCSTR pstrName = nullptr, DWORD dwUnused = 0);
  // Makes the next file current; TRUE when a further file follows it.
  virtual BOOL FindNextFile();

  CString GetFileName() const;
  CString GetFilePath() const;
  CString GetFileURL() const;
  CString GetRoot() const;
  CString GetFileTitle() const;  // the empty text
  uint64_t GetLength() const;    // 0

  BOOL IsDirectory() const;
  BOOL IsDots() const;
  BOOL MatchesMask(DWORD dwMask) const;

  BOOL GetCreationTime(FILETIME* pTimeStamp) const;
  BOOL GetLastAccessTime(FILETIME* pTimeStamp) const;
  BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
  BOOL GetCreationTime(CTime& refTime) const;
  BOOL GetLastAccessTime(CTime& refTime) const;
  BOOL GetLastWriteTime(CTime& refTime) const;

  void Close();

 protected:
  virtual void CloseContext();  // ends the search

  WIN32_FIND_DATAA* m_pFound;
  WIN32_FIND_DATAA* m_pNextFound;
  HANDLE m_hSearch;
  CString m_strFolder;
  char m_chSeparator;
};
