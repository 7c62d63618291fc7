// CFile: a file of bytes over the C library's buffered streams, and
// CFileStatus, the facts of a file.
//
// Paths are 8-bit texts of at most 259 bytes; a relative path is taken from
// the application's folder. Failures show in the results, except those that
// would lose data: a short write, and a write-back that fails when the file
// is flushed or closed (a full disk), throw a CFileException.
#pragma once

#include <cstdint>
#include <cstdio>

#include "framework/foundation/CObject.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/CTime.h"
#include "framework/foundation/WinTypes.h"

class CFileException;

struct CFileStatus {
  CTime m_timeCreated;
  CTime m_timeModified;
  CTime m_timeAccessed;
  uint64_t m_nSize = 0;
  BYTE m_nAttributes = 0;
  char m_szPath[260] = {};
};

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

  CFile();
  explicit CFile(void* stream);  // wraps an open stream without owning it
  // Opens; on failure throws the CFileException that Open filled.
  CFile(LPCSTR lpszFileName, UINT nOpenFlags);
  ~CFile() override;

  virtual uint64_t GetPosition() const;
  virtual CString GetFileName() const;   // the empty text
  virtual CString GetFileTitle() const;  // the empty text
  virtual CString GetFilePath() const;
  virtual void SetFilePath(LPCSTR lpszNewName);

  // Access (the two low bits): read, write (creates or truncates), read and
  // write (every write goes to the end). With modeCreate: read and write,
  // truncating unless modeNoTruncate is given. Sharing bits are ignored.
  // On failure pError (when given) receives the cause, the C library's error
  // number and the name.
  virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  virtual CFile* Duplicate() const;
  // Returns lOff itself, not the resulting position.
  virtual int64_t Seek(int64_t lOff, UINT nFrom);
  virtual void SetLength(uint64_t dwNewLen);  // does nothing
  virtual uint64_t GetLength() const;
  virtual UINT Read(void* lpBuf, UINT nCount);
  // Throws CFileException (diskFull) when fewer bytes were written.
  virtual void Write(const void* lpBuf, UINT nCount);
  virtual void LockRange(uint64_t dwPos, uint64_t dwCount);    // does nothing
  virtual void UnlockRange(uint64_t dwPos, uint64_t dwCount);  // does nothing
  // Closes without reporting anything.
  virtual void Abort();
  // Writes the stream's buffer out; throws CFileException when that fails.
  virtual void Flush();
  // Closes; throws CFileException when buffered data could not be written
  // (the file is closed all the same).
  virtual void Close();
  virtual UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void** ppBufStart = nullptr,
                            void** ppBufMax = nullptr);  // 0: no direct buffering
  // Reads n bytes and stores them in reverse order.
  virtual UINT ReverseRead(void* lpBuf, UINT nCount);
  // Writes the bytes in reverse order.
  virtual void ReverseWrite(void* lpBuf, UINT nCount);

  static void ReverseBuffer(const void* src, void* dst, UINT nCount);
  static void Rename(LPCSTR lpszOldName, LPCSTR lpszNewName);
  static void Remove(LPCSTR lpszFileName);
  // Full path, attributes (masked with 0x7F) and size of a file; the times
  // are not filled. FALSE when it cannot be found.
  static BOOL GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus);
  static void SetStatus(LPCSTR lpszFileName, const CFileStatus& status);  // does nothing
  // Times, size and attributes of the open file; TRUE with only the path for
  // a closed file.
  BOOL GetStatus(CFileStatus& rStatus) const;

  std::FILE* m_pStream;
  BOOL m_bCloseOnDestroy;
  CString m_strPath;

 protected:
  // Closes the stream and reports whether everything buffered reached the
  // file: 0, or the C library's error number.
  int CloseStream();
};
