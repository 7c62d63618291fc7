/*
 * Walks the matches of a wildcard pattern with one entry of look-ahead. FindFile stores the first
 * match in m_pNextFound; FindNextFile swaps it into m_pFound and fetches the one after, so its
 * result speaks of the following match and not of the current one. A loop must therefore still
 * handle the current entry when FALSE comes back. Names, attributes and times are read from
 * m_pFound, which is null until the first FindNextFile.
 */
#include "framework/foundation/CFileFind.h"

#include <cstring>
#include <utility>

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::CFileFind()
    : m_pFound(nullptr), m_pNextFound(nullptr), m_hSearch(nullptr), m_chSeparator('/') {}

// A derived part is already destroyed here, so Close reaches CFileFind's own CloseContext; a class
// overriding it must call Close in its own destructor.
CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
  delete m_pFound;
  m_pFound = nullptr;
  delete m_pNextFound;
  m_pNextFound = nullptr;
  if (m_hSearch != nullptr && m_hSearch != INVALID_HANDLE_VALUE) {
    CloseContext();
    m_hSearch = nullptr;
  }
}

// Ends the Win32 layer's search, freeing its list of names.
void CFileFind::CloseContext() { ::FindClose(m_hSearch); }

BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD) {
  // Ends any earlier search, so one object can serve several searches in turn.
  Close();
  if (!pstrName) pstrName = "*.*";
  // This limit also keeps the strcpy below within cFileName.
  if (std::strlen(pstrName) > MAX_PATH - 1) return FALSE;

  m_pNextFound = new WIN32_FIND_DATAA();
  std::strcpy(m_pNextFound->cFileName, pstrName);
  m_hSearch = ::FindFirstFile(pstrName, m_pNextFound);
  if (m_hSearch == INVALID_HANDLE_VALUE) {
    Close();
    return FALSE;
  }

  const char* slash = std::strrchr(pstrName, '/');
  const char* backslash = std::strrchr(pstrName, '\\');
  const char* separator = slash > backslash ? slash : backslash;
  m_strFolder = separator ? CString(pstrName, static_cast<int>(separator - pstrName)) : CString(pstrName);
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (m_hSearch == nullptr || m_hSearch == INVALID_HANDLE_VALUE) return FALSE;
  if (!m_pFound) m_pFound = new WIN32_FIND_DATAA();
  // The two buffers trade places, so the former current entry becomes the space for the next
  // look-ahead and no entry is copied.
  std::swap(m_pFound, m_pNextFound);
  return ::FindNextFile(m_hSearch, m_pNextFound);
}

CString CFileFind::GetFileName() const { return m_pFound ? CString(m_pFound->cFileName) : CString(); }

CString CFileFind::GetFilePath() const {
  CString strResult = m_strFolder;
  int n = strResult.GetLength();
  if (n == 0 || (strResult[n - 1] != '/' && strResult[n - 1] != '\\')) strResult += m_chSeparator;
  strResult += GetFileName();
  return strResult;
}

CString CFileFind::GetFileURL() const { return CString("file://") + GetFilePath(); }

CString CFileFind::GetRoot() const { return m_strFolder; }

CString CFileFind::GetFileTitle() const { return CString(); }

uint64_t CFileFind::GetLength() const { return 0; }

BOOL CFileFind::MatchesMask(DWORD dwMask) const {
  // One shared bit is enough; the entry need not have all the bits of dwMask.
  return m_pFound && (m_pFound->dwFileAttributes & dwMask) ? TRUE : FALSE;
}

BOOL CFileFind::IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }

BOOL CFileFind::IsDots() const {
  // Also covers a null m_pFound, for which IsDirectory is FALSE, so the name can be read below.
  if (!IsDirectory()) return FALSE;
  const char* name = m_pFound->cFileName;
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const {
  if (!m_pFound || !pTimeStamp) return FALSE;
  *pTimeStamp = m_pFound->ftCreationTime;
  return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const {
  if (!m_pFound || !pTimeStamp) return FALSE;
  *pTimeStamp = m_pFound->ftLastAccessTime;
  return TRUE;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const {
  if (!m_pFound || !pTimeStamp) return FALSE;
  *pTimeStamp = m_pFound->ftLastWriteTime;
  return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const {
  if (!m_pFound) return FALSE;
  refTime = CTime(m_pFound->ftCreationTime);
  return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const {
  if (!m_pFound) return FALSE;
  refTime = CTime(m_pFound->ftLastAccessTime);
  return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const {
  if (!m_pFound) return FALSE;
  refTime = CTime(m_pFound->ftLastWriteTime);
  return TRUE;
}
