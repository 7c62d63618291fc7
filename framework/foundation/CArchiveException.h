// Archive errors: a cause code and the file's name. The messages are the
// string-table entries 61872 + cause, with the file name (or string 61446
// when there is none) in place of %1.
#pragma once

#include "framework/foundation/CException.h"
#include "framework/foundation/CString.h"

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum {
    none = 0,
    genericException = 1,  // a class read from an archive that stores
    readOnly = 2,          // writing to an archive that loads
    endOfFile = 3,
    writeOnly = 4,         // reading from an archive that stores
    badIndex = 5,          // object or class tag out of range, or too many objects
    badClass = 6,          // a class that cannot be loaded or is not the one asked for
    badSchema = 7,
  };

  explicit CArchiveException(int cause = none, LPCSTR lpszArchiveName = nullptr);

  // The message of the cause with the file name; *pnHelpContext = the
  // message's string identifier. FALSE for a null buffer or when the message
  // cannot be built.
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

  int m_nCause;
  CString m_strPath;
};

[[noreturn]] void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName = nullptr);
