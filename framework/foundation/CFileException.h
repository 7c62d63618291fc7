// File errors: a cause code, the operating system's error number and the
// file's name.
#pragma once

#include "framework/foundation/CException.h"
#include "framework/foundation/CString.h"

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  // A null name gives an empty one; blank exceptions are (none, -1, null).
  explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszArchiveName = nullptr);

  // Reports no message: FALSE, the arguments untouched.
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

  // The cause of a Win32 error number.
  static int OsErrorToException(LONG lOsError);
  // The cause of a C library error number (errno).
  static int ErrnoToException(int nErrno);
  // Throws the cause of a Win32 error number; nothing for 0.
  static void ThrowOsError(LONG lOsError, LPCSTR lpszFileName = nullptr);
  // Does nothing.
  static void ThrowErrno(int nErrno, LPCSTR lpszFileName = nullptr);

  int m_nCause;
  LONG m_nOsError;  // the operating system's error number; -1 when none
  CString m_strPath;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);
