/*
 * Moves values between a caller and a file through one buffer described by m_pStart, m_pCur and
 * m_pMax. When storing, the bytes from m_pStart to m_pCur wait to be written and m_pMax ends the
 * room; when loading, the bytes from m_pCur to m_pMax are still unread. The operators work inside
 * the buffer and call Flush or FillBuffer when it runs out, while Write and Read pass large blocks
 * directly to or from the file. Object references rest on a table that both directions number from
 * 1 in the same order, so indexes agree only if objects are registered in the order they were
 * written.
 */
#include "framework/foundation/CArchive.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/foundation/CArchiveException.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CMapPtrToPtr.h"
#include "framework/foundation/CPtrArray.h"

namespace {
const WORD kNullTag = 0;
const WORD kBigObjectTag = 0x7FFF;
const WORD kNewClassTag = 0xFFFF;
const WORD kCountEscape = 0xFFFF;
const DWORD kClassTag = 0x80000000u;
const DWORD kMaxMapCount = 0x3FFFFFFE;
const UINT kMinBufferSize = 128;
// The answers of the file's buffer check.
const UINT kFileBufferDirect = 1;
const UINT kFileBufferBlocking = 2;
const UINT kLongestClassName = 63;

// The pointer maps hold only pointers, so indexes are stored as pointer values and cast back after
// a lookup.
void* IndexAsPointer(UINT n) { return reinterpret_cast<void*>(static_cast<uintptr_t>(n)); }
}  // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_nMode(nMode), m_pFile(pFile), m_pLoadArray(nullptr), m_nGrowStep((nMode & load) ? 64 : 16) {
  m_strPath = pFile->GetFilePath();
  const UINT check = pFile->GetBufferPtr(0);
  m_bBlocking = (check & kFileBufferBlocking) ? TRUE : FALSE;
  if (nBufSize < static_cast<int>(kMinBufferSize)) {
    m_nBufferSize = kMinBufferSize;
    lpBuf = nullptr;
  } else {
    m_nBufferSize = static_cast<UINT>(nBufSize);
  }
  // With a buffer from the caller this branch is skipped, m_bUserBuffer stays TRUE, and Abort
  // leaves that memory alone.
  if (lpBuf == nullptr) {
    m_bDirectBuffer = (check & kFileBufferDirect) ? TRUE : FALSE;
    // A file that offers its own buffer is not read through one here: such
    // files do not exist in this class library, so a buffer is always made.
    lpBuf = new BYTE[m_nBufferSize];
    m_bUserBuffer = FALSE;
  }
  m_pStart = static_cast<BYTE*>(lpBuf);
  m_pMax = m_pStart + m_nBufferSize;
  // A loading archive starts with nothing unread, so its first read fills the buffer; a storing
  // one starts with the whole buffer free.
  m_pCur = IsLoading() ? m_pMax : m_pStart;
}

CArchive::~CArchive() {
  if (m_pFile != nullptr && !(m_nMode & bNoFlushOnDelete)) {
    // A destructor cannot pass the failure on; the owner of the file learns
    // of a failed write when it closes the file.
    try {
      Flush();
    } catch (CException* e) {
      e->Delete();
    }
    m_pFile = nullptr;
  }
  // Abort runs in either case: after Close or with bNoFlushOnDelete the buffer and tables still
  // have to be freed.
  Abort();
}

void CArchive::RequireLoading(int cause) {
  if (!IsLoading()) AfxThrowArchiveException(cause, m_strPath);
}

void CArchive::RequireStoring(int cause) {
  if (IsLoading()) AfxThrowArchiveException(cause, m_strPath);
}

CArchive& CArchive::operator<<(WORD w) {
  RequireStoring(CArchiveException::readOnly);
  if (m_pCur + sizeof w > m_pMax) Flush();
  // Raw bytes of any length may precede a value, so m_pCur need not be aligned; memcpy avoids a
  // misaligned access.
  std::memcpy(m_pCur, &w, sizeof w);
  m_pCur += sizeof w;
  return *this;
}

CArchive& CArchive::operator<<(DWORD dw) {
  RequireStoring(CArchiveException::readOnly);
  if (m_pCur + sizeof dw > m_pMax) Flush();
  std::memcpy(m_pCur, &dw, sizeof dw);
  m_pCur += sizeof dw;
  return *this;
}

void CArchive::EnsureReadable(UINT nBytes) {
  RequireLoading(CArchiveException::writeOnly);
  const UINT available = static_cast<UINT>(m_pMax - m_pCur);
  // Only the shortfall is requested: with 1 byte unread and a DWORD wanted, FillBuffer is asked
  // for 3 more and keeps the first one.
  if (available < nBytes) FillBuffer(nBytes - available);
}

CArchive& CArchive::operator>>(WORD& w) {
  EnsureReadable(sizeof w);
  std::memcpy(&w, m_pCur, sizeof w);
  m_pCur += sizeof w;
  return *this;
}

CArchive& CArchive::operator>>(DWORD& dw) {
  EnsureReadable(sizeof dw);
  std::memcpy(&dw, m_pCur, sizeof dw);
  m_pCur += sizeof dw;
  return *this;
}

void CArchive::Write(const void* lpBuf, UINT nCount) {
  RequireStoring(CArchiveException::readOnly);
  if (nCount == 0 || lpBuf == nullptr) return;
  const BYTE* src = static_cast<const BYTE*>(lpBuf);
  // Tops up the buffer first; the file is touched only when the data does not fit.
  UINT n = std::min(nCount, static_cast<UINT>(m_pMax - m_pCur));
  std::memcpy(m_pCur, src, n);
  m_pCur += n;
  src += n;
  nCount -= n;
  if (nCount == 0) return;
  // The buffered bytes are older than the rest of src, so they must reach the file before the
  // direct write below.
  Flush();
  // Whole buffers go straight to the file; the rest waits in the buffer.
  n = nCount - nCount % m_nBufferSize;
  // With a 128-byte buffer and 300 bytes left, 256 are written here and 44 are copied into the
  // emptied buffer.
  if (n > 0) m_pFile->Write(src, n);
  src += n;
  nCount -= n;
  std::memcpy(m_pCur, src, nCount);
  m_pCur += nCount;
}

UINT CArchive::Read(void* lpBuf, UINT nCount) {
  RequireLoading(CArchiveException::writeOnly);
  if (nCount == 0 || lpBuf == nullptr) return 0;
  BYTE* dst = static_cast<BYTE*>(lpBuf);
  UINT missing = nCount;
  // Unread bytes precede the file's current position, so they are delivered before anything is
  // read from the file.
  UINT n = std::min(missing, static_cast<UINT>(m_pMax - m_pCur));
  std::memcpy(dst, m_pCur, n);
  m_pCur += n;
  dst += n;
  missing -= n;
  if (missing == 0) return nCount;

  // Whole buffers come straight from the file.
  const UINT direct = missing - missing % m_nBufferSize;
  // With a 4096-byte buffer and 10000 bytes missing, direct is 8192 and the last 1808 go through
  // the buffer. A file read may deliver less than asked, hence the loop; a result of 0 ends it.
  UINT got = 0;
  while (got < direct) {
    const UINT r = m_pFile->Read(dst, direct - got);
    if (r == 0) break;
    dst += r;
    got += r;
  }
  missing -= got;
  // got < direct means the file ended early, so trying to refill the buffer would be pointless.
  if (missing == 0 || got < direct) return nCount - missing;

  // The rest (less than a buffer) through a refilled buffer.
  UINT want = m_bBlocking ? missing : std::max(m_nBufferSize, missing);
  want = std::min(want, m_nBufferSize);
  UINT filled = 0;
  // Each read asks for up to want bytes, but the loop stops as soon as the caller's remainder is
  // covered; anything extra stays buffered for the next read.
  while (filled < want && filled < missing) {
    const UINT r = m_pFile->Read(m_pStart + filled, want - filled);
    if (r == 0) break;
    filled += r;
  }
  m_pCur = m_pStart;
  // m_pMax marks the end of the valid bytes, not of the allocation, so a short fill never exposes
  // stale bytes as unread.
  m_pMax = m_pStart + filled;
  n = std::min(missing, filled);
  std::memcpy(dst, m_pCur, n);
  m_pCur += n;
  missing -= n;
  return nCount - missing;
}

void CArchive::FillBuffer(UINT nBytesNeeded) {
  RequireLoading(CArchiveException::writeOnly);
  const UINT unread = static_cast<UINT>(m_pMax - m_pCur);
  // Moves the unread bytes to the front so that new ones can follow them without a gap; the two
  // ranges may overlap, which memmove allows.
  if (unread > 0 && m_pCur != m_pStart) std::memmove(m_pStart, m_pCur, unread);
  UINT room = m_nBufferSize - unread;
  // On a blocking file, asking for more than is needed could wait for bytes that do not come, so
  // read-ahead is given up.
  if (m_bBlocking) room = std::min(room, nBytesNeeded);
  UINT got = 0;
  while (got < room && got < nBytesNeeded) {
    const UINT r = m_pFile->Read(m_pStart + unread + got, room - got);
    if (r == 0) break;
    got += r;
  }
  // The pointers are set before the end-of-file check, so bytes that did arrive remain readable
  // after the exception.
  m_pCur = m_pStart;
  m_pMax = m_pStart + unread + got;
  if (got < nBytesNeeded) AfxThrowArchiveException(CArchiveException::endOfFile);
}

void CArchive::Flush() {
  if (IsLoading()) {
    // The file stands past the bytes read ahead: with 100 unread it moves back 100, to the
    // position the archive's user has reached.
    if (m_pMax != m_pCur) m_pFile->Seek(-static_cast<int64_t>(m_pMax - m_pCur), CFile::current);
    m_pCur = m_pMax;
    return;
  }
  if (m_pCur != m_pStart) m_pFile->Write(m_pStart, static_cast<UINT>(m_pCur - m_pStart));
  // Reached only when the write succeeded; if it throws, m_pCur is unchanged and the bytes stay
  // buffered.
  m_pCur = m_pStart;
}

void CArchive::Close() {
  Flush();
  // The null file keeps the destructor from flushing a second time.
  m_pFile = nullptr;
}

void CArchive::Abort() {
  m_pFile = nullptr;
  if (!m_bUserBuffer) {
    delete[] m_pStart;
    m_pStart = m_pCur = m_pMax = nullptr;
    // Marks the buffer as no longer owned, so a repeated Abort does not delete it again.
    m_bUserBuffer = TRUE;
  }
  // Both tables share a union, so the mode decides through which type the pointer is deleted.
  if (IsLoading())
    delete m_pLoadArray;
  else
    delete m_pStoreMap;
  m_pLoadArray = nullptr;
  delete m_pSchemaMap;
  m_pSchemaMap = nullptr;
}

void CArchive::WriteCount(DWORD dwCount) {
  // The count 0xFFFF itself must take the long form, because as a plain 16-bit value it would read
  // as the escape.
  if (dwCount < kCountEscape) {
    *this << static_cast<WORD>(dwCount);
  } else {
    *this << kCountEscape;
    *this << dwCount;
  }
}

DWORD CArchive::ReadCount() {
  WORD w = 0;
  *this >> w;
  if (w != kCountEscape) return w;
  DWORD dw = 0;
  *this >> dw;
  return dw;
}

void CArchive::WriteString(LPCSTR lpsz) {
  if (lpsz != nullptr) Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

LPSTR CArchive::ReadString(LPSTR, UINT) { return nullptr; }

BOOL CArchive::ReadString(CString& rString) {
  rString.Empty();
  return FALSE;
}

void CArchive::CheckCount() {
  if (m_nMapCount >= kMaxMapCount) AfxThrowArchiveException(CArchiveException::badIndex, m_strPath);
}

// Passing null only makes sure the table exists. Entry 0 stands for null in both directions, which
// is why the first object gets index 1.
void CArchive::MapObject(const CObject* pOb) {
  if (IsStoring()) {
    if (m_pStoreMap == nullptr) {
      m_pStoreMap = new CMapPtrToPtr(static_cast<int>(m_nGrowStep));
      m_pStoreMap->InitHashTable(m_nHashSize);
      m_pStoreMap->SetAt(nullptr, IndexAsPointer(0));
      m_nMapCount = 1;
    }
    if (pOb != nullptr) {
      CheckCount();
      m_pStoreMap->SetAt(const_cast<CObject*>(pOb), IndexAsPointer(m_nMapCount++));
    }
    return;
  }
  if (m_pLoadArray == nullptr) {
    m_pLoadArray = new CPtrArray;
    m_pLoadArray->SetSize(1, static_cast<int>(m_nGrowStep));
    m_pLoadArray->SetAt(0, nullptr);
    m_nMapCount = 1;
  }
  if (pOb != nullptr) {
    CheckCount();
    m_pLoadArray->InsertAt(static_cast<int>(m_nMapCount++), const_cast<CObject*>(pOb));
  }
}

void CArchive::WriteTag(DWORD dwIndex) {
  // Index 0x7FFE is written as one WORD; 0x7FFF would be mistaken for the marker, so it is written
  // as the marker followed by the DWORD 0x00007FFF.
  if (dwIndex < kBigObjectTag) {
    *this << static_cast<WORD>(dwIndex);
  } else {
    *this << kBigObjectTag;
    *this << dwIndex;
  }
}

void CArchive::WriteObject(const CObject* pOb) {
  RequireStoring(CArchiveException::readOnly);
  // Creates the store map if needed, as the lookup below uses it without a check.
  MapObject(nullptr);
  if (pOb == nullptr) {
    *this << kNullTag;
    return;
  }
  void* index = nullptr;
  if (m_pStoreMap->Lookup(const_cast<CObject*>(pOb), index)) {
    WriteTag(static_cast<DWORD>(reinterpret_cast<uintptr_t>(index)));
    return;
  }
  CheckCount();
  // The object is registered before its contents are written, so a reference back to it from
  // inside Serialize becomes an index instead of endless recursion.
  m_pStoreMap->SetAt(const_cast<CObject*>(pOb), IndexAsPointer(m_nMapCount++));
  const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag) {
  RequireLoading(CArchiveException::genericException);
  MapObject(nullptr);
  WORD w = 0;
  *this >> w;
  DWORD tag = 0;
  if (w == kBigObjectTag) {
    *this >> tag;
  } else {
    // Widens the short form: 0x8005 becomes 0x80000005, class index 5, while 0x0005 stays object
    // index 5.
    tag = (static_cast<DWORD>(w & 0x8000) << 16) | (w & 0x7FFF);
  }
  if (!(tag & kClassTag)) {
    // A caller that passes no pObTag accepts only a class, so an object index is an error for it.
    if (pObTag == nullptr) AfxThrowArchiveException(CArchiveException::badIndex, m_strPath);
    *pObTag = tag;
    return nullptr;
  }
  UINT schema = 0;
  CRuntimeClass* pClass = nullptr;
  // Tests the raw WORD, since after widening 0xFFFF is 0x80007FFF and would pass for class index
  // 0x7FFF.
  if (w == kNewClassTag) {
    pClass = CRuntimeClass::Load(*this, &schema);
    if (pClass == nullptr) AfxThrowArchiveException(CArchiveException::badClass, m_strPath);
  } else {
    const DWORD index = tag & ~kClassTag;
    // Slot 0 holds the null entry and so cannot name a class.
    if (index == 0 || index >= static_cast<DWORD>(m_pLoadArray->GetSize()))
      AfxThrowArchiveException(CArchiveException::badIndex, m_strPath);
    pClass = static_cast<CRuntimeClass*>(m_pLoadArray->GetAt(static_cast<int>(index)));
    void* stored = nullptr;
    if (m_pSchemaMap != nullptr && m_pSchemaMap->Lookup(pClass, stored))
      schema = static_cast<UINT>(reinterpret_cast<uintptr_t>(stored));
  }
  if (pClassRefRequested != nullptr && !pClass->IsDerivedFrom(pClassRefRequested))
    AfxThrowArchiveException(CArchiveException::badClass, m_strPath);
  if (pSchema != nullptr)
    *pSchema = schema;
  else
    m_nObjectSchema = schema;
  if (pObTag != nullptr) *pObTag = tag;
  return pClass;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
  RequireLoading(CArchiveException::writeOnly);
  UINT schema = 0;
  DWORD tag = 0;
  CRuntimeClass* pClass = ReadClass(pClassRefRequested, &schema, &tag);
  if (pClass != nullptr) {
    CObject* pOb = pClass->CreateObject();
    if (pOb == nullptr) AfxThrowArchiveException(CArchiveException::badClass, m_strPath);
    CheckCount();
    // Takes its index before its contents are read, matching the order in WriteObject, so nested
    // references to this object resolve.
    m_pLoadArray->InsertAt(static_cast<int>(m_nMapCount++), pOb);
    // Serialize may load further objects that set their own schema; the outer value is put back
    // afterwards.
    const UINT saved = m_nObjectSchema;
    m_nObjectSchema = schema;
    pOb->Serialize(*this);
    m_nObjectSchema = saved;
    return pOb;
  }
  // The tag comes from the stream, so it is bounded before it indexes the table; tag 0 passes and
  // yields the null in slot 0.
  if (tag >= static_cast<DWORD>(m_pLoadArray->GetSize()))
    AfxThrowArchiveException(CArchiveException::badIndex, m_strPath);
  CObject* pOb = static_cast<CObject*>(m_pLoadArray->GetAt(static_cast<int>(tag)));
  if (pOb != nullptr && pClassRefRequested != nullptr && !pOb->IsKindOf(pClassRefRequested))
    AfxThrowArchiveException(CArchiveException::badClass, m_strPath);
  return pOb;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
  // Loading reads and checks a class tag, with its schema left in m_nObjectSchema; storing writes
  // nothing.
  if (IsLoading()) ReadClass(pClassRef, nullptr, nullptr);
}

UINT CArchive::GetObjectSchema() {
  const UINT schema = m_nObjectSchema;
  // The value can be fetched once: a second call for the same object gets -1.
  m_nObjectSchema = static_cast<UINT>(-1);
  return schema;
}

// The archive form of a class reference (declared with CRuntimeClass).

void CRuntimeClass::Store(CArchive& ar) const {
  const WORD length = static_cast<WORD>(std::strlen(m_pszClassName));
  ar << static_cast<WORD>(m_nSchema);
  ar << length;
  ar.Write(m_pszClassName, length);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum) {
  if (pwSchemaNum == nullptr) return nullptr;
  WORD schema = 0;
  WORD length = 0;
  ar >> schema;
  ar >> length;
  *pwSchemaNum = schema;
  // Checked before the read because name has room for 63 characters and a terminator.
  if (length > kLongestClassName) return nullptr;
  char name[kLongestClassName + 1];
  // The name is consumed although it is not used; the null answer makes ReadClass throw badClass.
  if (ar.Read(name, length) != length) return nullptr;
  // Classes are not looked up by name.
  return nullptr;
}
