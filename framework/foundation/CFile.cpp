/*
 * Carries out file access on a C stream held in m_pStream, with m_strPath kept beside it for
 * status queries and for naming the file in exceptions. Open resolves the name, picks a stream
 * mode and marks the stream as owned; reads, writes and seeks then share the stream's single
 * position. A null m_pStream means closed: reads, seeks and flushes then do nothing, while a
 * non-empty Write throws. Close reports a failed write-back, whereas Abort and the destructor drop
 * it.
 */
#include "framework/foundation/CFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "framework/foundation/CFileException.h"
#include "framework/foundation/Win32Files.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

// MAX_PATH counts the terminator, so the buffers of that size below have room for a name of this
// length and its final zero.
const size_t kMaxPathLength = MAX_PATH - 1;

// The fopen mode of the open flags, or null for an access that does not
// exist.
const char* StreamMode(UINT nOpenFlags) {
  const char* mode = nullptr;
  // Access value 3 matches no case and leaves mode null. modeCreate replaces whatever is chosen
  // here: modeWrite with modeCreate (0x1001) ends as "w+b", and with modeNoTruncate added (0x3001)
  // as "r+b".
  switch (nOpenFlags & 3) {
    case CFile::modeRead: mode = "rb"; break;
    case CFile::modeWrite: mode = "wb"; break;
    // Read and write at the current position: "a+" would append every
    // write, wherever the file was positioned.
    case CFile::modeReadWrite: mode = "r+b"; break;
    default: break;
  }
  // Without truncation an existing file is opened as it is (and created
  // when missing, see Open).
  if (nOpenFlags & CFile::modeCreate) mode = (nOpenFlags & CFile::modeNoTruncate) ? "r+b" : "w+b";
  return mode;
}

void FillError(CFileException* pError, int cause, LONG lOsError, LPCSTR lpszFileName) {
  if (!pError) return;
  pError->m_nCause = cause;
  pError->m_nOsError = lOsError;
  pError->m_strPath = lpszFileName;
}

}  // namespace

CFile::CFile() : m_pStream(nullptr), m_bCloseOnDestroy(FALSE) {}

// With the flag FALSE the destructor leaves the stream open, but Close and Abort do not look at
// the flag and close it all the same.
CFile::CFile(void* stream) : m_pStream(static_cast<std::FILE*>(stream)), m_bCloseOnDestroy(FALSE) {}

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_pStream(nullptr), m_bCloseOnDestroy(FALSE) {
  CFileException e;
  // During construction this call reaches CFile's own Open, even when a derived class overrides
  // it. The destructor does not run after a throw from here, and need not, since a failed Open
  // leaves m_pStream null.
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_nCause, e.m_nOsError, e.m_strPath);
}

CFile::~CFile() {
  // A destructor cannot report a failed write-back; code that must know
  // closes the file itself first.
  if (m_pStream && m_bCloseOnDestroy) CloseStream();
}

uint64_t CFile::GetPosition() const {
  if (!m_pStream) return 0;
  long pos = std::ftell(m_pStream);
  return pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

CString CFile::GetFileName() const { return CString(); }

CString CFile::GetFileTitle() const { return CString(); }

CString CFile::GetFilePath() const {
  CFileStatus status;
  // The result can be ignored because GetStatus stores the path before any step that may fail.
  GetStatus(status);
  return CString(status.m_szPath);
}

void CFile::SetFilePath(LPCSTR lpszNewName) {
  if (lpszNewName) m_strPath = lpszNewName;
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_pStream = nullptr;
  m_bCloseOnDestroy = FALSE;
  m_strPath.Empty();

  // A name too long or without a place to resolve it is a bad path.
  if (!lpszFileName || std::strlen(lpszFileName) > kMaxPathLength) {
    FillError(pError, CFileException::badPath, -1, lpszFileName);
    return FALSE;
  }
  char szFullPath[MAX_PATH];
  if (!AfxFullPath(szFullPath, lpszFileName)) {
    FillError(pError, CFileException::badPath, -1, lpszFileName);
    return FALSE;
  }
  m_strPath = szFullPath;

  const char* mode = StreamMode(nOpenFlags);
  // Cleared so that the ENOENT test below cannot act on a value left by an earlier call, also when
  // mode is null and fopen is skipped.
  errno = 0;
  std::FILE* stream = mode ? std::fopen(szFullPath, mode) : nullptr;
  // "r+b" opens only an existing file, so a missing one needs this second attempt that creates it.
  // Any other error, such as EACCES, is not retried, because "w+b" would truncate a file that does
  // exist.
  if (!stream && errno == ENOENT && (nOpenFlags & CFile::modeCreate) && (nOpenFlags & CFile::modeNoTruncate)) {
    errno = 0;
    stream = std::fopen(szFullPath, "w+b");
  }
  if (!stream) {
    // With a null mode fopen never ran and errno says nothing, so EINVAL takes its place and is
    // reported as hardIO.
    int err = mode ? errno : EINVAL;
    FillError(pError, err ? CFileException::ErrnoToException(err) : CFileException::genericException, err,
              lpszFileName);
    return FALSE;
  }
  m_pStream = stream;
  m_bCloseOnDestroy = TRUE;
  std::rewind(m_pStream);
  return TRUE;
}

CFile* CFile::Duplicate() const {
  CFile* pFile = new CFile(m_pStream);
  pFile->m_bCloseOnDestroy = m_bCloseOnDestroy;
  return pFile;
}

int64_t CFile::Seek(int64_t lOff, UINT nFrom) {
  if (m_pStream) {
    // Any nFrom other than current or end counts as begin.
    int whence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
    std::fseek(m_pStream, static_cast<long>(lOff), whence);
  }
  return lOff;
}

void CFile::SetLength(uint64_t) {}

uint64_t CFile::GetLength() const {
  if (!m_pStream) return 0;
  // The length is measured by seeking to the end; the old position is saved here and restored
  // afterwards, since the next read or write depends on it.
  long pos = std::ftell(m_pStream);
  std::fseek(m_pStream, 0, SEEK_END);
  long length = std::ftell(m_pStream);
  std::fseek(m_pStream, pos, SEEK_SET);
  return static_cast<uint64_t>(static_cast<int64_t>(length));
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0 || !m_pStream || !lpBuf) return 0;
  // A count below nCount may mean the end of the file or a read error; the result does not tell
  // them apart.
  return static_cast<UINT>(std::fread(lpBuf, 1, nCount, m_pStream));
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  // A zero count has already returned, so it never throws, even on a closed file.
  if (!m_pStream || !lpBuf) AfxThrowFileException(CFileException::invalidFile, -1, m_strPath);
  errno = 0;
  if (std::fwrite(lpBuf, 1, nCount, m_pStream) < nCount)
    // The system's reason travels with the exception (a size limit, an
    // input/output error), so that the message can name it.
    AfxThrowFileException(CFileException::diskFull, errno != 0 ? errno : -1, m_strPath);
}

void CFile::LockRange(uint64_t, uint64_t) {}

void CFile::UnlockRange(uint64_t, uint64_t) {}

void CFile::Abort() {
  // The result of fclose is dropped. m_bCloseOnDestroy may stay set, which has no effect because
  // the destructor tests m_pStream first.
  if (m_pStream) std::fclose(m_pStream);
  m_pStream = nullptr;
  m_strPath.Empty();
}

void CFile::Flush() {
  if (!m_pStream) return;
  // Data that cannot be written back is lost: say so, or a truncated save
  // would pass for a saved file.
  if (std::fflush(m_pStream) != 0) {
    int err = errno ? errno : EIO;
    AfxThrowFileException(CFileException::ErrnoToException(err), err, m_strPath);
  }
}

int CFile::CloseStream() {
  int err = 0;
  if (m_pStream) {
    errno = 0;
    // fclose ends the stream even when it fails, so the pointer is cleared below in both cases;
    // closing it again would be undefined. EIO stands in when no errno was set, so that a failure
    // is never returned as 0.
    if (std::fclose(m_pStream) != 0) err = errno ? errno : EIO;
  }
  m_pStream = nullptr;
  m_bCloseOnDestroy = FALSE;
  return err;
}

void CFile::Close() {
  // Copied because m_strPath is emptied before the throw, which still has to name the file. The
  // object is already in its closed state when the exception leaves.
  CString strPath = m_strPath;
  int err = CloseStream();
  m_strPath.Empty();
  if (err != 0) AfxThrowFileException(CFileException::ErrnoToException(err), err, strPath);
}

UINT CFile::GetBufferPtr(UINT, UINT, void**, void**) { return 0; }

UINT CFile::ReverseRead(void* lpBuf, UINT nCount) {
  if (nCount == 0 || !lpBuf) return 0;
  // The bytes are staged here because only those really read may be reversed: if 4 are asked for
  // and 1 2 3 arrive, lpBuf receives 3 2 1 and its fourth byte is untouched.
  std::vector<unsigned char> bytes(nCount);
  UINT nRead = Read(bytes.data(), nCount);
  ReverseBuffer(bytes.data(), lpBuf, nRead);
  return nRead;
}

void CFile::ReverseWrite(void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  std::vector<unsigned char> bytes(nCount);
  ReverseBuffer(lpBuf, bytes.data(), nCount);
  Write(bytes.data(), nCount);
}

void CFile::ReverseBuffer(const void* src, void* dst, UINT nCount) {
  const unsigned char* s = static_cast<const unsigned char*>(src);
  unsigned char* d = static_cast<unsigned char*>(dst);
  // The ranges must not overlap: reversing in place would overwrite bytes before they are read.
  // With nCount 4, d[0] takes s[3] and d[3] takes s[0].
  for (UINT i = 0; i < nCount; ++i) d[i] = s[nCount - 1 - i];
}

void CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) {
  if (lpszOldName && lpszNewName) std::rename(lpszOldName, lpszNewName);
}

void CFile::Remove(LPCSTR lpszFileName) {
  if (lpszFileName) std::remove(lpszFileName);
}

BOOL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus) {
  if (!lpszFileName || std::strlen(lpszFileName) > kMaxPathLength) return FALSE;
  if (!AfxFullPath(rStatus.m_szPath, lpszFileName)) {
    rStatus.m_szPath[0] = '\0';
    return FALSE;
  }
  WIN32_FIND_DATAA data;
  HANDLE hFind = FindFirstFile(rStatus.m_szPath, &data);
  if (hFind == nullptr || hFind == INVALID_HANDLE_VALUE) return FALSE;
  FindClose(hFind);
  rStatus.m_nAttributes = static_cast<BYTE>(data.dwFileAttributes & 0x7F);
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High
  // 1 and low 5 give 4294967301.
  rStatus.m_nSize = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  return TRUE;
}

void CFile::SetStatus(LPCSTR, const CFileStatus&) {}

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  rStatus = CFileStatus();
  size_t n = static_cast<size_t>(m_strPath.GetLength());
  // Clips the path to what m_szPath holds beside its terminator, as SetFilePath accepts a name of
  // any length.
  if (n > kMaxPathLength) n = kMaxPathLength;
  std::memcpy(rStatus.m_szPath, static_cast<LPCSTR>(m_strPath), n);
  rStatus.m_szPath[n] = '\0';
  if (!m_pStream) return TRUE;

  FILETIME ftCreated, ftAccessed, ftModified;
  if (!GetFileTime(rStatus.m_szPath, &ftCreated, &ftAccessed, &ftModified)) return FALSE;
  DWORD high = 0;
  DWORD low = GetFileSize(m_pStream, &high);
  if (low == INVALID_FILE_SIZE) return FALSE;
  rStatus.m_nSize = static_cast<uint64_t>(high) << 32 | low;
  DWORD attributes = rStatus.m_szPath[0] ? GetFileAttributesA(rStatus.m_szPath) : 0;
  // Unreadable attributes are stored as 0 and do not make the call fail, unlike the times and the
  // size above.
  rStatus.m_nAttributes = attributes == INVALID_FILE_ATTRIBUTES ? 0 : static_cast<BYTE>(attributes);

  rStatus.m_timeModified = CTime(ftModified);
  rStatus.m_timeCreated = CTime(ftCreated);
  rStatus.m_timeAccessed = CTime(ftAccessed);
  // A time of 0 counts as not known, and the modification time takes its place.
  if (rStatus.m_timeCreated.GetTime() == 0) rStatus.m_timeCreated = rStatus.m_timeModified;
  if (rStatus.m_timeAccessed.GetTime() == 0) rStatus.m_timeAccessed = rStatus.m_timeModified;
  return TRUE;
}
