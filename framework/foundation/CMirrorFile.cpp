#include "framework/foundation/CMirrorFile.h"

#include <unistd.h>

#include <atomic>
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

// Creates a new, empty mirror in the folder: the prefix and a number, a name
// that stays short however long the document's own name or folder is.
// Returns 0 with its path, or the error of the folder.
int CreateMirror(const std::string& folder, const std::string& prefix, std::string& path) {
  static std::atomic<unsigned> counter{0};
  const unsigned process = static_cast<unsigned>(getpid());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%x_%x", process, ++counter);
    path = folder + "/" + prefix + suffix;
    int err = plat::CreateFileExclusively(path.c_str());
    if (err != EEXIST) {
      if (err != 0) path.clear();
      return err;
    }
  }
  path.clear();
  return EEXIST;
}

// The errors by which a folder refuses a new file while its files may still
// be written: no permission, no entry left, no room for one.
bool FolderRefusesNewFiles(int err) {
  return err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT || err == EMLINK;
}

// Appends the contents of the file at `path` to the stream: 0 or the error.
int CopyContents(const std::string& path, std::FILE* to) {
  errno = 0;
  std::FILE* from = std::fopen(path.c_str(), "rb");
  if (!from) return errno ? errno : EIO;
  char buffer[65536];
  int err = 0;
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, from)) > 0)
    if (std::fwrite(buffer, 1, count, to) != count) {
      err = errno ? errno : EIO;
      break;
    }
  if (err == 0 && std::ferror(from)) err = errno ? errno : EIO;
  std::fclose(from);
  return err;
}

void FillMirrorError(CFileException* pError, int err, LPCSTR lpszFileName) {
  if (!pError) return;
  pError->m_nCause = CFileException::ErrnoToException(err);
  pError->m_nOsError = err;
  pError->m_strPath = lpszFileName;
}

}  // namespace

CMirrorFile::~CMirrorFile() {
  if (!m_strTempPath.IsEmpty() || m_bInPlace) Abort();
}

BOOL CMirrorFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_strTempPath.Empty();
  m_strTarget.Empty();
  m_bInPlace = false;
  m_bNewFile = false;

  if (!(nOpenFlags & modeCreate)) return CFile::Open(lpszFileName, nOpenFlags, pError);
  CFileStatus status;
  std::string target;
  if (CFile::GetStatus(lpszFileName, status)) {
    // The file that will be replaced: the one the links lead to. Only a plain
    // file can be replaced; a device or a pipe is written itself.
    target = plat::ResolvedPath(status.m_szPath);
    if (target.empty()) target = status.m_szPath;
    if (!plat::IsRegularFile(target.c_str())) return CFile::Open(lpszFileName, nOpenFlags, pError);
  } else {
    // A link that leads nowhere yet is opened itself: it creates the file it
    // names, and the link stays.
    char link[1];
    if (!m_bMirrorNewFiles || !lpszFileName || !*lpszFileName || readlink(lpszFileName, link, sizeof link) >= 0)
      return CFile::Open(lpszFileName, nOpenFlags, pError);
    target = lpszFileName;
    m_bNewFile = true;
  }
  const std::string folder = FolderOf(target);
  const std::string prefix = MirrorPrefix(NameOf(target));
  plat::RemoveUnusedFiles(folder.c_str(), prefix.c_str());

  std::string mirror;
  int err = CreateMirror(folder, prefix, mirror);
  if (err == 0) {
    m_strTempPath = mirror.c_str();
    errno = 0;
    m_pStream = std::fopen(mirror.c_str(), "w+b");
    err = m_pStream ? 0 : (errno ? errno : EIO);
    // A file opened to be kept and added to starts from its contents.
    if (err == 0 && !m_bNewFile && (nOpenFlags & modeNoTruncate)) {
      err = CopyContents(target, m_pStream);
      std::rewind(m_pStream);
    }
    if (err == 0) {
      m_bCloseOnDestroy = TRUE;
      plat::MarkFileInUse(m_pStream);
      m_strPath = m_bNewFile ? CString(lpszFileName) : CString(status.m_szPath);  // the file the mirror becomes
      m_strTarget = target.c_str();
      // The creation time of the file would carry over here; the file
      // systems here cannot set one (SetFileTime says so and sets nothing).
      FILETIME created;
      if (GetFileTime(target.c_str(), &created, nullptr, nullptr))
        SetFileTime(m_strTempPath, &created, nullptr, nullptr);
      return TRUE;
    }
    // The file that reserved the name must not be left behind.
    if (m_pStream) std::fclose(m_pStream);
    m_pStream = nullptr;
    std::remove(mirror.c_str());
    m_strTempPath.Empty();
    m_bNewFile = false;
    FillMirrorError(pError, err, lpszFileName);
    return FALSE;
  }
  if (m_bNewFile || !FolderRefusesNewFiles(err)) {
    m_bNewFile = false;
    FillMirrorError(pError, err, lpszFileName);
    return FALSE;
  }

  // The folder takes no new file. Writing in place is safe only where the
  // old contents can wait until the new ones have their room: not when they
  // are to be kept and appended to (that opens the file itself).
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
  const bool newFile = m_bNewFile;
  m_bNewFile = false;

  // Everything written must be on the disk before the mirror replaces the
  // file, or a crash right after the rename could leave neither version.
  int err = m_pStream ? plat::FlushStreamToDisk(m_pStream) : 0;
  int closeErr = CloseStream();
  m_strPath.Empty();
  m_strTarget.Empty();
  m_strTempPath.Empty();
  if (err == 0) err = closeErr;
  if (err == 0) {
    if (newFile) {
      plat::GiveNewFilePermissions(strTemp);
    } else {
      plat::CopyPermissions(strTarget, strTemp);
      plat::CopyOwnership(strTarget, strTemp);
    }
    errno = 0;
    if (std::rename(strTemp, strTarget) == 0) {
      // The rename itself reaches the disk with the folder.
      plat::SyncFolder(FolderOf(strTarget.GetString()).c_str());
      return;
    }
    err = errno ? errno : EIO;
  }
  std::remove(strTemp);
  AfxThrowFileException(CFileException::ErrnoToException(err), err, strName);
}

void CMirrorFile::Abort() {
  CFile::Abort();
  m_bInPlace = false;
  m_bNewFile = false;
  m_strTarget.Empty();
  if (!m_strTempPath.IsEmpty()) {
    std::remove(m_strTempPath);
    m_strTempPath.Empty();
  }
}
