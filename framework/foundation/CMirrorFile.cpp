#include "framework/foundation/CMirrorFile.h"

#include <cerrno>
#include <cstring>

#include "framework/foundation/CFileException.h"
#include "framework/foundation/Win32Files.h"
#include "platform/files/FileSystem.h"

IMPLEMENT_DYNAMIC(CMirrorFile, CFile)

namespace {
// Mirrors are hidden files beside the document.
const char kMirrorPrefix[] = ".orkenna-save-";
}  // namespace

CMirrorFile::~CMirrorFile() {
  if (!m_strTempPath.IsEmpty()) Abort();
}

BOOL CMirrorFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_strTempPath.Empty();

  CFileStatus status;
  if ((nOpenFlags & modeCreate) && CFile::GetStatus(lpszFileName, status)) {
    uint64_t freeBytes = plat::FreeSpaceOfVolume(status.m_szPath);
    if (freeBytes > 2 * status.m_nSize) {
      char szFolder[MAX_PATH];
      std::strcpy(szFolder, status.m_szPath);
      char* slash = std::strrchr(szFolder, '/');
      if (slash) {
        *(slash == szFolder ? slash + 1 : slash) = '\0';
        char szTemp[MAX_PATH];
        if (GetTempFileNameA(szFolder, kMirrorPrefix, 0, szTemp)) m_strTempPath = szTemp;
      }
    }
  }

  if (!m_strTempPath.IsEmpty()) {
    if (CFile::Open(m_strTempPath, nOpenFlags, pError)) {
      m_strPath = status.m_szPath;  // the file the mirror will replace
      return TRUE;
    }
    // The empty file that reserved the name must not be left behind.
    CFile::Remove(m_strTempPath);
    m_strTempPath.Empty();
  }
  return CFile::Open(lpszFileName, nOpenFlags, pError);
}

void CMirrorFile::Close() {
  if (m_strTempPath.IsEmpty()) {
    CFile::Close();
    return;
  }
  CString strName = m_strPath;
  CString strTemp = m_strTempPath;

  // Everything written must be on the disk before the mirror replaces the
  // file, or a crash right after the rename could leave neither version.
  int err = m_pStream ? plat::FlushStreamToDisk(m_pStream) : 0;
  int closeErr = CloseStream();
  m_strPath.Empty();
  m_strTempPath.Empty();
  if (err == 0) err = closeErr;
  if (err == 0) {
    plat::CopyPermissions(strName, strTemp);
    errno = 0;
    if (std::rename(strTemp, strName) == 0) return;
    err = errno ? errno : EIO;
  }
  CFile::Remove(strTemp);
  AfxThrowFileException(CFileException::ErrnoToException(err), err, strName);
}

void CMirrorFile::Abort() {
  CFile::Abort();
  if (!m_strTempPath.IsEmpty()) {
    CFile::Remove(m_strTempPath);
    m_strTempPath.Empty();
  }
}
