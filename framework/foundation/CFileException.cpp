/*
 * Reduces system error numbers to a small set of file causes and throws them as heap exceptions.
 * Win32 numbers and errno values need separate tables because the same number can mean different
 * things: Win32 error 5 is accessDenied, while EIO, which is 5 on Linux, is hardIO. The exception
 * keeps the original number beside the cause, so detail lost in the mapping can still be read.
 */
#include "framework/foundation/CFileException.h"

#include <cerrno>

IMPLEMENT_DYNAMIC(CFileException, CException)

CFileException::CFileException(int cause, LONG lOsError, LPCSTR lpszArchiveName)
    : m_nCause(cause), m_nOsError(lOsError), m_strPath(lpszArchiveName) {}

// FALSE makes ReportError fall back to the caller's nMessageID, or show nothing when that is 0.
BOOL CFileException::GetErrorMessage(LPSTR, UINT, UINT*) { return FALSE; }

// Many numbers share one cause, and a number without a case becomes genericException, so the
// result alone cannot be turned back into the error.
int CFileException::OsErrorToException(LONG lOsError) {
  switch (lOsError) {
    case 0:
      return none;
    case 2: case 6: case 18: case 107:
      return fileNotFound;
    case 3: case 15: case 17: case 34: case 52: case 53: case 55: case 67: case 70: case 85:
    case 111: case 123: case 124: case 125: case 144: case 154: case 161: case 206: case 208:
    case 267:
      return badPath;
    case 4: case 36: case 68: case 113:
      return tooManyOpenFiles;
    case 5: case 12: case 19: case 29: case 54: case 58: case 64: case 65: case 71: case 80:
    case 82: case 86: case 170: case 183: case 999:
      return accessDenied;
    case 11: case 26: case 60: case 66: case 114: case 182: case 191: case 193:
      return invalidFile;
    case 16: case 145:
      return removeCurrentDir;
    case 62:
      return directoryFull;
    case 24: case 25: case 27: case 30: case 131: case 132:
      return badSeek;
    case 20: case 21: case 22: case 23: case 57: case 59: case 88: case 117: case 995: case 996:
    case 997:
      return hardIO;
    case 32:
      return sharingViolation;
    case 33: case 108: case 167:
      return lockViolation;
    case 39: case 112:
      return diskFull;
    case 38:
      return endOfFile;
    default:
      return genericException;
  }
}

// Has no case for 0, which gives genericException and not none; callers must test for success
// first, as CFile::Close does.
int CFileException::ErrnoToException(int nErrno) {
  switch (nErrno) {
    case EPERM: case EACCES:
      return accessDenied;
    case ENOENT: case ENFILE:
      return fileNotFound;
    case EIO: case EINVAL:
      return hardIO;
    case EBADF:
      return invalidFile;
    case EAGAIN:
      return sharingViolation;
    case EMFILE:
      return tooManyOpenFiles;
    case ENOSPC:
      return diskFull;
    default:
      return genericException;
  }
}

void CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName) {
  // Returns normally for 0, so a result code can be passed without testing it first.
  if (lOsError != 0) AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void CFileException::ThrowErrno(int, LPCSTR) {}

void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}
