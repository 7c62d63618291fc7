#include "framework/foundation/CMirrorFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/foundation/CFileException.h"
#include "framework/foundation/Win32Files.h"
#include "platform/files/FileSystem.h"

IMPLEMENT_DYNAMIC(CMirrorFile, CFile)

namespace {

// Mirrors are hidden files beside the document, named after it: the prefix
// and a hash of the document's name, so that a later save of the same file
// finds the mirrors of killed saves.
std::string MirrorPrefix(const std::string& name) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, ".orkenna-save-%08x-", hash);
  return prefix;
}

std::string FolderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CMirrorFile::~CMirrorFile() {
  if (!m_strTempPath.IsEmpty() || m_bInPlace) Abort();
}

BOOL CMirrorFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_strTempPath.Empty();
  m_strTarget.Empty();
  m_bInPlace = false;

  CFileStatus status;
  if (!(nOpenFlags & modeCreate) || !CFile::GetStatus(lpszFileName, status))
    return CFile::Open(lpszFileName, nOpenFlags, pError);

  // The file that will be replaced: the one the links lead to.
  std::string target = plat::ResolvedPath(status.m_szPath);
  if (target.empty() || target.size() >= MAX_PATH) target = status.m_szPath;
  const std::string folder = FolderOf(target);
  const std::string prefix = MirrorPrefix(NameOf(target));
  plat::RemoveUnusedFiles(folder.c_str(), prefix.c_str());

  char szTemp[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), prefix.c_str(), 0, szTemp)) {
    m_strTempPath = szTemp;
    if (CFile::Open(m_strTempPath, nOpenFlags, pError)) {
      plat::MarkFileInUse(m_pStream);
      m_strPath = status.m_szPath;  // the file the mirror will replace
      m_strTarget = target.c_str();
      // The creation time of the file would carry over here; the file
      // systems here cannot set one (SetFileTime says so and sets nothing).
      FILETIME created;
      if (GetFileTime(target.c_str(), &created, nullptr, nullptr))
        SetFileTime(m_strTempPath, &created, nullptr, nullptr);
      return TRUE;
    }
    // The empty file that reserved the name must not be left behind.
    CFile::Remove(m_strTempPath);
    m_strTempPath.Empty();
    return FALSE;
  }

  // No new file beside it. Writing in place is safe only where the old
  // contents can wait until the new ones have their room: not when they are
  // to be kept and appended to (that opens the file itself).
  if ((nOpenFlags & modeNoTruncate) || !plat::IsWritable(target.c_str()))
    return CFile::Open(target.c_str(), nOpenFlags, pError);
  m_pStream = plat::OpenMemoryStream();
  if (!m_pStream) return CFile::Open(target.c_str(), nOpenFlags, pError);
  m_bCloseOnDestroy = TRUE;
  m_bInPlace = true;
  m_strPath = status.m_szPath;
  m_strTarget = target.c_str();
  return TRUE;
}

void CMirrorFile::Close() {
  if (m_bInPlace) {
    CString strName = m_strPath;
    int err = m_pStream ? plat::WriteStreamInPlace(m_pStream, m_strTarget) : EBADF;
    CloseStream();
    m_strPath.Empty();
    m_strTarget.Empty();
    m_bInPlace = false;
    if (err != 0) AfxThrowFileException(CFileException::ErrnoToException(err), err, strName);
    return;
  }
  if (m_strTempPath.IsEmpty()) {
    CFile::Close();
    return;
  }
  CString strName = m_strPath;
  CString strTarget = m_strTarget;
  CString strTemp = m_strTempPath;

  // Everything written must be on the disk before the mirror replaces the
  // file, or a crash right after the rename could leave neither version.
  int err = m_pStream ? plat::FlushStreamToDisk(m_pStream) : 0;
  int closeErr = CloseStream();
  m_strPath.Empty();
  m_strTarget.Empty();
  m_strTempPath.Empty();
  if (err == 0) err = closeErr;
  if (err == 0) {
    plat::CopyPermissions(strTarget, strTemp);
    plat::CopyOwnership(strTarget, strTemp);
    errno = 0;
    if (std::rename(strTemp, strTarget) == 0) {
      // The rename itself reaches the disk with the folder.
      plat::SyncFolder(FolderOf(strTarget.GetString()).c_str());
      return;
    }
    err = errno ? errno : EIO;
  }
  CFile::Remove(strTemp);
  AfxThrowFileException(CFileException::ErrnoToException(err), err, strName);
}

void CMirrorFile::Abort() {
  CFile::Abort();
  m_bInPlace = false;
  m_strTarget.Empty();
  if (!m_strTempPath.IsEmpty()) {
    CFile::Remove(m_strTempPath);
    m_strTempPath.Empty();
  }
}
