/*
 * Throws archive errors as heap-allocated exceptions and turns a cause into message text for a
 * caller's buffer, with an exception raised while the text is being built ending as a FALSE
 * result.
 */
#include "framework/foundation/CArchiveException.h"

#include <cstring>

#include "framework/foundation/AfxMessageBox.h"

IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {
const UINT kIdUnnamedFile = 61446;
const UINT kIdFirstArchiveMessage = 61872;
}  // namespace

CArchiveException::CArchiveException(int cause, LPCSTR lpszArchiveName)
    : m_nCause(cause), m_strPath(lpszArchiveName) {}

BOOL CArchiveException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (!lpszError) return FALSE;
  // Set before the text is built, so the identifier is filled in even when building fails: cause 3
  // gives 61875.
  if (pnHelpContext) *pnHelpContext = kIdFirstArchiveMessage + m_nCause;
  BOOL bResult = FALSE;
  TRY {
    CString strFileName = m_strPath;
    if (strFileName.IsEmpty()) strFileName.LoadString(kIdUnnamedFile);
    CString strMessage;
    AfxFormatString1(strMessage, kIdFirstArchiveMessage + m_nCause, strFileName);
    if (nMaxError != 0) {
      size_t n = static_cast<size_t>(strMessage.GetLength());
      // The test for 0 above keeps nMaxError - 1 from wrapping around. With nMaxError 10 a longer
      // message is cut to 9 bytes and its terminator goes to index 9.
      if (n > nMaxError - 1) n = nMaxError - 1;
      std::memcpy(lpszError, static_cast<LPCSTR>(strMessage), n);
      lpszError[n] = '\0';
    }
    bResult = TRUE;
  }
  CATCH_ALL(e) {
    bResult = FALSE;
  }
  END_CATCH_ALL
  return bResult;
}

void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}
